// frontend/terminal/terminal.h — opening and closing the terminal front end, for the
// entry point.
#pragma once

// Call once, after the memory area exists: finds out whether standard input and output
// are terminals, sets text_columns (the terminal width, or 80 for a file or pipe) and
// installs the interrupt handler and the handlers that restore the terminal.
void terminal_open();
// Restores the terminal's own settings, shows the cursor and flushes the output. Runs
// by itself at normal exit; calling it earlier does no harm.
void terminal_close();
// Forgets everything read from standard input so far, and that it ended: the next
// key comes from whatever standard input is now (the fuzz target puts each input
// there in turn).
void terminal_input_restart();

// The terminal's versions of the services of frontend.h (see frontend/services.h).
void terminal_text_write(const char *text);
void terminal_text_cursor_left();
void terminal_text_cursor_right();
void terminal_text_clear_eol();
void terminal_text_cursor_hide();
void terminal_text_cursor_show();
void terminal_text_clear();
void terminal_edit_begin();
void terminal_edit_end();
void terminal_show_text_screen();
void terminal_show_graphics_screen();
void terminal_graphics_flush();
int terminal_key_wait(int *code);
int terminal_key_check_escape();
int terminal_key_poll();
void terminal_wait_seconds(double seconds, int *key);
int terminal_key_input_ended();
int terminal_key_from_script();
void terminal_graphics_pixel_size(double *width, double *height);
void terminal_mouse_click(double *x, double *y);
