// core/values.cpp — evaluation to plain values, and argument lists of calls and
// index expressions.
#include <algorithm>
#include <cstring>
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "core/scalar_expression.h"
#include "core/values.h"
#include "session/session.h"
#include "session/udf.h"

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

// Resolves every value from p up to newram.
static inline void resolve_values(header *p) {
    for (header *h = p; !error && reinterpret_cast<char *>(h) < newram; h = entry(entry_end(h)))
        if (h->type != T_REAL) resolve_in_place(h);  // a real is plain already, the common case
}

void resolve_values_in_place(header *p) { resolve_values(p); }

// A value list that is a bare name and nothing more, as "return x;" has: the
// precedence levels would push the reference to the variable of the name and
// resolve it, which for a real variable gives a copy of the entry the reference
// leads to. That copy is made here; any other variable (or no variable) leaves
// the pushed reference to the resolution that parse_values makes of every value.
// This is the value of such a variable, the list starting at p.
static inline void push_variable_value(header *p, header *variable) {
    header *value = follow_references(variable);
    if (value->type != T_REAL) {
        push_reference_to(variable);
        resolve_values(p);
        return;
    }
    if (ramend - newram < 40) {
        stack_overflow();
        return;
    }
    memcpy(newram, value, 40);
    newram += 40;
}

// push_lone_name_value for the name of n characters at scan_pos whose variable
// the frame keeps at a known place.
static inline void push_lone_variable_value(header *p, header *variable, int n) {
    if (nesting_too_deep()) return;
    scan_pos += n;
    push_variable_value(p, variable);
}

// The name of n characters at scan_pos has been read into name, with its hash.
static inline void push_lone_name_value(header *p, char *name, int n, int32_t hash) {
    if (nesting_too_deep()) return;
    name[n] = 0;
    const char *text = scan_pos;
    scan_pos += n;
    header *variable = find_variable_at(text, name, n, hash);
    if (!variable) {
        push_reference(nullptr, name);
        resolve_values(p);
        return;
    }
    push_variable_value(p, variable);
}

// The work of parse_values; the elements of matrix literals, seldom plain scalar
// sums, do not try the evaluator shortcut, which would cost its look at each.
template <bool try_shortcut>
static header *values_at() {
    header *p = entry(newram);
    // The callers of parse_element_values have seen no error: only the blank
    // skip can fail before the value.
    if (try_shortcut || static_cast<unsigned char>(*scan_pos) <= '.') {
        skip_blanks();
        if (error) return p;
    }
    if (*scan_pos == '{') return parse_braced_list(true);
    if (try_shortcut && plain_scalar_expression()) return p;
    parse_or();
    resolve_values(p);
    return p;
}

header *parse_values() { return values_at<true>(); }

// Besides the elements of matrix literals, the value of an assignment, which
// tried the shortcut before, comes here; its most common value of those that
// the shortcut leaves, a call of a udf known at its place, goes to the call at
// once.
header *parse_element_values() {
    char *s = scan_pos;
    int length;
    header *known;
    if (is_letter(*s) && (known = udf_known_at(s, &length)) && s[length] == '(')
        return parse_known_call_values(known, s, length);
    return values_at<false>();
}

// What starts the values of a return, after the one blank before them: a name
// of up to 14 characters that a separator, an operator of the shortcut or a
// bracket follows. The shape is the kind and the length of the name above it.
enum returned_start { RETURNED_LONE_NAME = 1, RETURNED_NAME_OPERATOR, RETURNED_NAME_BRACKET };
static inline uint16_t returned_shape(returned_start kind, int length) {
    return static_cast<uint16_t>(kind | length << 2);
}
static inline int returned_name_length(uint16_t shape) { return shape >> 2 & 15; }
// Besides, for a name that an operator follows: the text is one more operand
// after it, a number or a name, and then the end of the statement or a
// separator, the form two_operand_return reads.
const uint16_t returned_two_operands = 1 << 15;
static bool two_operand_text(const char *after_name) {
    const char *q = after_name + 1;
    char op = *after_name;
    if (op != '+' && op != '-' && op != '*' && op != '/') return false;
    if (q[0] == ' ' && q[1] == token_number) q++;
    if (q[0] == token_number) {
        q += 9;
    } else {
        if (!is_letter(*q)) return false;
        while (is_letter(*q) || is_digit(*q)) q++;
    }
    return *q == 0 || *q == ';' || *q == ',';
}

// A name that an operator of the shortcut follows at once at s, scan_pos: the
// shortcut's own look at the text would accept it.
static inline header *returned_name_operator(header *p, const char *s) {
    declined_place &place = declined_slot(s);
    if (place.text == s && place.skips > 0) {
        place.skips--;
    } else if (evaluate_scalar_expression()) {
        return p;
    }
    parse_or();
    resolve_values(p);
    return p;
}

// The general way for values from scan_pos on that start with a name, where
// the shortcut declined or a bracket follows the name.
[[gnu::noinline]] static header *returned_values_general(header *p) {
    parse_or();
    resolve_values(p);
    return p;
}

static header *returned_values(uint16_t *shape);

// Values known to be a lone name: a real variable at its known place is copied
// here, anything else is read the general way.
[[gnu::noinline]] static header *returned_lone_value(uint16_t *shape) {
    const char *s = scan_pos + 1;
    int length;
    header *variable = cached_variable(s, &length);
    if (variable && length == returned_name_length(*shape) && nesting_has_room()) {
        header *value = follow_references(variable);
        if (value->type == T_REAL && ramend - newram >= 40) {
            header *p = entry(newram);
            scan_pos = const_cast<char *>(s) + length;
            memcpy(newram, value, 40);
            newram += 40;
            return p;
        }
    }
    return returned_values(shape);
}

// The values of a return at s that are a name and one more operand, a number
// of function text or another name, under + - * or /, with the end of the
// statement or a separator right after them, both names of real variables
// (or references to them) that the frame keeps at known places: most returns
// of small bodies (x+1). Their value is pushed as the shortcut would push it,
// and scan_pos set where the shortcut would leave it; false, with nothing done,
// for any other form.
static inline bool two_operand_return(const char *s) {
    int length;
    header *variable = cached_variable(s, &length);
    if (!variable) return false;
    const char *after = s + length;
    char op = *after;
    if (op != '+' && op != '-' && op != '*' && op != '/') return false;
    variable = follow_references(variable);
    if (variable->type != T_REAL) return false;
    double y;
    const char *end;
    if (!known_second_operand<true>(after + 1, &y, &end)) return false;
    if ((*end != 0 && *end != ';' && *end != ',') || ramend - newram < 40) return false;
    write_unnamed_real(entry(newram), combined(op, *real_data(variable), y));  // the room was tested above
    newram += 40;
    scan_pos = const_cast<char *>(end);
    return true;
}

// The values of a return: most are a bare name, a call, or a sum of names and
// numbers, which the one look at the name that starts them tells apart, or the
// shape from an earlier look. A sum known to start with a name goes to the
// shortcut from here, which keeps nothing but the result's place across it, a
// lone real variable is copied, and a call or index known to start the values
// goes to the general way.
// The values of a return whose text has the form two_operand_return reads:
// they go there first, then to the shortcut, as for any name and operator.
[[gnu::noinline]] static header *returned_two_operand_values() {
    header *p = entry(newram);
    const char *s = ++scan_pos;
    declined_place &place = declined_slot(s);
    if (place.text == s && place.skips > 0) {
        place.skips--;
    } else if (two_operand_return(s) || evaluate_scalar_expression()) {
        return p;
    }
    return returned_values_general(p);
}

header *parse_returned_values(uint16_t *shape) {
    if (*shape & returned_two_operands) return returned_two_operand_values();
    if ((*shape & 3) == RETURNED_NAME_OPERATOR) {
        header *p = entry(newram);
        const char *s = ++scan_pos;
        declined_place &place = declined_slot(s);
        if (place.text == s && place.skips > 0) {
            place.skips--;
        } else if (evaluate_scalar_expression()) {
            return p;
        }
        return returned_values_general(p);
    }
    if ((*shape & 3) == RETURNED_LONE_NAME) return returned_lone_value(shape);
    if ((*shape & 3) == RETURNED_NAME_BRACKET) {
        // Mostly a call of a udf known at its place, or a sum of two.
        char *s = ++scan_pos;
        int length;
        header *known = udf_known_at(s, &length);
        if (known && s[length] == '(') return parse_known_call_sum(known, s, length);
        return returned_values_general(entry(newram));
    }
    return returned_values(shape);
}

[[gnu::noinline]] static header *returned_values(uint16_t *shape) {
    header *p = entry(newram);
    char *s = scan_pos;
    if (uint16_t known = *shape) {
        scan_pos = ++s;
        int n = returned_name_length(known);
        switch (known & 3) {
        case RETURNED_LONE_NAME: {
            int length;
            header *variable = cached_variable(s, &length);
            if (variable && length == n) {
                push_lone_variable_value(p, variable, n);
                return p;
            }
            char name[16];
            int32_t hash;
            scan_plain_name_at(s, name, &hash);
            push_lone_name_value(p, name, n, hash);
            return p;
        }
        case RETURNED_NAME_OPERATOR:
            return returned_name_operator(p, s);
        default:
            parse_or();
            resolve_values(p);
            return p;
        }
    }
    // The blank that function text keeps after the return command, before the
    // first value: one blank before anything but a dot is all the blank skip
    // would take.
    bool one_blank = true;
    if (s[0] == ' ' && static_cast<unsigned char>(s[1]) > '.') scan_pos = ++s;  // most values start above the dot
    else if (s[0] == ' ' && s[1] > ' ' && s[1] != '.') scan_pos = ++s;
    else {
        one_blank = false;
        skip_blanks();
        if (error) return p;
        s = scan_pos;
    }
    if (is_letter(s[0])) {
        char name[16];
        int32_t hash;
        int n = scan_plain_name_at(s, name, &hash);
        if (n <= 14) {
            char after = s[n];
            if (after == ';' || after == ',' || after == 0) {
                if (one_blank) *shape = returned_shape(RETURNED_LONE_NAME, n);
                push_lone_name_value(p, name, n, hash);
                return p;
            }
            switch (after) {
            case '(': case '[':
                // A call or an index list, which the shortcut leaves alone.
                if (one_blank) *shape = returned_shape(RETURNED_NAME_BRACKET, n);
                parse_or();
                resolve_values(p);
                return p;
            case '+': case '-': case '*': case '/': case '<': case '>': case '=': case '!':
                if (one_blank)
                    *shape = returned_shape(RETURNED_NAME_OPERATOR, n) | (two_operand_text(s + n) ? returned_two_operands : 0);
                return returned_name_operator(p, s);
            }
        }
    }
    if (*s == '{') return parse_braced_list(true);
    if (plain_scalar_expression()) return p;
    parse_or();
    resolve_values(p);
    return p;
}

static int entries_between(header *first) {
    int n = 0;
    for (char *q = reinterpret_cast<char *>(first); q < newram; q += entry(q)->size) n++;
    return n;
}

// Most arguments are a bare name or a number of function text, which the
// precedence levels would take through every one of them only to push what this
// pushes: the reference to the variable of the name (or to no variable, when the
// name is a builtin or udf that the binding resolves), or the number. Nothing is
// read for any other argument.
static inline argument_shortcut lone_operand_argument() {
    const char *s = scan_pos;
    if (s[0] == token_number) {
        if (!ends_argument(s[9])) return ARGUMENT_OTHER;
        if (nesting_too_deep()) return ARGUMENT_LONE;
        double x;
        memcpy(&x, s + 1, sizeof x);
        scan_pos += 9;
        push_unnamed_real(x);
        return ARGUMENT_LONE;
    }
    if (!is_letter(s[0])) return ARGUMENT_OTHER;
    int n;
    header *variable = cached_variable(s, &n);
    if (variable) {
        // A name whose variable the frame keeps at a known place.
        if (!ends_argument(s[n])) return scalar_argument(s, n, variable);
        if (nesting_too_deep()) return ARGUMENT_LONE;
        scan_pos += n;
        push_reference_to(variable);
        return ARGUMENT_LONE;
    }
    char name[16];
    int32_t hash;
    n = scan_plain_name_at(s, name, &hash);
    if (n > 14) return ARGUMENT_OTHER;
    if (!ends_argument(s[n])) return scalar_argument(s, n, nullptr);
    if (nesting_too_deep()) return ARGUMENT_LONE;
    name[n] = 0;
    scan_pos += n;
    variable = find_variable_at(s, name, n, hash);
    if (variable) push_reference_to(variable);
    else push_reference(nullptr, name);
    return ARGUMENT_LONE;
}

// The body of parse_arguments_from; the caller restores the copy flag on every
// way out.
static int parse_argument_list(int n, int *before_semicolon, bool lone_tried) {
    bool named = false;
    for (;; lone_tried = false) {
        if (!lone_tried && !skip_leading_blanks()) return n;
        // Lone operands first: they are most arguments, and no closing bracket
        // starts one.
        if (argument_shortcut shortcut = lone_tried ? ARGUMENT_OTHER : lone_operand_argument()) {
            // One entry, and no "=" can follow.
            if (error) return n;
            if (shortcut == ARGUMENT_SCALAR) {
                skip_blanks();  // a lone operand ends at its separator
                if (error) return n;
            }
            if (named) {
                report_error(2700, "Illegal parameter after named parameter!\n");
                return n;
            }
            if (++n > 19) {
                report_error(56, "To many arguments!\n");
                return n;
            }
            char c = *scan_pos;
            if (c == ')' || c == ']') {
                scan_pos++;
                return n;
            }
            if (c == ';') *before_semicolon = n;
            else if (c != ',') {
                report_error(19, "Error in arguments!\n");
                return n;
            }
            scan_pos++;
            continue;
        }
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

int parse_arguments_from(int n, int *before_semicolon, bool lone_tried) {
    int saved_copy = copy_submatrices;
    copy_submatrices = 1;
    n = parse_argument_list(n, before_semicolon, lone_tried);
    copy_submatrices = saved_copy;
    return n;
}

int parse_arguments(int *before_semicolon) {
    *before_semicolon = 0;
    return parse_arguments_from(0, before_semicolon, false);
}
