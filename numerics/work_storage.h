// numerics/work_storage.h — scratch storage of the numerical builtins, carved one
// array after the other from the free space above the stack top.
//
// Usage: work_start(newram) (or the end of a freshly pushed result), then one
// work_carve_* call per array; each returns null after reporting "Out of
// Memory!" (error 120) when the array would pass ramend, so nothing is written
// outside the area. Nothing is recorded: the next value pushed at newram
// overwrites the arrays, unless the caller raises newram to work_end() first.
#pragma once
#include <cstdint>
#include "core/memory.h"

// Sets the start of the scratch storage; base must be 8-byte aligned (every
// entry boundary is).
void work_start(char *base);
// The first byte after the last array carved.
char *work_end();
// bytes of storage at the cursor (a multiple of 8 is kept by rounding up).
void *work_carve(long bytes);
// n doubles.
double *work_carve_doubles(long n);
// n 32-bit integers, in ((4n - 1) with the low three bits cleared) + 8 bytes.
int32_t *work_carve_ints(long n);
// n row pointers (8 bytes each on this machine).
double **work_carve_rows(long n);
