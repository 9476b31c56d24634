// session/statement.cpp — the statement step: commands or expressions, printing
// of results, assignment to one or several targets, and the error context.
#include <cstring>
#include "core/assign.h"
#include "core/evaluator.h"
#include "core/name_cache.h"
#include "core/scalar_expression.h"
#include "frontend/frontend.h"
#include "session/assign_run.h"
#include "session/control.h"
#include "session/print.h"
#include "session/session.h"
#include "session/statement_in_pass.h"
#include "session/store.h"

// Drops the rest of the input line after an error.
static void discard_line() {
    input_line[0] = 0;
    scan_pos = input_line;
}

static void fail_statement() {
    newram = endlocal;
    print_error_context(scan_pos);
    discard_line();
}

// Skips blanks, ".." continuations and line ends until a statement starts.
static void find_statement_start() {
    for (;;) {
        skip_blank_characters();
        bool continuation = run_state == 0 && scan_pos[0] == '.' && scan_pos[1] == '.';
        if (!continuation && *scan_pos != 0) return;
        next_line();
        if (error || quit_flag) return;
    }
}

static bool is_printable_value(int type) {
    return type == T_REAL || type == T_COMPLEX || type == T_MATRIX || type == T_CMATRIX || type == T_STRING ||
           type == T_INTERVAL || type == T_IMATRIX;
}

// Both statement steps take it in line: it is the common statement's way.
__attribute__((always_inline)) inline static header *plain_assignment_target();

// The statement "name = ..." is the most common one in loops: its target is the
// name's reference, exactly what the evaluator would push for it, found without
// going through every precedence level. Null for any other statement.
static header *plain_assignment_target() {
    const char *p = scan_pos;
    int cached_length;
    header *cached = cached_variable(p, &cached_length);
    if (cached && cached_length < 14) {
        const char *q = p + cached_length;
        while (is_blank(*q)) q++;
        if (q[0] != '=' || q[1] == '=') return nullptr;
        scan_pos = const_cast<char *>(q);
        return push_reference_to(cached);
    }
    if (!is_letter(*p)) return nullptr;
    char name[16] = {0};
    int32_t hash;
    int length = scan_plain_name_at(p, name, &hash);
    if (length > 14) return nullptr;  // the evaluator reports the long name
    const char *q = p + length;
    while (is_blank(*q)) q++;
    if (q[0] != '=' || q[1] == '=') return nullptr;
    scan_pos = const_cast<char *>(q);
    header *variable = find_variable_with_hash(name, hash);
    if (!variable) return push_reference(nullptr, name);
    remember_variable(p, length, variable);
    return push_reference_to(variable);
}

void (*statement_done_hook)();

// The hook after a statement, whose code is passed on: out of line, so that the
// statement step keeps no register for the code across the call.
__attribute__((noinline)) static int after_done_hook(int code) {
    statement_done_hook();
    return code;
}

// Where the statement after a line end of function text starts, past the blanks
// and the lines that are empty, and the start of its line, for udf_line: what
// next_line and the blank skip would find there again while udf_text_version
// stands, as the text does not change. Lines are traced as they are reached, so
// that a trace takes the general way.
struct line_end_place {
    const char *at;  // the zero that ends a line; null: the slot is free
    unsigned long version;
    char *next, *line;
};
const int line_end_slots = 256;
static line_end_place line_end_places[line_end_slots];
static inline line_end_place &line_end_slot(const char *at) {
    uintptr_t address = reinterpret_cast<uintptr_t>(at);
    return line_end_places[(address ^ (address >> 8)) & (line_end_slots - 1)];
}

static int statement_step();
static int fail_and_restore();
template <bool chained, bool at_line_start = chained> static int udf_statement_at(const char *start);
template <bool chained, bool probe_run = chained>
static int udf_statement_at_place(const char *start, name_place *place);
template <bool chained> static int udf_statement_at_line_end();
template <bool chained> static int udf_statement_after_line_end();
static int udf_statement_rest();
static header *assign_all(header *first, header *values);

// Loops, ifs and calls run their statements through here: one guard for all of
// them, the one that the evaluator's recursion has.
static inline int guarded_statement() {
    if (nesting_too_deep()) {
        // Nothing of this line can run; the error unwinds every level.
        print_error_context(scan_pos);
        newram = endlocal;
        return 0;
    }
    int code = statement_step();
    if (statement_done_hook) statement_done_hook();
    return code;
}

// Where every statement of function text begins: false, after the report, where
// the nesting is too deep for one more.
__attribute__((always_inline)) static inline bool udf_statement_begins() {
    if (nesting_too_deep()) {
        print_error_context(scan_pos);
        newram = endlocal;
        return false;
    }
    clear_statement_state();
    return true;
}

// A statement of function text with run_state 1: statement_step's way for it,
// with the real written in place first. in_loop: the caller is the loop pass,
// which has stepped over the blanks before the statement and lets it run on to
// the statements after it (see udf_statement_at); the body of a call takes one
// statement at a time.
template <bool in_loop> static inline int udf_statement() {
    if (!udf_statement_begins()) return 0;
    if (!in_loop) skip_blank_characters();
    const char *start = scan_pos;
    int code;
    if (!in_loop && *start == token_command) {
        // Bodies mostly start with a command (if, return); in a loop the pass
        // takes the common ones itself.
        run_command_token();
        if (error) {
            code = fail_and_restore();
        } else {
            newram = endlocal;
            restore_finish();  // a command may evaluate an expression that restores
            code = command_code;
        }
    } else {
        code = *start != 0 ? udf_statement_at<in_loop, false>(start) : udf_statement_at_line_end<in_loop>();
    }
    if (__builtin_expect(statement_done_hook != nullptr, 0)) return after_done_hook(code);
    return code;
}

int do_udf_statement_at_place(name_place *place) {
    if (!udf_statement_begins()) return 0;
    int code = udf_statement_at_place<true, false>(scan_pos, place);
    if (__builtin_expect(statement_done_hook != nullptr, 0)) return after_done_hook(code);
    return code;
}

int do_statement() { return run_state == 1 ? udf_statement<false>() : guarded_statement(); }
int do_udf_statement() { return udf_statement<true>(); }

// A failed statement still makes a restore that was asked for earlier in it.
static int fail_and_restore() {
    fail_statement();
    restore_finish();
    return 0;
}
int fail_command_statement() { return fail_and_restore(); }

// The end of an assignment statement: the value shown unless ";" follows, the
// separator stepped over, and the error context and the rest of the line dropped
// after a failure.
static int finish_assignment(header *result) {
    if (!error) {
        if (*scan_pos != ';' && result) print_value(result);
        if (*scan_pos == ',' || *scan_pos == ';') scan_pos++;
    }
    if (error) print_error_context(scan_pos);
    newram = endlocal;
    if (error) discard_line();
    return 0;
}

// finish_assignment after a real was written in place, which cannot fail: the
// common ";" after it takes nothing more.
static inline int finish_real_in_place(header *variable) {
    if (*scan_pos != ';') return finish_assignment(variable);
    scan_pos++;
    newram = endlocal;
    return 0;
}

// The general value list after the "=" of "name = ...", the target pushed, values
// where the list starts.
static int assign_value_list(header *target, header *values) {
    copy_submatrices = 1;
    parse_element_values();  // the general value list, without a second look for the shortcut
    copy_submatrices = 0;
    if (error) return finish_assignment(nullptr);
    header *result = assign_real_in_place(target, values);
    if (!result) return finish_assignment(assign_all(target, values));
    return finish_real_in_place(result);
}

// "name = ..." with target, the name's reference, pushed and scan_pos at the "=":
// what do_assignment does for it, in one line from the "=" to the scalar shortcut
// and the real written in place, without the general value list on the way.
__attribute__((always_inline)) static inline int assign_to_plain_target(header *target) {
    if (error) return fail_and_restore();  // no room for the reference
    if (restore_finish()) return 0;
    scan_pos++;
    header *values = entry(newram);
    if (static_cast<unsigned char>(*scan_pos) <= '.') {
        skip_blanks();
        if (error) return finish_assignment(nullptr);
    }
    if (*scan_pos != '{' && plain_scalar_expression()) {
        copy_submatrices = 0;
        if (error) return finish_assignment(nullptr);
        // The shortcut left one real right above the reference: a real variable
        // takes it in place, as assign_real_in_place would.
        header *variable = reference_target(target);
        if (!variable || variable->type != T_REAL) return finish_assignment(assign_all(target, values));
        *real_data(variable) = *real_data(values);
        return finish_real_in_place(variable);
    }
    return assign_value_list(target, values);
}

// What assign_real_from_cache returns for a statement that it finished at the ";"
// after it: code 0, and nothing to print, restore or report; the loop pass takes
// it as that.
const int assigned_in_place = statements_in_place;

// The target's place while the shortcut reads the right side: what the rare ways
// after it need is taken from here, so that the common one keeps no register
// across the call.
static name_place *assigning_place;

// "name = ..." in function text where the name is a real variable of the running
// frame that the name cache knows, place its slot: the value of a right side that
// the scalar shortcut takes goes straight into the variable, without the reference
// and the value on the stack. The stack has to have room for both, so that no
// message about its room could have come from them; a right side the shortcut
// does not take pushes the reference after all and goes on as above. -1, with
// nothing done, where this does not apply. after_one: the statement before it
// was one of these, after which no restore is pending and the stack has the room
// it had then.
static int chained_statements();

// chain: a statement that ended at its ";" goes on with chained_statements where
// a name or a line end follows, read from the end the shortcut gave.
template <bool after_one, bool chain = false>
__attribute__((always_inline)) static inline int assign_real_from_cache(name_place &place) {
    const char *start = scan_pos;
    const char *q = start + place.step;
    int declined = place.value_declined;
    if (q[0] != '=' || q[1] == '=') return -1;
    header *variable = entry(startlocal + place.offset);
    if (variable->type != T_REAL || (!after_one && !room_to_assign_in_place())) return -1;
    // In function text no ".." continues a line: the blanks are all there is,
    // and a right side mostly starts at once (or with the blank of a number).
    q++;
    if (static_cast<unsigned char>(*q) <= ' ')
        while (is_blank(*q)) q++;
    scan_pos = const_cast<char *>(q);
    assigning_place = &place;
    if (*q != '{') {
        if (__builtin_expect(declined == 0, 1)) {
            // Read again where it is asked, so that the common statement keeps
            // no register for it (a relaxed atomic load is an ordinary load).
            if (chain && __atomic_load_n(&place.run, __ATOMIC_RELAXED) == 0) {
                // The statements from here on, decoded in an earlier pass, or
                // noted for decoding.
                int done = assign_run_at(start);
                if (done != -1) return done;
            }
            const char *end = scalar_expression_into(real_data(variable));
            if (__builtin_expect(end != nullptr, 1)) {
                copy_submatrices = 0;
                if (*end != ';') {
                    scan_pos = const_cast<char *>(end);
                    return finish_assignment(entry(startlocal + assigning_place->offset));
                }
                scan_pos = const_cast<char *>(end + 1);
                newram = endlocal;
                if (!chain) return assigned_in_place;
                // A name after one blank, or a line end (the chain finds out what
                // follows it): a token or a second blank is the caller's at once.
                if (end[1] == 0 || (end[1] == ' ' && static_cast<unsigned char>(end[2]) > ' '))
                    return chained_statements();
                return assigned_in_place;
            }
            if (error) {  // a name of the right side not found
                copy_submatrices = 0;
                return finish_assignment(nullptr);
            }
            // A call or a lone name mostly stays one: the next passes do not ask.
            assigning_place->value_declined = declined_skips;
        } else {
            assigning_place->value_declined = declined - 1;
        }
    }
    header *target = push_reference_to(entry(startlocal + assigning_place->offset));
    return assign_value_list(target, entry(newram));
}

// The statement from its first byte on, the blanks and line ends before it
// stepped over; in_running_udf: the caller knows that run_state is 1.
template <bool in_running_udf> static inline int statement_from_first_byte() {
    char first_byte = *scan_pos;
    if (first_byte == token_end) return 0;
    // Inside function text every command is a token.
    if (first_byte == token_command || (!in_running_udf && run_state == 0)) {
        int found = first_byte == token_command ? run_command_token() : find_command();
        if (found) {
            if (error) return fail_and_restore();
            newram = endlocal;
            restore_finish();  // a command may evaluate an expression that restores
            return command_code;
        }
    }
    header *first = plain_assignment_target();
    if (first) return assign_to_plain_target(first);
    first = parse_expression();
    if (error) return fail_and_restore();
    // The stack the value was computed on is gone: it is not printed.
    if (restore_finish()) return 0;
    if (reinterpret_cast<char *>(first) >= newram) {
        // An expression without a value (args() when there is nothing to pass on).
        if (*scan_pos == ',' || *scan_pos == ';') scan_pos++;
    } else if (first->type == T_REFERENCE || is_view(first)) {
        do_assignment(first);
    } else if (is_printable_value(first->type)) {
        if (*scan_pos != ';') print_value(first);
        if (*scan_pos == ',' || *scan_pos == ';') scan_pos++;
    }
    if (error) print_error_context(scan_pos);
    newram = endlocal;
    if (error) discard_line();
    return 0;
}

// A statement where run_state is not 1 (function text takes udf_statement).
static int statement_step() {
    clear_statement_state();
    // The common start, blanks on the same line, is stepped over here; line ends
    // and continuations take the general way.
    skip_blank_characters();
    if (*scan_pos == 0 || (run_state == 0 && scan_pos[0] == '.' && scan_pos[1] == '.')) {
        find_statement_start();
        if (quit_flag && !error) return 0;
        if (error) {
            fail_statement();
            return 0;
        }
    }
    return statement_from_first_byte<false>();
}

// The place, checked against the full lookup; returned, so that the caller keeps
// no register for it across the check.
__attribute__((noinline)) static name_place *checked_place(name_place *place) {
    check_name_place(*place);
    return place;
}

// Where the line end at is followed by a statement of the running udf's text
// without a trace, the place the general way would find is kept now: the blanks
// and empty lines after it are stepped over as find_statement_start steps over
// them, and the end of the text, after which run_state changes, is left to it.
__attribute__((noinline)) static const line_end_place *fill_line_end(const char *at) {
    if (trace_mode > 0 || run_state != 1 || at < ramstart || at >= udftop) return nullptr;
    const char *p = at;
    char *line;
    do {
        if (p[1] == token_end) return nullptr;
        line = const_cast<char *>(p + 1);
        p = line;
        while (is_blank(*p)) p++;
    } while (*p == 0);
    line_end_place &place = line_end_slot(at);
    place = {at, udf_text_version, const_cast<char *>(p), line};
    return &place;
}

// Where the statement after the one that ended at scan_pos starts, when that is
// known without running anything: past the one blank that mostly separates
// statements, and past a line end as the general way steps over it. Whatever
// is there, the caller asks the name cache, which holds names only, so that a
// second blank, a token or the end of the text finds nothing. Null for a line
// end before the end of the text, outside the running udf's text or traced.
static inline const char *next_statement_start() {
    const char *p = scan_pos;
    if (*p == ' ') p++;
    if (*p != 0) {
        scan_pos = const_cast<char *>(p);
        return p;
    }
    const line_end_place *place = &line_end_slot(p);
    if (place->at != p || place->version != udf_text_version || trace_mode > 0) {
        place = fill_line_end(p);
        if (!place) return nullptr;
    }
    scan_pos = place->next;
    udf_line = place->line;
    return place->next;
}

// The statements after a real written in place that are the same, as long as
// the cache knows their names: the loop that runs the statements would only find
// that none of them is the end of the loop, the end of the text or a command,
// and would call the statement step again with the same guard against deep
// nesting, which the same depth of the machine stack passes alike. Statements
// other than these are left to the caller at their start. Out of line: most
// statements on one line are followed by a command or the end of the loop.
__attribute__((noinline)) int chained_statements() {
    for (;;) {
        const char *start = next_statement_start();
        if (!start) return assigned_in_place;
        name_place *place = &name_slot(start);
        if (place->text != start || place->frame != frame_serial) return assigned_in_place;
        // The one that ended is done as the caller would have finished it.
        if (statement_done_hook) statement_done_hook();
        if (__builtin_expect(name_cache_checked, 0)) place = checked_place(place);
        int code = assign_real_from_cache<true>(*place);
        if (code != assigned_in_place) return code >= 0 ? code : udf_statement_rest();
    }
}

// A statement of function text at start, which is no line end: the name cache's
// place of a name at start is tried first. With chained, a real written in place
// is followed by chained_statements where a name or a line end comes next.
// at_line_start: the caller has stepped over a line end to start, and takes the
// statement at its start when it is no name the cache knows.
template <bool chained, bool at_line_start>
__attribute__((always_inline)) static inline int udf_statement_at(const char *start) {
    name_place *place = &name_slot(start);
    if (place->text != start || place->frame != frame_serial) return at_line_start ? 0 : udf_statement_rest();
    if (__builtin_expect(name_cache_checked, 0)) place = checked_place(place);
    return udf_statement_at_place<chained>(start, place);
}

// The statement at start, whose name's place in this frame the cache holds at
// place, checked already. probe_run: a run noted at the place is tried first
// (the loop pass tries it itself).
template <bool chained, bool probe_run>
__attribute__((always_inline)) static inline int udf_statement_at_place(const char *start, name_place *place) {
    if (probe_run && __builtin_expect(place->run > 0, 0)) {
        // A run decoded in an earlier pass starts here; the room is the one the
        // first statement written in place asks for.
        const assign_run *run = run_at_place(start, *place);
        if (run && room_to_assign_in_place()) {
            int code = run_assignments(*run);
            if (code != -1) return code;
        }
    }
    int code = assign_real_from_cache<false, chained>(*place);
    if (code != assigned_in_place) return code >= 0 ? code : udf_statement_rest();
    return chained ? assigned_in_place : 0;
}

// A statement of function text at a line end: where the line end led before, or
// the general way there.
template <bool chained> __attribute__((noinline)) static int udf_statement_at_line_end() {
    const char *at = scan_pos;
    const line_end_place &place = line_end_slot(at);
    if (place.at != at || place.version != udf_text_version || trace_mode > 0)
        return udf_statement_after_line_end<chained>();
    scan_pos = place.next;
    udf_line = place.line;
    return udf_statement_at<chained>(place.next);
}

// What a statement of function text that does not write a real in place takes.
__attribute__((noinline)) static int udf_statement_rest() { return statement_from_first_byte<true>(); }

// A statement of function text that starts on one of the next lines.
template <bool chained> __attribute__((noinline)) static int udf_statement_after_line_end() {
    const char *at = scan_pos;
    find_statement_start();
    if (quit_flag && !error) return 0;
    if (error) {
        fail_statement();
        return 0;
    }
    // The end of the body leaves run_state at 0: that way is not kept.
    if (run_state == 1 && at >= ramstart && at < udftop)
        line_end_slot(at) = {at, udf_text_version, scan_pos, udf_line};
    return udf_statement_at<chained>(scan_pos);
}

// The variable that an assignment target changes, or null for a new name.
static char *assigned_variable(header *target) {
    if (target->type == T_REFERENCE) return reinterpret_cast<char *>(reference_target(target));
    if (is_view(target)) return reinterpret_cast<char *>(view_variable(target));
    return nullptr;
}

// Later targets that point at variables above the one just changed follow its move.
static void shift_later_targets(header **targets, int from, int count, long displacement, char *changed, long change) {
    for (int j = from; j < count; j++) {
        header *later = entry(reinterpret_cast<char *>(targets[j]) + displacement);
        char *variable = assigned_variable(later);
        if (!variable || variable <= changed) continue;
        int32_t moved = entry_offset(entry(variable + change));
        memcpy(later + 1, &moved, 4);
    }
}

// Out of line: do_assignment, which tries the one real first, then saves no
// registers for what only this needs.
__attribute__((noinline)) static header *assign_all(header *first, header *values) {
    if (entry_end(first) == reinterpret_cast<char *>(values) && reinterpret_cast<char *>(values) < newram &&
        entry_end(values) == newram) {
        // One target and one value, the common case.
        if (first->type != T_REFERENCE && !is_view(first)) {
            report_error(210, "Cannot assign to value!\n");
            return nullptr;
        }
        return assign(first, values);
    }
    header *targets[7], *sources[7];
    int target_count = 0, value_count = 0;
    for (header *h = first; h != values; h = entry(entry_end(h))) {
        if (h->type != T_REFERENCE && !is_view(h)) {
            report_error(210, "Cannot assign to value!\n");
            return nullptr;
        }
    }
    for (header *h = first; h != values; h = entry(entry_end(h))) {
        if (target_count == 7) {
            report_error(100, "To many commas!\n");
            return nullptr;
        }
        targets[target_count++] = h;
    }
    for (header *h = values; reinterpret_cast<char *>(h) < newram; h = entry(entry_end(h))) {
        if (value_count == 7) {
            report_error(101, "To many commas!\n");
            return nullptr;
        }
        sources[value_count++] = h;
    }
    if (value_count == 0 || (value_count > 1 && value_count < target_count)) {
        report_error(102, "Illegal multiple assignment!\n");
        return nullptr;
    }
    // An assignment may move everything above the variable it changes, the
    // stack of pending targets and values included.
    char *endlocal_before = endlocal;
    long displacement = 0;
    header *result = nullptr;
    for (int i = 0; i < target_count; i++) {
        header *target = entry(reinterpret_cast<char *>(targets[i]) + displacement);
        header *value = entry(reinterpret_cast<char *>(sources[value_count > 1 ? i : 0]) + displacement);
        // A new name given twice ({v, v} = ...): the first assignment made the
        // variable, the later ones change it (the last value wins).
        if (target->type == T_REFERENCE && !reference_target(target)) {
            header *made = find_variable_with_hash(target->name, target->xor_hash);
            if (error) return nullptr;
            if (made) set_reference_target(target, made);
        }
        char *changed = assigned_variable(target);
        result = assign(target, value);
        if (error) return nullptr;
        long change = (endlocal - endlocal_before) - displacement;
        displacement += change;
        if (change != 0 && changed) shift_later_targets(targets, i + 1, target_count, displacement, changed, change);
    }
    return result;
}

void do_assignment(header *first) {
    skip_blanks();
    if (error) return;
    header *result;
    if (*scan_pos == '=') {
        scan_pos++;
        copy_submatrices = 1;
        header *values = parse_values();
        copy_submatrices = 0;
        if (error) return;
        result = assign_real_in_place(first, values);
        if (!result) result = assign_all(first, values);
    } else {
        result = resolve_value(first);
    }
    if (error) return;
    if (*scan_pos != ';' && result) print_value(result);
    if (*scan_pos == ',' || *scan_pos == ';') scan_pos++;
}

const char *udf_line_source(const char *line, char *buffer, int size) {
    int n = 0;
    buffer[0] = 0;
    while (*line) {
        char piece[64];
        if (*line == token_number) {
            double x;
            memcpy(&x, line + 1, 8);
            snprintf(piece, sizeof piece, "%g", x);
            line += 9;
        } else if (*line == token_command) {
            int32_t row;
            memcpy(&row, line + 1, 4);
            snprintf(piece, sizeof piece, "%s", row >= 0 && row < command_count ? command_table[row].name : "?");
            line += 5;
        } else {
            piece[0] = *line++;
            piece[1] = 0;
        }
        for (const char *c = piece; *c && n < size - 1; c++) buffer[n++] = *c;
        buffer[n] = 0;
        if (n == size - 1) break;
    }
    return after_stored_line(line);
}

const char *print_udf_line(const char *line) {
    char buffer[1024];
    const char *next = udf_line_source(line, buffer, sizeof buffer);
    output_line(buffer);
    return next;
}

void print_error_context(const char *position) {
    if (error_shown) return;
    if (position >= input_line && position < input_line + input_line_size) {
        output_text("error in:\n");
        output_line(input_line);
        long offset = position - input_line;
        if (offset > 0 && offset < text_columns - 2) output_format("%*s", static_cast<int>(offset), "");
        output_text("^\n");
    } else if (run_state != 0 && udf_line) {
        char buffer[1024];
        udf_line_source(udf_line, buffer, sizeof buffer);
        output_format("Error in :\n%s\n", buffer);
        output_text("\n");
    }
    error_shown = 1;
}
