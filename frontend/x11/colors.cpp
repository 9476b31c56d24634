// frontend/x11/colors.cpp — the 16 drawing colours on the screen, the graphics
// contexts, the dither and grey patterns, and the colour and shade choices of drawing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "frontend/frontend.h"
#include "frontend/x11/window_state.h"

static int bits_in(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += static_cast<int>(mask & 1);
    return n;
}

static int lowest_bit(unsigned long mask) {
    int n = 0;
    if (!mask) return 0;
    for (; !(mask & 1); mask >>= 1) n++;
    return n;
}

// An intensity 0..255 placed into one colour field of a true-colour pixel.
static unsigned long masked_intensity(int value, unsigned long mask) {
    int bits = bits_in(mask);
    unsigned long v = static_cast<unsigned long>(value);
    v = bits <= 8 ? v >> (8 - bits) : v << (bits - 8);
    return (v << lowest_bit(mask)) & mask;
}

// The pixel of a colour given by intensities: composed on deep screens, allocated on
// the others (black when the colormap is full).
static unsigned long color_pixel(int red, int green, int blue) {
    if (x11.depth > 8) {
        Visual *visual = DefaultVisual(x11.display, x11.screen);
        return masked_intensity(red, visual->red_mask) | masked_intensity(green, visual->green_mask) |
               masked_intensity(blue, visual->blue_mask);
    }
    XColor color = {};
    color.red = static_cast<unsigned short>(red * 256);
    color.green = static_cast<unsigned short>(green * 256);
    color.blue = static_cast<unsigned short>(blue * 256);
    color.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(x11.display, x11.colormap, &color)) return x11.black;
    return color.pixel;
}

void x11_make_colors() {
    color_count = x11.depth == 1 ? 2 : x11.depth == 2 ? 4 : x11.depth == 3 ? 8 : 16;
    for (int c = 0; c < 16; c++)
        x11.color_pixels[c] = color_pixel(color_table[c][0], color_table[c][1], color_table[c][2]);
}

static GC make_context(unsigned long foreground, unsigned long background, XFontStruct *font, int fill,
                       Pixmap stipple) {
    XGCValues values = {};
    unsigned long mask = GCForeground | GCBackground | GCFillStyle;
    values.foreground = foreground;
    values.background = background;
    values.fill_style = fill;
    if (font) {
        values.font = font->fid;
        mask |= GCFont;
    }
    if (stipple != None) {
        values.stipple = stipple;
        mask |= GCStipple;
    }
    GC gc = XCreateGC(x11.display, x11.window, mask, &values);
    if (!gc) exit(1);
    return gc;
}

// Bit i of a 64 x 64 bitmap, rows of 8 bytes, lowest bit leftmost.
static void set_bit(unsigned char *bits, int i) { bits[i / 8] |= static_cast<unsigned char>(1 << (i % 8)); }

// Pattern k covers about (63 - k) / 64 of the area: a bit is set when k is below
// an evenly spread random 6-bit number. Our own generator: the interpreter's
// random numbers stay untouched.
static void make_patterns() {
    unsigned int state = 2463534242u;
    for (int k = 0; k < 64; k++) {
        unsigned char bits[512] = {};
        for (int i = 0; i < 64 * 64; i++) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            if (k == 0 || k < static_cast<int>(state >> 26)) set_bit(bits, i);
        }
        x11.dither[k] = XCreateBitmapFromData(x11.display, x11.window, reinterpret_cast<char *>(bits), 64, 64);
    }
    unsigned char grey[512];
    for (int row = 0; row < 64; row++)
        for (int b = 0; b < 8; b++) grey[row * 8 + b] = row % 2 ? 0x55 : 0xAA;
    x11.grey = XCreateBitmapFromData(x11.display, x11.window, reinterpret_cast<char *>(grey), 64, 64);
}

void x11_make_contexts() {
    make_patterns();
    unsigned long black = x11.black, white = x11.white;
    x11.graphics_gc = make_context(black, white, x11.graphics_font, FillSolid, None);
    x11.clear_gc = make_context(white, black, nullptr, FillSolid, None);
    x11.hue_gc = make_context(black, white, nullptr, FillOpaqueStippled, x11.dither[0]);
    x11.text_gc = make_context(black, white, x11.text_font, FillSolid, None);
    x11.inverse_gc = make_context(white, black, x11.text_font, FillSolid, None);
    x11.pattern_gc = make_context(black, white, x11.graphics_font, FillOpaqueStippled, x11.grey);
}

int x11_clamp_color(int color) { return color < 0 ? 0 : color >= color_count ? color_count - 1 : color; }

int x11_drawing_color(int color) {
    if (x11.monochrome && color != 0) color = 1;
    return x11_clamp_color(color);
}

// What the contexts hold now, so that unchanged settings cost no request.
static int graphics_color = -1, line_width = -1, line_dashed = -1;
static int hue_color_set = 0, hue_pattern = -1;
static unsigned long hue_pixel;

void x11_set_graphics_color(int color) {
    if (color == graphics_color) return;
    graphics_color = color;
    XSetForeground(x11.display, x11.graphics_gc, x11.color_pixels[color]);
}

void x11_set_line(int width, int dashed) {
    if (width == line_width && dashed == line_dashed) return;
    line_width = width;
    line_dashed = dashed;
    XSetLineAttributes(x11.display, x11.graphics_gc, static_cast<unsigned int>(width),
                       dashed ? LineOnOffDash : LineSolid, CapRound, JoinRound);
}

static void set_hue_pixel(unsigned long pixel) {
    if (hue_color_set && pixel == hue_pixel) return;
    hue_color_set = 1;
    hue_pixel = pixel;
    XSetForeground(x11.display, x11.hue_gc, pixel);
}

static void set_hue_pattern(int pattern) {
    if (pattern == hue_pattern) return;
    hue_pattern = pattern;
    XSetStipple(x11.display, x11.hue_gc, x11.dither[pattern]);
}

// An intensity lightened towards white by the hue (0 black, 0.5 the colour itself).
// Results beyond 255 stay white, as on the PostScript page, rather than wrapping round
// to dark.
static int shaded_intensity(double hue, int value) {
    double v = std::trunc(2 * hue * (value / 2 + 128));
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<int>(v);
}

// 64 steps of a dither pattern for the fraction of the hue.
static int pattern_of(double fraction) { return static_cast<int>(fraction * 0.9999 * 64); }

void x11_select_shade(double hue, int color) {
    if (x11.depth >= 8) {
        int c = x11_clamp_color(color);
        int red = shaded_intensity(hue, color_table[c][0]);
        int green = shaded_intensity(hue, color_table[c][1]);
        int blue = shaded_intensity(hue, color_table[c][2]);
        static int last[3] = {-1, -1, -1};  // allocating the same shade again is a round trip
        static unsigned long last_pixel;
        if (x11.depth > 8 || red != last[0] || green != last[1] || blue != last[2]) {
            last_pixel = color_pixel(red, green, blue);
            last[0] = red;
            last[1] = green;
            last[2] = blue;
        }
        set_hue_pixel(last_pixel);
        return;
    }
    double fraction = hue - std::floor(hue);
    if (!(fraction >= 0 && fraction < 1)) fraction = 0;  // not a number
    int shade_color, pattern;
    if (color >= color_count) {
        shade_color = color_count - 1;
        pattern = pattern_of(fraction);
    } else if (color <= 0) {
        shade_color = 2 + static_cast<int>(std::floor(fraction * (color_count - 2) * 0.9999));
        pattern = color == 0 ? 0 : pattern_of(fraction);
    } else {
        shade_color = color;
        pattern = pattern_of(fraction);
    }
    set_hue_pixel(x11.color_pixels[x11_clamp_color(shade_color)]);
    set_hue_pattern(pattern);
}
