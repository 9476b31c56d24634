// session/control_if.cpp — the if command and the words that end its branches:
// elseif, else and endif.
#include "core/evaluator.h"
#include "core/scalar_expression.h"
#include "session/control.h"
#include "session/session.h"
#include "session/udf.h"

// The expression at scan_pos, as parse_expression evaluates it. A condition
// stands in function text, where blanks never continue on the next line: the
// common condition, a comparison of reals, goes straight to the shortcut.
static inline header *condition_value() {
    header *p = entry(newram);
    // The one blank that stored text keeps after the command word is the common
    // case; more blanks take the loop.
    char *s = scan_pos;
    if (s[0] == ' ' && s[1] > ' ') scan_pos = s + 1;
    else skip_blank_characters();
    if (*scan_pos == '{') return parse_braced_list(false);
    if (!plain_scalar_expression()) parse_or();
    return p;
}

// Evaluates the condition at scan_pos and drops it again.
static int condition_holds() {
    header *condition = condition_value();
    if (error) return 0;
    int holds = 0;
    if (reinterpret_cast<char *>(condition) < newram) {
        if (condition->type == T_REAL) {
            holds = *real_data(condition) != 0;  // a comparison's value, plain already
        } else {
            header *value = resolve_value(condition);
            if (error) return 0;
            holds = is_true(value);
        }
    }
    newram = reinterpret_cast<char *>(condition);
    return holds;
}

void command_if() {
    if (run_state == 0) {
        report_error(111, "If only allowed in functions!\n");
        return;
    }
    for (;;) {
        int holds = condition_holds();
        if (error || holds) return;  // the statements of the branch follow
        if (!skip_to_else() || error) return;
    }
}

// Met while a branch runs, elseif and else end it.
void command_elseif() {
    if (run_state == 0) {
        report_error(57, "Elseif only allowed in functions!\n");
        return;
    }
    skip_to_endif();
}

void command_else() {
    if (run_state == 0) {
        report_error(57, "Else only allowed in functions!\n");
        return;
    }
    skip_to_endif();
}

void command_endif() {
    if (run_state == 0) report_error(57, "Endif only allowed in functions!\n");
}
