// core/assign.h — assignment of a value to a name or through a submatrix view.
#pragma once
#include "core/memory.h"

// Assigns value to target (a reference or a view); returns the assigned variable.
header *assign(header *target, header *value);

// The most common assignment, a real into a variable that is a real, of any
// frame (a loop counter takes a real too): written in place when target is the
// one reference before value and value the one real above it. Null, with nothing
// done, for every other assignment.
inline header *assign_real_in_place(header *target, header *value) {
    if (target->type != T_REFERENCE || value->type != T_REAL) return nullptr;
    if (entry_end(target) != reinterpret_cast<char *>(value) || entry_end(value) != newram) return nullptr;
    header *variable = reference_target(target);
    if (!variable || variable->type != T_REAL) return nullptr;
    *real_data(variable) = *real_data(value);
    return variable;
}
