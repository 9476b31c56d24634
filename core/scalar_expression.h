// core/scalar_expression.h — the shortcut of the evaluator for sums, products and
// one comparison of real scalars: the look at the text that decides whether to
// try it, inline in the evaluator, and the evaluation itself.
#pragma once
#include "core/evaluator.h"
#include "session/session.h"

inline void skip_plain_blanks(const char *&s) {
    while (*s == ' ' || *s == '\t') s++;
}

// Whether the expression at s starts with an operand followed by an operator the
// shortcut takes: a look at the text only, so that the many expressions that are
// a single name, a call or an index cost no lookup here.
inline bool starts_like_scalar_expression(const char *s) {
    skip_plain_blanks(s);
    if (*s == token_number) {
        s += 9;
    } else if (is_letter(*s)) {
        do s++;
        while (is_letter(*s) || is_digit(*s));
        skip_plain_blanks(s);
        if (*s == '{') {
            // An element v{k}: what follows its closing brace counts.
            for (s++; *s != '}';) {
                if (*s == token_number) s += 9;
                else if (*s == '{' || *s == 0 || *s == token_end || *s == token_command) return false;
                else s++;
            }
            s++;
        }
    } else {
        return false;
    }
    skip_plain_blanks(s);
    switch (*s) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '!':
        return true;
    }
    return false;
}

// The expression at scan_pos, which starts_like_scalar_expression accepted: when
// it is made of real scalar variables, elements v{k} of real matrices and numbers
// of function text under +, -, *, / and at most one comparison, its value is
// pushed as the precedence levels would push it and true returned. False, with
// nothing read or pushed, for every other expression; true with error set when
// looking up a name failed.
bool evaluate_scalar_expression();

// Both steps, as parse_or takes them.
inline bool plain_scalar_expression() {
    return starts_like_scalar_expression(scan_pos) && evaluate_scalar_expression();
}
