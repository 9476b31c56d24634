// session/interaction.cpp — builtins that wait for the user: wait, input and
// lineinput, key, testkey, and setkey for the texts of the function keys.
#include <cstring>
#include "core/evaluator.h"
#include "frontend/frontend.h"
#include "session/general_builtins.h"
#include "session/interaction.h"
#include "session/session.h"

void builtin_wait(header *first) {
    header *t = resolve_value(first);
    if (error) return;
    if (t->type != T_REAL) {
        report_wrong_arguments("wait");
        return;
    }
    double seconds = *real_data(t);
    double start = clock_seconds();
    int key;
    wait_seconds(seconds, &key);
    if (key == key_escape) {
        // Escape or Ctrl-C: an interruption, which errorlevel and interpret pass
        // on, or a loop around them could never be stopped.
        report_interrupt(1, "Interrupt\n");
        return;
    }
    double waited = clock_seconds() - start;
    if (waited > seconds) waited = seconds;
    return_real(first, waited);
}

// Shows the prompt of input or lineinput and reads the answer into line, a buffer
// of input_line_size bytes, so that the line of the running statement stays as it
// is. Fails with error 2301 when the keyboard has nothing more to give, so that a
// script that ran out of lines does not wait for ever; the failure is marked as
// an interruption, which errorlevel, interpret and input pass on: nothing can
// come any more, so a loop that catches the error and asks again would never end.
static void read_answer(header *prompt, const char *name, char *line) {
    output_text(string_text(prompt));
    output_text("? ");
    edit_line(line);
    if (!error && line[0] == 0 && key_input_ended()) {
        char message[64];
        snprintf(message, sizeof message, "End of input in %s!\n", name);
        report_interrupt(2301, message);
    }
}

void builtin_input(header *first) {
    header *prompt = string_argument(first, "input");
    if (!prompt) return;
    char *top = newram;
    for (;;) {
        char line[input_line_size];
        read_answer(prompt, "input", line);
        if (error == 2301) return;
        header *value = nullptr;
        if (!error) value = parse_text(line, parse_values);  // the answer ends where the line ends
        if (!error && keep_first_value(value)) {
            memset(value->name, 0, sizeof value->name);
            value->xor_hash = 0;
            move_result(first, value);
            return;
        }
        if (user_interrupt) return;
        // A line too long or a line that is no expression: say so (while the error
        // is still set, so that it shows even with output off) and ask again.
        newram = top;
        output_text("Error in input!\n");
        error = 0;
    }
}

void builtin_lineinput(header *first) {
    header *prompt = string_argument(first, "lineinput");
    if (!prompt) return;
    char line[input_line_size];
    read_answer(prompt, "lineinput", line);
    if (error) return;
    header *result = push_string(line, static_cast<long>(strlen(line)), "");
    if (error) return;
    move_result(first, result);
}

void builtin_key(header *) {
    int code;
    int character = key_wait(&code);
    if (code == key_escape) {
        // Escape, Ctrl-C or the end of the input: the computation stops, also
        // inside errorlevel, interpret and input (a loop around them would
        // otherwise wait, or spin, for ever).
        report_interrupt(1, "Interrupt\n");
        return;
    }
    push_real(character ? character : code, "");
}

// Escape or Ctrl-C while the loop that polls is running interrupts it, as it would
// between statements: a loop that polls often would otherwise take every Ctrl-C
// for a key (found by the fuzz target).
void builtin_testkey(header *) {
    int key = key_poll();
    if (key == key_escape) {
        report_interrupt(1, "Interrupt\n");
        return;
    }
    push_real(key, "");
}

void builtin_setkey(header *first) {
    header *k = resolve_value(first);
    if (error) return;
    header *text = resolve_value(next_entry(first));
    if (error) return;
    const int key_count = sizeof fkey_text / sizeof fkey_text[0];
    bool usable = k->type == T_REAL && *real_data(k) >= 1 && *real_data(k) < key_count + 1 &&
                  text->type == T_STRING && strlen(string_text(text)) < sizeof fkey_text[0];
    if (!usable) {
        report_wrong_arguments("setkey");
        return;
    }
    char *slot = fkey_text[static_cast<int>(*real_data(k)) - 1];
    header *previous = push_string(slot, static_cast<long>(strlen(slot)), "");
    if (error) return;
    strcpy(slot, string_text(text));
    move_result(first, previous);
}
