// core/evaluator.cpp — the loosest precedence levels of the evaluator: braced
// lists, ||, &&, comparisons and concatenations, ranges, sums and terms.
#include <cstdint>
#include <cstring>
#include "core/evaluator.h"
#include "core/matrix_ops.h"
#include "core/operators.h"
#include "core/scalar_expression.h"
#include "numerics/linear_systems.h"
#include "session/session.h"
#include "session/udf.h"

header *parse_braced_list(bool plain_values) {
    header *p = entry(newram);
    scan_pos++;
    int saved_copy = copy_submatrices;
    for (bool first = true;; first = false) {
        header *element = entry(newram);
        if (plain_values && first) copy_submatrices = 1;
        parse_or();
        if (plain_values && first) copy_submatrices = saved_copy;
        if (error) return p;
        if (plain_values) {
            // Each element gives exactly one plain value.
            // An element without a value (args() with nothing to pass on) adds none.
            if (reinterpret_cast<char *>(element) < newram) {
                keep_first_value(element);
                resolve_last_in_place(element);
                if (error) return p;
            }
        }
        skip_blanks();
        if (error) return p;
        if (*scan_pos == ',') {
            scan_pos++;
        } else if (*scan_pos == '}') {
            scan_pos++;
            return p;
        } else {
            report_error(104, "Error in {}!\n");
            return p;
        }
    }
}

header *parse_expression() {
    header *p = entry(newram);
    if (!skip_leading_blanks()) return p;
    if (*scan_pos == '{') return parse_braced_list(false);
    if (plain_scalar_expression()) return p;
    parse_or();
    return p;
}

// The tails of the range, comparison and && levels: each looks at what follows
// the value p that the level below has left, and combines it with more.
static void range_rest(header *p);
static void comparison_rest(header *p);
static void and_rest(header *p);

// The left operand at p and the right one after it, when both are plain reals
// and nothing lies above them: what the operators of the sum and term levels
// meet most, combined here as the operator would combine them (into an unnamed
// real at p), without its dispatch. False, with nothing done, otherwise.
[[gnu::always_inline]] static inline bool combine_plain_reals(header *p, char op) {
    if (p->type != T_REAL) return false;
    header *q = entry(entry_end(p));
    if (reinterpret_cast<char *>(q) >= newram || q->type != T_REAL || entry_end(q) != newram) return false;
    double x = *real_data(p), y = *real_data(q), r;
    switch (op) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    case '*': r = x * y; break;
    default: r = x / y; break;
    }
    write_unnamed_real(p, r);
    newram = entry_end(p);
    return true;
}

// parse_primary, where a call of a udf known at its place, the most common
// operand that starts a level, goes to the call at once.
[[gnu::always_inline]] static inline void parse_first_primary() {
    char *s = scan_pos;
    int length;
    header *known;
    if (is_letter(*s) && (known = udf_known_at(s, &length)) && s[length] == '(') parse_known_call(known, s, length);
    else parse_primary();
}

// skip_blanks where no error is set; false after an error of the blank skip (a
// continuation line that could not be read). Between operands the text mostly
// shows an operator or its end, which lie at or below the dot as the blanks do:
// one bit test tells them apart.
[[gnu::always_inline]] static inline bool blanks_stepped_over() {
    unsigned char c = static_cast<unsigned char>(*scan_pos);
    const uint64_t blank_or_dot = 1ull << ' ' | 1ull << '\t' | 1ull << '.';
    if (c > '.' || !(blank_or_dot >> c & 1)) return true;
    skip_blanks();
    return !error;
}

// The operators of the term level from the one at scan_pos on, after the
// operand p. Out of line: most terms are one operand, which the test in
// term_rest tells at once.
[[gnu::noinline]] static void term_operators(header *p) {
    for (;;) {
        const char *s = scan_pos;
        if (!value_pushed(p)) return;  // the left operand gave no value
        if ((s[0] == '*' && s[1] != '*') || (s[0] == '.' && s[1] == '*')) {
            scan_pos += s[0] == '*' ? 1 : 2;
            parse_primary();
            if (!error && !combine_plain_reals(p, '*')) operator_multiply(p);
        } else if (s[0] == '/' || (s[0] == '.' && s[1] == '/')) {
            scan_pos += s[0] == '/' ? 1 : 2;
            parse_primary();
            if (!error && !combine_plain_reals(p, '/')) operator_divide(p);
        } else if (s[0] == '.') {
            scan_pos++;
            header *right = parse_primary();
            if (!error) matrix_product(p, right);
        } else if (s[0] == '\\') {
            if (!keep_first_value(p)) return;
            scan_pos++;
            parse_primary();
            if (!error) solve_system(p);
        } else {
            return;
        }
        if (error || !blanks_stepped_over()) return;
        char c = *scan_pos;
        if (c != '*' && c != '/' && c != '.' && c != '\\') return;
    }
}

// The tails of the sum and term levels after their first operand p, inline
// where an operand of || descends to its first primary at once: most operands
// are one call or name, and the calls of every level cost more than their tests.
[[gnu::always_inline]] static inline void term_rest(header *p) {
    if (error || !blanks_stepped_over()) return;
    char c = *scan_pos;
    if (c != '*' && c != '/' && c != '.' && c != '\\') return;
    term_operators(p);
}

// parse_term, inline in the sum level, whose right operands are mostly calls.
[[gnu::always_inline]] static inline void parse_term_inline() {
    header *p = entry(newram);
    parse_first_primary();
    term_rest(p);
}

[[gnu::always_inline]] static inline void sum_rest(header *p) {
    for (;;) {
        if (error || !blanks_stepped_over()) return;
        char c = *scan_pos;
        if (c != '+' && c != '-') return;
        if (!value_pushed(p)) return;  // the left operand gave no value
        scan_pos++;
        parse_term_inline();
        if (error) return;
        if (combine_plain_reals(p, c)) continue;
        if (c == '+') operator_add(p);
        else operator_subtract(p);
    }
}

// Any operator of those levels starts with one of these characters.
static bool looser_operator_at(char c) {
    switch (c) {
    case ':': case '<': case '>': case '=': case '!': case '~': case '|': case '_': case '&':
        return true;
    }
    return false;
}

// The levels from the sum level up to && after the first term of an operand
// of || at p.
[[gnu::always_inline]] static inline void operand_rest_after_term(header *p) {
    sum_rest(p);  // which ends after the blanks, or with an error
    if (error || !looser_operator_at(*scan_pos)) return;
    range_rest(p);
    if (error) return;
    comparison_rest(p);
    if (error) return;
    and_rest(p);
}

// What follows the first primary of an operand of || at p: the levels below ||
// take their turns after it. After a lone operand (an argument, a value after
// return) a separator or bracket follows at once, where no operator of any
// level starts.
[[gnu::always_inline]] static inline void operand_rest(header *p) {
    char c = *scan_pos;
    if (c == ',' || c == ';' || c == ')' || c == 0) return;
    if (c != '+' && c != '-') term_rest(p);  // which would find nothing before a sign
    operand_rest_after_term(p);
}

// An operand of ||, the work of parse_and. An operand that starts with a sum
// goes to parse_sum at once, and the looser levels take their turns after it:
// most operands are a sum and nothing more, which the next character shows.
// The caller has seen no error: the blank skip is the only step before the
// primary that can fail.
[[gnu::always_inline]] static inline void parse_or_operand(header *p) {
    if (static_cast<unsigned char>(*scan_pos) <= '.') {
        skip_blanks();
        if (error) return;
    }
    if (*scan_pos == '!' || *scan_pos == ':') {
        parse_and();  // the prefixes of the comparison and range levels
        return;
    }
    parse_first_primary();
    if (error) return;
    operand_rest(p);
}

// The further operands of || after the first one at p.
[[gnu::always_inline]] static inline void or_rest(header *p) {
    if (!blanks_stepped_over() || scan_pos[0] != '|' || scan_pos[1] != '|') return;
    if (!keep_first_value(p)) return;
    scan_pos += 2;
    parse_or();
    if (!error) operator_or(p);
}

header *parse_or() {
    header *p = entry(newram);
    parse_or_operand(p);
    if (error) return p;
    or_rest(p);
    return p;
}

void parse_or_after_primary(header *p) {
    if (error) return;
    operand_rest(p);
    if (error) return;
    or_rest(p);
}

// The values that start with the call of a udf known at start, whose name of
// length characters a bracket follows: mostly the call alone, or the sum or
// difference of two such calls, which recursive bodies return. The second call
// is taken here as the sum level takes it, the two reals added at once; the
// levels go on as parse_or would after either, and every value is resolved.
header *parse_known_call_sum(header *known, char *start, int length) {
    header *p = parse_known_call(known, start, length);
    if (error) return p;
    char c = *scan_pos;
    char *t = scan_pos + 1;
    int second_length;
    header *second;
    if ((c == '+' || c == '-') && p->type == T_REAL && entry_end(p) == newram && is_letter(*t) &&
        (second = udf_known_at(t, &second_length)) && t[second_length] == '(') {
        scan_pos = t;
        header *q = parse_known_call(second, t, second_length);
        if (error) return p;
        char d = *scan_pos;
        if ((d == ',' || d == ';' || d == ')' || d == 0) && combine_plain_reals(p, c)) return p;
        term_rest(q);
        if (error) return p;
        if (!combine_plain_reals(p, c)) {
            if (c == '+') operator_add(p);
            else operator_subtract(p);
        }
        if (error) return p;
        operand_rest_after_term(p);
        if (error) return p;
        or_rest(p);
    } else {
        parse_or_after_primary(p);
    }
    if (!error) resolve_values_in_place(p);
    return p;
}

header *parse_and() {
    header *p = entry(newram);
    parse_comparison();
    if (!error) and_rest(p);
    return p;
}

static void and_rest(header *p) {
    skip_blanks();
    if (error || scan_pos[0] != '&' || scan_pos[1] != '&') return;
    if (!keep_first_value(p)) return;
    scan_pos += 2;
    parse_and();
    if (!error) operator_and(p);
}

// The comparison operator at scan_pos and its length, or null.
static void (*comparison_at(const char *s, int *length))(header *) {
    *length = 2;
    switch (s[0]) {
    case '<':
        if (s[1] == '<' && s[2] == '=') {
            *length = 3;
            return operator_subset_equal;
        }
        if (s[1] == '<') return operator_subset;
        if (s[1] == '=') return operator_less_equal;
        if (s[1] == '>') return operator_not_equal;
        *length = 1;
        return operator_less;
    case '>':
        if (s[1] == '=') return operator_greater_equal;
        *length = 1;
        return operator_greater;
    case '=':
        return s[1] == '=' ? operator_equal : nullptr;
    case '!':
        return s[1] == '=' ? operator_not_equal : nullptr;
    case '~':
        return s[1] == '=' ? operator_about_equal : nullptr;
    }
    return nullptr;
}

header *parse_comparison() {
    header *p = entry(newram);
    skip_blanks();
    if (error) return p;
    if (scan_pos[0] == '!' && scan_pos[1] != '=') {
        scan_pos++;
        parse_comparison();
        if (!error) operator_not(p);
        return p;
    }
    parse_range();
    if (!error) comparison_rest(p);
    return p;
}

static void comparison_rest(header *p) {
    skip_blanks();
    if (error) return;
    int length;
    void (*compare)(header *) = comparison_at(scan_pos, &length);
    if (compare) {
        if (!keep_first_value(p)) return;
        scan_pos += length;
        parse_range();
        if (!error) compare(p);
        return;
    }
    bool horizontal = scan_pos[0] == '|' && scan_pos[1] != '|';
    if (horizontal || scan_pos[0] == '_') {
        if (!keep_first_value(p)) return;
        scan_pos++;
        parse_comparison();
        if (error) return;
        if (horizontal) concat_horizontal(p);
        else concat_vertical(p);
    }
}

header *parse_range() {
    header *p = entry(newram);
    skip_blanks();
    if (error) return p;
    if (*scan_pos == ':') {
        scan_pos++;
        push_marker(1);
        return p;
    }
    parse_sum();
    if (!error) range_rest(p);
    return p;
}

static void range_rest(header *p) {
    skip_blanks();
    if (error || *scan_pos != ':' || !keep_first_value(p)) return;
    scan_pos++;
    header *second = parse_sum();
    if (error || !keep_first_value(second)) return;
    skip_blanks();
    if (error) return;
    if (*scan_pos == ':') {
        scan_pos++;
        header *third = parse_sum();
        if (!error && keep_first_value(third)) make_range(p, second, third);
        return;
    }
    header *step = push_real(1, "");
    if (!error) make_range(p, step, second);
}

header *parse_sum() {
    header *p = parse_term();
    sum_rest(p);
    return p;
}

header *parse_term() {
    header *p = entry(newram);
    parse_first_primary();
    term_rest(p);
    return p;
}
