// graphics/plot_marks.cpp — texts and bars placed in graphics coordinates, the
// mouse, and the queries of text and pixel size; scale and pswindow.
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"
#include "session/general_builtins.h"

// Places texts and bars at graphics coordinates, and converts between those and the user's plot
// range. Arguments are resolved and checked before anything is drawn or stored. Drawing builtins
// show the graphics screen, call a graphics_ wrapper, which also records the primitive, and flush.
// The mouse and pixel queries combine plot_range with plot_window, while scale and pswindow only
// pass their numbers on.
typedef int (*text_primitive)(double x, double y, const char *text, int color, int alignment);

static void place_text(header *first, text_primitive draw, int alignment) {
    header *text = resolve_value(first);
    if (error) return;
    header *position = resolve_value(next_entry(first));
    if (error) return;
    const double *xy = real_row(position, 2);
    if (text->type != T_STRING || !xy) {
        report_error(91, "Need a string and a vector [x y]!\n");
        return;
    }
    show_graphics_screen();
    // Positions are cut to whole numbers toward zero, so 10.9 becomes 10.
    draw(std::trunc(xy[0]), std::trunc(xy[1]), string_text(text), text_color, alignment);
    graphics_flush();
    return_first_argument(first);
}

// The nine text builtins pair three primitives with the alignments 0, 1 and 2.
void builtin_text(header *first) { place_text(first, graphics_text, 0); }
void builtin_ctext(header *first) { place_text(first, graphics_text, 1); }
void builtin_rtext(header *first) { place_text(first, graphics_text, 2); }
void builtin_vtext(header *first) { place_text(first, graphics_text_down, 0); }
void builtin_vctext(header *first) { place_text(first, graphics_text_down, 1); }
void builtin_vrtext(header *first) { place_text(first, graphics_text_down, 2); }
void builtin_vutext(header *first) { place_text(first, graphics_text_up, 0); }
void builtin_vcutext(header *first) { place_text(first, graphics_text_up, 1); }
void builtin_vrutext(header *first) { place_text(first, graphics_text_up, 2); }

void builtin_textsize(header *first) {
    double size[2] = {double(graphics_char_width), double(graphics_char_height)};
    return_row(first, size, 2);
}

void builtin_bar(header *first) {
    const double *v = row_argument(first, 4, 1, "Bar needs a 1x4 vector!\n");
    if (!v) return;
    show_graphics_screen();
    // The vector holds a corner and a size, the primitive wants two corners: [10 20 30 40] is
    // drawn from (10, 20) to (40, 60).
    graphics_bar(v[0], v[1], v[0] + v[2], v[1] + v[3], bar_color, bar_style);
    graphics_flush();
    header *result = push_string("", 0, "");
    // The bar is already drawn and recorded by now; only the result is missing.
    if (error) return;
    move_result(first, result);
}

void builtin_mouse(header *first) {
    show_graphics_screen();
    double gx, gy;
    mouse_click(&gx, &gy);
    // Both must be negative; a click with one negative coordinate is still converted.
    if (gx < 0 && gy < 0) {  // Escape
        return_real(first, 0);
        return;
    }
    double xmin = plot_range[0], xmax = plot_range[1], ymin = plot_range[2], ymax = plot_range[3];
    int c0 = plot_window[0], r0 = plot_window[1], c1 = plot_window[2], r1 = plot_window[3];
    // Rows grow downwards and y upwards, hence the subtraction from ymax. With both ranges 0..10
    // and a window from 100 to 300 each way, a click at (150, 150) gives x = 2.5 and y = 7.5.
    double xy[2] = {xmin + (xmax - xmin) * (gx - c0) / (c1 - c0), ymax - (ymax - ymin) * (gy - r0) / (r1 - r0)};
    return_row(first, xy, 2);
}

void builtin_pixel(header *first) {
    double pw, ph;
    graphics_pixel_size(&pw, &ph);
    // This is the extent of one pixel in user units: a range of 10 over a window 500 wide, with
    // pixels 2 wide, gives 0.04.
    double size[2] = {(plot_range[1] - plot_range[0]) / (plot_window[2] - plot_window[0]) * pw,
                      (plot_range[3] - plot_range[2]) / (plot_window[3] - plot_window[1]) * ph};
    return_row(first, size, 2);
}

void builtin_scale(header *first) {
    header *h = scalar_argument(first, 150, "Scale needs a real!\n");
    if (!h) return;
    graphics_scale(*real_data(h));
    return_first_argument(first);
}

// The page may not be smaller than a centimetre; nor so large that its size in
// points stops being a number the PostScript header can write as an integer.
static double page_side(double cm) {
    // The negated test sends NaN to 1 as well.
    if (!(cm >= 1)) return 1;
    return cm > 100000 ? 100000 : cm;
}

void builtin_pswindow(header *first) {
    const double *v = row_argument(first, 2, 90, "Arguments for pswindow are [c r]!\n");
    if (!v) return;
    graphics_set_pswindow(page_side(v[0]), page_side(v[1]));
    return_first_argument(first);
}
