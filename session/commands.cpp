// session/commands.cpp — the command table, command recognition and the
// handlers of the session commands (quit, settings, screens, clear, memorydump).
#include <algorithm>
#include <cstring>
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "session/files.h"
#include "session/help.h"
#include "session/session.h"
#include "session/tracer.h"
#include "session/udf.h"

// Recognises a session command at scan_pos and runs its handler. find_command takes either a
// command token or, outside a running function, a word of letters that command_index finds by
// bisection in command_table; the handler then reads its own arguments from scan_pos. The table
// has to be in strcmp order for that, which sort_commands sees to. The handlers defined here are
// short ones, and those for the settings share change_setting.
static void command_quit() { quit_flag = 1; }

// "off" sets the setting, "on" sets it and starts a new line, anything else toggles it.
static void change_setting(int *setting) {
    // An error while the blanks are skipped leaves the setting as it was.
    skip_blanks();
    if (error) return;
    auto word_is = [](const char *word) {
        size_t n = strlen(word);
        // The word has to end where the match ends: "off" followed by a letter or digit is not
        // taken as "off" and falls to the toggle below, which leaves that text unread.
        return strncmp(scan_pos, word, n) == 0 && !is_letter(scan_pos[n]) && !is_digit(scan_pos[n]);
    };
    if (word_is("off")) {
        scan_pos += 3;
        *setting = 0;
    } else if (word_is("on")) {
        scan_pos += 2;
        *setting = 1;
        output_text("\n");
    } else {
        *setting = !*setting;
    }
}

static void command_output() { change_setting(&output_on); }
static void command_prompt() { change_setting(&prompt_on); }
static void command_comments() { change_setting(&comments_on); }
static void command_memorydump() { memory_report(); }

static void command_clear() {
    // Variables are cleared only while no function is running; otherwise the error is reported and
    // nothing is touched.
    if (run_state != 0) {
        report_error(120, "Cannot clear in a function!\n");
        return;
    }
    clear_variables();
}

static void command_clg() {
    show_graphics_screen();
    graphics_clear();
    graphics_flush();
}

static void command_cls() {
    show_text_screen();
    text_clear();
}

// Rows with a null handler are recognised (stored udf text refers to their
// positions in the sorted table) but not built into this version.
command command_table[command_count] = {
    {"break", 10, command_break}, {"cd", 22, command_cd},
    {"clear", 17, command_clear}, {"clg", 18, command_clg},
    {"cls", 19, command_cls}, {"comment", 22, command_comment},
    {"comments", 22, command_comments}, {"dir", 22, command_dir},
    {"do", 22, command_do}, {"dump", 22, command_dump},
    {"else", 15, command_else}, {"elseif", 16, command_elseif},
    {"end", 9, command_end}, {"endif", 14, command_endif},
    {"exec", 20, command_exec}, {"for", 8, command_for},
    {"forget", 21, command_forget}, {"function", 6, command_function},
    {"global", 22, command_global}, {"help", 22, command_help},
    {"hexdump", 22, command_hexdump}, {"hold", 3, command_hold},
    {"if", 12, command_if}, {"list", 22, command_list},
    {"listvar", 22, command_listvar}, {"load", 5, command_load},
    {"loop", 11, command_loop}, {"memorydump", 22, command_memorydump},
    {"meta", 22, command_meta}, {"notebook", 22, command_notebook},
    {"output", 22, command_output}, {"path", 22, command_path},
    {"postscript", 22, command_postscript}, {"prompt", 22, command_prompt},
    {"quit", 2, command_quit}, {"remove", 22, command_remove},
    {"repeat", 13, command_repeat}, {"return", 7, command_return},
    {"shg", 4, command_shg}, {"trace", 22, command_trace},
    {"type", 22, command_type}, {"useglobal", 22, command_useglobal},
};

// Adding or renaming a command shifts the positions of the rows sorted after it, and with them
// what stored positions refer to.
void sort_commands() {
    std::sort(command_table, command_table + command_count,
              [](const command &a, const command &b) { return strcmp(a.name, b.name) < 0; });
}

// Returns the position in the sorted table, or -1. Unlike a half-open search, high is the last row
// still possible, so the loop also runs when low equals high.
int command_index(const char *word) {
    int low = 0, high = command_count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = strcmp(word, command_table[middle].name);
        if (order == 0) return middle;
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return -1;
}

void command_not_available(int row) {
    report_error(1, "The command %s is not available in this version!\n", command_table[row].name);
}

int find_command() {
    if (*scan_pos == token_command) return run_command_token();
    // While a function runs, only tokens count as commands; a plain word is left for the caller.
    if (run_state != 0) return 0;
    int length = 0;
    while (length < 15 && is_letter(scan_pos[length])) length++;
    // At most 15 letters fit in word beside its closing 0. A longer word is refused whole, so that
    // its first 15 letters are not looked up as a command.
    if (length == 0 || is_letter(scan_pos[length])) return 0;
    char word[16];
    memcpy(word, scan_pos, static_cast<size_t>(length));
    word[length] = 0;
    int row = command_index(word);
    if (row < 0) return 0;
    // scan_pos moves only once a row is found, so a return of 0 leaves the text unread, and it
    // moves before the handler runs, which expects to stand behind the command word.
    scan_pos += length;
    run_command_row(row);
    return 1;
}
