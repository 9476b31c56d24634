// frontend/terminal/text_screen.cpp — the text screen on standard output: tabs, the
// cursor as ANSI sequences, and a clean transcript of edited lines in batch mode.
#include <cstdio>
#include "frontend/frontend.h"
#include "frontend/terminal/terminal.h"
#include "frontend/terminal/edit_shadow.h"
#include "frontend/terminal/text_screen.h"
#include "frontend/terminal/tty.h"

int text_columns = 70;

static int column;   // where the cursor is on the screen line
static int editing;  // between edit_begin and edit_end
static edit_shadow shadow;

// Batch mode hides the editing from the transcript: the shadow takes its place.
static bool shadow_only() { return editing && !tty_interactive; }

static void emit_shadow() {
    fwrite(shadow.text, 1, shadow.length, stdout);
    column += shadow.length;
    shadow_reset(&shadow);
}

static void send(const char *sequence) {
    fputs(sequence, stdout);
    if (tty_output_terminal) fflush(stdout);
}

void terminal_text_write(const char *text) {
    tty_apply_resize();
    for (const char *p = text; *p; p++) {
        if (*p == '\n' && shadow_only()) {
            emit_shadow();
            putchar('\n');
            column = 0;
            continue;
        }
        if (editing && *p != '\n') shadow_put(&shadow, *p);
        if (shadow_only()) continue;
        if (*p == '\t') {
            do putchar(' ');
            while (++column % 4 != 0);
        } else {
            putchar(*p);
            column = *p == '\n' ? 0 : column + 1;
        }
    }
    if (tty_output_terminal) fflush(stdout);
}

void terminal_text_cursor_left() {
    if (editing) shadow_left(&shadow);
    if (!tty_interactive || column == 0) return;
    column--;
    send("\b");
}

void terminal_text_cursor_right() {
    if (editing) shadow_right(&shadow);
    if (!tty_interactive) return;
    column++;
    send("\033[C");
}

void terminal_text_clear_eol() {
    if (editing) shadow_clear_eol(&shadow);
    if (tty_interactive) send("\033[K");
}

void terminal_text_cursor_hide() {
    if (!tty_interactive || tty_cursor_hidden) return;
    tty_cursor_hidden = 1;
    send("\033[?25l");
}

void terminal_text_cursor_show() {
    if (!tty_interactive || !tty_cursor_hidden) return;
    tty_cursor_hidden = 0;
    send("\033[?25h");
}

void terminal_text_clear() {
    if (!tty_interactive) return;
    send("\033[H\033[2J");
    column = 0;
}

void terminal_edit_begin() {
    editing = 1;
    shadow_reset(&shadow);
    tty_raw();
}

void terminal_edit_end() {
    if (shadow_only()) emit_shadow();
    editing = 0;
    tty_cooked();
}

int text_edit_line_empty() { return !editing || shadow.length == 0; }
