// core/evaluator.h — the expression evaluator: parses and evaluates the text at
// scan_pos directly onto the value stack, one function per precedence level.
#pragma once
#include "core/memory.h"

// One expression or a braced list; values may be references or views.
header *parse_expression();
// The same, with every value left resolved to a plain value.
header *parse_values();
// The same for an element of a matrix literal.
header *parse_element_values();
// The same for the values after return. shape holds what an earlier reading of
// the same text found the values to start with, or 0; a reading that finds it
// writes it there before anything is evaluated.
header *parse_returned_values(uint16_t *shape);
// The list after "(" or "[" up to and including the closing bracket; returns the
// number of positional arguments and stores the number written before a ";".
int parse_arguments(int *before_semicolon);
// A matrix literal after "[", built in place.
header *parse_matrix();

// A braced list after its "{": every value of every element, or with plain_values
// exactly one resolved value per element.
header *parse_braced_list(bool plain_values);

// The precedence levels, loosest first; each returns the address of its value.
header *parse_or();
// What parse_or does after the first primary of its first operand, which lies
// at p.
void parse_or_after_primary(header *p);
header *parse_and();
header *parse_comparison();
header *parse_range();
header *parse_sum();
header *parse_term();
header *parse_primary();
// parse_primary at start, where the text is the call of the udf known there,
// whose name of length characters a bracket follows at once.
header *parse_known_call(header *known, char *start, int length);
// parse_element_values there.
header *parse_known_call_values(header *known, char *start, int length);
// parse_or there, with every value resolved.
header *parse_known_call_sum(header *known, char *start, int length);

// Keeps only the first entry at p: drops the further values an operand produced.
// An operand may have no value at all (args() with nothing to pass on): then
// "Missing value!" is reported and the result is false (see value_pushed).
inline bool keep_first_value(header *p) {
    if (!value_pushed(p)) return false;
    newram = entry_end(p);
    return true;
}
// Replaces the entry at h by its resolved value; the entries above it, up to
// newram, keep their order after it.
void resolve_last_in_place(header *h);
// Replaces every entry from p up to newram by its resolved value.
void resolve_values_in_place(header *p);
// True (after reporting the error) when the evaluator or the statement step has
// nested too deeply to go on. Every operand and every statement asks, so the
// common answer is one inline comparison with the floor of the machine stack.
extern char *stack_floor;
bool nesting_too_deep_slowly();
inline bool nesting_too_deep() {
    char here;
    if (&here >= stack_floor) return false;
    return nesting_too_deep_slowly();
}
// Whether the machine stack has room for one more level, as nesting_too_deep
// answers it in the common case; false (nothing reported) when the full check
// has to decide.
inline bool nesting_has_room() {
    char here;
    return &here >= stack_floor;
}
