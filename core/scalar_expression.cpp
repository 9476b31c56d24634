// core/scalar_expression.cpp — the shortcut of the evaluator for the expressions of
// most loop bodies and conditions: sums and products of real scalar variables,
// elements v{k} of real matrices and numbers of function text, with at most one
// comparison, computed in doubles without pushing every operand.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/name_cache.h"
#include "core/scalar_expression.h"
#include "session/session.h"

// The shortcut reads an expression twice at most. The first reading knows only
// the names the name cache knows: it reads no global but the cache and the frame
// and calls nothing, so that it keeps everything in registers, and it leaves the
// expression as soon as a name is not in the cache. The second reading looks such
// names up and remembers them; it runs in the first pass of a loop, for command
// lines and for names the cache never holds (globals, names of no variable).
// Neither changes anything before the value is pushed, so either may give up at
// any point.

namespace {

// How reading (a part of) an expression ended: with its value; declined, the
// evaluator proper takes the expression; declined where the first operand already
// showed that the shortcut does not apply, which leaves no hint for the next pass
// (QUIET); declined as the hint of an earlier pass said (SKIPPED); at a name the
// cache does not know, the first operand or a later one (first reading only); or
// with an error reported by the lookup.
// RETRY: the first reading met what only the second one reads (an element whose
// position is more than one operand).
enum outcome { OUT_VALUE, OUT_DECLINED, OUT_QUIET, OUT_SKIPPED, OUT_UNKNOWN_FIRST, OUT_UNKNOWN, OUT_RETRY, OUT_ERROR };

// What the character after an operand means, for every level at once. The order
// makes each level's test one comparison: below 2 the product goes on, below 4
// the sum, and at 4 and 5 the expression may end.
enum follower : unsigned char {
    F_TIMES,
    F_DIVIDE,
    F_PLUS,
    F_MINUS,
    F_END,
    F_CLOSE,     // '}': the end of an element's position, elsewhere an end
    F_COMPARE,   // < > = !: a comparison, if one the shortcut takes
    F_DECLINED,  // an operator, suffix or bracket the evaluator proper takes
};
struct follower_table {
    follower of[256];
};
constexpr follower_table make_followers() {
    follower_table t{};
    for (int c = 0; c < 256; c++) t.of[c] = F_END;
    // Every character at which some level of the evaluator goes on (or a name
    // takes arguments) is something here: the shortcut ends only where the
    // evaluator proper would end too.
    for (const char *c = ".\\^':~|_&([{"; *c; c++) t.of[static_cast<unsigned char>(*c)] = F_DECLINED;
    for (const char *c = "<>=!"; *c; c++) t.of[static_cast<unsigned char>(*c)] = F_COMPARE;
    t.of[static_cast<unsigned char>('*')] = F_TIMES;
    t.of[static_cast<unsigned char>('/')] = F_DIVIDE;
    t.of[static_cast<unsigned char>('+')] = F_PLUS;
    t.of[static_cast<unsigned char>('-')] = F_MINUS;
    t.of[static_cast<unsigned char>('}')] = F_CLOSE;
    return t;
}
constexpr follower_table followers = make_followers();

inline follower follower_at(const char *s) { return followers.of[static_cast<unsigned char>(*s)]; }

// A blank and the number token as two bytes of text read as one integer.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const uint16_t blank_then_number = ' ' | token_number << 8;
#else
const uint16_t blank_then_number = ' ' << 8 | token_number;
#endif

[[gnu::always_inline]] inline bool letter(char c) {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

// Whether the expression at s starts with an operand followed by an operator the
// shortcut takes: a look at the text only, so that the many expressions that are
// a single name, a call or an index cost no lookup of a name the cache does not
// know.
bool starts_like_scalar_expression(const char *s) {
    s = after_blanks(s);
    if (*s == token_number) {
        s += 9;
    } else if (is_letter(*s)) {
        do s++;
        while (is_letter(*s) || is_digit(*s));
        if (*s == '(' || *s == '[') return false;  // a call or an index list
        s = after_blanks(s);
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
    switch (*after_blanks(s)) {
    case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '!':
        return true;
    }
    return false;
}

// What both readings make of an operand at s that is no name in the cache before
// any lookup: OUT_UNKNOWN where a name would have to be looked up. Out of line:
// the cache answers in the passes that count.
template <bool first>
[[gnu::noinline]] outcome unknown_operand(const char *s) {
    if (!is_letter(*s)) return OUT_DECLINED;
    // A lone operand or a call, both common, would cost a lookup in vain.
    if (first && !starts_like_scalar_expression(s)) return OUT_QUIET;
    declined_place &place = declined_slot(scan_pos);
    if (place.text == scan_pos && place.skips > 0) {
        place.skips--;
        return OUT_SKIPPED;
    }
    return OUT_UNKNOWN;
}

// The variable named at s, found by the full lookup and remembered for the next
// pass, with s stepped over the name and the blanks after it: the second reading's
// way with a name the cache does not know. OUT_DECLINED for a name too long,
// followed by what makes it no plain operand, or no variable.
template <bool braces, bool first>
[[gnu::noinline]] outcome looked_up_operand(const char *&s, header **variable) {
    outcome before = unknown_operand<first>(s);
    if (before != OUT_UNKNOWN) return before;
    // The name as the evaluator scans it: letters and digits, at most 14.
    const char *start = s;
    char name[16];
    int32_t hash;
    int n = scan_plain_name_at(s, name, &hash);
    if (n > 14) return OUT_DECLINED;
    name[n] = 0;
    s = after_blanks(s + n);
    if (*s == '(' || *s == '[' || (!braces && *s == '{')) return OUT_DECLINED;
    *variable = find_variable_with_hash(name, hash);
    if (error) return OUT_ERROR;
    if (!*variable) return OUT_DECLINED;
    remember_variable(start, n, *variable);
    return OUT_VALUE;
}

// The running frame as the cache sees it, read once for the whole expression:
// nothing the shortcut does moves it.
struct frame_view {
    unsigned long serial;
    char *start;
};

template <bool lookups, bool braces, bool first>
[[gnu::always_inline]] inline outcome scalar_sum(const char *&s, double &x, follower &next, const frame_view &frame);

// What reading an element gave, and where the text continues. Returned by value,
// so that the scanning position of the caller stays in a register.
struct element_read {
    outcome result;
    double value;
    const char *s;
};

// The element v{k} of the real matrix variable at s (at the opening brace), k the
// value of the sum between the braces; an empty matrix, a view and a closing brace
// that does not follow the sum are left to the evaluator proper. The second
// reading's: out of line, as its sum would be one more copy in every operand.
[[gnu::noinline]] element_read braced_element(const char *s, header *variable, frame_view frame) {
    if (variable->type != T_MATRIX) return {OUT_DECLINED, 0, s};
    s++;
    double position;
    follower next;
    outcome r = scalar_sum<true, false, false>(s, position, next, frame);
    if (r != OUT_VALUE) return {r, 0, s};
    if (next != F_CLOSE) return {OUT_DECLINED, 0, s};
    s = after_blanks(s + 1);
    double x;
    if (!element_at(variable, position, x)) return {OUT_DECLINED, 0, s};
    return {OUT_VALUE, x, s};
}

// A name of a variable holding a real, an element v{k} of a real matrix variable
// (only where braces is true: not inside the braces themselves), or a number of
// function text, and the blanks after it. Everything else (calls, index lists,
// other kinds, names that are no variable, unary signs, brackets, the imaginary
// suffix) is left to the evaluator proper.
template <bool lookups, bool braces, bool first>
[[gnu::always_inline]] inline outcome scalar_operand(const char *&s, double &x, const frame_view &frame) {
    if (static_cast<signed char>(*s) <= ' ') {
        // Blanks, or a number: function text puts one blank before a number
        // where that aligns its value, and mostly nothing else. Both bytes are
        // compared at once.
        uint16_t pair;
        memcpy(&pair, s, sizeof pair);
        const char *number = s + 1;
        if (pair == blank_then_number || *(number = after_blanks(s)) == token_number) {
            memcpy(&x, number + 1, sizeof x);
            s = number + 9;
            if (*s == 'i') return OUT_DECLINED;
            if (static_cast<signed char>(*s) <= ' ') s = after_blanks(s);
            return OUT_VALUE;
        }
        s = number;
    }
    // A name: the cache holds the places of names only, so the letter test waits
    // for a miss.
    const name_place &place = name_slot(s);
    header *variable;
    if (place.text == s && place.frame == frame.serial) {
        if (lookups && name_cache_checked) check_name_place(place);
        variable = entry(frame.start + place.offset);
        s += place.step;
    } else if (!lookups) {
        if (!letter(*s)) return OUT_DECLINED;
        if (!first) return OUT_UNKNOWN;
        // A call, the most common of the expressions that start with a name
        // the cache does not know, is told at once.
        const char *p = s;
        do p++;
        while (letter(*p) || is_digit(*p));
        if (*p == '(' || *p == '[') return OUT_QUIET;
        return OUT_UNKNOWN_FIRST;
    } else {
        outcome r = looked_up_operand<braces, first>(s, &variable);
        if (r != OUT_VALUE) return r;
    }
    if (__builtin_expect(variable->type != T_REAL, 0)) {
        variable = referenced(variable);
        if (braces && *s == '{') {
            if (lookups) {
                element_read element = braced_element(s, variable, frame);
                s = element.s;
                x = element.value;
                return element.result;
            }
            // The first reading calls nothing, and reads a position of one
            // operand, the most common: v{k}.
            if (variable->type != T_MATRIX) return OUT_DECLINED;
            const char *p = s + 1;
            double position;
            outcome r = scalar_operand<false, false, false>(p, position, frame);
            if (r == OUT_DECLINED) return r;
            if (r != OUT_VALUE || *p != '}') return OUT_RETRY;
            s = after_blanks(p + 1);
            if (!element_at(variable, position, x)) return OUT_DECLINED;
            return OUT_VALUE;
        }
        if (variable->type != T_REAL) return OUT_DECLINED;
    }
    // A real followed by a brace is declined by the follower table.
    x = *real_data(variable);
    return OUT_VALUE;
}

// A product level: operands joined by * and /, left to right as parse_term joins
// them, and what follows it. A power ** leaves a * where the next operand should
// start, which no operand starts with.
template <bool lookups, bool braces, bool first>
[[gnu::always_inline]] inline outcome scalar_term(const char *&s, double &x, follower &next, const frame_view &frame) {
    outcome r = scalar_operand<lookups, braces, first>(s, x, frame);
    if (r != OUT_VALUE) return r;
    follower f = follower_at(s);
    if (first && f >= F_PLUS) {
        if (f >= F_END && f != F_COMPARE) return OUT_QUIET;  // a lone operand
        next = f;
        return OUT_VALUE;
    }
    while (f < F_PLUS) {
        s++;
        double y;
        r = scalar_operand<lookups, braces, false>(s, y, frame);
        if (r != OUT_VALUE) return r;
        if (f == F_TIMES) x = x * y;
        else x = x / y;
        f = follower_at(s);
    }
    next = f;
    return OUT_VALUE;
}

// A sum level: terms joined by + and -, left to right as parse_sum joins them.
template <bool lookups, bool braces, bool first>
[[gnu::always_inline]] inline outcome scalar_sum(const char *&s, double &x, follower &next, const frame_view &frame) {
    outcome r = scalar_term<lookups, braces, first>(s, x, next, frame);
    if (r != OUT_VALUE) return r;
    while (next < F_END) {
        follower sign = next;
        s++;
        double y;
        r = scalar_term<lookups, braces, false>(s, y, next, frame);
        if (r != OUT_VALUE) return r;
        if (sign == F_PLUS) x = x + y;
        else x = x - y;
    }
    return OUT_VALUE;
}

// The comparisons of two reals that the shortcut takes, as parse_comparison reads
// them; none for the others (~= depends on epsilon, << and <<= on intervals).
enum scalar_compare { COMPARE_NONE, COMPARE_LESS, COMPARE_LESS_EQUAL, COMPARE_GREATER, COMPARE_GREATER_EQUAL,
                      COMPARE_EQUAL, COMPARE_NOT_EQUAL };

inline scalar_compare comparison_at(const char *s, int *length) {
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
inline double compare(scalar_compare how, double x, double y) {
    switch (how) {
    case COMPARE_LESS: return x < y;
    case COMPARE_LESS_EQUAL: return x <= y;
    case COMPARE_GREATER: return x > y;
    case COMPARE_GREATER_EQUAL: return x >= y;
    case COMPARE_EQUAL: return x == y;
    default: return x != y;
    }
}

// The whole expression at s: its value and where the text goes on, or where the
// name is that the first reading does not know.
template <bool lookups>
[[gnu::always_inline]] inline outcome scalar_expression(const char *s, double &x, const char *&end) {
    const frame_view frame = {frame_serial, startlocal};
    follower next;
    outcome r = scalar_sum<lookups, true, true>(s, x, next, frame);
    if (r == OUT_VALUE && next == F_COMPARE) {
        int length;
        scalar_compare how = comparison_at(s, &length);
        if (how == COMPARE_NONE) {
            end = s;
            return OUT_DECLINED;
        }
        s += length;
        double y;
        r = scalar_sum<lookups, true, false>(s, y, next, frame);
        if (r == OUT_VALUE) x = compare(how, x, y);
    }
    end = s;
    if (r == OUT_VALUE && next > F_CLOSE) return OUT_DECLINED;
    return r;
}

bool push_value(double x, const char *end) {
    push_unnamed_real(x);
    scan_pos = const_cast<char *>(end);
    return true;
}

// The value does not fit: reported as push_unnamed_real reports it. Out of line,
// so that the first reading calls nothing but through its last jump.
[[gnu::noinline]] bool push_overflowed(const char *end) { return push_value(0, end); }

// The second reading, where the first one (quick, its outcome) ended at a name the
// cache does not know, at quick_end, unless that name shows that the lookup would
// be in vain. With the area checker on it reads every expression, and checks that
// the first reading agreed with it: the same value, bit for bit, and the same end,
// or else both declined. A first reading that ended at an unknown name, or by the
// hint (which counts down), has nothing to compare. OUT_VALUE with the value and
// its end, OUT_ERROR when a lookup failed, or another outcome when it declined.
[[gnu::noinline]] outcome looked_up_reading(outcome quick, double quick_value, const char *quick_end, double &x,
                                            const char *&end) {
    if (quick == OUT_UNKNOWN_FIRST || quick == OUT_UNKNOWN) {
        outcome before =
            quick == OUT_UNKNOWN_FIRST ? unknown_operand<true>(quick_end) : unknown_operand<false>(quick_end);
        if (before == OUT_DECLINED) declined_slot(scan_pos) = {scan_pos, declined_skips};
        if (before != OUT_UNKNOWN) {
            if (!name_cache_checked) return OUT_DECLINED;
            quick = before;
        }
    }
    x = 0;
    end = nullptr;
    outcome r = scalar_expression<true>(scan_pos, x, end);
    if (name_cache_checked && quick != OUT_UNKNOWN_FIRST && quick != OUT_UNKNOWN && quick != OUT_RETRY &&
        quick != OUT_SKIPPED) {
        bool agree = (quick == OUT_VALUE) == (r == OUT_VALUE);
        if (agree && r == OUT_VALUE) agree = memcmp(&x, &quick_value, sizeof x) == 0 && end == quick_end;
        if (!agree) {
            fprintf(stderr, "scalar shortcut: the reading from the name cache differs at \"%.20s\"\n", scan_pos);
            abort();
        }
    }
    if (r == OUT_DECLINED) declined_slot(scan_pos) = {scan_pos, declined_skips};
    return r;
}

// The second reading with its value stored at target: its end, or null.
[[gnu::noinline]] const char *looked_up_into(outcome quick, double quick_value, const char *quick_end,
                                             double *target) {
    double x;
    const char *end;
    if (looked_up_reading(quick, quick_value, quick_end, x, end) != OUT_VALUE) return nullptr;
    *target = x;
    return end;
}

// The second reading with its value pushed: true for a value or an error.
[[gnu::noinline]] bool scalar_expression_looked_up(outcome quick, double quick_value, const char *quick_end) {
    double x;
    const char *end;
    outcome r = looked_up_reading(quick, quick_value, quick_end, x, end);
    if (r == OUT_VALUE) return push_value(x, end);
    return r == OUT_ERROR;
}

}  // namespace

declined_place declined_places[declined_slots];

bool evaluate_scalar_expression() {
    double x = 0;
    const char *end = nullptr;
    outcome r = scalar_expression<false>(scan_pos, x, end);
    if (__builtin_expect(r >= OUT_UNKNOWN_FIRST || name_cache_checked, 0)) return scalar_expression_looked_up(r, x, end);
    if (r != OUT_VALUE) return false;
    if (__builtin_expect(ramend - newram < 40, 0)) return push_overflowed(end);
    push_unnamed_real(x);  // its own test of the room folds into the one above
    scan_pos = const_cast<char *>(end);
    return true;
}

const char *scalar_expression_into(double *target) {
    double x = 0;
    const char *end = nullptr;
    outcome r = scalar_expression<false>(scan_pos, x, end);
    if (__builtin_expect(r >= OUT_UNKNOWN_FIRST || name_cache_checked, 0)) return looked_up_into(r, x, end, target);
    if (r != OUT_VALUE) return nullptr;
    *target = x;
    return end;
}

int evaluate_scalar_condition() {
    double x = 0;
    const char *end = nullptr;
    outcome r = scalar_expression<false>(scan_pos, x, end);
    if (__builtin_expect(r >= OUT_UNKNOWN_FIRST || name_cache_checked, 0))
        return scalar_expression_looked_up(r, x, end) ? CONDITION_PUSHED : CONDITION_DECLINED;
    if (r != OUT_VALUE) return CONDITION_DECLINED;
    // Full memory is reported as the pushed value would report it.
    if (__builtin_expect(ramend - newram < 40, 0)) return push_overflowed(end) ? CONDITION_PUSHED : CONDITION_DECLINED;
    scan_pos = const_cast<char *>(end);
    return x != 0;  // as a pushed real tests: NaN holds
}
