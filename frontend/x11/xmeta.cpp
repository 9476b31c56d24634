// frontend/x11/xmeta.cpp — the graphics stream that draws: every primitive it records
// is also drawn into the graphics image and, while the graphics are shown, the window.
#include <cmath>
#include <cstring>
#include "frontend/frontend.h"
#include "frontend/x11/window_state.h"
#include "frontend/x11/x11.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"

// Records each drawing call and repeats it on the screen. An override first passes its arguments
// to Meta and returns 0, drawing nothing, when Meta does; with no display open it stops after
// recording and returns 1. Otherwise it maps the stream's 1024 by 1024 coordinates to pixels of
// the current window size, sets up a shared graphics context and draws through the "both" helpers,
// which go to the image and, unless the text screen is shown, to the window. As the contexts are
// shared, colour and line settings must be chosen anew before each use.
class XMeta : public Meta {
public:
    explicit XMeta(int megabytes) : Meta(megabytes) {}
    int clear_graphics(int pass_through) override;
    int draw_line(int pass_through, double x1, double y1, double x2, double y2, int color, int style,
                  int width) override;
    int draw_marker(int pass_through, double x, double y, int color, int type) override;
    int fill_polygon(int pass_through, const double *points, int side, int n, const int *edge_flags) override;
    int fill_quad_hue(int pass_through, const double *points, double hue, int color, int outline) override;
    int fill_rect_hue(int pass_through, double x1, double y1, double x2, double y2, double hue, int color,
                      int outline) override;
    int draw_bar(int pass_through, double x1, double y1, double x2, double y2, int color, int style) override;
    int draw_text(int pass_through, double x, double y, const char *text, int color, int alignment) override;
    int draw_text_down(int pass_through, double x, double y, const char *text, int color, int alignment) override;
    int draw_text_up(int pass_through, double x, double y, const char *text, int color, int alignment) override;
    int set_scale(int pass_through, double factor) override;
};

// The stream is allocated with new and handed to the caller; it can exist before or without a
// display, since the overrides test x11.display on each call.
Meta *x11_graphics_stream(int megabytes) { return new XMeta(megabytes); }

// Pixels far outside the window still fit the 16-bit coordinates of the protocol.
static int to_pixel(double v, int size) {
    // With a width of 800, 512 gives 400 and 1023 gives 799.2, cut to 799. The limit of 16000 also
    // keeps the later casts to short from overflowing.
    double p = size * v * (1.0 / 1024);
    if (!(p > -16000)) return p > 0 ? 16000 : -16000;  // also a coordinate that is not a number
    return p < 16000 ? static_cast<int>(p) : 16000;
}
static int px(double x) { return to_pixel(x, x11.width); }
static int py(double y) { return to_pixel(y, x11.height); }

// The window is drawn into only while it shows the graphics; the image always.
static bool window_shows_graphics() { return !text_screen_shown; }

static void line_both(int x1, int y1, int x2, int y2) {
    XDrawLine(x11.display, x11.image, x11.graphics_gc, x1, y1, x2, y2);
    if (window_shows_graphics()) XDrawLine(x11.display, x11.window, x11.graphics_gc, x1, y1, x2, y2);
}

static void thin_line(double x1, double y1, double x2, double y2) { line_both(px(x1), py(y1), px(x2), py(y2)); }

// Complex lets the server fill polygons that are not convex or cross themselves, as the corners
// are not checked here. The fill closes the shape by itself.
static void fill_both(GC gc, XPoint *points, int n) {
    XFillPolygon(x11.display, x11.image, gc, points, n, Complex, CoordModeOrigin);
    if (window_shows_graphics()) XFillPolygon(x11.display, x11.window, gc, points, n, Complex, CoordModeOrigin);
}

// XDrawLines does not join the last point to the first, so a closed outline needs its first point
// repeated at the end.
static void outline_both(XPoint *points, int n) {
    XDrawLines(x11.display, x11.image, x11.graphics_gc, points, n, CoordModeOrigin);
    if (window_shows_graphics()) XDrawLines(x11.display, x11.window, x11.graphics_gc, points, n, CoordModeOrigin);
}

// The sizes become unsigned, so w and h must not be negative; pixel_rectangle sees to that. For
// the same w and h an outline spans one pixel more each way than a fill, so its right and lower
// edges lie just outside the filled area.
static void rectangle_both(GC gc, bool filled, int x, int y, int w, int h) {
    unsigned int uw = static_cast<unsigned int>(w), uh = static_cast<unsigned int>(h);
    if (filled) {
        XFillRectangle(x11.display, x11.image, gc, x, y, uw, uh);
        if (window_shows_graphics()) XFillRectangle(x11.display, x11.window, gc, x, y, uw, uh);
    } else {
        XDrawRectangle(x11.display, x11.image, gc, x, y, uw, uh);
        if (window_shows_graphics()) XDrawRectangle(x11.display, x11.window, gc, x, y, uw, uh);
    }
}

// Thin solid black, for outlines and edges.
static void outline_pen() {
    x11_set_graphics_color(1);
    x11_set_line(0, 0);
}

int XMeta::clear_graphics(int pass_through) {
    if (!Meta::clear_graphics(pass_through)) return 0;
    if (!x11.display) return 1;
    XFillRectangle(x11.display, x11.image, x11.clear_gc, 0, 0, static_cast<unsigned int>(x11.width),
                   static_cast<unsigned int>(x11.height));
    if (window_shows_graphics())
        XFillRectangle(x11.display, x11.window, x11.clear_gc, 0, 0, static_cast<unsigned int>(x11.width),
                       static_cast<unsigned int>(x11.height));
    // Sends the clearing out at once instead of leaving it in Xlib's output buffer.
    XFlush(x11.display);
    return 1;
}

int XMeta::draw_line(int pass_through, double x1, double y1, double x2, double y2, int color, int style,
                     int width) {
    if (!Meta::draw_line(pass_through, x1, y1, x2, y2, color, style, width)) return 0;
    if (!x11.display) return 1;
    // Style 0 draws in colour 0 whatever colour was passed, and bypasses x11_drawing_color so that
    // -b does not turn it black.
    x11_set_graphics_color(style == 0 ? 0 : x11_drawing_color(color));
    x11_set_line(width <= 1 ? 0 : width > 1000 ? 1000 : width, style == 2 || style == 3);
    thin_line(x1, y1, x2, y2);
    if (style == 4) {  // an arrow: a head 30 % of the line long and 36 % of it wide
        double dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
        // A line without length has no direction, and dividing by it would spoil the head's
        // corners.
        if (length > 0) {
            // For a line from (0, 0) to (100, 0), back is 30 and side 18: the tip is (100, 0) and
            // the other corners are (70, 18) and (70, -18).
            double ux = dx / length, uy = dy / length, back = 0.3 * length, side = 0.18 * length;
            XPoint head[3] = {
                {static_cast<short>(px(x2)), static_cast<short>(py(y2))},
                {static_cast<short>(px(x2 - back * ux - side * uy)), static_cast<short>(py(y2 - back * uy + side * ux))},
                {static_cast<short>(px(x2 - back * ux + side * uy)), static_cast<short>(py(y2 - back * uy - side * ux))},
            };
            fill_both(x11.graphics_gc, head, 3);
        }
    }
    return 1;
}

int XMeta::draw_marker(int pass_through, double x, double y, int color, int type) {
    if (!Meta::draw_marker(pass_through, x, y, color, type)) return 0;
    if (!x11.display) return 1;
    x11_set_graphics_color(x11_drawing_color(color));
    x11_set_line(0, 0);
    // Half the marker's size in stream coordinates, so markers grow with the window: 20 of 1024
    // units are about 15 pixels at a width of 800.
    const double s = 10;
    switch (type) {
    // Types 1 and 5 give the same empty square.
    case 1:
    case 5:
        thin_line(x - s, y - s, x + s, y - s);
        thin_line(x + s, y - s, x + s, y + s);
        thin_line(x + s, y + s, x - s, y + s);
        thin_line(x - s, y + s, x - s, y - s);
        break;
    case 2:
        thin_line(x, y - s, x + s, y);
        thin_line(x + s, y, x, y + s);
        thin_line(x, y + s, x - s, y);
        thin_line(x - s, y, x, y - s);
        break;
    case 3:
        XDrawPoint(x11.display, x11.image, x11.graphics_gc, px(x), py(y));
        if (window_shows_graphics()) XDrawPoint(x11.display, x11.window, x11.graphics_gc, px(x), py(y));
        break;
    case 6:
        thin_line(x + s, y - s, x - s, y + s);
        thin_line(x - s, y - s, x + s, y + s);
        [[fallthrough]];  // the plus completes the star
    case 4:
        thin_line(x + s, y, x - s, y);
        thin_line(x, y - s, x, y + s);
        break;
    // Type 0 and unknown types end here as a diagonal cross, so a marker with an odd type is still
    // visible.
    default:
        thin_line(x + s, y - s, x - s, y + s);
        thin_line(x - s, y - s, x + s, y + s);
        break;
    }
    return 1;
}

// The input holds x and y in turn, 2 * n numbers; out needs room for n points.
static void to_pixels(const double *points, int n, XPoint *out) {
    for (int i = 0; i < n; i++) {
        out[i].x = static_cast<short>(px(points[2 * i]));
        out[i].y = static_cast<short>(py(points[2 * i + 1]));
    }
}

int XMeta::fill_polygon(int pass_through, const double *points, int side, int n, const int *edge_flags) {
    if (!Meta::fill_polygon(pass_through, points, side, n, edge_flags)) return 0;
    // A polygon with too many corners for the local array is recorded but not drawn, and still
    // counts as a success.
    if (!x11.display || n > meta_max_corners) return 1;
    XPoint corners[meta_max_corners + 1];
    to_pixels(points, n, corners);
    // With fewer than three colours the sides are told apart by pattern: side 1 gets a plain
    // colour, the other the pattern. Under -b both sides are filled with colour 0 and only the
    // edges show.
    if (color_count < 3 && side != 1 && !x11.monochrome) {
        fill_both(x11.pattern_gc, corners, n);
    } else {
        int color = x11.monochrome ? 0 : side == 1 ? fill_colors[0] : fill_colors[1];
        x11_set_graphics_color(x11_clamp_color(color));
        fill_both(x11.graphics_gc, corners, n);
    }
    // Must follow the fill, which may have set the same context to the fill colour; drawn earlier,
    // the edges would also be painted over.
    outline_pen();
    for (int i = 0; i < n; i++) {
        // Flag i belongs to the edge from corner i to the next, the last one running back to
        // corner 0. Flags 1, 0, 0 on a triangle draw just the edge from corner 0 to corner 1.
        if (!edge_flags[i]) continue;
        const XPoint &a = corners[i], &b = corners[(i + 1) % n];
        line_both(a.x, a.y, b.x, b.y);
    }
    return 1;
}

int XMeta::fill_quad_hue(int pass_through, const double *points, double hue, int color, int outline) {
    if (!Meta::fill_quad_hue(pass_through, points, hue, color, outline)) return 0;
    if (!x11.display) return 1;
    XPoint corners[5];
    to_pixels(points, 4, corners);
    // The repeated corner closes the outline; the fill below uses only the first four.
    corners[4] = corners[0];
    x11_select_shade(hue, color);
    fill_both(x11.hue_gc, corners, 4);
    if (outline) {
        outline_pen();
        outline_both(corners, 5);
    }
    return 1;
}

// The pixel rectangle of two corners, at least one pixel each way.
static void pixel_rectangle(double x1, double y1, double x2, double y2, int *x, int *y, int *w, int *h) {
    *x = px(x1);
    *y = py(y1);
    *w = px(x2) - *x;
    *h = py(y2) - *y;
    // Sizes are differences of rounded positions, so neighbours meet without gaps: at a width of
    // 800, 100 to 200 starts at pixel 78 and is 78 wide, and 200 to 300 starts at 156. Very small
    // or reversed spans become one pixel, starting at the first corner.
    if (*w < 1) *w = 1;
    if (*h < 1) *h = 1;
}

int XMeta::fill_rect_hue(int pass_through, double x1, double y1, double x2, double y2, double hue, int color,
                         int outline) {
    if (!Meta::fill_rect_hue(pass_through, x1, y1, x2, y2, hue, color, outline)) return 0;
    if (!x11.display) return 1;
    int x, y, w, h;
    pixel_rectangle(x1, y1, x2, y2, &x, &y, &w, &h);
    x11_select_shade(hue, color);
    rectangle_both(x11.hue_gc, true, x, y, w, h);
    // The outline comes after the fill, which would otherwise cover its left and upper edges.
    if (outline) {
        outline_pen();
        rectangle_both(x11.graphics_gc, false, x, y, w, h);
    }
    return 1;
}

int XMeta::draw_bar(int pass_through, double x1, double y1, double x2, double y2, int color, int style) {
    if (!Meta::draw_bar(pass_through, x1, y1, x2, y2, color, style)) return 0;
    if (!x11.display) return 1;
    int x, y, w, h;
    pixel_rectangle(x1, y1, x2, y2, &x, &y, &w, &h);
    // Style 0 is a solid bar without outline, style 2 an outline alone, and other styles a fill of
    // shade 0.5 with an outline.
    if (style == 0) {
        x11_set_graphics_color(x11_drawing_color(color));
        rectangle_both(x11.graphics_gc, true, x, y, w, h);
        return 1;
    }
    if (style != 2) {
        x11_select_shade(0.5, color);
        rectangle_both(x11.hue_gc, true, x, y, w, h);
    }
    outline_pen();
    rectangle_both(x11.graphics_gc, false, x, y, w, h);
    return 1;
}

int XMeta::draw_text(int pass_through, double x, double y, const char *text, int color, int alignment) {
    if (!Meta::draw_text(pass_through, x, y, text, color, alignment)) return 0;
    // An alignment outside 0 to 2 is recorded but leaves nothing on the screen.
    if (!x11.display || alignment < 0 || alignment > 2) return 1;
    int length = static_cast<int>(strlen(text));
    // The text width is in pixels of a fixed font and does not scale with the window, so the shift
    // for centring or right alignment is made after the conversion to pixels.
    int left = px(x), width = XTextWidth(x11.graphics_font, text, length);
    if (alignment == 1) left -= width / 2;
    if (alignment == 2) left -= width;
    // X places text by its baseline; adding the ascent makes y the top of the text. With y at
    // pixel 100 and an ascent of 11 the baseline is 111.
    int baseline = py(y) + x11.graphics_font->ascent;
    x11_set_graphics_color(x11_drawing_color(color));
    XDrawString(x11.display, x11.image, x11.graphics_gc, left, baseline, text, length);
    if (window_shows_graphics()) XDrawString(x11.display, x11.window, x11.graphics_gc, left, baseline, text, length);
    return 1;
}

// Does the screen part for both turned directions, including the display test that the other
// overrides make themselves; the recording must already have succeeded.
static void turned_text_both(double x, double y, const char *text, int color, int alignment, int angle) {
    if (!x11.display || alignment < 0 || alignment > 2) return;
    x11_set_graphics_color(x11_drawing_color(color));
    x11_draw_rotated_text(x11.image, x11.graphics_gc, x11.graphics_font, px(x), py(y), text, angle, alignment);
    if (window_shows_graphics())
        x11_draw_rotated_text(x11.window, x11.graphics_gc, x11.graphics_font, px(x), py(y), text, angle, alignment);
}

int XMeta::draw_text_down(int pass_through, double x, double y, const char *text, int color, int alignment) {
    if (!Meta::draw_text_down(pass_through, x, y, text, color, alignment)) return 0;
    turned_text_both(x, y, text, color, alignment, -90);
    return 1;
}

int XMeta::draw_text_up(int pass_through, double x, double y, const char *text, int color, int alignment) {
    if (!Meta::draw_text_up(pass_through, x, y, text, color, alignment)) return 0;
    turned_text_both(x, y, text, color, alignment, 90);
    return 1;
}

// The factor goes to the recording only; pixel positions here do not depend on it.
int XMeta::set_scale(int pass_through, double factor) { return Meta::set_scale(pass_through, factor) ? 1 : 0; }
