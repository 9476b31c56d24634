// core/scalar_expression.cpp — the shortcut of the evaluator for the expressions of
// most loop bodies and conditions: sums and products of real scalar variables,
// elements v{k} of real matrices and numbers of function text, with at most one
// comparison, computed in doubles without pushing every operand.
#include <cstring>
#include "core/name_cache.h"
#include "core/scalar_expression.h"
#include "session/session.h"

namespace {

// How an operand of the shortcut ended: with its value, with nothing for the
// shortcut (the evaluator proper takes the whole expression), or with an error
// already reported by the lookup.
enum operand_result { OPERAND_VALUE, OPERAND_OTHER, OPERAND_ERROR };

template <bool braces>
inline operand_result scalar_sum(const char *&s, double *x, int *operators);

// What reading an element gave: its value, or why there is none, and where the
// text continues. Returned by value, so that the scanning position of the caller
// stays in a register.
struct element_read {
    operand_result result;
    double value;
    const char *s;
};

// The element v{k} of a real matrix variable, k the value of the sum between the
// braces (after the opening one at s), truncated and clamped into the matrix as
// index_element does; an empty matrix, a view and a closing brace that does not
// follow the sum are left to the evaluator proper.
[[gnu::noinline]] element_read braced_element(const char *s, header *variable) {
    variable = follow_references(variable);
    if (variable->type != T_MATRIX) return {OPERAND_OTHER, 0, s};
    s++;
    double position;
    int operators = 0;
    operand_result r = scalar_sum<false>(s, &position, &operators);
    if (r != OPERAND_VALUE) return {r, 0, s};
    if (*s != '}') return {OPERAND_OTHER, 0, s};
    s++;
    long count = static_cast<long>(matrix_dims(variable)->rows) * matrix_dims(variable)->cols;
    if (count == 0) return {OPERAND_OTHER, 0, s};
    // The position index_element takes: the count above it, 1 below 1 (and for
    // NaN), and in between the conversion truncates. Truncating first would not
    // change which of the three applies.
    long k = position > static_cast<double>(count) ? count : !(position >= 1) ? 1 : static_cast<long>(position);
    skip_plain_blanks(s);
    return {OPERAND_VALUE, matrix_elements(variable)[k - 1], s};
}

// The variable named at s, found by the full lookup and remembered for the next
// pass, with s stepped over the name and the blanks after it; OPERAND_OTHER for a
// name too long, followed by what makes it no plain operand, or no variable. Out
// of line: the cache answers in the passes that count.
template <bool braces>
[[gnu::noinline]] operand_result looked_up_operand(const char *&s, header **variable) {
    // The name as the evaluator scans it: letters and digits, at most 14.
    const char *start = s;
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
    if (*s == '(' || *s == '[' || (!braces && *s == '{')) return OPERAND_OTHER;
    *variable = find_variable_with_hash(name, hash);
    if (error) return OPERAND_ERROR;
    if (!*variable) return OPERAND_OTHER;
    remember_variable(start, n, *variable);
    return OPERAND_VALUE;
}

// A name of a variable holding a real, an element v{k} of a real matrix variable
// (only where braces is true: not inside the braces themselves), or a number of
// function text, and the blanks after it. Everything else (calls, index lists,
// other kinds, names that are no variable, unary signs, brackets, the imaginary
// suffix) is left to the evaluator proper.
template <bool braces>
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
    int n;
    header *variable = cached_variable(s, &n);
    if (variable) {
        s += n;
        skip_plain_blanks(s);
        if (*s == '(' || *s == '[' || (!braces && *s == '{')) return OPERAND_OTHER;
    } else {
        operand_result r = looked_up_operand<braces>(s, &variable);
        if (r != OPERAND_VALUE) return r;
    }
    if (braces && *s == '{') {
        element_read element = braced_element(s, variable);
        s = element.s;
        *x = element.value;
        return element.result;
    }
    variable = follow_references(variable);
    if (variable->type != T_REAL) return OPERAND_OTHER;
    *x = *real_data(variable);
    return OPERAND_VALUE;
}

// What a character after an operand means at the product level: one look in a
// table instead of a test for each operator.
enum term_char : unsigned char { TERM_END, TERM_TIMES, TERM_DIVIDE, TERM_DECLINED };
struct term_char_table {
    term_char of[256];
};
constexpr term_char_table make_term_chars() {
    term_char_table t{};
    t.of[static_cast<unsigned char>('*')] = TERM_TIMES;
    t.of[static_cast<unsigned char>('/')] = TERM_DIVIDE;
    t.of[static_cast<unsigned char>('^')] = TERM_DECLINED;
    t.of[static_cast<unsigned char>('\'')] = TERM_DECLINED;
    t.of[static_cast<unsigned char>('.')] = TERM_DECLINED;
    t.of[static_cast<unsigned char>('\\')] = TERM_DECLINED;
    return t;
}
constexpr term_char_table term_chars = make_term_chars();

// A product level: operands joined by * and /, left to right as parse_term
// joins them. Powers, transposes and the dotted and backslash operators end the
// shortcut.
template <bool braces>
[[gnu::always_inline]] inline operand_result scalar_term(const char *&s, double *x, int *operators) {
    operand_result r = scalar_operand<braces>(s, x);
    if (r != OPERAND_VALUE) return r;
    for (;;) {
        term_char kind = term_chars.of[static_cast<unsigned char>(*s)];
        if (kind == TERM_END) return OPERAND_VALUE;
        if (kind == TERM_DECLINED || s[1] == '*') return OPERAND_OTHER;  // ** is the power
        s++;
        double y;
        r = scalar_operand<braces>(s, &y);
        if (r != OPERAND_VALUE) return r;
        if (kind == TERM_TIMES) *x = *x * y;
        else *x = *x / y;
        ++*operators;
    }
}

// A sum level: terms joined by + and -, left to right as parse_sum joins them.
template <bool braces>
[[gnu::always_inline]] inline operand_result scalar_sum(const char *&s, double *x, int *operators) {
    operand_result r = scalar_term<braces>(s, x, operators);
    if (r != OPERAND_VALUE) return r;
    for (;;) {
        char c = *s;
        if (c != '+' && c != '-') return OPERAND_VALUE;
        s++;
        double y;
        r = scalar_term<braces>(s, &y, operators);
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
// expression has ended. The comparisons start with some of them. A table: every
// expression the shortcut takes ends with a look at it.
struct continuing_table {
    bool at[256];
};
constexpr continuing_table make_continuing() {
    continuing_table t{};
    const char *chars = "+-*/.\\^':<>=!~|_&([{";
    for (const char *c = chars; *c; c++) t.at[static_cast<unsigned char>(*c)] = true;
    return t;
}
constexpr continuing_table continuing = make_continuing();

inline bool may_continue(char c) { return continuing.at[static_cast<unsigned char>(c)]; }

}  // namespace

declined_place declined_places[declined_slots];

bool evaluate_scalar_expression() {
    const char *s = scan_pos;
    double x;
    int operators = 0;
    operand_result r = scalar_sum<true>(s, &x, &operators);
    if (r == OPERAND_VALUE && may_continue(*s)) {
        int length;
        scalar_compare how = comparison_at(s, &length);
        if (how != COMPARE_NONE) {
            s += length;
            double y;
            r = scalar_sum<true>(s, &y, &operators);
            if (r == OPERAND_VALUE) x = compare(how, x, y);
            operators++;
        }
    }
    if (r == OPERAND_ERROR) return true;
    if (r != OPERAND_VALUE || operators == 0 || may_continue(*s)) {
        declined_slot(scan_pos) = {scan_pos, declined_skips};
        return false;
    }
    push_unnamed_real(x);
    scan_pos = const_cast<char *>(s);
    return true;
}
