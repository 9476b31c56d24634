// frontend/frontend.h — the services that the interpreter asks of the front end:
// text screen, screens, keys, time, mouse, directory, host and colours.
// Nothing outside frontend/ knows which front end implements them.
#pragma once
#include <csignal>

enum key_code_values {
    key_none = 0,
    key_history_back = 1,
    key_history_forward = 2,
    key_left = 3,
    key_right = 4,
    key_escape = 5,
    key_delete = 6,
    key_backspace = 7,
    key_clear_line = 8,
    key_switch_screen = 9,
    key_enter = 10,
    key_line_end = 12,
    key_line_start = 13,
    key_f1 = 14,
    key_f10 = 23,
    key_word_left = 24,
    key_word_right = 25,
    key_complete = 26
};

extern int text_columns;
extern int graphics_char_width, graphics_char_height;
// Lines of the graphics font that fit the window height (the PostScript text size).
extern int graphics_font_lines;
extern volatile sig_atomic_t interrupt_pending;
extern int pending_key;
extern int text_screen_shown;

// Text screen.
void text_write(const char *text);
void text_cursor_left();
void text_cursor_right();
void text_clear_eol();
void text_cursor_hide();
void text_cursor_show();
void text_clear();
void edit_begin();
void edit_end();

// Screens.
void show_text_screen();
void show_graphics_screen();
void graphics_flush();

// Keyboard, time and mouse.
int key_wait(int *code);
// Set while the front end can read keys during a computation (a terminal or a
// window, not a script on standard input).
extern int keyboard_live;
// The front end's look for Escape: an interruption counts as Escape, a kept key
// is dropped.
int key_look_for_escape();
// Loops and function bodies ask after every pass or statement: without a live
// keyboard, a pending interruption or a kept key the look finds nothing, and
// is not made.
inline int key_check_escape() {
    if (!interrupt_pending && !keyboard_live && !pending_key) return 0;
    return key_look_for_escape();
}
int key_poll();
// What every front end answers before it looks at the keyboard: the key kept for
// the next reader, then Escape for a pending interruption (both taken); 0 for
// neither.
int key_take_kept_or_interrupt();
void wait_seconds(double seconds, int *key);
double clock_seconds();
// 1 once the keyboard has no more input for good (a script on standard input
// has been read to its end); the line input then ends the session.
int key_input_ended();
// 1 when the keys come from a script rather than from a person at a keyboard: its
// lines may be longer than a typed line, and a tab in it is a character.
int key_from_script();
void graphics_pixel_size(double *width, double *height);
void mouse_click(double *x, double *y);

// Files and the host.
// Set by the fuzz target, which runs in a scratch directory of its own: the
// working directory cannot be changed, no other program is run, and file names
// may not leave the directory. Every command that opens a file asks
// file_name_allowed first.
extern int files_confined;
// False, when files are confined, for a name with a directory part ("/" in it).
bool file_name_allowed(const char *name);
const char *dir_match_next(const char *pattern);
const char *change_directory(const char *directory);
int run_program(const char *program, const char *arguments);
int memory_shrink(long bytes);
// The data shipped with the program (help text, start-up file): beside an installed
// binary in ../share/orven, else the data directory of the source tree it was built
// from; "" when there is neither.
const char *data_directory();

// Colours.
extern const int color_table[16][3];
extern int color_count;
double color_component(int color, int selector);
