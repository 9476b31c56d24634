// numerics/toeplitz.cpp — Toeplitz matrices from their 2n-1 diagonals, and Toeplitz
// systems solved by Rybicki's form of the Levinson recursion in n^2 operations.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "numerics/eigen_svd.h"
#include "session/general_builtins.h"
#include "session/session.h"

// A real row of odd length 2n - 1 > 1: gives n, else 0 with the failure reported.
static long diagonals_argument(header *t, const char *name) {
    long count = t->type == T_MATRIX && matrix_dims(t)->rows == 1 ? matrix_dims(t)->cols : 0;
    if (count < 3 || count % 2 == 0) {
        report_wrong_arguments(name);
        return 0;
    }
    return (count + 1) / 2;
}

// T[i][j] = t[n-1-i+j]: row i is the slice of t from n-1-i on.
void builtin_toeplitz(header *first) {
    header *t = resolve_value(first);
    if (error) return;
    long n = diagonals_argument(t, "toeplitz");
    if (!n) return;
    header *result = push_matrix(n, n, "");
    if (error) return;
    const double *d = matrix_elements(t);
    double *out = matrix_elements(result);
    for (long i = 0; i < n; i++) memcpy(out + i * n, d + n - 1 - i, sizeof(double) * n);
    move_result(first, result);
}

// With r[k] = t[2n-2-k], element (i, j) of the matrix is r[n-1+i-j]. g and h are
// the backward and forward solutions of the leading systems, x the solution; all
// three grow by one element per order m. False with the failure reported.
static bool levinson(const double *t, long n, const double *y, double *x, double *g, double *h) {
    auto r = [t, n](long k) { return t[2 * n - 2 - k]; };
    long c = n - 1;  // r(c) is the diagonal
    if (std::fabs(r(c)) < epsilon) {
        report_error(1, "Toeplitz singular error\n");
        return false;
    }
    x[0] = y[0] / r(c);
    g[0] = r(c - 1) / r(c);
    h[0] = r(c + 1) / r(c);
    for (long m = 1; m < n; m++) {
        double sxn = -y[m], sd = -r(c);
        for (long j = 0; j < m; j++) {
            sxn += r(c + m - j) * x[j];
            sd += r(c + m - j) * g[m - 1 - j];
        }
        if (std::fabs(sd) < epsilon) {
            report_error(1, "Toeplitz singular error\n");
            return false;
        }
        x[m] = sxn / sd;
        for (long j = 0; j < m; j++) x[j] -= x[m] * g[m - 1 - j];
        if (m == n - 1) return true;
        double sgn = -r(c - m - 1), shn = -r(c + m + 1), sgd = -r(c);
        for (long j = 0; j < m; j++) {
            sgn += r(c + j - m) * g[j];
            shn += r(c + m - j) * h[j];
            sgd += r(c + j - m) * h[m - 1 - j];
        }
        if (std::fabs(sgd) < epsilon) {
            report_error(1, "Toeplitz singular error\n");
            return false;
        }
        g[m] = sgn / sgd;
        h[m] = shn / sd;
        // Both ends at once: the new g and h are old ones corrected by each other.
        double pp = g[m], qq = h[m];
        for (long j = 0, k = m - 1; j <= k; j++, k--) {
            double pt1 = g[j], pt2 = g[k], qt1 = h[j], qt2 = h[k];
            g[j] = pt1 - pp * qt2;
            h[j] = qt1 - qq * pt2;
            if (k != j) {
                g[k] = pt2 - pp * qt1;
                h[k] = qt2 - qq * pt1;
            }
        }
    }
    report_error(1, "Toeplitz failed.\n");
    return false;
}

void builtin_toeplitzsolve(header *first) {
    header *t = resolve_value(first);
    if (error) return;
    header *b = resolve_value(entry(entry_end(first)));
    if (error) return;
    long n = diagonals_argument(t, "toeplitzsolve");
    if (!n) return;
    if (b->type != T_MATRIX || matrix_dims(b)->cols != 1 || matrix_dims(b)->rows != n) {
        report_wrong_arguments("toeplitzsolve");
        return;
    }
    header *result = push_matrix(n, 1, "");
    if (error) return;
    double *work = static_cast<double *>(std::malloc(sizeof(double) * 2 * n));
    if (!work) {
        report_error(120, "Out of Memory!\n");
        return;
    }
    bool done = levinson(matrix_elements(t), n, matrix_elements(b), matrix_elements(result), work, work + n);
    std::free(work);
    if (done) move_result(first, result);
}
