// numerics/jacobi.cpp — eigenvalues of a symmetric matrix by cyclic Jacobi rotations,
// and the argument checks and interrupt poll the matrix builtins share.
#include <cmath>
#include <cstring>
#include "frontend/frontend.h"
#include "numerics/eigen_svd.h"
#include "numerics/work_storage.h"
#include "session/general_builtins.h"
#include "session/session.h"

// Sweeps converge quadratically; a matrix that needs this many holds NaNs or infinities.
static const int max_sweeps = 100;

header *real_matrix_argument(header *h, const char *name) {
    header *v = resolve_value(h);
    if (error) return nullptr;
    if (v->type != T_MATRIX) {
        report_wrong_arguments(name);
        return nullptr;
    }
    return v;
}

bool numerics_interrupted() {
    if (key_check_escape() != key_escape) return false;
    report_interrupt(301, "User interrupted!\n");
    return true;
}

// One rotation that zeroes B(p,q), p < q; gives |B(p,q)| before it, 0 when that was
// below epsilon and nothing changed. The symmetric matrix is held in its lower
// triangle, B(i,j) = b[i*n + j] for i >= j, so each element is updated once: for
// every r other than p and q, g = B(r,p), h = B(r,q), B(r,p) = g + s (h - tau g),
// B(r,q) = h - s (tau h + g). Column p below the diagonal, which every rotation of
// the fan of p meets, is held in col_p (col_p[r] = B(r,p) for r > p) meanwhile.
static double jacobi_rotate(double *b, long n, long p, long q, double *col_p) {
    double *lp = b + p * n, *lq = b + q * n;
    double a = col_p[q];
    if (std::fabs(a) < epsilon) return 0;
    double theta = (lp[p] - lq[q]) / (2 * a);
    double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
    if (theta < 0) t = -t;
    double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
    for (long r = 0; r < p; r++) {
        double g = lp[r], h = lq[r];
        lp[r] = g + s * (h - tau * g);
        lq[r] = h - s * (tau * h + g);
    }
    for (long r = p + 1; r < q; r++) {
        double g = col_p[r], h = lq[r];
        col_p[r] = g + s * (h - tau * g);
        lq[r] = h - s * (tau * h + g);
    }
    for (long r = q + 1; r < n; r++) {
        double *hr = b + r * n + q;
        double g = col_p[r], h = *hr;
        col_p[r] = g + s * (h - tau * g);
        *hr = h - s * (tau * h + g);
    }
    lp[p] = lp[p] + a * t;
    lq[q] = lq[q] - a * t;
    col_p[q] = 0;
    return std::fabs(a);
}

bool jacobi_diagonalise(double *b, long n, double *col_p) {
    for (long i = 0; i < n; i++)  // the upper triangle stands for the matrix
        for (long j = 0; j < i; j++) b[i * n + j] = b[j * n + i];
    for (int sweep = 0;; sweep++) {
        if (sweep == max_sweeps) {
            report_error(1, "No convergence in jacobi\n");
            return false;
        }
        if (numerics_interrupted()) return false;
        double largest = 0;
        for (long p = 0; p < n - 1; p++) {
            for (long r = p + 1; r < n; r++) col_p[r] = b[r * n + p];
            for (long q = p + 1; q < n; q++) {
                double r = jacobi_rotate(b, n, p, q, col_p);
                if (r > largest) largest = r;
            }
            for (long r = p + 1; r < n; r++) b[r * n + p] = col_p[r];
        }
        if (largest < epsilon) return true;
    }
}

void builtin_jacobi(header *first) {
    header *a = real_matrix_argument(first, "jacobi");
    if (!a) return;
    long n = matrix_dims(a)->rows;
    if (n < 2 || matrix_dims(a)->cols != n) {
        report_wrong_arguments("jacobi");
        return;
    }
    header *result = push_matrix(1, n, "");
    if (error) return;
    work_start(newram);
    double *b = work_carve_doubles(n * n), *col_p = b ? work_carve_doubles(n) : nullptr;
    if (!col_p) return;
    memcpy(b, matrix_elements(a), sizeof(double) * n * n);
    if (!jacobi_diagonalise(b, n, col_p)) return;
    double *v = matrix_elements(result);
    for (long i = 0; i < n; i++) v[i] = b[i * n + i];
    move_result(first, result);
}
