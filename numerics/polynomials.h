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
