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

// One sweep over the rotations (p, q), p fixed, q = p+1 ... n-1, each of which zeroes
// element (p, q) and mixes columns p and q of every row r: g = B(r,p), h = B(r,q),
// B(r,p) = g + s (h - tau g), B(r,q) = h - s (tau h + g). The symmetric matrix is
// held in its lower triangle L (diagonal included), column p in the array col_p.
// A row r > q meets rotation (p, q) only at its own turn, when all rotations before
// it are known: every value then goes through the same operations in the same order
// as with the rotations applied one after the other to the whole matrix, but all
// accesses run along rows. Rotations with |B(p,q)| below epsilon are skipped; gives
// the largest |B(p,q)| rotated away.
static double rotate_fan(double *b, long n, long p, double *col_p, double *sines, double *taus, double *active) {
    double largest = 0;
    for (long r = 0; r < p; r++) col_p[r] = b[p * n + r];
    for (long r = p + 1; r < n; r++) col_p[r] = b[r * n + p];
    double dpp = b[p * n + p];
    for (long q = p + 1; q < n; q++) {
        double *lq = b + q * n;
        double x = col_p[q];
        for (long k = p + 1; k < q; k++) {  // the rotations before q, on row q
            if (active[k] == 0) continue;
            double g = x, h = lq[k], sk = sines[k], tk = taus[k];
            x = g + sk * (h - tk * g);
            lq[k] = h - sk * (tk * h + g);
        }
        active[q] = 0;
        col_p[q] = x;
        double a = x;
        if (std::fabs(a) < epsilon) continue;
        if (std::fabs(a) > largest) largest = std::fabs(a);
        double theta = (dpp - lq[q]) / (2 * a);
        double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        if (theta < 0) t = -t;
        double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
        for (long r = 0; r < q; r++) {  // rows before q: B(r,q) is element r of row q
            if (r == p) continue;
            double g = col_p[r], h = lq[r];
            col_p[r] = g + s * (h - tau * g);
            lq[r] = h - s * (tau * h + g);
        }
        dpp = dpp + a * t;
        lq[q] = lq[q] - a * t;
        col_p[q] = 0;
        active[q] = 1;
        sines[q] = s;
        taus[q] = tau;
    }
    b[p * n + p] = dpp;
    for (long r = 0; r < p; r++) b[p * n + r] = col_p[r];
    for (long r = p + 1; r < n; r++) b[r * n + p] = col_p[r];
    return largest;
}

bool jacobi_diagonalise(double *b, long n, double *work) {
    for (long i = 0; i < n; i++)  // the upper triangle stands for the matrix
        for (long j = 0; j < i; j++) b[i * n + j] = b[j * n + i];
    double *col_p = work, *sines = work + n, *taus = work + 2 * n, *active = work + 3 * n;
    for (int sweep = 0;; sweep++) {
        if (sweep == max_sweeps) {
            report_error(1, "No convergence in jacobi\n");
            return false;
        }
        if (numerics_interrupted()) return false;
        double largest = 0;
        for (long p = 0; p < n - 1; p++) {
            double r = rotate_fan(b, n, p, col_p, sines, taus, active);
            if (r > largest) largest = r;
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
    double *b = work_carve_doubles(n * n), *work = b ? work_carve_doubles(4 * n) : nullptr;
    if (!work) return;
    memcpy(b, matrix_elements(a), sizeof(double) * n * n);
    if (!jacobi_diagonalise(b, n, work)) return;
    double *v = matrix_elements(result);
    for (long i = 0; i < n; i++) v[i] = b[i * n + i];
    move_result(first, result);
}
