// core/interval_builtins.cpp — the interval literals ~a~ and ~a,b~, the builtins
// interval, expand, diameter, middle, left, right and intersects, and the
// comparison tolerance builtins.
#include <cmath>
#include <cstring>
#include "core/engine.h"
#include "core/interval.h"
#include "session/session.h"

// Turns reals and interval values on the stack into interval results, reads bounds back out as
// reals, and gets or sets the comparison tolerance. The builtins written out in full follow one
// path: resolve the arguments, check their kinds, push a result, fill it and hand it to
// move_result with first. The error flag is tested after resolving and after pushing, since what a
// failed step returns must not be used. Interval elements lie as pairs of doubles, lower bound
// first, so element k sits at 2 * k and 2 * k + 1.
static bool is_real_kind(const header *h) { return kind_of(h) == KIND_REAL; }
static bool is_interval_kind(const header *h) { return kind_of(h) == KIND_INTERVAL; }

// The scalar flag follows the type, so a 1x1 real matrix stays a matrix. An element 1 becomes [1 -
// 2^-52, 1 + 2^-52], while 0 stays [0, 0].
header *push_widened(header *real_value) {
    int rows, cols;
    double *elements, *out;
    matrix_parts(real_value, &rows, &cols, &elements);
    header *result = push_kind_result(KIND_INTERVAL, real_value->type == T_REAL, rows, cols, &out);
    // The caller gets the entry back even on failure and has to test error itself, as
    // interval_around does.
    if (error) return result;
    long count = static_cast<long>(rows) * cols;
    for (long k = 0; k < count; k++) {
        out[2 * k] = widen_down(elements[k]);
        out[2 * k + 1] = widen_up(elements[k]);
    }
    return result;
}

void interval_around(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    if (!is_real_kind(value) && !is_interval_kind(value)) {
        report_error(1, "Illegal argument for ~a~\n");
        return;
    }
    // An interval that already sits at first is its own result; one resolved elsewhere has to be
    // copied below.
    if (value == first && is_interval_kind(value)) return;
    header *result;
    if (is_interval_kind(value)) {
        // An interval variable is copied unchanged, without its name.
        int rows, cols;
        double *elements, *out;
        matrix_parts(value, &rows, &cols, &elements);
        result = push_kind_result(KIND_INTERVAL, value->type == T_INTERVAL, rows, cols, &out);
        if (error) return;
        memcpy(out, elements, static_cast<size_t>(rows) * cols * 2 * sizeof(double));
    } else {
        result = push_widened(value);
        if (error) return;
    }
    move_result(first, result);
}

// The bounds of ~a,b~: a real and a matrix pair the real with every element,
// two matrices pair their elements.
void builtin_interval(header *first) {
    // The second entry is located before anything is resolved, because resolving may push values
    // above the arguments.
    header *second = next_entry(first);
    header *lower = resolve_value(first);
    if (error) return;
    if (!is_real_kind(lower)) {
        report_error(1, "Illegal argument for ~a,b~\n");
        return;
    }
    header *upper = second ? resolve_value(second) : nullptr;
    if (error) return;
    if (!upper || !is_real_kind(upper)) {
        report_error(1, "Illegal argument for ~\n");
        return;
    }
    int lrows, lcols, urows, ucols;
    double *l, *u;
    matrix_parts(lower, &lrows, &lcols, &l);
    matrix_parts(upper, &urows, &ucols, &u);
    header *result;
    if (lower->type == T_REAL && upper->type == T_REAL) {
        // Equal bounds pass, so ~2,2~ gives [2, 2]. The bounds are taken as given, without the
        // outward widening that ~a~ applies to a real.
        if (*u < *l) {
            report_error(1, "Empty Interval\n");
            return;
        }
        result = push_interval(*l, *u, "");
        if (error) return;
        move_result(first, result);
        return;
    }
    if (lower->type == T_MATRIX && upper->type == T_MATRIX && (lrows != urows || lcols != ucols)) {
        report_error(1, "Matrix dimensions must agree for ~\n");
        return;
    }
    int rows = lower->type == T_MATRIX ? lrows : urows, cols = lower->type == T_MATRIX ? lcols : ucols;
    // A step of 0 rereads the real for each element: 0 paired with the matrix [1, 2, 3] gives [0,
    // 1], [0, 2] and [0, 3].
    long lstep = lower->type == T_MATRIX, ustep = upper->type == T_MATRIX;
    result = push_imatrix(rows, cols, "");
    if (error) return;
    double *out = matrix_elements(result);
    long count = static_cast<long>(rows) * cols;
    for (long k = 0; k < count; k++) {
        double lo = l[k * lstep], hi = u[k * ustep];
        // Leaving here skips move_result, so a partly filled matrix never becomes the result.
        if (hi < lo) {
            report_error(1, "Empty interval\n");
            return;
        }
        out[2 * k] = lo;
        out[2 * k + 1] = hi;
    }
    move_result(first, result);
}

// An interval scaled by d about its centre; a real x becomes [x - d, x + d].
static void expand_element(const double *x, bool interval, double d, double *r) {
    if (interval) {
        // With d = 2, [1, 3] has half 1 and centre 2 and becomes [0, 4], whose upper bound the
        // widening then moves up. A real 5 becomes [3, 7] before widening.
        double half = (x[1] - x[0]) * 0.5, centre = x[0] + half;
        r[0] = widen_down(centre - d * half);
        r[1] = widen_up(centre + d * half);
    } else {
        r[0] = widen_down(*x - d);
        r[1] = widen_up(*x + d);
    }
}

void builtin_expand(header *first) {
    header *second = next_entry(first);
    header *value = resolve_value(first);
    if (error) return;
    header *factor = resolve_value(second);
    if (error) return;
    // The negated test also turns away NaN, for which > 0 is false.
    if (factor->type != T_REAL || !(*real_data(factor) > 0)) {
        report_error(1, "expand by a positiv scalar only!\n");
        return;
    }
    bool interval = is_interval_kind(value);
    if (!interval && !is_real_kind(value)) {
        report_error(26, "Wrong argument\n");
        return;
    }
    double d = *real_data(factor);
    int rows, cols;
    double *elements;
    matrix_parts(value, &rows, &cols, &elements);
    double *out;
    header *result = push_kind_result(KIND_INTERVAL, value->type == T_REAL || value->type == T_INTERVAL, rows, cols, &out);
    if (error) return;
    // The step counts doubles: an interval element takes two, a real one.
    long count = static_cast<long>(rows) * cols, step = interval ? 2 : 1;
    for (long k = 0; k < count; k++) expand_element(elements + k * step, interval, d, out + 2 * k);
    move_result(first, result);
}

// A real x is the point interval [x, x] for the bound builtins.
static void real_zero(const double *, double *r) { *r = 0; }
static void real_itself(const double *x, double *r) { *r = *x; }
// A plain rounded difference without widening: [1, 3] gives 2.
static void bound_diameter(const double *a, double *r) { *r = a[1] - a[0]; }
static void bound_middle(const double *a, double *r) { *r = (a[0] + a[1]) * 0.5; }
static void bound_left(const double *a, double *r) { *r = a[0]; }
static void bound_right(const double *a, double *r) { *r = a[1]; }

// The first function serves real elements, the second interval elements.
void builtin_diameter(header *first) { apply_interval_bounds(real_zero, bound_diameter, first); }
void builtin_middle(header *first) { apply_interval_bounds(real_itself, bound_middle, first); }
void builtin_left(header *first) { apply_interval_bounds(real_itself, bound_left, first); }
void builtin_right(header *first) { apply_interval_bounds(real_itself, bound_right, first); }

void builtin_intersects(header *first) { compare_operator(nullptr, nullptr, interval_intersects, first); }

void builtin_epsilon(header *first) {
    header *result = push_real(epsilon, "");
    if (error) return;
    move_result(first, result);
}

// Pushes the old tolerance as the result; the new one takes effect only once
// the result is safely pushed.
static void set_tolerance(header *first, const char *builtin_name, bool also_global) {
    header *value = resolve_value(first);
    if (error) return;
    // A NaN, infinite or negative tolerance would make every later for loop endless.
    if (value->type != T_REAL || !(*real_data(value) >= 0 && *real_data(value) < INFINITY)) {
        report_error(26, "Wrong arguments for %s\n", builtin_name);
        return;
    }
    // Taken out before the push. With epsilon at 1e-10, a call with 1e-6 returns 1e-10 and leaves
    // 1e-6 in force; 0 is accepted as well.
    double tolerance = *real_data(value);
    header *result = push_real(epsilon, "");
    if (error) return;
    epsilon = tolerance;
    if (also_global) global_epsilon = tolerance;
    move_result(first, result);
}

void builtin_setepsilon(header *first) { set_tolerance(first, "setepsilon", true); }
// global_epsilon keeps its value here, so epsilon and global_epsilon may differ afterwards.
void builtin_localepsilon(header *first) { set_tolerance(first, "localepsilon", false); }
