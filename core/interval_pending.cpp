// core/interval_pending.cpp — placeholders for the interval arithmetic, reporting that it is not built yet.
#include "core/interval.h"

// Defines the interval operations, functions, comparisons and stack builtins as stubs that link
// but compute nothing: each passes error number 1 and its own name to report_error and returns.
// The output array or stack entry is left as it was, so a caller has to test error before it uses
// a result. A program can hold only one definition of each of these functions, so a stub has to go
// when a working definition of the same name is linked in.
void interval_add(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_add");
}

void interval_subtract(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_subtract");
}

// The mean-value forms of sin and cos build on this function and interval_add. They write a sum
// over one of its operands, as in interval_add(slope, spread, slope), so a working interval_add
// must finish reading both operands before it writes r.
void interval_multiply(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_multiply");
}

void interval_divide(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_divide");
}

void interval_power(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_power");
}

void interval_negate(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_negate");
}

void interval_intersection(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_intersection");
}

void interval_hull(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_hull");
}

void interval_min(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_min");
}

void interval_max(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_max");
}

void interval_abs(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_abs");
}

// The operand is not inspected, so [-1, 4] gets the same message as [1, 4] and no range error.
void interval_sqrt(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_sqrt");
}

void interval_log(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_log");
}

void interval_exp(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_exp");
}

void interval_atan(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_atan");
}

void interval_tan(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_tan");
}

void interval_sin(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_sin");
}

void interval_cos(const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_cos");
}

// For the comparisons an unwritten r means that neither 0 nor 1 comes back; without the error
// test, whatever r held before would pass for an answer.
void interval_equal(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_equal");
}

void interval_not_equal(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_not_equal");
}

void interval_less(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_less");
}

void interval_less_equal(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_less_equal");
}

void interval_greater(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_greater");
}

void interval_greater_equal(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_greater_equal");
}

void interval_about_equal(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_about_equal");
}

void interval_subset_equal(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_subset_equal");
}

void interval_subset(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_subset");
}

// builtin_intersects below does not come through here; it reports under its own name.
void interval_intersects(const double *, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_intersects");
}

// For n = 2 the coefficients are three intervals, six doubles in c; none of them is read here.
void interval_horner(const double *, int, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_horner");
}

void interval_newton_horner(const double *, const double *, int, const double *, double *) {
    report_error(1, "%s is not available in this version!\n", "interval_newton_horner");
}

// From here on the argument is a stack entry instead of a pair of bounds. It is neither resolved
// nor replaced, so the operand still stands where a result would go.
void interval_around(header *) {
    report_error(1, "%s is not available in this version!\n", "interval_around");
}

void builtin_interval(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_interval");
}

void builtin_expand(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_expand");
}

// The message shows the C++ function name, builtin_diameter, and not the builtin's name diameter.
void builtin_diameter(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_diameter");
}

void builtin_middle(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_middle");
}

void builtin_left(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_left");
}

void builtin_right(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_right");
}

void builtin_intersects(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_intersects");
}

void builtin_epsilon(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_epsilon");
}

// Neither epsilon nor global_epsilon is touched, so the tolerance in force before the call stays
// in force.
void builtin_setepsilon(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_setepsilon");
}

void builtin_localepsilon(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_localepsilon");
}
