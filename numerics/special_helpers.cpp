// numerics/special_helpers.cpp — what the special-function builtins share: the
// element mapping, the reading of real scalar arguments and the Escape poll of
// long element loops.
#include "core/engine.h"
#include "frontend/frontend.h"
#include "numerics/special_functions.h"
#include "session/elementary.h"
#include "session/general_builtins.h"
#include "session/session.h"

// Both mappers leave the element loop to a shared operator routine, passing null for the variants
// they do not supply, and then have the failure named. The other two helpers answer with a bool of
// opposite sense: callers stop on false from read_real_scalars, but on true from
// long_loop_interrupted.
void real_function_builtin(header *first, double (*f)(double), const char *name) {
    apply_real_result_no_interval(f, nullptr, first);
    name_builtin_failure(name);
}

void real_pair_builtin(header *first, void (*f)(const double *x, const double *y, double *r), const char *name) {
    binary_operator(f, nullptr, nullptr, first);
    name_builtin_failure(name);
}

bool read_real_scalars(header *first, int count, double *values, const char *name) {
    // Room for four arguments, so count must not exceed 4.
    header *entries[4];
    header *h = first;
    // Finds every entry first, so a missing argument fails before any is resolved.
    for (int i = 0; i < count; i++, h = next_entry(h)) {
        if (!h) {
            report_wrong_arguments(name);
            return false;
        }
        entries[i] = h;
    }
    for (int i = 0; i < count; i++) {
        header *v = resolve_value(entries[i]);
        if (error) return false;
        if (v->type != T_REAL) {
            report_wrong_arguments(name);
            return false;
        }
        values[i] = *real_data(v);
    }
    return true;
}

bool long_loop_interrupted(long pass) {
    // Pass 0 polls too, then 1048576, 2097152 and so on.
    if ((pass & 0xfffff) != 0 || key_check_escape() != key_escape) return false;
    report_interrupt(1, "User interrupted!\n");
    return true;
}
