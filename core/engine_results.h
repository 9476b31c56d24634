// core/engine_results.h — result entries shared by the engine's mappers: a value of
// an element kind and shape, and the stand-in left when a mapping cannot start.
#pragma once
#include "core/engine.h"

inline bool is_scalar_type(int type) { return type == T_REAL || type == T_COMPLEX || type == T_INTERVAL; }

// The string "Fehler" that a mapper leaves as its result when it fails before
// mapping; the bare error placeholder when not even that fits, so that an
// overflow is reported once.
header *failed_mapping();
