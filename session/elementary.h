// session/elementary.h — helpers shared by the elementary function builtins: the
// complex inverse trigonometric elements and the second line of a failed builtin.
#pragma once
#include "core/complex_math.h"
#include "core/memory.h"

// asin, acos and atan of a complex element z = {re, im}; r may be z itself.
void complex_asin(const double *z, double *r);
void complex_acos(const double *z, double *r);
void complex_atan(const double *z, double *r);

// After a failure inside the engine the builtin names itself; the code stays.
inline void name_builtin_failure(const char *name) {
    if (error) report_error(error, "Error in %s\n", name);
}
