// session/rational.cpp — rational_approx: a fraction close to a number, found by
// a walk between two bracketing fractions that takes many mediant steps at once.
#include <cmath>
#include <cstdint>
#include <utility>
#include "session/print.h"

// The walk runs in 64 bits and gives up as soon as a numerator or denominator
// leaves the 32-bit range, so no step can overflow.
static bool fits_32(int64_t v) { return v >= -INT32_MAX && v <= INT32_MAX; }

// The error rounded to one significant digit, so that a fraction whose error
// only just exceeds the tolerance is still accepted.
static double rounded_error(double err) {
    double p = 10;
    while (p * err < 1) p *= 10;
    return std::trunc(p * err + 0.5) / p;
}

double rational_approx(double x, int32_t *num, int32_t *den, double tol) {
    if (!(x >= 1e-10 && x <= 1e10) || !(tol >= 0)) return -1;  // NaN fails too
    if (!(x < 2147483648.0)) return -1;  // trunc(x) must fit in 32 bits
    int64_t n = static_cast<int64_t>(x), d = 1;
    int64_t n_other = n + 1, d_other = 1;
    double q = 0;
    for (int steps = 0;; steps++) {
        double scaled = x * static_cast<double>(d);
        if (static_cast<double>(n) != scaled) {
            q = (static_cast<double>(n_other) - x * static_cast<double>(d_other)) / (scaled - static_cast<double>(n));
            if (q <= 1) {
                std::swap(n, n_other);
                std::swap(d, d_other);
                scaled = x * static_cast<double>(d);
            }
        }
        double err = std::fabs(1 - static_cast<double>(n) / scaled);
        if (err > tol) err = rounded_error(err);
        if (err <= tol) {
            if (!fits_32(n) || !fits_32(d)) return -1;
            *num = static_cast<int32_t>(n);
            *den = static_cast<int32_t>(d);
            return 0;
        }
        if (q == 0 || steps > 999) return -1;
        double r = q > 1 ? q : 1 / q;
        if (!(std::fabs(r) < 2147483648.0)) return -1;
        int64_t k = static_cast<int64_t>(r);
        n_other += k * n;
        d_other += k * d;
        n += n_other;
        d += d_other;
        if (!fits_32(n) || !fits_32(d) || !fits_32(n_other) || !fits_32(d_other)) return -1;
    }
}
