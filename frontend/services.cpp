// frontend/services.cpp — the services of frontend.h, each handed on to the front
// end that is open.
#include "frontend/frontend.h"
#include "frontend/services.h"

// Routes the calls of frontend.h through one table pointer, so that callers need not know which
// front end is open. The pointer starts at the terminal's table, and front_end_select replaces it
// for all later calls.
static const front_end_services *active = &terminal_services;

// Until a front end says otherwise, every look for Escape goes to it.
int keyboard_live = 1;

// Only the pointer is kept, so the table must outlive its use.
void front_end_select(const front_end_services *services) { active = services; }

void text_write(const char *text) { active->text_write(text); }
void text_cursor_left() { active->text_cursor_left(); }
void text_cursor_right() { active->text_cursor_right(); }
void text_clear_eol() { active->text_clear_eol(); }
void text_cursor_hide() { active->text_cursor_hide(); }
void text_cursor_show() { active->text_cursor_show(); }
void text_clear() { active->text_clear(); }
void edit_begin() { active->edit_begin(); }
void edit_end() { active->edit_end(); }
void show_text_screen() { active->show_text_screen(); }
void show_graphics_screen() { active->show_graphics_screen(); }
void graphics_flush() { active->graphics_flush(); }
int key_wait(int *code) { return active->key_wait(code); }
// Reached through the inline key_check_escape of frontend.h, which first rules out the cases where
// there is nothing to find.
int key_look_for_escape() { return active->key_check_escape(); }
int key_poll() { return active->key_poll(); }

// With key 3 kept and an interruption pending, the first call returns 3 and the next key_escape,
// since each call takes just one.
int key_take_kept_or_interrupt() {
    if (pending_key) {
        int key = pending_key;
        pending_key = 0;
        return key;
    }
    if (interrupt_pending) {
        interrupt_pending = 0;
        return key_escape;
    }
    return 0;
}
void wait_seconds(double seconds, int *key) { active->wait_seconds(seconds, key); }
int key_input_ended() { return active->key_input_ended(); }
int key_from_script() { return active->key_from_script(); }
void graphics_pixel_size(double *width, double *height) { active->graphics_pixel_size(width, height); }
void mouse_click(double *x, double *y) { active->mouse_click(x, y); }
