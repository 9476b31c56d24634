// core/matrix_ops.h — operations on whole matrices: transpose, ranges, the matrix
// product, concatenations and the structural builtins.
#pragma once
#include "core/memory.h"

void transpose_value(header *p);
void make_range(header *start, header *step, header *end);
void matrix_product(header *a, header *b);
// The real product c = a.b (n x m times m x p) with 256-bit vectors, in the same
// order of additions as the plain loop; 0 when the processor or the shape does
// not suit it, and then nothing is written.
int wide_real_product(const double *a, const double *b, double *c, long n, long m, long p);
void concat_horizontal(header *a);  // a | b
void concat_vertical(header *a);    // a _ b

void builtin_find(header *first);
void builtin_diag2(header *first);
void builtin_band(header *first);
void builtin_dup(header *first);
void builtin_bandmult(header *first);
void builtin_symmult(header *first);
void builtin_stringcompare(header *first);

// A diagonal offset argument: a real, truncated toward zero and clamped to 32 bits;
// false for anything else, a NaN included.
bool diagonal_offset(header *v, long *offset);

// Minimum and maximum of n doubles with their positions (from 0, first occurrence).
void vector_extremes(const double *x, long n, double *minimum, double *maximum, int32_t *min_position,
                     int32_t *max_position);
