// session/formats.cpp — the number-format settings and the builtins that change
// them (format, goodformat, expformat, fixedformat, iformat, fracformat).
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "frontend/frontend.h"
#include "session/general_builtins.h"
#include "session/print.h"
#include "session/session.h"

// Holds the global settings that describe how numbers are laid out, and the builtins that change
// them. Each builtin resolves and checks its argument, puts the previous setting over the
// arguments as its result, and only then changes the globals, so a rejected argument or a failed
// push leaves the layout as it was. Widths and fields per line depend on each other: a new column
// or interval width has to be set before the counts are derived from it.
int field_width = 14;
char normal_format[16] = "%0.6g";
char range_format[16] = "%0.6g";
double range_upper = 1000000, range_lower = 0.00001;
int column_width = 16, per_line = 5;
int interval_width = 42, interval_per_line = 1, iformat_width = 42;
double frac_tolerance = 0;

// Copies the layout globals by value, character arrays included, so the snapshot stays valid while
// builtins change them. The previous pairs kept in the table of format kinds are not part of it.
number_formats save_number_formats() {
    number_formats f;
    f.field_width = field_width;
    memcpy(f.normal_format, normal_format, sizeof f.normal_format);
    memcpy(f.range_format, range_format, sizeof f.range_format);
    f.range_upper = range_upper;
    f.range_lower = range_lower;
    f.column_width = column_width;
    f.per_line = per_line;
    f.interval_width = interval_width;
    f.interval_per_line = interval_per_line;
    f.iformat_width = iformat_width;
    f.frac_tolerance = frac_tolerance;
    return f;
}

void restore_number_formats(const number_formats &f) {
    field_width = f.field_width;
    memcpy(normal_format, f.normal_format, sizeof normal_format);
    memcpy(range_format, f.range_format, sizeof range_format);
    range_upper = f.range_upper;
    range_lower = f.range_lower;
    column_width = f.column_width;
    per_line = f.per_line;
    interval_width = f.interval_width;
    interval_per_line = f.interval_per_line;
    iformat_width = f.iformat_width;
    frac_tolerance = f.frac_tolerance;
}

// How many fields of that width fit in the columns; at least one.
static int fields_per_line(int columns, int width) {
    // Integer division drops a partial field: 80 columns with width 16 give 5, and 10 columns with
    // width 16 give 0, raised to 1. The width test prevents a division by zero.
    int n = width > 0 ? columns / width : 1;
    return n < 1 ? 1 : n;
}

void set_text_width(int columns) {
    per_line = fields_per_line(columns, column_width);
    // A nonzero iformat_width means the user fixed the interval width, and then the count per line
    // set by iformat stays.
    if (iformat_width == 0) interval_per_line = fields_per_line(columns, interval_width);
}

// The two elements of a 1x2 real matrix argument; false (with the message
// printed) for any other argument.
static bool read_pair(header *first, const char *name, double pair[2]) {
    // The type is tested before the dimensions are read. Both numbers are copied out, so the
    // caller may overwrite the arguments afterwards.
    header *value = resolve_value(first);
    if (error) return false;
    if (value->type != T_MATRIX || matrix_dims(value)->rows != 1 || matrix_dims(value)->cols != 2) {
        report_wrong_arguments(name);
        return false;
    }
    pair[0] = matrix_elements(value)[0];
    pair[1] = matrix_elements(value)[1];
    return true;
}

// Pushes a 1x2 real matrix and moves it over the arguments.
static void return_pair(header *first, double a, double b) {
    header *result = push_matrix(1, 2, "");
    if (error) return;
    matrix_elements(result)[0] = a;
    matrix_elements(result)[1] = b;
    move_result(first, result);
}

// A NaN fails both comparisons and is rejected, as are infinities, so a value that passes can be
// cast to int.
static bool in_range(double truncated, double low, double high) { return truncated >= low && truncated <= high; }

struct number_format {
    const char *name;
    char normal_conversion, range_conversion;  // printf conversions of the two formats
    int extra_digits;                          // added to the precision of both
    int extra_column;                          // column_width = length + extra_column
    bool fraction_off;
    int last[2];                               // the previous {length, digits}
};

// From here on the array hides the struct type of the same name, so functions that use the plain
// type name must stand above it.
static number_format number_formats[] = {
    {"format", 'f', 'e', 0, 1, false, {10, 5}},
    {"goodformat", 'g', 'g', 1, 1, true, {10, 5}},
    {"expformat", 'e', 'e', 0, 1, true, {10, 5}},
    {"fixedformat", 'f', 'f', 0, 2, true, {10, 5}},
};

// Shared by the four builtins, which differ only in their table row. For format with {10, 5} the
// formats become "%0.5f" and "%0.5e", column_width 11, range_lower 0.00001 and range_upper
// 10^(10-5-3) = 100.
static void set_number_format(header *first, number_format *kind) {
    double pair[2];
    if (!read_pair(first, kind->name, pair)) return;
    double length_value = std::trunc(pair[0]), digits_value = std::trunc(pair[1]);
    if (!in_range(length_value, 2, 80) || !in_range(digits_value, 0, 19)) {
        report_wrong_arguments(kind->name);
        return;
    }
    int length = static_cast<int>(length_value), digits = static_cast<int>(digits_value);
    return_pair(first, kind->last[0], kind->last[1]);
    if (error) return;
    // Stores the pair as requested, before digits is reduced, so the next call returns what the
    // user gave.
    kind->last[0] = length;
    kind->last[1] = digits;

    // Three characters of the length are kept free of digits: length 10 with 9 digits gives 7.
    if (digits > length - 3) digits = length - 3;
    if (digits < 0) digits = 0;  // length 2 leaves no room for digits; a negative precision is no format
    field_width = length > 64 ? 64 : length;
    snprintf(normal_format, sizeof normal_format, "%%0.%d%c", digits + kind->extra_digits, kind->normal_conversion);
    snprintf(range_format, sizeof range_format, "%%0.%d%c", digits + kind->extra_digits, kind->range_conversion);
    column_width = length + kind->extra_column;
    range_lower = std::pow(10.0, -digits);
    range_upper = std::pow(10.0, length - digits - 3);
    // Must precede set_text_width, which divides the line by interval_width.
    if (iformat_width == 0) interval_width = 2 * field_width;
    set_text_width(text_columns);
    // Zero is the off value; fracformat accepts only tolerances above it. Plain format leaves the
    // tolerance alone.
    if (kind->fraction_off) frac_tolerance = 0;
}

void builtin_format(header *first) { set_number_format(first, &number_formats[0]); }
void builtin_goodformat(header *first) { set_number_format(first, &number_formats[1]); }
void builtin_expformat(header *first) { set_number_format(first, &number_formats[2]); }
void builtin_fixedformat(header *first) { set_number_format(first, &number_formats[3]); }

void builtin_iformat(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    // NaN has to be refused here: it would fail n < 1 and reach the cast to int.
    if (value->type != T_REAL || std::isnan(*real_data(value))) {
        report_wrong_arguments("iformat");
        return;
    }
    double n = std::trunc(*real_data(value));
    return_real(first, iformat_width);
    if (error) return;
    // Below 1 the width is automatic again: two fields per interval, and half as many intervals as
    // numbers on a line, at least one.
    if (n < 1) {
        iformat_width = 0;
        interval_per_line = per_line / 2 < 1 ? 1 : per_line / 2;
        interval_width = 2 * field_width;
    } else {
        iformat_width = n > INT_MAX ? INT_MAX : static_cast<int>(n);
        // Only the width in use is limited to 21 to 80; iformat_width keeps the request. An
        // argument of 10 gives interval_width 21, and the next call returns 10.
        interval_width = iformat_width < 21 ? 21 : iformat_width > 80 ? 80 : iformat_width;
        interval_per_line = 1;
    }
    frac_tolerance = 0;
}

void builtin_fracformat(header *first) {
    double pair[2];
    if (!read_pair(first, "fracformat", pair)) return;
    double length_value = std::trunc(pair[0]), eps = pair[1];
    // The tolerance is not truncated like the length, and the negated test also rejects NaN.
    if (!in_range(length_value, 2, 80) || !(eps > 0 && eps <= 1)) {
        report_wrong_arguments("fracformat");
        return;
    }
    // Reads the old field_width and tolerance, so it has to run before the assignments below.
    return_pair(first, field_width, frac_tolerance);
    if (error) return;
    int length = static_cast<int>(length_value);
    column_width = length + 1;
    per_line = fields_per_line(text_columns, column_width);
    field_width = length;
    frac_tolerance = eps;
}
