// numerics/lu_interval.cpp — plain interval elimination with scaled row pivoting
// and the substitution, giving an enclosure of the solution of an interval system.
// Elements are (lower, upper) pairs; every sum and difference is rounded outward.
#include <cmath>
#include <cstring>
#include "core/interval.h"
#include "numerics/linear_systems.h"
#include "numerics/work_storage.h"

// Factors a square interval matrix and encloses the solution of a system with it. The elimination
// runs on a copy and leaves multipliers and reduced rows behind the pivot-ordered row pointers,
// which the substitution then follows for one column of the right-hand side at a time. A pivot
// that may be zero ends the work through error, and so callers must test error before using the
// result.
static double magnitude(const double *x) { return std::fmax(std::fabs(x[0]), std::fabs(x[1])); }

void ilu_factor(double *a, int n) {
    double *w = work_carve_doubles(2L * n * n);
    if (!w) return;
    memcpy(w, a, sizeof(double) * 2 * n * n);
    if (!lu_begin(w, n, n, 2L * n)) return;
    double *row_scale = work_carve_doubles(n);
    if (!row_scale) return;
    for (int i = 0; i < n; i++) {
        double s = 0.0;
        for (int t = 0; t < n; t++) s = std::fmax(s, magnitude(lu_rows[i] + 2 * t));
        // The scale is a later divisor, so it must not be 0. It is taken once from the input rows
        // and not renewed as they are reduced.
        if (s == 0.0) {
            error = 130;  // a row of zeros: no pivot can come from it
            return;
        }
        row_scale[i] = s;
    }
    double det[2] = {1.0, 1.0};
    for (int j = 0; j < n; j++) {
        int k = j, p = k;
        double best = 0.0;
        for (int i = k; i < n; i++) {
            double candidate = magnitude(lu_rows[i] + 2 * j) / row_scale[i];
            if (i == k || candidate > best) {
                p = i;
                best = candidate;
            }
        }
        lu_pivot_col[j] = 1;
        lu_rank++;
        interval_multiply(det, lu_rows[p] + 2 * j, det);
        // The product so far excludes 0, so it comes to contain 0 if the new pivot does: [2,3]
        // times [-1,2] gives [-3,6]. Passing this test therefore also means that the divisions by
        // the pivot below have a divisor without 0.
        if (det[0] <= 0.0 && det[1] >= 0.0) {
            report_error(131, "Determinant may be 0\n");
            return;
        }
        if (p != k) {
            lu_exchange_rows(p, k);
            // The scales are indexed by row position, so they have to follow the exchanged
            // pointers.
            double s = row_scale[p];
            row_scale[p] = row_scale[k];
            row_scale[k] = s;
        }
        const double *pivot_row = lu_rows[k];
        for (int i = k + 1; i < n; i++) {
            double *r = lu_rows[i];
            double *f = r + 2 * j;
            // Only an element that is exactly [0,0] can be skipped; one that merely contains 0
            // still has to be eliminated.
            if (f[0] == 0.0 && f[1] == 0.0) continue;
            interval_divide(f, pivot_row + 2 * j, f);
            if (error) return;
            for (int t = j + 1; t < n; t++) {
                double product[2];
                interval_multiply(f, pivot_row + 2 * t, product);
                interval_subtract(r + 2 * t, product, r + 2 * t);
            }
        }
    }
    if (lu_rank < n) {
        lu_determinant_zero();
        return;
    }
    lu_det[0] = det[0];
    lu_det[1] = det[1];
    // Turning the sign also swaps the bounds: [2,3] becomes [-3,-2].
    if (lu_det_sign < 0) interval_negate(det, lu_det);
}

void solve_interval(double *a, int n, const double *b, int b_cols, double *x) {
    ilu_factor(a, n);
    if (error) return;
    long row_len = 2L * b_cols;
    for (int c = 0; c < b_cols; c++) {
        for (int l = 0; l < n; l++) {
            double *xl = x + l * row_len + 2 * c;
            // Copies one (lower, upper) pair, from the input row that became pivot row l.
            memcpy(xl, b + lu_perm[l] * row_len + 2 * c, 16);
            for (int q = 0; q < l; q++) {
                double product[2];
                interval_multiply(lu_rows[l] + 2 * q, x + q * row_len + 2 * c, product);
                interval_subtract(xl, product, xl);
            }
        }
        double *last = x + (n - 1) * row_len + 2 * c;
        interval_divide(last, lu_rows[n - 1] + 2 * (n - 1), last);
        if (error) return;
        for (int t = n - 2; t >= 0; t--) {
            double sigma[2] = {0.0, 0.0};
            for (int u = t + 1; u < n; u++) {
                double product[2];
                interval_multiply(lu_rows[t] + 2 * u, x + u * row_len + 2 * c, product);
                interval_add(sigma, product, sigma);
            }
            double *xt = x + t * row_len + 2 * c;
            interval_subtract(xt, sigma, xt);
            interval_divide(xt, lu_rows[t] + 2 * t, xt);
            // On an error x is left partly filled: earlier columns are complete, this one is not.
            if (error) return;
        }
    }
}
