// graphics/fields.cpp — fields over the plot window: contour lines of levels
// through the cells of a matrix, and density, a shaded rectangle per cell.
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"
#include "graphics/surface.h"
#include "session/general_builtins.h"

// The real matrix argument of a field: at least two rows and two columns.
static bool field_argument(header *h, grid_argument *a) {
    return read_grid_argument(h, a) && a->rows >= 2 && a->cols >= 2;
}

// Where the level crosses the edge from value a at (x1, y1) to value b at (x2, y2),
// if it lies on the edge (both ends included).
static bool crossing(double level, double a, double b, double x1, double y1, double x2, double y2, double *x,
                     double *y) {
    if (!((level >= a && level <= b) || (level >= b && level <= a))) return false;
    double t = a == b ? 0 : (level - a) / (b - a);
    *x = x1 + t * (x2 - x1);
    *y = y1 + t * (y2 - y1);
    return true;
}

void builtin_contour(header *first) {
    header *ha = resolve_value(first);
    if (error) return;
    header *hv = resolve_value(next_entry(first));
    if (error) return;
    grid_argument a, v;
    if (!field_argument(ha, &a)) {
        report_error(81, "Contour needs a real matrix!\n");
        return;
    }
    if (!read_grid_argument(hv, &v) || v.rows != 1) {
        report_error(82, "Second parameter of contour must be a vector!\n");
        return;
    }
    begin_picture(false);
    draw_frame();  // also on a held picture
    long c0 = plot_window[0], r0 = plot_window[1], c1 = plot_window[2], r1 = plot_window[3];
    int R = a.rows, C = a.cols;
    // The grid positions are whole graphics coordinates, as the screen has them.
    auto row_y = [&](long i) { return static_cast<double>(r1 - (i * (r1 - r0)) / (R - 1)); };
    auto col_x = [&](long j) { return static_cast<double>(c0 + ((c1 - c0) * j) / (C - 1)); };
    for (int i = 0; i + 1 < R; i++) {
        for (int j = 0; j + 1 < C; j++) {
            // The corners in cyclic order; edge k runs from corner k to corner k + 1.
            double cx[4] = {col_x(j), col_x(j), col_x(j + 1), col_x(j + 1)};
            double cy[4] = {row_y(i), row_y(i + 1), row_y(i + 1), row_y(i)};
            double value[4] = {a.at(i, j), a.at(i + 1, j), a.at(i + 1, j + 1), a.at(i, j + 1)};
            for (int l = 0; l < v.cols; l++) {
                double level = v.elements[l];
                double px[4], py[4];
                bool on[4];
                for (int k = 0; k < 4; k++) {
                    int next = (k + 1) % 4;
                    on[k] = crossing(level, value[k], value[next], cx[k], cy[k], cx[next], cy[next], &px[k], &py[k]);
                }
                for (int k = 0; k < 4; k++)
                    for (int m = k + 1; m < 4; m++)
                        if (on[k] && on[m]) graphics_line(px[k], py[k], px[m], py[m], line_color, 1, line_width);
            }
        }
        if (drawing_interrupted()) return;
    }
    graphics_flush();
    return_real(first, v.cols);
}

void builtin_density(header *first) {
    header *h = resolve_value(first);
    if (error) return;
    grid_argument a;
    if (!field_argument(h, &a)) {
        report_error(81, "Density needs a real matrix!\n");
        return;
    }
    begin_picture(false);
    double c0 = plot_window[0], r1 = plot_window[3];
    double dx = static_cast<double>(plot_window[2] - plot_window[0]) / (a.cols - 1);
    double dy = static_cast<double>(plot_window[3] - plot_window[1]) / (a.rows - 1);
    for (int i = 0; i + 1 < a.rows; i++) {
        for (int j = 0; j + 1 < a.cols; j++) {
            double hue = (a.at(i, j) + a.at(i + 1, j) + a.at(i + 1, j + 1) + a.at(i, j + 1)) / 4;
            graphics_bar_hue(c0 + dx * j, r1 - dy * (i + 1), c0 + dx * (j + 1), r1 - dy * i, hue, hue_color, hue_grid);
        }
        if (drawing_interrupted()) return;
    }
    graphics_flush();
    return_real(first, 0);
}
