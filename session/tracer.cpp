// session/tracer.cpp — the tracer: shows each udf line before it runs and waits
// for a key (step, step over, run to return, evaluate, end trace, abort), and the
// trace command that switches tracing and marks udfs.
#include <cstring>
#include "frontend/frontend.h"
#include "session/general_builtins.h"
#include "session/print.h"
#include "session/session.h"
#include "session/tracer.h"
#include "session/udf.h"

static const char key_help[] =
    "\nKeys :\ncursor_down   Single step\ncursor_up     Step over subroutines\ncursor_right  Go until return\n"
    "insert        Evaluate expression\nescape        Abort execution\ncursor_left   End trace\n\n";

// The udf whose stored text holds the line. A do body runs without becoming
// current_udf, so the udf area is searched when current_udf does not hold it.
static const char *udf_name_of(const char *line) {
    auto holds = [line](header *udf) {
        const char *start = reinterpret_cast<const char *>(udf);
        return line >= start && line < start + udf->size;
    };
    if (current_udf && holds(current_udf)) return current_udf->name;
    for (char *p = ramstart; p < udftop; p = next_in_region(p, udftop)) {
        header *udf = entry(p);
        if (udf->type != T_UDF) break;
        if (holds(udf)) return udf->name;
    }
    return "";
}

// Asks for an expression as the input builtin does and prints its value; the
// expression sees the variables of the running udf and is not traced itself.
static void evaluate_expression() {
    char *top = newram;
    int mode = trace_mode;
    trace_mode = 0;
    header *prompt = push_string("Expression", 10, "");
    if (!error) builtin_input(prompt);
    if (!error) print_value(prompt);
    trace_mode = mode;
    newram = top;
}

// Waits for a debugger key and acts on it.
static void take_debugger_keys() {
    for (;;) {
        int code;
        key_wait(&code);
        switch (code) {
        case key_history_forward:
        case key_f1: return;
        case key_history_back:
        case key_f1 + 1: trace_mode = 2; return;
        case key_right:
        case key_f1 + 2: trace_mode = 0; return;
        case key_left:
        case key_f10: trace_mode = -1; return;
        case key_escape:
        case key_f1 + 8:
            // Marked as an interruption, so that errorlevel or interpret around
            // the call do not swallow it and run on.
            report_interrupt(11010, "Trace interrupted\n");
            return;
        case key_complete:
        case key_f1 + 3:
            evaluate_expression();
            if (error) return;  // the keyboard gave no answer, or the user stopped it
            break;
        default: output_text(key_help);
        }
    }
}

void trace_line(const char *line) {
    // The tracer waits for keys: what it shows must be seen, also with output off
    // or inside errorlevel.
    int quiet = output_suppressed, shown = output_on;
    output_suppressed = 0;
    output_on = 1;
    output_format("%s: ", udf_name_of(line));
    print_udf_line(line);
    take_debugger_keys();
    output_suppressed = quiet;
    output_on = shown;
}

static bool word_at_scan(const char *word) { return strncmp(scan_pos, word, strlen(word)) == 0; }

// Toggles the trace mark of the udf named next.
static void toggle_udf_mark() {
    char name[16];
    memset(name, 0, sizeof name);
    scan_name(name, 16);
    if (error) return;
    header *udf = find_udf(name);
    if (!udf) {
        report_error(11021, "Function not found!\n");
        return;
    }
    udf->flags ^= flag_trace;
    if (udf->flags & flag_trace) output_format("Tracing %s\n", name);
    else output_format("No longer tracing %s\n", name);
    skip_blanks();
}

// The words are told by their first letters only, so a udf whose name begins with
// off, alloff or on cannot be marked here.
void command_trace() {
    skip_blanks();
    if (error) return;
    if (word_at_scan("off")) {
        scan_pos += 3;
        trace_mode = 0;
    } else if (word_at_scan("alloff")) {
        scan_pos += 6;
        for (char *p = ramstart; p < udftop; p = next_in_region(p, udftop)) {
            if (entry(p)->type != T_UDF) break;
            entry(p)->flags &= ~flag_trace;
        }
        trace_mode = 0;
    } else if (word_at_scan("on")) {
        scan_pos += 2;
        trace_mode = 1;
    } else if (*scan_pos == ';' || *scan_pos == ',' || *scan_pos == 0) {
        trace_mode = trace_mode ? 0 : 1;
    } else {
        toggle_udf_mark();
        if (error) return;
    }
    if (*scan_pos == ';' || *scan_pos == ',') scan_pos++;
}
