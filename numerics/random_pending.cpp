// numerics/random_pending.cpp — placeholders for the random numbers, until
// that unit is built; each fails with a clear message.
#include "numerics/random.h"
#include "core/memory.h"

static void not_available(const char *name) {
    report_error(1, "The function %s is not available in this version!\n", name);
}

void builtin_random(header *) { not_available("random"); }
void builtin_normal(header *) { not_available("normal"); }
void builtin_fastrandom(header *) { not_available("fastrandom"); }
void builtin_fastnormal(header *) { not_available("fastnormal"); }
void builtin_seed(header *) { not_available("seed"); }
void builtin_shuffle(header *) { not_available("shuffle"); }
