// numerics/accumulator.h — the two long accumulators and the builtins that load,
// add to, show and use them: exact sums and scalar products, rounded once.
#pragma once
#include "core/memory.h"
#include "numerics/long_number.h"

extern long_number accu_a, accu_b;  // real part or lower bound; imaginary part or upper bound
extern int accu_kind;               // T_REAL, T_COMPLEX or T_INTERVAL

// T_REAL, T_COMPLEX or T_INTERVAL for a value of that kind (scalar or matrix), else -1.
int accu_kind_of(int type);
// Both accumulators zero and real, as at start-up.
void accu_reset();
void builtin_accuload1(header *first);
void builtin_accuadd1(header *first);
void builtin_accuload2(header *first);
void builtin_accuadd2(header *first);
void builtin_residuum(header *first);
void builtin_accu(header *first);
void builtin_accuim(header *first);
