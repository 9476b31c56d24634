// session/frame_builtins.cpp — the builtins that read the frame of the running
// udf: argn, args and index.
#include <cstring>
#include "session/general_builtins.h"
#include "session/udf.h"

void builtin_argn(header *) { push_real(arg_total, ""); }

void builtin_index(header *) { push_real(loop_index, ""); }

// Pushes copies of the arguments from position from through arg_total (counted
// from 1). A reference stays a reference, so the caller's variable is passed on.
static void push_arguments(int from) {
    char *p = startlocal;
    for (int position = 1; position < from && p < endlocal; position++) p = next_in_region(p, endlocal);
    for (int position = from; position <= arg_total && p < endlocal; position++) {
        header *argument = entry(p);
        if (argument->size > ramend - newram) {
            stack_overflow();
            return;
        }
        header *copy = entry(newram);
        memcpy(copy, argument, static_cast<size_t>(argument->size));
        newram += copy->size;
        // An unbound name keeps its name, by which it is bound later.
        if (copy->type != T_REFERENCE || reference_target(copy)) {
            memset(copy->name, 0, sizeof copy->name);
            copy->xor_hash = 0;
        }
        copy->flags &= ~flag_loop_counter;
        p = next_in_region(p, endlocal);
    }
}

void builtin_args0(header *) {
    if (arg_named == 0) return;
    int from = arg_named < arg_total ? arg_named + 1 : arg_total;
    if (from > arg_total || from < 1) {
        report_error(2021, "Error in args!\n");
        return;
    }
    push_arguments(from);
}

void builtin_args1(header *first) {
    header *k_value = resolve_value(first);
    if (error) return;
    double k = k_value->type == T_REAL ? *real_data(k_value) : 0;
    if (!(k >= 1)) {
        report_wrong_arguments("args");
        return;
    }
    char *copies = newram;
    if (k <= arg_total) {
        push_arguments(static_cast<int>(k));
        if (error) return;
    }
    if (copies == newram) {
        newram = reinterpret_cast<char *>(first);  // no argument from k on
        return;
    }
    move_results(first, entry(copies));
}
