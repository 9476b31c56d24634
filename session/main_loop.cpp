// session/main_loop.cpp — the session's global state, start-up of the
// interpreter (banner, start-up line) and the loop of statements until quit.
#include <cstdlib>
#include <cstring>
#include "frontend/frontend.h"
#include "numerics/accumulator.h"
#include "session/builtins.h"
#include "session/session.h"
#include "session/udf.h"

const char orven_version[] = "0.1";

char input_line[input_line_size];
char *scan_pos = input_line;
char *udf_line;
int run_state;
int quit_flag;
int error_shown;
int command_code;
FILE *load_file;
int notebook_mode;
int prompt_on = 1, output_on = 1, comments_on = 1;
int defining;
FILE *dump_file;
int string_input;
int output_suppressed;
int trace_mode;
char *path_list[32];
int path_count;
char fkey_text[10][64];
double epsilon = 2.220446049250313e-12, global_epsilon = 2.220446049250313e-12;
int user_interrupt;

void report_interrupt(int code, const char *message) {
    // Shown even inside errorlevel, which hides the messages of what it evaluates.
    int quiet = output_suppressed;
    output_suppressed = 0;
    report_error(code, "%s", message);
    output_suppressed = quiet;
    user_interrupt = 1;
}

char arg_names[20][8];
int32_t arg_hashes[20];

// Builds "load "orven.cfg";" and one load statement per file argument. A file
// argument that would not fit the line is not loaded, and says so. No wait comes
// first: the prompt is due at once, and a wait would take the first key typed.
static void build_startup_line(int argc, char **argv) {
    strcpy(input_line, "load \"orven.cfg\";");
    size_t used = strlen(input_line);
    for (int i = 0; i < argc; i++) {
        size_t needed = strlen(argv[i]) + 10;  // blank, load, blank, two quotes, ";"
        if (used + needed >= sizeof input_line || strchr(argv[i], '"')) {
            output_format("Cannot load %s from the command line.\n", argv[i]);
            continue;
        }
        used += snprintf(input_line + used, sizeof input_line - used, " load \"%s\";", argv[i]);
    }
    scan_pos = input_line;
}

void session_start(int argc, char **argv) {
    output_format("This is ORVEN, Version %s.\n\nType help(Return) for help.\nEnter command: (%ld Bytes free.)\n\n",
                  orven_version, static_cast<long>(ramend - ramstart));
    memory_reset();
    epsilon = global_epsilon = 2.220446049250313e-12;
    sort_builtins();
    sort_commands();
    accu_reset();
    for (int i = 0; i < 20; i++) {
        snprintf(arg_names[i], sizeof arg_names[i], "arg%d", i + 1);
        arg_hashes[i] = name_hash(arg_names[i]);
    }
    memset(fkey_text, 0, sizeof fkey_text);
    build_startup_line(argc, argv);
    for (int i = 0; i < path_count; i++) free(path_list[i]);  // a session started anew
    path_list[0] = strdup(".");
    path_count = 1;
    quit_flag = 0;
}

void session_step() {
    globalstart = startlocal;
    globalend = endlocal;
    user_interrupt = 0;
    do_statement();
    if (trace_mode < 0) trace_mode = 0;
}

void main_loop(int argc, char **argv) {
    session_start(argc, argv);
    while (!quit_flag) session_step();
}
