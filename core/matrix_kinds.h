// core/matrix_kinds.h — shapes of resolved values and the matrix of each element kind,
// shared by the whole-matrix operations.
#pragma once
#include "core/engine.h"

// Shape and elements of a resolved numeric value (the caller has checked its kind),
// in the long counts the operations compute with; a scalar counts as 1 x 1.
inline void value_shape(header *v, long *rows, long *cols, double **elements) {
    int r, c;
    matrix_parts(v, &r, &c, elements);
    *rows = r;
    *cols = c;
}

// An unnamed rows x cols matrix of the kind (the error placeholder when it does not fit).
inline header *push_matrix_of_kind(element_kind kind, long rows, long cols) {
    double *elements;
    return push_kind_result(kind, false, rows, cols, &elements);
}
