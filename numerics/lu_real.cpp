// numerics/lu_real.cpp — elimination with row pivoting of real matrices, and the
// forward and back substitution that follows it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include "numerics/linear_systems.h"
#include "numerics/work_storage.h"
#include "session/session.h"

// The rows one elimination step reduces (pending, in row order), and the same
// rows sorted by their address modulo 32, with their remaining parts,
// multipliers and new scale sums.
struct row_group {
    int32_t *pending, *index;
    double **rows;
    double *factors, *sums;
};

static bool carve_row_group(row_group *g, int m) {
    g->pending = work_carve_ints(m);
    if (!g->pending) return false;
    g->index = work_carve_ints(m);
    if (!g->index) return false;
    g->rows = work_carve_rows(m);
    if (!g->rows) return false;
    g->factors = work_carve_doubles(m);
    if (!g->factors) return false;
    g->sums = work_carve_doubles(m);
    return g->sums != nullptr;
}

// Subtracts the multiples of the pivot row (its part right of column j) from the
// pending rows. Rows are independent, so the order they are taken in does not
// change a result: they go by address class, so that each group stores aligned.
static void reduce_rows(row_group *g, long count, int j, const double *pivot_part, long rest, double *scale) {
    long start[5] = {0, 0, 0, 0, 0};
    for (long c = 0; c < count; c++) {
        double *part = lu_rows[g->pending[c]] + j + 1;
        start[((reinterpret_cast<uintptr_t>(part) >> 3) & 3) + 1]++;
    }
    for (int q = 1; q < 5; q++) start[q] += start[q - 1];
    long next[4] = {start[0], start[1], start[2], start[3]};
    for (long c = 0; c < count; c++) {
        int i = g->pending[c];
        double *part = lu_rows[i] + j + 1;
        long slot = next[(reinterpret_cast<uintptr_t>(part) >> 3) & 3]++;
        g->rows[slot] = part;
        g->factors[slot] = lu_rows[i][j];
        g->index[slot] = i;
    }
    for (int q = 0; q < 4; q++) {
        long from = start[q], rows = start[q + 1] - from;
        if (rows == 0) continue;
        if (scale) {
            row_updates_scaled(g->rows + from, pivot_part, g->factors + from, rows, rest, j + 1, g->sums + from);
            for (long c = from; c < from + rows; c++) scale[g->index[c]] = g->sums[c];
        } else {
            row_updates(g->rows + from, pivot_part, g->factors + from, rows, rest);
        }
    }
}

// The row of the pivot for column j among rows k ... m-1: the strictly largest
// candidate wins, the first one on ties. Solve mode scales by the row's scale
// sum over the remaining columns; -1 when a scale sum is 0.
static int find_pivot(int j, int k, int m, const double *scale, double *best_value) {
    int p = k;
    double best = 0.0;
    for (int i = k; i < m; i++) {
        double candidate = std::fabs(lu_rows[i][j]);
        if (scale) {
            if (scale[i] == 0.0) return -1;
            candidate /= scale[i];
        }
        if (i == k || candidate > best) {
            if (i != k) p = i;
            best = candidate;
        }
    }
    *best_value = best;
    return p;
}

void lu_factor(double *a, int m, int n, lu_mode mode) {
    bool solve = mode == lu_solve_mode;
    double *w = a;
    if (solve) {
        w = work_carve_doubles(static_cast<long>(m) * n);
        if (!w) return;
        memcpy(w, a, sizeof(double) * m * n);
    }
    if (!lu_begin(w, m, n, n)) return;
    double *scale = nullptr;  // solve mode: the scale sum of row i over the columns j ... n-1
    if (solve) {
        scale = work_carve_doubles(m);
        if (!scale) return;
    }
    row_group update;
    if (!carve_row_group(&update, m)) return;
    if (solve)
        for (int i = 0; i < m; i++) scale[i] = row_scale_sum(lu_rows[i], 0, n);
    double det = 1.0;
    int k = 0, j = 0;
    while (j < n) {
        double best;
        int p = find_pivot(j, k, m, scale, &best);
        if (p < 0) {
            lu_determinant_zero();
            return;
        }
        if (!solve && best < epsilon) {
            lu_det_sign = 0;
            lu_pivot_col[j++] = 0;
            continue;
        }
        lu_pivot_col[j] = 1;
        lu_rank++;
        det *= lu_rows[p][j];
        if (solve && det == 0.0) {
            lu_determinant_zero();
            return;
        }
        if (p != k) {
            lu_exchange_rows(p, k);
            if (solve) {
                double s = scale[p];
                scale[p] = scale[k];
                scale[k] = s;
            }
        }
        const double *pivot_row = lu_rows[k];
        double pivot = pivot_row[j];
        long rest = n - j - 1, count = 0;
        for (int i = k + 1; i < m; i++) {
            double *r = lu_rows[i];
            if (r[j] != 0.0) {
                r[j] = r[j] / pivot;
                update.pending[count++] = i;
            } else if (solve) {
                scale[i] = row_scale_sum(r + j + 1, j + 1, rest);
            }
        }
        reduce_rows(&update, count, j, pivot_row + j + 1, rest, scale);
        k++;
        j++;
        if (k == m) break;
    }
    if (!lu_end_elimination(k, j, m, n, solve)) return;
    lu_det[0] = det * lu_det_sign;
    lu_det[1] = 0.0;
}

// Forward and back substitution through the pivot-ordered rows; perm null means
// the rows of b in their stored order. All columns of b go through each step
// together, which leaves every element's sequence of operations unchanged.
static void substitute_real(double *const *rows, const int32_t *perm, int n, const double *b, int b_cols,
                            double *x, double *sigma) {
    if (b_cols == 1) {  // the same steps with the running value kept in a register
        for (int l = 0; l < n; l++) {
            double v = b[perm ? perm[l] : l];
            const double *row = rows[l];
            for (int q = 0; q < l; q++) v -= row[q] * x[q];
            x[l] = v;
        }
        x[n - 1] = x[n - 1] / rows[n - 1][n - 1];
        for (int t = n - 2; t >= 0; t--) {
            double s = 0.0;
            const double *row = rows[t];
            for (int u = t + 1; u < n; u++) s += row[u] * x[u];
            x[t] = (x[t] - s) / row[t];
        }
        return;
    }
    for (int l = 0; l < n; l++) {
        double *xl = x + static_cast<long>(l) * b_cols;
        memcpy(xl, b + static_cast<long>(perm ? perm[l] : l) * b_cols, sizeof(double) * b_cols);
        for (int q = 0; q < l; q++) {
            double f = rows[l][q];
            const double *xq = x + static_cast<long>(q) * b_cols;
            for (int c = 0; c < b_cols; c++) xl[c] -= f * xq[c];
        }
    }
    double *last = x + static_cast<long>(n - 1) * b_cols;
    for (int c = 0; c < b_cols; c++) last[c] = last[c] / rows[n - 1][n - 1];
    for (int t = n - 2; t >= 0; t--) {
        for (int c = 0; c < b_cols; c++) sigma[c] = 0.0;
        for (int u = t + 1; u < n; u++) {
            double f = rows[t][u];
            const double *xu = x + static_cast<long>(u) * b_cols;
            for (int c = 0; c < b_cols; c++) sigma[c] += f * xu[c];
        }
        double *xt = x + static_cast<long>(t) * b_cols;
        double d = rows[t][t];
        for (int c = 0; c < b_cols; c++) xt[c] = (xt[c] - sigma[c]) / d;
    }
}

void solve_real(double *a, int n, const double *b, int b_cols, double *x) {
    lu_factor(a, n, n, lu_solve_mode);
    if (error) return;
    double *sigma = work_carve_doubles(b_cols);
    if (!sigma) return;
    substitute_real(lu_rows, lu_perm, n, b, b_cols, x, sigma);
}

void lusolve_real(double *lu, int n, const double *b, int b_cols, double *x) {
    double **rows = work_carve_rows(n);
    if (!rows) return;
    double *sigma = work_carve_doubles(b_cols);
    if (!sigma) return;
    for (int i = 0; i < n; i++) rows[i] = lu + static_cast<long>(i) * n;
    substitute_real(rows, nullptr, n, b, b_cols, x, sigma);
}
