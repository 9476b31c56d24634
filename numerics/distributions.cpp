// numerics/distributions.cpp — the normal, Student t, chi-square and F
// distribution functions and the inverses of the normal and t distributions, by
// the classical approximations, and their builtins.
#include <cmath>
#include "numerics/special_functions.h"
#include "session/general_builtins.h"
#include "session/session.h"

namespace {

const double pi = 3.141592653589793;

double normal_distribution(double x) {
    double p = lower_incomplete_gamma(0.5, x * x / 2);
    if (error) return 0;
    double g = gamma_function(0.5);
    if (error) return 0;
    p /= 2 * g;
    return x < 0 ? 0.5 - p : 0.5 + p;
}

// The rational approximation of the upper quantile, for q >= 0.5.
double upper_normal_quantile(double q) {
    double t = sqrt(-2 * log(fabs(1 - q)));
    return t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
}

double inverse_normal(double p) {
    if (p < 0.5) return -upper_normal_quantile(1 - p);
    return upper_normal_quantile(p);
}

// The upper tail of F with d_a and d_b degrees of freedom at f, through the
// cube-root transformation to a normal deviate and a polynomial for its tail.
double f_upper_tail(double d_a, double d_b, double f) {
    double a = 2 / (9 * d_a), b = 2 / (9 * d_b), y = pow(f, 1.0 / 3);
    double z = fabs((1 - a) * y - 1 + b) / sqrt(a * y * y + b);
    if (d_a < 4) z *= 1 + 0.08 * pow(z, 4) / pow(d_a, 3);
    double s = 1 + 0.196854 * z + 0.115194 * z * z + 0.000344 * z * z * z + 0.019527 * z * z * z * z;
    return 0.5 / pow(s, 4);
}

void element_t(const double *tp, const double *np, double *r) {
    double t = *tp, n = *np;
    if (fabs(t) < epsilon) {
        *r = 0.5;
        return;
    }
    double s = t * t, p;
    if (s >= 1) p = f_upper_tail(n, 1, s);
    else p = f_upper_tail(1, n, 1 / s);
    double result = s >= 0.5 ? 1 - 0.5 * p : 0.5 + 0.5 * p;
    *r = t < 0 ? 1 - result : result;
}

// The Cornish-Fisher expansion around the normal quantile.
void element_inverse_t(const double *pp, const double *np, double *r) {
    double p = *pp, n = *np;
    double z = upper_normal_quantile(p < 0.5 ? 1 - p : p), w = z * z;
    double g1 = (w * z + z) / 4;
    double g2 = ((5 * w + 16) * w + 3) * z / 96;
    double g3 = (((3 * w + 19) * w + 17) * w - 15) * z / 384;
    double g4 = ((((79 * w + 776) * w + 1482) * w - 1920) * w - 945) * z / 92160;
    double result = z + (g1 + (g2 + (g3 + g4 / n) / n) / n) / n;
    *r = p < 0.5 ? -result : result;
}

// ln k(k-2)(k-4)... over the factors above 1, through the gamma function.
double log_double_factorial(long k) {
    if (k < 2) return 0;
    double h = static_cast<double>(k / 2);
    if (k % 2 == 0) return h * log(2.0) + lgamma(h + 1);
    return lgamma(static_cast<double>(k) + 1) - h * log(2.0) - lgamma(h + 1);
}

// The series e^(-x/2) x^(k/2) / (k(k-2)...) (1 + x/(k+2) + x^2/((k+2)(k+4)) + ...),
// with sqrt(2/(pi x)) for odd k. Where its parts leave the double range (large x
// or k) the same sum is taken in logarithms, and deep in the upper tail, where
// the series would need about x/2 terms, every digit of the result is a 1.
void element_chi_square(const double *xp, const double *np, double *r) {
    double x = *xp, n = *np;
    if (x < epsilon) {
        *r = 0;
        return;
    }
    if (std::isnan(x) || std::isnan(n)) {
        *r = NAN;
        return;
    }
    long k = n >= 2147483647.0 ? 2147483647L : n <= -2147483648.0 ? -2147483648L : static_cast<long>(n);
    double kk = k > 0 ? static_cast<double>(k) : 0;
    if (x > kk + 60 * sqrt(kk) + 1000) {
        *r = 1;
        return;
    }
    double term = 1, sum = 1, rr = static_cast<double>(k), stop = 1e-05, scale_log = 0;
    long pass = 0;
    do {
        if (long_loop_interrupted(++pass)) return;
        rr += 2;
        term *= x / rr;
        sum += term;
        if (sum > 1e280) {  // keep the sum in range; the scale goes to the logarithm
            sum *= 1e-280;
            term *= 1e-280;
            stop *= 1e-280;
            scale_log += 280 * log(10.0);
        }
    } while (term > stop && std::isfinite(term));
    long power = (k + 1) / 2;
    double c = k % 2 != 0 ? sqrt(2 / (pi * x)) : 1;
    if (scale_log == 0 && k <= 300) {
        double f = 1;
        for (long factor = k; factor > 1; factor -= 2) f *= factor;
        double pw = pow(x, static_cast<double>(power)), e = exp(-x / 2);
        double result = sum * (e * pw / f) * c;
        if (std::isfinite(result) && e * pw != 0 && std::isfinite(pw)) {
            *r = result;
            return;
        }
    }
    *r = exp(log(sum) + scale_log - x / 2 + power * log(x) - log_double_factorial(k) + log(c));
}

// The degrees of freedom of fdis, taken once for the whole mapping.
double fdis_n, fdis_m;

double f_distribution(double x) {
    if (x < epsilon) return 0;
    if (x >= 1) return 1 - f_upper_tail(fdis_m, fdis_n, x);
    return f_upper_tail(fdis_n, fdis_m, 1 / x);
}

}  // namespace

void builtin_normaldis(header *first) { real_function_builtin(first, normal_distribution, "normaldis"); }

void builtin_invnormaldis(header *first) { real_function_builtin(first, inverse_normal, "invnormaldis"); }

void builtin_tdis(header *first) { real_pair_builtin(first, element_t, "tdis"); }

void builtin_invtdis(header *first) { real_pair_builtin(first, element_inverse_t, "invtdis"); }

void builtin_chidis(header *first) { real_pair_builtin(first, element_chi_square, "chidis"); }

void builtin_fdis(header *first) {
    header *n = next_entry(first);
    double degrees[2];
    if (!n || !read_real_scalars(n, 2, degrees, "fdis")) return;
    fdis_n = degrees[0];
    fdis_m = degrees[1];
    real_function_builtin(first, f_distribution, "fdis");
}
