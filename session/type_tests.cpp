// session/type_tests.cpp — the builtins that tell what a value is: iscomplex,
// isinterval, isreal, isfunction, isvar, typeof and name.
#include <cstring>
#include "core/engine.h"
#include "session/builtins.h"
#include "session/general_builtins.h"
#include "session/udf.h"

// 1 when the argument's value is of the kind (scalar or matrix), else 0.
static void test_kind(header *first, element_kind kind) {
    header *value = resolve_value(first);
    if (error) return;
    return_real(first, kind_of(value) == kind ? 1 : 0);
}

void builtin_iscomplex(header *first) { test_kind(first, KIND_COMPLEX); }
void builtin_isinterval(header *first) { test_kind(first, KIND_INTERVAL); }
void builtin_isreal(header *first) { test_kind(first, KIND_REAL); }

// The text of a string argument, or null for any other value.
static const char *string_argument(header *first) {
    header *value = resolve_value(first);
    if (error) return nullptr;
    return value->type == T_STRING ? string_text(value) : nullptr;
}

void builtin_isfunction(header *first) {
    const char *name = string_argument(first);
    if (error) return;
    return_real(first, name && (find_udf(name) || find_builtin(name)) ? 1 : 0);
}

void builtin_isvar(header *first) {
    const char *name = string_argument(first);
    if (error) return;
    return_real(first, name && find_variable(name) ? 1 : 0);
}

void builtin_typeof(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    return_real(first, value->type);
}

void builtin_name(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    header *result = push_string(value->name, static_cast<long>(strlen(value->name)), "");
    if (error) return;
    move_result(first, result);
}
