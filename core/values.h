// core/values.h — the common arguments of calls, taken inline where a call of a
// udf reads its argument list.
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

// parse_arguments for the call of a udf, whose arguments are mostly names
// whose variables the frame keeps at known places, numbers of function text,
// and sums of those, each followed by "," or ")": those are pushed here, as
// lone_operand_argument pushes them; the first argument of another kind goes
// with the rest to parse_arguments_from. None of these reads the copy flag that
// the other arguments are evaluated under.
[[gnu::always_inline]] inline int parse_call_arguments(int *before_semicolon) {
    *before_semicolon = 0;
    char *s = scan_pos;
    int n = 0;
    for (;;) {
        // One blank before anything but a dot (the blank after a comma) is all
        // the blank skip would take.
        if (s[0] == ' ' && s[1] > ' ' && s[1] != '.') s++;
        char *after;
        if (s[0] == token_number) {
            after = s + 9;
            if (!ends_argument(*after) || !nesting_has_room() || ramend - newram < 40) break;
            double x;
            memcpy(&x, s + 1, sizeof x);
            push_unnamed_real(x);
        } else {
            int length;
            header *variable = cached_variable(s, &length);
            if (!variable) break;
            after = s + length;
            if (!ends_argument(*after)) {
                scan_pos = s;
                if (!scalar_argument(s, length)) return parse_arguments_from(n, before_semicolon, true);
                if (error) return n;
                skip_blanks();  // a lone operand ends at its separator
                if (error) return n;
                after = scan_pos;
            } else {
                if (!nesting_has_room() || ramend - newram < 40) break;
                push_reference_to(variable);
            }
        }
        if (++n > 19) {
            scan_pos = after;
            report_error(56, "To many arguments!\n");
            return n;
        }
        char c = *after;
        if (c == ')' || c == ']') {
            scan_pos = after + 1;
            return n;
        }
        if (c == ';') *before_semicolon = n;
        else if (c != ',') {
            scan_pos = after;
            report_error(19, "Error in arguments!\n");
            return n;
        }
        s = after + 1;
    }
    scan_pos = s;
    return parse_arguments_from(n, before_semicolon, false);
}
