// numerics/data_items.cpp — binary items in the data file: bytes, 16-bit words and
// 32-bit long words, signed or unsigned, least significant byte first.
#include <cmath>
#include <cstdint>
#include "numerics/data_files.h"
#include "session/general_builtins.h"

struct item_kind {
    int width;       // bytes
    bool is_signed;  // two's complement on output; sign-extended on input
    const char *reader;    // the name in "Wrong arguments for" of the n-item reader
    const char *overflow;  // the message when the staging block does not fit
};

static const item_kind char_item = {1, true, "getchar", "Stack overflow in getchar(n)."};
static const item_kind uchar_item = {1, false, "getchar", "Stack overflow in getchar(n)."};
static const item_kind word_item = {2, true, "getword", "Stack overflow in getword(n)."};
static const item_kind uword_item = {2, false, "getword", "Stack overflow in getword(n)."};
static const item_kind long_item = {4, true, "getlongword", "Stack overflow in getlongword(n)."};
static const item_kind ulong_item = {4, false, "getlongword", "Stack overflow in getlongword(n)."};

// The low 32 bits of x truncated towards zero: through a 32-bit signed integer for
// the signed items, a 64-bit one for the unsigned; a value outside that integer's
// range (a NaN too) becomes its most negative value.
static uint32_t item_bits(double x, bool is_signed) {
    double t = std::trunc(x);
    if (is_signed) return static_cast<uint32_t>(t >= -2147483648.0 && t <= 2147483647.0 ? static_cast<int32_t>(t) : INT32_MIN);
    int64_t v = t >= -9223372036854775808.0 && t < 9223372036854775808.0 ? static_cast<int64_t>(t) : INT64_MIN;
    return static_cast<uint32_t>(static_cast<uint64_t>(v));
}

static double item_value(const unsigned char *bytes, const item_kind &kind) {
    uint32_t bits = 0;
    for (int b = kind.width - 1; b >= 0; b--) bits = bits << 8 | bytes[b];
    if (!kind.is_signed) return bits;
    int shift = 32 - 8 * kind.width;
    return static_cast<int32_t>(bits << shift) >> shift;
}

// A real or a real row of at least one element, written as one block of items. The
// result is the stream's error indicator, -1 with no file open.
static void put_items(header *first, const item_kind &kind) {
    header *v = resolve_value(first);
    if (error) return;
    bool row = v->type == T_MATRIX && matrix_dims(v)->rows == 1 && matrix_dims(v)->cols >= 1;
    if (v->type != T_REAL && !row) {
        report_wrong_arguments("putchar(v)");
        return;
    }
    if (!data_file) {
        return_real(first, -1);
        return;
    }
    long n = v->type == T_REAL ? 1 : matrix_dims(v)->cols;
    const double *x = v->type == T_REAL ? real_data(v) : matrix_elements(v);
    if (n * kind.width > ramend - newram) {
        report_error(1, "Stack overflow in getchar(n).");
        return;
    }
    unsigned char *block = reinterpret_cast<unsigned char *>(newram);
    for (long k = 0; k < n; k++) {
        uint32_t bits = item_bits(x[k], kind.is_signed);
        for (int b = 0; b < kind.width; b++) block[k * kind.width + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    fwrite(block, static_cast<size_t>(kind.width), static_cast<size_t>(n), data_file);
    return_real(first, ferror(data_file) ? 1 : 0);
}

// Up to n items as a 1 x k row, k the number of complete items read (none with no
// file open); a trailing incomplete item is consumed but not returned.
static void get_items(header *first, const item_kind &kind) {
    long n;
    if (!data_count_argument(first, kind.reader, 4e18, &n)) return;
    long k = 0;
    unsigned char *block = reinterpret_cast<unsigned char *>(newram);
    if (data_file) {
        if (n > (ramend - newram) / kind.width) {
            report_error(1, "%s", kind.overflow);
            return;
        }
        k = static_cast<long>(fread(block, static_cast<size_t>(kind.width), static_cast<size_t>(n), data_file));
        newram += (k * kind.width + 7) & ~7L;  // the result goes above the items it is made of
    }
    header *result = push_matrix(1, k, "");
    if (error) return;
    double *v = matrix_elements(result);
    for (long i = 0; i < k; i++) v[i] = item_value(block + i * kind.width, kind);
    move_result(first, result);
}

// One item, or -1 at the end of the file, after a read error and with no file open.
// A single byte reads as 0 ... 255 in both forms.
static void get_item(header *first, const item_kind &kind) {
    unsigned char bytes[4];
    double x = -1;
    if (data_file && fread(bytes, 1, static_cast<size_t>(kind.width), data_file) == static_cast<size_t>(kind.width))
        x = kind.width == 1 ? bytes[0] : item_value(bytes, kind);
    return_real(first, x);
}

void builtin_putchar(header *first) { put_items(first, char_item); }
void builtin_putuchar(header *first) { put_items(first, uchar_item); }
void builtin_putword(header *first) { put_items(first, word_item); }
void builtin_putuword(header *first) { put_items(first, uword_item); }
void builtin_putlongword(header *first) { put_items(first, long_item); }
void builtin_putulongword(header *first) { put_items(first, ulong_item); }
void builtin_getchar(header *first) { get_items(first, char_item); }
void builtin_getuchar(header *first) { get_items(first, uchar_item); }
void builtin_getword(header *first) { get_items(first, word_item); }
void builtin_getuword(header *first) { get_items(first, uword_item); }
void builtin_getlongword(header *first) { get_items(first, long_item); }
void builtin_getulongword(header *first) { get_items(first, ulong_item); }
void builtin_getchar0(header *first) { get_item(first, char_item); }
void builtin_getuchar0(header *first) { get_item(first, uchar_item); }
void builtin_getword0(header *first) { get_item(first, word_item); }
void builtin_getuword0(header *first) { get_item(first, uword_item); }
void builtin_getlongword0(header *first) { get_item(first, long_item); }
void builtin_getulongword0(header *first) { get_item(first, ulong_item); }
