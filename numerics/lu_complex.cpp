// numerics/lu_complex.cpp — elimination with row pivoting of complex matrices, and
// the forward and back substitution that follows it. Elements are (re, im) pairs.
#include <cmath>
#include <cstring>
#include "core/operators.h"
#include "numerics/linear_systems.h"
#include "numerics/work_storage.h"
#include "session/session.h"

// Reduces a complex matrix to triangular factors and solves linear systems with them. Pivots are
// chosen by modulus, which solve mode divides by the scale sum of the rest of the row. The
// multipliers stay below the pivots, and only row pointers move, so the substitution reads the
// factors through those pointers. A failed factorisation shows in error, which is tested before
// substituting.
static double modulus(const double *z) { return std::sqrt(z[0] * z[0] + z[1] * z[1]); }

typedef double double_quad __attribute__((vector_size(32)));

// Solve mode: the sum of the moduli of row r from column j on, as four partial
// sums by column number modulo 4, each in increasing column order, combined as
// (s0 + s1) + (s2 + s3). The vector form takes four columns at a time; its
// moduli are the same correctly rounded square roots, so both give one value.
static double scale_sum_narrow(const double *r, int j, int n) {
    double partial[4] = {0.0, 0.0, 0.0, 0.0};
    for (int t = j; t < n; t++) partial[t & 3] += modulus(r + 2 * t);
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

__attribute__((target("avx2"))) static double scale_sum_wide(const double *r, int j, int n) {
    double partial[4] = {0.0, 0.0, 0.0, 0.0};
    int t = j;
    // Single steps up to a column number divisible by 4 keep the vector lanes in line with the
    // partial sums: from j = 5, columns 5, 6 and 7 go first and the vectors start at 8.
    for (; t < n && (t & 3); t++) partial[t & 3] += modulus(r + 2 * t);
    // hadd of the squares of columns t, t+1 and t+2, t+3 gives columns t, t+2, t+1, t+3
    double_quad sum = {partial[0], partial[2], partial[1], partial[3]};
    for (; t + 4 <= n; t += 4) {
        double_quad a, b;
        __builtin_memcpy(&a, r + 2 * t, 32);
        __builtin_memcpy(&b, r + 2 * t + 4, 32);
        sum += __builtin_ia32_sqrtpd256(__builtin_ia32_haddpd256(a * a, b * b));
    }
    partial[0] = sum[0], partial[2] = sum[1], partial[1] = sum[2], partial[3] = sum[3];
    for (; t < n; t++) partial[t & 3] += modulus(r + 2 * t);
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

static double scale_sum(const double *r, int j, int n) {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? scale_sum_wide(r, j, n) : scale_sum_narrow(r, j, n);
}

// Rank mode overwrites a with the factors. k counts the pivot rows found and j the columns passed;
// they part when a column is skipped.
void clu_factor(double *a, int m, int n, lu_mode mode) {
    bool solve = mode == lu_solve_mode;
    double *w = a;
    if (solve) {
        w = work_carve_doubles(2L * m * n);
        if (!w) return;
        memcpy(w, a, sizeof(double) * 2 * m * n);
    }
    if (!lu_begin(w, m, n, 2L * n)) return;
    double det[2] = {1.0, 0.0};
    int k = 0, j = 0;
    while (j < n) {
        int p = k;
        double best = 0.0;
        for (int i = k; i < m; i++) {
            double candidate = modulus(lu_rows[i] + 2 * j);
            if (solve) {
                double s = scale_sum(lu_rows[i], j, n);
                // The negated test stops at a NaN sum as well as at a zero one.
                if (!(s > 0.0)) {
                    lu_determinant_zero();
                    return;
                }
                candidate /= s;
            }
            if (i == k || candidate > best) {
                p = i;
                best = candidate;
            }
        }
        // j moves on while k stays, so the same row is tried against the next column. The sign 0
        // survives later exchanges, which only negate it, and makes the determinant 0 at the end.
        if (!solve && best < epsilon) {
            lu_det_sign = 0;
            lu_pivot_col[j++] = 0;
            continue;
        }
        lu_pivot_col[j] = 1;
        lu_rank++;
        // Has to precede the exchange, while row p still holds the pivot. In solve mode a product
        // that underflows to 0 also ends the factorisation.
        complex_multiply(det, lu_rows[p] + 2 * j, det);
        if (solve && det[0] == 0.0 && det[1] == 0.0) {
            lu_determinant_zero();
            return;
        }
        if (p != k) lu_exchange_rows(p, k);
        const double *pivot_row = lu_rows[k];
        for (int i = k + 1; i < m; i++) {
            double *r = lu_rows[i];
            double *f = r + 2 * j;
            if (f[0] == 0.0 && f[1] == 0.0) continue;
            // The multiplier replaces the eliminated element, where the forward substitution finds
            // it. With pivot 2 and element 4+2i it is 2+i; a pivot row element 1+i then takes
            // (2+i)(1+i) = 1+3i off the element below it.
            complex_divide(f, pivot_row + 2 * j, f);
            double fr = f[0], fi = f[1];
            for (int t = j + 1; t < n; t++) {  // the complex product, written out
                double pr = pivot_row[2 * t], pi = pivot_row[2 * t + 1];
                r[2 * t] -= fr * pr - fi * pi;
                r[2 * t + 1] -= fr * pi + fi * pr;
            }
        }
        k++;
        j++;
        // Columns may be left over: a 2 x 3 matrix with pivots in columns 0 and 1 stops at k = 2,
        // j = 2, and lu_end_elimination marks column 2 as without pivot.
        if (k == m) break;
    }
    if (!lu_end_elimination(k, j, m, n, solve)) return;
    lu_det[0] = det[0] * lu_det_sign;
    lu_det[1] = det[1] * lu_det_sign;
}

// As the real substitution, on (re, im) pairs.
static void substitute_complex(double *const *rows, const int32_t *perm, int n, const double *b, int b_cols,
                               double *x, double *sigma) {
    long row_len = 2L * b_cols;
    for (int l = 0; l < n; l++) {
        double *xl = x + l * row_len;
        // Rows of b are still read after rows of x were written, so the two must not overlap.
        memcpy(xl, b + (perm ? perm[l] : l) * row_len, sizeof(double) * row_len);
        for (int q = 0; q < l; q++) {
            const double *f = rows[l] + 2 * q;
            const double *xq = x + q * row_len;
            for (int c = 0; c < b_cols; c++) {
                double product[2];
                complex_multiply(f, xq + 2 * c, product);
                xl[2 * c] -= product[0];
                xl[2 * c + 1] -= product[1];
            }
        }
    }
    double *last = x + (n - 1) * row_len;
    for (int c = 0; c < b_cols; c++) complex_divide(last + 2 * c, rows[n - 1] + 2 * (n - 1), last + 2 * c);
    for (int t = n - 2; t >= 0; t--) {
        // Products with the unknowns already found are summed first and subtracted once;
        // subtracting them singly could round differently.
        for (long c = 0; c < row_len; c++) sigma[c] = 0.0;
        for (int u = t + 1; u < n; u++) {
            const double *f = rows[t] + 2 * u;
            const double *xu = x + u * row_len;
            for (int c = 0; c < b_cols; c++) {
                double product[2];
                complex_multiply(f, xu + 2 * c, product);
                sigma[2 * c] += product[0];
                sigma[2 * c + 1] += product[1];
            }
        }
        double *xt = x + t * row_len;
        for (int c = 0; c < b_cols; c++) {
            double difference[2] = {xt[2 * c] - sigma[2 * c], xt[2 * c + 1] - sigma[2 * c + 1]};
            complex_divide(difference, rows[t] + 2 * t, xt + 2 * c);
        }
    }
}

void solve_complex(double *a, int n, const double *b, int b_cols, double *x) {
    clu_factor(a, n, n, lu_solve_mode);
    if (error) return;
    double *sigma = work_carve_doubles(2L * b_cols);
    if (!sigma) return;
    substitute_complex(lu_rows, lu_perm, n, b, b_cols, x, sigma);
}

// Expects multipliers below the diagonal, pivots on it, and the rows of b already in pivot order,
// since no permutation is applied.
void lusolve_complex(double *lu, int n, const double *b, int b_cols, double *x) {
    double **rows = work_carve_rows(n);
    if (!rows) return;
    double *sigma = work_carve_doubles(2L * b_cols);
    if (!sigma) return;
    for (int i = 0; i < n; i++) rows[i] = lu + 2L * i * n;
    substitute_complex(rows, nullptr, n, b, b_cols, x, sigma);
}
