// session/line_editor.cpp — reads one line from the keyboard: the prompt, typed
// characters, moves by character and word, deletion, the history of earlier lines,
// the texts of the function keys and the completion of names.
#include <cstring>
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "session/completion.h"
#include "session/session.h"

const int typed_line_limit = 254;  // characters of a line typed at the keyboard
const int history_size = 32;

// Earlier lines, oldest first. A slot holds a whole input line, so that a recalled
// line is the line that was entered.
static char history_lines[history_size][input_line_size];
static int history_count;
static int history_pos;  // the line shown last by Up and Down; history_count: after the newest

// The completion cycle: candidates for the word before the cursor, the next one to
// try, the length of the one inserted last; and a history line to recall first.
static char complete_list[max_completions][completion_size];
static int complete_count, complete_next, complete_inserted;
static int complete_history = -1;

struct edit_state {
    char *line;
    int length;
    int pos;
    int limit;        // characters the line may hold
    bool overflowed;  // a script line ran past the limit
};

// Rewrites the screen from the cursor (at column from of the line) to the end of the
// line and puts the cursor back at the editing position; the rest of the screen line
// is cleared when the line was longer before (old_length) or was replaced.
static void redraw_from(edit_state *e, int from, int old_length, bool replaced = false) {
    text_cursor_hide();
    text_write(e->line + from);
    if (e->length < old_length || replaced) text_clear_eol();
    for (int i = e->length; i > e->pos; i--) text_cursor_left();
    text_cursor_show();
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

// Inserts n characters at the cursor, which moves behind them; false when they do
// not fit the line.
static bool insert_text(edit_state *e, const char *text, int n) {
    if (e->length + n > e->limit) return false;
    int from = e->pos;
    memmove(e->line + from + n, e->line + from, static_cast<size_t>(e->length - from) + 1);
    memcpy(e->line + from, text, static_cast<size_t>(n));
    e->length += n;
    e->pos += n;
    redraw_from(e, from, e->length);
    return true;
}

static void insert_char(edit_state *e, char c) {
    if (insert_text(e, &c, 1)) return;
    // A typed character on a full line is ignored; a script's line would be cut.
    if (e->limit > typed_line_limit) e->overflowed = true;
}

// Deletes n characters under and after the cursor.
static void delete_at_cursor(edit_state *e, int n) {
    int old_length = e->length;
    memmove(e->line + e->pos, e->line + e->pos + n, static_cast<size_t>(e->length - e->pos - n) + 1);
    e->length -= n;
    redraw_from(e, e->pos, old_length);
}

// Puts text in place of the line, the cursor at the line start.
static void replace_line(edit_state *e, const char *text) {
    move_to(e, 0);
    int old_length = e->length;
    size_t n = strnlen(text, static_cast<size_t>(e->limit));
    memcpy(e->line, text, n);
    e->line[n] = 0;
    e->length = static_cast<int>(n);
    redraw_from(e, 0, old_length, true);
}

static void clear_line(edit_state *e) { replace_line(e, ""); }

static void remember_line(const char *line) {
    if (history_count == history_size) {
        memmove(history_lines[0], history_lines[1], sizeof history_lines[0] * (history_size - 1));
        history_count--;
        if (history_pos > 0) history_pos--;
    }
    strncpy(history_lines[history_count], line, input_line_size - 1);
    history_lines[history_count][input_line_size - 1] = 0;
    if (history_pos == history_count) history_pos++;
    history_count++;
}

static bool is_name_char(char c) { return is_letter(c) || is_digit(c); }

static void word_left(edit_state *e) {
    int p = e->pos;
    while (p > 0 && is_blank(e->line[p - 1])) p--;
    while (p > 0 && !is_blank(e->line[p - 1])) p--;
    move_to(e, p);
}

static void word_right(edit_state *e) {
    int p = e->pos;
    while (p < e->length && !is_blank(e->line[p])) p++;
    while (p < e->length && is_blank(e->line[p])) p++;
    move_to(e, p);
}

// The newest history line that begins with the whole line and goes on after it, or -1.
static int history_continuing(const edit_state *e) {
    for (int i = history_count - 1; i >= 0; i--)
        if (strncmp(history_lines[i], e->line, static_cast<size_t>(e->length)) == 0 &&
            history_lines[i][e->length] != 0)
            return i;
    return -1;
}

// The name before and under the cursor becomes the prefix: the cursor moves to its
// end and the candidates are collected; nothing is inserted yet.
static void start_completion(edit_state *e) {
    int start = e->pos, end = e->pos;
    while (start > 0 && is_name_char(e->line[start - 1])) start--;
    while (start < end && is_digit(e->line[start])) start++;  // a name starts with a letter
    while (end < e->length && is_name_char(e->line[end])) end++;
    if (end <= start) return;
    move_to(e, end);
    char prefix[input_line_size];
    memcpy(prefix, e->line + start, static_cast<size_t>(end - start));
    prefix[end - start] = 0;
    complete_count = collect_completions(prefix, complete_list);
    complete_next = 0;
    complete_inserted = 0;
}

// Insert: first an earlier line that continues the line, else the names that continue
// the word at the cursor, one after the other, each press replacing the last.
static void complete(edit_state *e) {
    if (complete_count == 0 && complete_history < 0) {
        complete_history = history_continuing(e);
        if (complete_history < 0) start_completion(e);
    }
    if (complete_history >= 0) {
        int from = e->pos;
        strncpy(e->line, history_lines[complete_history], static_cast<size_t>(e->limit));
        e->line[e->limit] = 0;
        e->length = static_cast<int>(strlen(e->line));
        e->pos = e->length;
        text_cursor_hide();
        text_write(e->line + from);
        text_cursor_show();
        history_pos = complete_history;
        complete_history = -1;
        return;
    }
    if (complete_count == 0) return;
    move_to(e, e->pos - complete_inserted);
    delete_at_cursor(e, complete_inserted);
    const char *candidate = complete_list[complete_next];
    complete_next = (complete_next + 1) % complete_count;
    int n = static_cast<int>(strlen(candidate));
    if (insert_text(e, candidate, n)) {
        complete_inserted = n;
    } else {
        complete_count = 0;
    }
}

// Tab: the graphics until a key is pressed, then the line again.
static void show_graphics_for_a_key(edit_state *e) {
    show_graphics_until_key();
    redraw_from(e, e->pos, e->length);
}

void edit_line(char *buffer) {
    // A script's lines may be as long as the input line, and its tabs are characters
    // (indentation); at a keyboard Tab shows the graphics.
    bool script = key_from_script();
    edit_state e = {buffer, 0, 0, script ? input_line_size - 1 : typed_line_limit, false};
    buffer[0] = 0;
    if (!output_on) text_write("\n>");
    output_text(defining ? "$" : ">");
    edit_begin();
    complete_count = 0;
    complete_history = -1;
    for (;;) {
        int code;
        int c = key_wait(&code);
        if (code == key_enter) break;
        if (code == key_escape && key_input_ended()) break;  // the line so far counts as typed
        if (code != key_complete) complete_count = 0;
        if (code == key_none) {
            if (static_cast<unsigned char>(c) >= 32) insert_char(&e, static_cast<char>(c));
            continue;
        }
        switch (code) {
        case key_history_back:
            if (history_pos > 0) replace_line(&e, history_lines[--history_pos]);
            break;
        case key_history_forward:
            if (history_pos < history_count - 1) replace_line(&e, history_lines[++history_pos]);
            break;
        case key_left: if (e.pos > 0) move_to(&e, e.pos - 1); break;
        case key_right: if (e.pos < e.length) move_to(&e, e.pos + 1); break;
        case key_line_start: move_to(&e, 0); break;
        case key_line_end: move_to(&e, e.length); break;
        case key_word_left: word_left(&e); break;
        case key_word_right: word_right(&e); break;
        case key_backspace:
            if (e.pos > 0) {
                move_to(&e, e.pos - 1);
                delete_at_cursor(&e, 1);
            }
            break;
        case key_delete: if (e.pos < e.length) delete_at_cursor(&e, 1); break;
        case key_escape:
        case key_clear_line:
            clear_line(&e);
            history_pos = history_count;
            break;
        case key_switch_screen:
            if (script) insert_char(&e, '\t');
            else show_graphics_for_a_key(&e);
            break;
        case key_complete: complete(&e); break;
        default:
            if (code >= key_f1 && code <= key_f10) {
                const char *text = fkey_text[code - key_f1];
                insert_text(&e, text, static_cast<int>(strnlen(text, sizeof fkey_text[0])));
            }
            break;
        }
    }
    if (!e.overflowed) remember_line(buffer);
    dump_write(buffer);
    edit_end();
    output_text("\n");
    if (e.overflowed) {
        buffer[0] = 0;
        report_error(50, "Line too long!\n");
    }
}
