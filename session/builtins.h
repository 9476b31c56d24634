// session/builtins.h — the builtin function table: lookup by name and argument
// count, and the call with the stack convention.
#pragma once
#include "core/memory.h"

// Row of the builtin called name with argc arguments, or -1.
int find_builtin(const char *name, int argc);
// Calls row index with its arguments from first up to newram; the results
// replace the arguments.
void call_builtin(int index, header *first);
void sort_builtins();
