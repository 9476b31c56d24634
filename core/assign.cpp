// core/assign.cpp — assignment: new variables and udfs, replacement of whole
// variables (in place for other frames), and writing through submatrix views.
//
// Every check is made before the first element of the variable is written, so a
// failing assignment leaves the variable as it was.
#include <cstring>
#include "core/assign.h"
#include "core/engine.h"
#include "core/interval.h"

// Moves the bytes [from, newram) by shift (up or down); newram follows.
static void shift_above(char *from, long shift) {
    if (shift == 0) return;
    memmove(from + shift, from, static_cast<size_t>(newram - from));
    newram += shift;
    frame_layout_changed();
}

// name is a whole 16-byte name field.
static void take_name(header *h, const char *name, int32_t hash) {
    memmove(h->name, name, sizeof h->name);
    h->name[sizeof h->name - 1] = 0;
    h->xor_hash = hash;
    h->flags &= ~flag_loop_counter;  // a copy of a loop counter is an ordinary value
}

// A new variable at the end of the current frame.
static header *insert_variable(header *target, header *value) {
    long size = value->size;
    if (size > ramend - newram) {
        report_error(500, "Memory overflow.\n");
        return value;
    }
    char name[16];
    memcpy(name, target->name, sizeof name);
    int32_t hash = target->xor_hash;
    char *place = endlocal;
    shift_above(place, size);
    memmove(place, reinterpret_cast<char *>(value) + size, static_cast<size_t>(size));
    take_name(entry(place), name, hash);
    endlocal += size;
    return entry(place);
}

// A new udf at ramstart, newest first; every region above moves up.
static header *insert_udf(header *target, header *udf) {
    long size = udf->size;
    if (size > ramend - newram) {
        report_error(500, "Memory overflow.\n");
        return udf;
    }
    take_name(udf, target->name, target->xor_hash);  // before the move shifts the target
    shift_above(ramstart, size);
    memmove(ramstart, reinterpret_cast<char *>(udf) + size, static_cast<size_t>(size));
    shift_bounds_above_udfs(size);
    return entry(ramstart);
}

// Entries from endlocal up are temporaries, never variables of the frame.
static bool is_local(header *variable) {
    char *p = reinterpret_cast<char *>(variable);
    return p >= startlocal && p < endlocal;
}

static bool fits_in_place(header *variable, header *value) {
    if (variable->type == T_STRING && value->type == T_STRING) return variable->size >= value->size;
    if (variable->type != value->type || variable->size != value->size) return false;
    if (is_matrix_type(variable->type))
        return matrix_dims(variable)->rows == matrix_dims(value)->rows;
    return true;
}

// The counter of a running for loop takes a real and nothing else.
static header *assign_loop_counter(header *counter, header *value) {
    if (value->type != T_REAL) {
        report_error(74, "Cannot assign a non-real value to the loop variable %s!\n", counter->name);
        return nullptr;
    }
    *real_data(counter) = *real_data(value);
    return counter;
}

// Replaces the whole variable by the value. A variable of the current frame may
// change type and size; one of another frame must keep its entry as it is.
static header *replace_variable(header *variable, header *value) {
    if (variable->flags & flag_loop_counter) return assign_loop_counter(variable, value);
    if (is_local(variable)) {
        long shift = static_cast<long>(value->size) - variable->size;
        if (shift > 0 && shift > ramend - newram) {
            report_error(501, "Memory overflow in assignment.\n");
            return value;
        }
        char name[16];
        memcpy(name, variable->name, sizeof name);
        int32_t hash = variable->xor_hash;
        char *moved_value = reinterpret_cast<char *>(value) + shift;  // the value lies above the variable
        shift_above(entry_end(variable), shift);
        endlocal += shift;
        memmove(variable, moved_value, static_cast<size_t>(entry(moved_value)->size));
        take_name(variable, name, hash);
        return variable;
    }
    if (!fits_in_place(variable, value)) {
        report_error(12, "Cannot change type of non-local variable %s!\n", variable->name);
        return nullptr;
    }
    memmove(variable + 1, value + 1, static_cast<size_t>(value->size) - sizeof(header));
    return variable;
}

// Pushes the complex (to_interval false) or interval version of a real value:
// x becomes x+0i, or the interval [x, x] widened outward by one rounding step.
static header *push_converted(header *real, bool to_interval) {
    if (to_interval) return push_widened(real);
    int rows, cols;
    double *source, *target;
    matrix_parts(real, &rows, &cols, &source);
    header *copy = push_kind_result(KIND_COMPLEX, real->type == T_REAL, rows, cols, &target);
    if (error) return copy;
    long count = static_cast<long>(rows) * cols;
    for (long k = 0; k < count; k++) {
        target[2 * k] = source[k];
        target[2 * k + 1] = 0.0;
    }
    return copy;
}

// A view made earlier in a statement may outlive a change of its variable (as in
// a, a(3) = 1, 2): its kind and indices must still fit before anything is written.
static bool view_fits_variable(header *view, header *matrix) {
    if (kind_of(matrix) != kind_of_type(view_scalar_type(view->type))) return false;
    int rows, cols;
    double *data;
    matrix_parts(matrix, &rows, &cols, &data);
    for (int32_t i = 0; i < *view_rows(view); i++)
        if (view_row_indices(view)[i] < 0 || view_row_indices(view)[i] >= rows) return false;
    for (int32_t j = 0; j < *view_cols(view); j++)
        if (view_col_indices(view)[j] < 0 || view_col_indices(view)[j] >= cols) return false;
    return true;
}

// Writes the value into the elements of matrix selected by the view's indices:
// element by element when the shapes agree, or one scalar into all of them.
// width is the number of doubles per element (1 real, 2 complex or interval).
static bool write_selected(header *view, header *matrix, header *value, int width) {
    int rows, cols, value_rows, value_cols;
    double *target, *source;
    matrix_parts(matrix, &rows, &cols, &target);
    matrix_parts(value, &value_rows, &value_cols, &source);
    long view_rows_count = *view_rows(view), view_cols_count = *view_cols(view);
    bool same_shape = value_rows == view_rows_count && value_cols == view_cols_count;
    if (!same_shape && !(value_rows == 1 && value_cols == 1)) {
        report_error(45, "Illegal assignment!\nRow or column numbers do not agree!\n");
        return false;
    }
    const int32_t *row_indices = view_row_indices(view), *col_indices = view_col_indices(view);
    for (long i = 0; i < view_rows_count; i++)
        for (long j = 0; j < view_cols_count; j++) {
            long k = static_cast<long>(row_indices[i]) * cols + col_indices[j];
            const double *element = same_shape ? source + width * (i * view_cols_count + j) : source;
            memcpy(target + width * k, element, sizeof(double) * width);
        }
    return true;
}

// The value converted to the view's kind (pushed on top), then written through it.
static header *write_converted(header *view, header *matrix, header *value, bool to_interval) {
    char *top = newram;
    header *converted = push_converted(value, to_interval);
    if (!error) write_selected(view, matrix, converted, 2);
    newram = top;
    return error ? nullptr : matrix;
}

// A real view receiving a complex or interval value: the variable is converted
// into a copy, the value written into the copy, and the copy replaces the variable.
static header *widen_variable(header *view, header *matrix, header *value, bool to_interval) {
    char *top = newram;
    header *copy = push_converted(matrix, to_interval);
    if (error) return nullptr;
    // The same indices select the same elements of the copy.
    if (!write_selected(view, copy, value, 2)) {
        newram = top;
        return nullptr;
    }
    long shift = is_local(matrix) ? static_cast<long>(copy->size) - matrix->size : 0;
    header *result = replace_variable(matrix, copy);
    newram = top + (error ? 0 : shift);  // drop the copy, which moved with the stack
    return error ? nullptr : result;
}

static header *assign_through_view(header *view, header *value) {
    header *matrix = view_variable(view);
    if (!matrix || !view_fits_variable(view, matrix)) {
        report_error(45, "Illegal assignment!\nIndex does not fit the variable!\n");
        return nullptr;
    }
    element_kind kind = kind_of(value);
    switch (view->type) {
    case T_SUBMATRIX:
        if (kind == KIND_REAL) return write_selected(view, matrix, value, 1) ? matrix : nullptr;
        if (kind == KIND_COMPLEX) return widen_variable(view, matrix, value, false);
        if (kind == KIND_INTERVAL) return widen_variable(view, matrix, value, true);
        report_error(45, "Cannot assign this type!\n");
        return nullptr;
    case T_CSUBMATRIX:
        if (kind == KIND_REAL) return write_converted(view, matrix, value, false);
        if (kind == KIND_COMPLEX) return write_selected(view, matrix, value, 2) ? matrix : nullptr;
        report_error(45, "Illegal assignment!\n");
        return nullptr;
    default:
        if (kind == KIND_REAL) return write_converted(view, matrix, value, true);
        if (kind == KIND_INTERVAL) return write_selected(view, matrix, value, 2) ? matrix : nullptr;
        report_error(45, "Cannot assign this type to intervals!\n");
        return nullptr;
    }
}

header *assign(header *target, header *value) {
    if (error) return nullptr;
    // The "all" marker of an index (x=:) is no value.
    if (value->type == T_MARKER) {
        report_error(45, "Illegal assignment!\n");
        return nullptr;
    }
    if (target->type == T_REFERENCE && !reference_target(target)) {
        if (value->type == T_UDF) return insert_udf(target, value);
        return insert_variable(target, value);
    }
    header *variable = follow_references(target);
    if (variable->type == T_REAL && value->type == T_REAL) {
        // The common case, in place in any frame; a loop counter takes a real too.
        *real_data(variable) = *real_data(value);
        return variable;
    }
    if (variable->type == T_REFERENCE) {
        report_error(43, "Internal variable error!\n");
        return nullptr;
    }
    if (variable->type != T_UDF && value->type == T_UDF) {
        report_error(320, "Cannot assign a UDF to a variable!\n");
        return variable;
    }
    if (is_view(variable)) return assign_through_view(variable, value);
    return replace_variable(variable, value);
}
