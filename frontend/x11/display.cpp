// frontend/x11/display.cpp — opening the display and the window from the options:
// fonts, size and position, hints, colours, the graphics image; the error handlers,
// the window geometry after a resize, and closing everything at exit.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <X11/Xutil.h>
#include "frontend/frontend.h"
#include "frontend/options.h"
#include "frontend/services.h"
#include "frontend/x11/window_state.h"
#include "frontend/x11/x11.h"
#include "graphics/metafile.h"
#include "session/print.h"

// Opens the X window, works out its text and graphics geometry and closes it at exit, with the
// state shared through x11. x11_open connects, loads the fonts, creates the window and the
// graphics image, then selects the X services and handles the first exposure. apply_size turns
// pixels into rows, columns and character sizes, both at opening and from x11_resize. The error
// handlers clear x11.display before they exit, which tells close_window to leave the connection
// alone.
x11_window_state x11;

static const int cursor_dot_box = 40;  // the shape's number in the standard cursor font

// The X library reports a protocol error: the program cannot go on drawing sensibly.
static int on_x_error(Display *display, XErrorEvent *event) {
    if (x11.closing) return 0;  // the window went first; closing the rest may fail
    char text[128];
    XGetErrorText(display, event->error_code, text, sizeof text);
    fprintf(stderr, "ERROR: X server %s: %s.\n", x11.display_name, text);
    x11.closing = 1;
    x11.display = nullptr;  // no more requests from inside the handler; the server cleans up
    exit(1);
}

// The connection is gone (the server ended or dropped us): end instead of waiting.
static int on_connection_lost(Display *) {
    x11.closing = 1;
    x11.display = nullptr;  // the exit handler must not talk to it
    fprintf(stderr, "ERROR: Connection to X server %s lost.\n", x11.display_name);
    exit(1);
}

// Runs from atexit. Setting closing first makes on_x_error ignore protocol errors that these
// requests cause.
static void close_window() {
    if (!x11.display) return;
    x11.closing = 1;
    XDestroyWindow(x11.display, x11.window);
    XFreeFont(x11.display, x11.graphics_font);
    XFreeFont(x11.display, x11.text_font);
    XFreePixmap(x11.display, x11.image);
    XCloseDisplay(x11.display);
    x11.display = nullptr;
}

static void on_interrupt(int) { interrupt_pending = 1; }

// Returns a loaded font or ends the program, so callers need no null check.
static XFontStruct *load_font(const char *name) {
    XFontStruct *font = XLoadQueryFont(x11.display, name);
    if (!font) {
        fprintf(stderr, "Cannot find %s font\n", name);
        exit(1);
    }
    return font;
}

static int text_width(XFontStruct *font, const char *text) {
    return XTextWidth(font, text, static_cast<int>(strlen(text)));
}

static int font_line_height(XFontStruct *font) { return font->ascent + font->descent + 2; }

// Needs the fonts, margin, line_height and char_width set beforehand, and a width and height above
// zero because both are divisors.
static void apply_size(int width, int height) {
    x11.width = width;
    x11.height = height;
    // The margin is taken off both edges: height 600, margin 3 and line height 15 give 594 / 15 =
    // 39 rows. A tiny window still gets one row and one column.
    int rows = (height - 2 * x11.margin) / x11.line_height;
    x11_text_set_rows(rows < 1 ? 1 : rows);
    int columns = (width - 2 * x11.margin) / x11.char_width;
    text_columns = columns < 1 ? 1 : columns;
    set_text_width(text_columns);
    int graphics_line = font_line_height(x11.graphics_font);
    // Graphics characters are measured on a virtual screen of 1024 units: a 15-pixel line in a
    // window 600 high is 15 * 1024 / 600 = 25 units, and 40 such lines fit.
    graphics_char_height = graphics_line * 1024 / height;
    graphics_char_width = text_width(x11.graphics_font, "m") * 1024 / width;
    graphics_font_lines = height / graphics_line;
}

// A small picture for the icon: a frame around a falling curve.
static Pixmap make_icon() {
    // Rows are padded to whole bytes, as X bitmaps require: 50 pixels take 7 bytes.
    const int size = 50, row_bytes = (size + 7) / 8;
    unsigned char bits[row_bytes * size] = {};
    auto set = [&](int x, int y) { bits[y * row_bytes + x / 8] |= static_cast<unsigned char>(1 << (x % 8)); };
    for (int i = 0; i < size; i++) {
        set(i, 0);
        set(i, size - 1);
        set(0, i);
        set(size - 1, i);
        // Multiplying before dividing keeps the integer precision: i = 4 gives y = 4, i = 25 gives
        // 14 and i = 45 gives 45, still inside the frame.
        int y = 4 + (size - 9) * (i - 4) * (i - 4) / ((size - 9) * (size - 9));  // a parabola
        if (i >= 4 && i < size - 4 && y < size - 1) set(i, y);
    }
    return XCreateBitmapFromData(x11.display, DefaultRootWindow(x11.display), reinterpret_cast<char *>(bits),
                                 size, size);
}

static void set_window_hints(int x, int y, int position_given) {
    XWMHints wm = {};
    wm.flags = InputHint | StateHint | IconPixmapHint;
    wm.input = True;
    wm.initial_state = NormalState;
    wm.icon_pixmap = make_icon();
    XSetWMHints(x11.display, x11.window, &wm);
    XDefineCursor(x11.display, x11.window, XCreateFontCursor(x11.display, cursor_dot_box));
    XStoreName(x11.display, x11.window, "Orven");
    XSetIconName(x11.display, x11.window, "Orven");
    XSizeHints size = {};
    // The US flags mark the geometry as the user's own choice, the P flags as the program's
    // suggestion, which a window manager is freer to change.
    size.flags = PMinSize | (position_given ? USPosition | USSize : PPosition | PSize);
    size.x = x;
    size.y = y;
    size.width = x11.width;
    size.height = x11.height;
    size.min_width = size.min_height = 200;
    XSetWMNormalHints(x11.display, x11.window, &size);
    // With this protocol registered, the window manager's close button sends a client message
    // instead of cutting the connection.
    x11.delete_atom = XInternAtom(x11.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x11.display, x11.window, &x11.delete_atom, 1);
}

// The sign is dropped, and the screen limit comes last, so it wins over the minimum: 100 becomes
// 256, but 200 on a screen of 200.
static int clamped_size(int given, int screen_size) {
    int size = given < 0 ? -given : given;
    if (size < 256) size = 256;
    return size > screen_size ? screen_size : size;
}

// A negative offset counts from the far edge; nothing starts off the screen.
static int placed(int offset, int screen_size, int size) {
    // On a screen of 1000 with size 300, offset -10 gives 690; offset -800 gives -100, which
    // becomes 0.
    int p = offset < 0 ? screen_size + offset - size : offset;
    return p < 0 ? 0 : p;
}

// Returns 1 with the window open, also when it already was, and 0 only if no display was named and
// none could be opened. Other failures end the program.
int x11_open(const startup_options *o) {
    if (x11.display) return 1;
    snprintf(x11.display_name, sizeof x11.display_name, "%s", o->display_name);
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_connection_lost);
    x11.display = XOpenDisplay(o->display_name[0] ? o->display_name : nullptr);
    if (!x11.display) {
        if (!o->display_name[0]) return 0;  // no window here: the terminal serves
        fprintf(stderr, "ERROR: Connection to X server %s failed.\n", o->display_name);
        exit(1);
    }
    // With no name given, Xlib picked the display itself; its name is kept for the error messages.
    if (!o->display_name[0])
        snprintf(x11.display_name, sizeof x11.display_name, "%s", DisplayString(x11.display));
    x11.screen = DefaultScreen(x11.display);
    x11.depth = DefaultDepth(x11.display, x11.screen);
    x11.black = BlackPixel(x11.display, x11.screen);
    x11.white = WhitePixel(x11.display, x11.screen);
    x11.colormap = DefaultColormap(x11.display, x11.screen);
    x11.monochrome = o->monochrome;

    x11.text_font = load_font(o->text_font);
    x11.line_height = font_line_height(x11.text_font);
    x11.ascent = x11.text_font->ascent;
    x11.char_width = text_width(x11.text_font, "m");
    // The text grid uses one width for every character, so a narrow and a wide letter must measure
    // the same.
    if (text_width(x11.text_font, "i") != x11.char_width) {
        fprintf(stderr, "You cannot use the proportional font %s!\n", o->text_font);
        exit(1);
    }
    x11.margin = x11.char_width / 2;
    x11.graphics_font = load_font(o->graphics_font);
    // Registered once both fonts exist, since close_window frees them.
    atexit(close_window);

    int screen_width = DisplayWidth(x11.display, x11.screen);
    int screen_height = DisplayHeight(x11.display, x11.screen);
    int width = screen_width / 3 * 2, height = screen_height / 3 * 2;
    if (o->size_given) {
        width = clamped_size(o->width, screen_width);
        height = clamped_size(o->height, screen_height);
    }
    int x = 0, y = 0;
    if (o->position_given) {
        x = placed(o->x, screen_width, width);
        y = placed(o->y, screen_height, height);
    }
    x11.window = XCreateSimpleWindow(x11.display, RootWindow(x11.display, x11.screen), x, y,
                                     static_cast<unsigned int>(width), static_cast<unsigned int>(height), 2,
                                     x11.black, x11.white);
    // set_window_hints reads the size from x11, so it is stored first.
    x11.width = width;
    x11.height = height;
    set_window_hints(x, y, o->position_given);
    x11_make_colors();
    x11_make_contexts();
    // Events are selected before mapping, or the first exposure awaited below could be missed.
    XSelectInput(x11.display, x11.window, KeyPressMask | ButtonPressMask | ExposureMask | StructureNotifyMask);
    XMapWindow(x11.display, x11.window);
    x11.image = XCreatePixmap(x11.display, x11.window, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), static_cast<unsigned int>(x11.depth));
    // A new pixmap has undefined contents; clear_gc, whose foreground is white, blanks it.
    XFillRectangle(x11.display, x11.image, x11.clear_gc, 0, 0, static_cast<unsigned int>(width),
                   static_cast<unsigned int>(height));
    apply_size(width, height);
    XFlush(x11.display);

    struct sigaction action = {};
    action.sa_handler = on_interrupt;  // no SA_RESTART: a wait for events must return
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    x11_keys_mapped();
    front_end_select(&x11_services);
    keyboard_live = 1;
    XEvent event;
    // This blocks until the exposure arrives and takes it off the queue, so it must be handed on
    // here.
    XWindowEvent(x11.display, x11.window, ExposureMask, &event);  // the empty text screen appears
    x11_handle_window_event(&event);
    return 1;
}

// A pixmap cannot change size, so the image is replaced and the old drawing is dropped. The new
// image and sizes must be in place before the clearing, the text restart and the refresh that
// follow.
void x11_resize(int width, int height) {
    XFreePixmap(x11.display, x11.image);
    x11.image = XCreatePixmap(x11.display, x11.window, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), static_cast<unsigned int>(x11.depth));
    apply_size(width, height);
    graphics_clear();  // empties the stream and paints the new image white
    x11_text_restart_at_current_line();
    x11_refresh_window();
}
