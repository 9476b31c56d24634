// numerics/exact_dot.cpp — the exact real scalar product on processors with
// 256-bit vectors: four products at a time split into two doubles each.
//
// When all eight factors of a block lie between 2^-450 and 2^451, Dekker's
// product gives x*y = p + e exactly (nothing overflows or underflows, and every
// product of the block passes the digit rules of the accumulator, its bits lying
// between 2^-1004 and 2^902). p and e then go, as signed 53-bit mantissas, into
// the bins of their exponent fields, p to bank 0 and e to bank 2. A block with
// a factor outside that range goes through the fast adder term by term, in
// order, so that a refused term stops the sum after the same terms as before.
#include "numerics/exact_dot.h"

typedef double double_quad __attribute__((vector_size(32)));
typedef long long long_quad __attribute__((vector_size(32)));
typedef unsigned long long unsigned_quad __attribute__((vector_size(32)));

// Exponent fields 573 ... 1473: values in [2^-450, 2^451).
const unsigned long long safe_field_low = 573, safe_field_count = 901;
// The bin of a double with exponent field f: bit position f - 1075 + 1024 + bin_offset.
const long long field_bin = bin_offset - 51;

__attribute__((target("avx2"))) static inline long_quad fields_of(double_quad v) {
    return (long_quad)(((unsigned_quad)v >> 52) & 0x7ff);
}

// The signed mantissa of each element: the integer m with v = m * 2^(f - 1075).
__attribute__((target("avx2"))) static inline long_quad signed_mantissas(double_quad v, long_quad fields) {
    long_quad bits = (long_quad)v;
    long_quad implicit = (fields != 0) & (1LL << 52);
    long_quad m = (bits & ((1LL << 52) - 1)) | implicit;
    long_quad sign = bits >> 63;
    return (m ^ sign) - sign;
}

__attribute__((target("avx2"))) static int wide_dot(fast_adder &adder, const double *x, const double *y, long n) {
    const double_quad splitter = {134217729.0, 134217729.0, 134217729.0, 134217729.0};  // 2^27 + 1
    int64_t *bin_p = exact.bin[0], *bin_e = exact.bin[2];
    // The adder's counters in locals while the bins are written; they go back
    // to it before it is used.
    int lo = adder.lo, hi = adder.hi, pending = adder.pending;
    long block_terms = 0;
    long_quad highest = {-1, -1, -1, -1}, lowest = {bin_count, bin_count, bin_count, bin_count};
    auto give_back = [&]() {
        for (int t = 0; t < 4; t++) {
            if (highest[t] > hi) hi = static_cast<int>(highest[t]);
            if (lowest[t] < lo) lo = static_cast<int>(lowest[t]);
        }
        highest = (long_quad){-1, -1, -1, -1};
        lowest = (long_quad){bin_count, bin_count, bin_count, bin_count};
        adder.lo = lo, adder.hi = hi, adder.pending = pending;
        if (block_terms) {
            if (adder.top < 903) adder.top = 903;  // every such product is below 2^903
            adder.terms += block_terms;
            block_terms = 0;
        }
    };
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        double_quad a, b;
        __builtin_memcpy(&a, x + k, 32);
        __builtin_memcpy(&b, y + k, 32);
        long_quad fa = fields_of(a), fb = fields_of(b);
        long_quad outside = ((unsigned_quad)(fa - safe_field_low) >= safe_field_count) |
                            ((unsigned_quad)(fb - safe_field_low) >= safe_field_count);
        if (__builtin_ia32_movmskpd256((double_quad)outside)) {
            give_back();
            for (long t = k; t < k + 4; t++)
                if (int s = adder.add_product(0, x[t], y[t], false)) return s;
            lo = adder.lo, hi = adder.hi, pending = adder.pending;
            continue;
        }
        double_quad p = a * b;
        double_quad ca = splitter * a, cb = splitter * b;
        double_quad a_hi = ca - (ca - a), b_hi = cb - (cb - b);
        double_quad a_lo = a - a_hi, b_lo = b - b_hi;
        double_quad e = (((a_hi * b_hi - p) + a_hi * b_lo) + a_lo * b_hi) + a_lo * b_lo;
        long_quad fp = fields_of(p), fe = fields_of(e);
        long_quad mp = signed_mantissas(p, fp), me = signed_mantissas(e, fe);
        long_quad ip = fp + field_bin;
        long_quad ie = (me == 0) ? ip : fe + field_bin;  // an exact product has no second part
        for (int t = 0; t < 4; t++) {
            bin_p[ip[t]] += mp[t];
            bin_e[ie[t]] += me[t];
        }
        highest = highest > ip ? highest : ip;  // the lanes' extremes, taken at a flush
        lowest = lowest < ie ? lowest : ie;
        block_terms += 4;
        pending += 4;
        if (pending >= bin_flush_terms) {
            give_back();
            adder.flush();
            lo = adder.lo, hi = adder.hi, pending = adder.pending;
        }
    }
    give_back();
    for (; k < n; k++)
        if (int s = adder.add_product(0, x[k], y[k], false)) return s;
    return exact_ok;
}

int exact_real_dot(fast_adder &adder, const double *x, const double *y, long n) {
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return wide_dot(adder, x, y, n);
    long k = 0;
    for (; k + 2 <= n; k += 2) {  // even and odd terms in the two banks of the first accumulator
        if (int s = adder.add_product(0, x[k], y[k], false)) return s;
        if (int s = adder.add_product(2, x[k + 1], y[k + 1], false)) return s;
    }
    if (k < n)
        if (int s = adder.add_product(0, x[k], y[k], false)) return s;
    return exact_ok;
}
