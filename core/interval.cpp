// core/interval.cpp — interval arithmetic with outward rounding: sums, products,
// quotients, powers, the lattice operations and the Horner forms.
#include <cmath>
#include "core/interval.h"

double widen_down_edge(double x) {
    if (x == INFINITY) return largest_double;  // an overflowed lower bound
    if (x == -INFINITY) return x;
    return nextafter(x, -INFINITY);  // a subnormal
}

double widen_up_edge(double x) {
    if (x == -INFINITY) return -largest_double;
    if (x == INFINITY) return x;
    return nextafter(x, INFINITY);
}

// A NaN bound that no operand brought in (inf - inf, inf/inf of unbounded
// bounds) becomes the infinite bound of its side, which always encloses.
static bool has_nan(const double *a) { return a[0] != a[0] || a[1] != a[1]; }
static void no_new_nan(const double *a, const double *b, double *lo, double *hi) {
    if ((*lo == *lo && *hi == *hi) || has_nan(a) || has_nan(b)) return;
    if (*lo != *lo) *lo = -INFINITY;
    if (*hi != *hi) *hi = INFINITY;
}

// A sum of 0 is exact (addition does not underflow), so it stays 0.
void interval_add(const double *a, const double *b, double *r) {
    double lo = a[0] + b[0], hi = a[1] + b[1];
    no_new_nan(a, b, &lo, &hi);
    set_widened(lo, hi, r);
}

void interval_subtract(const double *a, const double *b, double *r) {
    double lo = a[0] - b[1], hi = a[1] - b[0];
    no_new_nan(a, b, &lo, &hi);
    set_widened(lo, hi, r);
}

void interval_negate(const double *a, double *r) {
    double lo = -a[1], hi = -a[0];
    r[0] = lo;
    r[1] = hi;
}

// A bound computed from x (a product or quotient) that came out 0: exact when
// exact_zero says so; otherwise it underflowed, and its sign tells the side of the
// true value, so a positive tiny value keeps the lower bound 0 and a negative one
// the upper bound 0.
static double zero_bound_down(double x, bool exact_zero) {
    return exact_zero || !std::signbit(x) ? 0 : -smallest_subnormal;
}
static double zero_bound_up(double x, bool exact_zero) {
    return exact_zero || std::signbit(x) ? 0 : smallest_subnormal;
}

// The widened product of two bounds. 0 times an infinite bound is 0: an infinite
// bound stands for unbounded finite values, and 0 times any of them is 0.
static double product_down(double f, double g) {
    double p = f * g;
    if (p != 0 && p == p) return widen_down(p);
    if (p == 0) return zero_bound_down(p, f == 0 || g == 0);
    return f == f && g == g ? 0 : p;
}
static double product_up(double f, double g) {
    double p = f * g;
    if (p != 0 && p == p) return widen_up(p);
    if (p == 0) return zero_bound_up(p, f == 0 || g == 0);
    return f == f && g == g ? 0 : p;
}

// The smallest and largest of the four bound products, picked by the signs of
// the bounds; only when both operands straddle 0 are two candidates compared.
void interval_multiply(const double *a, const double *b, double *r) {
    double al = a[0], ah = a[1], bl = b[0], bh = b[1], lo, hi;
    if (al >= 0) {
        if (bl >= 0) lo = product_down(al, bl), hi = product_up(ah, bh);
        else if (bh <= 0) lo = product_down(ah, bl), hi = product_up(al, bh);
        else lo = product_down(ah, bl), hi = product_up(ah, bh);
    } else if (ah <= 0) {
        if (bl >= 0) lo = product_down(al, bh), hi = product_up(ah, bl);
        else if (bh <= 0) lo = product_down(ah, bh), hi = product_up(al, bl);
        else lo = product_down(al, bh), hi = product_up(al, bl);
    } else {
        if (bl >= 0) lo = product_down(al, bh), hi = product_up(ah, bh);
        else if (bh <= 0) lo = product_down(ah, bl), hi = product_up(al, bl);
        else lo = fmin(product_down(al, bh), product_down(ah, bl)), hi = fmax(product_up(al, bl), product_up(ah, bh));
    }
    r[0] = lo;
    r[1] = hi;
}

// The widened quotient of two bounds. A quotient 0 is exact for a zero dividend or
// an infinite divisor. 0/0 arises only from a zero dividend over the lower bound 0
// of a divisor that counts as positive: 0 divided by any positive number is 0.
// inf/inf leaves the side unbounded.
static double quotient_down(double f, double g) {
    double q = f / g;
    if (q != 0 && q == q) return widen_down(q);
    if (q == 0) return zero_bound_down(q, f == 0 || std::isinf(g));
    if (f != f || g != g) return q;
    return f == 0 ? 0 : -INFINITY;
}
static double quotient_up(double f, double g) {
    double q = f / g;
    if (q != 0 && q == q) return widen_up(q);
    if (q == 0) return zero_bound_up(q, f == 0 || std::isinf(g));
    if (f != f || g != g) return q;
    return f == 0 ? 0 : INFINITY;
}

// A divisor whose lower bound is 0 counts as positive; its quotients by 0 are
// the infinite ones of IEEE arithmetic.
void interval_divide(const double *a, const double *b, double *r) {
    double al = a[0], ah = a[1], bl = b[0], bh = b[1], lo, hi;
    if (bl < 0 && bh >= 0) {
        report_error(1, "Division by 0\n");
        return;
    }
    if (bl >= 0) {
        if (al >= 0) lo = quotient_down(al, bh), hi = quotient_up(ah, bl);
        else if (ah <= 0) lo = quotient_down(al, bl), hi = quotient_up(ah, bh);
        else lo = quotient_down(al, bl), hi = quotient_up(ah, bl);
    } else {
        if (al >= 0) lo = quotient_down(ah, bh), hi = quotient_up(al, bl);
        else if (ah <= 0) lo = quotient_down(ah, bl), hi = quotient_up(al, bh);
        else lo = quotient_down(ah, bh), hi = quotient_up(al, bh);
    }
    r[0] = lo;
    r[1] = hi;
}

// x as a 32-bit integer when it is one exactly; the range test comes first so
// that the conversion is always defined.
static bool exact_int32(double x, int *n) {
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    *n = static_cast<int>(x);
    return *n == x;
}

// pow(x, n) widened; its 0 is exact only for x = 0, otherwise an underflow.
static double power_down(double x, int n) {
    double p = pow(x, n);
    return p == 0 ? zero_bound_down(p, x == 0) : widen_down(p);
}
static double power_up(double x, int n) {
    double p = pow(x, n);
    return p == 0 ? zero_bound_up(p, x == 0) : widen_up(p);
}

// A positive base makes the power monotone in each argument, so the four
// corners bound it. The power is positive, so a lower bound 0 (an underflow)
// stays 0 and an upper bound 0 moves to the smallest subnormal.
static void positive_base_power(const double *a, const double *b, double *r) {
    double p[4] = {pow(a[0], b[0]), pow(a[0], b[1]), pow(a[1], b[0]), pow(a[1], b[1])};
    double lo = p[0], hi = p[0];
    for (int k = 1; k < 4; k++) {
        if (p[k] < lo) lo = p[k];
        if (p[k] > hi) hi = p[k];
    }
    r[0] = widen_down(lo);
    r[1] = widen_up_rounded(hi);
}

void interval_power(const double *a, const double *b, double *r) {
    double al = a[0], ah = a[1];
    if (al > 0) {
        positive_base_power(a, b, r);
        return;
    }
    int n;
    if (b[0] != b[1] || !exact_int32(b[0], &n)) {
        report_error(1, "Cannot raise negative number to non-integer power.\n");
        return;
    }
    bool odd = n % 2 != 0;
    double lo, hi;
    if (n == 0) {
        lo = hi = 1;
    } else if (n > 0 && odd) {
        lo = power_down(al, n), hi = power_up(ah, n);
    } else if (n > 0) {
        if (ah >= 0) lo = 0, hi = fmax(power_up(-al, n), power_up(ah, n));
        else lo = power_down(-ah, n), hi = power_up(-al, n);
    } else if (ah >= 0) {
        report_error(1, "0^n undefined for negative n\n");
        return;
    } else if (odd) {
        lo = power_down(ah, n), hi = power_up(al, n);
    } else {
        lo = power_down(-al, n), hi = power_up(-ah, n);
    }
    r[0] = lo;
    r[1] = hi;
}

void interval_intersection(const double *a, const double *b, double *r) {
    double lo = fmax(a[0], b[0]), hi = fmin(a[1], b[1]);
    if (hi < lo) {
        report_error(1, "Empty intersection.\n");
        return;
    }
    r[0] = lo;
    r[1] = hi;
}

void interval_hull(const double *a, const double *b, double *r) {
    double lo = fmin(a[0], b[0]), hi = fmax(a[1], b[1]);
    r[0] = lo;
    r[1] = hi;
}

void interval_min(const double *a, const double *b, double *r) {
    double lo = fmin(a[0], b[0]), hi = fmin(a[1], b[1]);
    r[0] = lo;
    r[1] = hi;
}

void interval_max(const double *a, const double *b, double *r) {
    double lo = fmax(a[0], b[0]), hi = fmax(a[1], b[1]);
    r[0] = lo;
    r[1] = hi;
}

void interval_horner(const double *c, int n, const double *x, double *r) {
    double v[2] = {c[2 * n], c[2 * n + 1]};
    for (int k = n - 1; k >= 0; k--) {
        interval_multiply(v, x, v);
        interval_add(v, c + 2 * k, v);
    }
    r[0] = v[0];
    r[1] = v[1];
}

void interval_newton_horner(const double *c, const double *t, int n, const double *x, double *r) {
    double v[2] = {c[2 * n], c[2 * n + 1]};
    for (int k = n - 1; k >= 0; k--) {
        double d[2] = {widen_down(x[0] - t[k]), widen_up(x[1] - t[k])};
        interval_multiply(d, v, v);
        interval_add(v, c + 2 * k, v);
    }
    r[0] = v[0];
    r[1] = v[1];
}
