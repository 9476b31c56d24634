// session/row_rearrange.cpp — builtins that rearrange the elements of every row or
// the rows themselves: flipx, flipy, rotleft, rotright, shiftleft, shiftright.
#include <cstring>
#include "core/matrix_kinds.h"
#include "session/general_builtins.h"

// Builds a rearranged copy of a matrix and moves it into the argument's place. Each builtin passes
// its name and one of these values to rearrange, which resolves the argument, rejects KIND_NONE
// and pushes a result of the same kind and shape. Rows then go one by one through rearrange_row,
// except that flipping the row order copies whole rows. Elements move as raw bytes, so the same
// code serves real, complex and interval values.
enum rearrangement { FLIP_ROWS, FLIP_ROW_ORDER, ROTATE_LEFT, ROTATE_RIGHT, SHIFT_LEFT, SHIFT_RIGHT };

// Writes one row of n elements of size bytes from `in` to `out` rearranged.
static void rearrange_row(rearrangement how, const char *in, char *out, long n, size_t size) {
    // Without this return, an empty row would make (n - 1) * size wrap to a huge unsigned length
    // in the copies below.
    if (n == 0) return;
    switch (how) {
    case FLIP_ROWS:
        for (long j = 0; j < n; j++) memcpy(out + j * size, in + (n - 1 - j) * size, size);
        break;
    case ROTATE_LEFT:
        // With n = 3, the row 1 2 3 becomes 2 3 1: the last two elements move down, then the first
        // fills the end.
        memcpy(out, in + size, (n - 1) * size);
        memcpy(out + (n - 1) * size, in, size);
        break;
    case ROTATE_RIGHT:
        memcpy(out + size, in, (n - 1) * size);
        memcpy(out, in + (n - 1) * size, size);
        break;
    case SHIFT_LEFT:
        memcpy(out, in + size, (n - 1) * size);
        memset(out + (n - 1) * size, 0, size);  // 0, 0 + 0i or [0, 0]
        break;
    case SHIFT_RIGHT:
        memcpy(out + size, in, (n - 1) * size);
        memset(out, 0, size);
        break;
    case FLIP_ROW_ORDER:
        break;  // whole rows, handled by the caller
    }
}

static void rearrange(header *first, const char *name, rearrangement how) {
    header *a = resolve_value(first);
    if (error) return;
    element_kind kind = kind_of(a);
    if (kind == KIND_NONE) {
        report_wrong_arguments(name);
        return;
    }
    if (!is_matrix_type(a->type)) {
        // A scalar stays as it is; a variable's value is copied without its name.
        if (a == first) return;
        double *out;
        header *copy = push_kind_result(kind, true, 1, 1, &out);
        if (error) return;
        memcpy(out, real_data(a), sizeof(double) * doubles_per_element(kind));
        move_result(first, copy);
        return;
    }
    long rows, cols;
    double *elements;
    value_shape(a, &rows, &cols, &elements);
    // The result gets its own block: memcpy needs buffers that do not overlap, and in place a row
    // would be overwritten before it is read.
    header *result = push_matrix_of_kind(kind, rows, cols);
    if (error) return;
    size_t size = sizeof(double) * doubles_per_element(kind), row_bytes = cols * size;
    const char *in = reinterpret_cast<const char *>(elements);
    char *out = reinterpret_cast<char *>(matrix_elements(result));
    for (long i = 0; i < rows; i++) {
        // With 3 rows, output row 0 takes input row 2, and row 1 keeps its place.
        if (how == FLIP_ROW_ORDER) memcpy(out + i * row_bytes, in + (rows - 1 - i) * row_bytes, row_bytes);
        else rearrange_row(how, in + i * row_bytes, out + i * row_bytes, cols, size);
    }
    move_result(first, result);
}

void builtin_flipx(header *first) { rearrange(first, "flipx", FLIP_ROWS); }
void builtin_flipy(header *first) { rearrange(first, "flipy", FLIP_ROW_ORDER); }
void builtin_rotleft(header *first) { rearrange(first, "rotleft", ROTATE_LEFT); }
void builtin_rotright(header *first) { rearrange(first, "rotright", ROTATE_RIGHT); }
void builtin_shiftleft(header *first) { rearrange(first, "shiftleft", SHIFT_LEFT); }
void builtin_shiftright(header *first) { rearrange(first, "shiftright", SHIFT_RIGHT); }
