// session/control_if.cpp — the if command and the words that end its branches:
// elseif, else and endif.
#include "core/evaluator.h"
#include "session/control.h"
#include "session/session.h"
#include "session/udf.h"

// Evaluates the condition at scan_pos and drops it again.
static int condition_holds() {
    header *condition = parse_expression();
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
