// numerics/long_number.h — long fixed-point numbers of 16-bit digits that hold
// sums of doubles and of products of two doubles without rounding.
//
// A long_number is the normal form: value = sign * sum of digit[i] * 65536^i over
// i = lo ... hi, i from -64 to 63, so the multiples of 2^-1024 below 2^1024.
// Sums are formed in a digit_sum, a carry-save buffer of one signed 64-bit cell
// per digit position, so that adding a term touches a few cells without carry
// propagation; digit_sum_store brings it back to the normal form.
#pragma once
#include <cstdint>

const int long_low_digit = -64;  // index of digit[0]
const int long_digits = 128;

struct long_number {
    int32_t hi, lo, sign;
    uint16_t digit[long_digits];  // digit i at position i + 64
};

inline uint16_t long_digit(const long_number *l, int i) { return l->digit[i - long_low_digit]; }
inline bool long_is_zero(const long_number *l) { return l->hi == l->lo && long_digit(l, l->hi) == 0; }

void long_set_zero(long_number *l);
// l = x exactly; false when x is infinite, NaN, or has bits below 2^-1024.
bool long_from_double(long_number *l, double x);
// The double nearest to l, ties to even.
double long_to_double(const long_number *l);

// Cells for positions -64 ... 71: the terms never reach the eight above 63 while
// their sum is below 2^1024, and a sum that passes it shows there.
const int digit_sum_cells = long_digits + 8;
struct digit_sum {
    int64_t cell[digit_sum_cells];
};

void digit_sum_load(digit_sum *s, const long_number *l);
// Normal form of the sum; false (l unchanged) when its magnitude is 2^1024 or more.
bool digit_sum_store(digit_sum *s, long_number *l);
// Propagates the carries in place, keeping the value; then reports whether the
// magnitude is below 2^1024.
bool digit_sum_fits(digit_sum *s);

// A double taken apart: x = (negative ? -1 : 1) * mantissa * 2^low, mantissa odd;
// top is the exponent of its leading bit. Zero has mantissa 0.
struct double_parts {
    uint64_t mantissa;
    int low, top;
    bool negative;
};

// false for infinities and NaNs.
inline bool split_double(double x, double_parts *p) {
    uint64_t bits;
    __builtin_memcpy(&bits, &x, 8);
    p->negative = bits >> 63;
    int field = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t m = bits & 0xfffffffffffffULL;
    if (field == 0x7ff) return false;
    int e;
    if (field == 0) {
        e = -1074;
    } else {
        m |= 1ULL << 52;
        e = field - 1075;
    }
    if (m == 0) {
        p->mantissa = 0;
        p->low = p->top = 0;
        return true;
    }
    int tz = __builtin_ctzll(m);
    p->mantissa = m >> tz;
    p->low = e + tz;
    p->top = p->low + 63 - __builtin_clzll(p->mantissa);
    return true;
}

// Digit indices of the lowest and the leading digit of a nonzero part.
inline int low_digit_of(const double_parts *p) { return p->low >> 4; }
inline int top_digit_of(const double_parts *p) { return p->top >> 4; }

// Adds (or subtracts) the value bits * 2^(pos - 1024), pos >= 0, bits < 2^106.
inline void digit_sum_add_bits(digit_sum *s, unsigned __int128 bits, int pos, bool negative) {
    unsigned __int128 q = bits << (pos & 15);
    int64_t *c = s->cell + (pos >> 4);
    uint64_t low = static_cast<uint64_t>(q), high = static_cast<uint64_t>(q >> 64);
    int64_t m = negative ? -1 : 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        int64_t v = static_cast<int64_t>((low >> (16 * k)) & 0xffff);
        c[k] += (v ^ m) - m;
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        int64_t v = static_cast<int64_t>((high >> (16 * k)) & 0xffff);
        c[k + 4] += (v ^ m) - m;
    }
}
