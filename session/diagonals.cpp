// session/diagonals.cpp — diag with three arguments, which builds a matrix with one
// diagonal set, and setdiag, which replaces a diagonal of a copy of a matrix.
#include <cstring>
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"
#include "session/general_builtins.h"
#include "session/size_argument.h"

// Resolves the three arguments from first on.
static bool resolve_three(header *first, header *values[3]) {
    header *arguments[3] = {first, next_entry(first), nullptr};
    arguments[2] = next_entry(arguments[1]);
    for (int k = 0; k < 3; k++) {
        values[k] = resolve_value(arguments[k]);
        if (error) return false;
    }
    return true;
}

// The values laid along a diagonal: a numeric scalar or a row vector of at least one element.
struct diagonal_source {
    element_kind kind;
    const double *elements;
    long count;
};

static bool diagonal_values(header *v, diagonal_source *source) {
    source->kind = kind_of(v);
    if (source->kind == KIND_NONE) return false;
    long rows, cols;
    double *elements;
    value_shape(v, &rows, &cols, &elements);
    source->elements = elements;
    source->count = cols;
    return rows == 1 && cols >= 1;
}

// One element of kind from stored as kind to: the same kind is copied, a real
// becomes (x, 0) or the point interval [x, x].
static void store_element(double *out, element_kind to, const double *in, element_kind from) {
    if (from == to) {
        out[0] = in[0];
        if (to != KIND_REAL) out[1] = in[1];
    } else if (to == KIND_COMPLEX) {
        out[0] = in[0];
        out[1] = 0.0;
    } else {
        out[0] = out[1] = in[0];
    }
}

// Row i gets the next value of the source at column i + offset, where that column
// exists; the last value is repeated once the source is used up.
static void fill_diagonal(double *out, element_kind kind, long rows, long cols, long offset,
                          const diagonal_source *source) {
    int width = doubles_per_element(kind), source_width = doubles_per_element(source->kind);
    long next = 0;
    for (long i = offset < 0 ? -offset : 0; i < rows && i + offset < cols; i++) {
        store_element(out + (i * cols + i + offset) * width, kind, source->elements + next * source_width,
                      source->kind);
        if (next < source->count - 1) next++;
    }
}

void builtin_diag3(header *first) {
    header *values[3];
    if (!resolve_three(first, values)) return;
    long rows, cols, offset;
    diagonal_source source;
    if (!size_argument(values[0], 0, &rows, &cols) || !diagonal_offset(values[1], &offset) ||
        !diagonal_values(values[2], &source)) {
        report_wrong_arguments("diag");
        return;
    }
    header *result = push_matrix_of_kind(source.kind, rows, cols);
    if (error) return;
    double *out = matrix_elements(result);
    // All-zero bytes are 0.0, the complex 0 and the interval [0, 0].
    memset(out, 0, sizeof(double) * doubles_per_element(source.kind) * rows * cols);
    fill_diagonal(out, source.kind, rows, cols, offset, &source);
    move_result(first, result);
}

// The kind of the matrix that setdiag builds: a real side takes the other side's kind;
// complex and interval values do not mix.
static element_kind combined_kind(element_kind a, element_kind b) {
    if (a == b || b == KIND_REAL) return a;
    if (a == KIND_REAL) return b;
    return KIND_NONE;
}

void builtin_setdiag(header *first) {
    header *values[3];
    if (!resolve_three(first, values)) return;
    header *a = values[0];
    long offset;
    diagonal_source source;
    element_kind a_kind = kind_of(a);
    if (a_kind == KIND_NONE || !diagonal_offset(values[1], &offset) || !diagonal_values(values[2], &source)) {
        report_wrong_arguments("setdiag");
        return;
    }
    element_kind kind = combined_kind(a_kind, source.kind);
    if (kind == KIND_NONE) {
        report_wrong_arguments("setdiag");
        return;
    }
    long rows, cols;
    double *elements;
    value_shape(a, &rows, &cols, &elements);
    header *result = push_matrix_of_kind(kind, rows, cols);
    if (error) return;
    double *out = matrix_elements(result);
    int width = doubles_per_element(kind), a_width = doubles_per_element(a_kind);
    for (long k = 0, count = rows * cols; k < count; k++)
        store_element(out + k * width, kind, elements + k * a_width, a_kind);
    fill_diagonal(out, kind, rows, cols, offset, &source);
    move_result(first, result);
}
