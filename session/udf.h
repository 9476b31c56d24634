// session/udf.h — user-defined functions: lookup in the udf area and calls.
#pragma once
#include "core/memory.h"

header *find_udf(const char *name);
// Calls udf with the n arguments from first up to newram, m of them before a ";".
void call_udf(header *udf, header *first, int n, int m);

// The names "arg1" to "arg20" of arguments without a declared parameter, and their hashes.
extern char arg_names[20][8];
extern int32_t arg_hashes[20];
