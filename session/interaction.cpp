// session/interaction.cpp — builtins that wait for the user.
#include "frontend/frontend.h"
#include "session/interaction.h"
#include "session/session.h"

void builtin_wait(header *first) {
    header *t = resolve_value(first);
    if (error) return;
    if (t->type != T_REAL) {
        report_error(26, "Wrong arguments for %s\n", "wait");
        return;
    }
    double seconds = *real_data(t);
    double start = clock_seconds();
    int key;
    wait_seconds(seconds, &key);
    if (key == key_escape) {
        report_error(1, "Interrupt\n");
        return;
    }
    double waited = clock_seconds() - start;
    if (waited > seconds) waited = seconds;
    header *result = push_real(waited, "");
    if (!error) move_result(first, result);
}
