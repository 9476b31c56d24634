// numerics/special_helpers.cpp — what the special-function builtins share: the
// reading of real scalar arguments and the Escape poll of long element loops.
#include "frontend/frontend.h"
#include "numerics/special_functions.h"
#include "session/general_builtins.h"
#include "session/session.h"

bool read_real_scalars(header *first, int count, double *values, const char *name) {
    header *entries[4];
    header *h = first;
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
    if ((pass & 0xfffff) != 0 || key_check_escape() != key_escape) return false;
    report_interrupt(1, "User interrupted!\n");
    return true;
}
