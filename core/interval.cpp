// core/interval.cpp — interval arithmetic with outward rounding: sums, products,
// quotients, powers, the lattice operations and the Horner forms.
#include <cmath>
#include "core/interval.h"

void interval_add(const double *a, const double *b, double *r) { set_widened(a[0] + b[0], a[1] + b[1], r); }

void interval_subtract(const double *a, const double *b, double *r) { set_widened(a[0] - b[1], a[1] - b[0], r); }

void interval_negate(const double *a, double *r) {
    double lo = -a[1], hi = -a[0];
    r[0] = lo;
    r[1] = hi;
}

// The smallest and largest of the four bound products, picked by the signs of
// the bounds; only when both operands straddle 0 are two candidates compared.
void interval_multiply(const double *a, const double *b, double *r) {
    double al = a[0], ah = a[1], bl = b[0], bh = b[1], lo, hi;
    if (al >= 0) {
        if (bl >= 0) lo = al * bl, hi = ah * bh;
        else if (bh <= 0) lo = ah * bl, hi = al * bh;
        else lo = ah * bl, hi = ah * bh;
    } else if (ah <= 0) {
        if (bl >= 0) lo = al * bh, hi = ah * bl;
        else if (bh <= 0) lo = ah * bh, hi = al * bl;
        else lo = al * bh, hi = al * bl;
    } else {
        if (bl >= 0) lo = al * bh, hi = ah * bh;
        else if (bh <= 0) lo = ah * bl, hi = al * bl;
        else lo = fmin(al * bh, ah * bl), hi = fmax(al * bl, ah * bh);
    }
    set_widened(lo, hi, r);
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
        if (al >= 0) lo = al / bh, hi = ah / bl;
        else if (ah <= 0) lo = al / bl, hi = ah / bh;
        else lo = al / bl, hi = ah / bl;
    } else {
        if (al >= 0) lo = ah / bh, hi = al / bl;
        else if (ah <= 0) lo = ah / bl, hi = al / bh;
        else lo = ah / bh, hi = al / bh;
    }
    set_widened(lo, hi, r);
}

// x as a 32-bit integer when it is one exactly; the range test comes first so
// that the conversion is always defined.
static bool exact_int32(double x, int *n) {
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    *n = static_cast<int>(x);
    return *n == x;
}

// A positive base makes the power monotone in each argument, so the four
// corners bound it.
static void positive_base_power(const double *a, const double *b, double *r) {
    double p[4] = {pow(a[0], b[0]), pow(a[0], b[1]), pow(a[1], b[0]), pow(a[1], b[1])};
    double lo = p[0], hi = p[0];
    for (int k = 1; k < 4; k++) {
        if (p[k] < lo) lo = p[k];
        if (p[k] > hi) hi = p[k];
    }
    set_widened(lo, hi, r);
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
    if (n == 0) {
        r[0] = r[1] = 1;
    } else if (n > 0 && odd) {
        set_widened(pow(al, n), pow(ah, n), r);
    } else if (n > 0) {
        if (ah >= 0) {
            double hi = widen_up(fmax(pow(-al, n), pow(ah, n)));
            r[0] = 0;
            r[1] = hi;
        } else {
            set_widened(pow(-ah, n), pow(-al, n), r);
        }
    } else if (ah >= 0) {
        report_error(1, "0^n undefined for negative n\n");
    } else if (odd) {
        set_widened(pow(ah, n), pow(al, n), r);
    } else {
        set_widened(pow(-al, n), pow(-ah, n), r);
    }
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
