// frontend/x11/text_window.cpp — the text screen in the window: the history buffer,
// the block cursor, output drawn in line pieces, scrolling by copying, scroll-back
// with Page Up and Page Down, and the switch between text and graphics.
#include <cstring>
#include "frontend/frontend.h"
#include "frontend/x11/window_state.h"

static const int text_buffer_size = 131072;
static const int keep_from = 16352;  // when the buffer fills, text before this offset goes
static const double frame_seconds = 1.0 / 60;

// Consecutive NUL-terminated lines; the last is the current line, and every byte
// after its text is zero.
static char text_buffer[text_buffer_size];
static char *text_line = text_buffer;  // the current line
static char *text_top = text_buffer;   // the line in the top row
static char *saved_top = text_buffer;  // the live text_top while scrolled back
static int text_row, text_col;
static int cursor_shown = 1, scrolled_back;

// Output that comes faster than a frame is drawn once per frame: the screen still
// has to move up pending_scroll rows, and the cells from (dirty_row, dirty_col) to
// the cursor are still to be drawn.
static int pending_scroll;
static int dirty_row = -1, dirty_col;
static double last_draw;

void x11_text_set_rows(int rows) {
    x11.text_rows = rows;
    if (text_row >= rows) text_row = rows - 1;
}

static char *line_after(char *line) { return line + strlen(line) + 1; }

static char *line_before(char *line) {
    if (line == text_buffer) return line;
    char *p = line - 1;  // the terminating zero of the line before
    while (p > text_buffer && p[-1]) p--;
    return p;
}

static int row_top(int row) { return x11.margin + row * x11.line_height; }

static void clear_from(int row, int column) {
    int x = column == 0 ? 0 : x11.margin + column * x11.char_width;
    if (x >= x11.width) return;
    XFillRectangle(x11.display, x11.window, x11.inverse_gc, x, row_top(row), static_cast<unsigned int>(x11.width - x),
                   static_cast<unsigned int>(x11.line_height));
}

// Draws the line's text from a column to its end (what fits the window) and clears
// the rest of the row.
static void draw_piece(int row, const char *line, int from, bool clear_rest) {
    int length = static_cast<int>(strlen(line));
    int end = length < text_columns + 1 ? length : text_columns + 1;
    if (from < end)
        XDrawImageString(x11.display, x11.window, x11.text_gc, x11.margin + from * x11.char_width,
                         row_top(row) + x11.ascent, line + from, end - from);
    if (clear_rest) clear_from(row, from > length ? from : length);
}

static bool cursor_visible() { return cursor_shown && !scrolled_back && text_col <= text_columns; }

// The cell under the cursor, in inverse video or plainly.
static void draw_cursor_cell(bool inverse) {
    char c = text_line[text_col];
    if (!c) c = ' ';
    XDrawImageString(x11.display, x11.window, inverse ? x11.inverse_gc : x11.text_gc,
                     x11.margin + text_col * x11.char_width, row_top(text_row) + x11.ascent, &c, 1);
}

static void draw_cursor() {
    if (text_screen_shown && cursor_visible()) draw_cursor_cell(true);
}

static void forget_pending() {
    pending_scroll = 0;
    dirty_row = -1;
}

static void redraw_text_screen() {
    forget_pending();
    XFillRectangle(x11.display, x11.window, x11.inverse_gc, 0, 0, static_cast<unsigned int>(x11.width),
                   static_cast<unsigned int>(x11.height));
    char *line = text_top;
    for (int row = 0; row < x11.text_rows && line <= text_line; row++) {
        draw_piece(row, line, 0, false);
        line = line_after(line);
    }
    draw_cursor();
    XFlush(x11.display);
    last_draw = clock_seconds();
}

void x11_refresh_window() {
    if (text_screen_shown) {
        redraw_text_screen();
        return;
    }
    forget_pending();
    XCopyArea(x11.display, x11.image, x11.window, x11.graphics_gc, 0, 0, static_cast<unsigned int>(x11.width),
              static_cast<unsigned int>(x11.height), 0, 0);
    XFlush(x11.display);
}

static void scroll_window(int rows) {
    if (rows >= x11.text_rows) {
        XFillRectangle(x11.display, x11.window, x11.inverse_gc, 0, 0, static_cast<unsigned int>(x11.width),
                       static_cast<unsigned int>(x11.height));
        dirty_row = 0;
        dirty_col = 0;
        return;
    }
    int kept = x11.text_rows - rows;
    XCopyArea(x11.display, x11.window, x11.window, x11.text_gc, 0, row_top(rows), static_cast<unsigned int>(x11.width),
              static_cast<unsigned int>(kept * x11.line_height), 0, x11.margin);
    XFillRectangle(x11.display, x11.window, x11.inverse_gc, 0, row_top(kept), static_cast<unsigned int>(x11.width),
                   static_cast<unsigned int>(rows * x11.line_height));
}

void x11_text_update() {
    if (!x11.display || (pending_scroll == 0 && dirty_row < 0)) return;
    if (!text_screen_shown || scrolled_back) {  // drawn in full when the text is shown again
        forget_pending();
        return;
    }
    if (pending_scroll > 0) scroll_window(pending_scroll);
    pending_scroll = 0;
    if (dirty_row >= 0) {
        char *line = text_top;
        for (int row = 0; row < dirty_row; row++) line = line_after(line);
        for (int row = dirty_row; row <= text_row; row++) {
            draw_piece(row, line, row == dirty_row ? dirty_col : 0, true);
            line = line_after(line);
        }
        dirty_row = -1;
    }
    draw_cursor();
    XFlush(x11.display);
    last_draw = clock_seconds();
}

static void mark_dirty(int row, int column) {
    if (dirty_row < 0 || row < dirty_row || (row == dirty_row && column < dirty_col)) {
        dirty_row = row;
        dirty_col = column;
    }
}

// Text that no longer fits the buffer goes, from the oldest line up to the first that
// begins after keep_from; the current line always stays.
static void discard_old_text() {
    char *keep = text_buffer;
    while (keep < text_line && keep - text_buffer <= keep_from) keep = line_after(keep);
    long shift = keep - text_buffer;
    if (shift == 0) return;
    char *end = line_after(text_line);
    memmove(text_buffer, keep, static_cast<size_t>(end - keep));
    memset(end - shift, 0, static_cast<size_t>(text_buffer + text_buffer_size - (end - shift)));
    text_line -= shift;
    bool top_lost = text_top < keep || saved_top < keep;
    text_top = text_top < keep ? text_buffer : text_top - shift;
    saved_top = saved_top < keep ? text_buffer : saved_top - shift;
    if (top_lost) {  // lines so long that the screen reached into what went
        text_top = saved_top = text_line;
        scrolled_back = 0;
        text_row = 0;
        pending_scroll = x11.text_rows;
    }
}

static void text_newline() {
    text_line = line_after(text_line);
    text_row++;
    text_col = 0;
    if (text_buffer + text_buffer_size - text_line < 256) discard_old_text();
    if (text_row >= x11.text_rows) {
        text_row = x11.text_rows - 1;
        text_top = line_after(text_top);
        pending_scroll++;
        if (dirty_row > 0) {
            dirty_row--;
        } else if (dirty_row == 0) {
            dirty_col = 0;  // the row that was dirty left the screen; its successor is dirty in full
        }
    }
    mark_dirty(text_row, 0);
}

static void return_to_live_view() {
    if (!scrolled_back) return;
    text_top = saved_top;
    scrolled_back = 0;
    x11_refresh_window();
}

void x11_text_write(const char *text) {
    return_to_live_view();
    mark_dirty(text_row, text_col);
    char *buffer_end = text_buffer + text_buffer_size - 1;  // room for the last zero
    // The cursor moved right past the end of the line: blanks fill the gap, so that
    // the line stays one string.
    if (*text)
        for (int c = static_cast<int>(strlen(text_line)); c < text_col; c++) text_line[c] = ' ';
    for (const char *p = text; *p; p++) {
        if (*p == '\t') {
            do text_line[text_col++] = ' ';
            while (text_col % 4 != 0 && text_line + text_col < buffer_end);
        } else if (*p == '\n') {
            text_newline();
        } else {
            text_line[text_col++] = *p;
        }
        if (text_line + text_col >= buffer_end) text_newline();
    }
    if (clock_seconds() - last_draw >= frame_seconds) x11_text_update();
}

void x11_text_cursor_left() {
    x11_text_update();
    if (text_col == 0) return;
    if (text_screen_shown && !scrolled_back) draw_cursor_cell(false);
    text_col--;
    draw_cursor();
}

void x11_text_cursor_right() {
    x11_text_update();
    if (text_line + text_col + 1 >= text_buffer + text_buffer_size - 1) return;
    if (text_screen_shown && !scrolled_back) draw_cursor_cell(false);
    text_col++;
    draw_cursor();
}

void x11_text_clear_eol() {
    x11_text_update();
    char *from = text_line + text_col;
    memset(from, 0, strlen(from));
    if (!text_screen_shown || scrolled_back) return;
    clear_from(text_row, text_col);
    draw_cursor();
}

void x11_text_cursor_hide() {
    if (!scrolled_back) cursor_shown = 0;
}

void x11_text_cursor_show() {
    if (scrolled_back) return;
    x11_text_update();
    cursor_shown = 1;
    draw_cursor();
}

void x11_text_clear() {
    memset(text_buffer, 0, sizeof text_buffer);
    text_line = text_top = saved_top = text_buffer;
    text_row = text_col = 0;
    scrolled_back = 0;
    forget_pending();
    if (text_screen_shown) redraw_text_screen();
}

void x11_text_restart_at_current_line() {
    text_top = saved_top = text_line;
    text_row = 0;
    scrolled_back = 0;
    cursor_shown = 1;
    forget_pending();
}

void x11_text_page_up() {
    if (!text_screen_shown || text_top == text_buffer) return;
    x11_text_update();
    if (!scrolled_back) {
        saved_top = text_top;
        scrolled_back = 1;
    }
    for (int i = 0; i < x11.text_rows - 1 && text_top != text_buffer; i++) text_top = line_before(text_top);
    x11_refresh_window();
}

void x11_text_page_down() {
    if (!text_screen_shown || !scrolled_back) return;
    for (int i = 0; i < x11.text_rows - 1 && text_top != saved_top; i++) text_top = line_after(text_top);
    if (text_top == saved_top) scrolled_back = 0;
    x11_refresh_window();
}

void x11_show_text_screen() {
    if (text_screen_shown) return;
    text_screen_shown = 1;
    x11_refresh_window();
}

void x11_show_graphics_screen() {
    if (!text_screen_shown) return;
    x11_text_update();
    text_screen_shown = 0;
    x11_refresh_window();
}
