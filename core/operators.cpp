// core/operators.cpp — the arithmetic, power, comparison and logical operators of
// the language, and their real and complex element rules.
#include <cmath>
#include <cstdint>
#include <cstring>
#include "core/complex_math.h"
#include "core/engine.h"
#include "core/interval.h"
#include "core/operators.h"
#include "session/session.h"

// --- real and complex arithmetic ------------------------------------------------
// Complex results go through locals, so r may be one of the operands.

void real_add(const double *x, const double *y, double *r) { *r = *x + *y; }
void real_subtract(const double *x, const double *y, double *r) { *r = *x - *y; }
void real_multiply(const double *x, const double *y, double *r) { *r = *x * *y; }
void real_divide(const double *x, const double *y, double *r) { *r = *x / *y; }
void real_negate(const double *x, double *r) { *r = -*x; }

void complex_add(const double *a, const double *b, double *r) {
    double re = a[0] + b[0], im = a[1] + b[1];
    r[0] = re;
    r[1] = im;
}

void complex_subtract(const double *a, const double *b, double *r) {
    double re = a[0] - b[0], im = a[1] - b[1];
    r[0] = re;
    r[1] = im;
}

void complex_multiply(const double *a, const double *b, double *r) {
    double re = a[0] * b[0] - a[1] * b[1], im = a[0] * b[1] + a[1] * b[0];
    r[0] = re;
    r[1] = im;
}

// (p + qi)/(c + si) = ((cp + sq) + (cq - sp)i)/(c^2 + s^2). Where the squares and
// products could overflow or underflow, both operands are first scaled by powers
// of two so that their largest parts lie in [1, 2), and the quotient is scaled back.
static inline double larger_magnitude(double x, double y) {
    x = fabs(x);
    y = fabs(y);
    return x > y ? x : y;
}

static inline void plain_quotient(double p, double q, double c, double s, double *r) {
    double norm = c * c + s * s;
    double re = (c * p + s * q) / norm, im = (c * q - s * p) / norm;
    r[0] = re;
    r[1] = im;
}

// Kept out of line, so that the common case stays a short straight path.
static __attribute__((noinline)) void scaled_quotient(const double *a, const double *b, double *r) {
    double size_a = larger_magnitude(a[0], a[1]), size_b = larger_magnitude(b[0], b[1]);
    if (!std::isfinite(size_a) || !std::isfinite(size_b) || size_b == 0) {
        plain_quotient(a[0], a[1], b[0], b[1], r);  // infinities, NaN and 0 as the formula gives them
        return;
    }
    int exponent_a = size_a == 0 ? 0 : ilogb(size_a), exponent_b = ilogb(size_b);
    double quotient[2];
    plain_quotient(scalbn(a[0], -exponent_a), scalbn(a[1], -exponent_a), scalbn(b[0], -exponent_b),
                   scalbn(b[1], -exponent_b), quotient);
    r[0] = scalbn(quotient[0], exponent_a - exponent_b);
    r[1] = scalbn(quotient[1], exponent_a - exponent_b);
}

void complex_divide(const double *a, const double *b, double *r) {
    double size_a = larger_magnitude(a[0], a[1]), size_b = larger_magnitude(b[0], b[1]);
    if (size_b >= 0x1p-500 && size_b <= 0x1p+500 && size_a <= 0x1p+500 && (size_a >= 0x1p-500 || size_a == 0))
        plain_quotient(a[0], a[1], b[0], b[1], r);
    else
        scaled_quotient(a, b, r);
}

static void complex_negate(const double *z, double *r) {
    r[0] = -z[0];
    r[1] = -z[1];
}

// --- powers -----------------------------------------------------------------------

void real_power(const double *x, const double *y, double *r) {
    double base = *x, exponent = *y;
    if (base > 0) {
        *r = pow(base, exponent);
    } else if (base == 0) {
        *r = exponent == 0 ? 1 : 0;
    } else {
        // A negative (or NaN) base takes integer exponents only; the range test
        // comes first because truncating a larger double to 32 bits is undefined.
        if (!(exponent >= -2147483648.0 && exponent <= 2147483647.0) ||
            exponent != static_cast<double>(static_cast<int32_t>(exponent))) {
            report_error(1, "Illegal argument for ^\n");
            return;
        }
        int32_t n = static_cast<int32_t>(exponent);
        double magnitude = pow(-base, exponent);
        *r = n % 2 != 0 ? -magnitude : magnitude;
    }
}

// Integer exponents up to this magnitude are computed by repeated multiplication,
// so that for example (1+1i)^2 is 2i exactly.
static const int power_by_multiplication_limit = 64;

// z^n by squaring and multiplying; a negative n raises 1/z, so that the powers
// on the way stay between 1/z and the result and neither overflows nor underflows
// where the result does not.
static void complex_integer_power(const double *z, int n, double *r) {
    double base[2] = {z[0], z[1]}, result[2] = {1, 0};
    if (n < 0) {
        const double one[2] = {1, 0};
        complex_divide(one, base, base);
    }
    unsigned k = n < 0 ? -n : n;
    while (k != 0) {
        if (k & 1) complex_multiply(result, base, result);
        k >>= 1;
        if (k != 0) complex_multiply(base, base, base);
    }
    r[0] = result[0];
    r[1] = result[1];
}

void complex_power(const double *a, const double *b, double *r) {
    double z_re = a[0], z_im = a[1], w_re = b[0], w_im = b[1];
    if (fabs(z_re) < epsilon && fabs(z_im) < epsilon) {
        r[0] = r[1] = 0;
        return;
    }
    if (w_im == 0 && fabs(w_re) <= power_by_multiplication_limit && w_re == trunc(w_re)) {
        complex_integer_power(a, static_cast<int>(w_re), r);
        return;
    }
    // ln rho from the accurate logarithm of the modulus, which neither overflows
    // nor underflows and keeps its digits near |z| = 1.
    double log_rho = complex_log_modulus(a), theta = atan2(z_im, z_re);
    // u + v i = w (ln rho + theta i)
    double u = w_re * log_rho - w_im * theta, v = w_re * theta + w_im * log_rho;
    double magnitude = exp(u);
    r[0] = magnitude * cos(v);
    r[1] = magnitude * sin(v);
}

// --- comparisons --------------------------------------------------------------------
// Every comparison with a NaN is false except "not equal".

static void real_equal(const double *x, const double *y, double *r) { *r = *x == *y; }
static void real_not_equal(const double *x, const double *y, double *r) { *r = *x != *y; }
static void real_less(const double *x, const double *y, double *r) { *r = *x < *y; }
static void real_less_equal(const double *x, const double *y, double *r) { *r = *x <= *y; }
static void real_greater(const double *x, const double *y, double *r) { *r = *x > *y; }
static void real_greater_equal(const double *x, const double *y, double *r) { *r = *x >= *y; }
static void complex_equal(const double *a, const double *b, double *r) { *r = a[0] == b[0] && a[1] == b[1]; }
static void complex_not_equal(const double *a, const double *b, double *r) { *r = !(a[0] == b[0] && a[1] == b[1]); }

bool about_equal(double x, double y) {
    if (fabs(x) < epsilon) return fabs(y) < epsilon;
    if (fabs(y) < epsilon) return false;
    return fabs(x - y) / fabs(x) < epsilon;
}

static void real_about_equal(const double *x, const double *y, double *r) { *r = about_equal(*x, *y); }
static void complex_about_equal(const double *a, const double *b, double *r) {
    *r = about_equal(a[0], b[0]) && about_equal(a[1], b[1]);
}

// --- logical operators ----------------------------------------------------------------
// A NaN counts as non-zero.

static void real_and(const double *x, const double *y, double *r) { *r = *x != 0 && *y != 0; }
static void real_or(const double *x, const double *y, double *r) { *r = !(*x == 0 && *y == 0); }
static double real_not(double x) { return x == 0; }
static void complex_not(const double *z, double *r) { *r = z[0] == 0 && z[1] == 0; }

// --- the operators ---------------------------------------------------------------------

// The second line of a failed operator that names itself.
static void name_failure(const char *name) {
    if (error) report_error(error, "Error in %s\n", name);
}

void operator_add(header *first) { binary_operator(real_add, complex_add, interval_add, first); }
void operator_subtract(header *first) { binary_operator(real_subtract, complex_subtract, interval_subtract, first); }
void operator_multiply(header *first) { binary_operator(real_multiply, complex_multiply, interval_multiply, first); }
void operator_divide(header *first) { binary_operator(real_divide, complex_divide, interval_divide, first); }

void operator_power(header *first) {
    binary_operator(real_power, complex_power, interval_power, first);
    name_failure("^");
}

// A comparison that also compares strings when the left operand is one: the
// result is then the real 0 or 1 of text_rule applied to strcmp's sign.
static void compare_with_strings(header *first, real_compare_fn fr, complex_compare_fn fc, interval_compare_fn fi,
                                 bool (*text_rule)(int order), const char *name) {
    // Two real scalars, the comparison of most loop and if conditions.
    if (combine_real_scalars(fr, first)) return;
    header *second = right_operand(first);
    if (!second) {
        name_failure(name);
        return;
    }
    header *a = resolve_value(first);
    header *b = error ? nullptr : resolve_value(second);
    if (error) {
        name_failure(name);
        return;
    }
    header *result;
    if (a->type == T_STRING) {
        if (b->type != T_STRING) {
            report_error(26, "Wrong arguments for %s\n", name);
            return;
        }
        result = push_real(text_rule(strcmp(string_text(a), string_text(b))), "");
    } else {
        result = map_compare(fr, fc, fi, a, b);
    }
    if (error) {
        name_failure(name);
        return;
    }
    move_result(first, result);
}

static bool texts_equal(int order) { return order == 0; }
static bool texts_differ(int order) { return order != 0; }
static bool text_below(int order) { return order < 0; }
static bool text_below_or_equal(int order) { return order <= 0; }
static bool text_above(int order) { return order > 0; }
static bool text_above_or_equal(int order) { return order >= 0; }

void operator_equal(header *first) {
    compare_with_strings(first, real_equal, complex_equal, interval_equal, texts_equal, "==");
}
void operator_not_equal(header *first) {
    compare_with_strings(first, real_not_equal, complex_not_equal, interval_not_equal, texts_differ, "<>");
}
void operator_less(header *first) {
    compare_with_strings(first, real_less, nullptr, interval_less, text_below, "<");
}
void operator_less_equal(header *first) {
    compare_with_strings(first, real_less_equal, nullptr, interval_less_equal, text_below_or_equal, "<=");
}
void operator_greater(header *first) {
    compare_with_strings(first, real_greater, nullptr, interval_greater, text_above, ">");
}
void operator_greater_equal(header *first) {
    compare_with_strings(first, real_greater_equal, nullptr, interval_greater_equal, text_above_or_equal, ">=");
}

void operator_about_equal(header *first) {
    compare_operator(real_about_equal, complex_about_equal, interval_about_equal, first);
    name_failure("~=");
}

void operator_and(header *first) {
    binary_operator(real_and, nullptr, interval_intersection, first);
    name_failure("&&");
}

void operator_or(header *first) {
    binary_operator(real_or, nullptr, interval_hull, first);
    name_failure("||");
}

void operator_subset_equal(header *first) { compare_operator(nullptr, nullptr, interval_subset_equal, first); }
void operator_subset(header *first) { compare_operator(nullptr, nullptr, interval_subset, first); }

void operator_negate(header *first) {
    header *v = resolve_value(first);
    if (error) return;
    header *result = kind_of(v) == KIND_INTERVAL ? map_interval(interval_negate, v)
                                                 : map_unary(real_negate, complex_negate, v);
    if (error) return;
    move_result(first, result);
}

void operator_not(header *first) {
    apply_real_result_no_interval(real_not, complex_not, first);
    name_failure("!");
}
