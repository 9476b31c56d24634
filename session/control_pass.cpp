// session/control_pass.cpp — one pass of a loop body: its statements, the ends of
// its lines and the words of an if, which every pass meets again at the same places.
#include <cstdint>
#include <cstring>
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "frontend/frontend.h"
#include "session/assign_run.h"
#include "session/control.h"
#include "session/session.h"
#include "session/statement_in_pass.h"
#include "session/store.h"
#include "session/udf.h"

// What the words of an if do depends on the text only (where each condition
// ends, where the searches for else and endif stop) and, for a condition "a op b"
// of two names or numbers, on the two reals: the text part is found once for each
// place and kept while udf_text_version stands, the reals come from the places
// that the name cache keeps for the frame.

namespace {

// A name of the text (its first character) and the name cache's slot for it,
// or, where name is null, a number.
struct quick_operand {
    const char *name;
    const name_place *slot;
    double number;
};

// A word of an if at its command token, as a pass meets it. A slot's place in
// the table is one shift away.
struct alignas(128) word_place {
    const char *at;  // the command token; null: the slot is free
    unsigned long version;
    int code;  // code_if, code_elseif, code_else or code_endif; 0 for every other command
    // Else and elseif end a running branch, endif ends the if: the pass goes on
    // at to (null: the text ends first), moving to line where that is not null.
    char *to;
    char *line;
    // If and elseif have a condition: its form (QUICK_NONE: the evaluator's), where
    // the branch starts when it holds, where the search for else ends when not.
    quick_compare how;
    bool otherwise_elseif;  // the search ended at an elseif: otherwise is its token
    quick_operand left, right;
    char *branch;
    char *branch_line;  // the line it moved to; null: none
    char *otherwise;  // null: the text ends first
    char *otherwise_line;
};

const int word_slots = 256;
word_place word_places[word_slots];

// The words of one loop lie a few bytes apart: the low bits of the address tell
// them apart.
inline word_place &word_slot(const char *token) {
    return word_places[reinterpret_cast<uintptr_t>(token) & (word_slots - 1)];
}

// Where the statement after a command at s starts: after the separator, the
// blanks, and the ends of lines that the pass would step over, where *line is
// set to the start of the last line entered. The end of the text stays the
// pass's: it reports the missing end there.
char *next_statement(char *s, char **line) {
    s = after_blanks(after_separator(s));
    while (*s == 0 && s[1] != token_end) {
        *line = s + 1;
        s = after_blanks(s + 1);
    }
    return s;
}

// An operand as the evaluator's scalar shortcut takes it in a comparison: a
// number of function text without the imaginary suffix, or a name of at most 14
// characters; s stepped over it and the blanks after it.
bool read_quick_operand(const char *&s, quick_operand &operand) {
    s = after_blanks(s);
    if (*s == token_number) {
        operand.name = nullptr;
        operand.slot = nullptr;
        memcpy(&operand.number, s + 1, sizeof operand.number);
        s += 9;
        if (*s == 'i') return false;
    } else if (is_letter(*s)) {
        char name[16];
        int32_t hash;
        int length = scan_plain_name_at(s, name, &hash);
        if (length > 14) return false;
        operand.name = s;
        operand.slot = &name_slot(s);
        operand.number = 0;
        s += length;
    } else {
        return false;
    }
    s = after_blanks(s);
    return true;
}

}  // namespace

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

namespace {

// The condition at text of the word at place.
void fill_condition(word_place &place, const char *text) {
    const char *s = text;
    if (!read_quick_operand(s, place.left)) return;
    quick_compare how = read_quick_compare(s);
    if (how == QUICK_NONE || !read_quick_operand(s, place.right)) return;
    // Where the condition ends the statement; anything else is the evaluator's.
    if (*s != ';' && *s != ',' && *s != 0) return;
    char *end = const_cast<char *>(s);
    place.branch = next_statement(end, &place.branch_line);
    int elseif = 0;
    char *found;
    if (!find_else_from(end, &found, &place.otherwise_line, &elseif)) return;
    place.otherwise_elseif = elseif;
    place.otherwise = elseif ? found - 5 : next_statement(found, &place.otherwise_line);
    // x > y is y < x, and x >= y is y <= x, NaN or not: the test below has two
    // forms less.
    if (how == QUICK_GREATER || how == QUICK_GREATER_EQUAL) {
        quick_operand left = place.left;
        place.left = place.right;
        place.right = left;
        how = how == QUICK_GREATER ? QUICK_LESS : QUICK_LESS_EQUAL;
    }
    place.how = how;
}

// Reads the word at the command token once: what it is and where each of its
// outcomes continues. Text elsewhere than in the udf area (a string being
// evaluated) changes under the same address, and is not kept.
[[gnu::noinline]] void fill_word_place(word_place &place, const char *token) {
    bool in_udf_text = token >= ramstart && token < udftop;
    place = word_place{};
    place.at = in_udf_text ? token : nullptr;
    place.version = udf_text_version;
    if (!in_udf_text) return;
    int32_t row;
    memcpy(&row, token + 1, 4);
    if (row < 0 || row >= command_count) return;
    int code = command_table[row].code;
    if (code < code_if || code > code_elseif || code == code_repeat) return;
    place.code = code;
    char *after_word = const_cast<char *>(token) + 5;
    if (code == code_endif) {
        place.to = next_statement(after_word, &place.line);
    } else if (code != code_if) {
        char *found;
        if (find_endif_from(after_word, &found, &place.line)) place.to = next_statement(found, &place.line);
    }
    if (code == code_if || code == code_elseif) fill_condition(place, after_word);
}

// The real of an operand, when it is a number or the name cache knows the
// variable of the name in this frame and that holds a real.
template <bool careful>
[[gnu::always_inline]] inline bool quick_operand_value(const quick_operand &operand, double *x) {
    if (!operand.name) {
        *x = operand.number;
        return true;
    }
    const name_place &place = *operand.slot;
    if (place.text != operand.name || place.frame != frame_serial) return false;
    if (careful && name_cache_checked) check_name_place(place);
    header *variable = entry(startlocal + place.offset);
    if (variable->type != T_REAL) return false;
    *x = *real_data(variable);
    return true;
}

// Whether the condition holds, 1 or 0 as the comparison operators give it (every
// comparison with a NaN is false but "not equal"); -1 when it takes the evaluator.
template <bool careful> [[gnu::always_inline]] inline int quick_condition(const word_place &place) {
    double x, y;
    if (place.how == QUICK_NONE || !quick_operand_value<careful>(place.left, &x) ||
        !quick_operand_value<careful>(place.right, &y))
        return -1;
    if (place.how == QUICK_LESS) return x < y;
    if (place.how == QUICK_LESS_EQUAL) return x <= y;
    if (place.how == QUICK_EQUAL) return x == y;
    return x != y;
}

// What the statement step does before a statement that cannot fail.
[[gnu::always_inline]] inline void start_quick_statement() {
    quit_flag = 0;
    error_shown = 0;
}

// ... and after it, for the command of code; the check after each statement
// is made by the careful way, the only one that runs while there is one.
[[gnu::always_inline]] inline void finish_quick_command(int code) {
    command_code = code;
    newram = endlocal;
}

// A statement that ran its quick way; the pass goes on at scan_pos.
const int RAN_QUICKLY = statements_in_place;

// Goes where the condition of the word at place sent the pass, holds 1 or 0: to
// its branch, or past it where no elseif follows. False, with only the line
// noted, where the condition of an elseif comes next.
[[gnu::always_inline]] inline bool took_branch(const word_place &place, int holds) {
    if (holds) {
        scan_pos = place.branch;
        if (place.branch_line) udf_line = place.branch_line;
        finish_quick_command(code_if);
        return true;
    }
    if (place.otherwise_line) udf_line = place.otherwise_line;
    if (place.otherwise_elseif) return false;
    scan_pos = place.otherwise;
    finish_quick_command(code_if);
    return true;
}
[[gnu::noinline]] int run_word_slowly(char *s, loop_end *known_end, char *start);

// Where the common way finds what only the careful way does, it gives the whole
// word at s to that way, in a jump; the careful way itself returns -1 with
// nothing done.
template <bool careful>
[[gnu::always_inline]] inline int not_quickly(char *s, loop_end *known_end, char *start) {
    return careful ? -1 : run_word_slowly(s, known_end, start);
}

// The conditions of an if from the one of the word at token on, the if's own
// where started is false: careful, they read the words that are not known yet
// and check the name cache against the full lookup; else they leave both to the
// careful way, so that the common way calls nothing and keeps nothing in
// registers. not_quickly where the if's condition takes the evaluator; where a
// later one does, command_if runs the rest as it would have. RAN_QUICKLY, or the
// code of the statement, 0 after an error. The if is the command token s, and
// known_end and start are the pass's, for the careful way.
template <bool careful> [[gnu::noinline]] int conditions_from(const char *token);
template <bool careful> [[gnu::noinline]] int elseif_conditions(const char *token);

template <bool careful>
[[gnu::always_inline]] inline int run_conditions(const char *token, bool started, char *s, loop_end *known_end,
                                                 char *start) {
    for (;;) {
        word_place *place = &word_slot(token);
        if (place->at != token || place->version != udf_text_version) {
            if (!careful) return started ? conditions_from<true>(token) : not_quickly<careful>(s, known_end, start);
            fill_word_place(*place, token);
        }
        int holds = quick_condition<careful>(*place);
        if (holds < 0 || (!holds && !place->otherwise)) {
            if (!started) return not_quickly<careful>(s, known_end, start);
            if (!careful) return conditions_from<true>(token);
            scan_pos = const_cast<char *>(token) + 5;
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
        if (took_branch(*place, holds)) return RAN_QUICKLY;
        // The conditions of elseif words go on out of line: the common if has
        // none, and its way stays short.
        if (!careful) return elseif_conditions<false>(place->otherwise);
        token = place->otherwise;
    }
}

template <bool careful> [[gnu::noinline]] int conditions_from(const char *token) {
    return run_conditions<careful>(token, true, nullptr, nullptr, nullptr);
}

template <bool careful> [[gnu::noinline]] int elseif_conditions(const char *token) {
    for (;;) {
        const word_place *place = &word_slot(token);
        if (place->at != token || place->version != udf_text_version) return conditions_from<true>(token);
        int holds = quick_condition<careful>(*place);
        if (holds < 0 || (!holds && !place->otherwise)) return conditions_from<true>(token);
        if (took_branch(*place, holds)) return RAN_QUICKLY;
        token = place->otherwise;
    }
}


// The if word at s, whose place is known: RAN_QUICKLY, the code of the
// statement, or not_quickly.
template <bool careful>
[[gnu::always_inline]] inline int known_if_word(const word_place &place, char *s, loop_end *known_end, char *start) {
    if (place.code == code_if) {
        // The room the shortcut would ask for its value: full memory is the evaluator's.
        if (ramend - newram < 40) return not_quickly<careful>(s, known_end, start);
        return run_conditions<careful>(s, false, s, known_end, start);
    }
    if (!place.to) return not_quickly<careful>(s, known_end, start);
    start_quick_statement();
    scan_pos = place.to;
    if (place.line) udf_line = place.line;
    finish_quick_command(place.code);
    return RAN_QUICKLY;
}

// The words of an if as do_udf_statement runs them, for the loop that meets them
// in every pass; none of them runs statements itself. -1, with nothing done,
// where the check after each statement has to run.
[[gnu::noinline]] int run_if_word(int row) {
    if (statement_done_hook) return -1;
    clear_statement_state();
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
int run_word_slowly(char *s, loop_end *known_end, char *start) {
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
    if (code < code_if || code > code_elseif || code == code_repeat || !nesting_has_room()) return do_udf_statement();
    // The pass runs at the same depth of the machine stack every time. The check
    // after each statement is set up before the first statement runs, if at all.
    known_end->words_quick = !name_cache_checked && !statement_done_hook;
    if (trace_mode <= 0) {
        word_place &place = word_slot(s);
        if (place.at != s || place.version != udf_text_version) fill_word_place(place, s);
        int done = known_if_word<true>(place, s, known_end, start);
        if (done != -1) {
            if (statement_done_hook) statement_done_hook();
            return done;
        }
    }
    int done = run_if_word(row);
    if (done >= 0) return done;
    return do_udf_statement();
}

[[gnu::always_inline]] inline int run_word_in_pass(char *s, loop_end *known_end, char *start) {
    const word_place &place = word_slot(s);
    if (place.at != s || place.version != udf_text_version || !known_end->words_quick || trace_mode > 0)
        return run_word_slowly(s, known_end, start);
    return known_if_word<false>(place, s, known_end, start);
}

// The for counter's step after a pass that reached the end, and the way back to
// the start of the body: false when the loop is over, the counter past its last
// value or the user stopping the loop (reported).
[[gnu::always_inline]] inline bool next_for_pass(for_counter *counter) {
    header *entry = counter->entry;
    if (__builtin_expect(counter->layout != frame_layout_version || name_cache_checked, 0))
        entry = for_counter_again(counter);
    double value = entry ? *real_data(entry) : counter->value;  // the body may have assigned a real
    double before = value;
    value += counter->step;
    if (entry) *real_data(entry) = value;
    counter->value = value;
    if (value * counter->sense > counter->sensed_last) return false;
    // A step too small to change the counter (1e308 + 1) would repeat this pass
    // for ever. A step of 0 asks for that, as repeat does, and ends with break or
    // an interruption.
    if (counter->step_moves && value == before) return false;
    scan_pos = counter->body;
    udf_line = counter->body_line;
    if (key_check_escape() != key_escape) return true;
    report_interrupt(1, "User interrupted!\n");
    return false;
}

// The run that the name cache's place for the name at s leads to, where it may
// run now: the room the first statement written in place asks for, and the
// nesting room the statement step asks for.
[[gnu::always_inline]] inline const assign_run *runnable_at_place(const char *s, const name_place &place) {
    const assign_run *run = run_at_place(s, place);
    return run && room_to_assign_in_place() && nesting_has_room() ? run : nullptr;
}

// The run that the name cache's place for the name at s leads to, in a pass
// where something checks after each statement: as the statement step runs it,
// the check after the run included. -1 with nothing done where the step takes
// the statement.
[[gnu::noinline]] int run_at_place_carefully(const char *s, const name_place &place) {
    const assign_run *run = runnable_at_place(s, place);
    if (!run) return -1;
    clear_statement_state();
    int code = run_assignments(*run);
    if (code == statements_in_place && statement_done_hook) statement_done_hook();
    return code;
}

// The passes of a for body that is the one run and the end after it, which
// reached the end once by the run, with nothing checked after each statement:
// nothing that runs in them changes the run's key, the end's place, the trace
// or the checks, so every pass is the counter's step, the Escape poll and the
// run again. False when the loop is over; true, with scan_pos where the pass
// goes on, where the run did not take all its statements.
[[gnu::noinline]] bool run_passes_of_one_run(const assign_run &run, loop_end *known_end) {
    for_counter *counter = known_end->counter;
    for (;;) {
        scan_pos = known_end->after;
        command_code = code_end;
        if (!next_for_pass(counter)) return false;
        clear_statement_state();
        if (run_assignments_unchecked(run) != statements_in_place || scan_pos != run.after) return true;
    }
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
            if (known_end->counter && next_for_pass(known_end->counter)) {
                s = start = scan_pos;
                continue;
            }
            return code_end;
        }
        // Loops run in stored udf text only, where an error context shows the
        // line, not a column: the blanks before a statement are stepped over
        // here, the common ones in a loop of their own.
        unsigned char first = *s;
        while (first == ' ') first = *++s;
        int code;
        if (first > ' ') {
            scan_pos = s;
            name_place *place = &name_slot(s);
            if (place->text != s || place->frame != frame_serial) {
                code = do_udf_statement();
            } else {
                if (__builtin_expect(name_cache_checked, 0)) check_name_place(*place);
                // A run of assignments decoded in an earlier pass goes without
                // the statement step, which would find it after the same tests.
                if (place->run > 0) {
                    if (__builtin_expect(statement_done_hook != nullptr || name_cache_checked, 0)) {
                        if (run_at_place_carefully(s, *place) == statements_in_place) {
                            s = start = scan_pos;
                            continue;
                        }
                    } else if (const assign_run *run = runnable_at_place(s, *place)) {
                        clear_statement_state();
                        // A trace shows the lines as they are reached: the
                        // general way steps over them.
                        code = run->crosses_lines && trace_mode > 0 ? -1 : run_assignments_unchecked(*run);
                        if (code == statements_in_place) {
                            if (scan_pos == run->after && run->after == known_end->at &&
                                known_end->version == udf_text_version && known_end->counter &&
                                start == known_end->counter->body && !run_passes_of_one_run(*run, known_end))
                                return code_end;
                            s = start = scan_pos;
                            continue;
                        }
                    }
                }
                code = do_udf_statement_at_place(place);
            }
            // The common statements: no command, no error, the udf still running.
            if (__builtin_expect(code == statements_in_place, 1) || (code == 0 && !error && run_state == 1)) {
                s = start = scan_pos;
                continue;
            }
        } else if (first == '\t') {
            s++;
            continue;
        } else if (first == token_command) {
            code = run_word_in_pass(s, known_end, start);
            if (code == RAN_QUICKLY) {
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
            if (code == code_end) {
                if (known_end->counter && next_for_pass(known_end->counter)) {
                    // A statement that failed after its end stops the loop
                    // only now, as at the start of a pass.
                    if (error) return 0;
                    s = start = scan_pos;
                    continue;
                }
                return code_end;
            }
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

// The careful way of run_body_if_word, for every word of an if and the check
// after each statement.
[[gnu::noinline]] static bool run_body_if_word_carefully(char *s) {
    if (trace_mode > 0) return false;
    word_place &place = word_slot(s);
    if (place.at != s || place.version != udf_text_version) fill_word_place(place, s);
    scan_pos = s;
    int done = known_if_word<true>(place, s, nullptr, nullptr);
    if (done == -1) return false;
    if (statement_done_hook) statement_done_hook();
    return true;
}

// The words of an if met as statements of a called body outside any loop take
// the way of a pass: a recursive udf meets its if at the same place in every
// call, under the frame serial its keyed frame takes over. The caller found
// room on the machine stack. The common if, whose one condition the pass's
// test answers, is taken here without the careful way's checks.
bool run_body_if_word(char *s) {
    const word_place &place = word_slot(s);
    if (place.at == s && place.version == udf_text_version && place.code == code_if && trace_mode <= 0 &&
        !name_cache_checked && !statement_done_hook && ramend - newram >= 40) {
        int holds = quick_condition<false>(place);
        if (holds > 0) {
            start_quick_statement();
            scan_pos = place.branch;
            if (place.branch_line) udf_line = place.branch_line;
            finish_quick_command(code_if);
            return true;
        }
        if (holds == 0 && place.otherwise && !place.otherwise_elseif) {
            start_quick_statement();
            scan_pos = place.otherwise;
            if (place.otherwise_line) udf_line = place.otherwise_line;
            finish_quick_command(code_if);
            return true;
        }
    }
    return run_body_if_word_carefully(s);
}
