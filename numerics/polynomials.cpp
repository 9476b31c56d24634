// numerics/polynomials.cpp — evaluation, sum, product, division, construction
// from roots and truncation of polynomials with real, complex or interval
// coefficients in ascending order.
#include <cmath>
#include <cstring>
#include "core/interval.h"
#include "core/operators.h"
#include "numerics/polynomials.h"
#include "session/session.h"

// Works on polynomials stored as rows of coefficients, the one at index i belonging to x^i, with
// one double per real element and two per complex or interval element. Each builtin resolves and
// checks its arguments, pushes room for the result, fills it and hands it over with move_result or
// move_results. The sum, product, division, evaluation and construction from roots run the same
// loops for each kind they accept, through the function table that ops_of picks. Failures travel
// through the global error, so it or a null pointer is tested before pushed elements are written.
static const element_ops real_ops = {real_add, real_subtract, real_multiply, real_divide};
static const element_ops complex_ops = {complex_add, complex_subtract, complex_multiply, complex_divide};
static const element_ops interval_ops = {interval_add, interval_subtract, interval_multiply, interval_divide};

const element_ops *ops_of(element_kind kind) {
    if (kind == KIND_COMPLEX) return &complex_ops;
    if (kind == KIND_INTERVAL) return &interval_ops;
    return &real_ops;
}

void report_wrong_argument() { report_error(26, "Wrong argument\n"); }

bool row_argument(header *value, coefficient_row *row) {
    row->kind = kind_of(value);
    int rows;
    if (row->kind != KIND_NONE) matrix_parts(value, &rows, &row->n, &row->c);
    // KIND_NONE must be tested before rows, which is not set in that case.
    if (row->kind == KIND_NONE || error || rows != 1 || row->n < 1) {
        report_wrong_argument();
        return false;
    }
    return true;
}

// The two resolved arguments at first as rows of one common kind.
static bool two_rows(header *first, coefficient_row *p, coefficient_row *q) {
    header *a = first, *b = next_entry(first);
    fetch_pair(&a, &b);
    if (error) return false;
    // A bad first argument stops here, leaving q unset and giving only one report.
    return row_argument(a, p) && row_argument(b, q);
}

// A new row of the kind with n elements (unnamed); null on overflow.
static double *push_row(element_kind kind, int n, header **h) {
    double *elements;
    *h = push_kind_result(kind, false, 1, n, &elements);
    return elements;
}

header *push_values_at(header *x_value, element_kind kind, double **x, long *count, double **r) {
    int rows, cols;
    matrix_parts(x_value, &rows, &cols, x);
    // Points of another kind are refused because the evaluation steps through both arrays with one
    // element size.
    if (error || kind_of(x_value) != kind) {
        report_wrong_argument();
        return nullptr;
    }
    *count = static_cast<long>(rows) * cols;
    header *result = push_kind_result(kind, !is_matrix_type(x_value->type), rows, cols, r);
    return error ? nullptr : result;
}

void builtin_polyval(header *first) {
    header *p_value = first, *x_value = next_entry(first);
    fetch_pair(&p_value, &x_value);
    if (error) return;
    coefficient_row p;
    if (!row_argument(p_value, &p)) return;
    element_kind kind = p.kind;
    double *x, *r;
    long count;
    header *result = push_values_at(x_value, kind, &x, &count, &r);
    if (!result) return;
    const element_ops *ops = ops_of(kind);
    int d = doubles_per_element(kind);
    for (long k = 0; k < count; k++) {  // Horner: a = x a + p_i
        const double *xk = x + d * k;
        // Starts from the highest coefficient. The second double is read only for two-double
        // kinds, since for a real row it would lie past the end.
        double a[2] = {p.c[d * (p.n - 1)], d == 2 ? p.c[d * (p.n - 1) + 1] : 0.0};
        for (int i = p.n - 2; i >= 0; i--) {
            // The result overwrites the operand a, so every multiply and add in the tables must
            // cope with r aliasing an input. With p = [1, 2, 3] and x = 2, a goes 3, then 3*2+2 =
            // 8, then 8*2+1 = 17.
            ops->multiply(xk, a, a);
            ops->add(a, p.c + d * i, a);
        }
        memcpy(r + d * k, a, sizeof(double) * d);
    }
    move_result(first, result);
}

void builtin_polyadd(header *first) {
    coefficient_row p, q;
    if (!two_rows(first, &p, &q)) return;
    const coefficient_row &longer = p.n >= q.n ? p : q;
    int n = longer.n, shorter = p.n >= q.n ? q.n : p.n, d = doubles_per_element(p.kind);
    header *result;
    double *r = push_row(p.kind, n, &result);
    if (!r) return;
    const element_ops *ops = ops_of(p.kind);
    for (int i = 0; i < shorter; i++) ops->add(p.c + d * i, q.c + d * i, r + d * i);
    // Above the shorter row only the longer one contributes, so its tail is copied; equal lengths
    // copy nothing. Cancelled leading terms stay: [1, 2] + [1, -2] gives [2, 0].
    memcpy(r + d * shorter, longer.c + d * shorter, sizeof(double) * d * (n - shorter));
    move_result(first, result);
}

void builtin_polymult(header *first) {
    coefficient_row p, q;
    if (!two_rows(first, &p, &q)) return;
    int n = p.n + q.n - 1, d = doubles_per_element(p.kind);
    header *result;
    double *r = push_row(p.kind, n, &result);
    if (!r) return;
    const element_ops *ops = ops_of(p.kind);
    // The products with p's constant term initialise the first q.n elements, so the new row needs
    // no clearing.
    for (int j = 0; j < q.n; j++) ops->multiply(p.c, q.c + d * j, r + d * j);
    for (int i = 1; i < p.n; i++) {
        for (int j = 0; j < q.n - 1; j++) {
            double t[2];
            ops->multiply(p.c + d * i, q.c + d * j, t);
            ops->add(r + d * (i + j), t, r + d * (i + j));
        }
        // For each i this position has not been written yet, so the product is stored instead of
        // added. For [1, 2] times [3, 4], r starts as 3, 4; then r[1] = 4+6 = 10 and r[2] = 8.
        ops->multiply(p.c + d * i, q.c + d * (q.n - 1), r + d * (i + q.n - 1));
    }
    move_result(first, result);
}

static bool is_zero_divisor(element_kind kind, const double *c) {
    if (kind == KIND_REAL) return c[0] == 0.0;
    if (kind == KIND_COMPLEX) return c[0] == 0.0 && c[1] == 0.0;
    // An interval counts as zero as soon as it contains 0, end points included: [-1, 2] and [0, 3]
    // both do.
    return c[0] <= 0.0 && c[1] >= 0.0;
}

void builtin_polydiv(header *first) {
    coefficient_row p, q;
    if (!two_rows(first, &p, &q)) return;
    int n = p.n, m = q.n, d = doubles_per_element(p.kind);
    if (n < m) {  // quotient 0, remainder p
        // The quotient is a plain real 0 whatever the kind of p. It is pushed before the remainder
        // because move_results is given the first of the two.
        header *quotient = push_real(0.0, "");
        if (error) return;
        header *remainder;
        double *r = push_row(p.kind, n, &remainder);
        if (!r) return;
        memcpy(r, p.c, sizeof(double) * d * n);
        move_results(first, quotient);
        return;
    }
    header *quotient, *remainder;
    double *qt = push_row(p.kind, n - m + 1, &quotient);
    if (!qt) return;
    // The remainder keeps m elements, one more than its degree needs; the top one holds what the
    // last subtraction left of the leading term.
    double *r = push_row(p.kind, m, &remainder);
    if (!r) return;
    long bytes = static_cast<long>(sizeof(double)) * d * n;
    if (bytes > ramend - newram) {
        report_error(190, "Out of memory!\n");
        return;
    }
    // The working copy of p lies in the free space from newram on without being reserved, so
    // nothing may be pushed until the remainder has been copied out of it.
    double *w = reinterpret_cast<double *>(newram);
    memcpy(w, p.c, bytes);
    const double *c = q.c + d * (m - 1);
    if (is_zero_divisor(p.kind, c)) {
        report_wrong_argument();
        return;
    }
    const element_ops *ops = ops_of(p.kind);
    // Long division from the top: g cancels the element at m-1+i, and g times q is subtracted from
    // the m elements starting at i. For [-1, 0, 1] by [1, 1], g is 1 and then -1, giving quotient
    // [-1, 1] and remainder [0, 0].
    for (int i = n - m; i >= 0; i--) {
        double g[2];
        ops->divide(w + d * (m - 1 + i), c, g);
        if (error) return;
        memcpy(qt + d * i, g, sizeof(double) * d);
        for (int j = 0; j < m; j++) {
            double t[2];
            ops->multiply(g, q.c + d * j, t);
            ops->subtract(w + d * (i + j), t, w + d * (i + j));
        }
    }
    // After the step with i = 0, the lowest m elements of w are the remainder.
    memcpy(r, w, sizeof(double) * d * m);
    move_results(first, quotient);
}

void builtin_polycons(header *first) {
    header *z_value = resolve_value(first);
    if (error) return;
    coefficient_row z;
    if (!row_argument(z_value, &z)) return;
    if (z.kind == KIND_INTERVAL) {
        report_wrong_argument();
        return;
    }
    int d = doubles_per_element(z.kind);
    header *result;
    double *c = push_row(z.kind, z.n + 1, &result);
    if (!c) return;
    const element_ops *ops = ops_of(z.kind);
    // c starts as t - z_0; each further root multiplies it by t - x.
    for (int k = 0; k < d; k++) c[k] = -z.c[k];
    // The leading coefficient is 1; for complex rows index d is its real part and index 3 its
    // imaginary part.
    c[d] = 1.0;
    if (d == 2) c[3] = 0.0;
    for (int a = 1; a < z.n; a++) {
        double minus_x[2] = {-z.c[d * a], d == 2 ? -z.c[d * a + 1] : 0.0};
        c[d * (a + 1)] = 1.0;
        if (d == 2) c[d * (a + 1) + 1] = 0.0;
        // Runs downwards so that c[i-1] still holds its value from before this root. Roots 1 and
        // 2: [-1, 1] becomes 1 at the top, then -2*1-1 = -3, then -2*-1 = 2, which is 2 - 3t +
        // t^2.
        for (int i = a; i >= 1; i--) {
            double t[2];
            ops->multiply(minus_x, c + d * i, t);
            ops->add(t, c + d * (i - 1), c + d * i);
        }
        ops->multiply(minus_x, c, c);
    }
    move_result(first, result);
}

void builtin_polytrunc(header *first) {
    header *p = resolve_value(first);
    if (error) return;
    // Scalars are refused here, unlike a matrix with a single element.
    if ((p->type != T_MATRIX && p->type != T_CMATRIX) || matrix_dims(p)->rows != 1) {
        report_wrong_argument();
        return;
    }
    bool complex = p->type == T_CMATRIX;
    int n = matrix_dims(p)->cols, d = complex ? 2 : 1;
    const double *c = matrix_elements(p);
    int keep = n;
    // Only the run of near-zero coefficients at the top is dropped: [1, 0, 2, 0] keeps three. The
    // comparison with epsilon is absolute, and a NaN fails it and so ends the run.
    while (keep > 0) {
        const double *top = c + d * (keep - 1);
        bool near_zero = complex ? std::fabs(top[0]) <= epsilon && std::fabs(top[1]) <= epsilon
                                 : std::fabs(top[0]) <= epsilon;
        if (!near_zero) break;
        keep--;
    }
    header *result;
    // If nothing is left the result is a scalar zero of the same kind, not an empty row.
    if (keep == 0) {
        result = complex ? push_complex(0.0, 0.0, "") : push_real(0.0, "");
        if (error) return;
    } else {
        double *r = push_row(complex ? KIND_COMPLEX : KIND_REAL, keep, &result);
        if (!r) return;
        memcpy(r, c, sizeof(double) * d * keep);
    }
    move_result(first, result);
}
