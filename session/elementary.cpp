// session/elementary.cpp — the trigonometric, exponential and logarithmic builtins
// and the square root, with their complex element formulas.
#include <cmath>
#include "core/engine.h"
#include "core/interval.h"
#include "core/operators.h"
#include "session/elementary.h"
#include "session/general_builtins.h"

// The standard library's real functions, picked from their overloads.
static double real_sin(double x) { return sin(x); }
static double real_cos(double x) { return cos(x); }
static double real_tan(double x) { return tan(x); }
static double real_atan(double x) { return atan(x); }
static double real_asin(double x) { return asin(x); }
static double real_acos(double x) { return acos(x); }
static double real_exp(double x) { return exp(x); }
static double real_log(double x) { return log(x); }
static double real_sqrt(double x) { return sqrt(x); }

// Complex elements z = x + iy. Results go through locals, so r may be z itself.

static void complex_sin(const double *z, double *r) {
    double x = z[0], y = z[1];
    double re = sin(x) * cosh(y), im = cos(x) * sinh(y);
    r[0] = re;
    r[1] = im;
}

static void complex_cos(const double *z, double *r) {
    double x = z[0], y = z[1];
    double re = cos(x) * cosh(y), im = -(sin(x) * sinh(y));
    r[0] = re;
    r[1] = im;
}

static void complex_tan(const double *z, double *r) {
    double s[2], c[2];
    complex_sin(z, s);
    complex_cos(z, c);
    complex_divide(s, c, r);
}

// q = ((1 - y) + ix) / ((1 + y) - ix); atan z = arg(q)/2 - i ln|q|/2.
static void complex_atan(const double *z, double *r) {
    double x = z[0], y = z[1];
    double numerator[2] = {1 - y, x}, denominator[2] = {1 + y, -x}, q[2];
    complex_divide(numerator, denominator, q);
    double re = atan2(q[1], q[0]) / 2, im = -(log(complex_modulus(q)) / 2);
    r[0] = re;
    r[1] = im;
}

static void complex_exp(const double *z, double *r) {
    double x = z[0], y = z[1];
    double scale = exp(x);
    r[0] = scale * cos(y);
    r[1] = scale * sin(y);
}

static void complex_log(const double *z, double *r) {
    double re = log(complex_modulus(z)), im = atan2(z[1], z[0]);
    r[0] = re;
    r[1] = im;
}

// The principal root: sqrt|z| (cos(theta/2) + i sin(theta/2)), theta = arg z.
static void complex_sqrt(const double *z, double *r) {
    double root = sqrt(complex_modulus(z)), half_angle = atan2(z[1], z[0]) / 2;
    r[0] = root * cos(half_angle);
    r[1] = root * sin(half_angle);
}

// w = sqrt(1 - z^2), shared by asin and acos.
static void complement_root(const double *z, double *w) {
    double square[2];
    complex_multiply(z, z, square);
    double one_minus[2] = {1 - square[0], -square[1]};
    complex_sqrt(one_minus, w);
}

// arg t - i ln|t|, the common last step of asin and acos.
static void arg_minus_i_log(const double *t, double *r) {
    double re = atan2(t[1], t[0]), im = -log(complex_modulus(t));
    r[0] = re;
    r[1] = im;
}

// asin z = arg(iz + w) - i ln|iz + w|.
static void complex_asin(const double *z, double *r) {
    double w[2];
    complement_root(z, w);
    double t[2] = {-z[1] + w[0], z[0] + w[1]};
    arg_minus_i_log(t, r);
}

// acos z = arg(z + iw) - i ln|z + iw|.
static void complex_acos(const double *z, double *r) {
    double w[2];
    complement_root(z, w);
    double t[2] = {z[0] - w[1], z[1] + w[0]};
    arg_minus_i_log(t, r);
}

void builtin_sin(header *first) {
    apply_same_kind(real_sin, complex_sin, interval_sin, first);
    name_builtin_failure("sin");
}

void builtin_cos(header *first) {
    apply_same_kind(real_cos, complex_cos, interval_cos, first);
    name_builtin_failure("cos");
}

void builtin_tan(header *first) {
    apply_same_kind(real_tan, complex_tan, interval_tan, first);
    name_builtin_failure("tan");
}

void builtin_atan(header *first) {
    apply_same_kind(real_atan, complex_atan, interval_atan, first);
    name_builtin_failure("atan");
}

void builtin_exp(header *first) {
    apply_same_kind(real_exp, complex_exp, interval_exp, first);
    name_builtin_failure("exp");
}

void builtin_log(header *first) {
    apply_same_kind(real_log, complex_log, interval_log, first);
    name_builtin_failure("log");
}

void builtin_sqrt(header *first) {
    apply_same_kind(real_sqrt, complex_sqrt, interval_sqrt, first);
    name_builtin_failure("sqrt");
}

void builtin_asin(header *first) {
    apply_same_kind_no_interval(real_asin, complex_asin, first);
    name_builtin_failure("asin");
}

void builtin_acos(header *first) {
    apply_same_kind_no_interval(real_acos, complex_acos, first);
    name_builtin_failure("acos");
}
