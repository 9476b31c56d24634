// numerics/linear_systems.h — Gaussian elimination with row pivoting for real,
// complex and interval matrices: the operator a\b and the builtins lu and lusolve.
//
// A factorisation works through row pointers into row-major elements; rows are
// exchanged by swapping pointers. Its arrays are carved from the scratch storage
// (numerics/work_storage.h) that the caller started, and its results stay in the
// module state below until the next factorisation.
#pragma once
#include <cstdint>
#include "core/memory.h"

enum lu_mode {
    lu_solve_mode,  // scaled pivots on a copy; a singular matrix is an error
    lu_rank_mode    // plain pivots in place; columns without a pivot are skipped
};

extern double **lu_rows;      // row pointers, in pivot order after the factorisation
extern int32_t *lu_perm;      // lu_perm[k]: input row that became pivot row k
extern int32_t *lu_pivot_col; // 1 where a column gave a pivot
extern int lu_rank;
extern int lu_det_sign;
extern double lu_det[2];      // real determinant, complex (re, im) or interval (lo, hi)

// Carves the arrays every factorisation has (lu_rows, lu_perm, lu_pivot_col) and
// starts them: row i at w + i * row_len, no rows exchanged, rank 0; false after
// the overflow was reported.
bool lu_begin(double *w, int rows, int cols, long row_len);
// Exchanges pivot rows p and k, with their input row numbers, and turns the sign.
void lu_exchange_rows(int p, int k);
// After an elimination that stopped at pivot row k and column j of a rows x cols
// matrix: when it is short of pivots the determinant is 0, solve mode fails
// (false after the error) and the columns not reached give no pivot.
bool lu_end_elimination(int k, int j, int rows, int cols, bool solve);
// The error of a matrix that gives no solution: "Determinant zero!" (131).
void lu_determinant_zero();
void lu_factor(double *a, int rows, int cols, lu_mode mode);
void clu_factor(double *a, int rows, int cols, lu_mode mode);
void ilu_factor(double *a, int n);

// Factor a (n x n, solve mode), then forward and back substitution for every
// column of b (n x b_cols) into x.
void solve_real(double *a, int n, const double *b, int b_cols, double *x);
void solve_complex(double *a, int n, const double *b, int b_cols, double *x);
void solve_interval(double *a, int n, const double *b, int b_cols, double *x);
// The substitution alone on a factor matrix whose row k is pivot row k.
void lusolve_real(double *lu, int n, const double *b, int b_cols, double *x);
void lusolve_complex(double *lu, int n, const double *b, int b_cols, double *x);

// Row updates of the real elimination (numerics/lu_row_update.cpp): for each of the
// count rows r, a[r][t] -= f[r] * pivot[t] for t < len. The scaled form also
// stores in sums[r] the scale sum of the new row, whose element 0 lies in column
// first_col. Rows that share their address modulo 32 go fastest together.
void row_updates(double *const *a, const double *pivot, const double *f, long count, long len);
void row_updates_scaled(double *const *a, const double *pivot, const double *f, long count, long len,
                        long first_col, double *sums);
// The sum of |a[t]|, t < len, element 0 in column first_col, in the grouping of
// the scaled update: a partial sum for each column number modulo 4, each in
// increasing column order, combined as (s0 + s1) + (s2 + s3).
double row_scale_sum(const double *a, long first_col, long len);

// a\b with a at first and b after it; the solution replaces both.
void solve_system(header *first);
void builtin_lu(header *first);
void builtin_lusolve(header *first);
