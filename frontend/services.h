// frontend/services.h — the table through which the services of frontend.h reach
// the front end that is open: the terminal, or the X11 window.
#pragma once

struct front_end_services {
    void (*text_write)(const char *text);
    void (*text_cursor_left)();
    void (*text_cursor_right)();
    void (*text_clear_eol)();
    void (*text_cursor_hide)();
    void (*text_cursor_show)();
    void (*text_clear)();
    void (*edit_begin)();
    void (*edit_end)();
    void (*show_text_screen)();
    void (*show_graphics_screen)();
    void (*graphics_flush)();
    int (*key_wait)(int *code);
    int (*key_check_escape)();
    int (*key_poll)();
    void (*wait_seconds)(double seconds, int *key);
    int (*key_input_ended)();
    int (*key_from_script)();
    void (*graphics_pixel_size)(double *width, double *height);
    void (*mouse_click)(double *x, double *y);
};

extern const front_end_services terminal_services;
// The terminal serves until the entry point selects another front end.
void front_end_select(const front_end_services *services);
