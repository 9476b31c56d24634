// session/line_editor.cpp — reads one line from the keyboard: the prompt, typed
// characters, cursor movement and deletion within the line.
#include <cstring>
#include "frontend/frontend.h"
#include "session/session.h"

struct edit_state {
    char *line;
    int length;
    int pos;
    bool overflowed;  // more than 1023 characters were typed
};

// Rewrites the screen from the cursor to the end of the line and puts the
// cursor back at the editing position; old_length tells what must be cleared.
static void redraw_from(edit_state *e, int from, int old_length) {
    text_cursor_hide();
    text_write(e->line + from);
    if (e->length < old_length) text_clear_eol();
    for (int i = e->length; i > e->pos; i--) text_cursor_left();
    text_cursor_show();
}

static void insert_char(edit_state *e, char c) {
    if (e->length >= input_line_size - 1) {
        e->overflowed = true;
        return;
    }
    memmove(e->line + e->pos + 1, e->line + e->pos, static_cast<size_t>(e->length - e->pos) + 1);
    e->line[e->pos] = c;
    e->length++;
    e->pos++;
    redraw_from(e, e->pos - 1, e->length);
}

static void delete_at(edit_state *e, int at) {
    int old_length = e->length;
    memmove(e->line + at, e->line + at + 1, static_cast<size_t>(e->length - at));
    e->length--;
    redraw_from(e, e->pos, old_length);
}

static void move_to(edit_state *e, int pos) {
    while (e->pos > pos) {
        text_cursor_left();
        e->pos--;
    }
    while (e->pos < pos) {
        text_cursor_right();
        e->pos++;
    }
}

static void clear_line(edit_state *e) {
    move_to(e, 0);
    int old_length = e->length;
    e->line[0] = 0;
    e->length = 0;
    redraw_from(e, 0, old_length);
}

void edit_line(char *buffer) {
    edit_state e = {buffer, 0, 0, false};
    buffer[0] = 0;
    if (!output_on) text_write("\n>");
    output_text(defining ? "$" : ">");
    edit_begin();
    for (;;) {
        int code;
        int c = key_wait(&code);
        if (code == key_enter) break;
        if (code == key_escape && key_input_ended()) break;  // the line so far counts as typed
        if (code == key_none && c != 0) {
            if (static_cast<unsigned char>(c) >= 32) insert_char(&e, static_cast<char>(c));
            continue;
        }
        switch (code) {
        case key_switch_screen: insert_char(&e, '\t'); break;
        case key_left: if (e.pos > 0) move_to(&e, e.pos - 1); break;
        case key_right: if (e.pos < e.length) move_to(&e, e.pos + 1); break;
        case key_line_start: move_to(&e, 0); break;
        case key_line_end: move_to(&e, e.length); break;
        case key_backspace:
            if (e.pos > 0) {
                move_to(&e, e.pos - 1);
                delete_at(&e, e.pos);
            }
            break;
        case key_delete: if (e.pos < e.length) delete_at(&e, e.pos); break;
        case key_escape:
        case key_clear_line: clear_line(&e); break;
        default: break;
        }
    }
    dump_write(buffer);
    edit_end();
    output_text("\n");
    if (e.overflowed) {
        buffer[0] = 0;
        report_error(50, "Line too long!\n");
    }
}
