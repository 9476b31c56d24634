// graphics/view.cpp — the settings of the 3-D plots (view, meshfactor) and the
// project builtin, which gives the projection of points without drawing.
#include "graphics/graphics_builtins.h"
#include "graphics/plot_state.h"
#include "graphics/surface.h"
#include "session/general_builtins.h"

// Reads and changes the settings that the 3-D projection starts from, and applies that projection
// to grids of points. New values are stored only after the argument was accepted, so a rejected
// call leaves the old setting in place.
void builtin_view0(header *first) { return_row(first, view, 4); }

void builtin_view1(header *first) {
    const double *v = row_argument(first, 4, 90, "Arguments for view are [dist tele alpha beta]!\n");
    if (!v) return;
    for (int k = 0; k < 4; k++) view[k] = v[k];
    return_first_argument(first);
}

void builtin_meshfactor(header *first) {
    header *h = scalar_argument(first, 150, "Meshfactor needs a real!\n");
    if (!h) return;
    // The old factor is read before it is replaced, as it is the result. An argument of 2 stores
    // 1, and -3 stores 0.
    double previous = mesh_factor, f = *real_data(h);
    mesh_factor = f >= 1 ? 1 : f > 0 ? f : 0;  // a NaN counts as 0
    return_real(first, previous);
}

void builtin_project(header *first) {
    header *values[3];
    if (!resolve_surface_arguments(first, 3, values)) return;
    grid_argument xyz[3];
    if (!read_point_grids(values, 0, xyz, "project")) return;
    const grid_argument &x = xyz[0], &y = xyz[1], &z = xyz[2];
    // gx must be pushed before gy, because move_results takes the results from gx onwards.
    header *gx = push_matrix(x.rows, x.cols, "");
    if (error) return;
    header *gy = push_matrix(x.rows, x.cols, "");
    if (error) return;
    projection p;
    begin_projection(&p);
    long n = static_cast<long>(x.rows) * x.cols;
    // One index serves all three grids, as read_point_grids has made sure of equal sizes.
    for (long k = 0; k < n; k++) {
        double depth;
        project_point(p, x.elements[k], y.elements[k], z.elements[k], &matrix_elements(gx)[k],
                      &matrix_elements(gy)[k], &depth);
    }
    move_results(first, gx);
}
