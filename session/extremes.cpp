// session/extremes.cpp — the two-argument min and max, element by element.
#include "core/engine.h"
#include "core/interval.h"
#include "session/elementary.h"
#include "session/general_builtins.h"

// Both test b < a: a NaN in b gives a for min and the NaN for max, a NaN in a
// gives the NaN for min and b for max.
static void real_min(const double *a, const double *b, double *r) { *r = *b < *a ? *b : *a; }
static void real_max(const double *a, const double *b, double *r) { *r = *b < *a ? *a : *b; }

void builtin_min2(header *first) {
    binary_operator(real_min, nullptr, interval_min, first);
    name_builtin_failure("min");
}

void builtin_max2(header *first) {
    binary_operator(real_max, nullptr, interval_max, first);
    name_builtin_failure("max");
}
