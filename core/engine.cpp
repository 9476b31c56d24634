// core/engine.cpp — element kinds, result entries, the one-operand mappers and the
// apply_* entry points that map a value through element functions of each kind.
#include "core/engine.h"
#include "core/engine_results.h"
#include "core/operators.h"

double_fn current_double_function;

element_kind kind_of(const header *value) { return kind_of_type(value->type); }

element_kind kind_of_type(int type) {
    switch (type) {
    case T_REAL:
    case T_MATRIX:
        return KIND_REAL;
    case T_COMPLEX:
    case T_CMATRIX:
        return KIND_COMPLEX;
    case T_INTERVAL:
    case T_IMATRIX:
        return KIND_INTERVAL;
    default:
        return KIND_NONE;
    }
}

header *push_kind_result(element_kind kind, bool scalar, long rows, long cols, double **elements) {
    header *h;
    if (kind == KIND_REAL) h = scalar ? push_real(0, "") : push_matrix(rows, cols, "");
    else if (kind == KIND_COMPLEX) h = scalar ? push_complex(0, 0, "") : push_cmatrix(rows, cols, "");
    else h = scalar ? push_interval(0, 0, "") : push_imatrix(rows, cols, "");
    if (error) *elements = nullptr;
    else *elements = scalar ? real_data(h) : matrix_elements(h);
    return h;
}

header *failed_mapping() {
    if (ramend - newram < string_entry_size(6)) return error_placeholder();
    return push_failure_placeholder();
}

// --- one-operand mappers -------------------------------------------------------

// Maps every element of v (in_width doubles each) to a result element of out_width
// doubles; the result has v's shape and is a scalar when v is one.
template <int in_width, int out_width, class Element>
static header *map_elements(header *v, element_kind result_kind, Element element) {
    int rows, cols;
    double *x;
    matrix_parts(v, &rows, &cols, &x);
    double *r;
    header *result = push_kind_result(result_kind, is_scalar_type(v->type), rows, cols, &r);
    if (error) return failed_mapping();
    long count = static_cast<long>(rows) * cols;
    for (long k = 0; k < count; k++, x += in_width, r += out_width) {
        element(x, r);
        if (error) break;  // the element function has reported its failure
    }
    return result;
}

static header *illegal_operation() {
    report_error(3, "Illegal operation\n");
    return failed_mapping();
}

// The real element function of the apply_* entry points.
static void apply_current_double(const double *x, double *r) { *r = current_double_function(*x); }

// Sets the slot to f and gives its element function; none when f is absent.
static real_unary_fn through_double_function(double_fn f) {
    current_double_function = f;
    return f ? apply_current_double : nullptr;
}

// Four elements per step, so that the compiler vectorises the loop at -O2 too.
static void negate_elements(const double *__restrict x, double *__restrict r, long n) {
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        r[k] = -x[k];
        r[k + 1] = -x[k + 1];
        r[k + 2] = -x[k + 2];
        r[k + 3] = -x[k + 3];
    }
    for (; k < n; k++) r[k] = -x[k];
}

// Real elements: the two functions that run on most big matrices get loops
// without the indirect call per element.
static header *map_real(real_unary_fn fr, header *v) {
    if (fr == apply_current_double) {
        double_fn f = current_double_function;
        return map_elements<1, 1>(v, KIND_REAL, [f](const double *x, double *r) { *r = f(*x); });
    }
    if (fr == real_negate) {
        int rows, cols;
        double *x;
        matrix_parts(v, &rows, &cols, &x);
        double *r;
        header *result = push_kind_result(KIND_REAL, is_scalar_type(v->type), rows, cols, &r);
        if (error) return failed_mapping();
        negate_elements(x, r, static_cast<long>(rows) * cols);
        return result;
    }
    return map_elements<1, 1>(v, KIND_REAL, fr);
}

header *map_unary(real_unary_fn fr, complex_unary_fn fc, header *value) {
    element_kind kind = kind_of(value);
    if (kind == KIND_REAL && fr) return map_real(fr, value);
    if (kind == KIND_COMPLEX && fc) return map_elements<2, 2>(value, KIND_COMPLEX, fc);
    return illegal_operation();
}

header *map_unary_to_real(real_unary_fn fr, complex_to_real_fn fc, header *value) {
    element_kind kind = kind_of(value);
    if (kind == KIND_REAL && fr) return map_real(fr, value);
    if (kind == KIND_COMPLEX && fc) return map_elements<2, 1>(value, KIND_REAL, fc);
    return illegal_operation();
}

header *map_interval(interval_unary_fn fi, header *value) {
    if (kind_of(value) == KIND_INTERVAL && fi) return map_elements<2, 2>(value, KIND_INTERVAL, fi);
    return illegal_operation();
}

header *map_interval_to_real(interval_to_real_fn fi, header *value) {
    if (kind_of(value) == KIND_INTERVAL && fi) return map_elements<2, 1>(value, KIND_REAL, fi);
    return illegal_operation();
}

// --- entry points -------------------------------------------------------------

// Resolves the argument, maps it through map and moves the result over it.
template <class Map>
static void apply_to_argument(header *argument, Map map) {
    header *v = resolve_value(argument);
    if (error) return;
    header *result = map(v);
    if (error) return;
    move_result(argument, result);
}

void apply_same_kind(double_fn f, complex_unary_fn fc, interval_unary_fn fi, header *argument) {
    apply_to_argument(argument, [=](header *v) {
        if (kind_of(v) == KIND_INTERVAL) return map_interval(fi, v);
        return map_unary(through_double_function(f), fc, v);
    });
}

void apply_same_kind_no_interval(double_fn f, complex_unary_fn fc, header *argument) {
    apply_to_argument(argument, [=](header *v) {
        return map_unary(through_double_function(f), fc, v);
    });
}

void apply_real_result(double_fn f, complex_to_real_fn fc, interval_unary_fn fi, header *argument) {
    apply_to_argument(argument, [=](header *v) {
        if (kind_of(v) == KIND_INTERVAL) return map_interval(fi, v);
        return map_unary_to_real(through_double_function(f), fc, v);
    });
}

void apply_real_result_no_interval(double_fn f, complex_to_real_fn fc, header *argument) {
    apply_to_argument(argument, [=](header *v) {
        return map_unary_to_real(through_double_function(f), fc, v);
    });
}

void apply_interval_bounds(real_unary_fn fr, interval_to_real_fn fi, header *argument) {
    apply_to_argument(argument, [=](header *v) {
        if (kind_of(v) == KIND_INTERVAL) return map_interval_to_real(fi, v);
        return map_unary(fr, nullptr, v);
    });
}
