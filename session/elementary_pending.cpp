// session/elementary_pending.cpp — placeholders for the elementary functions, reductions, sorting and row rearrangements, until
// that unit is built; each fails with a clear message.
#include "session/general_builtins.h"
#include "core/memory.h"

// Defines builtins that compute nothing: each ignores its argument and passes its user-visible
// name to one helper, which raises error 1 with that name in the message. No value is pushed or
// moved, so callers have to look at the error state rather than expect a result. The function
// names are the same external symbols that elementary.cpp and extremes.cpp define for sin, sqrt,
// max2 and others, so a program can link only one definition of each.
static void not_available(const char *name) {
    report_error(1, "The function %s is not available in this version!\n", name);
}

void builtin_sin(header *) { not_available("sin"); }
void builtin_cos(header *) { not_available("cos"); }
void builtin_tan(header *) { not_available("tan"); }
void builtin_atan(header *) { not_available("atan"); }
void builtin_acos(header *) { not_available("acos"); }
void builtin_asin(header *) { not_available("asin"); }
void builtin_exp(header *) { not_available("exp"); }
void builtin_log(header *) { not_available("log"); }
void builtin_sqrt(header *) { not_available("sqrt"); }
void builtin_re(header *) { not_available("re"); }
void builtin_im(header *) { not_available("im"); }
void builtin_arg(header *) { not_available("arg"); }
void builtin_abs(header *) { not_available("abs"); }
void builtin_conj(header *) { not_available("conj"); }
void builtin_floor(header *) { not_available("floor"); }
void builtin_ceil(header *) { not_available("ceil"); }
void builtin_sign(header *) { not_available("sign"); }
void builtin_round(header *) { not_available("round"); }
void builtin_mod(header *) { not_available("mod"); }
// The message carries the name the user types, not the C++ name: the two-argument and the
// one-argument forms both report "max", and the min pair does likewise.
void builtin_max2(header *) { not_available("max"); }
void builtin_min2(header *) { not_available("min"); }
void builtin_sum(header *) { not_available("sum"); }
void builtin_prod(header *) { not_available("prod"); }
void builtin_cumsum(header *) { not_available("cumsum"); }
void builtin_cumprod(header *) { not_available("cumprod"); }
void builtin_max1(header *) { not_available("max"); }
void builtin_min1(header *) { not_available("min"); }
void builtin_extrema(header *) { not_available("extrema"); }
void builtin_any(header *) { not_available("any"); }
void builtin_sort(header *) { not_available("sort"); }
void builtin_nonzeros(header *) { not_available("nonzeros"); }
// The name in the message is "count", shorter than the function's own name.
void builtin_count_bins(header *) { not_available("count"); }
void builtin_flipx(header *) { not_available("flipx"); }
void builtin_flipy(header *) { not_available("flipy"); }
void builtin_rotleft(header *) { not_available("rotleft"); }
void builtin_rotright(header *) { not_available("rotright"); }
void builtin_shiftleft(header *) { not_available("shiftleft"); }
void builtin_shiftright(header *) { not_available("shiftright"); }
