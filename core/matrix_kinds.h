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

// Doubles per element: a complex number and an interval take two.
inline int doubles_per_element(element_kind kind) { return kind == KIND_REAL ? 1 : 2; }

// An unnamed rows x cols matrix of the kind (the error placeholder when it does not fit).
inline header *push_matrix_of_kind(element_kind kind, long rows, long cols) {
    if (kind == KIND_COMPLEX) return push_cmatrix(rows, cols, "");
    if (kind == KIND_INTERVAL) return push_imatrix(rows, cols, "");
    return push_matrix(rows, cols, "");
}
