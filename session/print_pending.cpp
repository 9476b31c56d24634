// session/print_pending.cpp — placeholders for the printing, reporting that it is not built yet.
#include "session/print.h"

// Each function here ignores its arguments and hands its own name to report_error, which sets
// error to 1 and prints the message unless output is suppressed. The void ones then return
// normally, so a caller learns of the failure only from error.
void print_value(header *) {
    report_error(1, "%s is not available in this version!\n", "print_value");
}

void print_real(double) {
    report_error(1, "%s is not available in this version!\n", "print_real");
}

void print_complex(double, double) {
    report_error(1, "%s is not available in this version!\n", "print_complex");
}

void print_interval(double, double) {
    report_error(1, "%s is not available in this version!\n", "print_interval");
}

void print_real_matrix(header *) {
    report_error(1, "%s is not available in this version!\n", "print_real_matrix");
}

void print_complex_matrix(header *) {
    report_error(1, "%s is not available in this version!\n", "print_complex_matrix");
}

void print_interval_matrix(header *) {
    report_error(1, "%s is not available in this version!\n", "print_interval_matrix");
}

double rational_approx(double, int32_t *, int32_t *, double) {
    report_error(1, "%s is not available in this version!\n", "rational_approx");
    // Any nonzero result means no fraction was found; num and den stay unwritten, so a caller must
    // test the result before reading them, as put_fraction does.
    return -1;
}

// per_line and interval_per_line keep their values whatever width is passed, yet error is set even
// when this is called outside a statement.
void set_text_width(int) {
    report_error(1, "%s is not available in this version!\n", "set_text_width");
}

void builtin_format(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_format");
}

void builtin_goodformat(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_goodformat");
}

void builtin_expformat(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_expformat");
}

void builtin_fixedformat(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_fixedformat");
}

void builtin_iformat(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_iformat");
}

// frac_tolerance stays as it was, and no result is written over the argument entry.
void builtin_fracformat(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_fracformat");
}
