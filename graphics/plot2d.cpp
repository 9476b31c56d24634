// graphics/plot2d.cpp — line and marker plots, the scaling of the user range, and
// the builtins that read or set the range and the plot window.
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"
#include "session/general_builtins.h"

// A real matrix or scalar as rows, columns and elements.
struct plot_data {
    int rows, cols;
    // The elements lie row by row: element j of row i is elements[i * cols + j].
    const double *elements;
};

// A value of another type gives false and leaves d unset; the caller reports the error.
static bool plot_argument(header *h, plot_data *d) {
    if (h->type != T_REAL && h->type != T_MATRIX) return false;
    double *elements;
    matrix_parts(h, &d->rows, &d->cols, &elements);
    d->elements = elements;
    return true;
}

// The smallest and largest element, NaNs skipped. Data without a number in them
// (empty, or all NaN) leave the range as it was.
static void data_extremes(const plot_data &d, double *low, double *high) {
    // Starting from the opposite infinities, the first number replaces both. Comparisons with NaN
    // are false, so 3, NaN, 1 gives low 1 and high 3.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    long n = static_cast<long>(d.rows) * d.cols;
    for (long k = 0; k < n; k++) {
        double v = d.elements[k];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    // Still crossed means that no number was seen.
    if (lo > hi) return;
    *low = lo;
    *high = hi;
}

// The two data arguments of plot, mark and plotarea; false with the error set.
static bool read_plot_arguments(header *first, plot_data *x, plot_data *y, const char *first_message,
                                int second_code, const char *second_message) {
    header *hx = resolve_value(first);
    if (error) return false;
    header *hy = resolve_value(next_entry(first));
    if (error) return false;
    if (!plot_argument(hx, x)) {
        report_error(21, "%s", first_message);
        return false;
    }
    if (!plot_argument(hy, y)) {
        report_error(second_code, "%s", second_message);
        return false;
    }
    // A single row of x serves all rows of y; otherwise the row counts must agree. With five
    // columns each, 1 row of x and 3 of y pass, while 2 and 3 are refused.
    if (x->cols != y->cols || !(x->rows < 2 || x->rows == y->rows)) {
        report_error(22, "Plot columns must agree!\n");
        return false;
    }
    return true;
}

// Brings infinite bounds back to finite ones and repairs an empty or reversed range by moving low.
// Data all equal to 3 give low 4 and high 3; the pair 5, 2 becomes 3, 2. A NaN bound fails all the
// tests and stays.
static void limit_range(double *low, double *high) {
    if (*high > largest_double) *high = largest_double;
    if (*low < -largest_double) *low = -largest_double;
    if (*high <= *low) *low = *high + 1;  // the range runs backwards then
}

// Makes the x and y ranges equally wide around their centres.
static void keep_square() {
    // The narrower range is widened, so no data are cut off: x 0..10 with y 0..4 turns y into
    // -3..7. The differences are signed, so a backward range of width -1 counts as the narrower
    // one.
    double dx = plot_range[1] - plot_range[0], dy = plot_range[3] - plot_range[2];
    if (dy < dx) {
        double centre = (plot_range[2] + plot_range[3]) / 2;
        plot_range[2] = centre - dx / 2;
        plot_range[3] = centre + dx / 2;
    } else {
        double centre = (plot_range[0] + plot_range[1]) / 2;
        plot_range[0] = centre - dy / 2;
        plot_range[1] = centre + dy / 2;
    }
}

static void plot_core(header *first, bool markers) {
    plot_data x, y;
    bool read = markers ? read_plot_arguments(first, &x, &y, "Mark needs a vector or matrix!\n", -1,
                                              "Illegal arguments for mark!\n")
                        : read_plot_arguments(first, &x, &y, "Plot needs a real vector or matrix!\n", 11001,
                                              "Wrong arguments for plot!\n");
    if (!read) return;
    // With scaling off, as plotarea and setplot leave it, the present range is kept and the data
    // do not change it.
    if (scaling) {
        data_extremes(x, &plot_range[0], &plot_range[1]);
        data_extremes(y, &plot_range[2], &plot_range[3]);
    }
    // The limits come before keep_square, whose centres and widths would be useless with infinite
    // bounds.
    limit_range(&plot_range[0], &plot_range[1]);
    limit_range(&plot_range[2], &plot_range[3]);
    if (keepsquare) keep_square();
    begin_picture(true);
    for (int i = 0; i < y.rows; i++) {
        // When x has one row, the index stays at that row for every row of y.
        const double *xs = x.elements + static_cast<long>(i < x.rows ? i : x.rows - 1) * x.cols;
        const double *ys = y.elements + static_cast<long>(i) * y.cols;
        if (y.cols == 0) break;
        if (markers) {
            for (int j = 0; j < y.cols; j++) graphics_marker(plot_x(xs[j]), plot_y(ys[j]), line_color, marker_style);
        } else if (y.cols == 1) {
            // One column gives no pair of points to join, so the point is drawn as a line of zero
            // length.
            double gx = plot_x(xs[0]), gy = plot_y(ys[0]);
            graphics_line(gx, gy, gx, gy, line_color, line_style, line_width);
        } else {
            double gx = plot_x(xs[0]), gy = plot_y(ys[0]);
            for (int j = 1; j < y.cols; j++) {
                double nx = plot_x(xs[j]), ny = plot_y(ys[j]);
                graphics_line(gx, gy, nx, ny, line_color, line_style, line_width);
                // The end of one segment starts the next, so each point is mapped only once.
                gx = nx;
                gy = ny;
            }
        }
        // Escape is looked for after a whole row, so a row once begun is finished.
        if (key_check_escape() == key_escape) break;  // what is drawn stays; no message
    }
    graphics_flush();
    // The range handed back is the one used for drawing, after limiting and squaring.
    return_row(first, plot_range, 4);
}

void builtin_plot(header *first) { plot_core(first, false); }
void builtin_mark(header *first) { plot_core(first, true); }
void builtin_plot0(header *first) { return_row(first, plot_range, 4); }

// Sets the range from the data as plot would, but draws nothing.
void builtin_plotarea(header *first) {
    plot_data x, y;
    if (!read_plot_arguments(first, &x, &y, "Plot needs a real vector or matrix!\n", 11000,
                             "Wrong arguments for plotarea!\n"))
        return;
    if (scaling) {
        data_extremes(x, &plot_range[0], &plot_range[1]);
        data_extremes(y, &plot_range[2], &plot_range[3]);
        // Equal bounds are spread upwards here, 5..5 becoming 5..6, where plot would turn the
        // range backwards.
        if (plot_range[1] == plot_range[0]) plot_range[1] = plot_range[0] + 1;
        if (plot_range[3] == plot_range[2]) plot_range[3] = plot_range[2] + 1;
        // The next plot then keeps this range instead of fitting its own data. If scaling was
        // already off, the arguments are still checked but the range is not taken from them.
        scaling = 0;
    }
    if (keepsquare) keep_square();
    return_row(first, plot_range, 4);
}

void builtin_setplot(header *first) {
    const double *v = row_argument(first, 4, 2200, "Setplot needs a 1x4 vector!\n");
    if (!v) return;
    // The old range is saved before it is overwritten and becomes the result, so a later setplot
    // can restore it.
    double previous[4];
    for (int k = 0; k < 4; k++) {
        previous[k] = plot_range[k];
        plot_range[k] = v[k];
    }
    limit_range(&plot_range[0], &plot_range[1]);
    limit_range(&plot_range[2], &plot_range[3]);
    scaling = 0;
    return_row(first, previous, 4);
}

void builtin_frame(header *first) {
    show_graphics_screen();
    draw_frame();
    graphics_flush();
    return_real(first, 0);
}

void builtin_window0(header *first) {
    double w[4] = {double(plot_window[0]), double(plot_window[1]), double(plot_window[2]), double(plot_window[3])};
    return_row(first, w, 4);
}

// Window coordinates are kept far inside the int range, so that their differences
// and the frame arithmetic never overflow.
const int window_limit = 1000000;

// Takes new window corners and returns its argument, not the old window; window0 reads the present
// one.
void builtin_window1(header *first) {
    const double *v = row_argument(first, 4, 90, "Arguments for window are [c0 r0 c1 r1]!\n");
    if (!v) return;
    int w[4];
    for (int k = 0; k < 4; k++) w[k] = truncate_within(v[k], -window_limit, window_limit);
    // Reversed corners are not swapped: the second is moved to one past the first, so rows 500 and
    // 100 become 500 and 501.
    if (w[3] < w[1]) w[3] = w[1] + 1;
    if (w[2] < w[0]) w[2] = w[0] + 1;
    for (int k = 0; k < 4; k++) plot_window[k] = w[k];
    // A new window turns automatic scaling on again, even after setplot or plotarea.
    scaling = 1;
    return_first_argument(first);
}
