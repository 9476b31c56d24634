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

// One rotation that zeroes b[p][q]; gives |b[p][q]| before it, 0 when that was below
// epsilon and nothing changed. Rows p and q are updated in one pass and copied to
// the columns, which keeps the matrix symmetric.
static double jacobi_rotate(double *b, long n, long p, long q) {
    double *bp = b + p * n, *bq = b + q * n;
    double a = bp[q];
    if (std::fabs(a) < epsilon) return 0;
    double theta = (bp[p] - bq[q]) / (2 * a);
    double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
    if (theta < 0) t = -t;
    double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
    double pp = bp[p], qq = bq[q];
    for (long r = 0; r < n; r++) {
        double g = bp[r], h = bq[r];
        bp[r] = g + s * (h - tau * g);
        bq[r] = h - s * (tau * h + g);
    }
    bp[p] = pp + a * t;
    bq[q] = qq - a * t;
    bp[q] = bq[p] = 0;
    for (long r = 0; r < n; r++) {
        b[r * n + p] = bp[r];
        b[r * n + q] = bq[r];
    }
    return std::fabs(a);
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
    double *b = work_carve_doubles(n * n);
    if (!b) return;
    memcpy(b, matrix_elements(a), sizeof(double) * n * n);
    for (int sweep = 0;; sweep++) {
        if (sweep == max_sweeps) {
            report_error(1, "No convergence in jacobi\n");
            return;
        }
        if (numerics_interrupted()) return;
        double largest = 0;
        for (long p = 0; p < n - 1; p++)
            for (long q = p + 1; q < n; q++) {
                double r = jacobi_rotate(b, n, p, q);
                if (r > largest) largest = r;
            }
        if (largest < epsilon) break;
    }
    double *v = matrix_elements(result);
    for (long i = 0; i < n; i++) v[i] = b[i * n + i];
    move_result(first, result);
}
