// core/matrix_kinds.h — element kinds of resolved values and the matrix of each kind,
// shared by the whole-matrix operations.
#pragma once
#include "core/memory.h"

enum value_kind { VALUE_NONE = 0, VALUE_REAL = 1, VALUE_COMPLEX = 2, VALUE_INTERVAL = 3 };

inline value_kind value_kind_of(const header *v) {
    switch (v->type) {
    case T_REAL:
    case T_MATRIX:
        return VALUE_REAL;
    case T_COMPLEX:
    case T_CMATRIX:
        return VALUE_COMPLEX;
    case T_INTERVAL:
    case T_IMATRIX:
        return VALUE_INTERVAL;
    default:
        return VALUE_NONE;
    }
}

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
inline int doubles_per_element(value_kind kind) { return kind == VALUE_REAL ? 1 : 2; }

// An unnamed rows x cols matrix of the kind (the error placeholder when it does not fit).
inline header *push_matrix_of_kind(value_kind kind, long rows, long cols) {
    if (kind == VALUE_COMPLEX) return push_cmatrix(rows, cols, "");
    if (kind == VALUE_INTERVAL) return push_imatrix(rows, cols, "");
    return push_matrix(rows, cols, "");
}
