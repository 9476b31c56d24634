// session/assign_run.cpp — decoding runs of real assignments from function text
// and running them from the decoded form.
#include "session/assign_run.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/scalar_expression.h"
#include "session/control.h"
#include "session/session.h"

assign_run assign_runs[assign_run_slots];

// --- decoding --------------------------------------------------------------------
// The decoder reads a statement as the statement step and the scalar shortcut
// read it, with the full lookup of every name, and takes nothing that either of
// them would leave to the evaluator proper.

namespace {

// The place above startlocal of the variable that the name at s (a letter)
// resolves to, past the name: false for a name too long, one of no variable,
// or one found outside the running frame (a global), which the name cache
// does not hold either.
bool frame_place_of(const char *&s, int32_t *offset) {
    char name[16];
    int32_t hash;
    int n = scan_plain_name_at(s, name, &hash);
    if (n > 14) return false;
    name[n] = 0;
    header *variable = find_variable_with_hash(name, hash);
    char *place = reinterpret_cast<char *>(variable);
    if (!variable || place < startlocal || place >= endlocal) return false;
    *offset = static_cast<int32_t>(place - startlocal);
    s += n;
    return true;
}

// An operand at s and the blanks after it, as the shortcut reads one: a number
// of the text (after one blank or none, without the imaginary suffix), a name,
// or with braces a name with a position of one operand in braces.
bool decode_operand(const char *&s, run_step &step, bool braces) {
    if (static_cast<signed char>(*s) <= ' ') {
        const char *number = s[0] == ' ' && s[1] == token_number ? s + 1 : after_blanks(s);
        if (*number == token_number) {
            memcpy(&step.number, number + 1, sizeof step.number);
            s = number + 9;
            if (*s == 'i') return false;
            s = after_blanks(s);
            step.kind = OPERAND_NUMBER;
            return true;
        }
        s = number;
    }
    if (!is_letter(*s) || !frame_place_of(s, &step.offset)) return false;
    s = after_blanks(s);
    if (*s == '(' || *s == '[') return false;
    step.kind = OPERAND_REAL;
    if (*s != '{') return true;
    if (!braces) return false;
    const char *p = s + 1;
    run_step position{};
    if (!decode_operand(p, position, false) || *p != '}') return false;
    s = after_blanks(p + 1);
    step.kind = position.kind == OPERAND_NUMBER ? OPERAND_ELEMENT_AT_NUMBER : OPERAND_ELEMENT_AT_REAL;
    step.position = position.offset;
    step.number = position.number;
    return true;
}

// The statement at s, "name = E;" with E of at least two operands (a lone
// operand is the general value list's), its steps written from steps on, at
// most room of them. False where the run does not take it.
bool decode_statement(const char *s, run_statement &statement, run_step *steps, int room) {
    if (!is_letter(*s)) return false;
    statement = run_statement{};
    statement.start = s;
    if (!frame_place_of(s, &statement.offset)) return false;
    s = after_blanks(s);
    if (s[0] != '=' || s[1] == '=') return false;
    s = after_blanks(s + 1);
    if (*s == '{') return false;
    statement.expression = s;
    int count = 0;
    run_join join = JOIN_FIRST;
    for (;;) {
        if (count == room) return false;
        run_step &step = steps[count++];
        step = run_step{};
        step.join = join;
        if (!decode_operand(s, step, true)) return false;
        if (*s == '*') join = JOIN_TIMES;
        else if (*s == '/') join = JOIN_DIVIDE;
        else if (*s == '+') join = JOIN_PLUS;
        else if (*s == '-') join = JOIN_MINUS;
        else break;
        s++;
    }
    if (count < 2 || *s != ';') return false;
    statement.steps = static_cast<uint8_t>(count);
    if (count == 2) statement.shape = static_cast<uint8_t>(1 + steps[1].join - JOIN_TIMES);
    if (count == 3)
        statement.shape = static_cast<uint8_t>(5 + 4 * (steps[1].join - JOIN_TIMES) + steps[2].join - JOIN_TIMES);
    statement.end = s;
    return true;
}

// What the type test of a number or an element reads.
const int32_t number_type = T_REAL;

// The addresses of the places in the running frame.
void bind_places(assign_run &run) {
    for (int k = 0; k < run.count; k++) {
        run_statement &statement = run.statements[k];
        statement.target = entry(startlocal + statement.offset);
        for (int i = statement.first_step; i < statement.first_step + statement.steps; i++) {
            run_step &step = run.steps[i];
            header *variable = entry(startlocal + step.offset);
            step.type = step.kind == OPERAND_REAL ? &variable->type : &number_type;
            step.value = step.kind == OPERAND_REAL ? real_data(variable)
                         : step.kind == OPERAND_NUMBER ? &step.number
                                                       : &step.element;
            if (step.kind >= OPERAND_ELEMENT_AT_NUMBER) {
                int at = i - statement.first_step;
                if (!statement.elements) statement.element_from = static_cast<uint8_t>(at);
                statement.element_to = static_cast<uint8_t>(at + 1);
                statement.elements = run.elements = true;
            }
        }
    }
}

// The run from start: its statements, and where the statements after each one
// start as the chaining of in-place statements steps to them.
void decode_run(assign_run &run, const char *start) {
    run.count = 0;
    run.crosses_lines = false;
    run.elements = false;
    int steps_used = 0;
    const char *s = start;
    char *line = nullptr;
    for (;;) {
        run_statement &statement = run.statements[run.count];
        if (run.count == run_statements_max ||
            !decode_statement(s, statement, run.steps + steps_used, run_steps_max - steps_used))
            break;
        statement.first_step = static_cast<uint16_t>(steps_used);
        statement.line = line;
        steps_used += statement.steps;
        run.count++;
        const char *end = statement.end;
        // A name after one blank, or a line end: anything else is the caller's.
        if (end[1] == ' ' && static_cast<unsigned char>(end[2]) > ' ') {
            s = end + 2;
            continue;
        }
        s = end + 1;
        if (end[1] != 0) break;
        // The line end as the statement step steps over it, past empty lines;
        // the end of the text is the caller's.
        const char *p = s;
        char *next_line = nullptr;
        do {
            if (p[1] == token_end) break;
            next_line = const_cast<char *>(p + 1);
            p = after_blanks(next_line);
        } while (*p == 0);
        if (*p == 0) break;
        s = p;
        line = next_line;
        run.crosses_lines = true;
    }
    run.after = const_cast<char *>(s);
    run.after_line = line;
    bind_places(run);
}

}  // namespace

int assign_run_missed(assign_run &run, const char *start) {
    if (start < ramstart || start >= udftop) return -1;  // text that changes in place
    if (run.noted != start || !run_key_is_current(run)) {
        run.at = nullptr;
        run.noted = start;
        run.version = udf_text_version;
        run.serial = frame_serial;
        run.base = startlocal;
        run.count = -1;
        return -1;
    }
    if (run.count < 0) decode_run(run, start);
    // The name cache knows the target (the caller found it there): it leads
    // the next passes here, or past the run's probe where none starts (which
    // the text and the places of the names decide, as they decide the name
    // cache's slot).
    name_place &place = name_slot(start);
    if (place.text == start && place.frame == frame_serial)
        place.run = run.count == 0 ? -1 : static_cast<int32_t>(&run - assign_runs) + 1;
    if (run.count == 0) return -1;
    run.at = start;
    return run_assignments(run);
}

// --- running -----------------------------------------------------------------------

namespace {

// The value of an operand of any kind, an element as the shortcut's reading of
// v{k} gives it: false for a variable that holds no real, and for an element of
// anything but a non-empty real matrix or at a position that is no real.
[[gnu::always_inline]] inline bool operand_value(const run_step &step, double &x) {
    if (step.kind == OPERAND_NUMBER) {
        x = step.number;
        return true;
    }
    char *base = startlocal;
    header *variable = entry(base + step.offset);
    if (step.kind == OPERAND_REAL) {
        if (variable->type != T_REAL) return false;
        x = *real_data(variable);
        return true;
    }
    header *matrix = referenced(variable);
    if (matrix->type != T_MATRIX) return false;
    double position = step.number;
    if (step.kind == OPERAND_ELEMENT_AT_REAL) {
        header *at = entry(base + step.position);
        if (at->type != T_REAL) return false;
        position = *real_data(at);
    }
    return element_at(matrix, position, x);
}

// The value of any statement's right side, computed as the shortcut computes it:
// each product left to right, then the sum of the products left to right.
[[gnu::noinline]] bool general_value(const run_statement &statement, const run_step *steps, double &x) {
    const run_step *step = steps + statement.first_step, *last = step + statement.steps;
    double term;
    if (!operand_value(*step, term)) return false;
    run_join sign = JOIN_FIRST;
    for (step++; step < last; step++) {
        double y;
        if (!operand_value(*step, y)) return false;
        run_join join = step->join;
        if (join == JOIN_TIMES) {
            term = term * y;
        } else if (join == JOIN_DIVIDE) {
            term = term / y;
        } else {
            x = sign == JOIN_FIRST ? term : sign == JOIN_PLUS ? x + term : x - term;
            sign = join;
            term = y;
        }
    }
    x = sign == JOIN_FIRST ? term : sign == JOIN_PLUS ? x + term : x - term;
    return true;
}

template <int join> [[gnu::always_inline]] inline double joined(double a, double b) {
    return join == JOIN_TIMES ? a * b : join == JOIN_DIVIDE ? a / b : join == JOIN_PLUS ? a + b : a - b;
}

// a op1 b op2 c grouped as the shortcut groups it: a product after a sign first.
template <int first, int second> [[gnu::always_inline]] inline double joined(double a, double b, double c) {
    if (second <= JOIN_DIVIDE && first >= JOIN_PLUS) return joined<first>(a, joined<second>(b, c));
    return joined<second>(joined<first>(a, b), c);
}

// The value of a statement of a form of its own. Untested, the operands are
// reals and numbers, read where they are; tested, each is read as its kind
// asks, the tests included. False with nothing written for any other.
template <bool tested>
[[gnu::always_inline]] inline bool shaped_value(const run_statement &statement, const run_step *step, double &x) {
    int shape = statement.shape;
    double a, b, c = 0;
    if (tested) {
        if (statement.target->type != T_REAL || shape == run_shape_general || !operand_value(step[0], a) ||
            !operand_value(step[1], b) || (shape >= 5 && !operand_value(step[2], c)))
            return false;
    } else {
        int32_t types = statement.target->type | *step[0].type | *step[1].type;
        if (shape >= 5) types |= *step[2].type;
        if (types != T_REAL) return false;
        a = *step[0].value;
        b = *step[1].value;
    }
    switch (shape) {
    case 1: x = joined<JOIN_TIMES>(a, b); return true;
    case 2: x = joined<JOIN_DIVIDE>(a, b); return true;
    case 3: x = joined<JOIN_PLUS>(a, b); return true;
    case 4: x = joined<JOIN_MINUS>(a, b); return true;
    }
    if (!tested) c = *step[2].value;
    switch (shape) {
#define RUN_SHAPE(first, second) \
    case 5 + 4 * (first - JOIN_TIMES) + second - JOIN_TIMES: x = joined<first, second>(a, b, c); return true;
#define RUN_SHAPES(first) \
    RUN_SHAPE(first, JOIN_TIMES) RUN_SHAPE(first, JOIN_DIVIDE) RUN_SHAPE(first, JOIN_PLUS) RUN_SHAPE(first, JOIN_MINUS)
        RUN_SHAPES(JOIN_TIMES) RUN_SHAPES(JOIN_DIVIDE) RUN_SHAPES(JOIN_PLUS) RUN_SHAPES(JOIN_MINUS)
#undef RUN_SHAPES
#undef RUN_SHAPE
    }
    return false;
}

// The elements of the statement read to where their steps' values are: false
// where one of them is not there to read.
[[gnu::always_inline]] inline bool read_elements(const run_statement &statement, const run_step *steps) {
    for (const run_step *step = steps + statement.element_from, *last = steps + statement.element_to; step < last;
         step++)
        if (step->kind >= OPERAND_ELEMENT_AT_NUMBER && !operand_value(*step, step->element)) return false;
    return true;
}

// The long way of a statement: any form, any kind of operand, each tested.
[[gnu::noinline]] bool tested_value(const run_statement &statement, const run_step *steps, double &x) {
    if (statement.shape != run_shape_general) return shaped_value<true>(statement, steps + statement.first_step, x);
    return statement.target->type == T_REAL && general_value(statement, steps, x);
}

bool same_steps(const run_step &a, const run_step &b) {
    return a.join == b.join && a.kind == b.kind && a.offset == b.offset &&
           (a.kind != OPERAND_ELEMENT_AT_REAL || a.position == b.position) &&
           memcmp(&a.number, &b.number, sizeof a.number) == 0;
}

// With the area checker on: the statement decoded again with the full lookups
// gives the same places, and the shortcut computes the same value, bit for bit,
// to the same end. A difference ends the program.
[[gnu::noinline]] void check_statement(const run_statement &statement, const run_step *steps, double x) {
    run_statement again;
    run_step again_steps[run_steps_max];
    bool same = decode_statement(statement.start, again, again_steps, run_steps_max) &&
                again.offset == statement.offset && again.steps == statement.steps;
    for (int i = 0; same && i < statement.steps; i++)
        same = same_steps(again_steps[i], steps[statement.first_step + i]);
    if (same) {
        char *saved_scan = scan_pos;
        int saved_error = error;
        scan_pos = const_cast<char *>(statement.expression);
        double y;
        const char *end = scalar_expression_into(&y);
        same = !end || (end == statement.end && memcmp(&x, &y, sizeof x) == 0);
        scan_pos = saved_scan;
        error = saved_error;
    }
    if (same) return;
    fprintf(stderr, "assignment run: the decoded statement differs at \"%.20s\"\n", statement.start);
    abort();
}

// Where the run stops at statement k, which it could not take: the general way
// takes it from its start, where the chaining would have left it.
[[gnu::noinline]] int stopped_at(const assign_run &run, int k) {
    if (k == 0) return -1;
    const run_statement &statement = run.statements[k];
    scan_pos = const_cast<char *>(statement.start);
    if (statement.line) udf_line = statement.line;
    newram = endlocal;
    copy_submatrices = 0;
    return statements_in_place;
}

// The end of a run whose statements all ran.
[[gnu::always_inline]] inline int run_done(const assign_run &run) {
    scan_pos = run.after;
    if (run.after_line) udf_line = run.after_line;
    newram = endlocal;
    copy_submatrices = 0;
    return statements_in_place;
}

// The statements of the run from the one at from on, each tested as its
// operands ask, the check after each statement with careful.
template <bool careful> [[gnu::noinline]] int run_statements(const assign_run &run, int from) {
    const run_statement *statement = run.statements + from, *last = run.statements + run.count;
    for (; statement < last; statement++) {
        const run_step *steps = run.steps + statement->first_step;
        double x;
        if (__builtin_expect(statement->elements && !read_elements(*statement, steps), 0) ||
            (__builtin_expect(!shaped_value<false>(*statement, steps, x), 0) &&
             !tested_value(*statement, run.steps, x)))
            return stopped_at(run, static_cast<int>(statement - run.statements));
        if (careful) {
            // The hook runs between statements, where the chaining runs it.
            if (statement != run.statements && statement_done_hook) {
                scan_pos = const_cast<char *>(statement->start);
                if (statement->line) udf_line = statement->line;
                statement_done_hook();
            }
            if (name_cache_checked) check_statement(*statement, run.steps, x);
        }
        *real_data(statement->target) = x;
    }
    return run_done(run);
}

// The statements of the run from the one at from on, where they are of two or
// three reals, numbers and with elements also elements v{k}: nothing is called,
// so that nothing stays in a register across a call, and the first other
// statement goes on the tested way, in a jump. Without elements the run has
// none.
template <bool elements> [[gnu::always_inline]] inline int run_quickly(const assign_run &run, int from) {
    const run_statement *statement = run.statements + from, *last = run.statements + run.count;
    for (; statement < last; statement++) {
        const run_step *steps = run.steps + statement->first_step;
        double x;
        if ((elements && statement->elements && !read_elements(*statement, steps)) ||
            !shaped_value<false>(*statement, steps, x))
            return run_statements<false>(run, static_cast<int>(statement - run.statements));
        *real_data(statement->target) = x;
    }
    return run_done(run);
}

[[gnu::noinline]] int run_quickly_with_elements(const assign_run &run, int from) {
    return run_quickly<true>(run, from);
}

// The run from its first statement where nothing checks after each statement.
[[gnu::always_inline]] inline int run_unchecked(const assign_run &run) {
    if (run.elements) return run_quickly_with_elements(run, 0);
    return run_quickly<false>(run, 0);
}

}  // namespace

int run_assignments(const assign_run &run) {
    // A trace shows the lines as they are reached: the general way steps over them.
    if (run.crosses_lines && trace_mode > 0) return -1;
    if (__builtin_expect(statement_done_hook != nullptr || name_cache_checked, 0))
        return run_statements<true>(run, 0);
    return run_unchecked(run);
}

int run_assignments_unchecked(const assign_run &run) { return run_unchecked(run); }
