// graphics/plot_state.cpp — the shared plot settings with their initial values,
// the frame, the start of a picture and the argument helpers.
#include "frontend/frontend.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"

int plot_window[4] = {10, 30, 1010, 1010};
double plot_range[4] = {-1, 1, -1, 1};
int scaling = 1, holding = 0, hold_saved = -1, keepsquare = 0;
int line_color = 1, frame_color = 3, wire_color = 2, text_color = 2, bar_color = 3, hue_color = 1;
int fill_colors[2] = {11, 3};
int line_style = 1, marker_style = 0, bar_style = 1, line_width = 1;
// The marker size is kept as a reciprocal: builtin_markersize reports this 100 as 1024 / 100 = 10.
int marker_size_setting = 100, hue_grid = 0;
double mesh_factor = 1;
int twosides = 1;
double view[4] = {7, 1.5, 0.5, 0.5};

void draw_frame() {
    double c0 = plot_window[0], r0 = plot_window[1], c1 = plot_window[2], r1 = plot_window[3];
    graphics_line(c0, r0, c0, r1, frame_color, 1, 1);
    graphics_line(c0, r1, c1, r1, frame_color, 1, 1);
    graphics_line(c1, r1, c1, r0, frame_color, 1, 1);
    graphics_line(c1, r0, c0, r0, frame_color, 1, 1);
}

// The graphics are shown even when holding, but then the old picture stays and no frame is added.
// Clearing comes before the frame, which it would otherwise wipe out.
void begin_picture(bool with_frame) {
    show_graphics_screen();
    if (holding) return;
    graphics_clear();
    if (with_frame) draw_frame();
}

// A single real is not stored as a matrix, so it is accepted separately as a row of one element.
// The pointer leads into h itself, so it must not be used once that value has been replaced.
const double *real_row(header *h, int cols) {
    if (cols == 1 && h->type == T_REAL) return real_data(h);
    if (h->type != T_MATRIX || matrix_dims(h)->rows != 1 || matrix_dims(h)->cols != cols) return nullptr;
    return matrix_elements(h);
}

header *scalar_argument(header *first, int code, const char *message) {
    header *h = resolve_value(first);
    if (error) return nullptr;
    if (h->type != T_REAL) {
        report_error(code, "%s", message);
        return nullptr;
    }
    return h;
}

const double *row_argument(header *first, int cols, int code, const char *message) {
    header *h = resolve_value(first);
    if (error) return nullptr;
    const double *v = real_row(h, cols);
    if (!v) report_error(code, "%s", message);
    return v;
}

// The elements are copied before move_result puts the new row in place of the arguments. If the
// push fails, the arguments are not replaced.
void return_row(header *first, const double *v, int n) {
    header *result = push_matrix(1, n, "");
    if (error) return;
    for (int k = 0; k < n; k++) matrix_elements(result)[k] = v[k];
    move_result(first, result);
}
