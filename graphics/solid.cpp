// graphics/solid.cpp — parametric surfaces in the central projection of the view:
// wire frames, and solids drawn by the painter's method (polygons sorted by depth
// and drawn from back to front, each covering what lies behind it).
#include <algorithm>
#include <cmath>
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"
#include "graphics/surface.h"
#include "session/general_builtins.h"
#include "session/session.h"

// The projected points of a surface, laid out in the free memory: x, y and depth
// arrays of R x C doubles each.
struct projected_surface {
    int rows, cols;
    double *gx, *gy, *depth;
    long index(long i, long j) const { return i * cols + j; }
};

// A polygon to sort: the cell (row, col), which triangle of it (0, 1) or the whole
// cell (2), and its depth.
struct depth_record {
    int row, col, kind;
    double depth;
};

static bool farther(const depth_record *a, const depth_record *b) { return a->depth > b->depth; }

// Reads n surface arguments with broadcasting to a size of at least least x least;
// false after reporting the error.
static bool read_surface(header *first, int n, int least, grid_argument *args, int *rows, int *cols,
                         const char *name) {
    header *values[4];
    if (!resolve_surface_arguments(first, n, values)) return false;
    for (int k = 0; k < n; k++) {
        if (!read_grid_argument(values[k], &args[k])) {
            report_wrong_arguments(name);
            return false;
        }
    }
    if (!broadcast_size(args, n, rows, cols) || *rows < least || *cols < least) {
        report_wrong_arguments(name);
        return false;
    }
    return true;
}

// Lays out the point arrays (and extra_bytes more) in the free memory and projects
// every point; false after reporting the error or the interruption.
static bool project_surface(const grid_argument *xyz, int rows, int cols, long extra_bytes, const char *name,
                            projected_surface *s, char **extra) {
    long points = static_cast<long>(rows) * cols;
    char *space = surface_work_space(3 * points * static_cast<long>(sizeof(double)) + extra_bytes, name);
    if (!space) return false;
    s->rows = rows;
    s->cols = cols;
    s->gx = reinterpret_cast<double *>(space);
    s->gy = s->gx + points;
    s->depth = s->gy + points;
    *extra = reinterpret_cast<char *>(s->depth + points);
    projection p;
    begin_projection(&p);
    for (long i = 0; i < rows; i++) {
        for (long j = 0; j < cols; j++) {
            long k = s->index(i, j);
            project_point(p, xyz[0].at(i, j), xyz[1].at(i, j), xyz[2].at(i, j), &s->gx[k], &s->gy[k], &s->depth[k]);
            if (drawing_interrupted()) return false;
        }
    }
    return true;
}

void builtin_wire(header *first) {
    grid_argument xyz[3];
    int R, C;
    if (!read_surface(first, 3, 1, xyz, &R, &C, "wire")) return;
    projected_surface s;
    char *unused;
    if (!project_surface(xyz, R, C, 0, "wire", &s, &unused)) return;
    begin_picture(false);
    if (C > 1) {
        for (long i = 0; i < R; i++)
            for (long j = 0; j + 1 < C; j++) {
                long k = s.index(i, j);
                graphics_line(s.gx[k], s.gy[k], s.gx[k + 1], s.gy[k + 1], line_color, 1, line_width);
            }
    }
    if (R > 2) {  // two rows are drawn as two curves only
        for (long j = 0; j < C; j++)
            for (long i = 0; i + 1 < R; i++) {
                long k = s.index(i, j), below = s.index(i + 1, j);
                graphics_line(s.gx[k], s.gy[k], s.gx[below], s.gy[below], wire_color, 1, line_width);
            }
    }
    graphics_flush();
    return_real(first, 0);
}

// The turn of the screen points a, b, c (indices into the surface).
static double turn(const projected_surface &s, long a, long b, long c) {
    return (s.gx[b] - s.gx[a]) * (s.gy[c] - s.gy[a]) - (s.gy[b] - s.gy[a]) * (s.gx[c] - s.gx[a]);
}

// Depths that are not numbers are sorted to the front, where their polygons, which
// cannot be drawn anyway, disturb nothing; the sort needs a strict order.
static double sortable(double depth) { return depth == depth ? depth : -HUGE_VAL; }

// Sorts the records farthest first through the pointer array that follows them.
static depth_record **sort_records(depth_record *records, long n) {
    depth_record **order = reinterpret_cast<depth_record **>(records + n);
    for (long k = 0; k < n; k++) order[k] = records + k;
    std::sort(order, order + n, farther);
    return order;
}

// Bytes of n depth records and their pointers.
static long record_bytes(long n) { return n * static_cast<long>(sizeof(depth_record) + sizeof(depth_record *)); }

void builtin_solid3(header *first) {
    grid_argument xyz[3];
    int R, C;
    if (!read_surface(first, 3, 2, xyz, &R, &C, "solid")) return;
    long triangles = 2L * (R - 1) * (C - 1);
    projected_surface s;
    char *extra;
    if (!project_surface(xyz, R, C, record_bytes(triangles), "solid", &s, &extra)) return;
    depth_record *records = reinterpret_cast<depth_record *>(extra);
    long n = 0;
    for (int i = 0; i + 1 < R; i++)
        for (int j = 0; j + 1 < C; j++) {
            long p0 = s.index(i, j), p1 = s.index(i + 1, j), p2 = p1 + 1, p3 = p0 + 1;
            records[n++] = {i, j, 0, sortable((s.depth[p0] + s.depth[p1] + s.depth[p3]) / 3)};
            records[n++] = {i, j, 1, sortable((s.depth[p2] + s.depth[p1] + s.depth[p3]) / 3)};
        }
    depth_record **order = sort_records(records, n);
    begin_picture(false);
    static const int flags[3] = {1, 0, 1};  // the grid lines, not the diagonal of the cell
    for (long k = 0; k < n; k++) {
        const depth_record *r = order[k];
        long p0 = s.index(r->row, r->col), p1 = s.index(r->row + 1, r->col), p2 = p1 + 1, p3 = p0 + 1;
        long a = r->kind == 0 ? p0 : p2;
        double points[6] = {s.gx[a], s.gy[a], s.gx[p1], s.gy[p1], s.gx[p3], s.gy[p3]};
        double c = turn(s, a, p1, p3);
        int side = twosides ? (r->kind == 0 ? !(c > 0) : c >= 0) : 0;
        graphics_fill(points, side, 3, flags);
        if (drawing_interrupted()) return;
    }
    graphics_flush();
    return_real(first, 0);
}

// Draws the cells of a surface as quadrilaterals sorted by the depth of their first
// corner; cells of rows marked in cut (when given) are left out; hue, when given,
// shades every cell instead of filling it.
static void draw_cells(const projected_surface &s, const bool *cut, depth_record *records,
                       const grid_argument *hue) {
    long n = 0;
    for (int i = 0; i + 1 < s.rows; i++) {
        if (cut && cut[i]) continue;
        for (int j = 0; j + 1 < s.cols; j++) records[n++] = {i, j, 2, sortable(s.depth[s.index(i, j)])};
    }
    depth_record **order = sort_records(records, n);
    begin_picture(false);
    static const int flags[4] = {1, 1, 1, 1};
    for (long k = 0; k < n; k++) {
        const depth_record *r = order[k];
        long p0 = s.index(r->row, r->col), p1 = s.index(r->row + 1, r->col), p2 = p1 + 1, p3 = p0 + 1;
        double points[8] = {s.gx[p0], s.gy[p0], s.gx[p1], s.gy[p1], s.gx[p2], s.gy[p2], s.gx[p3], s.gy[p3]};
        if (hue) {
            graphics_fill_hue(points, hue->at(r->row, r->col), hue_color, hue_grid);
        } else {
            int side = twosides ? !(turn(s, p0, p1, p2) > 0) : 0;
            graphics_fill(points, side, 4, flags);
        }
        if (drawing_interrupted()) return;
    }
    graphics_flush();
}

void builtin_solid4(header *first) {
    header *values[4];
    if (!resolve_surface_arguments(first, 4, values)) return;
    grid_argument xyz[3], cuts;
    if (!read_point_grids(values, 2, xyz, "solid")) return;
    int R = xyz[0].rows, C = xyz[0].cols;
    if (!read_grid_argument(values[3], &cuts) || cuts.rows != 1 || cuts.cols < 1) {
        report_error(83, "4th parameter for solid must be a real vector!\n");
        return;
    }
    long cells = static_cast<long>(R - 1) * (C - 1);
    long cut_bytes = (R + 7L) / 8 * 8;  // keeps the records after it aligned
    projected_surface s;
    char *extra;
    if (!project_surface(xyz, R, C, cut_bytes + record_bytes(cells), "solid", &s, &extra)) return;
    bool *cut = reinterpret_cast<bool *>(extra);
    for (int i = 0; i < R; i++) cut[i] = false;
    // Row r (counted from 1) ends a piece: the cells between it and the next row go.
    for (int k = 0; k < cuts.cols; k++) {
        int r = truncate_within(cuts.elements[k], 0, R);
        if (r >= 1 && r <= R - 1) cut[r - 1] = true;
    }
    draw_cells(s, cut, reinterpret_cast<depth_record *>(extra + cut_bytes), nullptr);
    if (error) return;
    return_real(first, 0);
}

void builtin_solidhue(header *first) {
    grid_argument args[4];
    int R, C;
    if (!read_surface(first, 4, 2, args, &R, &C, "solidhue")) return;
    long cells = static_cast<long>(R - 1) * (C - 1);
    projected_surface s;
    char *extra;
    if (!project_surface(args, R, C, record_bytes(cells), "solidhue", &s, &extra)) return;
    draw_cells(s, nullptr, reinterpret_cast<depth_record *>(extra), &args[3]);
    if (error) return;
    return_real(first, 0);
}
