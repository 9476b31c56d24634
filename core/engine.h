// core/engine.h — the elementwise engine: walks real, complex and interval scalars
// and matrices of any shape, broadcasts, chooses the result kind and pushes it.
#pragma once
#include "core/memory.h"

// Element functions read their operands through pointers to doubles (a complex
// element is {re, im}, an interval {lo, hi}) and write their result through r.
// A domain failure prints its message and sets error.
typedef void (*real_binary_fn)(const double *x, const double *y, double *r);
typedef void (*complex_binary_fn)(const double *a, const double *b, double *r);
typedef void (*interval_binary_fn)(const double *a, const double *b, double *r);
// Comparisons write one double, 0 or 1, whatever the operand kind.
typedef void (*real_compare_fn)(const double *x, const double *y, double *r);
typedef void (*complex_compare_fn)(const double *a, const double *b, double *r);
typedef void (*interval_compare_fn)(const double *a, const double *b, double *r);
typedef void (*real_unary_fn)(const double *x, double *r);
typedef void (*complex_unary_fn)(const double *z, double *r);
typedef void (*complex_to_real_fn)(const double *z, double *r);
typedef void (*interval_unary_fn)(const double *a, double *r);
typedef void (*interval_to_real_fn)(const double *a, double *r);
typedef double (*double_fn)(double);

// The plain double function that the apply_* entry points map through.
extern double_fn current_double_function;

// Element kinds of numeric values; none for strings and everything else.
enum element_kind { KIND_NONE = 0, KIND_REAL = 1, KIND_COMPLEX = 2, KIND_INTERVAL = 3 };
element_kind kind_of(const header *value);
element_kind kind_of_type(int type);
// Doubles per element: one for reals, a pair for complex and interval elements.
inline int doubles_per_element(element_kind kind) { return kind == KIND_REAL ? 1 : 2; }
// Pushes an unnamed value of the kind, a scalar or a rows x cols matrix, and gives
// the address of its first element; on overflow error is set and elements is null.
header *push_kind_result(element_kind kind, bool scalar, long rows, long cols, double **elements);
// Pushes an unnamed scalar of the kind holding the element at element (one double,
// or a pair), which may lie in any entry below newram. Inline, as braced indexing
// runs it for every element it reads.
inline header *push_scalar_of_kind(element_kind kind, const double *element) {
    if (kind == KIND_REAL) return push_real(element[0], "");
    if (kind == KIND_COMPLEX) return push_complex(element[0], element[1], "");
    return push_interval(element[0], element[1], "");
}

// --- core mappers: operands already resolved; they push the result and return it.
header *map_unary(real_unary_fn fr, complex_unary_fn fc, header *value);
header *map_unary_to_real(real_unary_fn fr, complex_to_real_fn fc, header *value);
header *map_interval(interval_unary_fn fi, header *value);
header *map_interval_to_real(interval_to_real_fn fi, header *value);
header *map_binary(real_binary_fn fr, complex_binary_fn fc, interval_binary_fn fi, header *a, header *b);
header *map_compare(real_compare_fn fr, complex_compare_fn fc, interval_compare_fn fi, header *a, header *b);

// The right operand of a two-operand operator at first; null with error set when
// an operand is missing (fewer than two entries lie between first and newram) or
// when more than two do. Inline, as it was in each operator before it was shared.
inline header *right_operand(header *first) {
    if (!value_pushed(first)) return nullptr;
    header *second = next_entry(first);
    if (!second) {
        missing_value();
        return nullptr;
    }
    if (next_entry(second)) {
        report_error(1, "Too many parameters for operator! (Multiple returns?)\n");
        return nullptr;
    }
    return second;
}

// Two real scalars, directly or through references as names give them: the
// common case in loops and conditions. The result of fr takes the place of the
// first operand at once and true is returned; false, with nothing done, for any
// other operands. Inline, as every operator in a loop runs it first.
inline bool combine_real_scalars(real_binary_fn fr, header *first) {
    if (!fr || reinterpret_cast<char *>(first) >= newram) return false;
    header *second = entry(entry_end(first));
    if (reinterpret_cast<char *>(second) >= newram || entry_end(second) != newram) return false;
    header *a = follow_references(first), *b = follow_references(second);
    if (a->type != T_REAL || b->type != T_REAL) return false;
    double r;
    fr(real_data(a), real_data(b), &r);
    if (error) return true;
    write_unnamed_real(first, r);
    newram = entry_end(first);
    return true;
}

// --- entry points: they take the first argument's address, resolve, map and move
// the result over the arguments.
void binary_operator(real_binary_fn fr, complex_binary_fn fc, interval_binary_fn fi, header *first);
void compare_operator(real_compare_fn fr, complex_compare_fn fc, interval_compare_fn fi, header *first);
void apply_same_kind(double_fn f, complex_unary_fn fc, interval_unary_fn fi, header *argument);
void apply_same_kind_no_interval(double_fn f, complex_unary_fn fc, header *argument);
void apply_real_result(double_fn f, complex_to_real_fn fc, interval_unary_fn fi, header *argument);
void apply_real_result_no_interval(double_fn f, complex_to_real_fn fc, header *argument);
void apply_interval_bounds(real_unary_fn fr, interval_to_real_fn fi, header *argument);

// The map builtin: a function name and 1 to 15 data arguments.
void builtin_map(header *first);
