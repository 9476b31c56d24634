// session/udf_pending.cpp — placeholders for the functions and control flow, until
// that unit is built; each fails with a clear message.
#include "session/udf.h"
#include "core/memory.h"

// Turns calls to function builtins, user-defined functions and control-flow commands into error 1,
// through two message helpers and one fixed text. The stubs leave their arguments, the scan
// position and the run state alone, so the raised error is their only effect.
static void not_available(const char *name) {
    report_error(1, "The function %s is not available in this version!\n", name);
}

void builtin_index(header *) { not_available("index"); }
void builtin_argn(header *) { not_available("argn"); }
// Both argument variants report the plain name "args", without the digit of the C++ name.
void builtin_args0(header *) { not_available("args"); }
void builtin_args1(header *) { not_available("args"); }

// The parameters are unnamed because nothing is read from them, so the message cannot say which
// function was called.
void call_udf(header *, header *, int, int) {
    report_error(1, "User defined functions are not available in this version!\n");
}

static void command_not_available(const char *name) {
    report_error(1, "The command %s is not available in this version!\n", name);
}

// The commands from here to forget are also defined in udf_define.cpp and udf_commands.cpp; one
// program can link only one definition of each.
void command_function() { command_not_available("function"); }
void command_return() { command_not_available("return"); }
void command_do() { command_not_available("do"); }
void command_global() { command_not_available("global"); }
void command_useglobal() { command_not_available("useglobal"); }
void command_forget() { command_not_available("forget"); }
// No condition is evaluated and no block is skipped; each control-flow word fails on its own.
void command_if() { command_not_available("if"); }
void command_elseif() { command_not_available("elseif"); }
void command_else() { command_not_available("else"); }
void command_endif() { command_not_available("endif"); }
void command_for() { command_not_available("for"); }
void command_loop() { command_not_available("loop"); }
void command_repeat() { command_not_available("repeat"); }
void command_end() { command_not_available("end"); }
void command_break() { command_not_available("break"); }
