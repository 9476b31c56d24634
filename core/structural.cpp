// core/structural.cpp — builtins that pick out or rearrange parts of matrices:
// find, diag with an offset, band, dup, stringcompare; and the extremes of a vector.
#include <cmath>
#include <cstdint>
#include <cstring>
#include "core/matrix_kinds.h"
#include "core/matrix_ops.h"

// Builtins that copy, search or compare values on the stack. Each builtin takes the entry of its
// first argument, resolves its arguments through resolve_arguments, checks their kinds, pushes a
// result and hands it with that first entry to move_result. Failures travel through the shared
// error flag, which is tested after resolving and after each push, before the result is written
// to. vector_extremes stands apart: it works on a plain array and touches neither the stack nor
// error.
static void wrong_argument() { report_error(26, "Wrong argument\n"); }

// Resolves the count arguments of a builtin, from first on, into values[].
static bool resolve_arguments(header *first, int count, header **values) {
    // Room for three arguments, as band needs; a larger count would overrun this array.
    header *arguments[3];
    arguments[0] = first;
    for (int i = 1; i < count; i++) arguments[i] = next_entry(arguments[i - 1]);
    for (int i = 0; i < count; i++) {
        if (!arguments[i]) {
            wrong_argument();
            return false;
        }
        values[i] = resolve_value(arguments[i]);
        // values[] is only partly filled here, so a caller must return on false without reading
        // it.
        if (error) return false;
    }
    return true;
}

// A diagonal offset: the real truncated toward zero. Values beyond 32 bits are
// clamped, which selects the same diagonals (none, or all) as the value itself;
// a NaN is no offset at all.
bool diagonal_offset(header *v, long *offset) {
    if (v->type != T_REAL) return false;
    double x = real_data(v)[0];
    // A NaN has to be caught before the clamps: it fails both comparisons and would reach the
    // cast, which is undefined for it.
    if (std::isnan(x)) return false;
    // Clamping comes before the cast so that infinities and huge values stay convertible: 1e300
    // becomes 2147483647, while -2.7 passes unchanged and truncates to -2.
    if (x > INT32_MAX) x = INT32_MAX;
    else if (x < INT32_MIN) x = INT32_MIN;
    *offset = static_cast<long>(x);
    return true;
}

static bool real_or_complex(header *v) {
    element_kind kind = kind_of(v);
    return kind == KIND_REAL || kind == KIND_COMPLEX;
}

// For each element of x, counts the leading elements of v that are not above it, so v is expected
// in ascending order. With v = [1,2,4], 0.5 gives 0 and 2.5 gives 2.
void builtin_find(header *first) {
    header *values[2];
    if (!resolve_arguments(first, 2, values)) return;
    header *v = values[0], *x = values[1];
    if (kind_of(v) != KIND_REAL || kind_of(x) != KIND_REAL) {
        wrong_argument();
        return;
    }
    long v_rows, v_cols, x_rows, x_cols;
    double *vd, *xd;
    value_shape(v, &v_rows, &v_cols, &vd);
    value_shape(x, &x_rows, &x_cols, &xd);
    // Row and column vectors both pass, as their elements lie one after another. An empty 1x0
    // vector passes too and gives 0 for every t.
    if (v_rows != 1 && v_cols != 1) {
        wrong_argument();
        return;
    }
    long n = v_rows * v_cols, count = x_rows * x_cols;
    header *result = push_matrix(x_rows, x_cols, "");
    if (error) return;
    double *out = matrix_elements(result);
    for (long e = 0; e < count; e++) {
        double t = xd[e];
        long k = 0;
        while (k < n && vd[k] <= t) k++;  // a NaN on either side ends the scan
        // The last interval includes its right end: with v = [1,2,4], t = 4 scans to 3 and is
        // lowered to 2, while t = 5 stays 3. Without n > 0 an empty v would be read at index -1.
        if (k == n && n > 0 && t == vd[n - 1]) k = n - 1;
        out[e] = static_cast<double>(k);
    }
    move_result(first, result);
}

void builtin_diag2(header *first) {
    header *values[2];
    if (!resolve_arguments(first, 2, values)) return;
    header *a = values[0];
    long offset;
    if (!real_or_complex(a) || !diagonal_offset(values[1], &offset)) {
        wrong_argument();
        return;
    }
    long rows, cols;
    double *elements;
    value_shape(a, &rows, &cols, &elements);
    element_kind kind = kind_of(a);
    int width = doubles_per_element(kind);
    // Row i meets the diagonal in column i + offset; rows before column 0 are skipped.
    long first_row = offset < 0 ? -offset : 0;
    long count = 0;
    // In a 3x4 matrix, offset 2 meets rows 0 and 1 in columns 2 and 3, so count is 2. An offset
    // outside the matrix leaves count 0 and a 1x0 result.
    for (long i = first_row; i < rows && i + offset < cols; i++) count++;
    header *result = push_matrix_of_kind(kind, 1, count);
    if (error) return;
    double *out = matrix_elements(result);
    for (long e = 0; e < count; e++) {
        long i = first_row + e;
        // Elements lie row by row: with 4 columns and offset 2, row 1 reads element 1*4+1+2 = 7,
        // the last of that row.
        memcpy(out + e * width, elements + (i * cols + i + offset) * width, sizeof(double) * width);
    }
    move_result(first, result);
}

void builtin_band(header *first) {
    header *values[3];
    if (!resolve_arguments(first, 3, values)) return;
    header *a = values[0];
    long lowest, highest;
    if (!real_or_complex(a) || !diagonal_offset(values[1], &lowest) || !diagonal_offset(values[2], &highest)) {
        wrong_argument();
        return;
    }
    long rows, cols;
    double *elements;
    value_shape(a, &rows, &cols, &elements);
    element_kind kind = kind_of(a);
    int width = doubles_per_element(kind);
    header *result = push_matrix_of_kind(kind, rows, cols);
    if (error) return;
    double *out = matrix_elements(result);
    for (long i = 0; i < rows; i++)
        for (long j = 0; j < cols; j++) {
            long at = (i * cols + j) * width;
            // j - i numbers the diagonals, 0 being the main one: limits -1 and 0 keep columns 1
            // and 2 of row 2. With lowest above highest everything becomes zero.
            bool inside = j - i >= lowest && j - i <= highest;
            for (int w = 0; w < width; w++) out[at + w] = inside ? elements[at + w] : 0.0;
        }
    move_result(first, result);
}

void builtin_dup(header *first) {
    header *values[2];
    if (!resolve_arguments(first, 2, values)) return;
    header *v = values[0], *count_value = values[1];
    element_kind kind = kind_of(v);
    if (count_value->type != T_REAL || kind == KIND_NONE) {
        wrong_argument();
        return;
    }
    double n = real_data(count_value)[0];
    // The upper bound keeps the number of copies within 32 bits. Fractions are cut afterwards, so
    // 2.9 makes two copies, but 0.9 is refused.
    if (!(n >= 1 && n < 2147483647.0)) {  // also refuses a NaN
        wrong_argument();
        return;
    }
    long copies = static_cast<long>(n);
    long rows, cols;
    double *elements;
    value_shape(v, &rows, &cols, &elements);
    bool matrix = is_matrix_type(v->type);
    size_t element_bytes = sizeof(double) * doubles_per_element(kind);
    const char *from = reinterpret_cast<const char *>(elements);
    header *result;
    // A 1x1 matrix satisfies this test first and becomes a column of copies, the same shape a
    // scalar gives.
    if (matrix && rows == 1) {  // every row a copy of v
        result = push_matrix_of_kind(kind, copies, cols);
        if (error) return;
        char *out = reinterpret_cast<char *>(matrix_elements(result));
        size_t row_bytes = cols * element_bytes;
        for (long i = 0; i < copies; i++) memcpy(out + i * row_bytes, from, row_bytes);
    } else if (matrix && cols == 1) {  // row i holds copies of v(i)
        result = push_matrix_of_kind(kind, rows, copies);
        if (error) return;
        char *out = reinterpret_cast<char *>(matrix_elements(result));
        for (long i = 0; i < rows; i++)
            for (long j = 0; j < copies; j++) memcpy(out + (i * copies + j) * element_bytes, from + i * element_bytes, element_bytes);
    } else if (!matrix) {  // a scalar gives a column of copies
        result = push_matrix_of_kind(kind, copies, 1);
        if (error) return;
        char *out = reinterpret_cast<char *>(matrix_elements(result));
        for (long i = 0; i < copies; i++) memcpy(out + i * element_bytes, from, element_bytes);
    } else {
        wrong_argument();
        return;
    }
    move_result(first, result);
}

void builtin_stringcompare(header *first) {
    header *values[2];
    if (!resolve_arguments(first, 2, values)) return;
    if (values[0]->type != T_STRING || values[1]->type != T_STRING) {
        wrong_argument();
        return;
    }
    int order = strcmp(string_text(values[0]), string_text(values[1]));
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    header *result = push_real(order < 0 ? -1.0 : order > 0 ? 1.0 : 0.0, "");
    if (error) return;
    move_result(first, result);
}

void vector_extremes(const double *x, long n, double *minimum, double *maximum, int32_t *min_position,
                     int32_t *max_position) {
    *minimum = *maximum = 0;
    *min_position = *max_position = 0;
    if (n <= 0) return;
    *minimum = *maximum = x[0];
    for (long k = 1; k < n; k++) {
        // The strict comparisons keep the first position among equal values, counted from 0:
        // [3,1,1,5] gives minimum 1 at 1 and maximum 5 at 3. The else is enough because a value
        // below the minimum cannot exceed the maximum. A NaN after the first element is passed
        // over; one at x[0] stays as both extremes.
        if (x[k] < *minimum) {
            *minimum = x[k];
            *min_position = static_cast<int32_t>(k);
        } else if (x[k] > *maximum) {
            *maximum = x[k];
            *max_position = static_cast<int32_t>(k);
        }
    }
}
