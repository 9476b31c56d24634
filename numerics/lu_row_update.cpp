// numerics/lu_row_update.cpp — the row updates of the real elimination, four
// elements to a step, with 256-bit vectors where the processor has them.
//
// Each element is updated as a - f*p, the product and the difference rounded on
// their own. The scale sum of the updated row is formed in the same pass: four
// partial sums over the positions t = 0, 1, 2, 3 modulo 4, combined as
// (s0 + s1) + (s2 + s3), then the tail elements added in order. row_scale_sum
// forms exactly the same sum, so a pivot search sees one value whichever
// routine computed it.
#include <cmath>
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

double row_scale_sum(const double *a, long len) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    long t = 0;
    for (; t + 4 <= len; t += 4) {
        s0 += std::fabs(a[t]);
        s1 += std::fabs(a[t + 1]);
        s2 += std::fabs(a[t + 2]);
        s3 += std::fabs(a[t + 3]);
    }
    double s = (s0 + s1) + (s2 + s3);
    for (; t < len; t++) s += std::fabs(a[t]);
    return s;
}

template <bool scaled>
__attribute__((target("avx2"))) static double wide_update(double *a, const double *pivot, double f, long len) {
    double_quad fv = {f, f, f, f}, sum = {0.0, 0.0, 0.0, 0.0};
    long t = 0;
    for (; t + 8 <= len; t += 8) {
        double_quad x0, x1, p0, p1;
        __builtin_memcpy(&x0, a + t, 32);
        __builtin_memcpy(&x1, a + t + 4, 32);
        __builtin_memcpy(&p0, pivot + t, 32);
        __builtin_memcpy(&p1, pivot + t + 4, 32);
        x0 = x0 - fv * p0;
        x1 = x1 - fv * p1;
        __builtin_memcpy(a + t, &x0, 32);
        __builtin_memcpy(a + t + 4, &x1, 32);
        if (scaled) {
            sum += abs_quad(x0);
            sum += abs_quad(x1);
        }
    }
    for (; t + 4 <= len; t += 4) {
        double_quad x, p;
        __builtin_memcpy(&x, a + t, 32);
        __builtin_memcpy(&p, pivot + t, 32);
        x = x - fv * p;
        __builtin_memcpy(a + t, &x, 32);
        if (scaled) sum += abs_quad(x);
    }
    double s = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; t < len; t++) {
        a[t] = a[t] - f * pivot[t];
        if (scaled) s += std::fabs(a[t]);
    }
    return s;
}

template <bool scaled>
static double narrow_update(double *a, const double *pivot, double f, long len) {
    double_pair fv = {f, f}, low = {0.0, 0.0}, high = {0.0, 0.0};
    long t = 0;
    for (; t + 4 <= len; t += 4) {
        double_pair x0, x1, p0, p1;
        __builtin_memcpy(&x0, a + t, 16);
        __builtin_memcpy(&x1, a + t + 2, 16);
        __builtin_memcpy(&p0, pivot + t, 16);
        __builtin_memcpy(&p1, pivot + t + 2, 16);
        x0 = x0 - fv * p0;
        x1 = x1 - fv * p1;
        __builtin_memcpy(a + t, &x0, 16);
        __builtin_memcpy(a + t + 2, &x1, 16);
        if (scaled) {
            low += abs_pair(x0);
            high += abs_pair(x1);
        }
    }
    double s = (low[0] + low[1]) + (high[0] + high[1]);
    for (; t < len; t++) {
        a[t] = a[t] - f * pivot[t];
        if (scaled) s += std::fabs(a[t]);
    }
    return s;
}

static bool wide_available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

void row_update(double *a, const double *pivot, double f, long len) {
    if (wide_available()) wide_update<false>(a, pivot, f, len);
    else narrow_update<false>(a, pivot, f, len);
}

double row_update_scaled(double *a, const double *pivot, double f, long len) {
    return wide_available() ? wide_update<true>(a, pivot, f, len) : narrow_update<true>(a, pivot, f, len);
}
