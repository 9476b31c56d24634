// core/scalar_expression.cpp — the shortcut of the evaluator for the expressions of
// most loop bodies and conditions: sums and products of real scalar variables and
// numbers of function text, with at most one comparison, computed in doubles
// without pushing every operand.
#include <cstring>
#include "core/evaluator.h"
#include "session/session.h"

namespace {

inline void skip_plain_blanks(const char *&s) {
    while (*s == ' ' || *s == '\t') s++;
}

// How an operand of the shortcut ended: with its value, with nothing for the
// shortcut (the evaluator proper takes the whole expression), or with an error
// already reported by the lookup.
enum operand_result { OPERAND_VALUE, OPERAND_OTHER, OPERAND_ERROR };

// A name of a variable holding a real, or a number of function text, and the
// blanks after it. Everything else (calls, indices, other kinds, names that are
// no variable, unary signs, brackets, the imaginary suffix) is left to the
// evaluator proper.
[[gnu::always_inline]] inline operand_result scalar_operand(const char *&s, double *x) {
    skip_plain_blanks(s);
    if (*s == token_number) {
        memcpy(x, s + 1, sizeof *x);
        s += 9;
        if (*s == 'i') return OPERAND_OTHER;
        skip_plain_blanks(s);
        return OPERAND_VALUE;
    }
    if (!is_letter(*s)) return OPERAND_OTHER;
    // The name as the evaluator scans it: letters and digits, at most 14.
    char name[16];
    int32_t hash = 0;
    int n = 0;
    for (; n < 15; n++) {
        char c = s[n];
        if (!is_letter(c) && !is_digit(c)) break;
        name[n] = c;
        hash ^= static_cast<int32_t>(static_cast<signed char>(c));
    }
    if (n > 14) return OPERAND_OTHER;
    name[n] = 0;
    s += n;
    skip_plain_blanks(s);
    if (*s == '(' || *s == '[' || *s == '{') return OPERAND_OTHER;
    header *variable = find_variable_with_hash(name, hash);
    if (error) return OPERAND_ERROR;
    if (!variable) return OPERAND_OTHER;
    variable = follow_references(variable);
    if (variable->type != T_REAL) return OPERAND_OTHER;
    *x = *real_data(variable);
    return OPERAND_VALUE;
}

// A product level: operands joined by * and /, left to right as parse_term
// joins them. Powers, transposes and the dotted and backslash operators end the
// shortcut.
[[gnu::always_inline]] inline operand_result scalar_term(const char *&s, double *x, int *operators) {
    operand_result r = scalar_operand(s, x);
    if (r != OPERAND_VALUE) return r;
    for (;;) {
        char c = *s;
        if (c == '*' && s[1] != '*') {
            s++;
            double y;
            r = scalar_operand(s, &y);
            if (r != OPERAND_VALUE) return r;
            *x = *x * y;
        } else if (c == '/') {
            s++;
            double y;
            r = scalar_operand(s, &y);
            if (r != OPERAND_VALUE) return r;
            *x = *x / y;
        } else if (c == '*' || c == '^' || c == '\'' || c == '.' || c == '\\') {
            return OPERAND_OTHER;
        } else {
            return OPERAND_VALUE;
        }
        ++*operators;
    }
}

// A sum level: terms joined by + and -, left to right as parse_sum joins them.
[[gnu::always_inline]] inline operand_result scalar_sum(const char *&s, double *x, int *operators) {
    operand_result r = scalar_term(s, x, operators);
    if (r != OPERAND_VALUE) return r;
    for (;;) {
        char c = *s;
        if (c != '+' && c != '-') return OPERAND_VALUE;
        s++;
        double y;
        r = scalar_term(s, &y, operators);
        if (r != OPERAND_VALUE) return r;
        *x = c == '+' ? *x + y : *x - y;
        ++*operators;
    }
}

// The comparisons of two reals that the shortcut takes, as parse_comparison reads
// them; none for the others (~= depends on epsilon, << and <<= on intervals).
enum scalar_compare { COMPARE_NONE, COMPARE_LESS, COMPARE_LESS_EQUAL, COMPARE_GREATER, COMPARE_GREATER_EQUAL,
                      COMPARE_EQUAL, COMPARE_NOT_EQUAL };

scalar_compare comparison_at(const char *s, int *length) {
    *length = 2;
    switch (s[0]) {
    case '<':
        if (s[1] == '<') return COMPARE_NONE;
        if (s[1] == '=') return COMPARE_LESS_EQUAL;
        if (s[1] == '>') return COMPARE_NOT_EQUAL;
        *length = 1;
        return COMPARE_LESS;
    case '>':
        if (s[1] == '=') return COMPARE_GREATER_EQUAL;
        *length = 1;
        return COMPARE_GREATER;
    case '=':
        return s[1] == '=' ? COMPARE_EQUAL : COMPARE_NONE;
    case '!':
        return s[1] == '=' ? COMPARE_NOT_EQUAL : COMPARE_NONE;
    }
    return COMPARE_NONE;
}

// 1 or 0, as the comparison operators give it (every comparison with a NaN is
// false except "not equal").
double compare(scalar_compare how, double x, double y) {
    switch (how) {
    case COMPARE_LESS: return x < y;
    case COMPARE_LESS_EQUAL: return x <= y;
    case COMPARE_GREATER: return x > y;
    case COMPARE_GREATER_EQUAL: return x >= y;
    case COMPARE_EQUAL: return x == y;
    default: return x != y;
    }
}

// Characters at which an operator of some level of the evaluator starts, or at
// which a name takes arguments: where the shortcut cannot tell that the
// expression has ended.
bool may_continue(char c) {
    switch (c) {
    case '+': case '-': case '*': case '/': case '.': case '\\': case '^': case '\'': case ':':
    case '<': case '>': case '=': case '!': case '~': case '|': case '_': case '&':
    case '(': case '[': case '{':
        return true;
    }
    return false;
}

// Whether the expression at s starts with an operand followed by an operator the
// shortcut takes: a look at the text only, so that the many expressions that are
// a single name, a call or an index cost no lookup here.
bool starts_like_scalar_expression(const char *s) {
    skip_plain_blanks(s);
    if (*s == token_number) {
        s += 9;
    } else if (is_letter(*s)) {
        do s++;
        while (is_letter(*s) || is_digit(*s));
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

}  // namespace

bool plain_scalar_expression() {
    const char *s = scan_pos;
    if (!starts_like_scalar_expression(s)) return false;
    double x;
    int operators = 0;
    operand_result r = scalar_sum(s, &x, &operators);
    if (r == OPERAND_VALUE) {
        int length;
        scalar_compare how = comparison_at(s, &length);
        if (how != COMPARE_NONE) {
            s += length;
            double y;
            r = scalar_sum(s, &y, &operators);
            if (r == OPERAND_VALUE) x = compare(how, x, y);
            operators++;
        }
    }
    if (r == OPERAND_ERROR) return true;
    if (r != OPERAND_VALUE || operators == 0 || may_continue(*s)) return false;
    push_unnamed_real(x);
    scan_pos = const_cast<char *>(s);
    return true;
}
