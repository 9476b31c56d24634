// core/matrix_product_wide.cpp — the real matrix product on processors with
// 256-bit vectors: four columns of the result to a register.
//
// Every element is still the sum over k = 0, 1, ... of a(i,k)*b(k,j), each
// product and each addition rounded on its own, starting from +0.0. The inner
// dimension is taken in blocks: a block's partial sums go to c and the next block
// continues from them, which is the same sequence of additions. A strip of b
// (one block of rows, twelve columns) is copied to contiguous memory first, so
// that it stays in the first-level cache while every row of a passes over it.
#include <cstring>
#include "core/matrix_ops.h"

typedef double double_quad __attribute__((vector_size(32)));

const int wide_tile_rows = 4;
const int wide_tile_quads = 3;  // columns of the tile, in fours
const int wide_strip_cols = 4 * wide_tile_quads;
const long wide_block_k = 256;

// One R x 4Q tile of c over one block of `depth` values of k: a points at the
// block's first column in the tile's first row (rows m apart), b at the block's
// first row of b (rows bs apart), c at the tile (rows p apart). The first block
// starts the sums at +0.0, later ones continue from c.
template <int R, int Q>
__attribute__((target("avx2"))) static inline void wide_tile(const double *a, long m, const double *b, long bs,
                                                             double *c, long p, long depth, bool first) {
    double_quad sum[R][Q];
    for (int r = 0; r < R; r++)
        for (int q = 0; q < Q; q++) {
            if (first) sum[r][q] = (double_quad){0.0, 0.0, 0.0, 0.0};
            else __builtin_memcpy(&sum[r][q], c + r * p + 4 * q, 32);
        }
    for (long k = 0; k < depth; k++) {
        const double *bk = b + k * bs;
        double_quad bv[Q];
#pragma GCC unroll 8
        for (int q = 0; q < Q; q++) __builtin_memcpy(&bv[q], bk + 4 * q, 32);
#pragma GCC unroll 8
        for (int r = 0; r < R; r++) {
            double ark = a[r * m + k];
            double_quad av = {ark, ark, ark, ark};
#pragma GCC unroll 8
            for (int q = 0; q < Q; q++) sum[r][q] += av * bv[q];
        }
    }
    for (int r = 0; r < R; r++)
        for (int q = 0; q < Q; q++) __builtin_memcpy(c + r * p + 4 * q, &sum[r][q], 32);
}

// All rows of c for 4Q columns over one block of k (pointers as for wide_tile).
template <int Q>
__attribute__((target("avx2"))) static void wide_columns(const double *a, const double *b, long bs, double *c,
                                                         long n, long m, long p, long depth, bool first) {
    long i = 0;
    for (; i + wide_tile_rows <= n; i += wide_tile_rows)
        wide_tile<wide_tile_rows, Q>(a + i * m, m, b, bs, c + i * p, p, depth, first);
    for (; i < n; i++) wide_tile<1, Q>(a + i * m, m, b, bs, c + i * p, p, depth, first);
}

__attribute__((target("avx2"))) static void wide_product(const double *a, const double *b, double *c, long n,
                                                         long m, long p) {
    alignas(32) double strip[wide_block_k * wide_strip_cols];
    for (long k0 = 0; k0 < m; k0 += wide_block_k) {
        long k1 = k0 + wide_block_k < m ? k0 + wide_block_k : m, depth = k1 - k0;
        bool first = k0 == 0;
        long j = 0;
        for (; j + wide_strip_cols <= p; j += wide_strip_cols) {
            for (long k = 0; k < depth; k++)
                memcpy(strip + k * wide_strip_cols, b + (k0 + k) * p + j, sizeof(double) * wide_strip_cols);
            wide_columns<wide_tile_quads>(a + k0, strip, wide_strip_cols, c + j, n, m, p, depth, first);
        }
        for (; j + 4 <= p; j += 4) wide_columns<1>(a + k0, b + k0 * p + j, p, c + j, n, m, p, depth, first);
        for (; j < p; j++)
            for (long i = 0; i < n; i++) {
                double sum = k0 == 0 ? 0.0 : c[i * p + j];
                for (long k = k0; k < k1; k++) sum += a[i * m + k] * b[k * p + j];
                c[i * p + j] = sum;
            }
    }
}

int wide_real_product(const double *a, const double *b, double *c, long n, long m, long p) {
    static const int available = __builtin_cpu_supports("avx2");
    if (!available || m == 0 || p < 4) return 0;
    wide_product(a, b, c, n, m, p);
    return 1;
}
