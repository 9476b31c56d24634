// core/assign.h — assignment of a value to a name or through a submatrix view.
#pragma once
#include "core/memory.h"

// Assigns value to target (a reference or a view); returns the assigned variable.
header *assign(header *target, header *value);
