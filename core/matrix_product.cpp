// core/matrix_product.cpp — the matrix product a . b of real, complex and interval
// matrices, and its elementwise fallback for scalars and mixed kinds.
//
// Every element is the sum over k = 0, 1, ... of a(i,k)*b(k,j), added in that
// order to an accumulator that starts at +0.0. The real and complex kernels keep
// that order exactly but accumulate whole tiles of the result at once (loop order
// i-k-j), so that the inner loops run over contiguous rows of b and vectorise.
#include "core/engine.h"
#include "core/interval.h"
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"
#include "core/operators.h"

// Tile of the result kept in registers: rows of a times columns of b.
const int tile_rows = 4;
const int tile_cols = 4;

// Pairs of doubles, so that the tiles below vectorise at every optimisation level.
typedef double double_pair __attribute__((vector_size(16)));

// One R x C tile of c = a.b; a points at the tile's first row (m columns), b at
// its first column (rows of p elements), c at its first element (rows of p).
template <int R, int C>
static void real_tile(const double *a, long m, const double *b, long p, double *c) {
    if constexpr (C % 2 == 0) {
        double_pair sum[R][C / 2] = {};
        for (long k = 0; k < m; k++) {
            const double *bk = b + k * p;
            double_pair bv[C / 2];
#pragma GCC unroll 8
            for (int j = 0; j < C / 2; j++) __builtin_memcpy(&bv[j], bk + 2 * j, 16);
#pragma GCC unroll 8
            for (int r = 0; r < R; r++) {
                double ark = a[r * m + k];
                double_pair av = {ark, ark};
#pragma GCC unroll 8
                for (int j = 0; j < C / 2; j++) sum[r][j] += av * bv[j];
            }
        }
        for (int r = 0; r < R; r++)
            for (int j = 0; j < C / 2; j++) __builtin_memcpy(c + r * p + 2 * j, &sum[r][j], 16);
    } else {
        double sum[R][C] = {};
        for (long k = 0; k < m; k++) {
            const double *bk = b + k * p;
            for (int r = 0; r < R; r++) {
                double ark = a[r * m + k];
                for (int j = 0; j < C; j++) sum[r][j] += ark * bk[j];
            }
        }
        for (int r = 0; r < R; r++)
            for (int j = 0; j < C; j++) c[r * p + j] = sum[r][j];
    }
}

// The tiles of rows i .. i+R-1 of the result, n x p with inner dimension m.
template <int R>
static void real_row_block(const double *a, const double *b, double *c, long m, long p) {
    long j = 0;
    for (; j + tile_cols <= p; j += tile_cols) real_tile<R, tile_cols>(a, m, b + j, p, c + j);
    for (; j < p; j++) real_tile<R, 1>(a, m, b + j, p, c + j);
}

static void real_product(const double *a, const double *b, double *c, long n, long m, long p) {
    if (wide_real_product(a, b, c, n, m, p)) return;
    long i = 0;
    for (; i + tile_rows <= n; i += tile_rows) real_row_block<tile_rows>(a + i * m, b, c + i * p, m, p);
    for (; i < n; i++) real_row_block<1>(a + i * m, b, c + i * p, m, p);
}

// Complex product with either factor possibly real (imaginary part 0). Both parts
// are accumulated separately: re += ar*br - ai*bi, im += ar*bi + ai*br.
template <bool a_complex, bool b_complex, int R, int C>
static void complex_tile(const double *a, long m, const double *b, long p, double *c) {
    const int as = a_complex ? 2 : 1, bs = b_complex ? 2 : 1;
    double re[R][C] = {}, im[R][C] = {};
    for (long k = 0; k < m; k++) {
        const double *bk = b + k * p * bs;
#pragma GCC unroll 8
        for (int r = 0; r < R; r++) {
            const double *ark = a + (r * m + k) * as;
            double ar = ark[0], ai = a_complex ? ark[1] : 0.0;
#pragma GCC unroll 8
            for (int j = 0; j < C; j++) {
                double br = bk[j * bs], bi = b_complex ? bk[j * bs + 1] : 0.0;
                re[r][j] += ar * br - ai * bi;
                im[r][j] += ar * bi + ai * br;
            }
        }
    }
    for (int r = 0; r < R; r++)
        for (int j = 0; j < C; j++) {
            c[2 * (r * p + j)] = re[r][j];
            c[2 * (r * p + j) + 1] = im[r][j];
        }
}

template <bool a_complex, bool b_complex, int R>
static void complex_row_block(const double *a, const double *b, double *c, long m, long p) {
    const int bs = b_complex ? 2 : 1;
    long j = 0;
    for (; j + tile_cols <= p; j += tile_cols)
        complex_tile<a_complex, b_complex, R, tile_cols>(a, m, b + j * bs, p, c + 2 * j);
    for (; j < p; j++) complex_tile<a_complex, b_complex, R, 1>(a, m, b + j * bs, p, c + 2 * j);
}

template <bool a_complex, bool b_complex>
static void complex_product_of(const double *a, const double *b, double *c, long n, long m, long p) {
    const int as = a_complex ? 2 : 1;
    long i = 0;
    for (; i + tile_rows <= n; i += tile_rows)
        complex_row_block<a_complex, b_complex, tile_rows>(a + i * m * as, b, c + 2 * i * p, m, p);
    for (; i < n; i++) complex_row_block<a_complex, b_complex, 1>(a + i * m * as, b, c + 2 * i * p, m, p);
}

static void complex_product(const double *a, bool a_complex, const double *b, bool b_complex, double *c, long n,
                            long m, long p) {
    if (a_complex && b_complex) complex_product_of<true, true>(a, b, c, n, m, p);
    else if (a_complex) complex_product_of<true, false>(a, b, c, n, m, p);
    else complex_product_of<false, true>(a, b, c, n, m, p);
}

// Interval product: each term is the interval product, widened outward, added to
// the accumulator with the outward-rounded interval sum. A real element x takes
// part as [x, x]. Stops at the first element function that reports an error.
static void interval_product(const double *a, bool a_interval, const double *b, bool b_interval, double *c, long n,
                             long m, long p) {
    for (long i = 0; i < n; i++)
        for (long j = 0; j < p; j++) {
            double sum[2] = {0.0, 0.0};
            for (long k = 0; k < m; k++) {
                double x[2], y[2], term[2];
                const double *ae = a_interval ? a + 2 * (i * m + k) : a + (i * m + k);
                const double *be = b_interval ? b + 2 * (k * p + j) : b + (k * p + j);
                x[0] = ae[0];
                x[1] = a_interval ? ae[1] : ae[0];
                y[0] = be[0];
                y[1] = b_interval ? be[1] : be[0];
                interval_multiply(x, y, term);
                if (error) return;
                interval_add(sum, term, sum);
                if (error) return;
            }
            c[2 * (i * p + j)] = sum[0];
            c[2 * (i * p + j) + 1] = sum[1];
        }
}

void matrix_product(header *a, header *b) {
    header *va = resolve_value(a);
    if (error) return;
    header *vb = resolve_value(b);
    if (error) return;
    if (!is_matrix_type(va->type) || !is_matrix_type(vb->type) ||
        (va->type == T_CMATRIX && vb->type == T_IMATRIX) || (va->type == T_IMATRIX && vb->type == T_CMATRIX)) {
        // The operands are resolved already: the engine maps them as they stand,
        // so that a name standing for a function is not called a second time.
        header *result = map_binary(real_multiply, complex_multiply, interval_multiply, va, vb);
        if (error) return;
        move_result(a, result);
        return;
    }
    long n = matrix_dims(va)->rows, m = matrix_dims(va)->cols;
    long p = matrix_dims(vb)->cols;
    if (m != matrix_dims(vb)->rows) {
        report_error(8, "Cannot multiply these!\n");
        return;
    }
    element_kind kind_a = kind_of(va), kind_b = kind_of(vb);
    element_kind kind = kind_a > kind_b ? kind_a : kind_b;
    header *result = push_matrix_of_kind(kind, n, p);
    if (error) return;
    const double *x = matrix_elements(va), *y = matrix_elements(vb);
    double *z = matrix_elements(result);
    if (kind == KIND_REAL) real_product(x, y, z, n, m, p);
    else if (kind == KIND_COMPLEX) complex_product(x, kind_a == KIND_COMPLEX, y, kind_b == KIND_COMPLEX, z, n, m, p);
    else interval_product(x, kind_a == KIND_INTERVAL, y, kind_b == KIND_INTERVAL, z, n, m, p);
    if (error) return;
    move_result(a, result);
}
