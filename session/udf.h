// session/udf.h — user-defined functions: lookup in the udf area and calls.
#pragma once
#include "core/memory.h"

header *find_udf(const char *name);
// Calls udf with the n arguments from first up to newram, m of them before a ";".
void call_udf(header *udf, header *first, int n, int m);

// The names "arg1" to "arg20" of arguments without a declared parameter, and their hashes.
extern char arg_names[20][8];
extern int32_t arg_hashes[20];

// Builtins that read the frame of the running udf.
void builtin_index(header *first);
void builtin_argn(header *first);
void builtin_args0(header *first);
void builtin_args1(header *first);

// Commands of functions and of control flow.
void command_function();
void command_return();
void command_do();
void command_global();
void command_useglobal();
void command_forget();
void command_if();
void command_elseif();
void command_else();
void command_endif();
void command_for();
void command_loop();
void command_repeat();
void command_end();
void command_break();
