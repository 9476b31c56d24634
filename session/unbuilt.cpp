// session/unbuilt.cpp — entry points whose units are not part of this version
// yet. Each one fails with a clear message, so that every path through the session
// stays safe; the unit that implements it replaces it here.
#include "numerics/linear_systems.h"
#include "session/session.h"

void solve_system(header *) { report_error(1, "Linear systems cannot be solved in this version!\n"); }
