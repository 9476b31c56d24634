// session/reductions.cpp — the row-wise reductions sum, prod, cumsum, cumprod,
// max, min and extrema, and any over a whole value.
#include <cmath>
#include <cstdint>
#include "core/interval.h"
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"
#include "core/operators.h"
#include "session/general_builtins.h"

// The element kinds that a reduction accepts, as bits of kind_bit.
static unsigned kind_bit(element_kind kind) { return 1u << kind; }
const unsigned REALS = 1u << KIND_REAL, COMPLEXES = 1u << KIND_COMPLEX, INTERVALS = 1u << KIND_INTERVAL;

// The operand of a reduction: resolved, its kind one of kinds, else error 26.
struct reduction_operand {
    header *value;
    element_kind kind;
    long rows, cols;
    const double *x;
};

static bool reduction_argument(header *first, const char *name, unsigned kinds, reduction_operand *a) {
    a->value = resolve_value(first);
    if (error) return false;
    a->kind = kind_of(a->value);
    if (a->kind == KIND_NONE || !(kinds & kind_bit(a->kind))) {
        report_wrong_arguments(name);
        return false;
    }
    double *x;
    value_shape(a->value, &a->rows, &a->cols, &x);
    a->x = x;
    return true;
}

// A rows x cols result of the operand's kind and its first element.
static header *push_reduction_result(const reduction_operand &a, long rows, long cols, double **r) {
    header *result = push_matrix_of_kind(a.kind, rows, cols);
    *r = error ? nullptr : matrix_elements(result);
    return result;
}

// --- folds over one row ------------------------------------------------------------
// Each folds a row of n elements from its first element on; an empty row gives the
// fold's neutral element. Complex and interval elements go through their element rules.

typedef void (*pair_rule)(const double *a, const double *b, double *r);

// Folds a row of pairs (complex or interval elements) with rule. With stride 0 the
// fold runs in r itself; with stride 2 every partial result is kept, so that
// element j of r is the fold of the first j + 1 elements. An empty row gives one
// neutral entry.
static void fold_pairs(pair_rule rule, const double *x, long n, double neutral_re, double neutral_im, double *r,
                       long stride) {
    if (n == 0) {
        r[0] = neutral_re;
        r[1] = neutral_im;
        return;
    }
    r[0] = x[0];
    r[1] = x[1];
    for (long j = 1; j < n; j++) rule(r + stride * (j - 1), x + 2 * j, r + stride * j);
}

static double real_row_sum(const double *x, long n) {
    if (n == 0) return 0;
    double s = x[0];
    for (long j = 1; j < n; j++) s += x[j];
    return s;
}

static double real_row_product(const double *x, long n) {
    if (n == 0) return 1;
    double p = x[0];
    for (long j = 1; j < n; j++) p *= x[j];
    return p;
}

// The sum or product of every row, one entry per row.
static void reduce_rows(header *first, const char *name, unsigned kinds, bool product) {
    reduction_operand a;
    if (!reduction_argument(first, name, kinds, &a)) return;
    double *r;
    header *result = push_reduction_result(a, a.rows, 1, &r);
    if (error) return;
    int width = doubles_per_element(a.kind);
    for (long i = 0; i < a.rows; i++) {
        const double *row = a.x + i * a.cols * width;
        if (a.kind == KIND_REAL) r[i] = product ? real_row_product(row, a.cols) : real_row_sum(row, a.cols);
        else if (a.kind == KIND_COMPLEX)
            fold_pairs(product ? complex_multiply : complex_add, row, a.cols, product ? 1 : 0, 0, r + 2 * i, 0);
        else
            fold_pairs(product ? interval_multiply : interval_add, row, a.cols, product ? 1 : 0, product ? 1 : 0,
                       r + 2 * i, 0);
    }
    move_result(first, result);
}

// The running sums or products of every row: A's shape, or one entry per row
// when the rows are empty.
static void accumulate_rows(header *first, const char *name, unsigned kinds, bool product) {
    reduction_operand a;
    if (!reduction_argument(first, name, kinds, &a)) return;
    long out_cols = a.cols == 0 ? 1 : a.cols;
    double *r;
    header *result = push_kind_result(a.kind, !is_matrix_type(a.value->type), a.rows, out_cols, &r);
    if (error) return;
    int width = doubles_per_element(a.kind);
    for (long i = 0; i < a.rows; i++) {
        const double *row = a.x + i * a.cols * width;
        double *out = r + i * out_cols * width;
        if (a.kind == KIND_REAL) {
            if (a.cols == 0) out[0] = product ? 1 : 0;
            else out[0] = row[0];
            for (long j = 1; j < a.cols; j++) out[j] = product ? out[j - 1] * row[j] : out[j - 1] + row[j];
        } else if (a.kind == KIND_COMPLEX) {
            fold_pairs(product ? complex_multiply : complex_add, row, a.cols, product ? 1 : 0, 0, out, 2);
        } else {
            fold_pairs(interval_multiply, row, a.cols, 1, 1, out, 2);
        }
    }
    move_result(first, result);
}

void builtin_sum(header *first) { reduce_rows(first, "sum", REALS | COMPLEXES | INTERVALS, false); }
void builtin_prod(header *first) { reduce_rows(first, "prod", REALS | COMPLEXES | INTERVALS, true); }
void builtin_cumsum(header *first) { accumulate_rows(first, "cumsum", REALS | COMPLEXES, false); }
void builtin_cumprod(header *first) { accumulate_rows(first, "cumprod", REALS | COMPLEXES | INTERVALS, true); }

// --- largest and smallest elements --------------------------------------------------

// The largest (or smallest) element of every row. A real element replaces the
// current one only when it is greater (smaller), so a leading NaN stays; interval
// rows fold with the interval maximum (minimum), which encloses the extreme of any
// choice of points. An empty row gives -inf for max and +inf for min, the values
// that every element replaces.
static void row_extremes(header *first, const char *name, bool largest) {
    reduction_operand a;
    if (!reduction_argument(first, name, REALS | INTERVALS, &a)) return;
    double *r;
    header *result = push_reduction_result(a, a.rows, 1, &r);
    if (error) return;
    double none = largest ? -INFINITY : INFINITY;
    for (long i = 0; i < a.rows; i++) {
        if (a.kind == KIND_INTERVAL) {
            fold_pairs(largest ? interval_max : interval_min, a.x + 2 * i * a.cols, a.cols, none, none, r + 2 * i, 0);
            continue;
        }
        const double *row = a.x + i * a.cols;
        double m = a.cols ? row[0] : none;
        if (largest) {
            for (long j = 1; j < a.cols; j++)
                if (row[j] > m) m = row[j];
        } else {
            for (long j = 1; j < a.cols; j++)
                if (row[j] < m) m = row[j];
        }
        r[i] = m;
    }
    move_result(first, result);
}

void builtin_max1(header *first) { row_extremes(first, "max", true); }
void builtin_min1(header *first) { row_extremes(first, "min", false); }

// Per row: the minimum, its column (from 1, first occurrence), the maximum, its
// column. An empty row has neither: [inf, 0, -inf, 0].
void builtin_extrema(header *first) {
    reduction_operand a;
    if (!reduction_argument(first, "extrema", REALS, &a)) return;
    double *r;
    header *result = push_reduction_result(a, a.rows, 4, &r);
    if (error) return;
    for (long i = 0; i < a.rows; i++, r += 4) {
        if (a.cols == 0) {
            r[0] = INFINITY;
            r[1] = 0;
            r[2] = -INFINITY;
            r[3] = 0;
            continue;
        }
        double minimum, maximum;
        int32_t min_position, max_position;
        vector_extremes(a.x + i * a.cols, a.cols, &minimum, &maximum, &min_position, &max_position);
        r[0] = minimum;
        r[1] = min_position + 1.0;
        r[2] = maximum;
        r[3] = max_position + 1.0;
    }
    move_result(first, result);
}

// 1 when any element (any part of a complex element) is not 0; a NaN is not 0.
void builtin_any(header *first) {
    reduction_operand a;
    if (!reduction_argument(first, "any", REALS | COMPLEXES, &a)) return;
    long doubles = a.rows * a.cols * doubles_per_element(a.kind);
    bool found = false;
    for (long k = 0; k < doubles && !found; k++) found = a.x[k] != 0;
    return_real(first, found ? 1 : 0);
}
