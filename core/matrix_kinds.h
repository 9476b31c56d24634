// core/matrix_kinds.h — shapes of resolved values and the matrix of each element kind,
// shared by the whole-matrix operations.
#pragma once
#include "core/engine.h"

inline bool is_matrix_type(int type) { return type == T_MATRIX || type == T_CMATRIX || type == T_IMATRIX; }

// Shape and elements of a resolved numeric value; a scalar counts as 1 x 1.
inline void value_shape(header *v, long *rows, long *cols, double **elements) {
    if (is_matrix_type(v->type)) {
        *rows = matrix_dims(v)->rows;
        *cols = matrix_dims(v)->cols;
        *elements = matrix_elements(v);
    } else {
        *rows = *cols = 1;
        *elements = real_data(v);
    }
}

// An unnamed rows x cols matrix of the kind (the error placeholder when it does not fit).
inline header *push_matrix_of_kind(element_kind kind, long rows, long cols) {
    double *elements;
    return push_kind_result(kind, false, rows, cols, &elements);
}
