// core/transpose_range.cpp — the postfix transpose p' and the ranges a:b and a:s:b.
#include <cmath>
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"
#include "session/session.h"

void transpose_value(header *p) {
    header *v = resolve_value(p);
    if (error) return;
    element_kind kind = kind_of(v);
    if (kind == KIND_NONE) {
        report_error(24, "' not defined for this value!\n");
        return;
    }
    if (!is_matrix_type(v->type)) {
        // A scalar is its own transpose; it is copied without its name, because the
        // resolved value may be a variable.
        header *result = push_scalar_of_kind(kind, real_data(v));
        if (error) return;
        move_result(p, result);
        return;
    }
    long rows = matrix_dims(v)->rows, cols = matrix_dims(v)->cols;
    header *result = push_matrix_of_kind(kind, cols, rows);
    if (error) return;
    int width = doubles_per_element(kind);
    const double *source = matrix_elements(v);
    double *target = matrix_elements(result);
    for (long i = 0; i < rows; i++)
        for (long j = 0; j < cols; j++)
            for (int w = 0; w < width; w++) target[(j * rows + i) * width + w] = source[(i * cols + j) * width + w];
    move_result(p, result);
}

void make_range(header *start, header *step, header *end) {
    header *vs = resolve_value(start);
    if (error) return;
    header *vd = resolve_value(step);
    if (error) return;
    header *ve = resolve_value(end);
    if (error) return;
    if (vs->type != T_REAL || vd->type != T_REAL || ve->type != T_REAL) {
        report_error(15, "The : allows only real arguments!\n");
        return;
    }
    double s = real_data(vs)[0], d = real_data(vd)[0], e = real_data(ve)[0];
    if (d == 0) {
        report_error(401, "A step size of 0 is not allowed in : \n");
        return;
    }
    double q = std::fabs(e - s) / std::fabs(d) + 1 + epsilon;
    if (std::isnan(q)) {  // a NaN operand, or infinities that leave no count
        report_error(15, "The : allows only real arguments!\n");
        return;
    }
    if (q > 2147483647.0) {
        report_error(402, "A vector can only have %d elements\n", 2147483647);
        return;
    }
    long n = q < 0 ? 0 : static_cast<long>(std::floor(q));  // a negative tolerance may take q below 0
    if ((e > s && d < 0) || (e < s && d > 0)) n = 0;
    header *result = push_matrix(1, n, "");
    if (error) return;
    double *x = matrix_elements(result);
    double value = s;
    for (long k = 0; k < n; k++) {
        x[k] = value;
        value += d;  // each element is the previous one plus d: rounding accumulates
    }
    move_result(start, result);
}
