// numerics/random.h — uniform and normal random numbers, seeding and shuffling.
#pragma once
#include "core/memory.h"

void builtin_random(header *first);
void builtin_normal(header *first);
void builtin_fastrandom(header *first);
void builtin_fastnormal(header *first);
void builtin_seed(header *first);
void builtin_shuffle(header *first);
