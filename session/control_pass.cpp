// session/control_pass.cpp — one pass of a loop body: its statements, the ends of
// its lines and the words of an if, which every pass meets again at the same places.
#include <cstdint>
#include <cstring>
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "session/control.h"
#include "session/session.h"
#include "session/store.h"
#include "session/udf.h"

// What the words of an if do depends on the text only (where each condition
// ends, where the searches for else and endif stop) and, for a condition "a op b"
// of two names or numbers, on the two reals: the text part is found once for each
// place and kept while udf_text_version stands, the reals come from the places
// that the name cache keeps for the frame.

namespace {

enum quick_compare : unsigned char {
    QUICK_NONE,  // the condition is no comparison of two plain operands
    QUICK_LESS,
    QUICK_LESS_EQUAL,
    QUICK_GREATER,
    QUICK_GREATER_EQUAL,
    QUICK_EQUAL,
    QUICK_NOT_EQUAL
};

// A name of the text (its first character) or, where name is null, a number.
struct quick_operand {
    const char *name;
    double number;
};

// The condition at text, after an if or elseif word.
struct condition_place {
    const char *text;  // null: the slot is free
    unsigned long version;
    quick_compare how;
    bool otherwise_elseif;  // the search for else ended at an elseif's condition
    quick_operand left, right;
    char *branch;          // where the branch starts when the condition holds
    char *otherwise;       // where the search for else ends; null: the text ended first
    char *otherwise_line;  // the line it moved to; null: none
};

// Else and elseif at the command token at: they end a running branch, which goes
// on after the endif.
struct branch_end_place {
    const char *at;  // null: the slot is free
    unsigned long version;
    char *to;  // null: the text ended first
    char *line;
};

const int if_word_slots = 256;
condition_place condition_places[if_word_slots];
branch_end_place branch_end_places[if_word_slots];

inline unsigned if_word_slot(const char *text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return (address ^ (address >> 8)) & (if_word_slots - 1);
}

const char *after_blank_characters(const char *s) {
    while (is_blank(*s)) s++;
    return s;
}

// The separator that run_command_row steps over after a command.
inline char *after_separator(char *s) { return *s == ';' || *s == ',' ? s + 1 : s; }

// An operand as the evaluator's scalar shortcut takes it in a comparison: a
// number of function text without the imaginary suffix, or a name of at most 14
// characters; s stepped over it and the blanks after it.
bool read_quick_operand(const char *&s, quick_operand &operand) {
    s = after_blank_characters(s);
    if (*s == token_number) {
        operand.name = nullptr;
        memcpy(&operand.number, s + 1, sizeof operand.number);
        s += 9;
        if (*s == 'i') return false;
    } else if (is_letter(*s)) {
        char name[16];
        int32_t hash;
        int length = scan_plain_name_at(s, name, &hash);
        if (length > 14) return false;
        operand.name = s;
        operand.number = 0;
        s += length;
    } else {
        return false;
    }
    s = after_blank_characters(s);
    return true;
}

// The comparison operators of two reals whose value depends on nothing but the
// two (not ~=, which takes epsilon, nor << and <<=).
quick_compare read_quick_compare(const char *&s) {
    quick_compare how = QUICK_NONE;
    int length = 2;
    switch (s[0]) {
    case '<':
        if (s[1] == '=') how = QUICK_LESS_EQUAL;
        else if (s[1] == '>') how = QUICK_NOT_EQUAL;
        else if (s[1] != '<') how = QUICK_LESS, length = 1;
        break;
    case '>':
        if (s[1] == '=') how = QUICK_GREATER_EQUAL;
        else how = QUICK_GREATER, length = 1;
        break;
    case '=':
        if (s[1] == '=') how = QUICK_EQUAL;
        break;
    case '!':
        if (s[1] == '=') how = QUICK_NOT_EQUAL;
        break;
    }
    if (how != QUICK_NONE) s += length;
    return how;
}

// Reads the condition at text once: its form, and where each outcome continues.
// The statements there start after their blanks, which the pass would step over.
// Text elsewhere (a string being evaluated) changes under the same address, and
// is not kept.
[[gnu::noinline]] void fill_condition_place(condition_place &place, const char *text) {
    place.version = udf_text_version;
    place.how = QUICK_NONE;
    place.otherwise = nullptr;
    bool in_udf_text = text >= ramstart && text < udftop;
    place.text = in_udf_text ? text : nullptr;
    if (!in_udf_text) return;
    const char *s = text;
    if (!read_quick_operand(s, place.left)) return;
    quick_compare how = read_quick_compare(s);
    if (how == QUICK_NONE || !read_quick_operand(s, place.right)) return;
    // Where the condition ends the statement; anything else is the evaluator's.
    if (*s != ';' && *s != ',' && *s != 0) return;
    char *end = const_cast<char *>(s);
    place.branch = const_cast<char *>(after_blank_characters(after_separator(end)));
    int elseif = 0;
    if (find_else_from(end, &place.otherwise, &place.otherwise_line, &elseif)) {
        place.otherwise_elseif = elseif;
        if (!elseif) place.otherwise = const_cast<char *>(after_blank_characters(after_separator(place.otherwise)));
    } else {
        place.otherwise = nullptr;
    }
    place.how = how;
}

[[gnu::noinline]] void fill_branch_end_place(branch_end_place &place, const char *at) {
    bool in_udf_text = at >= ramstart && at < udftop;
    place.at = in_udf_text ? at : nullptr;
    place.version = udf_text_version;
    char *to = nullptr;
    place.line = nullptr;
    place.to = in_udf_text && find_endif_from(at + 5, &to, &place.line)
                   ? const_cast<char *>(after_blank_characters(after_separator(to)))
                   : nullptr;
}

// The real of an operand, when it is a number or the name cache knows the
// variable of the name in this frame and that holds a real.
template <bool careful> [[gnu::always_inline]] inline bool quick_operand_value(const quick_operand &operand, double *x) {
    if (!operand.name) {
        *x = operand.number;
        return true;
    }
    const name_place &place = name_slot(operand.name);
    if (place.text != operand.name || place.frame != frame_serial) return false;
    if (careful && name_cache_checked) check_name_place(place);
    header *variable = entry(startlocal + place.offset);
    if (variable->type != T_REAL) return false;
    *x = *real_data(variable);
    return true;
}

// Whether the condition holds, 1 or 0 as the comparison operators give it (every
// comparison with a NaN is false but "not equal"); -1 when it takes the evaluator.
template <bool careful> [[gnu::always_inline]] inline int quick_condition(const condition_place &place) {
    double x, y;
    if (place.how == QUICK_NONE || !quick_operand_value<careful>(place.left, &x) ||
        !quick_operand_value<careful>(place.right, &y))
        return -1;
    switch (place.how) {
    case QUICK_LESS: return x < y;
    case QUICK_LESS_EQUAL: return x <= y;
    case QUICK_GREATER: return x > y;
    case QUICK_GREATER_EQUAL: return x >= y;
    case QUICK_EQUAL: return x == y;
    default: return x != y;
    }
}

// What the statement step does before a statement that cannot fail.
[[gnu::always_inline]] inline void start_quick_statement() {
    quit_flag = 0;
    error_shown = 0;
}

// ... and after it, for the command of code, but for the check after each
// statement, which run_pass makes.
[[gnu::always_inline]] inline void finish_quick_command(int code) {
    command_code = code;
    newram = endlocal;
}

// A statement that ran its quick way; the pass goes on at scan_pos.
const int RAN_QUICKLY = -2;

// The conditions of an if from the one at text on, the first one where started
// is false: careful, they read the places that are not known yet and check the
// name cache against the full lookup; else they leave both to the careful way,
// so that the common way calls nothing and keeps nothing in registers. -1 with
// nothing done where the first condition takes the evaluator; where a later one
// does, command_if runs the rest as it would have. RAN_QUICKLY, or the code of
// the statement, 0 after an error.
template <bool careful> int conditions_from(const char *text, bool started);
[[gnu::noinline]] int run_word_slowly(char *s, int code, int32_t row);

// The if word is at s, of row; the common way hands the whole word to the careful
// way where it would not run it itself.
template <bool careful>
[[gnu::always_inline]] inline int conditions_inline(const char *text, bool started, char *s, int32_t row) {
    for (;;) {
        const condition_place *place = &condition_places[if_word_slot(text)];
        if (place->text != text || place->version != udf_text_version) {
            if (!careful) return started ? conditions_from<true>(text, started) : run_word_slowly(s, code_if, row);
            fill_condition_place(condition_places[if_word_slot(text)], text);
        }
        int holds = quick_condition<careful>(*place);
        if (holds < 0 || (!holds && !place->otherwise)) {
            if (!started) return careful ? -1 : run_word_slowly(s, code_if, row);
            if (!careful) return conditions_from<true>(text, started);
            scan_pos = const_cast<char *>(text);
            command_if();
            command_code = code_if;
            if (error) return fail_command_statement();
            scan_pos = after_separator(scan_pos);
            newram = endlocal;
            restore_finish();  // the condition may call a udf that restores
            return code_if;
        }
        if (!started) {
            start_quick_statement();
            started = true;
        }
        if (holds) {
            scan_pos = place->branch;
            finish_quick_command(code_if);
            return RAN_QUICKLY;
        }
        if (place->otherwise_line) udf_line = place->otherwise_line;
        if (!place->otherwise_elseif) {
            scan_pos = place->otherwise;
            finish_quick_command(code_if);
            return RAN_QUICKLY;
        }
        text = place->otherwise;
    }
}

template <bool careful> [[gnu::noinline]] int conditions_from(const char *text, bool started) {
    return conditions_inline<careful>(text, started, nullptr, 0);
}

// Else or elseif at the command token s, met at the end of a running branch.
template <bool careful> [[gnu::always_inline]] inline int branch_end_inline(char *s, int code, int32_t row) {
    const branch_end_place *place = &branch_end_places[if_word_slot(s)];
    if (place->at != s || place->version != udf_text_version) {
        if (!careful) return run_word_slowly(s, code, row);
        fill_branch_end_place(branch_end_places[if_word_slot(s)], s);
    }
    if (!place->to) return careful ? -1 : run_word_slowly(s, code, row);
    start_quick_statement();
    scan_pos = place->to;
    if (place->line) udf_line = place->line;
    finish_quick_command(code);
    return RAN_QUICKLY;
}


// The if word of code at the command token s: RAN_QUICKLY, the code of the
// statement, or -1 with nothing done.
template <bool careful> [[gnu::always_inline]] inline int if_word(char *s, int code, int32_t row) {
    if (code == code_if) {
        // The room the shortcut would ask for its value: full memory is the evaluator's.
        if (ramend - newram < 40) return careful ? -1 : run_word_slowly(s, code, row);
        return conditions_inline<careful>(s + 5, false, s, row);
    }
    if (code != code_endif) return branch_end_inline<careful>(s, code, row);
    start_quick_statement();
    scan_pos = after_separator(s + 5);
    finish_quick_command(code_endif);
    return RAN_QUICKLY;
}

// The words of an if as do_udf_statement runs them, for the loop that meets them
// in every pass; none of them runs statements itself. -1, with nothing done,
// where the check after each statement has to run.
[[gnu::noinline]] int run_if_word(int row) {
    if (statement_done_hook) return -1;
    quit_flag = 0;
    error = 0;
    error_shown = 0;
    scan_pos += 5;
    run_command_row(row);
    if (error) return fail_command_statement();
    newram = endlocal;
    restore_finish();  // the condition may call a udf that restores
    return command_code;
}

// The zero that ends a stored line at s, where the line after it has a
// statement: what the statement step and next_line do there, when nothing is
// traced and the text is the running udf's. False with nothing done otherwise.
[[gnu::always_inline]] inline bool step_over_line_end(char *s) {
    char *next = s + 1;
    if (trace_mode > 0 || *next == token_end || (string_input && (s < ramstart || s >= udftop))) return false;
    start_quick_statement();
    udf_line = next;
    return true;
}

// The command token at s in a pass: the end of the loop, recorded for the next
// passes, the words of an if, and every other command through the statement step.
// RAN_QUICKLY, or the statement's code.
[[gnu::noinline]] int run_word_slowly(char *s, int code, int32_t row) {
    if (code >= code_if && code <= code_elseif && code != code_repeat && nesting_has_room()) {
        if (trace_mode <= 0) {
            int done = if_word<true>(s, code, row);
            if (done != -1) return done;
        }
        int done = run_if_word(row);
        if (done >= 0) return done;
    }
    return do_udf_statement();
}

[[gnu::noinline]] int run_word_in_pass(char *s, loop_end *known_end, char *start) {
    scan_pos = s;
    int32_t row;
    memcpy(&row, s + 1, 4);
    if (row < 0 || row >= command_count) return do_udf_statement();
    int code = command_table[row].code;
    if (code == code_end) {
        // End has no effect but its code.
        known_end->at = start;
        known_end->after = scan_pos = after_separator(s + 5);
        known_end->version = udf_text_version;
        command_code = code_end;
        return code_end;
    }
    // The nesting guard's test, on the frame's own address: a local's address
    // taken would keep the calls below from being jumps.
    bool room = static_cast<char *>(__builtin_frame_address(0)) >= stack_floor;
    if (code < code_if || code > code_elseif || code == code_repeat || !room || trace_mode > 0 || name_cache_checked)
        return run_word_slowly(s, code, row);
    return if_word<false>(s, code, row);
}

}  // namespace

int run_pass(loop_end *known_end) {
    // Within the pass a statement's error ends it below; an error can stand here
    // only when the statement that ended the last pass failed after its end.
    if (error) return 0;
    // start: where the statement began, its blanks included.
    char *s = scan_pos, *start = s;
    for (;;) {
        // Where the end was met before it is there again: the same text.
        if (s == known_end->at && known_end->version == udf_text_version) {
            scan_pos = known_end->after;
            command_code = code_end;
            return code_end;
        }
        unsigned char first = *s;
        int code;
        if (first > ' ') {
            scan_pos = s;
            code = do_udf_statement();
        } else if (first == ' ' || first == '\t') {
            // Loops run in stored udf text only, where an error context shows
            // the line, not a column: the blanks before a statement are stepped
            // over here.
            s++;
            continue;
        } else if (first == token_command) {
            code = run_word_in_pass(s, known_end, start);
            if (code == RAN_QUICKLY) {
                if (statement_done_hook) statement_done_hook();
                s = start = scan_pos;
                continue;
            }
        } else if (first == 0 && step_over_line_end(s)) {
            start = ++s;
            continue;
        } else if (first == token_end) {
            scan_pos = s;
            report_error(401, "%s", known_end->missing);
            return 0;
        } else {
            scan_pos = s;
            code = do_udf_statement();
        }
        if (run_state == 1) {
            if (code == code_end) return code_end;
            if (code == code_return) return 0;
            if (code == code_break) {
                skip_to_end();
                return 0;
            }
            if (error) return 0;
            s = start = scan_pos;
            continue;
        }
        if (run_state == 0) {
            // The body ran into the end of the udf: the loop has no end.
            if (!error) report_error(401, "%s", known_end->missing);
            run_state = 1;
        }
        return 0;
    }
}
