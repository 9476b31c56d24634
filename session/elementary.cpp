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
// Where a result differs from the plain formula, the comment says why.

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

// tan z = -i tanh(iz). The quotient of sin z and cos z overflows to inf/inf for
// |Im z| beyond about 710; with t = tan x, s = sinh y and cosh y = sqrt(1 + s^2),
// tan z = (t + i (1 + t^2) s cosh y) / (1 + (1 + t^2) s^2), and beyond
// |y| = 22 the imaginary part is +-1 to the last digit.
static void complex_tan(const double *z, double *r) {
    double x = z[0], y = z[1];
    double re, im;
    if (fabs(y) > 22) {
        re = 4 * sin(x) * cos(x) * exp(-2 * fabs(y));
        im = copysign(1.0, y);
    } else {
        double t = tan(x), beta = 1 + t * t, s = sinh(y), rho = sqrt(1 + s * s);
        double denominator = 1 + beta * s * s;
        re = t / denominator;
        im = beta * rho * s / denominator;
    }
    r[0] = re;
    r[1] = im;
}

// e^x (cos y + i sin y); a zero y keeps a zero imaginary part also when e^x
// overflows (inf times 0 would be NaN).
static void complex_exp(const double *z, double *r) {
    double x = z[0], y = z[1];
    double scale = exp(x);
    r[0] = scale * cos(y);
    r[1] = y == 0 ? y : scale * sin(y);
}

// ln|z| + i atan2(y, x), ln|z| without overflow and with its digits near |z| = 1.
static void complex_log(const double *z, double *r) {
    double re = complex_log_modulus(z), im = atan2(z[1], z[0]);
    r[0] = re;
    r[1] = im;
}

// The principal root. Instead of sqrt|z| (cos(theta/2) + i sin(theta/2)), with
// t = sqrt((|x| + |z|)/2): t + i y/(2t) for x >= 0, |y|/(2t) +- i t for x < 0, the
// sign that of y (so the cut keeps the side atan2 gives it, and the real part is
// exactly 0 on the negative real axis). Very large and very small z are scaled by
// an even power of two first.
static void complex_sqrt(const double *z, double *r) {
    double x = z[0], y = z[1];
    if (x == 0 && y == 0) {
        r[0] = 0;
        r[1] = y;
        return;
    }
    double size = fmax(fabs(x), fabs(y)), unscale = 1;
    if (size > 0x1p+1000) {
        x *= 0x1p-4;
        y *= 0x1p-4;
        unscale = 0x1p+2;
    } else if (size < 0x1p-1000) {
        x *= 0x1p+600;
        y *= 0x1p+600;
        unscale = 0x1p-300;
    }
    double scaled[2] = {x, y};
    double t = sqrt(0.5 * (fabs(x) + complex_modulus(scaled)));
    double re, im;
    if (x >= 0) {
        re = t;
        im = y / (2 * t);
    } else {
        re = fabs(y) / (2 * t);
        im = copysign(t, y);
    }
    r[0] = re * unscale;
    r[1] = im * unscale;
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
