// session/print.h — printing of values in the current number format, the format
// settings and the builtins that change them.
#pragma once
#include <cstdint>
#include "core/memory.h"

extern int field_width;
extern char normal_format[16];
extern char range_format[16];
extern double range_upper, range_lower;
extern int column_width, per_line;
extern int interval_width, interval_per_line, iformat_width;
extern double frac_tolerance;

// All the number-format settings at once, for whoever must put them back later (a
// fresh session in the same process, a test).
struct number_formats {
    int field_width;
    char normal_format[16], range_format[16];
    double range_upper, range_lower;
    int column_width, per_line, interval_width, interval_per_line, iformat_width;
    double frac_tolerance;
};
number_formats save_number_formats();
void restore_number_formats(const number_formats &f);

void print_value(header *value);
void print_real(double x);
void print_complex(double re, double im);
void print_interval(double lo, double hi);
void print_real_matrix(header *value);
void print_complex_matrix(header *value);
void print_interval_matrix(header *value);
// 0 and num/den within tol of x, or -1 when no such fraction was found.
double rational_approx(double x, int32_t *num, int32_t *den, double tol);
// Fits the columns per block of matrix output to a text window of that width; the
// front end calls it at start-up and after a resize, the format builtins after a change.
void set_text_width(int columns);

void builtin_format(header *first);
void builtin_goodformat(header *first);
void builtin_expformat(header *first);
void builtin_fixedformat(header *first);
void builtin_iformat(header *first);
void builtin_fracformat(header *first);
