// graphics/surface.cpp — the grid of broadcast surface arguments, the central
// projection, the work space and the interrupt test of the surface builtins.
#include <cmath>
#include "frontend/frontend.h"
#include "graphics/plot_state.h"
#include "graphics/surface.h"
#include "session/session.h"

// Turns the arguments of a surface builtin into grids and maps points in space to the page.
// Arguments are resolved first, then read as grids, and their sizes are compared before elements
// are used. A projection is filled once from the current view and window and then passed to each
// point, so a drawing loop computes no sines. Failures are reported here, except that
// broadcast_size and read_grid_argument only return false.
bool read_grid_argument(header *h, grid_argument *g) {
    if (h->type != T_REAL && h->type != T_MATRIX) return false;
    double *elements;
    matrix_parts(h, &g->rows, &g->cols, &elements);
    g->elements = elements;
    return true;
}

// Steps on from the argument h itself, not from its resolved value, which may lie elsewhere.
bool resolve_surface_arguments(header *first, int count, header **values) {
    header *h = first;
    for (int k = 0; k < count; k++) {
        values[k] = resolve_value(h);
        if (error) return false;
        h = next_entry(h);
    }
    return true;
}

// The size of y and z is compared only after both were read, since a failed read leaves rows and
// cols unset.
bool read_point_grids(header *const *values, int least, grid_argument *xyz, const char *name) {
    if (!read_grid_argument(values[0], &xyz[0]) || xyz[0].rows < least || xyz[0].cols < least) {
        report_error(82, "Illegal parameter for %s!\n", name);
        return false;
    }
    int rows = xyz[0].rows, cols = xyz[0].cols;
    if (!read_grid_argument(values[1], &xyz[1]) || !read_grid_argument(values[2], &xyz[2]) || xyz[1].rows != rows ||
        xyz[1].cols != cols || xyz[2].rows != rows || xyz[2].cols != cols) {
        report_error(83, "Matrix dimensions for %s must agree!\n", name);
        return false;
    }
    return true;
}

// Sizes 1 x 5 and 3 x 1 give 3 x 5; 2 x 5 with 3 x 1 fails, as 2 is neither 1 nor 3.
bool broadcast_size(const grid_argument *args, int n, int *rows, int *cols) {
    int r = 0, c = 0;
    for (int k = 0; k < n; k++) {
        if (args[k].rows > r) r = args[k].rows;
        if (args[k].cols > c) c = args[k].cols;
    }
    for (int k = 0; k < n; k++)
        if ((args[k].rows != 1 && args[k].rows != r) || (args[k].cols != 1 && args[k].cols != c)) return false;
    *rows = r;
    *cols = c;
    return true;
}

void begin_projection(projection *p) {
    p->dist = view[0];
    p->tele = view[1];
    p->cos_alpha = std::cos(view[2]);
    p->sin_alpha = std::sin(view[2]);
    p->cos_beta = std::cos(view[3]);
    p->sin_beta = std::sin(view[3]);
    p->half_width = (plot_window[2] - plot_window[0]) / 2;
    p->centre_x = (plot_window[2] + plot_window[0]) / 2;
    p->half_height = (plot_window[3] - plot_window[1]) / 2;
    p->centre_y = (plot_window[3] + plot_window[1]) / 2;
}

void project_point(const projection &p, double x, double y, double z, double *gx, double *gy, double *depth) {
    double u = x * p.cos_alpha + y * p.sin_alpha;
    double v = y * p.cos_alpha - x * p.sin_alpha;
    double d = v * p.cos_beta - z * p.sin_beta;
    double height = v * p.sin_beta + z * p.cos_beta;
    if (d < -0.9 * p.dist) d = -0.9 * p.dist;  // nothing comes closer than a tenth of the distance
    // With dist 5, d is at least -4.5 and w at least 0.5, so the divisions below stay finite.
    double w = p.dist + d;
    *gx = u / w * p.tele * p.half_width + p.centre_x;
    *gy = 1024 - (height / w * p.tele * p.half_height + p.centre_y);
    *depth = d;
}

// newram does not move, so a second call returns the same bytes.
char *surface_work_space(long bytes, const char *name) {
    if (bytes < 0 || bytes > ramend - newram) {
        report_error(85, "Out of memory in %s!\n", name);
        return nullptr;
    }
    return newram;
}

bool drawing_interrupted() {
    if (key_check_escape() != key_escape) return false;
    report_interrupt(1, "User interrupted!\n");
    return true;
}
