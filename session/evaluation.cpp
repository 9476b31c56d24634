// session/evaluation.cpp — evaluation of strings: evaluate, interpret, errorlevel,
// and eval, which calls a udf named by a string.
#include <cstring>
#include "core/evaluator.h"
#include "session/general_builtins.h"
#include "session/session.h"
#include "session/udf.h"

// What evaluating a string changes besides the input and must give back on every
// way out; saving rather than clearing lets a string being evaluated evaluate
// another one.
struct scan_state {
    int output_suppressed;
    int error_shown;
};

// The values of the expression at scan_pos, each a plain unnamed value in its place.
static header *parse_resolved() {
    header *p = parse_expression();
    for (header *h = p; !error && reinterpret_cast<char *>(h) < newram; h = entry(entry_end(h))) {
        resolve_last_in_place(h);
        if (error) break;
        memset(h->name, 0, sizeof h->name);
        h->xor_hash = 0;
    }
    return p;
}

// Evaluates the text of the string argument at first as an expression; its values
// lie from the returned address up to newram. Returns null when the argument is no
// string; otherwise error tells whether the evaluation failed.
static header *evaluate_argument(header *first, const char *name, bool quiet, scan_state *saved) {
    header *s = string_argument(first, name);
    if (!s) return nullptr;
    *saved = {output_suppressed, error_shown};
    if (quiet) output_suppressed = 1;
    header *p = parse_text(string_text(s), parse_resolved);
    output_suppressed = saved->output_suppressed;
    return p;
}

// Puts a string in the place of the arguments, which are no longer needed. The
// place holds at least 40 bytes, enough for short texts like these.
static void result_string(header *first, const char *text) {
    long size = string_entry_size(static_cast<long>(strlen(text)));
    if (size > ramend - reinterpret_cast<char *>(first)) return;
    newram = reinterpret_cast<char *>(first);
    push_string(text, static_cast<long>(strlen(text)), "");
}

void builtin_evaluate(header *first) {
    scan_state saved;
    header *p = evaluate_argument(first, "evaluate", false, &saved);
    if (!p) return;
    if (!error) keep_first_value(p);  // a string that gives no value fails like one that gives an error
    if (error) {
        result_string(first, "Syntax error!");  // the error stays set
        return;
    }
    move_result(first, p);
}

void builtin_interpret(header *first) {
    scan_state saved;
    header *p = evaluate_argument(first, "interpret", false, &saved);
    if (!p) return;
    if (!error) keep_first_value(p);  // a string that gives no value fails like one that gives an error
    if (error && !user_interrupt) {
        // The messages have been shown; the statement goes on.
        error = 0;
        error_shown = saved.error_shown;
        result_string(first, "Error");
        return;
    }
    if (error) return;
    move_result(first, p);
}

void builtin_errorlevel(header *first) {
    scan_state saved;
    header *p = evaluate_argument(first, "errorlevel", true, &saved);
    if (!p || (error && user_interrupt)) return;
    int code = error;
    error = 0;
    error_shown = saved.error_shown;
    if (code) newram = reinterpret_cast<char *>(p);
    // The code goes where the argument was (an argument entry holds at least 40
    // bytes, a real exactly 40), the values follow it.
    move_results(entry(reinterpret_cast<char *>(first) + 40), p);
    write_header(first, 40, "", T_REAL);
    *real_data(first) = code;
}

void builtin_eval(header *first) {
    if (!first || reinterpret_cast<char *>(first) >= newram) {  // no arguments at all
        report_wrong_arguments("do");
        return;
    }
    char *top = newram;
    int count = 0;
    for (header *h = first; h; h = next_entry(h)) count++;
    header *s = resolve_value(first);
    if (error) return;
    header *udf = s->type == T_STRING ? find_udf(string_text(s)) : nullptr;
    newram = top;  // drops what resolving the name may have pushed
    if (!udf || count - 1 > 20) {
        report_wrong_arguments("do");
        return;
    }
    int n = count - 1;
    header *arguments = next_entry(first);
    int i = 0;
    for (header *h = arguments; h; h = next_entry(h), i++) {
        memset(h->name, 0, sizeof h->name);
        strcpy(h->name, arg_names[i]);
        h->xor_hash = arg_hashes[i];
    }
    if (arguments) move_results(first, arguments);
    else newram = reinterpret_cast<char *>(first);
    call_udf(udf, first, n, 0);
}
