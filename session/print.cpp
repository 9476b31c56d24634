// session/print.cpp — one number in its field (real, complex, interval) in the
// current number format or as a fraction, and print_value for any value.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include "session/print.h"
#include "session/session.h"

// output_padded collects the pieces of one field: width 0 starts the field, a
// negative width appends, and the last piece's width right-justifies and prints it.
static const int field_start = 0, field_more = -1;

static bool in_normal_range(double magnitude) {
    return !(magnitude > range_upper || magnitude < range_lower);
}

// The normal rule: non-zero numbers outside the normal range use range_format.
// A NaN is "NaN" whatever its sign bit (the C library would write "-nan" for some).
static void put_number(int piece, double x) {
    if (x != x) output_padded(piece, "NaN");
    else if (x != 0 && !in_normal_range(std::fabs(x))) output_padded(piece, range_format, x);
    else output_padded(piece, normal_format, x);
}

// The text of x in the format, rounded toward minus infinity (downward) or plus
// infinity at the last digit shown: the formatting follows the rounding mode.
static void format_directed(char *text, size_t size, const char *format, double x, bool downward) {
    int saved = fegetround();
    fesetround(downward ? FE_DOWNWARD : FE_UPWARD);
    snprintf(text, size, format, x);
    fesetround(saved);
}

// An interval end by the normal rule, rounded outward.
static void put_bound(double x, bool lower) {
    if (x != x) {
        output_padded(field_more, "NaN");
        return;
    }
    char text[512];  // room for the largest double in fixed point with 19 decimals
    format_directed(text, sizeof text, x != 0 && !in_normal_range(std::fabs(x)) ? range_format : normal_format, x,
                    lower);
    output_padded(field_more, "%s", text);
}

// x as a fraction within frac_tolerance; false, with nothing collected, when the
// approximation fails.
static bool put_fraction(int piece, double x) {
    if (x == 0) {
        output_padded(piece, "0");
        return true;
    }
    int32_t num, den;
    if (x != x) return false;
    if (rational_approx(std::fabs(x), &num, &den, frac_tolerance) != 0) return false;
    output_padded(piece, "%s", x < 0 ? "-" : "");
    if (den < 2) output_padded(field_more, "%ld", static_cast<long>(num));
    else output_padded(field_more, "%ld/%ld", static_cast<long>(num), static_cast<long>(den));
    return true;
}

void print_real(double x) {
    if (!(frac_tolerance > 0 && put_fraction(field_start, x)))
        put_number(field_start, x == 0 ? 0.0 : x);  // never "-0"
    output_padded(field_width, " ");
}

void print_complex(double re, double im) {
    if (frac_tolerance > 0 && put_fraction(field_start, re)) {
        output_padded(field_more, "%s", im < 0 ? "-" : "+");
        if (!put_fraction(field_more, std::fabs(im))) put_number(field_more, std::fabs(im));
    } else {
        put_number(field_start, re);
        output_padded(field_more, "%s", im < 0 ? "-" : "+");  // "+NaN" whatever the sign bit
        put_number(field_more, std::fabs(im));
    }
    output_padded(2 * field_width, "i ");
}

// Significant digits that tell the two ends of an interval apart, or 0 when the
// interval is printed by the normal rule: iformat off, 0 inside, a point, an
// infinite end or a NaN.
static int interval_digits(double lo, double hi) {
    if (iformat_width <= 0 || !(lo > 0 || hi < 0) || lo == hi) return 0;
    double magnitude = std::log10(lo > 0 ? hi : -lo);
    double width = std::log10(hi - lo);
    if (!std::isfinite(magnitude) || !std::isfinite(width)) return 0;
    double digits = std::trunc(magnitude) - std::trunc(width) + 2;
    if (digits > 18) digits = 18;
    if (digits < 1) digits = 1;
    return static_cast<int>(digits);
}

// The lower end is rounded down and the upper end up at the digits shown, so that
// the printed interval encloses the stored one.
void print_interval(double lo, double hi) {
    int digits = interval_digits(lo, hi);
    output_padded(field_start, "~");
    if (digits > 0) {
        char format[16], text[64];  // at most 18 significant digits and an exponent
        snprintf(format, sizeof format, "%%0.%dg", digits);
        format_directed(text, sizeof text, format, lo, true);
        output_padded(field_more, "%s,", text);
        format_directed(text, sizeof text, format, hi, false);
        output_padded(field_more, "%s", text);
    } else {
        put_bound(lo, true);
        output_padded(field_more, ",");
        put_bound(hi, false);
    }
    output_padded(interval_width, "~ ");
}

void print_value(header *value) {
    double *x = real_data(value);
    switch (value->type) {
    case T_REAL:
        print_real(x[0]);
        output_text("\n");
        break;
    case T_COMPLEX:
        print_complex(x[0], x[1]);
        output_text("\n");
        break;
    case T_INTERVAL:
        print_interval(x[0], x[1]);
        output_text("\n");
        break;
    case T_MATRIX: print_real_matrix(value); break;
    case T_CMATRIX: print_complex_matrix(value); break;
    case T_IMATRIX: print_interval_matrix(value); break;
    case T_STRING: output_line(string_text(value)); break;
    default: output_text("?\n");
    }
}
