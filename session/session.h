// session/session.h — the interpreter's global session state, the statement step,
// the command table, input lines, name scanning and the output layer.
#pragma once
#include <cstdio>
#include "core/memory.h"

const int input_line_size = 1024;  // 1023 characters and the terminating zero

extern char input_line[input_line_size];
extern char *scan_pos;       // where scanning continues
extern char *udf_line;       // start of the stored udf line being executed
extern int run_state;        // 0 command level, 1 in a udf body, 2 after return
extern int quit_flag;
extern int error_shown;      // the error context of this statement was printed
extern int command_code;     // code of the last command statement
extern FILE *load_file;      // file being loaded, replayed or skipped by comment
extern int notebook_mode;
extern int prompt_on, output_on, comments_on;
extern int defining;         // a function definition is being read: prompt "$"
extern FILE *dump_file;
extern int string_input;     // a string is being evaluated
extern int output_suppressed;
extern int trace_mode;       // -1 pending, 0 off, 1 on, 2 step over
extern char *path_list[32];
extern int path_count;
extern char fkey_text[10][64];
extern double epsilon, global_epsilon;

// The user stopped a running computation (Escape or the interrupt signal). The
// error is reported as any other, and marked, so that interpret, errorlevel and
// input pass it on instead of clearing it: the whole computation stops, however
// its parts catch their errors. The main loop clears the mark before each statement.
extern int user_interrupt;
void report_interrupt(int code, const char *message);

// Stored udf text: end of body, number token, command token.
const char token_end = 1;
const char token_number = 2;
const char token_command = 3;

// Steps over one stored udf line, tokens included (their operands may hold zero
// bytes); returns the byte after the zero that ends it.
inline const char *after_stored_line(const char *p) {
    while (*p) p += *p == token_number ? 9 : *p == token_command ? 5 : 1;
    return p + 1;
}

// --- main loop and statements -----------------------------------------------

extern const char orven_version[];
void main_loop(int argc, char **argv);
// The parts of main_loop: the banner and the start-up line, then one command-level
// statement per step until quit_flag is set.
void session_start(int argc, char **argv);
void session_step();
// The statement step. Every recursion of it (loops, ifs, function calls) goes
// through the nesting guard of the evaluator.
int do_statement();
// The same for a statement of a running udf (run_state 1) whose blanks the
// caller has stepped over.
int do_udf_statement();
// What every statement step clears before its statement: a quit asked for, the
// error of the statement before and the note that its context was shown.
inline void clear_statement_state() {
    quit_flag = 0;
    error = 0;
    error_shown = 0;
}
// Called after every statement at any level, when set (the fuzz target and tests
// check the memory area there).
extern void (*statement_done_hook)();
// The end of a statement whose command failed: the error context shown, the rest
// of the line dropped and a restore that was asked for made. Returns 0.
int fail_command_statement();
void do_assignment(header *first);
void print_error_context(const char *position);
// Rebuilds a stored udf line in source form; returns the start of the next line.
const char *udf_line_source(const char *line, char *buffer, int size);
// Prints a stored udf line in source form; returns the start of the next line.
const char *print_udf_line(const char *line);

// --- command table -----------------------------------------------------------

struct command {
    const char *name;
    int code;
    void (*handler)();  // null: the command is not built into this version
};
const int command_count = 42;
extern command command_table[command_count];
void sort_commands();
// Row of a command word in the sorted table, or -1.
int command_index(const char *word);
// Recognises and runs the command at scan_pos (a token, or at command level a
// word); 0 when the statement is no command.
int find_command();
// Reports a row of the table whose command is not built in.
void command_not_available(int row);
// Runs the command of the table row; scan_pos stands after its word.
inline void run_command_row(int row) {
    if (command_table[row].handler) command_table[row].handler();
    else command_not_available(row);
    if (*scan_pos == ';' || *scan_pos == ',') scan_pos++;
    command_code = command_table[row].code;
}
// What find_command does for the command token at scan_pos, the way every
// command of function text takes.
inline int run_command_token() {
    int32_t row;
    memcpy(&row, scan_pos + 1, 4);
    if (row < 0 || row >= command_count) {
        report_error(1, "Unknown command in function text!\n");
        return 1;
    }
    scan_pos += 5;
    run_command_row(row);
    return 1;
}

// --- input -------------------------------------------------------------------

void next_line();
// Runs parse over text in place of the current input: the text has no next line.
// The scan position and string_input are given back afterwards.
header *parse_text(char *text, header *(*parse)());
void read_file_line(char *buffer);
void skip_blanks_slowly();
// Called before every token: the common case, nothing to skip, costs one test.
inline void skip_blanks() {
    unsigned char c = static_cast<unsigned char>(*scan_pos);
    // Blanks, tabs and the dots of ".." all lie at or below '.', letters and most
    // operators above it.
    if (c > '.' || (c != ' ' && c != '\t' && (c != '.' || scan_pos[1] != '.'))) return;
    skip_blanks_slowly();
}
// skip_blanks at the start of a value or an argument, where one blank before
// anything but a dot (the blank after a command word or a comma) is all it would
// take: that one is stepped over at once. False after an error of the skip.
inline bool skip_leading_blanks() {
    char *s = scan_pos;
    if (s[0] == ' ' && s[1] > ' ' && s[1] != '.') {
        scan_pos = s + 1;
        return true;
    }
    skip_blanks();
    return !error;
}
void scan_name(char *buffer, int size);
// The name after blanks that a command works on, zero-padded to its 16 bytes;
// false (error set) when there is none.
bool scan_command_name(char name[16]);
void edit_line(char *buffer);

// --- output ------------------------------------------------------------------

void output_text(const char *text);
// The text and a line feed, whatever its length (formats are cut at 1023 characters).
void output_line(const char *text);
// Appends text to the dump file, if one is open.
void dump_write(const char *text);
void output_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
void output_padded(int width, const char *format, ...) __attribute__((format(printf, 2, 3)));

inline bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
// The letters and digits of the name at s (whose first character the caller found
// to be a letter), copied to name with their hash taken on the way, as the
// evaluator scans a plain name. Returns the length, or 15 for a name longer than
// the 14 characters a name may have; name is not terminated.
inline int scan_plain_name_at(const char *s, char *name, int32_t *hash) {
    int32_t h = 0;
    int n = 0;
    for (; n < 15; n++) {
        char c = s[n];
        if (!is_letter(c) && !is_digit(c)) break;
        name[n] = c;
        h ^= static_cast<int32_t>(static_cast<signed char>(c));
    }
    *hash = h;
    return n;
}
inline bool is_blank(int c) { return c == ' ' || c == '\t'; }
// The first character at or after s that is neither a blank nor a tab.
[[gnu::always_inline]] inline const char *after_blanks(const char *s) {
    while (is_blank(*s)) s++;
    return s;
}
[[gnu::always_inline]] inline char *after_blanks(char *s) {
    while (is_blank(*s)) s++;
    return s;
}
// Steps over blanks and tabs. The scan runs in a local pointer: stepping the
// global one would make the compiler reload it for every character.
inline void skip_blank_characters() { scan_pos = after_blanks(scan_pos); }
