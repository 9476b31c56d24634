// frontend/x11/window_state.h — what the X11 files share: the display connection, the
// window and its image, fonts, colours, graphics contexts and the text metrics.
#pragma once
#include <X11/Xlib.h>

struct x11_window_state {
    Display *display;           // null until the window is open
    int screen, depth;
    unsigned long black, white;
    Colormap colormap;
    Window window;
    Pixmap image;               // the graphics, kept while the text screen is shown
    int width, height;          // of the window in pixels
    XFontStruct *text_font, *graphics_font;
    unsigned long color_pixels[16];
    GC graphics_gc, clear_gc, hue_gc, text_gc, inverse_gc, pattern_gc;
    Pixmap dither[64], grey;
    int line_height, char_width, margin, ascent;  // of the text font
    int text_rows;
    int monochrome;             // -b
    Atom delete_atom;           // the window manager's request to close the window
    char display_name[256];
    int closing;                // the exit handler runs: no more X errors to report
};

extern x11_window_state x11;

// colors.cpp
void x11_make_colors();
void x11_make_contexts();
// Sets the foreground of the graphics context to a colour number, if it is not set already.
void x11_set_graphics_color(int color);
// Sets the line width (X width: 0 is thin) and dashing of the graphics context if changed.
void x11_set_line(int width, int dashed);
// Chooses the hue context's colour and dither pattern for a shade of a colour.
void x11_select_shade(double hue, int color);
// The drawing colour of a colour number: black for any colour under -b, clamped.
int x11_drawing_color(int color);
int x11_clamp_color(int color);

// display.cpp
// A new window size: new metrics, the picture lost (a blank image and an empty
// stream), the text screen starting afresh at the current line.
void x11_resize(int width, int height);

// text_window.cpp
void x11_text_set_rows(int rows);
// Draws what text_write put off; cheap when nothing waits.
void x11_text_update();
void x11_refresh_window();
void x11_text_page_up();
void x11_text_page_down();
// After a resize: the current line becomes the top row.
void x11_text_restart_at_current_line();

// events.cpp
void x11_handle_window_event(XEvent *event);
// Looks up the keys that are watched for during computations (Escape).
void x11_keys_mapped();

// key_translate.cpp
// The character and key code of a key press; 0 for a key that gives neither (Page Up
// and Page Down scroll the text screen here and give nothing either).
int x11_translate_key(XKeyEvent *event, int *character, int *code);

// rotated_text.cpp
// Draws text turned by +90 (reading upwards) or -90 degrees (reading downwards) with
// its middle-left (alignment 0), middle-centre (1) or middle-right (2) point at (x, y).
void x11_draw_rotated_text(Drawable drawable, GC gc, XFontStruct *font, int x, int y, const char *text,
                           int angle, int alignment);

// The text and screen services (text_window.cpp).
void x11_text_write(const char *text);
void x11_text_cursor_left();
void x11_text_cursor_right();
void x11_text_clear_eol();
void x11_text_cursor_hide();
void x11_text_cursor_show();
void x11_text_clear();
void x11_show_text_screen();
void x11_show_graphics_screen();
