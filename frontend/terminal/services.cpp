// frontend/terminal/services.cpp — the terminal's entries in the table of front-end
// services.
#include "frontend/services.h"
#include "frontend/terminal/terminal.h"

// Collects the terminal's text, editing, screen, key, graphics and mouse functions in one constant
// table. The initialisers are positional, so their order must follow the members of
// front_end_services: a new service goes into the matching place here.
const front_end_services terminal_services = {
    terminal_text_write,        terminal_text_cursor_left,  terminal_text_cursor_right,
    terminal_text_clear_eol,    terminal_text_cursor_hide,  terminal_text_cursor_show,
    terminal_text_clear,        terminal_edit_begin,        terminal_edit_end,
    terminal_show_text_screen,  terminal_show_graphics_screen, terminal_graphics_flush,
    terminal_key_wait,          terminal_key_check_escape,  terminal_key_poll,
    terminal_wait_seconds,      terminal_key_input_ended,
    terminal_key_from_script,   terminal_graphics_pixel_size, terminal_mouse_click,
};
