// core/engine_binary.cpp — the two-operand mappers: kind and shape checks,
// broadcasting walks over both operands, and the two-operand entry points.
#include <cstring>
#include "core/engine.h"
#include "core/engine_results.h"
#include "core/operators.h"

namespace {

// One operand as the walk sees it: its elements and how far to step per result
// column and per result row; a step of 0 repeats a dimension of length 1.
struct operand_walk {
    const double *data;
    int rows, cols;
    long col_step, row_step;  // in doubles
};

operand_walk walk_of(header *value, int width) {
    operand_walk w;
    double *data = nullptr;
    matrix_parts(value, &w.rows, &w.cols, &data);
    w.data = data;
    w.col_step = w.cols > 1 ? width : 0;
    w.row_step = w.rows > 1 ? static_cast<long>(w.cols) * width : 0;
    return w;
}

// How an operand element enters the element function: as it is, or a real x as
// the complex (x, 0) or the point interval [x, x].
enum element_read { READ_AS_IS, READ_REAL_AS_COMPLEX, READ_REAL_AS_INTERVAL };

template <element_read how>
inline const double *read_element(const double *p, double *pair) {
    if (how == READ_AS_IS) return p;
    pair[0] = *p;
    pair[1] = how == READ_REAL_AS_COMPLEX ? 0.0 : *p;
    return pair;
}

// Fills the rows x cols result r (out_width doubles per element) in row order.
template <element_read how_a, element_read how_b, int out_width>
void walk_pairs(real_binary_fn fn, operand_walk a, operand_walk b, double *r, int rows, int cols) {
    double pair_a[2], pair_b[2];
    for (int i = 0; i < rows; i++) {
        const double *pa = a.data, *pb = b.data;
        for (int j = 0; j < cols; j++) {
            fn(read_element<how_a>(pa, pair_a), read_element<how_b>(pb, pair_b), r);
            if (error) return;  // the element function has reported its failure
            pa += a.col_step;
            pb += b.col_step;
            r += out_width;
        }
        a.data += a.row_step;
        b.data += b.row_step;
    }
}

// The walk for the operand kinds; pair_kind is the kind that a real operand is
// raised to when the other one is complex or interval.
template <int out_width>
void walk_kinds(real_binary_fn fn, element_kind ka, element_kind kb, element_kind pair_kind, const operand_walk &a,
                const operand_walk &b, double *r, int rows, int cols) {
    if (ka == kb) walk_pairs<READ_AS_IS, READ_AS_IS, out_width>(fn, a, b, r, rows, cols);
    else if (ka == KIND_REAL && pair_kind == KIND_COMPLEX)
        walk_pairs<READ_REAL_AS_COMPLEX, READ_AS_IS, out_width>(fn, a, b, r, rows, cols);
    else if (ka == KIND_REAL)
        walk_pairs<READ_REAL_AS_INTERVAL, READ_AS_IS, out_width>(fn, a, b, r, rows, cols);
    else if (pair_kind == KIND_COMPLEX)
        walk_pairs<READ_AS_IS, READ_REAL_AS_COMPLEX, out_width>(fn, a, b, r, rows, cols);
    else
        walk_pairs<READ_AS_IS, READ_REAL_AS_INTERVAL, out_width>(fn, a, b, r, rows, cols);
}

// Real arithmetic written out, so that the compiler can vectorise the common
// shapes: equal shapes, and a matrix with a scalar on either side. Four elements
// per step leave no remainder inside the loop, which even the cheap vectoriser
// setting of -O2 asks for.
template <class Op>
void combine_arrays(Op op, const double *__restrict x, const double *__restrict y, double *__restrict r, long n) {
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        r[k] = op(x[k], y[k]);
        r[k + 1] = op(x[k + 1], y[k + 1]);
        r[k + 2] = op(x[k + 2], y[k + 2]);
        r[k + 3] = op(x[k + 3], y[k + 3]);
    }
    for (; k < n; k++) r[k] = op(x[k], y[k]);
}

template <class Op>
void combine_array_scalar(Op op, const double *__restrict x, double s, double *__restrict r, long n) {
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        r[k] = op(x[k], s);
        r[k + 1] = op(x[k + 1], s);
        r[k + 2] = op(x[k + 2], s);
        r[k + 3] = op(x[k + 3], s);
    }
    for (; k < n; k++) r[k] = op(x[k], s);
}

template <class Op>
void combine_scalar_array(Op op, double s, const double *__restrict y, double *__restrict r, long n) {
    long k = 0;
    for (; k + 4 <= n; k += 4) {
        r[k] = op(s, y[k]);
        r[k + 1] = op(s, y[k + 1]);
        r[k + 2] = op(s, y[k + 2]);
        r[k + 3] = op(s, y[k + 3]);
    }
    for (; k < n; k++) r[k] = op(s, y[k]);
}

template <class Op>
void real_arithmetic(Op op, const operand_walk &a, const operand_walk &b, double *r, int rows, int cols) {
    long count = static_cast<long>(rows) * cols;
    bool a_whole = a.rows == rows && a.cols == cols, b_whole = b.rows == rows && b.cols == cols;
    bool a_single = a.rows == 1 && a.cols == 1, b_single = b.rows == 1 && b.cols == 1;
    if (a_whole && b_whole) return combine_arrays(op, a.data, b.data, r, count);
    if (a_whole && b_single) return combine_array_scalar(op, a.data, *b.data, r, count);
    if (a_single && b_whole) return combine_scalar_array(op, *a.data, b.data, r, count);
    const double *x = a.data, *y = b.data;
    for (int i = 0; i < rows; i++) {
        const double *px = x, *py = y;
        for (int j = 0; j < cols; j++) {
            r[j] = op(*px, *py);
            px += a.col_step;
            py += b.col_step;
        }
        r += cols;
        x += a.row_step;
        y += b.row_step;
    }
}

// The real element functions that have a loop of their own; false for others.
bool real_arithmetic_for(real_binary_fn fr, const operand_walk &a, const operand_walk &b, double *r, int rows,
                         int cols) {
    if (fr == real_add) real_arithmetic([](double x, double y) { return x + y; }, a, b, r, rows, cols);
    else if (fr == real_subtract) real_arithmetic([](double x, double y) { return x - y; }, a, b, r, rows, cols);
    else if (fr == real_multiply) real_arithmetic([](double x, double y) { return x * y; }, a, b, r, rows, cols);
    else if (fr == real_divide) real_arithmetic([](double x, double y) { return x / y; }, a, b, r, rows, cols);
    else return false;
    return true;
}

// A result dimension: 0 when either operand is empty in it (an empty operand has
// nothing to repeat), else the longer of the two.
int result_length(int la, int lb) {
    if (la == 0 || lb == 0) return 0;
    return la > lb ? la : lb;
}

// Shared by map_binary and map_compare. The element functions all have the same
// signature; a null one means the operation does not exist for that kind.
header *map_pairs(real_binary_fn fr, complex_binary_fn fc, interval_binary_fn fi, header *a, header *b,
                  bool real_result) {
    element_kind ka = kind_of(a), kb = kind_of(b);
    if (ka == KIND_NONE || kb == KIND_NONE) {
        report_error(1, "Illegal Argument.\n");
        return failed_mapping();
    }
    bool any_complex = ka == KIND_COMPLEX || kb == KIND_COMPLEX;
    bool any_interval = ka == KIND_INTERVAL || kb == KIND_INTERVAL;
    element_kind kind = any_complex ? KIND_COMPLEX : any_interval ? KIND_INTERVAL : KIND_REAL;
    real_binary_fn fn = kind == KIND_COMPLEX ? fc : kind == KIND_INTERVAL ? fi : fr;
    if ((any_complex && any_interval) || !fn) {
        report_error(1, "Cannot evaluate this operation.\n");
        return failed_mapping();
    }
    operand_walk wa = walk_of(a, doubles_per_element(ka)), wb = walk_of(b, doubles_per_element(kb));
    if (!((wa.rows < 2 || wb.rows < 2 || wa.rows == wb.rows) && (wa.cols < 2 || wb.cols < 2 || wa.cols == wb.cols))) {
        report_error(1, "Cannot combine these matrices!\n");
        return failed_mapping();
    }
    int rows = result_length(wa.rows, wb.rows), cols = result_length(wa.cols, wb.cols);
    element_kind result_kind = real_result ? KIND_REAL : kind;
    double *r;
    header *result = push_kind_result(result_kind, rows == 1 && cols == 1, rows, cols, &r);
    if (error) return failed_mapping();
    if (kind == KIND_REAL && !real_result && real_arithmetic_for(fn, wa, wb, r, rows, cols)) return result;
    if (result_kind == KIND_REAL) walk_kinds<1>(fn, ka, kb, kind, wa, wb, r, rows, cols);
    else walk_kinds<2>(fn, ka, kb, kind, wa, wb, r, rows, cols);
    return result;
}

bool is_plain_real_arithmetic(real_binary_fn fr) {
    return fr == real_add || fr == real_subtract || fr == real_multiply || fr == real_divide;
}

// The operation in place over the elements x, which are also the left operand;
// y is a matrix of the same count, or one element repeated.
// Four elements per step, as in combine_arrays.
template <class Op>
void combine_in_place(Op op, double *__restrict x, const double *__restrict y, bool y_single, long n) {
    long k = 0;
    if (y_single) {
        double s = *y;
        for (; k + 4 <= n; k += 4) {
            x[k] = op(x[k], s);
            x[k + 1] = op(x[k + 1], s);
            x[k + 2] = op(x[k + 2], s);
            x[k + 3] = op(x[k + 3], s);
        }
        for (; k < n; k++) x[k] = op(x[k], s);
    } else {
        for (; k + 4 <= n; k += 4) {
            x[k] = op(x[k], y[k]);
            x[k + 1] = op(x[k + 1], y[k + 1]);
            x[k + 2] = op(x[k + 2], y[k + 2]);
            x[k + 3] = op(x[k + 3], y[k + 3]);
        }
        for (; k < n; k++) x[k] = op(x[k], y[k]);
    }
}

// +, -, * and / of two real values whose result can be written where it ends up,
// at first, without the copy down over the operands: each operand is a variable
// below first or a real scalar (names and numbers: x*x, x/2), or the left one is
// the temporary at first itself with the shape of the result (x*x+...). Each element gets the same operation as in
// map_pairs. False, with nothing done, in every other case.
bool real_arithmetic_in_place(real_binary_fn fr, header *first, header *a, header *b) {
    if (!is_plain_real_arithmetic(fr) || kind_of(a) != KIND_REAL || kind_of(b) != KIND_REAL) return false;
    char *start = reinterpret_cast<char *>(first);
    bool a_below = reinterpret_cast<char *>(a) < start, b_below = reinterpret_cast<char *>(b) < start;
    if ((a_below || a->type == T_REAL) && (b_below || b->type == T_REAL)) {
        // A real scalar on the stack is copied aside; whatever lies below first stays.
        header a_copy[2], b_copy[2];
        if (!a_below) a = static_cast<header *>(memcpy(a_copy, a, 40));
        if (!b_below) b = static_cast<header *>(memcpy(b_copy, b, 40));
        newram = start;  // the operands at first are spent: the result goes there
        map_binary(fr, nullptr, nullptr, a, b);
        return true;
    }
    if (a != first || a->type != T_MATRIX || !(b_below || reinterpret_cast<char *>(b) >= entry_end(a)))
        return false;
    int rows, cols, b_rows, b_cols;
    double *x, *y;
    matrix_parts(a, &rows, &cols, &x);
    matrix_parts(b, &b_rows, &b_cols, &y);
    bool b_single = b_rows == 1 && b_cols == 1;
    if (!b_single && (b_rows != rows || b_cols != cols)) return false;
    long n = static_cast<long>(rows) * cols;
    if (fr == real_add) combine_in_place([](double u, double v) { return u + v; }, x, y, b_single, n);
    else if (fr == real_subtract) combine_in_place([](double u, double v) { return u - v; }, x, y, b_single, n);
    else if (fr == real_multiply) combine_in_place([](double u, double v) { return u * v; }, x, y, b_single, n);
    else combine_in_place([](double u, double v) { return u / v; }, x, y, b_single, n);
    memset(first->name, 0, sizeof first->name);
    first->xor_hash = 0;
    first->flags = 0;
    newram = entry_end(first);
    return true;
}

// Kept out of line: inlined, it would make the scalar case above save and
// restore all the registers the general case needs.
template <class Map>
[[gnu::noinline]] void map_operands(header *first, Map map) {
    header *second = right_operand(first);
    if (!second) return;
    header *a = resolve_value(first);
    if (error) return;
    header *b = resolve_value(second);
    if (error) return;
    header *result = map(a, b);
    if (error || !result) return;  // no result: it was written in place at first
    move_result(first, result);
}

}  // namespace

header *map_binary(real_binary_fn fr, complex_binary_fn fc, interval_binary_fn fi, header *a, header *b) {
    return map_pairs(fr, fc, fi, a, b, false);
}

header *map_compare(real_compare_fn fr, complex_compare_fn fc, interval_compare_fn fi, header *a, header *b) {
    return map_pairs(fr, fc, fi, a, b, true);
}

void binary_operator(real_binary_fn fr, complex_binary_fn fc, interval_binary_fn fi, header *first) {
    if (combine_real_scalars(fr, first)) return;
    map_operands(first, [=](header *a, header *b) {
        if (real_arithmetic_in_place(fr, first, a, b)) return static_cast<header *>(nullptr);
        return map_binary(fr, fc, fi, a, b);
    });
}

void compare_operator(real_compare_fn fr, complex_compare_fn fc, interval_compare_fn fi, header *first) {
    if (combine_real_scalars(fr, first)) return;
    map_operands(first, [=](header *a, header *b) { return map_compare(fr, fc, fi, a, b); });
}
