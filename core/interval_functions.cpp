// core/interval_functions.cpp — the elementary functions on intervals: abs, sqrt,
// log, exp, atan, tan, and sin and cos by their mean-value forms.
#include <cmath>
#include "core/interval.h"

void interval_abs(const double *a, double *r) {
    if (a[0] >= 0) {
        r[0] = a[0];
        r[1] = a[1];
        return;
    }
    double hi = fmax(a[1], -a[0]);
    r[0] = 0;
    r[1] = hi;
}

void interval_sqrt(const double *a, double *r) {
    if (!(a[0] > 0)) {
        report_error(1, "Sqrt out of range\n");
        return;
    }
    set_widened(sqrt(a[0]), sqrt(a[1]), r);
}

void interval_log(const double *a, double *r) {
    if (!(a[0] > 0)) {
        report_error(1, "Log out of range\n");
        return;
    }
    set_widened(log(a[0]), log(a[1]), r);
}

// e^x is positive: an underflowed lower bound 0 stays, an upper bound 0 moves up.
void interval_exp(const double *a, double *r) {
    double lo = exp(a[0]), hi = exp(a[1]);
    r[0] = widen_down(lo);
    r[1] = widen_up_rounded(hi);
}

void interval_atan(const double *a, double *r) { set_widened(atan(a[0]), atan(a[1]), r); }

void interval_tan(const double *a, double *r) {
    const double half_pi = 1.5707963267948966;
    if (!(a[0] > -half_pi && a[1] < half_pi)) {
        report_error(1, "tan out of range\n");
        return;
    }
    set_widened(tan(a[0]), tan(a[1]), r);
}

static double clamp_unit(double x) { return x < -1 ? -1 : x > 1 ? 1 : x; }

// f(m) + d*(f'(m) + J*d) with d = a - m and J = [-1, 1]: f(x) = f(m) + (x - m)*f'(c)
// for some c between m and x, and f'(c) lies within |c - m| of f'(m) because the
// second derivatives of sin and cos are bounded by 1. Every piece is an interval:
// d, f(m) and f'(m) are rounded values and are widened, and the sums and products
// are those of interval arithmetic.
static void mean_value_form(double f_mid, double derivative_mid, double mid, const double *a, double *r) {
    static const double unit[2] = {-1, 1};
    double d[2] = {widen_down(a[0] - mid), widen_up(a[1] - mid)};
    double value[2] = {widen_down(f_mid), widen_up(f_mid)};
    double slope[2] = {widen_down(derivative_mid), widen_up(derivative_mid)};
    double spread[2];
    interval_multiply(unit, d, spread);
    interval_add(slope, spread, slope);
    double change[2];
    interval_multiply(d, slope, change);
    interval_add(value, change, change);
    double lo = clamp_unit(change[0]), hi = clamp_unit(change[1]);
    r[0] = lo;
    r[1] = hi;
}

// The midpoint as half of each bound, so that it does not overflow.
static double midpoint(const double *a) { return a[0] * 0.5 + a[1] * 0.5; }

// Over a width of 7 (more than a period) the range is all of [-1, 1], as the
// clamped form would give it too; this also covers infinite bounds.
static bool whole_period(const double *a, double *r) {
    if (!(a[1] - a[0] >= 7)) return false;
    r[0] = -1;
    r[1] = 1;
    return true;
}

void interval_sin(const double *a, double *r) {
    if (whole_period(a, r)) return;
    double m = midpoint(a);
    mean_value_form(sin(m), cos(m), m, a, r);
}

void interval_cos(const double *a, double *r) {
    if (whole_period(a, r)) return;
    double m = midpoint(a);
    mean_value_form(cos(m), -sin(m), m, a, r);
}
