// numerics/exact_dot.h — the exact real scalar product through the fast adder.
#pragma once
#include "numerics/exact_sums.h"

// Adds x[k] * y[k], k < n, in order, to the first accumulator; the result of the
// fast adder's terms (exact_overflow at the first term it refuses).
int exact_real_dot(fast_adder &adder, const double *x, const double *y, long n);
