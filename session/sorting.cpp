// session/sorting.cpp — sort with the positions of the sorted values, nonzeros and
// count: the vector builtins.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "core/matrix_kinds.h"
#include "session/general_builtins.h"

static void wrong_arguments(const char *name) { report_error(26, "Wrong arguments for %s\n", name); }

// A real value of vector shape: a scalar, 1 x k or k x 1 (an empty matrix is an
// empty vector); error 26 for anything else.
static bool vector_argument(header *argument, const char *name, header **value, long *rows, long *cols,
                            const double **x) {
    *value = resolve_value(argument);
    if (error) return false;
    if (kind_of(*value) != KIND_REAL) {
        wrong_arguments(name);
        return false;
    }
    double *elements;
    value_shape(*value, rows, cols, &elements);
    if (*rows > 1 && *cols > 1) {
        wrong_arguments(name);
        return false;
    }
    *x = elements;
    return true;
}

// --- sort ---------------------------------------------------------------------------

// The work record of the sort: a value as an unsigned key that orders like the
// value, and its position in the argument. 12 bytes, as the free space test
// assumes.
struct __attribute__((packed)) sort_record {
    uint64_t key;
    int32_t position;
};
static_assert(sizeof(sort_record) == 12, "sort records are 12 bytes");

const uint64_t sign_bit = 0x8000000000000000ULL;
// Every NaN gets the largest key, so NaNs sort after +inf and never upset the order.
const uint64_t nan_key = ~0ULL;

static uint64_t sort_key(double x) {
    if (x != x) return nan_key;
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    // Negative values: all bits flipped, so that larger magnitudes come first;
    // positive ones: above all negative ones. -0 sorts just before +0.
    return (bits & sign_bit) ? ~bits : bits | sign_bit;
}

static double key_value(uint64_t key) {
    uint64_t bits = (key & sign_bit) ? key & ~sign_bit : ~key;
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

// Least significant digit first, 11 bits a pass, six passes for 64 bits; a pass
// in which every key has the same digit is skipped. Sorts the n records at a,
// using b (room for n records) as the other buffer, and returns the buffer that
// holds the result. Each pass is stable.
const int radix_bits = 11, radix_passes = 6;
const uint32_t radix_size = 1u << radix_bits;

static sort_record *radix_sort(sort_record *a, sort_record *b, long n) {
    static uint32_t counts[radix_passes][radix_size];
    memset(counts, 0, sizeof counts);
    for (long k = 0; k < n; k++) {
        uint64_t key = a[k].key;
        for (int p = 0; p < radix_passes; p++) counts[p][(key >> (p * radix_bits)) & (radix_size - 1)]++;
    }
    sort_record *source = a, *target = b;
    for (int p = 0; p < radix_passes; p++) {
        int shift = p * radix_bits;
        uint32_t *count = counts[p];
        if (count[(source[0].key >> shift) & (radix_size - 1)] == static_cast<uint32_t>(n)) continue;
        uint32_t offset = 0;  // counts become the first place of each digit
        for (uint32_t d = 0; d < radix_size; d++) {
            uint32_t c = count[d];
            count[d] = offset;
            offset += c;
        }
        for (long k = 0; k < n; k++) {
            sort_record record = source[k];
            target[count[(record.key >> shift) & (radix_size - 1)]++] = record;
        }
        std::swap(source, target);
    }
    return source;
}

// Below this many elements a comparison sort is quicker than six radix passes.
const long radix_threshold = 1024;

// Sorts the n records at a; b may serve as the second buffer. Key ties are
// broken by position, so both methods give the same order.
static sort_record *sort_records(sort_record *a, sort_record *b, long n) {
    if (n >= radix_threshold) return radix_sort(a, b, n);
    std::sort(a, a + n, [](const sort_record &p, const sort_record &q) {
        return p.key < q.key || (p.key == q.key && p.position < q.position);
    });
    return a;
}

// Two results: the values in ascending order and their positions (from 1) in v,
// both of v's shape. The work records lie above both results; the results' own
// space serves as the second buffer of the radix sort until they are written.
void builtin_sort(header *first) {
    header *v;
    long rows, cols;
    const double *x;
    if (!vector_argument(first, "sort", &v, &rows, &cols, &x)) return;
    long n = rows * cols;
    if (n == 0) {
        wrong_arguments("sort");
        return;
    }
    if (v->type == T_REAL) {
        header *value = push_real(*x, "");
        if (error) return;
        push_real(1, "");
        if (error) return;
        move_results(first, value);
        return;
    }
    header *values = push_matrix(rows, cols, "");
    if (error) return;
    header *positions = push_matrix(rows, cols, "");
    if (error) return;
    if (ramend - newram < 12 * n) {
        report_error(600, "Out of memory!\n");
        return;
    }
    sort_record *records = reinterpret_cast<sort_record *>(newram);
    for (long k = 0; k < n; k++) {
        records[k].key = sort_key(x[k]);
        records[k].position = static_cast<int32_t>(k);
    }
    // From the values' first element to the end of the positions: 16 n + 40 bytes.
    sort_record *second = reinterpret_cast<sort_record *>(matrix_elements(values));
    sort_record *sorted = sort_records(records, second, n);
    if (sorted != records) memcpy(records, sorted, 12 * n);
    // The radix sort may have written over the positions' header: push it anew.
    newram = entry_end(values);
    positions = push_matrix(rows, cols, "");
    double *value_out = matrix_elements(values), *position_out = matrix_elements(positions);
    for (long k = 0; k < n; k++) {
        uint64_t key = records[k].key;
        int32_t position = records[k].position;
        value_out[k] = key == nan_key ? x[position] : key_value(key);
        position_out[k] = position + 1.0;
    }
    move_results(first, values);
}

// --- nonzeros and count ------------------------------------------------------------

// The positions (from 1) of the elements that are not 0, NaN included, as a row.
void builtin_nonzeros(header *first) {
    header *v;
    long rows, cols;
    const double *x;
    if (!vector_argument(first, "nonzeros", &v, &rows, &cols, &x)) return;
    long n = rows * cols, found = 0;
    for (long k = 0; k < n; k++) found += x[k] != 0;
    header *result = push_matrix(1, found, "");
    if (error) return;
    double *out = matrix_elements(result);
    for (long k = 0; k < n; k++)
        if (x[k] != 0) *out++ = k + 1.0;
    move_result(first, result);
}

// A 1 x n row whose entry j counts the elements x of v with 0 <= x < n and
// floor(x) = j.
void builtin_count_bins(header *first) {
    header *v;
    long rows, cols;
    const double *x;
    if (!vector_argument(first, "count", &v, &rows, &cols, &x)) return;
    header *second = next_entry(first);
    header *bins_value = second ? resolve_value(second) : nullptr;
    if (error) return;
    if (!bins_value || bins_value->type != T_REAL) {
        wrong_arguments("count");
        return;
    }
    double bins_wanted = *real_data(bins_value);
    if (!(bins_wanted >= 2 && bins_wanted <= 2147483647.0)) {  // also refuses a NaN
        wrong_arguments("count");
        return;
    }
    long bins = static_cast<long>(bins_wanted);
    header *result = push_matrix(1, bins, "");
    if (error) return;
    double *out = matrix_elements(result);
    for (long j = 0; j < bins; j++) out[j] = 0;
    long n = rows * cols;
    for (long k = 0; k < n; k++)
        if (x[k] >= 0 && x[k] < bins) out[static_cast<long>(x[k])] += 1;
    move_result(first, result);
}
