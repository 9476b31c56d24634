// numerics/lu_row_update.cpp — the row updates of the real elimination, four
// elements to a step, with 256-bit vectors where the processor has them.
//
// Each element is updated as a - f*p, the product and the difference rounded on
// their own. The scale sum of an updated row is formed in the same pass, in a
// grouping fixed by the column numbers alone: four partial sums, one for each
// column number modulo 4, each over its columns in increasing order, combined as
// (s0 + s1) + (s2 + s3). row_scale_sum forms exactly the same sum, so a pivot
// search sees one value whichever routine computed it and wherever the row lies.
#include <cmath>
#include <cstdint>
#include "numerics/linear_systems.h"

typedef double double_pair __attribute__((vector_size(16)));
typedef long long bits_pair __attribute__((vector_size(16)));
typedef double double_quad __attribute__((vector_size(32)));
typedef long long bits_quad __attribute__((vector_size(32)));

static const long long magnitude_mask = 0x7fffffffffffffffLL;

static inline double_pair abs_pair(double_pair v) {
    bits_pair m = {magnitude_mask, magnitude_mask};
    return (double_pair)((bits_pair)v & m);
}

__attribute__((target("avx2"))) static inline double_quad abs_quad(double_quad v) {
    bits_quad m = {magnitude_mask, magnitude_mask, magnitude_mask, magnitude_mask};
    return (double_quad)((bits_quad)v & m);
}

static inline double combine(const double *partial) { return (partial[0] + partial[1]) + (partial[2] + partial[3]); }

double row_scale_sum(const double *a, long first_col, long len) {
    double partial[4] = {0.0, 0.0, 0.0, 0.0};
    long t = 0;
    for (; t < len && ((first_col + t) & 3); t++) partial[(first_col + t) & 3] += std::fabs(a[t]);
    double s0 = partial[0], s1 = partial[1], s2 = partial[2], s3 = partial[3];
    for (; t + 4 <= len; t += 4) {  // a[t] lies in a column divisible by 4 here
        s0 += std::fabs(a[t]);
        s1 += std::fabs(a[t + 1]);
        s2 += std::fabs(a[t + 2]);
        s3 += std::fabs(a[t + 3]);
    }
    partial[0] = s0, partial[1] = s1, partial[2] = s2, partial[3] = s3;
    for (; t < len; t++) partial[(first_col + t) & 3] += std::fabs(a[t]);
    return combine(partial);
}

// R rows at a time, so that each pivot element is loaded once for all of them
// and the scale sums of different rows run side by side. The first elements are
// done one by one until the first row reaches a 32-byte boundary; rows grouped
// by their address modulo 32 then all store whole aligned vectors.
template <int R, bool scaled>
__attribute__((target("avx2"))) static void wide_rows(double *const *rows, const double *pivot, const double *f,
                                                      long len, long first_col, double *sums) {
    double *a[R];  // local copies: the stores cannot change them
    double partial[R][4] = {};
    double_quad fv[R], sum[R];
    long head = static_cast<long>((32 - (reinterpret_cast<uintptr_t>(rows[0]) & 31)) & 31) / 8;
    if (head > len) head = len;
    for (int r = 0; r < R; r++) {
        a[r] = rows[r];
        fv[r] = (double_quad){f[r], f[r], f[r], f[r]};
        for (long t = 0; t < head; t++) {
            a[r][t] = a[r][t] - f[r] * pivot[t];
            if (scaled) partial[r][(first_col + t) & 3] += std::fabs(a[r][t]);
        }
        long c = first_col + head;
        sum[r] = (double_quad){partial[r][c & 3], partial[r][(c + 1) & 3], partial[r][(c + 2) & 3],
                               partial[r][(c + 3) & 3]};
    }
    long t = head;
    for (; t + 4 <= len; t += 4) {
        double_quad p;
        __builtin_memcpy(&p, pivot + t, 32);
#pragma GCC unroll 4
        for (int r = 0; r < R; r++) {
            double_quad x;
            __builtin_memcpy(&x, a[r] + t, 32);
            x = x - fv[r] * p;
            __builtin_memcpy(a[r] + t, &x, 32);
            if (scaled) sum[r] += abs_quad(x);
        }
    }
    for (int r = 0; r < R; r++) {
        long c = first_col + head;
        for (int l = 0; l < 4; l++) partial[r][(c + l) & 3] = sum[r][l];
        for (long u = t; u < len; u++) {
            a[r][u] = a[r][u] - f[r] * pivot[u];
            if (scaled) partial[r][(first_col + u) & 3] += std::fabs(a[r][u]);
        }
        if (scaled) sums[r] = combine(partial[r]);
    }
}

template <int R, bool scaled>
static void narrow_rows(double *const *rows, const double *pivot, const double *f, long len, long first_col,
                        double *sums) {
    double *a[R];
    double_pair fv[R], low[R], high[R];
    for (int r = 0; r < R; r++) {
        a[r] = rows[r];
        fv[r] = (double_pair){f[r], f[r]};
        low[r] = high[r] = (double_pair){0.0, 0.0};
    }
    long t = 0;
    for (; t + 4 <= len; t += 4) {
        double_pair p0, p1;
        __builtin_memcpy(&p0, pivot + t, 16);
        __builtin_memcpy(&p1, pivot + t + 2, 16);
        for (int r = 0; r < R; r++) {
            double_pair x0, x1;
            __builtin_memcpy(&x0, a[r] + t, 16);
            __builtin_memcpy(&x1, a[r] + t + 2, 16);
            x0 = x0 - fv[r] * p0;
            x1 = x1 - fv[r] * p1;
            __builtin_memcpy(a[r] + t, &x0, 16);
            __builtin_memcpy(a[r] + t + 2, &x1, 16);
            if (scaled) {
                low[r] += abs_pair(x0);
                high[r] += abs_pair(x1);
            }
        }
    }
    for (int r = 0; r < R; r++) {
        double partial[4];
        partial[first_col & 3] = low[r][0];
        partial[(first_col + 1) & 3] = low[r][1];
        partial[(first_col + 2) & 3] = high[r][0];
        partial[(first_col + 3) & 3] = high[r][1];
        for (long u = t; u < len; u++) {
            a[r][u] = a[r][u] - f[r] * pivot[u];
            if (scaled) partial[(first_col + u) & 3] += std::fabs(a[r][u]);
        }
        if (scaled) sums[r] = combine(partial);
    }
}

static bool wide_available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

template <bool scaled>
static void update_rows(double *const *a, const double *pivot, const double *f, long count, long len,
                        long first_col, double *sums) {
    bool wide = wide_available();
    long r = 0;
    // Without scaling there are no sums: no offset is added to the null pointer.
    for (; r + 4 <= count; r += 4) {
        double *row_sums = scaled ? sums + r : nullptr;
        if (wide) wide_rows<4, scaled>(a + r, pivot, f + r, len, first_col, row_sums);
        else narrow_rows<4, scaled>(a + r, pivot, f + r, len, first_col, row_sums);
    }
    for (; r < count; r++) {
        double *row_sums = scaled ? sums + r : nullptr;
        if (wide) wide_rows<1, scaled>(a + r, pivot, f + r, len, first_col, row_sums);
        else narrow_rows<1, scaled>(a + r, pivot, f + r, len, first_col, row_sums);
    }
}

void row_updates(double *const *a, const double *pivot, const double *f, long count, long len) {
    update_rows<false>(a, pivot, f, count, len, 0, nullptr);
}

void row_updates_scaled(double *const *a, const double *pivot, const double *f, long count, long len,
                        long first_col, double *sums) {
    update_rows<true>(a, pivot, f, count, len, first_col, sums);
}
