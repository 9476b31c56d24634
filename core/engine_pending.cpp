// core/engine_pending.cpp — placeholders for the elementwise engine, reporting that it is not built yet.
#include "core/engine.h"

// Each function here leaves its arguments unread, calls report_error with code 1 and the
// function's own name, and computes nothing. What comes back depends on the return type: kind_of
// yields KIND_NONE, the mappers yield a null header, and the operator, apply and builtin functions
// return nothing. No function calls another, so they can be called in any order.
element_kind kind_of(const header *) {
    report_error(1, "%s is not available in this version!\n", "kind_of");
    return KIND_NONE;
}

// The result is null, not an error value on the stack, so a caller has to look at the error or the
// pointer before it reads the header.
header * map_unary(real_unary_fn, complex_unary_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "map_unary");
    return nullptr;
}

header * map_unary_to_real(real_unary_fn, complex_to_real_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "map_unary_to_real");
    return nullptr;
}

header * map_interval(interval_unary_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "map_interval");
    return nullptr;
}

header * map_interval_to_real(interval_to_real_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "map_interval_to_real");
    return nullptr;
}

// binary_operator and compare_operator below do not pass through here or through map_compare, so
// one call reports one error, under the name that was called.
header * map_binary(real_binary_fn, complex_binary_fn, interval_binary_fn, header *, header *) {
    report_error(1, "%s is not available in this version!\n", "map_binary");
    return nullptr;
}

header * map_compare(real_compare_fn, complex_compare_fn, interval_compare_fn, header *, header *) {
    report_error(1, "%s is not available in this version!\n", "map_compare");
    return nullptr;
}

// With no return value, the reported error is the caller's only sign of failure; no result takes
// the place of the operands at the header passed in.
void binary_operator(real_binary_fn, complex_binary_fn, interval_binary_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "binary_operator");
}

void compare_operator(real_compare_fn, complex_compare_fn, interval_compare_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "compare_operator");
}

void apply_same_kind(double_fn, complex_unary_fn, interval_unary_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "apply_same_kind");
}

void apply_same_kind_no_interval(double_fn, complex_unary_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "apply_same_kind_no_interval");
}

void apply_real_result(double_fn, complex_to_real_fn, interval_unary_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "apply_real_result");
}

void apply_real_result_no_interval(double_fn, complex_to_real_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "apply_real_result_no_interval");
}

void apply_interval_bounds(real_unary_fn, interval_to_real_fn, header *) {
    report_error(1, "%s is not available in this version!\n", "apply_interval_bounds");
}

void builtin_map(header *) {
    report_error(1, "%s is not available in this version!\n", "builtin_map");
}
