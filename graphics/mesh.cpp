// graphics/mesh.cpp — height fields in a fixed oblique view: mesh draws the
// surface as filled triangles from back to front, meshbar a block for each value.
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"
#include "graphics/surface.h"

// The smallest and largest value (NaNs skipped); an empty range is widened to 1.
static void height_range(const grid_argument &z, double *low, double *high) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    long n = static_cast<long>(z.rows) * z.cols;
    for (long k = 0; k < n; k++) {
        if (z.elements[k] < lo) lo = z.elements[k];
        if (z.elements[k] > hi) hi = z.elements[k];
    }
    if (lo == hi) hi = lo + 1;
    *low = lo;
    *high = hi;
}

static void return_range(header *first, double low, double high) {
    double range[2] = {low, high};
    return_row(first, range, 2);
}

// A triangle (a, b, m) with only its first edge outlined, on the side its turn gives.
static void mesh_triangle(const double *a, const double *b, const double *m) {
    static const int flags[3] = {1, 0, 0};
    double points[6] = {a[0], a[1], b[0], b[1], m[0], m[1]};
    int side = twosides && (b[0] - a[0]) * (m[1] - a[1]) - (b[1] - a[1]) * (m[0] - a[0]) > 0;
    graphics_fill(points, side, 3, flags);
}

// The heights z, a real matrix of at least least x least; false after the error.
static bool read_heights(header *first, int least, grid_argument *z, const char *name) {
    header *h = resolve_value(first);
    if (error) return false;
    if (!read_grid_argument(h, z) || z->rows < least || z->cols < least) {
        report_error(80, "Illegal parameter for %s!\n", name);
        return false;
    }
    return true;
}

void builtin_mesh(header *first) {
    grid_argument z;
    if (!read_heights(first, 2, &z, "mesh")) return;
    int R = z.rows, C = z.cols;
    double *screen = reinterpret_cast<double *>(surface_work_space(2L * R * C * sizeof(double), "mesh"));
    if (!screen) return;
    double zmin, zmax;
    height_range(z, &zmin, &zmax);
    double W = plot_window[2] - plot_window[0], H = plot_window[3] - plot_window[1];
    double c0 = plot_window[0], r1 = plot_window[3], f = mesh_factor;
    for (int j = 0; j < R; j++) {
        for (int i = 0; i < C; i++) {
            double *q = screen + 2 * (static_cast<long>(j) * C + i);
            q[0] = c0 + 0.4 * W / R * j + 0.6 * W / C * i;
            q[1] = r1 - ((z.at(j, i) - zmin) * 0.8 * f * H / (zmax - zmin) + 0.2 * H / R * j);
            if (drawing_interrupted()) return;
        }
    }
    begin_picture(false);
    for (int i = 0; i < C - 1; i++) {
        for (int j = R - 2; j >= 0; j--) {  // back to front
            const double *q1 = screen + 2 * (static_cast<long>(j) * C + i), *q2 = q1 + 2;
            const double *q4 = q1 + 2L * C, *q3 = q4 + 2;
            double m[2] = {(q1[0] + q2[0] + q3[0] + q4[0]) / 4, (q1[1] + q2[1] + q3[1] + q4[1]) / 4};
            mesh_triangle(q3, q4, m);
            mesh_triangle(q4, q1, m);
            mesh_triangle(q2, q3, m);
            mesh_triangle(q1, q2, m);
            if (error) return;
            if (drawing_interrupted()) return;
        }
    }
    graphics_flush();
    return_range(first, zmin, zmax);
}

// A quadrilateral filled on side 1 with all its edges outlined.
static void block_face(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    static const int flags[4] = {1, 1, 1, 1};
    double points[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    graphics_fill(points, 1, 4, flags);
}

void builtin_meshbar(header *first) {
    grid_argument z;
    if (!read_heights(first, 1, &z, "meshbar")) return;
    int R = z.rows, C = z.cols, n = R > C ? R : C;
    double zmin, zmax;
    height_range(z, &zmin, &zmax);
    double W = plot_window[2] - plot_window[0], H = plot_window[3] - plot_window[1];
    double c0 = plot_window[0], r1 = plot_window[3];
    double dx = 0.6 * W / n, sx = 0.4 * W / n, sy = 0.2 * H / n;
    double s = 0.8 * mesh_factor * H / (zmax - zmin);
    begin_picture(false);
    for (int i = 0; i < C; i++) {
        for (int j = R - 1; j >= 0; j--) {
            double x0 = c0 + sx * j + dx * i, b = r1 - sy * j, t = r1 - ((z.at(j, i) - zmin) * s + sy * j);
            block_face(x0, t, x0 + dx, t, x0 + dx + sx, t - sy, x0 + sx, t - sy);  // top
            block_face(x0, t, x0 + dx, t, x0 + dx, b, x0, b);                     // front
            block_face(x0 + dx, t, x0 + dx + sx, t - sy, x0 + dx + sx, r1 - sy * (j + 1), x0 + dx, b);  // right
            if (drawing_interrupted()) return;
        }
    }
    graphics_flush();
    return_range(first, zmin, zmax);
}
