// session/unbuilt.cpp — entry points whose units are not part of this version
// yet. Each one fails with a clear message, or finds nothing, so that every path
// through the session stays safe; the unit that implements it replaces it here.
#include "core/assign.h"
#include "core/evaluator.h"
#include "session/builtins.h"
#include "session/print.h"
#include "session/session.h"
#include "session/udf.h"

header *parse_expression() {
    report_error(1, "Expressions cannot be evaluated in this version!\n");
    return error_placeholder();
}

header *parse_values() { return parse_expression(); }

header *assign(header *, header *) {
    report_error(1, "Assignments are not available in this version!\n");
    return nullptr;
}

void print_value(header *) { report_error(1, "Values cannot be printed in this version!\n"); }

// The builtin table holds no rows yet.
int find_builtin(const char *, int) { return -1; }
void call_builtin(int, header *) { report_error(1, "Builtin functions are not available in this version!\n"); }
void sort_builtins() {}

void call_udf(header *, header *, int, int) {
    report_error(1, "User defined functions are not available in this version!\n");
}
