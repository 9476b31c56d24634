// core/evaluator_pending.cpp — placeholder for the expression evaluator.
#include "core/evaluator.h"

header *parse_expression() {
    report_error(1, "Expressions cannot be evaluated in this version!\n");
    return error_placeholder();
}

header *parse_values() { return parse_expression(); }
