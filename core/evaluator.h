// core/evaluator.h — the expression evaluator: parses and evaluates the text at
// scan_pos directly onto the value stack.
#pragma once
#include "core/memory.h"

// One expression or a braced list; values may be references or views.
header *parse_expression();
// The same, with every value left resolved to a plain value.
header *parse_values();
