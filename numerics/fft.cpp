// numerics/fft.cpp — the builtins fft and ifft: the transform of a row vector of any
// length, and the two-dimensional transform of a matrix whose sides are powers of two.
// fft has the positive exponent and no scaling, ifft the negative one and 1/n.
#include <cstring>
#include "numerics/fft.h"
#include "numerics/fft_kernel.h"
#include "numerics/work_storage.h"
#include "session/general_builtins.h"

static const long largest_side = 524288;

static bool is_power_of_two(long n) { return n >= 1 && n <= largest_side && (n & (n - 1)) == 0; }

// Work storage in the free memory above newram, without creating a value; null with
// the failure reported when it would pass the end of the memory area.
static void *work_storage(long bytes) {
    work_start(newram);
    return work_carve(bytes);
}

// The n elements of the argument as complex values.
static void copy_complex(const double *data, bool real, fft_complex *x, long n) {
    if (!real) {
        memmove(x, data, sizeof(fft_complex) * n);
        return;
    }
    for (long k = 0; k < n; k++) x[k] = {data[k], 0};
}

static void scale(fft_complex *x, long n, double factor) {
    for (long k = 0; k < n; k++) x[k] = {x[k].re * factor, x[k].im * factor};
}

static bool transform_row(const double *data, bool real, fft_complex *x, long n, int sign) {
    if (real && fft_real_route(n)) {
        void *work = work_storage(fft_real_work_bytes(n));
        if (!work || !fft_transform_real(data, x, n, sign, work)) return false;
    } else {
        // The chirp method needs more storage; without it the transform is only slower.
        bool chirp = fft_work_bytes(n, true) <= ramend - newram;
        void *work = work_storage(fft_work_bytes(n, chirp));
        if (!work) return false;
        copy_complex(data, real, x, n);
        if (!fft_transform(x, n, sign, chirp, work)) return false;
    }
    if (sign < 0) scale(x, n, 1.0 / static_cast<double>(n));
    return true;
}

// Every row, then every column through a buffer; both lengths are powers of two.
static bool transform_matrix(const double *data, bool real, fft_complex *x, long rows, long cols, int sign) {
    if (!is_power_of_two(rows) || !is_power_of_two(cols)) {
        report_error(1, "fft columns must be a power of 2\n");
        return false;
    }
    long row_bytes = fft_work_bytes(cols, false);
    long column_bytes = fft_work_bytes(rows, false) + static_cast<long>(sizeof(fft_complex)) * rows;
    void *work = work_storage(row_bytes > column_bytes ? row_bytes : column_bytes);
    if (!work) return false;
    copy_complex(data, real, x, rows * cols);
    if (cols > 1) {
        fft_prepare(cols, sign, work);
        for (long i = 0; i < rows; i++)
            if (!fft_run(x + i * cols, cols, sign, work)) return false;
    }
    if (rows > 1) {
        fft_complex *column = static_cast<fft_complex *>(work) + 2 * rows;
        fft_prepare(rows, sign, work);
        for (long j = 0; j < cols; j++) {
            for (long i = 0; i < rows; i++) column[i] = x[i * cols + j];
            if (!fft_run(column, rows, sign, work)) return false;
            for (long i = 0; i < rows; i++) x[i * cols + j] = column[i];
        }
    }
    if (sign < 0) scale(x, rows * cols, 1.0 / static_cast<double>(rows * cols));
    return true;
}

static void fourier(header *first, int sign) {
    header *value = resolve_value(first);
    if (error) return;
    bool real = value->type == T_REAL || value->type == T_MATRIX;
    if (!real && value->type != T_COMPLEX && value->type != T_CMATRIX) {
        report_wrong_arguments("fft");
        return;
    }
    int rows, cols;
    double *data;
    matrix_parts(value, &rows, &cols, &data);
    header *result = push_cmatrix(rows, cols, "");
    if (error) return;
    fft_complex *x = reinterpret_cast<fft_complex *>(matrix_elements(result));
    bool done = rows == 1 ? transform_row(data, real, x, cols, sign) : transform_matrix(data, real, x, rows, cols, sign);
    if (!done) return;
    move_result(first, result);
}

void builtin_fft(header *first) { fourier(first, 1); }
void builtin_ifft(header *first) { fourier(first, -1); }
