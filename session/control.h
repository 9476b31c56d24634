// session/control.h — scanning over stored udf text that is not executed, and
// the truth value of conditions, shared by the control-flow commands.
#pragma once
#include "core/memory.h"

// The comparison of a condition "a op b" that the quick ways of if words take:
// one whose value depends on nothing but the two reals.
enum quick_compare : unsigned char {
    QUICK_NONE,  // the condition is no comparison of two plain operands
    QUICK_LESS,
    QUICK_LESS_EQUAL,
    QUICK_GREATER,
    QUICK_GREATER_EQUAL,
    QUICK_EQUAL,
    QUICK_NOT_EQUAL
};
// The comparison operator at s, with s stepped over it; QUICK_NONE with s as it
// was for any other operator or text.
quick_compare read_quick_compare(const char *&s);

// The separator that run_command_row steps over after a command.
inline char *after_separator(char *s) { return *s == ';' || *s == ',' ? s + 1 : s; }
inline const char *after_separator(const char *s) { return *s == ';' || *s == ',' ? s + 1 : s; }

// Command codes that the control-flow commands look for in stored text.
enum control_code {
    code_for = 8,
    code_end = 9,
    code_break = 10,
    code_loop = 11,
    code_if = 12,
    code_repeat = 13,
    code_endif = 14,
    code_else = 15,
    code_elseif = 16,
    code_return = 7
};

// The counter of a running for loop, which run_pass steps between the passes:
// its entry (null once the body removed it), found in the frame layout of that
// version, its name and hash to find it again, its value, the step, the last
// value and where the body starts.
struct for_counter {
    header *entry;
    unsigned long layout;
    const char *name;
    int32_t hash;
    double value, step;
    // 1 counting up, -1 down, and the last value times it: a value is past the
    // last one where value * sense > sensed_last, one test for both directions
    // (the products only flip signs, which is exact, and NaN stays unordered).
    double sense, sensed_last;
    bool step_moves;  // false for a step of 0, which repeats the pass until break
    char *body, *body_line;
};
// The counter's entry after the frame's layout changed, found again and kept.
header *for_counter_again(for_counter *counter);

// Where a loop met its end in an earlier pass, for the same text: the command
// token and the place after the end and its separator.
struct loop_end {
    const char *at;
    char *after;
    unsigned long version;
    const char *missing;  // the message when the body has no end
    // The words of an if may take their quick way: there is room on the machine
    // stack where the pass runs them, and neither the name cache nor the area is
    // checked after every statement (the careful way does that).
    bool words_quick;
    for_counter *counter;  // null: the loop is no for
};
// The statements of one pass of a loop body, from scan_pos. Returns code_end when
// the pass reached the loop's end, 0 when the loop is over (break, return, error).
// A for loop's passes all run in one call: its code_end says that the counter
// passed the last value, or that the user stopped the loop (error set).
int run_pass(loop_end *known_end);
// What do_udf_statement gives for statements that only wrote reals in place:
// nothing to report, no error, the udf still running; the pass goes on at
// scan_pos.
const int statements_in_place = -2;
// Continue after the end that closes the current loop.
void skip_to_end();
// Continue after the endif that closes the current if.
void skip_to_endif();
// Continue after the next else or endif of the current if (0) or after its next elseif (1).
int skip_to_else();
// Where skip_to_else and skip_to_endif would continue from the place from in stored
// text, without moving there and without a message: to and the start of the last
// line passed (null for none), and for the first what skip_to_else returns. False
// when the text ends first.
bool find_else_from(const char *from, char **to, char **line, int *result);
bool find_endif_from(const char *from, char **to, char **line);
// The truth value of a condition: a non-empty string, a real other than 0, a
// complex number with both parts other than 0, a matrix without a zero element.
int is_true(header *value);
// The if, elseif, else or endif word at the command token s, a statement of a
// running body, run as the statement step would when its quick way can: false
// with nothing done otherwise.
bool run_body_if_word(char *s);
