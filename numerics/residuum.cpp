// numerics/residuum.cpp — the residual A.X - B of real, complex and interval
// matrices with every entry computed exactly and rounded once.
#include "numerics/accumulator.h"
#include "numerics/exact_sums.h"

// Entry (i, k) into the accumulators, which start at -B(i, k): d doubles per
// element (1 real, 2 complex or interval), A with n columns, X with p columns.
static void residual_entry(int kind, const double *a_row, const double *x, const double *b, int n, int p, int k) {
    const int d = kind == T_REAL ? 1 : 2;
    // The accumulators are shared globals: accu_a takes the real part or lower bound, accu_b the
    // imaginary part or upper bound. The caller must read them before the next entry is computed.
    long_set_zero(&accu_a);
    long_set_zero(&accu_b);
    run_exact(&accu_a, &accu_b, [&](auto &adder) {
        // Negating an interval swaps its bounds: -[2, 5] is [-5, -2].
        if (kind == T_INTERVAL) {  // the lower bound starts at -upper(B), the upper at -lower(B)
            if (int s = adder.add_double(0, b[1], true)) return s;
            if (int s = adder.add_double(1, b[0], true)) return s;
        } else {
            if (int s = adder.add_double(0, b[0], true)) return s;
            if (kind == T_COMPLEX)
                if (int s = adder.add_double(1, b[1], true)) return s;
        }
        for (int j = 0; j < n; j++) {
            // u walks along the row of A and v down column k of X, which is stored by rows. The
            // cast keeps the index product from overflowing int.
            const double *u = a_row + d * j, *v = x + d * (static_cast<long>(j) * p + k);
            int s;
            if (kind == T_REAL) {
                s = adder.add_product(0, u[0], v[0], false);
            } else if (kind == T_COMPLEX) {
                s = adder.add_product(0, u[0], v[0], false);
                // The real part is u0 v0 - u1 v1, hence the negated product. Each step runs only
                // while s is zero, so the first failure is the status returned.
                if (!s) s = adder.add_product(0, u[1], v[1], true);
                if (!s) s = adder.add_product(1, u[0], v[1], false);
                if (!s) s = adder.add_product(1, u[1], v[0], false);
            } else {
                s = interval_product_into(adder, u[0], u[1], v[0], v[1]);
            }
            if (s) return s;
        }
        return exact_ok;
    });
}

void builtin_residuum(header *first) {
    header *a = first, *x = next_entry(first), *b = next_entry(x);
    fetch_triple(&a, &x, &b);
    if (error) return;
    int kind = accu_kind_of(a->type);
    // The three kinds must agree because one element size d is used for all the arrays.
    if (kind < 0 || accu_kind_of(x->type) != kind || accu_kind_of(b->type) != kind) {
        report_error(1, "Wrong argument for residuum!\n\n");
        return;
    }
    int m, n, x_rows, p, b_rows, b_cols;
    double *a_data, *x_data, *b_data;
    matrix_parts(a, &m, &n, &a_data);
    matrix_parts(x, &x_rows, &p, &x_data);
    matrix_parts(b, &b_rows, &b_cols, &b_data);
    // A 1 x 1 B is subtracted from every entry of the product, whatever its size.
    bool b_scalar = b_rows == 1 && b_cols == 1;
    if (x_rows != n || (!b_scalar && (b_rows != m || b_cols != p))) {
        report_error(1, "Wrong matris size for residuum.\n\n");
        return;
    }
    header *result = kind == T_REAL ? push_matrix(m, p, "") : kind == T_COMPLEX ? push_cmatrix(m, p, "")
                                                                                 : push_imatrix(m, p, "");
    if (error) return;
    const int d = kind == T_REAL ? 1 : 2;
    double *out = matrix_elements(result);
    for (int i = 0; i < m; i++)
        for (int k = 0; k < p; k++) {
            const double *bik = b_scalar ? b_data : b_data + d * (static_cast<long>(i) * p + k);
            residual_entry(kind, a_data + d * static_cast<long>(i) * n, x_data, bik, n, p, k);
            // A failed entry ends the whole computation before its accumulators are read, and the
            // result is not moved into place.
            if (error) return;
            double *e = out + d * (static_cast<long>(i) * p + k);
            // The only rounding of the entry happens here. With A = [1, 1e17], X = [1; 1] and B =
            // 1e17 the result is 1, where summing in doubles from -1e17 would lose the 1 and give
            // 0.
            e[0] = long_to_double(&accu_a);
            if (d == 2) e[1] = long_to_double(&accu_b);
        }
    move_result(first, result);
}
