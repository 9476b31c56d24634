// numerics/linear_systems.h — the operator a\b: the solution of a linear system.
#pragma once
#include "core/memory.h"

// a\b with a at first and b after it; the solution replaces both.
void solve_system(header *first);
