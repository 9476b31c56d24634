// core/operators_pending.cpp — placeholders for the operators, reporting that it is not built yet.
#include "core/operators.h"

// Answers each operator and element rule below by reporting error 1 with the function's own name
// put into one shared format, then returning. The parameters are unnamed because nothing reads the
// operands or writes a result, so the stack keeps its entries as they were. Callers have to test
// error before they use the value at first or the target r. Defining one of these functions
// elsewhere means deleting its stub here, or the link fails on a duplicate symbol.
void operator_add(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_add");
}

void operator_subtract(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_subtract");
}

// scalar_term multiplies real scalars itself, so a product it accepts does not come here; .* does,
// because the follower table declines a dot.
void operator_multiply(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_multiply");
}

void operator_divide(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_divide");
}

// In 2^3^2 the exponent is read by parse_primary, so the inner 3^2 reports first; parse_postfix
// then sees error and skips the outer call, leaving one message.
void operator_power(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_power");
}

void operator_equal(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_equal");
}

void operator_not_equal(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_not_equal");
}

void operator_less(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_less");
}

void operator_less_equal(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_less_equal");
}

void operator_greater(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_greater");
}

void operator_greater_equal(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_greater_equal");
}

// Even two plain reals get here, since the scalar shortcut declines at the tilde.
void operator_about_equal(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_about_equal");
}

void operator_and(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_and");
}

void operator_or(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_or");
}

void operator_subset_equal(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_subset_equal");
}

// comparison_at gives COMPARE_NONE for a second <, so the scalar shortcut leaves << to this
// operator.
void operator_subset(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_subset");
}

// For -3, parse_operand has already pushed the 3 when it calls this; the entry stays 3 and error
// stops parse_primary before any postfix.
void operator_negate(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_negate");
}

void operator_not(header *) {
    report_error(1, "%s is not available in this version!\n", "operator_not");
}

// r keeps whatever it held before, so a loop over elements must stop on error rather than store r.
void real_add(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "real_add");
}

void real_multiply(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "real_multiply");
}

void complex_add(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "complex_add");
}

void complex_subtract(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "complex_subtract");
}

void complex_multiply(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "complex_multiply");
}

void complex_divide(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "complex_divide");
}

void real_power(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "real_power");
}

void complex_power(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "complex_power");
}
