// core/scalar_expression.h — the shortcut of the evaluator for sums, products and
// one comparison of real scalars, tried before the precedence levels.
#pragma once
#include <cstdint>
#include <cstring>
#include "core/memory.h"

// The expression at scan_pos: when it is made of real scalar variables, elements
// v{k} of real matrices and numbers of function text under +, -, *, / and at most
// one comparison, its value is pushed as the precedence levels would push it and
// true returned. False, with nothing read or pushed, for every other expression;
// true with error set when looking up a name failed.
bool evaluate_scalar_expression();

// The same reading for a value that goes somewhere else than the stack: the value
// is stored at target and the end of the expression returned, with nothing pushed
// and scan_pos left at the expression. Null, with target untouched, where
// evaluate_scalar_expression would have returned false, and also where it would
// have returned true with error set (a failed lookup), which the caller tells by
// error.
const char *scalar_expression_into(double *target);

// The same reading for the condition of if, which only asks whether it holds:
// 1 or 0 with nothing pushed, or CONDITION_PUSHED when the value (or an error)
// went onto the stack as evaluate_scalar_expression would have put it, or
// CONDITION_DECLINED with nothing read or pushed.
const int CONDITION_PUSHED = 2;
const int CONDITION_DECLINED = 3;
int evaluate_scalar_condition();

// Places in the text where the shortcut last declined an expression that needed
// the full lookup of a name (a global, a name of no variable, a call further on),
// so that it does not look up there again for the next passes of a loop. Only a
// hint: a slot holds one place and is taken over by the next place that maps to
// it, and after declined_skips skips the shortcut tries again, as a variable may
// have become a real. What an expression computes does not depend on it; the text
// pointers are compared, never read.
struct declined_place {
    const char *text;
    int skips;
};
const int declined_slots = 256;
const int declined_skips = 15;
extern declined_place declined_places[declined_slots];
inline declined_place &declined_slot(const char *text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return declined_places[(address ^ (address >> 8)) & (declined_slots - 1)];
}

// As parse_expression and parse_values take it.
inline bool plain_scalar_expression() { return evaluate_scalar_expression(); }

// Reads the shortcut and the decoded runs of assignments share.

// What follow_references gives. The start of the area is read where a reference
// is met: read before, it would take a register in every operand of the first
// reading (a relaxed atomic load is an ordinary load that stays where it is).
[[gnu::always_inline]] inline header *referenced(header *variable) {
    while (variable->type == T_REFERENCE) {
        int32_t offset;
        memcpy(&offset, variable + 1, sizeof offset);
        if (offset < 0) break;
        variable = entry(__atomic_load_n(&ramstart, __ATOMIC_RELAXED) + offset);
    }
    return variable;
}

// The element at position of the real matrix variable, truncated and clamped into
// the matrix as index_element does; false for an empty matrix. A position inside
// the matrix, the common case, is tested first; NaN and those below 1 go to the
// first element, those above to the last.
[[gnu::always_inline]] inline bool element_at(header *matrix, double position, double &x) {
    long count = static_cast<long>(matrix_dims(matrix)->rows) * matrix_dims(matrix)->cols;
    if (count == 0) return false;
    long k;
    if (position >= 1 && position <= static_cast<double>(count)) k = static_cast<long>(position);
    else k = position > static_cast<double>(count) ? count : 1;
    x = matrix_elements(matrix)[k - 1];
    return true;
}
