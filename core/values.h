// core/values.h — the common arguments of calls, for the argument list of the
// call of a udf, which takes them inline.
#pragma once
#include <cstring>
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "core/scalar_expression.h"
#include "session/session.h"

// Whether c ends an argument at once, with no blank or operator between.
inline bool ends_argument(char c) { return c == ',' || c == ')' || c == ';' || c == ']'; }

// What the look at an argument's first operand found: nothing it takes, a
// lone operand that a separator follows at once, or a scalar expression that
// the evaluator shortcut computed (it ends where the shortcut stopped).
enum argument_shortcut { ARGUMENT_OTHER, ARGUMENT_LONE, ARGUMENT_SCALAR };

// The argument at s, a name of n characters that no separator follows: one
// that an operator of the shortcut follows at once (n-1) goes to the shortcut
// without its look at the text, which would read the name again.
inline argument_shortcut scalar_argument(const char *s, int n) {
    switch (s[n]) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '!': {
        if (s[n] == '=' && s[n + 1] != '=') return ARGUMENT_OTHER;  // a named argument
        declined_place &place = declined_slot(s);
        if (place.text == s && place.skips > 0) {
            place.skips--;
            return ARGUMENT_OTHER;
        }
        return evaluate_scalar_expression() ? ARGUMENT_SCALAR : ARGUMENT_OTHER;
    }
    }
    return ARGUMENT_OTHER;
}

// The rest of an argument list after n arguments, at the next argument, or
// (lone_tried) after its blanks at one that lone_operand_argument did not take.
int parse_arguments_from(int n, int *before_semicolon, bool lone_tried);
