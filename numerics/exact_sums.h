// numerics/exact_sums.h — exact sums of doubles and of products of two doubles
// into the two accumulators, with the overflow rules of the long numbers.
//
// A builtin hands run_exact a body that adds its terms through an adder:
// add_double(bank, x, negate) and add_product(bank, x, y, negate); bank & 1 is 0
// for the first accumulator and 1 for the second. The body runs first with the
// fast adder: each term goes, as one or two integers of at most 53 bits, into a
// bin per bit position, and only a bound on the size of the sum is kept; the
// bins are emptied into the carry-save digit sums every few hundred terms. When the bound
// shows that no partial sum can have reached 2^1024, the result is the one of
// adding term by term; otherwise the body runs again from the saved
// accumulators with the careful adder, which checks the sum after every term and
// stops at the first one that would pass 2^1024.
//
// The rules of a term: a double with bits below 2^-1024, an infinity or a NaN
// cannot be held; a product is refused unless every digit position of the
// schoolbook product of its two factors' digits, from the sum of their lowest
// digit indices to one above the sum of their leading ones, lies in -64 ... 63.
#pragma once
#include <cstdint>
#include "numerics/long_number.h"

// Results of the adders and of a body.
const int exact_ok = 0;
const int exact_overflow = 1;

// bin[bank][i] holds integers at the bit position i - bin_offset (relative to
// 2^-1024); banks 0 and 2 belong to the first accumulator, 1 and 3 to the second.
const int bin_offset = 64;
const int bin_count = 2048 + 2 * bin_offset;
const int bin_banks = 4;
const int bin_flush_terms = 500;  // each term adds below 2^53 to a bin at most once

struct exact_state {
    digit_sum sum[2];
    int64_t bin[bin_banks][bin_count];
    int bound_top;  // every term so far is below 2^bound_top
    long bound_terms;
};
extern exact_state exact;

// Empties the bins lo ... hi of every bank into the digit sums.
void exact_flush_bins(int lo, int hi);

// Whether x is a value the long numbers can hold: true with p filled, false for
// infinities, NaNs and values with bits below 2^-1024.
inline bool exact_term(double x, double_parts *p) {
    return split_double(x, p) && (p->mantissa == 0 || p->low >= -1024);
}

inline bool product_fits(const double_parts *p, const double_parts *q) {
    return low_digit_of(p) + low_digit_of(q) >= -64 && top_digit_of(p) + top_digit_of(q) + 1 <= 63;
}

// The careful adder: term by term into the digit sums, each sum checked after
// every term; a term that would bring it to 2^1024 is taken back.
struct careful_adder {
    int add_bits(int bank, unsigned __int128 bits, int pos, bool negative) {
        int k = bank & 1;
        digit_sum_add_bits(&exact.sum[k], bits, pos, negative);
        if (digit_sum_fits(&exact.sum[k])) return exact_ok;
        digit_sum_add_bits(&exact.sum[k], bits, pos, !negative);
        return exact_overflow;
    }
    int add_double(int bank, double x, bool negate) {
        double_parts p;
        if (!exact_term(x, &p)) return exact_overflow;
        if (p.mantissa == 0) return exact_ok;
        return add_bits(bank, p.mantissa, p.low + 1024, p.negative != negate);
    }
    int add_product(int bank, double x, double y, bool negate) {
        double_parts p, q;
        if (!exact_term(x, &p) || !exact_term(y, &q)) return exact_overflow;
        if (p.mantissa == 0 || q.mantissa == 0) return exact_ok;
        if (!product_fits(&p, &q)) return exact_overflow;
        return add_bits(bank, static_cast<unsigned __int128>(p.mantissa) * q.mantissa, p.low + q.low + 1024,
                        (p.negative != q.negative) != negate);
    }
    void finish() {}
};

// The fast adder. It lives in the body's frame, so that its counters stay in
// registers while the bins are written. A term goes to a bank of bins: bank & 1
// is the accumulator; a body may spread the terms of one accumulator over its
// two banks (k and k + 2), so that neighbouring terms do not wait for each
// other's additions to the same bin.
struct fast_adder {
    int top = -2000;
    long terms = 0;
    int lo = bin_count, hi = -1;  // the bins written since the last flush
    int pending = 0;

    // The value sign * bits * 2^(pos - 1024), pos >= 0, bits < 2^106.
    void put_bits(int bank, unsigned __int128 bits, int pos, bool negative, int term_top) {
        int64_t m = negative ? -1 : 0;
        int64_t low = static_cast<int64_t>(static_cast<uint64_t>(bits) & ((1ULL << 53) - 1));
        int64_t high = static_cast<int64_t>(bits >> 53);
        int index = pos + bin_offset;
        int64_t *bin = exact.bin[bank];
        bin[index] += (low ^ m) - m;
        bin[index + 53] += (high ^ m) - m;
        if (index < lo) lo = index;
        if (index + 53 > hi) hi = index + 53;
        if (term_top > top) top = term_top;
        terms++;
        if (++pending >= bin_flush_terms) flush();
    }
    void flush() {
        if (hi >= lo) exact_flush_bins(lo, hi);
        lo = bin_count;
        hi = -1;
        pending = 0;
    }
    int add_double(int bank, double x, bool negate) {
        double_parts p;
        if (!exact_term(x, &p)) return exact_overflow;
        if (p.mantissa == 0) return exact_ok;
        put_bits(bank, p.mantissa, p.low + 1024, p.negative != negate, p.top + 1);
        return exact_ok;
    }
    int add_product(int bank, double x, double y, bool negate) {
        uint64_t a, b;
        __builtin_memcpy(&a, &x, 8);
        __builtin_memcpy(&b, &y, 8);
        int fa = static_cast<int>((a >> 52) & 0x7ff), fb = static_cast<int>((b >> 52) & 0x7ff);
        // Normal factors: the mantissas as they stand, with their lowest possible
        // bit; when the digit of that bit already passes, so does the true one.
        if (static_cast<unsigned>(fa - 1) < 2046u && static_cast<unsigned>(fb - 1) < 2046u) {
            int ea = fa - 1075, eb = fb - 1075;
            if ((ea >> 4) + (eb >> 4) >= -64 && ((ea + 52) >> 4) + ((eb + 52) >> 4) + 1 <= 63) {
                uint64_t ma = (a & ((1ULL << 52) - 1)) | (1ULL << 52), mb = (b & ((1ULL << 52) - 1)) | (1ULL << 52);
                bool negative = ((a ^ b) >> 63) != static_cast<uint64_t>(negate);
                put_bits(bank, static_cast<unsigned __int128>(ma) * mb, ea + eb + 1024, negative, ea + eb + 106);
                return exact_ok;
            }
        }
        double_parts p, q;
        if (!exact_term(x, &p) || !exact_term(y, &q)) return exact_overflow;
        if (p.mantissa == 0 || q.mantissa == 0) return exact_ok;
        if (!product_fits(&p, &q)) return exact_overflow;
        put_bits(bank, static_cast<unsigned __int128>(p.mantissa) * q.mantissa, p.low + q.low + 1024,
                 (p.negative != q.negative) != negate, p.top + q.top + 2);
        return exact_ok;
    }
    void finish() {
        flush();
        exact.bound_top = top;
        exact.bound_terms = terms;
    }
};

// Loads the accumulators into the digit sums; stores the sums back and reports
// "Accumulator overflow." when status says so. finish returns false, storing
// nothing, when the fast run's bound does not exclude an overflow.
void run_exact_prepare(const long_number *a, const long_number *b);
bool run_exact_finish(long_number *a, long_number *b, int status, bool careful);

// Runs body(adder) on the accumulators a and b; the sums are stored back also
// when the body stopped with an overflow.
template <class Body>
inline void run_exact(long_number *a, long_number *b, Body body) {
    run_exact_prepare(a, b);
    fast_adder fast;
    int status = body(fast);
    fast.finish();
    if (run_exact_finish(a, b, status, false)) return;
    run_exact_prepare(a, b);
    careful_adder careful;
    status = body(careful);
    run_exact_finish(a, b, status, true);
}

// Adds the exact lower bound of [a_lo, a_hi] * [b_lo, b_hi] to the first
// accumulator and, when that succeeded, the exact upper bound to the second. The
// endpoint products are chosen by the signs of the endpoints; when both intervals
// contain 0 the two candidates for each bound are compared as rounded products.
template <class Adder>
inline int interval_product_into(Adder &adder, double a_lo, double a_hi, double b_lo, double b_hi) {
    double lx, ly, ux, uy;  // lower bound lx * ly, upper bound ux * uy
    if (a_lo >= 0) {
        if (b_lo >= 0) lx = a_lo, ly = b_lo, ux = a_hi, uy = b_hi;
        else if (b_hi >= 0) lx = a_hi, ly = b_lo, ux = a_hi, uy = b_hi;
        else lx = a_hi, ly = b_lo, ux = a_lo, uy = b_hi;
    } else if (a_hi >= 0) {
        if (b_lo >= 0) {
            lx = a_lo, ly = b_hi, ux = a_hi, uy = b_hi;
        } else if (b_hi >= 0) {
            if (a_hi * b_lo < a_lo * b_hi) lx = a_hi, ly = b_lo;
            else lx = a_lo, ly = b_hi;
            if (a_lo * b_lo <= a_hi * b_hi) ux = a_hi, uy = b_hi;
            else ux = a_lo, uy = b_lo;
        } else {
            lx = a_hi, ly = b_lo, ux = a_lo, uy = b_lo;
        }
    } else {
        if (b_lo >= 0) lx = a_lo, ly = b_hi, ux = a_hi, uy = b_lo;
        else if (b_hi >= 0) lx = a_lo, ly = b_hi, ux = a_lo, uy = b_lo;
        else lx = a_hi, ly = b_hi, ux = a_lo, uy = b_lo;
    }
    int status = adder.add_product(0, lx, ly, false);
    if (status != exact_ok) return status;
    return adder.add_product(1, ux, uy, false);
}
