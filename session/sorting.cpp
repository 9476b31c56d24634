// session/sorting.cpp — sort with the positions of the sorted values, nonzeros and
// count: the vector builtins.
#include <cstdint>
#include <cstring>
#include "core/matrix_kinds.h"
#include "session/general_builtins.h"

// A real value of vector shape: a scalar, 1 x k or k x 1 (an empty matrix is an
// empty vector); error 26 for anything else.
static bool vector_argument(header *argument, const char *name, header **value, long *rows, long *cols,
                            const double **x) {
    *value = resolve_value(argument);
    if (error) return false;
    if (kind_of(*value) != KIND_REAL) {
        report_wrong_arguments(name);
        return false;
    }
    double *elements;
    value_shape(*value, rows, cols, &elements);
    if (*rows > 1 && *cols > 1) {
        report_wrong_arguments(name);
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

// Most significant digit first: the records are distributed by the highest bits
// in which their keys differ, and every bucket is sorted the same way until it is
// small enough for insertion. The digit has about n/8 values (at most 2048), so
// buckets of a few elements result and the counts stay in the cache. Every step
// is stable, and the records start in the order of their positions, so equal keys
// keep that order.
const long insertion_limit = 32;
const int widest_digit = 11;

static void insertion_sort(sort_record *a, long n) {
    for (long i = 1; i < n; i++) {
        sort_record record = a[i];
        long j = i;
        for (; j > 0 && a[j - 1].key > record.key; j--) a[j] = a[j - 1];
        a[j] = record;
    }
}

static int bit_length(uint64_t x) { return x ? 64 - __builtin_clzll(x) : 0; }

// Sorts the n records at data with other (room for n records) as the second
// buffer; the result ends in other when to_other is set, else in data. Each
// distribution moves the records to the other buffer, so the buckets are sorted
// with the roles of the buffers and to_other exchanged.
static void sort_records(sort_record *data, sort_record *other, long n, bool to_other) {
    uint64_t lowest = data[0].key, highest = lowest;
    if (n > insertion_limit) {
        for (long k = 1; k < n; k++) {
            uint64_t key = data[k].key;
            lowest = key < lowest ? key : lowest;
            highest = key > highest ? key : highest;
        }
    }
    if (n <= insertion_limit || lowest == highest) {  // small, or all keys equal
        sort_record *result = data;
        if (to_other) {
            memcpy(other, data, sizeof(sort_record) * n);
            result = other;
        }
        insertion_sort(result, n);
        return;
    }
    int differing = bit_length(lowest ^ highest);  // the bits above these are common to all keys
    int width = bit_length(static_cast<uint64_t>(n)) - 3;
    if (width > widest_digit) width = widest_digit;
    if (width > differing) width = differing;
    int shift = differing - width;
    uint32_t mask = (1u << width) - 1;
    uint32_t place[1u << widest_digit];
    memset(place, 0, sizeof(uint32_t) * (mask + 1));
    for (long k = 0; k < n; k++) place[(data[k].key >> shift) & mask]++;
    uint32_t offset = 0;  // counts become the first place of each digit
    for (uint32_t d = 0; d <= mask; d++) {
        uint32_t count = place[d];
        place[d] = offset;
        offset += count;
    }
    for (long k = 0; k < n; k++) {
        sort_record record = data[k];
        other[place[(record.key >> shift) & mask]++] = record;
    }
    long start = 0;  // place[d] is now the end of bucket d
    for (uint32_t d = 0; d <= mask; d++) {
        long m = place[d] - start;
        if (m > 1) sort_records(other + start, data + start, m, !to_other);
        else if (m == 1 && !to_other) data[start] = other[start];
        start = place[d];
    }
}

// Two results: the values in ascending order and their positions (from 1) in v,
// both of v's shape. The work records lie above both results; the results' own
// space serves as the sort's second buffer until they are written.
void builtin_sort(header *first) {
    header *v;
    long rows, cols;
    const double *x;
    if (!vector_argument(first, "sort", &v, &rows, &cols, &x)) return;
    long n = rows * cols;
    if (n == 0) {
        report_wrong_arguments("sort");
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
    // A variable lies below the arguments: the results may then be built where
    // the arguments are, which saves moving them down at the end.
    if (reinterpret_cast<char *>(v) < reinterpret_cast<char *>(first)) newram = reinterpret_cast<char *>(first);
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
    sort_records(records, second, n, false);
    // The sort may have written over the positions' header: push it anew.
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
        report_wrong_arguments("count");
        return;
    }
    double bins_wanted = *real_data(bins_value);
    if (!(bins_wanted >= 2 && bins_wanted <= 2147483647.0)) {  // also refuses a NaN
        report_wrong_arguments("count");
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
