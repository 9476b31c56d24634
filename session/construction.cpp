// session/construction.cpp — the builtins that build matrices of a given shape
// (zeros, ones, matrix, redim, resize) and complex, which widens reals.
#include <cstring>
#include "core/matrix_kinds.h"
#include "session/general_builtins.h"
#include "session/size_argument.h"

// Resolves the first argument and the one after it.
static bool resolve_two(header *first, header **a, header **b) {
    // The neighbour is located from first before anything is resolved, because resolve_value can
    // return an entry elsewhere: a variable's own, or one pushed above the arguments.
    header *second = next_entry(first);
    *a = resolve_value(first);
    if (error) return false;
    *b = resolve_value(second);
    return !error;
}

// An n x m real matrix with every element x.
static void filled_matrix(header *first, const char *name, double x) {
    header *value = resolve_value(first);
    if (error) return;
    long rows, cols;
    if (!size_argument(value, 0, &rows, &cols)) {
        report_wrong_arguments(name);
        return;
    }
    // The result is built above the arguments and only then moved down to first, so the arguments
    // stay readable while it is filled.
    header *result = push_matrix(rows, cols, "");
    if (error) return;
    double *out = matrix_elements(result);
    for (long k = 0, count = rows * cols; k < count; k++) out[k] = x;
    move_result(first, result);
}

void builtin_zeros(header *first) { filled_matrix(first, "zeros", 0.0); }
void builtin_ones(header *first) { filled_matrix(first, "ones", 1.0); }

// The size comes from the first two elements of any real matrix that has them.
void builtin_matrix(header *first) {
    header *shape, *fill;
    if (!resolve_two(first, &shape, &fill)) return;
    long rows, cols;
    element_kind kind = kind_of(fill);
    // The tests run in order: the type first, then the element count, so that size_from_pair reads
    // two elements only where two exist. A row or a column will do, while a 1 x 1 matrix is
    // refused. The cast makes the product a long.
    if (shape->type != T_MATRIX || static_cast<long>(matrix_dims(shape)->rows) * matrix_dims(shape)->cols < 2 ||
        !size_from_pair(matrix_elements(shape), 0, &rows, &cols) ||
        (fill->type != T_REAL && fill->type != T_COMPLEX)) {
        report_wrong_arguments("matrix");
        return;
    }
    // A complex fill takes two doubles per element, so element k starts at k * width: element 2
    // fills out[4] and out[5].
    int width = doubles_per_element(kind);
    header *result = push_matrix_of_kind(kind, rows, cols);
    if (error) return;
    double *out = matrix_elements(result);
    const double *x = real_data(fill);
    for (long k = 0, count = rows * cols; k < count; k++)
        for (int w = 0; w < width; w++) out[k * width + w] = x[w];
    move_result(first, result);
}

// Keeps the elements in storage order, row after row, and not their positions: 1 to 6 in a 2 x 3
// matrix become 1 2 / 3 4 as 2 x 2, and 1 2 3 4 / 5 6 0 0 as 2 x 4.
void builtin_redim(header *first) {
    header *a, *shape;
    if (!resolve_two(first, &a, &shape)) return;
    long rows, cols;
    element_kind kind = kind_of(a);
    if ((kind != KIND_REAL && kind != KIND_COMPLEX) || !size_argument(shape, 1, &rows, &cols)) {
        report_wrong_arguments("redim");
        return;
    }
    long a_rows, a_cols;
    double *elements;
    value_shape(a, &a_rows, &a_cols, &elements);
    header *result = push_matrix_of_kind(kind, rows, cols);
    if (error) return;
    size_t element_bytes = sizeof(double) * doubles_per_element(kind);
    long have = a_rows * a_cols, want = rows * cols;
    long copied = have < want ? have : want;
    char *out = reinterpret_cast<char *>(matrix_elements(result));
    memcpy(out, elements, copied * element_bytes);
    memset(out + copied * element_bytes, 0, (want - copied) * element_bytes);  // all-zero bytes are 0.0
    move_result(first, result);
}

// Repeats a single row or column to fill the new shape; unlike redim it never cuts or pads. The
// column 5 / 7 resized to 2 x 3 gives 5 5 5 / 7 7 7.
void builtin_resize(header *first) {
    header *a, *shape;
    if (!resolve_two(first, &a, &shape)) return;
    long rows, cols;
    element_kind kind = kind_of(a);
    if (kind == KIND_NONE || !size_argument(shape, 1, &rows, &cols)) {
        report_wrong_arguments("resize");
        return;
    }
    long a_rows, a_cols;
    double *elements;
    value_shape(a, &a_rows, &a_cols, &elements);
    // Each dimension must be 1 or already the wanted one: 1 x 3 can become 4 x 3, but 2 x 3
    // cannot.
    if ((a_rows != 1 && a_rows != rows) || (a_cols != 1 && a_cols != cols)) {
        report_error(1, "Cannot resize these!\n");
        return;
    }
    header *result = push_matrix_of_kind(kind, rows, cols);
    if (error) return;
    size_t element_bytes = sizeof(double) * doubles_per_element(kind);
    const char *from = reinterpret_cast<const char *>(elements);
    char *out = reinterpret_cast<char *>(matrix_elements(result));
    for (long i = 0; i < rows; i++) {
        // A dimension of 1 pins its index to 0, which is what repeats the row here and the column
        // below. Whole elements are copied by bytes, so the loop serves every kind.
        const char *row = from + (a_rows == 1 ? 0 : i) * a_cols * element_bytes;
        for (long j = 0; j < cols; j++, out += element_bytes)
            memcpy(out, row + (a_cols == 1 ? 0 : j) * element_bytes, element_bytes);
    }
    move_result(first, result);
}

// A real value becomes complex with imaginary part 0; anything else is returned as
// it is, as an unnamed copy so that the result never stands for the variable itself.
void builtin_complex(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    header *result;
    if (kind_of(value) == KIND_REAL) {
        long rows, cols;
        double *x;
        value_shape(value, &rows, &cols, &x);
        double *z;
        result = push_kind_result(KIND_COMPLEX, value->type == T_REAL, rows, cols, &z);
        if (error) return;
        // The parts of an element lie side by side: x[k] goes to z[2k], its zero imaginary part to
        // z[2k + 1].
        for (long k = 0, count = rows * cols; k < count; k++) {
            z[2 * k] = x[k];
            z[2 * k + 1] = 0.0;
        }
    } else if (value == first) {
        // The argument is itself the value and already stands where the result belongs.
        return;
    } else if (reinterpret_cast<char *>(value) > reinterpret_cast<char *>(first)) {
        result = value;  // resolving pushed it: it is a copy already
    } else {
        // What lies below first is a variable's entry. The copy is written straight to newram, so
        // the room for the whole entry is checked before.
        if (ramend - newram < value->size) {
            stack_overflow();
            return;
        }
        result = entry(newram);
        memcpy(result, value, value->size);
        // Name and hash are cleared together, since lookups compare both.
        result->name[0] = 0;
        result->xor_hash = 0;
        newram += value->size;
    }
    move_result(first, result);
}
