// core/resolve.cpp — resolution of references and views to values, conversion
// of stack entries to the complex and interval kinds, and fetching of operands.
#include <cstring>
#include "core/memory.h"
#include "session/builtins.h"
#include "session/udf.h"

bool missing_value() {
    report_error(1, "Missing value!\n");
    return false;
}

static header *report_undefined(header *h) {
    report_error(10, "Variable %s not defined!\n", h->name);
    return push_failure_placeholder();
}

header *resolve_variable(header *h) {
    header *v = follow_references(h);
    if (v->type == T_REFERENCE) return report_undefined(h);
    if (is_view(v)) return view_variable(v);
    return v;
}

// Copies the selected elements of a view into a new unnamed value.
static header *materialize_view(header *view) {
    int var_rows, var_cols;
    double *elements;
    matrix_parts(view_variable(view), &var_rows, &var_cols, &elements);
    if (error) return push_failure_placeholder();
    return push_selected(view_scalar_type(view->type), elements, var_cols, view_row_indices(view),
                         *view_rows(view), view_col_indices(view), *view_cols(view));
}

header *resolve_value(header *h) {
    // Nothing was pushed where a value was expected (args() with nothing to pass on).
    if (!value_pushed(h)) return push_failure_placeholder();
    header *v = follow_references(h);
    if (v->type == T_REFERENCE) {
        // A name without arguments: a builtin or udf, whose value is the result.
        // A udf may return none (return args()).
        header *first = entry(newram);
        bool called = call_builtin(h->name, 0, first);
        if (!called) {
            header *udf = find_udf(h->name);
            if (!udf) return report_undefined(h);
            call_udf(udf, first, 0, 0);
        }
        if (error || value_pushed(first)) return first;
        return push_failure_placeholder();
    }
    if (is_view(v)) return materialize_view(v);
    if (v->type == T_MATRIX && matrix_dims(v)->rows == 1 && matrix_dims(v)->cols == 1)
        return push_real(matrix_elements(v)[0], "");
    if (v->type == T_CMATRIX && matrix_dims(v)->rows == 1 && matrix_dims(v)->cols == 1)
        return push_complex(matrix_elements(v)[0], matrix_elements(v)[1], "");
    return v;
}

void matrix_parts(header *h, int *rows, int *cols, double **data) {
    switch (h->type) {
    case T_REAL:
    case T_COMPLEX:
    case T_INTERVAL:
        *rows = *cols = 1;
        *data = real_data(h);
        return;
    case T_MATRIX:
    case T_CMATRIX:
    case T_IMATRIX:
        *rows = matrix_dims(h)->rows;
        *cols = matrix_dims(h)->cols;
        *data = matrix_elements(h);
        return;
    default:
        error = 1;
    }
}

static bool is_complex_kind(int type) { return type == T_COMPLEX || type == T_CMATRIX || type == T_CSUBMATRIX; }
static bool is_interval_kind(int type) { return type == T_INTERVAL || type == T_IMATRIX || type == T_ISUBMATRIX; }

// Rewrites the stack entry h in place as the complex (to_interval false) or the
// interval version of the real value w; entries above h move by the change in
// size. pushed says that w was pushed on top only for this conversion.
static void rewrite_entry(header *h, header *w, bool pushed, bool to_interval) {
    bool scalar = w->type == T_REAL;
    int rows = scalar ? 1 : matrix_dims(w)->rows, cols = scalar ? 1 : matrix_dims(w)->cols;
    long count = static_cast<long>(rows) * cols;
    long new_size = scalar ? 48 : 40 + 16 * count;
    long diff = new_size - h->size;
    char *above = entry_end(h);
    if (diff > ramend - newram) {
        report_error(180, "Memory overflow!\n");
        return;
    }
    char *w_bytes = reinterpret_cast<char *>(w);
    // Growing: make room first, so that nothing above is overwritten.
    if (diff > 0) {
        memmove(above + diff, above, static_cast<size_t>(newram - above));
        newram += diff;
        if (w_bytes >= above) w_bytes += diff;
        w = entry(w_bytes);
    }
    double *source = scalar ? real_data(w) : matrix_elements(w);
    double *target = scalar ? real_data(h) : matrix_elements(h);
    // From the last element down: the source may be this very entry.
    for (long k = count - 1; k >= 0; k--) {
        double x = source[k];
        target[2 * k] = x;
        target[2 * k + 1] = to_interval ? x : 0.0;
    }
    h->size = static_cast<int32_t>(new_size);
    memset(h->name, 0, sizeof h->name);
    h->xor_hash = 0;
    h->flags = 0;
    if (scalar) {
        h->type = to_interval ? T_INTERVAL : T_COMPLEX;
    } else {
        h->type = to_interval ? T_IMATRIX : T_CMATRIX;
        matrix_dims(h)->rows = rows;
        matrix_dims(h)->cols = cols;
    }
    if (diff < 0) {
        memmove(above + diff, above, static_cast<size_t>(newram - above));
        newram += diff;
        if (w_bytes >= above) w_bytes += diff;
    }
    if (pushed) newram = w_bytes;  // the temporary was the topmost entry
}

// The common scheme of make_complex and make_interval.
static void convert_entry(header *h, bool to_interval) {
    header *v = resolve_variable(h);
    if (error) return;
    if (to_interval ? is_interval_kind(v->type) : is_complex_kind(v->type)) return;
    if (to_interval ? is_complex_kind(v->type) : is_interval_kind(v->type)) {
        report_error(1, to_interval ? "Cannot convert from complex to interval.\n"
                                    : "Cannot convert from interval to complex.\n");
        return;
    }
    // The value comes from the entry itself, so that a view converts only the
    // elements it selects, not the whole variable behind it.
    char *top = newram;
    header *w = resolve_value(h);
    if (error) return;
    if (w->type != T_REAL && w->type != T_MATRIX) {
        if (to_interval) report_error(1, "Argument not real or complex.\n");
        else report_error(26, "Wrong argument\n");
        return;
    }
    rewrite_entry(h, w, reinterpret_cast<char *>(w) == top, to_interval);
}

void make_complex(header *h) { convert_entry(h, false); }
void make_interval(header *h) { convert_entry(h, true); }

// Brings count consecutive argument entries to a common kind and resolves them.
static void fetch_arguments(header **arguments, int count) {
    bool any_complex = false, any_interval = false;
    for (int i = 0; i < count; i++) {
        header *v = follow_references(arguments[i]);
        if (v->type == T_REFERENCE) {
            report_undefined(arguments[i]);
            return;
        }
        if (is_view(v)) v = view_variable(v);
        any_complex |= is_complex_kind(v->type);
        any_interval |= is_interval_kind(v->type);
    }
    if (any_complex || any_interval) {
        header *h = arguments[0];
        for (int i = 0; i < count; i++) {
            arguments[i] = h;
            convert_entry(h, !any_complex);
            if (error) return;
            h = entry(entry_end(h));
        }
    }
    for (int i = 0; i < count; i++) {
        arguments[i] = resolve_value(arguments[i]);
        if (error) return;
    }
}

void fetch_pair(header **a, header **b) {
    header *arguments[2] = {*a, *b};
    fetch_arguments(arguments, 2);
    *a = arguments[0];
    *b = arguments[1];
}

void fetch_triple(header **a, header **b, header **c) {
    header *arguments[3] = {*a, *b, *c};
    fetch_arguments(arguments, 3);
    *a = arguments[0];
    *b = arguments[1];
    *c = arguments[2];
}
