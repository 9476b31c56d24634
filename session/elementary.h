// session/elementary.h — helpers shared by the elementary function builtins: the
// modulus of a complex element and the second line of a failed builtin.
#pragma once
#include <cmath>
#include "core/memory.h"

// |z| as sqrt(x^2 + y^2), written out so that every function computes it alike.
inline double complex_modulus(const double *z) { return sqrt(z[0] * z[0] + z[1] * z[1]); }

// After a failure inside the engine the builtin names itself; the code stays.
inline void name_builtin_failure(const char *name) {
    if (error) report_error(error, "Error in %s\n", name);
}
