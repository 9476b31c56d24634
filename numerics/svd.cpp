// numerics/svd.cpp — the singular value decomposition A = U diag(w) V' by Householder
// reduction to bidiagonal form and implicit-shift QR steps (Golub and Reinsch).
// Inner products over columns are gathered row by row, for all columns at once, so
// that the row-major elements are read in order; every sum keeps its order.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "numerics/eigen_svd.h"
#include "session/general_builtins.h"

static const int max_iterations = 30;

// sqrt(a^2 + b^2) without overflow: the larger magnitude times sqrt(1 + ratio^2).
static double hypotenuse(double a, double b) {
    double x = std::fabs(a), y = std::fabs(b);
    if (x > y) return x * std::sqrt(1.0 + (y / x) * (y / x));
    return y == 0.0 ? 0.0 : y * std::sqrt(1.0 + (x / y) * (x / y));
}

static double with_sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Columns c1 and c2 of the r x cols matrix a turned by (c, s).
static void rotate_columns(double *a, long r, long cols, long c1, long c2, double c, double s) {
    for (long j = 0; j < r; j++) {
        double *row = a + j * cols;
        double y = row[c1], z = row[c2];
        row[c1] = y * c + z * s;
        row[c2] = z * c - y * s;
    }
}

// sums[j] = sum over rows k = from ... m-1 of a[k][i] * a[k][j], for j = l ... n-1.
static void column_products(const double *a, long m, long n, long from, long i, long l, double *sums) {
    for (long j = l; j < n; j++) sums[j] = 0.0;
    for (long k = from; k < m; k++) {
        const double *row = a + k * n;
        double f = row[i];
        for (long j = l; j < n; j++) sums[j] += f * row[j];
    }
}

// a (m x n) becomes U; w (n) and v (n x n) are filled. rv1 and sums hold n doubles
// each. False with the failure reported.
static bool decompose(double *a, long m, long n, double *w, double *v, double *rv1, double *sums) {
    double g = 0.0, scale = 0.0, anorm = 0.0;
    long l = 0;
    for (long i = 0; i < n; i++) {
        l = i + 1;
        rv1[i] = scale * g;
        g = scale = 0.0;
        if (i < m) {
            for (long k = i; k < m; k++) scale += std::fabs(a[k * n + i]);
            if (scale != 0.0) {
                double s = 0.0;
                for (long k = i; k < m; k++) {
                    a[k * n + i] /= scale;
                    s += a[k * n + i] * a[k * n + i];
                }
                double f = a[i * n + i];
                g = -with_sign(std::sqrt(s), f);
                double h = f * g - s;
                a[i * n + i] = f - g;
                column_products(a, m, n, i, i, l, sums);
                for (long j = l; j < n; j++) sums[j] /= h;
                for (long k = i; k < m; k++) {
                    double *row = a + k * n;
                    for (long j = l; j < n; j++) row[j] += sums[j] * row[i];
                }
                for (long k = i; k < m; k++) a[k * n + i] *= scale;
            }
        }
        w[i] = scale * g;
        g = scale = 0.0;
        if (i < m && i != n - 1) {
            double *ai = a + i * n;
            for (long k = l; k < n; k++) scale += std::fabs(ai[k]);
            if (scale != 0.0) {
                double s = 0.0;
                for (long k = l; k < n; k++) {
                    ai[k] /= scale;
                    s += ai[k] * ai[k];
                }
                double f = ai[l];
                g = -with_sign(std::sqrt(s), f);
                double h = f * g - s;
                ai[l] = f - g;
                for (long k = l; k < n; k++) rv1[k] = ai[k] / h;
                for (long j = l; j < m; j++) {
                    double *aj = a + j * n;
                    double t = 0.0;
                    for (long k = l; k < n; k++) t += aj[k] * ai[k];
                    for (long k = l; k < n; k++) aj[k] += t * rv1[k];
                }
                for (long k = l; k < n; k++) ai[k] *= scale;
            }
        }
        double bound = std::fabs(w[i]) + std::fabs(rv1[i]);
        if (bound > anorm) anorm = bound;
    }
    // The right-hand transformations, accumulated in v.
    for (long i = n - 1; i >= 0; i--) {
        if (i < n - 1) {
            if (g != 0.0) {
                const double *ai = a + i * n;
                for (long j = l; j < n; j++) v[j * n + i] = (ai[j] / ai[l]) / g;  // two divisions: no underflow
                for (long j = l; j < n; j++) sums[j] = 0.0;
                for (long k = l; k < n; k++) {
                    const double *vk = v + k * n;
                    for (long j = l; j < n; j++) sums[j] += ai[k] * vk[j];
                }
                for (long k = l; k < n; k++) {
                    double *vk = v + k * n;
                    for (long j = l; j < n; j++) vk[j] += sums[j] * vk[i];
                }
            }
            for (long j = l; j < n; j++) v[i * n + j] = v[j * n + i] = 0.0;
        }
        v[i * n + i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // The left-hand transformations, accumulated in a.
    for (long i = (m < n ? m : n) - 1; i >= 0; i--) {
        l = i + 1;
        g = w[i];
        for (long j = l; j < n; j++) a[i * n + j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            column_products(a, m, n, l, i, l, sums);
            for (long j = l; j < n; j++) sums[j] = (sums[j] / a[i * n + i]) * g;
            for (long k = i; k < m; k++) {
                double *row = a + k * n;
                for (long j = l; j < n; j++) row[j] += sums[j] * row[i];
            }
            for (long j = i; j < m; j++) a[j * n + i] *= g;
        } else {
            for (long j = i; j < m; j++) a[j * n + i] = 0.0;
        }
        a[i * n + i] += 1.0;
    }
    // QR steps on the bidiagonal form, from the last singular value up.
    for (long k = n - 1; k >= 0; k--) {
        for (int its = 1;; its++) {
            if (numerics_interrupted()) return false;
            bool cancel = true;
            long nm = 0;
            for (l = k; l >= 0; l--) {  // rv1[0] is 0, so the search ends at l = 0
                nm = l - 1;
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            if (cancel) {
                double c = 0.0, s = 1.0;
                for (long i = l; i <= k; i++) {
                    double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    double h = hypotenuse(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    rotate_columns(a, m, n, nm, i, c, s);
                }
            }
            double z = w[k];
            if (l == k) {
                if (z < 0.0) {  // made positive, with the column of v
                    w[k] = -z;
                    for (long j = 0; j < n; j++) v[j * n + k] = -v[j * n + k];
                }
                break;
            }
            if (its == max_iterations) {
                report_error(1, "No convergence in svd\n");
                return false;
            }
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = hypotenuse(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + with_sign(g, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            for (long j = l; j <= nm; j++) {
                long i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = hypotenuse(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                rotate_columns(v, n, n, j, i, c, s);
                z = hypotenuse(f, h);
                w[j] = z;
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotate_columns(a, m, n, j, i, c, s);
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    return true;
}

// Three results U (m x n), w (1 x n) and V (n x n) with A = U diag(w) V'.
void builtin_svd(header *first) {
    header *a = real_matrix_argument(first, "svd");
    if (!a) return;
    long m = matrix_dims(a)->rows, n = matrix_dims(a)->cols;
    if (m < 2 || n < 2) {
        report_wrong_arguments("svd");
        return;
    }
    header *u = push_matrix(m, n, "");
    if (error) return;
    memcpy(matrix_elements(u), matrix_elements(a), sizeof(double) * m * n);
    header *w = push_matrix(1, n, "");
    if (error) return;
    header *v = push_matrix(n, n, "");
    if (error) return;
    double *work = static_cast<double *>(std::malloc(sizeof(double) * 2 * n));
    if (!work) {
        report_error(120, "Out of Memory!\n");
        return;
    }
    bool done = decompose(matrix_elements(u), m, n, matrix_elements(w), matrix_elements(v), work, work + n);
    std::free(work);
    if (done) move_results(first, u);
}
