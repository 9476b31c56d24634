// numerics/factorials.cpp — factorials and binomial coefficients and their
// logarithms, computed by products and sums, and their builtins.
#include <cmath>
#include "numerics/special_functions.h"

namespace {

// The integer part of x, for x already known to lie in 2 ... 2147483647.
inline long whole(double x) { return static_cast<long>(x); }

// Truncation toward zero, limited to the range of 32-bit integers.
inline long truncated(double x) {
    if (!(x > -2147483648.0)) return x != x ? 0 : -2147483648L;
    if (x > 2147483647.0) return 2147483647L;
    return static_cast<long>(x);
}

// 2·3·…·n in extended precision; once it has overflowed it stays infinite.
double factorial(double x) {
    if (!(x >= 2 && x <= 2147483647.0)) return 1;
    long n = whole(x);
    long double product = 1;
    for (long i = 2; i <= n && !std::isinf(product); i++) {
        if (long_loop_interrupted(i)) return 0;
        product *= i;
    }
    return static_cast<double>(product);
}

double log_factorial(double x) {
    if (!(x >= 2 && x <= 2147483647.0)) return 0;
    long n = whole(x);
    double sum = 0;
    for (long i = 2; i <= n; i++) {
        if (long_loop_interrupted(i)) return 0;
        sum += log(static_cast<double>(i));
    }
    return sum;
}

// (n-k+1)(n-k+2)…n / (2·3·…·k), one factor at a time; a zero product, or an
// infinite one with positive factors to come, cannot change any more.
void element_binomial(const double *np, const double *kp, double *r) {
    long k = truncated(*kp);
    if (k < 1) {
        *r = 1;
        return;
    }
    long n = truncated(*np);
    if (n >= 0 && n - k + 1 <= 0) {  // one factor is 0, which the running product may only reach as inf times 0
        *r = 0;
        return;
    }
    double m = static_cast<double>(n - k + 1), product = m;
    for (long i = 2; i <= k && product != 0 && !(std::isinf(product) && m > 0); i++) {
        if (long_loop_interrupted(i)) return;
        m += 1;
        product = product * m / i;
    }
    *r = product;
}

void element_log_binomial(const double *np, const double *kp, double *r) {
    long k = truncated(*kp);
    if (k < 1) {
        *r = 0;
        return;
    }
    double m = static_cast<double>(truncated(*np) - k + 1), sum = log(m);
    for (long i = 2; i <= k; i++) {
        if (long_loop_interrupted(i)) return;
        m += 1;
        sum += log(m) - log(static_cast<double>(i));
    }
    *r = sum;
}

}  // namespace

void builtin_fak(header *first) { real_function_builtin(first, factorial, "fak"); }

void builtin_logfak(header *first) { real_function_builtin(first, log_factorial, "logfak"); }

void builtin_bin(header *first) { real_pair_builtin(first, element_binomial, "bin"); }

void builtin_logbin(header *first) { real_pair_builtin(first, element_log_binomial, "bin"); }
