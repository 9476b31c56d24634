// session/shapes.cpp — the builtins that report shapes: size, rows and cols.
#include <cstring>
#include "core/matrix_kinds.h"
#include "session/general_builtins.h"

// Rows and columns of an argument: a view by its own selection (it is not copied
// just to be measured), a scalar as 1 x 1, a string as one row of its characters.
// False for values without a shape.
static bool argument_shape(header *argument, long *rows, long *cols, bool *is_string) {
    *is_string = false;
    header *target = follow_references(argument);
    if (is_view(target)) {
        *rows = *view_rows(target);
        *cols = *view_cols(target);
        return true;
    }
    header *value = resolve_value(argument);
    if (error) return false;
    if (value->type == T_STRING) {
        *is_string = true;
        *rows = 1;
        *cols = static_cast<long>(strlen(string_text(value)));
        return true;
    }
    if (kind_of(value) == KIND_NONE) return false;
    double *elements;
    value_shape(value, rows, cols, &elements);
    return true;
}

// The common shape of all arguments: a dimension of 1 (or 0) fits any other, and
// an argument that disagrees in only one dimension is passed over.
void builtin_size(header *first) {
    long total_rows = 0, total_cols = 0;
    bool any = false;
    for (header *argument = first; argument && reinterpret_cast<char *>(argument) < newram;
         argument = next_entry(argument)) {
        char *stack_top = newram;
        long r, c;
        bool is_string;
        if (!argument_shape(argument, &r, &c, &is_string) || is_string) {
            if (!error) report_wrong_arguments("size");
            return;
        }
        newram = stack_top;  // drop what resolving pushed, so the walk sees only arguments
        any = true;
        bool rows_fit = r <= 1 || total_rows <= 1 || r == total_rows;
        bool cols_fit = c <= 1 || total_cols <= 1 || c == total_cols;
        if (rows_fit && cols_fit) {
            if (r > total_rows) total_rows = r;
            if (c > total_cols) total_cols = c;
        } else if (r != total_rows && c != total_cols) {
            report_error(1021, "Matrix dimensions must agree for size!\n");
            return;
        }
    }
    if (!any) {
        report_wrong_arguments("size");
        return;
    }
    header *result = push_matrix(1, 2, "");
    if (error) return;
    matrix_elements(result)[0] = static_cast<double>(total_rows);
    matrix_elements(result)[1] = static_cast<double>(total_cols);
    move_result(first, result);
}

// rows and cols measure one argument; their message names the builtin.
static void return_dimension(header *first, const char *name, bool want_rows) {
    long r, c;
    bool is_string;
    if (!argument_shape(first, &r, &c, &is_string)) {
        if (!error) report_wrong_arguments(name);
        return;
    }
    return_real(first, static_cast<double>(want_rows ? r : c));
}

void builtin_rows(header *first) { return_dimension(first, "rows", true); }
void builtin_cols(header *first) { return_dimension(first, "cols", false); }
