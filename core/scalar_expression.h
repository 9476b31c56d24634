// core/scalar_expression.h — the shortcut of the evaluator for sums, products and
// one comparison of real scalars: the look at the text that decides whether to
// try it, inline in the evaluator, and the evaluation itself.
#pragma once
#include <cstdint>
#include "core/evaluator.h"
#include "session/session.h"

[[gnu::always_inline]] inline void skip_plain_blanks(const char *&s) {
    // Mostly there is nothing to skip: one test sends every operator, letter and
    // digit on (both blanks lie at or below ' ').
    if (__builtin_expect(static_cast<unsigned char>(*s) > ' ', 1)) return;
    while (*s == ' ' || *s == '\t') s++;
}

// Whether the expression at s starts with an operand followed by an operator the
// shortcut takes: a look at the text only, so that the many expressions that are
// a single name, a call or an index cost no lookup here.
inline bool starts_like_scalar_expression(const char *s) {
    // Most expressions the shortcut declines start with a bracket, a sign or a
    // quote: a few tests of the first byte send them on.
    char c = *s;
    if (c == ' ' || c == '\t') {
        do c = *++s;
        while (c == ' ' || c == '\t');
    }
    if (c == token_number) {
        s += 9;
    } else if (is_letter(c)) {
        do s++;
        while (is_letter(*s) || is_digit(*s));
        if (*s == '(' || *s == '[') return false;  // a call or an index list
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
    c = *s;
    if (c == ' ' || c == '\t') {
        do c = *++s;
        while (c == ' ' || c == '\t');
    }
    switch (c) {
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

// Places in the text where evaluate_scalar_expression last declined the expression
// (a matrix operand, a call further on), so that it does not try there again for
// the next passes of a loop. Only a hint: a slot holds one place and is taken over
// by the next place that maps to it, and after declined_skips skips the shortcut
// tries again, as a variable may have become a real. What an expression computes
// does not depend on it; the text pointers are compared, never read.
struct declined_place {
    const char *text;
    int skips;
};
const int declined_slots = 256;
const int declined_skips = 15;
extern declined_place declined_places[declined_slots];
inline declined_place &declined_slot(const char *text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return declined_places[(address ^ (address >> 8)) & (declined_slots - 1)];
}

// Both steps, as parse_expression and parse_values take them.
inline bool plain_scalar_expression() {
    if (!starts_like_scalar_expression(scan_pos)) return false;
    declined_place &place = declined_slot(scan_pos);
    if (place.text == scan_pos && place.skips > 0) {
        place.skips--;
        return false;
    }
    return evaluate_scalar_expression();
}
