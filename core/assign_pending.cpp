// core/assign_pending.cpp — placeholders for the assignment, reporting that it is not built yet.
#include "core/assign.h"

header * assign(header *, header *) {
    report_error(1, "%s is not available in this version!\n", "assign");
    return nullptr;
}
