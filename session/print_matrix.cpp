// session/print_matrix.cpp — real, complex and interval matrices printed row by
// row in blocks of as many columns as fit on a line.
#include "frontend/frontend.h"
#include "session/print.h"
#include "session/session.h"

static void real_element(const double *x) { print_real(x[0]); }
static void complex_element(const double *x) { print_complex(x[0], x[1]); }
static void interval_element(const double *x) { print_interval(x[0], x[1]); }

// Prints the blocks of block columns each; Escape or Ctrl-C ends the printout
// after a row, and is an interruption of the computation as anywhere else: a
// loop that prints would otherwise swallow every Ctrl-C and never stop.
static void print_blocks(header *value, int block, int doubles_per_element, void (*print_element)(const double *)) {
    int rows = 0, cols = 0;
    double *data = nullptr;
    matrix_parts(value, &rows, &cols, &data);
    if (error || rows <= 0 || cols <= 0) return;
    if (block < 1) block = 1;
    for (int start = 0; start < cols; start += block) {
        int last = (cols - start > block ? start + block : cols) - 1;
        if (cols > block) output_format("Column %d to %d:\n", start + 1, last + 1);
        for (int i = 0; i < rows; i++) {
            const double *row = data + static_cast<long>(i) * cols * doubles_per_element;
            for (int j = start; j <= last; j++) print_element(row + static_cast<long>(j) * doubles_per_element);
            output_text("\n");
            if (key_check_escape() == key_escape) {
                report_interrupt(58, "User interrupted!\n");
                return;
            }
        }
    }
}

void print_real_matrix(header *value) {
    if (value->type != T_MATRIX && value->type != T_REAL) return;
    print_blocks(value, per_line, 1, real_element);
}

void print_complex_matrix(header *value) {
    if (value->type != T_CMATRIX && value->type != T_COMPLEX) return;
    print_blocks(value, per_line / 2, 2, complex_element);
}

void print_interval_matrix(header *value) {
    if (value->type != T_IMATRIX && value->type != T_INTERVAL) return;
    print_blocks(value, interval_per_line, 2, interval_element);
}
