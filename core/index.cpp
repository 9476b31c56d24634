// core/index.cpp — indexing of variables: index lists in parentheses or brackets,
// braced positions in row order, and string variables used as function names.
#include <cmath>
#include <cstring>
#include "core/engine.h"
#include "core/index.h"
#include "session/builtins.h"
#include "session/udf.h"

// A string variable names a udf or a builtin, called with the index arguments.
static void call_named_function(header *text_entry, int n, header *first) {
    const char *text = string_text(text_entry);
    char name[32];
    if (strlen(text) < sizeof name) {
        strcpy(name, text);  // the call may move the entries above the variable
        header *udf = find_udf(name);
        if (udf) {
            call_udf(udf, first, n, 0);
            return;
        }
        if (call_builtin(name, n, first)) return;
    }
    report_error(2020, "%s is no function name!\n", text);
}

void index_variable(int n, header *variable, header *first) {
    // The variable's own entry, not a copy of its value: views written through
    // later must reach the variable, a 1x1 matrix included.
    header *v = resolve_variable(variable);
    if (error) return;
    if (v->type == T_STRING) {
        call_named_function(v, n, first);
        return;
    }
    header *row_index = nullptr;
    if (n >= 1) {
        row_index = resolve_value(first);
        if (error) return;
    }
    if (n != 1 && n != 2) {
        report_error(30, "Illegal matrix reference!\n");
        return;
    }
    header *col_index;
    if (n == 2) {
        col_index = resolve_value(entry(entry_end(first)));
        if (error) return;
    } else {
        bool one_row = !is_matrix_type(v->type) || matrix_dims(v)->rows == 1;
        if (one_row) {
            // v(k) on a row vector (or a scalar) selects its k-th element.
            col_index = row_index;
            row_index = push_real(1, "");
        } else {
            col_index = push_marker(1);  // m(k) selects the whole row k
        }
        if (error) return;
    }
    header *result;
    switch (v->type) {
    case T_REAL:
    case T_MATRIX:
        result = index_real(v, row_index, col_index, "");
        break;
    case T_COMPLEX:
    case T_CMATRIX:
        result = index_complex(v, row_index, col_index, "");
        break;
    case T_INTERVAL:
    case T_IMATRIX:
        result = index_interval(v, row_index, col_index, "");
        break;
    default:
        report_error(31, "Not a matrix %s!\n", v->name);
        return;
    }
    if (error) return;
    move_result(first, result);
}

// Pushes element k (from 1, row order) of a numeric matrix as a scalar of its kind.
static header *push_matrix_element(header *matrix, long k) {
    element_kind kind = kind_of(matrix);
    return push_scalar_of_kind(kind, matrix_elements(matrix) + doubles_per_element(kind) * (k - 1));
}

void index_element(const char *name, header *position) {
    header *place = resolve_value(position);
    if (error) return;
    header *variable = find_variable(name);
    if (!variable) {
        report_error(1012, "%s not a variable!\n", name);
        return;
    }
    // As with index lists, the variable's own entry, so that a{k} can be assigned.
    header *v = resolve_variable(variable);
    if (error) return;
    if (place->type != T_REAL) {
        report_error(1013, "Index must be a number!\n");
        return;
    }
    header *result;
    if (v->type == T_REAL || v->type == T_COMPLEX) {
        result = push_reference(v, "");
    } else if (is_matrix_type(v->type)) {
        long count = static_cast<long>(matrix_dims(v)->rows) * matrix_dims(v)->cols;
        if (count == 0) {
            report_error(1030, "Matrix is empty!\n");
            return;
        }
        // Clamped into 1..count in double, so that huge positions and NaN stay defined.
        double d = std::trunc(*real_data(place));
        long k = d > static_cast<double>(count) ? count : !(d >= 1) ? 1 : static_cast<long>(d);
        result = copy_submatrices ? push_matrix_element(v, k) : push_element(v, k, "");
    } else {
        report_error(1011, "%s not a variable of proper type for {}!\n", name);
        return;
    }
    if (error) return;
    move_result(position, result);
}
