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

// The scale 10^n of the running round; the element functions read it.
static double round_scale;

static double round_to_scale(double x) {
    double y = x * round_scale;
    if (y > 0) return floor(y + 0.5) / round_scale;
    return -floor(-y + 0.5) / round_scale;
}

static void complex_round(const double *z, double *r) {
    r[0] = round_to_scale(z[0]);
    r[1] = round_to_scale(z[1]);
}

// 10^n: exact powers for the common digit counts, pow for the others.
static double decimal_scale(double digits) {
    static const double exact_powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    double n = trunc(digits);
    if (n >= 1 && n <= 10) return exact_powers[static_cast<int>(n)];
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
    round_scale = decimal_scale(*real_data(digits));
    apply_same_kind_no_interval(round_to_scale, complex_round, first);
    name_builtin_failure("round");
}
