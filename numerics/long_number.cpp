// numerics/long_number.cpp — conversions between doubles and long numbers, and
// the carry propagation that brings a digit_sum back to the normal form.
#include "numerics/long_number.h"
#include <cmath>
#include <cstring>

void long_set_zero(long_number *l) {
    memset(l, 0, sizeof *l);
    l->sign = 1;
}

// hi and lo from the digits: the highest and lowest nonzero ones; zero has one form.
static void normalise(long_number *l, int from, int to) {
    l->hi = to;
    l->lo = from;
    while (l->hi > l->lo && long_digit(l, l->hi) == 0) l->hi--;
    while (l->lo < l->hi && long_digit(l, l->lo) == 0) l->lo++;
    if (l->hi == l->lo && long_digit(l, l->hi) == 0) long_set_zero(l);
}

bool long_from_double(long_number *l, double x) {
    double_parts p;
    if (!split_double(x, &p)) return false;
    long_set_zero(l);
    if (p.mantissa == 0) return true;
    if (p.low < -1024) return false;  // bits below the lowest digit
    int lo = low_digit_of(&p), hi = top_digit_of(&p);
    unsigned __int128 bits = static_cast<unsigned __int128>(p.mantissa) << (p.low - 16 * lo);
    for (int i = lo; i <= hi; i++, bits >>= 16) l->digit[i - long_low_digit] = static_cast<uint16_t>(bits & 0xffff);
    l->sign = p.negative ? -1 : 1;
    normalise(l, lo, hi);
    return true;
}

double long_to_double(const long_number *l) {
    if (long_is_zero(l)) return 0.0;
    // The leading five digits (80 bits) and whether anything below them is nonzero.
    unsigned __int128 window = 0;
    bool sticky = false;
    for (int i = l->hi; i > l->hi - 5; i--)
        window = (window << 16) | (i >= l->lo ? long_digit(l, i) : 0);
    for (int i = l->hi - 5; i >= l->lo; i--) sticky |= long_digit(l, i) != 0;
    int lead = 64 + 31 - __builtin_clz(long_digit(l, l->hi));  // bit index of the leading bit in window
    int drop = lead - 52;                                         // at least 12
    uint64_t mantissa = static_cast<uint64_t>(window >> drop);
    unsigned __int128 rest = window & ((static_cast<unsigned __int128>(1) << drop) - 1);
    unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1)))) mantissa++;
    // The leading bit has the exponent 16 * hi + (lead - 64); a value below 2^-1022
    // has at most two bits, all at or above 2^-1024, so the scaling is exact.
    int exponent = 16 * l->hi + (lead - 64) - 52;
    double x = std::ldexp(static_cast<double>(mantissa), exponent);
    return l->sign < 0 ? -x : x;
}

void digit_sum_load(digit_sum *s, const long_number *l) {
    memset(s->cell, 0, sizeof s->cell);
    if (long_is_zero(l)) return;
    for (int i = l->lo; i <= l->hi; i++) s->cell[i - long_low_digit] = l->sign * static_cast<int64_t>(long_digit(l, i));
}

bool digit_sum_fits(digit_sum *s) {
    int64_t carry = 0;
    for (int c = 0; c < digit_sum_cells - 1; c++) {
        int64_t v = s->cell[c] + carry;
        s->cell[c] = v & 0xffff;
        carry = v >> 16;  // arithmetic: negative cells borrow from above
    }
    int64_t top = s->cell[digit_sum_cells - 1] + carry;
    s->cell[digit_sum_cells - 1] = top;
    // Now every cell but the top one lies in 0 ... 65535.
    if (top >= 0) {
        for (int c = long_digits; c < digit_sum_cells; c++)
            if (s->cell[c] != 0) return false;
        return true;
    }
    if (top != -1) return false;
    for (int c = long_digits; c < digit_sum_cells - 1; c++)
        if (s->cell[c] != 0xffff) return false;
    for (int c = 0; c < long_digits; c++)
        if (s->cell[c] != 0) return true;
    return false;  // exactly -2^1024
}

bool digit_sum_store(digit_sum *s, long_number *l) {
    if (!digit_sum_fits(s)) return false;
    bool negative = s->cell[digit_sum_cells - 1] < 0;
    l->sign = negative ? -1 : 1;
    if (negative) {  // the magnitude 2^1024 - (the low cells) by complement and increment
        int64_t carry = 1;
        for (int c = 0; c < long_digits; c++) {
            int64_t v = (0xffff - s->cell[c]) + carry;
            l->digit[c] = static_cast<uint16_t>(v & 0xffff);
            carry = v >> 16;
        }
    } else {
        for (int c = 0; c < long_digits; c++) l->digit[c] = static_cast<uint16_t>(s->cell[c]);
    }
    normalise(l, long_low_digit, long_low_digit + long_digits - 1);
    return true;
}
