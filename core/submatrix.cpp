// core/submatrix.cpp — indexing constructors: submatrix views on matrix
// variables, fresh copies of the selected elements, and single-element views.
#include <cmath>
#include <cstring>
#include "core/memory.h"

// The candidates of one index argument: count values at data (or all of 0..extent-1).
struct index_list {
    // -1 when data is null, since the extent is not known while the argument is read;
    // candidate_count supplies the real number.
    long count;
    double *data;  // null: every index
};

// Describes an index argument without copying it: data points into the index entry, which must
// stay intact until accept_indices has run.
static bool read_index(header *index, index_list *list) {
    if (index->type == T_REAL) {
        list->count = 1;
        list->data = real_data(index);
        return true;
    }
    // A 1x0 or 0x1 matrix is a legal empty list that selects nothing, while a 0x0 matrix is an
    // illegal index.
    if (index->type == T_MATRIX && (matrix_dims(index)->rows == 1 || matrix_dims(index)->cols == 1)) {
        list->count = static_cast<long>(matrix_dims(index)->rows) * matrix_dims(index)->cols;
        list->data = matrix_elements(index);
        return true;
    }
    if (index->type == T_MARKER && *marker_value(index) == 1) {
        list->count = -1;
        list->data = nullptr;
        return true;
    }
    report_error(41, "Illegal index!\n");
    error_placeholder();
    return false;
}

// An upper bound for what accept_indices writes, used to reserve room before the indices are
// filtered.
static long candidate_count(const index_list &list, int extent) { return list.data ? list.count : extent; }

// Writes the accepted indices (counted from 0) of a list to out; returns how many.
static long accept_indices(const index_list &list, int extent, int32_t *out) {
    // out needs room for candidate_count entries, as nothing is checked while writing.
    if (!list.data) {
        for (int i = 0; i < extent; i++) out[i] = i;
        return extent;
    }
    long accepted = 0;
    for (long i = 0; i < list.count; i++) {
        double d = list.data[i];
        // Indices out of range are dropped silently, and so is a NaN, which fails both
        // comparisons. With extent 3, 3.9 is stored as 2, while 0.5 and 4 are left out. Order and
        // duplicates survive: [2,2,1] gives 1, 1, 0.
        if (d >= 1 && d < extent + 1.0) out[accepted++] = static_cast<int32_t>(std::floor(d)) - 1;
    }
    return accepted;
}

// A scalar counts as a 1x1 matrix, so the indexing functions need no separate case for it.
static void variable_extent(header *variable, int *rows, int *cols) {
    if (is_matrix_type(variable->type)) {
        *rows = matrix_dims(variable)->rows;
        *cols = matrix_dims(variable)->cols;
    } else {
        *rows = *cols = 1;
    }
}

static void write_view_header(header *view, long size, const char *name, int type, header *variable) {
    write_header(view, size, name, type);
    int32_t offset = entry_offset(variable);
    // The view records which variable it selects from as a four-byte offset right behind the
    // header; no elements are copied.
    memcpy(view + 1, &offset, 4);
}

// Builds the view in place at newram, first with room for all candidates, then shrunk to the
// accepted ones. newram moves only at the end, so the early returns leave no half-written view
// behind it.
header *push_submatrix(header *variable, header *row_index, header *col_index, const char *name, int type) {
    int var_rows, var_cols;
    variable_extent(variable, &var_rows, &var_cols);
    index_list rows_list, cols_list;
    if (!read_index(row_index, &rows_list) || !read_index(col_index, &cols_list)) return error_placeholder();
    long row_candidates = candidate_count(rows_list, var_rows), col_candidates = candidate_count(cols_list, var_cols);
    long size = view_entry_size(row_candidates, col_candidates);
    // This test uses the worst case because accept_indices then writes straight into the free
    // space.
    if (size < 0 || size > ramend - newram) return stack_overflow();
    // The index lists may lie on the stack below; the view is written above them.
    header *view = entry(newram);
    write_view_header(view, size, name, type, variable);
    int32_t *indices = view_row_indices(view);
    long accepted_rows = accept_indices(rows_list, var_rows, indices);
    // Column indices start right behind the accepted rows, not behind the row candidates, so the
    // rows must be done first. With 3 of 4 rows accepted, the first column index goes to
    // indices[3].
    long accepted_cols = accept_indices(cols_list, var_cols, indices + accepted_rows);
    *view_rows(view) = static_cast<int32_t>(accepted_rows);
    *view_cols(view) = static_cast<int32_t>(accepted_cols);
    // The size is recomputed from the accepted counts, since newram advances by it and the next
    // entry starts there.
    view->size = static_cast<int32_t>(view_entry_size(accepted_rows, accepted_cols));
    newram += view->size;
    return view;
}

// The indices count from 0 and must already lie inside the matrix, as accept_indices guarantees. A
// single selected element comes back as a scalar, not as a 1x1 matrix.
header *push_selected(int kind, const double *elements, int var_cols, const int32_t *row_index, long rows,
                      const int32_t *col_index, long cols) {
    int width = kind == T_REAL ? 1 : 2;  // doubles per element
    if (rows == 1 && cols == 1) {
        // Elements lie row by row: with 4 columns, row 1 and column 2 of a complex matrix start at
        // double 2*(1*4+2) = 12. The cast makes the product a long before it can overflow an int.
        const double *source = elements + width * (static_cast<long>(row_index[0]) * var_cols + col_index[0]);
        if (kind == T_REAL) return push_real(source[0], "");
        if (kind == T_COMPLEX) return push_complex(source[0], source[1], "");
        return push_interval(source[0], source[1], "");
    }
    header *result;
    if (kind == T_REAL) result = push_matrix(rows, cols, "");
    else if (kind == T_COMPLEX) result = push_cmatrix(rows, cols, "");
    else result = push_imatrix(rows, cols, "");
    if (error) return result;
    double *target = matrix_elements(result);
    for (long i = 0; i < rows; i++)
        for (long j = 0; j < cols; j++) {
            long k = static_cast<long>(row_index[i]) * var_cols + col_index[j];
            memcpy(target, elements + width * k, sizeof(double) * width);
            target += width;
        }
    return result;
}

// Pushes the selected elements of variable as a new unnamed value of the scalar
// kind given (T_REAL, T_COMPLEX or T_INTERVAL), above the scratch list of indices.
static header *copy_submatrix(header *variable, header *row_index, header *col_index, int kind) {
    int var_rows, var_cols;
    variable_extent(variable, &var_rows, &var_cols);
    index_list rows_list, cols_list;
    if (!read_index(row_index, &rows_list) || !read_index(col_index, &cols_list)) return error_placeholder();
    // One scratch list serves both index arguments, so their candidates are added up.
    long candidates = candidate_count(rows_list, var_rows) + candidate_count(cols_list, var_cols);
    long scratch_bytes = view_entry_size(candidates, 0) - 40;  // 4 per candidate, rounded up to 8
    if (scratch_bytes < 0 || scratch_bytes > ramend - newram) {
        report_error(710, "Out of memory!\n");
        return error_placeholder();
    }
    int32_t *scratch = reinterpret_cast<int32_t *>(newram);
    long rows = accept_indices(rows_list, var_rows, scratch);
    int32_t *col_indices = scratch + rows;
    long cols = accept_indices(cols_list, var_cols, col_indices);
    char *saved_newram = newram;
    // Moving newram past the scratch list keeps the pushed result from overwriting the indices
    // still being read. On success the list stays below the result, so the result must be found
    // through the returned pointer.
    newram += scratch_bytes;
    double *elements = is_matrix_type(variable->type) ? matrix_elements(variable) : real_data(variable);
    header *result = push_selected(kind, elements, var_cols, scratch, rows, col_indices, cols);
    // After a failure this releases the scratch list together with whatever was pushed above it.
    if (error) newram = saved_newram;
    return result;
}

// The kind decides how many doubles each element takes and is not compared with the type of
// variable, so the caller must pick the function that matches.
header *copy_submatrix_real(header *variable, header *row_index, header *col_index) {
    return copy_submatrix(variable, row_index, col_index, T_REAL);
}
header *copy_submatrix_complex(header *variable, header *row_index, header *col_index) {
    return copy_submatrix(variable, row_index, col_index, T_COMPLEX);
}
header *copy_submatrix_interval(header *variable, header *row_index, header *col_index) {
    return copy_submatrix(variable, row_index, col_index, T_INTERVAL);
}

// The global copy_submatrices chooses between an unnamed copy and a view; name is used only for
// the view.
header *index_real(header *variable, header *row_index, header *col_index, const char *name) {
    if (copy_submatrices) return copy_submatrix_real(variable, row_index, col_index);
    return push_submatrix(variable, row_index, col_index, name, T_SUBMATRIX);
}
header *index_complex(header *variable, header *row_index, header *col_index, const char *name) {
    if (copy_submatrices) return copy_submatrix_complex(variable, row_index, col_index);
    return push_submatrix(variable, row_index, col_index, name, T_CSUBMATRIX);
}
header *index_interval(header *variable, header *row_index, header *col_index, const char *name) {
    if (copy_submatrices) return copy_submatrix_interval(variable, row_index, col_index);
    return push_submatrix(variable, row_index, col_index, name, T_ISUBMATRIX);
}

// Makes a 1x1 view of element k, counted from 1 along the rows. The caller must keep k between 1
// and rows * cols.
header *push_element(header *variable, long k, const char *name) {
    int rows, cols;
    variable_extent(variable, &rows, &cols);
    // An empty matrix has to be refused before the division by cols below.
    if (rows == 0 || cols == 0) {
        report_error(1031, "Matrix is empty!\n");
        return error_placeholder();
    }
    int type = T_SUBMATRIX;
    if (variable->type == T_COMPLEX || variable->type == T_CMATRIX) type = T_CSUBMATRIX;
    if (variable->type == T_INTERVAL || variable->type == T_IMATRIX) type = T_ISUBMATRIX;
    if (56 > ramend - newram) return stack_overflow();
    header *view = entry(newram);
    write_view_header(view, 56, name, type, variable);
    *view_rows(view) = 1;
    *view_cols(view) = 1;
    // With 4 columns, k = 7 gives row 6 / 4 = 1 and column 6 % 4 = 2, both counted from 0.
    view_row_indices(view)[0] = static_cast<int32_t>((k - 1) / cols);
    view_row_indices(view)[1] = static_cast<int32_t>((k - 1) % cols);
    newram += 56;
    return view;
}
