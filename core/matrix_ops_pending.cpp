// core/matrix_ops_pending.cpp — placeholders for the matrix operations, reporting that it is not built yet.
#include "core/matrix_ops.h"

// Answers calls to the matrix operations with an error instead of a result. Each function passes
// its own name to report_error with code 1 and returns at once. The parameters are unnamed, so
// operands are neither read nor replaced, nothing is pushed, and newram stays where it was. A
// caller learns of the failure through the global error code, since the functions return void.
void transpose_value(header *) {
    report_error(1, "%s is not available in this version!\n", "transpose_value");
}

void make_range(header *, header *, header *) {
    report_error(1, "%s is not available in this version!\n", "make_range");
}

void matrix_product(header *, header *) {
    report_error(1, "%s is not available in this version!\n", "matrix_product");
}

void concat_horizontal(header *) {
    report_error(1, "%s is not available in this version!\n", "concat_horizontal");
}

void concat_vertical(header *) {
    report_error(1, "%s is not available in this version!\n", "concat_vertical");
}

void builtin_find(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_find");
}

void builtin_diag2(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_diag2");
}

void builtin_band(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_band");
}

void builtin_dup(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_dup");
}

void builtin_bandmult(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_bandmult");
}

void builtin_symmult(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_symmult");
}

void builtin_stringcompare(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_stringcompare");
}

// The four output pointers are not written, so the caller's minimum, maximum and positions keep
// whatever they held before; error must be tested before they are used.
void vector_extremes(const double *, long, double *, double *, int32_t *, int32_t *) {
    report_error(1, "%s is not available in this version!\n", "vector_extremes");
}
