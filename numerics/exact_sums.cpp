// numerics/exact_sums.cpp — loading the accumulators into the digit sums, emptying
// the bins of the fast adder, its size bound, and storing the sums back.
#include "numerics/exact_sums.h"
#include "core/memory.h"

exact_state exact;
static int initial_top;  // the loaded accumulators are below 2^initial_top

static int top_of(const long_number *l) { return long_is_zero(l) ? -2000 : 16 * (l->hi + 1); }

void run_exact_prepare(const long_number *a, const long_number *b) {
    digit_sum_load(&exact.sum[0], a);
    digit_sum_load(&exact.sum[1], b);
    initial_top = top_of(a) > top_of(b) ? top_of(a) : top_of(b);
    exact.bound_top = -2000;
    exact.bound_terms = 0;
}

static void flush_bank(int bank, int lo, int hi) {
    int64_t *bin = exact.bin[bank];
    digit_sum *sum = &exact.sum[bank & 1];
    for (int index = lo; index <= hi; index++) {
        int64_t v = bin[index];
        if (v == 0) continue;
        bin[index] = 0;
        int pos = index - bin_offset;
        bool negative = v < 0;
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        // Below position 0 a bin holds only the zero low bits of products whose
        // bits all lie at or above 2^-1024.
        if (pos < 0) {
            magnitude >>= -pos;
            pos = 0;
        }
        digit_sum_add_bits(sum, magnitude, pos, negative);
    }
}

void exact_flush_bins(int lo, int hi) {
    for (int bank = 0; bank < bin_banks; bank++) flush_bank(bank, lo, hi);
}

// Whether the starting value and the terms added, each below 2^top, cannot have
// summed to 2^1024 or more at any point: (terms + 1) * 2^top < 2^1024 suffices.
static bool bound_is_safe() {
    int top = initial_top > exact.bound_top ? initial_top : exact.bound_top;
    int log_count = 0;
    while (log_count < 62 && (1L << log_count) <= exact.bound_terms) log_count++;  // 2^log_count > terms
    return top + log_count < 1024;
}

bool run_exact_finish(long_number *a, long_number *b, int status, bool careful) {
    if (!careful && !bound_is_safe()) return false;
    digit_sum_store(&exact.sum[0], a);
    digit_sum_store(&exact.sum[1], b);
    if (status != exact_ok) report_error(1, "Accumulator overflow.\n");
    return true;
}
