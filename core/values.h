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

// The operand at q after an operator of the shortcut: a number of function text
// (with the blank that aligns it) or a name whose real variable the frame keeps
// at a known place, through references where follow is set. Its value, and end
// after it; false for anything else.
template <bool follow> [[gnu::always_inline]] inline bool known_second_operand(const char *q, double *y, const char **end) {
    if (q[0] == ' ' && q[1] == token_number) q++;
    if (q[0] == token_number) {
        memcpy(y, q + 1, sizeof *y);
        *end = q + 9;
        return true;
    }
    int length;
    header *other = cached_variable(q, &length);
    if (!other) return false;
    if (follow) other = follow_references(other);
    if (other->type != T_REAL) return false;
    *y = *real_data(other);
    *end = q + length;
    return true;
}

// x op y for one of the shortcut's operators + - * /, in doubles as it computes.
[[gnu::always_inline]] inline double combined(char op, double x, double y) {
    switch (op) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    default: return x / y;
    }
}

// The argument at after[-n], a name of n characters whose real variable the
// frame keeps at a known place, when the operator at after and one more operand,
// a number of function text or another such name, a separator follows at once:
// most sums in arguments (n-1) are of this form. The value the shortcut computes
// for it is pushed, and scan_pos set to the separator; false, with nothing done,
// for any other form.
inline bool two_operand_argument(header *variable, const char *after) {
    double y;
    const char *end;
    if (!known_second_operand<false>(after + 1, &y, &end)) return false;
    if ((*end != ',' && *end != ')') || ramend - newram < 40) return false;
    write_unnamed_real(entry(newram), combined(*after, *real_data(variable), y));  // the room was tested above
    newram += 40;
    scan_pos = const_cast<char *>(end);
    return true;
}

// The argument at s, a name of n characters that no separator follows (its
// variable, when the frame keeps it at a known place): one that an operator of
// the shortcut follows at once (n-1) goes to the shortcut without its look at
// the text, which would read the name again. ARGUMENT_LONE where it was of the
// form that two_operand_argument computes.
inline argument_shortcut scalar_argument(const char *s, int n, header *variable) {
    // The shortcut would give the same value, and no hint of an earlier decline
    // is needed for this form, which looks up nothing.
    char op = s[n];
    if (variable && variable->type == T_REAL && (op == '+' || op == '-' || op == '*' || op == '/') &&
        two_operand_argument(variable, s + n))
        return ARGUMENT_LONE;
    switch (op) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '!': {
        if (op == '=' && s[n + 1] != '=') return ARGUMENT_OTHER;  // a named argument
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
