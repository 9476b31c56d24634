// graphics/surface.h — what the surface builtins share: the grid of broadcast
// arguments, the central projection through the view, the work space in the free
// part of the memory area, and the interrupt test while drawing.
#pragma once
#include "core/memory.h"

// A real scalar or matrix argument of a surface, read with broadcasting: one row
// or one column stands for all.
struct grid_argument {
    int rows, cols;
    const double *elements;
    double at(long i, long j) const { return elements[(rows == 1 ? 0 : i) * cols + (cols == 1 ? 0 : j)]; }
};

// Reads the resolved value h; false when it is no real scalar or matrix.
bool read_grid_argument(header *h, grid_argument *g);
// The resolved values of the first count arguments (at most 4) into values;
// false with error set.
bool resolve_surface_arguments(header *first, int count, header **values);
// x, y and z from values[0 ... 2] as grids of one size, at least least x least;
// false after "Illegal parameter for <name>!" (82) when x is no real matrix of
// that size, "Matrix dimensions for <name> must agree!" (83) when y or z differs.
bool read_point_grids(header *const *values, int least, grid_argument *xyz, const char *name);
// The common size R x C of n arguments; false when one has neither 1 nor R rows,
// or neither 1 nor C columns.
bool broadcast_size(const grid_argument *args, int n, int *rows, int *cols);

// The view's projection, with its sines and cosines taken once.
struct projection {
    double dist, tele, cos_alpha, sin_alpha, cos_beta, sin_beta;
    int half_width, centre_x, half_height, centre_y;  // from plot_window
};
void begin_projection(projection *p);
// Graphics coordinates of the point and its depth (larger is farther away).
void project_point(const projection &p, double x, double y, double z, double *gx, double *gy, double *depth);

// Work space of the given size in bytes above newram, or null after reporting
// "Out of memory in <name>!" (error 85). Nothing is pushed.
char *surface_work_space(long bytes, const char *name);

// True after reporting the interruption (error 1) when the user pressed Escape.
bool drawing_interrupted();
