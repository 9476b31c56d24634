// session/constants_memory.cpp — the builtins pi, time, free and shrink: constants,
// the clock and the size of the memory area.
#include <cmath>
#include "frontend/frontend.h"
#include "session/general_builtins.h"

void builtin_pi(header *first) { return_real(first, 3.141592653589793); }

void builtin_time(header *first) { return_real(first, clock_seconds()); }

void builtin_free(header *first) { return_real(first, static_cast<double>(ramend - endlocal)); }

// Gives up n bytes at the end of the area for good. A negative n would move the end
// past the allocated block, so it is refused like any other unusable count.
void builtin_shrink(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    double n = value->type == T_REAL ? std::trunc(real_data(value)[0]) : NAN;
    if (!(n >= 0 && n < 2147483647.0)) {  // also refuses a NaN
        report_wrong_arguments("shrink");
        return;
    }
    long bytes = static_cast<long>(n);
    if (ramend - newram < bytes) {
        report_error(171, "Cannot shrink that much!\n");
        return;
    }
    if (bytes != 0) {
        if (!memory_shrink(bytes)) {
            report_error(172, "Shrink failed!\n");
            return;
        }
        memory_set_end(ramend - bytes);
    }
    // The arguments are done with; the result takes their place, so it fits even when
    // the area now ends right at the top of the stack.
    newram = reinterpret_cast<char *>(first);
    return_real(first, static_cast<double>(ramend - ramstart));
}
