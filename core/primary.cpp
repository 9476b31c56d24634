// core/primary.cpp — the tightest precedence levels: numbers, strings, names and
// calls, brackets, literals, unary signs, the postfix transpose and the power.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include "core/evaluator.h"
#include "core/index.h"
#include "core/interval.h"
#include "core/matrix_ops.h"
#include "core/name_cache.h"
#include "core/operators.h"
#include "core/values.h"
#include "session/builtins.h"
#include "session/session.h"
#include "session/udf.h"

// The machine stack is the evaluator's recursion stack; deep nesting of brackets,
// powers or calls must end with an error, not with a crash. The floor is set at
// the first check, a safe distance above the end of the stack the process may
// grow to; until then it lies above every address, so the first check fails.
char *stack_floor = reinterpret_cast<char *>(~static_cast<uintptr_t>(0));
static bool stack_floor_set;

static void set_stack_floor(char *here) {
    struct rlimit limit;
    long budget = 8L << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        budget = static_cast<long>(limit.rlim_cur);
    if (budget > (64L << 20)) budget = 64L << 20;
    // Room for the library calls made at the deepest level, and for the stack
    // that was in use before the first expression.
    budget -= budget / 4 > (2L << 20) ? (2L << 20) : budget / 4;
    stack_floor = here - budget;
    stack_floor_set = true;
}

bool nesting_too_deep_slowly() {
    char here;
    if (!stack_floor_set) {
        set_stack_floor(&here);
        if (&here >= stack_floor) return false;
    }
    report_error(106, "Expression too deeply nested!\n");
    return true;
}

// A decimal number at scan_pos: digits, a decimal point, an exponent.
static double scan_number() {
    // The library conversion also reads hexadecimal forms, which the language does
    // not have: "0x10" is the number 0 followed by the name x10.
    if (scan_pos[0] == '0' && (scan_pos[1] == 'x' || scan_pos[1] == 'X')) {
        scan_pos++;
        return 0;
    }
    char *end;
    double x = strtod(scan_pos, &end);
    scan_pos = end;
    return x;
}

// A number, real or with the imaginary suffix.
static void push_number(double x) {
    if (*scan_pos == 'i') {
        scan_pos++;
        push_complex(0, x, "");
    } else {
        push_unnamed_real(x);
    }
}

// A string between double quotes, or between pairs of single quotes; there is no
// escape character.
static void push_quoted() {
    const char *quote = *scan_pos == '"' ? "\"" : "''";
    size_t quote_length = strlen(quote);
    const char *start = scan_pos += quote_length;
    const char *end = strstr(start, quote);
    if (!end) {
        scan_pos += strlen(scan_pos);
        report_error(1, "%s missing\n", quote);
        return;
    }
    scan_pos = const_cast<char *>(end + quote_length);
    push_string(start, end - start, "");
}

// ~a~ or ~a,b~ after the opening tilde.
static void parse_interval_literal(header *p) {
    parse_values();
    if (error || !keep_first_value(p)) return;
    skip_blanks();
    if (error) return;
    if (*scan_pos == '~') {
        scan_pos++;
        interval_around(p);
        return;
    }
    if (*scan_pos != ',') {
        error = 1;
        return;
    }
    scan_pos++;
    header *upper = parse_values();
    if (error || !keep_first_value(upper)) return;
    skip_blanks();
    if (error) return;
    if (*scan_pos != '~') {
        error = 1;
        return;
    }
    scan_pos++;
    builtin_interval(p);
}

// A plain name of at most 14 letters and digits is copied here and its hash
// taken on the way; anything else (too long, quoted) goes through the shared name
// scanner and its messages. Returns the name's hash.
static int32_t scan_plain_name(char *name) {
    int n = 0;
    int32_t hash = 0;
    for (; n < 15; n++) {
        char c = scan_pos[n];
        if (!is_letter(c) && !is_digit(c) && (n != 0 || c != '_')) break;
        name[n] = c;
        hash ^= static_cast<int32_t>(static_cast<signed char>(c));
    }
    if (n == 0 || n > 14) {
        scan_name(name, 16);
        return name_hash(name);
    }
    name[n] = 0;
    scan_pos += n;
    return hash;
}

// What follows the arguments (n of them, before_semicolon before a ";") or the
// blanks after a name that starts at start and ends at after_name, when the
// bracket is '(' or '[' or 0 (no arguments). Returns false when no transpose or
// power may follow.
static inline bool name_after_arguments(header *p, const char *name, int32_t hash, char *start, char *after_name,
                                        char bracket, int n, int before_semicolon) {
    if (name[0] == '_') {
        if (bracket != '(' || !call_builtin(name + 1, n, p)) {
            if (!error)
                report_error(1, "%s no function or variable, or wrong argument number!\n", name);
        }
        return false;
    }
    if (bracket == '(') {
        header *udf = find_udf_at(start, name, static_cast<int>(after_name - start));
        if (udf) {
            call_udf(udf, p, n, before_semicolon);
            // Most calls are followed at once by a separator or an operator,
            // where no transpose or power can start: the tests for them are
            // left out then.
            char c = *scan_pos;
            return c == '\'' || c == '^' || c == '*' || c == '.' || c <= ' ';
        }
    }
    // The arguments may have moved the frame: the cache is asked again.
    int name_length = static_cast<int>(after_name - start);
    header *variable = name_length <= 14 ? find_variable_at(start, name, name_length, hash)
                                         : find_variable_with_hash(name, hash);
    if (bracket) {
        if (variable) {
            index_variable(n, variable, p);
        } else if (bracket == '[') {
            report_error(24, "%s no variable!\n", name);
        } else if (!call_builtin(name, n, p) && !error) {
            report_error(24, "%s no function or variable, or wrong argument number!\n", name);
        }
        return true;
    }
    if (variable) push_reference_to(variable);
    else push_reference(nullptr, name);
    // A blank after a bare name keeps a following quote from being a transpose.
    return scan_pos == after_name || *scan_pos != '\'';
}

// The call of a known udf whose arguments changed the udf area: the name is read
// again from the text, which stays where it is while a udf runs, and what follows
// it takes the general way.
[[gnu::noinline]] static bool known_udf_moved(header *p, char *start, int length, int n, int before_semicolon) {
    char *after_arguments = scan_pos;
    scan_pos = start;
    char name[16];
    int32_t hash = scan_plain_name(name);
    scan_pos = after_arguments;
    return name_after_arguments(p, name, hash, start, start + length, '(', n, before_semicolon);
}

// The call of a udf found at this place before, whose name of length characters
// a bracket follows at once: the name need not be read. Most arguments are names
// whose variables the frame keeps at known places, numbers of function text and
// sums of those, each followed by "," or ")": those are pushed here as the
// general list pushes its lone operands, without the copy flag that only the
// other arguments read, and without a nesting check of their own, as none goes
// deeper than the call. The first argument of another kind goes with the rest to
// the general list; only that one can change the udf area, and with it the udf.
[[gnu::always_inline]] static inline bool call_known_udf(header *p, header *known, char *start, int length) {
    char *s = start + length + 1;
    int n = 0, before_semicolon = 0;
    bool lone_tried;
    for (;;) {
        // One blank before anything but a dot (the blank after a comma, or the
        // one that aligns a number) is all the blank skip would take.
        if (s[0] == ' ' && (s[1] == token_number || (s[1] > ' ' && s[1] != '.'))) s++;
        lone_tried = false;  // the general list looks at the argument at s afresh
        char *after;
        if (s[0] == token_number) {
            after = s + 9;
            if (!ends_argument(*after) || ramend - newram < 40) break;
            double x;
            memcpy(&x, s + 1, sizeof x);
            write_unnamed_real(entry(newram), x);  // the room was tested above
            newram += 40;
        } else {
            int name_length;
            header *variable = cached_variable(s, &name_length);
            if (!variable) break;
            after = s + name_length;
            if (!ends_argument(*after)) {
                // What lone_operand_argument does for it; the general list
                // goes on after that look when it takes nothing.
                scan_pos = s;
                lone_tried = true;
                argument_shortcut shortcut = scalar_argument(s, name_length, variable);
                if (!shortcut) break;
                if (shortcut == ARGUMENT_SCALAR) {
                    if (error) return false;
                    skip_blanks();  // a sum ends at its separator
                    if (error) return false;
                }
                after = scan_pos;
            } else {
                if (ramend - newram < 40) break;
                push_reference_to(variable);
            }
        }
        if (++n > 19) {
            scan_pos = after;
            report_error(56, "To many arguments!\n");
            return false;
        }
        char c = *after;
        s = after + 1;
        if (c == ')' || c == ']') {
            scan_pos = s;
            call_udf(known, p, n, before_semicolon);
            c = *scan_pos;
            return c == '\'' || c == '^' || c == '*' || c == '.' || c <= ' ';
        }
        if (c == ';') {
            before_semicolon = n;
        } else if (c != ',') {
            scan_pos = after;
            report_error(19, "Error in arguments!\n");
            return false;
        }
    }
    if (!lone_tried) scan_pos = s;
    unsigned long known_version = udf_text_version;
    int m = before_semicolon;
    n = parse_arguments_from(n, &m, lone_tried);
    if (error) return false;
    if (__builtin_expect(udf_text_version != known_version, 0)) return known_udf_moved(p, start, length, n, m);
    call_udf(known, p, n, m);
    char c = *scan_pos;
    return c == '\'' || c == '^' || c == '*' || c == '.' || c <= ' ';
}

// The same where an operator or a prefix before the name led to the call, which
// is seldom: out of line, as the inline copy is kept for parse_known_call.
[[gnu::noinline]] static bool call_known_udf_after_operator(header *p, header *known, char *start, int length) {
    return call_known_udf(p, known, start, length);
}

// A name and what follows it. Returns false when no transpose or power may follow.
static bool parse_name(header *p) {
    char *start = scan_pos;
    int cached_length;
    header *cached = cached_variable(start, &cached_length);
    if (cached) {
        // A bare name that the cache knows: what follows it decides, as below.
        char *q = start + cached_length;
        while (is_blank(*q)) q++;
        if (*q != '{' && *q != '(' && *q != '[' && (q[0] != '.' || q[1] != '.')) {
            scan_pos = q;
            push_reference_to(cached);
            return q == start + cached_length || *q != '\'';
        }
    }
    int length;
    header *known = udf_known_at(start, &length);
    if (known && start[length] == '(') return call_known_udf_after_operator(p, known, start, length);
    char name[16];
    int32_t hash = scan_plain_name(name);
    if (error) return false;
    char *after_name = scan_pos;
    skip_blanks();
    if (error) return false;
    char bracket = *scan_pos;
    if (bracket == '{') {
        scan_pos++;
        header *position = parse_expression();
        if (error) return false;
        skip_blanks();
        if (error) return false;
        if (*scan_pos != '}') {
            report_error(1010, "} missing!\n");
            return false;
        }
        scan_pos++;
        index_element(name, position);
        return true;
    }
    int n = 0, before_semicolon = 0;
    if (bracket == '(' || bracket == '[') {
        scan_pos++;
        n = parse_arguments(&before_semicolon);
        if (error) return false;
    } else {
        bracket = 0;
    }
    return name_after_arguments(p, name, hash, start, after_name, bracket, n, before_semicolon);
}

// The value at scan_pos without its postfix transpose or power. Returns false when
// none of these may follow.
static bool parse_operand(header *p) {
    const char *s = scan_pos;
    // Names and the numbers of function text first: they are the common operands.
    if (is_letter(s[0]) || s[0] == '_') {
        return parse_name(p);
    } else if (s[0] == token_number) {
        double x;
        memcpy(&x, s + 1, sizeof x);
        scan_pos += 9;
        push_number(x);
    } else if ((s[0] >= '0' && s[0] <= '9') || (s[0] == '.' && s[1] >= '0' && s[1] <= '9')) {
        push_number(scan_number());
    } else if (s[0] == token_command) {
        report_error(4000, "Command name used as variable!\n");
    } else if (s[0] == '#' && s[1] != '#') {
        scan_pos++;
        if (!call_builtin("index", 0, p) && !error)
            report_error(24, "%s no function or variable, or wrong argument number!\n", "index");
    } else if (s[0] == '+') {
        scan_pos++;
        parse_primary();
    } else if (s[0] == '-') {
        scan_pos++;
        parse_primary();
        if (!error && value_pushed(p)) operator_negate(p);
    } else if (s[0] == '(') {
        scan_pos++;
        parse_expression();
        if (error) return false;
        skip_blanks();
        if (error) return false;
        if (*scan_pos != ')') {
            report_error(5, "Closing bracket ) missing!\n");
            return false;
        }
        scan_pos++;
        if (!keep_first_value(p)) return false;
    } else if (s[0] == '[') {
        scan_pos++;
        parse_matrix();
    } else if (s[0] == '~' && s[1] != '=') {
        scan_pos++;
        parse_interval_literal(p);
    } else if (s[0] == '"' || (s[0] == '\'' && s[1] == '\'')) {
        push_quoted();
    } else {
        error = 1;
    }
    return true;
}

// The postfix transpose and power after the operand at p, for which
// parse_operand allowed them.
static inline void parse_postfix(header *p) {
    // An operand without a value (args() with nothing to pass on) takes no postfix.
    if (reinterpret_cast<char *>(p) >= newram) {
        bool transpose = *scan_pos == '\'' && scan_pos[1] != '\'';
        skip_blanks();
        if (!error && (transpose || scan_pos[0] == '^' || (scan_pos[0] == '*' && scan_pos[1] == '*')))
            missing_value();
        return;
    }
    if (*scan_pos == '\'') {
        scan_pos++;
        transpose_value(p);
        return;
    }
    skip_blanks();
    if (error) return;
    if (scan_pos[0] == '^' || (scan_pos[0] == '*' && scan_pos[1] == '*')) {
        scan_pos += scan_pos[0] == '^' ? 1 : 2;
        if (!keep_first_value(p)) return;
        parse_primary();
        if (!error) operator_power(p);
    }
}

header *parse_primary() {
    header *p = entry(newram);
    if (nesting_too_deep()) return p;
    skip_blanks();
    if (error) return p;
    bool postfix_allowed = parse_operand(p);
    if (error || !postfix_allowed) return p;
    parse_postfix(p);
    return p;
}

// parse_known_call, and with plain_values what parse_element_values makes of the
// value list that starts with the call.
template <bool plain_values>
[[gnu::always_inline]] static inline header *known_call(header *known, char *start, int length) {
    header *p = entry(newram);
    if (nesting_too_deep()) return p;
    bool postfix_allowed = call_known_udf(p, known, start, length);
    if (error) return p;
    if (postfix_allowed) parse_postfix(p);
    if (!plain_values) return p;
    if (error) return p;
    char c = *scan_pos;
    // Where a separator follows the call, nothing more of parse_or applies,
    // and a call mostly gives one real, which is plain already.
    if (c == ',' || c == ';' || c == ')' || c == 0) {
        if (p->type == T_REAL && entry_end(p) == newram) return p;
    } else {
        parse_or_after_primary(p);
    }
    resolve_values_in_place(p);
    return p;
}

header *parse_known_call(header *known, char *start, int length) { return known_call<false>(known, start, length); }

header *parse_known_call_values(header *known, char *start, int length) {
    return known_call<true>(known, start, length);
}
