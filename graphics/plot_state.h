// graphics/plot_state.h — the settings all plotting builtins share (plot window,
// user range, colours, styles, flags), the mapping to graphics coordinates and the
// argument helpers of the graphics builtins.
#pragma once
#include <cmath>
#include "core/memory.h"

extern int plot_window[4];    // c0, r0, c1, r1 in graphics coordinates
extern double plot_range[4];  // xmin, xmax, ymin, ymax in user coordinates
extern int scaling, holding, hold_saved, keepsquare;
extern int line_color, frame_color, wire_color, text_color, bar_color, hue_color;
extern int fill_colors[2];
extern int line_style, marker_style, bar_style, line_width;
extern int marker_size_setting, hue_grid;
extern double mesh_factor;
extern int twosides;
extern double view[4];  // dist, tele, alpha, beta

const double largest_double = 1.7976931348623157e308;

// User coordinates to graphics coordinates through plot_range and plot_window.
inline double plot_x(double x) {
    return plot_window[0] + (x - plot_range[0]) / (plot_range[1] - plot_range[0]) * (plot_window[2] - plot_window[0]);
}
inline double plot_y(double y) {
    return plot_window[3] - (y - plot_range[2]) / (plot_range[3] - plot_range[2]) * (plot_window[3] - plot_window[1]);
}

// The four edges of plot_window in the frame colour.
void draw_frame();
// Shows the graphics and, unless holding, starts a new picture.
void begin_picture(bool with_frame);

// x truncated toward zero into lowest ... highest; a NaN gives 0.
inline int truncate_within(double x, int lowest, int highest) {
    if (!(x == x)) return 0;
    if (x <= lowest) return lowest;
    if (x >= highest) return highest;
    return static_cast<int>(x);
}
// An integer setting taken from a real: the whole int range, NaN as 0.
inline int truncate_to_int(double x) { return truncate_within(x, -2147483647 - 1, 2147483647); }

// The elements of the resolved value h when it is a real row of exactly cols
// elements, else null.
const double *real_row(header *h, int cols);
// The first argument, resolved, as a real scalar; null after the error, which is
// message with code when it is something else.
header *scalar_argument(header *first, int code, const char *message);
// The first argument, resolved, as a real row of exactly cols elements; null
// after the error, which is message with code when it is something else.
const double *row_argument(header *first, int cols, int code, const char *message);
// Puts the real row v of n elements in place of the arguments.
void return_row(header *first, const double *v, int n);
// The builtin gives back its first argument: everything above it is dropped.
inline void return_first_argument(header *first) { newram = entry_end(first); }
