// numerics/minimisation_ode.h — minimisation (Brent, Nelder-Mead) and Runge-Kutta
// integration of functions named by a string, and the calls of those functions.
#pragma once
#include "core/memory.h"

void builtin_brent(header *first);
void builtin_nelder(header *first);
void builtin_runge1(header *first);
void builtin_runge2(header *first);
