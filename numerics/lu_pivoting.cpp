// numerics/lu_pivoting.cpp — what the real, complex and interval eliminations share:
// the pivot arrays and their start, the exchange of two rows, the end of the
// elimination and the singular matrix.
#include "numerics/linear_systems.h"
#include "numerics/work_storage.h"
#include "session/session.h"

bool lu_begin(double *w, int rows, int cols, long row_len) {
    lu_rows = work_carve_rows(rows);
    if (!lu_rows) return false;
    lu_perm = work_carve_ints(rows);
    if (!lu_perm) return false;
    lu_pivot_col = work_carve_ints(cols);
    if (!lu_pivot_col) return false;
    for (int i = 0; i < rows; i++) {
        lu_rows[i] = w + i * row_len;
        lu_perm[i] = i;
    }
    lu_det_sign = 1;
    lu_rank = 0;
    return true;
}

void lu_exchange_rows(int p, int k) {
    lu_det_sign = -lu_det_sign;
    int32_t t = lu_perm[p];
    lu_perm[p] = lu_perm[k];
    lu_perm[k] = t;
    double *r = lu_rows[p];
    lu_rows[p] = lu_rows[k];
    lu_rows[k] = r;
}

bool lu_end_elimination(int k, int j, int rows, int cols, bool solve) {
    if (k == rows && j == cols) return true;
    lu_det_sign = 0;
    if (solve) {
        lu_determinant_zero();
        return false;
    }
    for (; j < cols; j++) lu_pivot_col[j] = 0;
    return true;
}

void lu_determinant_zero() { report_error(131, "Determinant zero!\n"); }
