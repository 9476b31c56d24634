// core/values.cpp — evaluation to plain values, and argument lists of calls and
// index expressions.
#include <algorithm>
#include <cstring>
#include "core/evaluator.h"
#include "core/scalar_expression.h"
#include "session/session.h"

// Puts v, the resolved value of h, in h's place; the entries above h, up to
// newram, keep their order after it. v is either a new entry on top of the stack
// or a variable below the expression.
static void replace_by_resolved(header *h, header *v, char *top) {
    char *place = reinterpret_cast<char *>(h);
    char *rest = entry_end(h);
    char *value = reinterpret_cast<char *>(v);
    long old_size = h->size, new_size = v->size;
    if (value >= top) {
        // [h][rest][v] becomes [v][rest]: drop h, then rotate v in front of the rest.
        memmove(place, rest, newram - rest);
        newram -= old_size;
        std::rotate(place, place + (top - rest), newram);
        return;
    }
    long grow = new_size - old_size;
    if (grow > 0 && newram + grow > ramend) {
        stack_overflow();
        return;
    }
    memmove(rest + grow, rest, newram - rest);
    newram += grow;
    memmove(place, value, new_size);
}

// h lies below newram. Inline: parse_values runs it for every value of a statement.
static inline void resolve_in_place(header *h) {
    char *top = newram;
    header *v = resolve_value(h);
    if (error || v == h) return;
    replace_by_resolved(h, v, top);
}

void resolve_last_in_place(header *h) {
    if (reinterpret_cast<char *>(h) >= newram) return;  // an element without a value
    resolve_in_place(h);
}

// The values of the expression at p, the top of the stack, that the shortcut did
// not take: a braced list, or the precedence levels and each value made plain.
// Out of line, so that the shortcut's way saves no registers for it.
__attribute__((noinline)) static header *general_values(header *p) {
    if (*scan_pos == '{') return parse_braced_list(true);
    parse_or();
    for (header *h = p; !error && reinterpret_cast<char *>(h) < newram; h = entry(entry_end(h)))
        if (h->type != T_REAL) resolve_in_place(h);  // a real is plain already, the common case
    return p;
}

header *parse_declined_values() { return general_values(entry(newram)); }

header *parse_values() {
    header *p = entry(newram);
    if (static_cast<unsigned char>(*scan_pos) <= '.') {
        // The blank after a command word, before its values, is common: stepped
        // over here, a continuation line taken the general way.
        skip_blank_characters();
        if (*scan_pos == '.') {
            skip_blanks();
            if (error) return p;
        }
    }
    if (*scan_pos != '{' && plain_scalar_expression()) return p;
    return general_values(p);
}

// The elements of matrix literals, seldom plain scalar sums, do not try the
// evaluator shortcut, which would cost its look at each.
header *parse_element_values() {
    header *p = entry(newram);
    skip_blanks();
    if (error) return p;
    return general_values(p);
}

static int entries_between(header *first) {
    int n = 0;
    for (char *q = reinterpret_cast<char *>(first); q < newram; q += entry(q)->size) n++;
    return n;
}

// The body of parse_arguments; the caller restores the copy flag on every way out.
static int parse_argument_list(int *before_semicolon) {
    int n = 0;
    bool named = false;
    for (;;) {
        skip_blanks();
        if (error) return n;
        if (*scan_pos == ')' || *scan_pos == ']') {
            scan_pos++;
            return n;
        }
        header *argument = entry(newram);
        if (*scan_pos == ',') {
            push_reference(nullptr, "");
        } else {
            parse_expression();
            if (error) return n;
            skip_blanks();
            if (error) return n;
        }
        if (error) return n;
        if (scan_pos[0] == '=' && scan_pos[1] != '=') {
            scan_pos++;
            header *value = parse_values();
            if (error || !keep_first_value(value)) return n;
            memcpy(value->name, argument->name, sizeof value->name);
            value->xor_hash = argument->xor_hash;
            move_result(argument, value);
            named = true;
        } else if (named) {
            report_error(2700, "Illegal parameter after named parameter!\n");
            return n;
        } else {
            n += entries_between(argument);
        }
        if (n > 19) {
            report_error(56, "To many arguments!\n");
            return n;
        }
        if (*scan_pos == ';') {
            *before_semicolon = n;
            scan_pos++;
        } else if (*scan_pos == ',') {
            scan_pos++;
        } else if (*scan_pos == ')' || *scan_pos == ']') {
            scan_pos++;
            return n;
        } else {
            report_error(19, "Error in arguments!\n");
            return n;
        }
    }
}

int parse_arguments(int *before_semicolon) {
    int saved_copy = copy_submatrices;
    copy_submatrices = 1;
    *before_semicolon = 0;
    int n = parse_argument_list(before_semicolon);
    copy_submatrices = saved_copy;
    return n;
}
