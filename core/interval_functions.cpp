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

void interval_exp(const double *a, double *r) { set_widened(exp(a[0]), exp(a[1]), r); }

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
// second derivatives of sin and cos are bounded by 1.
static void mean_value_form(double f_mid, double derivative_mid, double mid, const double *a, double *r) {
    static const double unit[2] = {-1, 1};
    double d[2] = {a[0] - mid, a[1] - mid};
    double slope[2];
    interval_multiply(unit, d, slope);
    slope[0] += derivative_mid;
    slope[1] += derivative_mid;
    double change[2];
    interval_multiply(d, slope, change);
    double lo = clamp_unit(f_mid + change[0]), hi = clamp_unit(f_mid + change[1]);
    r[0] = lo;
    r[1] = hi;
}

void interval_sin(const double *a, double *r) {
    double m = (a[0] + a[1]) / 2;
    mean_value_form(sin(m), cos(m), m, a, r);
}

void interval_cos(const double *a, double *r) {
    double m = (a[0] + a[1]) / 2;
    mean_value_form(cos(m), -sin(m), m, a, r);
}
