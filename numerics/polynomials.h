// numerics/polynomials.h — polynomial arithmetic on coefficient rows (ascending
// powers), Newton interpolation by divided differences, and complex roots.
#pragma once
#include "core/engine.h"
#include "core/memory.h"

// The arithmetic of one element kind on elements given as pointers to doubles.
typedef void (*element_binary_fn)(const double *a, const double *b, double *r);
struct element_ops {
    element_binary_fn add, subtract, multiply, divide;
};
const element_ops *ops_of(element_kind kind);

// A resolved value with one row: its kind, length and elements; false (and
// "Wrong argument", error 26) for anything else.
struct coefficient_row {
    element_kind kind;
    int n;
    double *c;
};
bool row_argument(header *value, coefficient_row *row);
void report_wrong_argument();

// The points x_value (a scalar or matrix of the given kind) at which a row is
// evaluated: their elements and count, and the result of their shape pushed for
// the values, its elements into *r; null (after "Wrong argument" when the kind
// differs) on failure.
header *push_values_at(header *x_value, element_kind kind, double **x, long *count, double **r);

void builtin_polyval(header *first);
void builtin_polyadd(header *first);
void builtin_polymult(header *first);
void builtin_polydiv(header *first);
void builtin_polycons(header *first);
void builtin_polytrunc(header *first);
void builtin_polytrans(header *first);
void builtin_interp(header *first);
void builtin_interpval(header *first);
void builtin_polysolve(header *first);
void builtin_polyroot(header *first);
