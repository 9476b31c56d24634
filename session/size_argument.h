// session/size_argument.h — reading the [rows, cols] size vector that the
// construction builtins take.
#pragma once
#include <cmath>
#include "core/memory.h"

// Rows and columns from the first two doubles of a size vector; both must lie in
// lowest ... 2147483647 (a NaN never does) and are truncated.
inline bool size_from_pair(const double *pair, double lowest, long *rows, long *cols) {
    for (int k = 0; k < 2; k++)
        if (!(pair[k] >= lowest && pair[k] <= 2147483647.0)) return false;
    *rows = static_cast<long>(std::trunc(pair[0]));
    *cols = static_cast<long>(std::trunc(pair[1]));
    return true;
}

// A resolved size argument: exactly a 1x2 real matrix.
inline bool size_argument(header *value, double lowest, long *rows, long *cols) {
    if (value->type != T_MATRIX || matrix_dims(value)->rows != 1 || matrix_dims(value)->cols != 2) return false;
    return size_from_pair(matrix_elements(value), lowest, rows, cols);
}
