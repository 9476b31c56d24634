// frontend/x11/rotated_text.cpp — text turned by 90 degrees: the string is drawn once
// into a one-bit pixmap, its set pixels are read back and turned, and the turned
// points are kept in a small cache keyed by font, angle and text.
#include <cstdlib>
#include <cstring>
#include <X11/Xutil.h>
#include "frontend/x11/window_state.h"

struct turned_text {
    Font font;
    int angle;
    char *text;      // null: the slot is free
    XPoint *points;  // the set pixels, relative to the middle-left point of the text
    int count;
    int width;       // of the unturned text
};

static const int cache_slots = 64;
static turned_text cache[cache_slots];
static int next_victim;  // slots are reused round the ring

// (u, v) in the unturned text, v downwards, becomes (dx, dy) on the screen.
static XPoint turned(int u, int v, int angle) {
    XPoint p;
    if (angle > 0) {  // reading upwards: the text runs up, the glyphs' feet point right
        p.x = static_cast<short>(v);
        p.y = static_cast<short>(-u);
    } else {  // reading downwards
        p.x = static_cast<short>(-v);
        p.y = static_cast<short>(u);
    }
    return p;
}

static void render(turned_text *t, XFontStruct *font, const char *text, int angle) {
    // What lies beyond any screen is left out: a pixmap is at most 65535 pixels wide.
    const int widest = 16384;
    int length = static_cast<int>(strlen(text));
    int width = XTextWidth(font, text, length), height = font->ascent + font->descent;
    while (width > widest && length > 0) {
        length = static_cast<int>(static_cast<long>(length) * widest / width);
        width = XTextWidth(font, text, length);
    }
    t->width = width;
    t->count = 0;
    t->points = nullptr;
    if (width <= 0 || height <= 0) return;
    Pixmap bitmap = XCreatePixmap(x11.display, x11.window, static_cast<unsigned int>(width),
                                  static_cast<unsigned int>(height), 1);
    XGCValues values = {};
    values.foreground = 0;
    values.background = 0;
    values.font = font->fid;
    GC gc = XCreateGC(x11.display, bitmap, GCForeground | GCBackground | GCFont, &values);
    XFillRectangle(x11.display, bitmap, gc, 0, 0, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    XSetForeground(x11.display, gc, 1);
    XDrawString(x11.display, bitmap, gc, 0, font->ascent, text, length);
    XImage *image = XGetImage(x11.display, bitmap, 0, 0, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), 1, XYPixmap);
    XFreeGC(x11.display, gc);
    XFreePixmap(x11.display, bitmap);
    if (!image) return;
    int set = 0;
    for (int v = 0; v < height; v++)
        for (int u = 0; u < width; u++) set += XGetPixel(image, u, v) ? 1 : 0;
    t->points = static_cast<XPoint *>(malloc(sizeof(XPoint) * (set > 0 ? set : 1)));
    if (t->points) {
        for (int v = 0; v < height; v++)
            for (int u = 0; u < width; u++)
                if (XGetPixel(image, u, v)) t->points[t->count++] = turned(u, v - height / 2, angle);
    }
    XDestroyImage(image);
}

static turned_text *find(XFontStruct *font, const char *text, int angle) {
    for (turned_text &t : cache)
        if (t.text && t.font == font->fid && t.angle == angle && strcmp(t.text, text) == 0) return &t;
    turned_text *t = &cache[next_victim];
    next_victim = (next_victim + 1) % cache_slots;
    free(t->text);
    free(t->points);
    t->text = strdup(text);
    t->font = font->fid;
    t->angle = angle;
    render(t, font, text, angle);
    if (!t->text) t->count = 0;
    return t;
}

void x11_draw_rotated_text(Drawable drawable, GC gc, XFontStruct *font, int x, int y, const char *text,
                           int angle, int alignment) {
    if (!*text) return;
    turned_text *t = find(font, text, angle);
    if (t->count == 0) return;
    // The anchor along the text: its left end, its middle or its right end.
    int along = alignment == 1 ? t->width / 2 : alignment == 2 ? t->width : 0;
    XPoint shift = turned(along, 0, angle);
    static XPoint *points;
    static int room;
    if (t->count > room) {
        XPoint *grown = static_cast<XPoint *>(realloc(points, sizeof(XPoint) * t->count));
        if (!grown) return;
        points = grown;
        room = t->count;
    }
    for (int i = 0; i < t->count; i++) {
        points[i].x = static_cast<short>(x + t->points[i].x - shift.x);
        points[i].y = static_cast<short>(y + t->points[i].y - shift.y);
    }
    XDrawPoints(x11.display, drawable, gc, points, t->count, CoordModeOrigin);
}
