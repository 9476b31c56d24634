// core/index_pending.cpp — placeholders for the indexing, reporting that it is not built yet.
#include "core/index.h"

void index_variable(int, header *, header *) {
    report_error(1, "%s is not available in this version!\n", "index_variable");
}

void index_element(const char *, header *) {
    report_error(1, "%s is not available in this version!\n", "index_element");
}
