// frontend/terminal/screens.cpp — the two screens, the graphics metrics and the mouse
// on a terminal, which can show only the text screen.
#include <cstdio>
#include "frontend/frontend.h"
#include "frontend/terminal/terminal.h"

int graphics_char_width = 8, graphics_char_height = 8;
// As many as make exported texts 30 units high, a comfortable size on a page.
int graphics_font_lines = 34;
int text_screen_shown = 1;

void terminal_show_text_screen() { text_screen_shown = 1; }

// Nothing to draw: the graphics are still recorded and can be exported.
void terminal_show_graphics_screen() { text_screen_shown = 0; }

void terminal_graphics_flush() { fflush(stdout); }

// A virtual screen of 1024 x 1024 pixels.
void terminal_graphics_pixel_size(double *width, double *height) {
    *width = 1.0;
    *height = 1.0;
}

// There is no mouse: answered as if Escape had been pressed.
void terminal_mouse_click(double *x, double *y) {
    *x = -1.0;
    *y = -1.0;
}
