// core/operators.h — the operators of the language on stack entries, and the real
// and complex element rules they are built from.
#pragma once
#include "core/memory.h"

// Binary operators: the left operand is at first, the right one follows it; the
// result replaces both.
void operator_add(header *first);
void operator_subtract(header *first);
void operator_multiply(header *first);  // * and .*
void operator_divide(header *first);    // / and ./
void operator_power(header *first);     // ^ and **
void operator_equal(header *first);
void operator_not_equal(header *first);  // != and <>
void operator_less(header *first);
void operator_less_equal(header *first);
void operator_greater(header *first);
void operator_greater_equal(header *first);
void operator_about_equal(header *first);   // ~=
void operator_and(header *first);           // &&
void operator_or(header *first);            // ||
void operator_subset_equal(header *first);  // <<=
void operator_subset(header *first);        // <<
// Unary operators on the value at first.
void operator_negate(header *first);
void operator_not(header *first);

// x ~= y relative to x, with the tolerance epsilon; values below it count as 0.
bool about_equal(double x, double y);

// Real and complex element rules shared with the matrix product and the builtins.
void real_add(const double *x, const double *y, double *r);
void real_subtract(const double *x, const double *y, double *r);
void real_multiply(const double *x, const double *y, double *r);
void real_divide(const double *x, const double *y, double *r);
void real_negate(const double *x, double *r);
void complex_add(const double *a, const double *b, double *r);
void complex_subtract(const double *a, const double *b, double *r);
void complex_multiply(const double *a, const double *b, double *r);
void complex_divide(const double *a, const double *b, double *r);
void real_power(const double *x, const double *y, double *r);
void complex_power(const double *a, const double *b, double *r);
