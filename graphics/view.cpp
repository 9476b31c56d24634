// graphics/view.cpp — the settings of the 3-D plots (view, meshfactor) and the
// project builtin, which gives the projection of points without drawing.
#include "graphics/graphics_builtins.h"
#include "graphics/plot_state.h"
#include "graphics/surface.h"

void builtin_view0(header *first) { return_row(first, view, 4); }

void builtin_view1(header *first) {
    header *h = resolve_value(first);
    if (error) return;
    const double *v = real_row(h, 4);
    if (!v) {
        report_error(90, "Arguments for view are [dist tele alpha beta]!\n");
        return;
    }
    for (int k = 0; k < 4; k++) view[k] = v[k];
    return_first_argument(first);
}

void builtin_meshfactor(header *first) {
    header *h = real_scalar(first);
    if (error) return;
    if (!h) {
        report_error(150, "Meshfactor needs a real!\n");
        return;
    }
    double previous = mesh_factor, f = *real_data(h);
    mesh_factor = f >= 1 ? 1 : f > 0 ? f : 0;  // a NaN counts as 0
    header *result = push_real(previous, "");
    if (error) return;
    move_result(first, result);
}

void builtin_project(header *first) {
    header *hx = resolve_value(first);
    if (error) return;
    header *hy = resolve_value(next_entry(first));
    if (error) return;
    header *hz = resolve_value(next_entry(next_entry(first)));
    if (error) return;
    grid_argument x, y, z;
    if (!read_grid_argument(hx, &x)) {
        report_error(82, "Illegal parameter for project!\n");
        return;
    }
    if (!read_grid_argument(hy, &y) || !read_grid_argument(hz, &z) || y.rows != x.rows || y.cols != x.cols ||
        z.rows != x.rows || z.cols != x.cols) {
        report_error(83, "Matrix dimensions for project must agree!\n");
        return;
    }
    header *gx = push_matrix(x.rows, x.cols, "");
    if (error) return;
    header *gy = push_matrix(x.rows, x.cols, "");
    if (error) return;
    projection p;
    begin_projection(&p);
    long n = static_cast<long>(x.rows) * x.cols;
    for (long k = 0; k < n; k++) {
        double depth;
        project_point(p, x.elements[k], y.elements[k], z.elements[k], &matrix_elements(gx)[k],
                      &matrix_elements(gy)[k], &depth);
    }
    move_results(first, gx);
}
