// session/builtins.h — the builtin function table: lookup by name and argument
// count, and the call with the stack convention.
#pragma once
#include "core/memory.h"

struct builtin_row {
    const char *name;
    int nargs;  // -1: any number
    void (*function)(header *first);
};
extern builtin_row builtin_table[];
extern int builtin_count;

// Any row of that name, or null.
const builtin_row *find_builtin(const char *name);
// Calls the builtin of that name taking n arguments on the arguments from first
// up to newram; 1 when there is one, else 0 and nothing happens.
int call_builtin(const char *name, int n, header *first);
void sort_builtins();
