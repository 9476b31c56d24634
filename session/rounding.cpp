// session/rounding.cpp — the builtins that round or take numbers apart: floor,
// ceil, sign, round, mod, re, im, arg, abs, conj.
#include <cmath>
#include "core/engine.h"
#include "core/interval.h"
#include "session/elementary.h"
#include "session/general_builtins.h"

static double real_floor(double x) { return floor(x); }
static double real_ceil(double x) { return ceil(x); }
static double real_fabs(double x) { return fabs(x); }
static double real_itself(double x) { return x; }
static double real_zero(double) { return 0; }
// A NaN counts as negative for sign and arg.
static double real_sign(double x) { return x > 0 ? 1 : x == 0 ? 0 : -1; }
static double real_arg(double x) { return x >= 0 ? 0 : 3.141592653589793; }

static void complex_conj(const double *z, double *r) {
    r[0] = z[0];
    r[1] = -z[1];
}
static void complex_abs(const double *z, double *r) { *r = complex_modulus(z); }
static void complex_re(const double *z, double *r) { *r = z[0]; }
static void complex_im(const double *z, double *r) { *r = z[1]; }
static void complex_arg(const double *z, double *r) { *r = atan2(z[1], z[0]); }

void builtin_floor(header *first) {
    apply_same_kind_no_interval(real_floor, nullptr, first);
    name_builtin_failure("floor");
}

void builtin_ceil(header *first) {
    apply_same_kind_no_interval(real_ceil, nullptr, first);
    name_builtin_failure("ceil");
}

void builtin_sign(header *first) {
    apply_same_kind_no_interval(real_sign, nullptr, first);
    name_builtin_failure("sign");
}

void builtin_conj(header *first) {
    apply_same_kind_no_interval(real_itself, complex_conj, first);
    name_builtin_failure("conj");
}

void builtin_abs(header *first) {
    apply_real_result(real_fabs, complex_abs, interval_abs, first);
    name_builtin_failure("abs");
}

void builtin_re(header *first) {
    apply_real_result_no_interval(real_itself, complex_re, first);
    name_builtin_failure("re");
}

void builtin_im(header *first) {
    apply_real_result_no_interval(real_zero, complex_im, first);
    name_builtin_failure("im");
}

void builtin_arg(header *first) {
    apply_real_result_no_interval(real_arg, complex_arg, first);
    name_builtin_failure("arg");
}

static void real_fmod(const double *a, const double *b, double *r) { *r = fmod(*a, *b); }

void builtin_mod(header *first) {
    binary_operator(real_fmod, nullptr, nullptr, first);
    name_builtin_failure("mod");
}

// --- round(x, n): halves away from zero at n decimal places ------------------------
// The decision is taken on the exact value of x * 10^n (or x / 10^-n), not on its
// rounded double: floor(y + 0.5) would round 0.49999999999999994 up, and add a
// unit to odd integers above 2^52.

// The scale of the running round, 10^|n|, and whether it multiplies (n >= 0) or
// divides; the element functions read them.
static double round_scale;
static bool round_multiplies;

// The low part of a * b: a * b = p + e exactly for p = a * b rounded (Dekker's
// product with Veltkamp's splitting, no fused multiply-add needed).
static double product_error(double a, double b, double p) {
    const double splitter = 134217729.0;  // 2^27 + 1
    double ta = splitter * a, a_high = ta - (ta - a), a_low = a - a_high;
    double tb = splitter * b, b_high = tb - (tb - b), b_low = b - b_high;
    return ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
}

static double round_to_scale(double x) {
    if (x != x || round_scale != round_scale) return x + round_scale;  // NaN stays NaN
    double magnitude = fabs(x);
    double y = round_multiplies ? magnitude * round_scale : magnitude / round_scale;
    // Beyond 2^52 the scaled value has no digits after the point; an infinite
    // scale leaves x as it is, too.
    if (!(y < 0x1p+52)) return x == 0 ? 0 : x;
    double whole = floor(y), fraction = y - whole;  // both exact
    bool up = fraction > 0.5;
    if (fraction == 0.5) {
        // A tie of the rounded value: the sign of its rounding error decides.
        double error;
        if (round_multiplies) error = product_error(magnitude, round_scale, y);
        else error = (magnitude - y * round_scale) - product_error(y, round_scale, y * round_scale);
        up = error >= 0;
    }
    double rounded = whole + (up ? 1 : 0);
    if (rounded == 0) return 0;  // +0, also for small negative x
    double result = round_multiplies ? rounded / round_scale : rounded * round_scale;
    return copysign(result, x);
}

static void complex_round(const double *z, double *r) {
    r[0] = round_to_scale(z[0]);
    r[1] = round_to_scale(z[1]);
}

// 10^|n|: exact powers up to 10^22, pow beyond.
static double decimal_scale(double digits) {
    static const double exact_powers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double n = fabs(trunc(digits));
    if (n <= 22) return exact_powers[static_cast<int>(n)];
    return pow(10, n);
}

void builtin_round(header *first) {
    header *second = next_entry(first);
    header *digits = second ? resolve_value(second) : nullptr;
    if (error) return;
    if (!digits || digits->type != T_REAL) {
        report_wrong_arguments("round");
        return;
    }
    double n = *real_data(digits);
    round_scale = decimal_scale(n);
    round_multiplies = !(n < 0);
    apply_same_kind_no_interval(round_to_scale, complex_round, first);
    name_builtin_failure("round");
}
