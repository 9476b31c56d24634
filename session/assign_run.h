// session/assign_run.h — straight runs of real assignments of loop bodies, decoded
// once from the function text and run from the decoded form in later passes.
#pragma once
#include <cstdint>
#include "core/memory.h"
#include "core/name_cache.h"
#include "session/store.h"

// A run is the statements "name = E;" that follow one another from one place of
// function text, over one blank or the ends of lines, where E is a sum of
// products of real variables, elements v{k} and numbers as the evaluator's
// scalar shortcut computes it. It holds, for each statement, where the target
// and the operands are, and the operations in the order the shortcut computes
// them. The key is the text position of the first statement, udf_text_version,
// the frame serial and startlocal: places of the frame found under one serial
// stay where they are while it stands, and the same start of the frame puts
// them at the same addresses.

// How an operand joins what came before it.
enum run_join : uint8_t { JOIN_FIRST, JOIN_TIMES, JOIN_DIVIDE, JOIN_PLUS, JOIN_MINUS };
// What an operand is: a number of the text, a real variable, or an element of a
// matrix variable whose position is a number or a real variable.
enum run_operand : uint8_t { OPERAND_NUMBER, OPERAND_REAL, OPERAND_ELEMENT_AT_NUMBER, OPERAND_ELEMENT_AT_REAL };

struct run_step {
    // The type to test and the real to read: a real variable's own; for a
    // number a type that always passes and the number; for an element the
    // same with the element read before.
    const int32_t *type;
    const double *value;
    int32_t offset;    // the variable (the matrix of an element) above startlocal
    int32_t position;  // OPERAND_ELEMENT_AT_REAL: the position's variable
    double number;     // the number, or the position of OPERAND_ELEMENT_AT_NUMBER
    mutable double element;  // an element's value, read before the statement's value
    run_join join;
    run_operand kind;
};

// The statements of two or three operands, the most common ones, are computed
// by a form of their own: 1 + op for a op b, 5 + 4 op1 + op2 for a op1 b op2 c,
// op counted from JOIN_TIMES; 0 for every other statement.
const int run_shape_general = 0;

struct run_statement {
    header *target;
    int32_t offset;  // the target's place above startlocal
    uint16_t first_step;
    uint8_t steps, shape;
    bool elements;  // some operand is an element
    uint8_t element_from, element_to;  // the steps [from, to) hold every element
    const char *start;       // the name of the target, where the general way takes over
    char *line;              // udf_line from here on; null: the one the run started on
    const char *expression;  // after "=" and its blanks
    const char *end;         // the ";" that ends it
};

const int run_statements_max = 16;
const int run_steps_max = 48;

struct assign_run {
    const char *at;     // the first statement of a run that is there to run; else null
    const char *noted;  // the first statement of the key, run or not
    unsigned long version, serial;
    char *base;  // startlocal
    // -1: the key was met once and nothing is decoded yet (a key met once
    // mostly stays alone: a frame that changes in every pass); 0: no run
    // starts there.
    int count;
    bool crosses_lines;  // the run steps over a line end, which a trace shows
    bool elements;       // some operand is an element
    char *after;         // scan_pos after the last statement
    char *after_line;    // udf_line there; null: as at the last statement
    run_statement statements[run_statements_max];
    run_step steps[run_steps_max];
};

const int assign_run_slots = 64;
extern assign_run assign_runs[assign_run_slots];
inline assign_run &assign_run_slot(const char *start) {
    uintptr_t address = reinterpret_cast<uintptr_t>(start);
    return assign_runs[(address ^ (address >> 6)) & (assign_run_slots - 1)];
}

// The statements of the run from its first one, whose target the caller found
// to be a real variable, with its "=" stepped over, the room checked and nothing
// restoring: statements_in_place with scan_pos after the last statement done
// (at the first one the run could not take), or -1 with nothing done where the
// run does not take the first statement.
int run_assignments(const assign_run &run);
// run_assignments where the caller knows that no trace is to show the lines
// the run steps over and that nothing checks after each statement.
int run_assignments_unchecked(const assign_run &run);
// The same where the slot holds no run for start under the current key: the
// key is noted, or the run decoded when it was noted before.
int assign_run_missed(assign_run &run, const char *start);

// Whether the key the run was noted under, but for its first statement, is the
// current one.
inline bool run_key_is_current(const assign_run &run) {
    return run.version == udf_text_version && run.serial == frame_serial && run.base == startlocal;
}

// The run at start, where one is there to run under the current key.
inline const assign_run *known_assign_run(const char *start) {
    const assign_run &run = assign_run_slot(start);
    return run.at == start && run_key_is_current(run) ? &run : nullptr;
}

inline int assign_run_at(const char *start) {
    const assign_run *run = known_assign_run(start);
    if (run) return run_assignments(*run);
    return assign_run_missed(assign_run_slot(start), start);
}

// Whether a real may be written in place now: no restore is pending, and the
// stack has the room of the reference and the value the general way would push,
// so that "Stack overflow!" comes where it would.
inline bool room_to_assign_in_place() { return !(pending_image || ramend - newram < 80); }

// The run that the name cache's place for the name at start, with a run noted,
// leads to, where it is there to run under the current key: what the statement
// step would find there, without it.
inline const assign_run *run_at_place(const char *start, const name_place &place) {
    const assign_run &run = assign_runs[place.run - 1];
    return run.at == start && run_key_is_current(run) ? &run : nullptr;
}
