// core/engine_results.h — result entries shared by the engine's mappers: a value of
// an element kind and shape, and the stand-in left when a mapping cannot start.
#pragma once
#include "core/engine.h"

// Doubles per element: one for reals, a pair for complex and interval elements.
inline int element_width(element_kind kind) { return kind == KIND_REAL ? 1 : 2; }

inline bool is_scalar_type(int type) { return type == T_REAL || type == T_COMPLEX || type == T_INTERVAL; }

// Pushes an unnamed value of the kind, a scalar or a rows x cols matrix, and gives
// the address of its first element; on overflow error is set and elements is null.
header *push_kind_result(element_kind kind, bool scalar, long rows, long cols, double **elements);

// The string "Fehler" that a mapper leaves as its result when it fails before
// mapping; the bare error placeholder when not even that fits, so that an
// overflow is reported once.
header *failed_mapping();
