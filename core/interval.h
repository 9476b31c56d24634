// core/interval.h — interval arithmetic with outward rounding, the interval
// constructors and builtins, and the comparison tolerance builtins.
#pragma once
#include "core/memory.h"

const double widen_up_factor = 1.0000000000000002;    // 1 + 2^-52
const double widen_down_factor = 0.9999999999999998;  // 1 - 2^-52
const double smallest_subnormal = 4.9406564584124654e-324;
const double largest_double = 1.7976931348623157e308;

// The cases the relative factor cannot move: a subnormal moves by one unit, an
// overflowed infinity on the wrong side comes back to the largest double.
double widen_down_edge(double x);
double widen_up_edge(double x);
// Moves a computed lower bound down and an upper bound up by at least one unit in
// the last place. 0 stays 0: these are for bounds whose 0 is exact (sums, exact
// zeros); bounds that may have underflowed to 0 use the _rounded forms.
inline double widen_down(double x) {
    double r = x > 0 ? x * widen_down_factor : x * widen_up_factor;
    return r != x || x == 0 ? r : widen_down_edge(x);
}
inline double widen_up(double x) {
    double r = x > 0 ? x * widen_up_factor : x * widen_down_factor;
    return r != x || x == 0 ? r : widen_up_edge(x);
}
// For a rounded result whose 0 may stand for a tiny value of either sign (a
// function value, a power): 0 moves to the smallest subnormal of its side.
inline double widen_down_rounded(double x) { return x == 0 ? -smallest_subnormal : widen_down(x); }
inline double widen_up_rounded(double x) { return x == 0 ? smallest_subnormal : widen_up(x); }
// Writes [lo, hi] widened outward. The bounds are computed before r is written,
// so r may alias an operand.
inline void set_widened(double lo, double hi, double *r) {
    r[0] = widen_down(lo);
    r[1] = widen_up(hi);
}
inline void set_widened_rounded(double lo, double hi, double *r) {
    r[0] = widen_down_rounded(lo);
    r[1] = widen_up_rounded(hi);
}

// Element functions on intervals {lo, hi} (the signatures of core/engine.h).
void interval_add(const double *a, const double *b, double *r);
void interval_subtract(const double *a, const double *b, double *r);
void interval_multiply(const double *a, const double *b, double *r);
void interval_divide(const double *a, const double *b, double *r);
void interval_power(const double *a, const double *b, double *r);
void interval_negate(const double *a, double *r);
void interval_intersection(const double *a, const double *b, double *r);
void interval_hull(const double *a, const double *b, double *r);
void interval_min(const double *a, const double *b, double *r);
void interval_max(const double *a, const double *b, double *r);
void interval_abs(const double *a, double *r);
void interval_sqrt(const double *a, double *r);
void interval_log(const double *a, double *r);
void interval_exp(const double *a, double *r);
void interval_atan(const double *a, double *r);
void interval_tan(const double *a, double *r);
void interval_sin(const double *a, double *r);
void interval_cos(const double *a, double *r);
// Comparisons and tests, writing 0 or 1.
void interval_equal(const double *a, const double *b, double *r);
void interval_not_equal(const double *a, const double *b, double *r);
void interval_less(const double *a, const double *b, double *r);
void interval_less_equal(const double *a, const double *b, double *r);
void interval_greater(const double *a, const double *b, double *r);
void interval_greater_equal(const double *a, const double *b, double *r);
void interval_about_equal(const double *a, const double *b, double *r);
void interval_subset_equal(const double *a, const double *b, double *r);
void interval_subset(const double *a, const double *b, double *r);
void interval_intersects(const double *a, const double *b, double *r);

// Horner evaluation of a polynomial of degree n with interval coefficients c[0..n]
// at the interval x; with nodes t[0..n-1] the divided-difference (Newton) form.
void interval_horner(const double *c, int n, const double *x, double *r);
void interval_newton_horner(const double *c, const double *t, int n, const double *x, double *r);

// The interval value enclosing a real scalar or real matrix: every x becomes
// [widen_down(x), widen_up(x)]; pushed unnamed.
header *push_widened(header *real_value);
// The literal ~a~ on the value at first, and ~a,b~ on the two values from first.
void interval_around(header *first);
void builtin_interval(header *first);
void builtin_expand(header *first);
void builtin_diameter(header *first);
void builtin_middle(header *first);
void builtin_left(header *first);
void builtin_right(header *first);
void builtin_intersects(header *first);
void builtin_epsilon(header *first);
void builtin_setepsilon(header *first);
void builtin_localepsilon(header *first);
