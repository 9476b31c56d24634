// core/band_product.cpp — bandmult and symmult: matrix products that skip the
// terms with a zero factor, symmult summing only the upper triangle.
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"

// One element of a real or complex matrix as a complex number.
struct complex_value {
    double re, im;
};

static complex_value element_at(const double *elements, bool complex, long index) {
    if (complex) return {elements[2 * index], elements[2 * index + 1]};
    return {elements[index], 0.0};
}

static bool is_zero(complex_value z) { return z.re == 0 && z.im == 0; }

// Row i of c = a.b over the columns j >= from, summed over k in increasing order
// from +0.0 and only over the terms whose factors are both non-zero (so a zero
// beside an infinity or a NaN adds nothing). a is n x m, b is m x p.
static void real_row(const double *a, const double *b, double *c, long i, long m, long p, long from) {
    double *row = c + i * p;
    for (long j = from; j < p; j++) row[j] = 0.0;
    for (long k = 0; k < m; k++) {
        double aik = a[i * m + k];
        if (aik == 0) continue;
        const double *bk = b + k * p;
        for (long j = from; j < p; j++)
            if (bk[j] != 0) row[j] += aik * bk[j];
    }
}

static void complex_row(const double *a, bool a_complex, const double *b, bool b_complex, double *c, long i, long m,
                        long p, long from) {
    double *row = c + 2 * i * p;
    for (long j = from; j < p; j++) row[2 * j] = row[2 * j + 1] = 0.0;
    for (long k = 0; k < m; k++) {
        complex_value x = element_at(a, a_complex, i * m + k);
        if (is_zero(x)) continue;
        for (long j = from; j < p; j++) {
            complex_value y = element_at(b, b_complex, k * p + j);
            if (is_zero(y)) continue;
            row[2 * j] += x.re * y.re - x.im * y.im;
            row[2 * j + 1] += x.re * y.im + x.im * y.re;
        }
    }
}

struct band_operands {
    header *a, *b;
    long n, m, p;  // a is n x m, b is m x p
    bool a_complex, b_complex;
};

// Resolves and checks the two matrix operands; false after an error.
static bool fetch_band_operands(header *first, band_operands *o) {
    header *second = next_entry(first);
    if (!second) {
        report_error(26, "Wrong argument\n");
        return false;
    }
    o->a = resolve_value(first);
    if (error) return false;
    o->b = resolve_value(second);
    if (error) return false;
    int ta = o->a->type, tb = o->b->type;
    if ((ta != T_MATRIX && ta != T_CMATRIX) || (tb != T_MATRIX && tb != T_CMATRIX)) {
        report_error(26, "Wrong argument\n");
        return false;
    }
    o->n = matrix_dims(o->a)->rows;
    o->m = matrix_dims(o->a)->cols;
    o->p = matrix_dims(o->b)->cols;
    if (o->m != matrix_dims(o->b)->rows) {
        report_error(8, "Cannot multiply these!\n");
        return false;
    }
    o->a_complex = ta == T_CMATRIX;
    o->b_complex = tb == T_CMATRIX;
    return true;
}

static header *push_band_result(const band_operands &o) {
    return push_matrix_of_kind(o.a_complex || o.b_complex ? KIND_COMPLEX : KIND_REAL, o.n, o.p);
}

// Row i of the product from column `from` on, into the result entry.
static void product_row(const band_operands &o, header *result, long i, long from) {
    const double *x = matrix_elements(o.a), *y = matrix_elements(o.b);
    double *z = matrix_elements(result);
    if (result->type == T_MATRIX) real_row(x, y, z, i, o.m, o.p, from);
    else complex_row(x, o.a_complex, y, o.b_complex, z, i, o.m, o.p, from);
}

void builtin_bandmult(header *first) {
    band_operands o;
    if (!fetch_band_operands(first, &o)) return;
    header *result = push_band_result(o);
    if (error) return;
    for (long i = 0; i < o.n; i++) product_row(o, result, i, 0);
    move_result(first, result);
}

// Sums only the upper triangle and mirrors it, the complex mirror image being the
// conjugate (so a diagonal element keeps the conjugate of its sum). A product that
// is not square has no mirror image: it is computed in full, as bandmult does.
void builtin_symmult(header *first) {
    band_operands o;
    if (!fetch_band_operands(first, &o)) return;
    header *result = push_band_result(o);
    if (error) return;
    bool square = o.n == o.p;
    double *z = matrix_elements(result);
    for (long i = 0; i < o.n; i++) {
        product_row(o, result, i, square ? i : 0);
        if (!square) continue;
        for (long j = i; j < o.p; j++) {
            if (result->type == T_MATRIX) {
                z[j * o.p + i] = z[i * o.p + j];
            } else {
                z[2 * (j * o.p + i)] = z[2 * (i * o.p + j)];
                z[2 * (j * o.p + i) + 1] = -z[2 * (i * o.p + j) + 1];
            }
        }
    }
    move_result(first, result);
}
