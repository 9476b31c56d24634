// session/control_if.cpp — the if command and the words that end its branches:
// elseif, else and endif.
#include "core/evaluator.h"
#include "core/scalar_expression.h"
#include "session/control.h"
#include "session/session.h"
#include "session/udf.h"

// The value of the condition at scan_pos, pushed as parse_expression pushes it.
// A condition stands in function text, where blanks never continue on the next
// line.
static header *condition_value() {
    header *p = entry(newram);
    if (*scan_pos == '{') return parse_braced_list(false);
    if (!plain_scalar_expression()) parse_or();
    return p;
}

// Whether the pushed condition holds; drops it again.
static int pushed_condition_holds(header *condition) {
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

// Evaluates the condition at scan_pos. The common condition, a comparison of
// reals, is answered by the shortcut without a value on the stack.
static inline int condition_holds() {
    // The one blank that stored text keeps after the command word is the common
    // case; more blanks take the loop.
    char *s = scan_pos;
    if (s[0] == ' ' && s[1] > ' ') scan_pos = s + 1;
    else skip_blank_characters();
    header *condition = entry(newram);
    if (*scan_pos != '{') {
        int quick = evaluate_scalar_condition();
        if (quick < CONDITION_PUSHED) return quick;
        if (quick == CONDITION_DECLINED) parse_or();
    } else {
        condition = condition_value();
    }
    if (error) return 0;
    return pushed_condition_holds(condition);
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
