// numerics/interpolation.cpp — Newton interpolation: divided differences, their
// evaluation, and their expansion into ordinary coefficients.
#include <cstring>
#include "core/interval.h"
#include "numerics/polynomials.h"

// The first two values as rows of one kind and equal length.
static bool equal_rows(header **values, coefficient_row *rows) {
    for (int i = 0; i < 2; i++)
        if (!row_argument(values[i], rows + i)) return false;
    if (rows[1].n != rows[0].n) {
        report_wrong_argument();
        return false;
    }
    return true;
}

// The nodes and a second row of the same kind and length from the two arguments
// at first, and the result row of that kind and length pushed, its elements into
// *r; null after the error.
static header *push_row_for_pair(header *first, coefficient_row *rows, double **r) {
    header *values[2] = {first, next_entry(first)};
    fetch_pair(&values[0], &values[1]);
    if (error) return nullptr;
    if (!equal_rows(values, rows)) return nullptr;
    header *result = push_kind_result(rows[0].kind, false, 1, rows[0].n, r);
    return error ? nullptr : result;
}

// Whether two nodes coincide; for intervals, d is their difference and the
// message is the interval one.
static bool nodes_coincide(element_kind kind, const double *a, const double *b, const double *d) {
    if (kind == KIND_REAL) return a[0] == b[0];
    if (kind == KIND_COMPLEX) return a[0] == b[0] && a[1] == b[1];
    return d[0] <= 0.0 && d[1] >= 0.0;
}

void builtin_interp(header *first) {
    coefficient_row rows[2];
    double *r;
    header *result = push_row_for_pair(first, rows, &r);
    if (!result) return;
    const coefficient_row &x = rows[0], &y = rows[1];
    int n = x.n, d = doubles_per_element(x.kind);
    memcpy(r, y.c, sizeof(double) * d * n);
    const element_ops *ops = ops_of(x.kind);
    for (int k = 1; k < n; k++)
        for (int i = n - 1; i >= k; i--) {
            double step[2] = {0.0, 0.0}, difference[2];
            ops->subtract(x.c + d * i, x.c + d * (i - k), step);
            if (nodes_coincide(x.kind, x.c + d * i, x.c + d * (i - k), step)) {
                if (x.kind == KIND_INTERVAL) report_error(1, "Interval points coincide\n");
                else report_wrong_argument();
                return;
            }
            ops->subtract(r + d * i, r + d * (i - 1), difference);
            ops->divide(difference, step, r + d * i);
            if (error) return;
        }
    move_result(first, result);
}

void builtin_interpval(header *first) {
    header *values[3] = {first, next_entry(first), nullptr};
    values[2] = next_entry(values[1]);
    fetch_triple(&values[0], &values[1], &values[2]);
    if (error) return;
    coefficient_row rows[2];
    if (!equal_rows(values, rows)) return;
    const coefficient_row &x = rows[0], &dd = rows[1];
    element_kind kind = x.kind;
    double *t, *r;
    long count;
    header *result = push_values_at(values[2], kind, &t, &count, &r);
    if (!result) return;
    int n = x.n, d = doubles_per_element(kind);
    const element_ops *ops = ops_of(kind);
    for (long k = 0; k < count; k++) {  // a = a (t - x_i) + d_i
        const double *tk = t + d * k;
        double a[2] = {dd.c[d * (n - 1)], d == 2 ? dd.c[d * (n - 1) + 1] : 0.0};
        for (int i = n - 2; i >= 0; i--) {
            double offset[2];
            ops->subtract(tk, x.c + d * i, offset);
            ops->multiply(a, offset, a);
            ops->add(a, dd.c + d * i, a);
        }
        memcpy(r + d * k, a, sizeof(double) * d);
    }
    move_result(first, result);
}

// The nested Newton form expanded: r_{n-1} = d_{n-1}; for k = n-2 down to 0,
// r_k = d_k - x_k r_{k+1}, then r_i -= x_k r_{i+1} for i = k+1 ... n-2. Interval
// rows are expanded with interval arithmetic, which gives enclosures.
void builtin_polytrans(header *first) {
    coefficient_row rows[2];
    double *r;
    header *result = push_row_for_pair(first, rows, &r);
    if (!result) return;
    const coefficient_row &x = rows[0], &dd = rows[1];
    int n = x.n, d = doubles_per_element(x.kind);
    const element_ops *ops = ops_of(x.kind);
    memcpy(r + d * (n - 1), dd.c + d * (n - 1), sizeof(double) * d);
    for (int k = n - 2; k >= 0; k--) {
        double t[2];
        ops->multiply(x.c + d * k, r + d * (k + 1), t);
        ops->subtract(dd.c + d * k, t, r + d * k);
        for (int i = k + 1; i <= n - 2; i++) {
            ops->multiply(x.c + d * k, r + d * (i + 1), t);
            ops->subtract(r + d * i, t, r + d * i);
        }
    }
    move_result(first, result);
}
