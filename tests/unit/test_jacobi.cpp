// tests/unit/test_jacobi.cpp — the Jacobi sweeps on the lower triangle against the
// rotations applied to the whole symmetric matrix, rows and columns: the same
// rotations in the same order must give bit for bit the same diagonal.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <gtest/gtest.h>
#include "numerics/eigen_svd.h"
#include "session/session.h"

namespace {

// The rotation that zeroes b[p][q], on every row and column of the full matrix.
double rotate_whole(std::vector<double> &b, long n, long p, long q) {
    double a = b[p * n + q];
    if (std::fabs(a) < epsilon) return 0;
    double theta = (b[p * n + p] - b[q * n + q]) / (2 * a);
    double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
    if (theta < 0) t = -t;
    double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
    for (long r = 0; r < n; r++) {
        if (r == p || r == q) continue;
        double g = b[r * n + p], h = b[r * n + q];
        b[r * n + p] = b[p * n + r] = g + s * (h - tau * g);
        b[r * n + q] = b[q * n + r] = h - s * (tau * h + g);
    }
    b[p * n + p] = b[p * n + p] + a * t;
    b[q * n + q] = b[q * n + q] - a * t;
    b[p * n + q] = b[q * n + p] = 0;
    return std::fabs(a);
}

std::vector<double> reference_diagonal(std::vector<double> b, long n) {
    for (;;) {
        double largest = 0;
        for (long p = 0; p < n - 1; p++)
            for (long q = p + 1; q < n; q++) {
                double r = rotate_whole(b, n, p, q);
                if (r > largest) largest = r;
            }
        if (largest < epsilon) break;
    }
    std::vector<double> d(n);
    for (long i = 0; i < n; i++) d[i] = b[i * n + i];
    return d;
}

TEST(JacobiTest, RowWiseSweepsMatchWholeMatrixRotations) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> entry(-4, 4);
    for (long n : {2L, 3L, 5L, 8L, 17L, 40L}) {
        for (int kind = 0; kind < 3; kind++) {
            std::vector<double> a(n * n);
            for (long i = 0; i < n; i++)
                for (long j = i; j < n; j++) {
                    double v = entry(random);
                    if (kind == 1 && i != j) v *= 1e-13;                    // nearly diagonal: rotations skipped
                    if (kind == 2) v = std::round(v) * (i == j ? 1 : 0.5);  // ties in the diagonal
                    a[i * n + j] = a[j * n + i] = v;
                }
            std::vector<double> b = a, column(n);
            ASSERT_TRUE(jacobi_diagonalise(b.data(), n, column.data()));
            std::vector<double> expected = reference_diagonal(a, n);
            for (long i = 0; i < n; i++)
                EXPECT_EQ(b[i * n + i], expected[i]) << "n " << n << " kind " << kind << " element " << i;
        }
    }
}

}  // namespace
