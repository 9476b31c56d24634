// session/strings_pending.cpp — placeholders for the strings, evaluation of strings, interaction and directories, until
// that unit is built; each fails with a clear message.
#include "session/general_builtins.h"
#include "core/memory.h"

// Reports through report_error and never touches the argument entry, so a caller has to test error
// before it takes that entry for a result.
static void not_available(const char *name) {
    report_error(1, "The function %s is not available in this version!\n", name);
}

// session/strings.cpp defines char, ascii, printf and error with the same signatures, so a program
// can link only one of the two sets.
void builtin_char(header *) { not_available("char"); }
void builtin_ascii(header *) { not_available("ascii"); }
void builtin_printf(header *) { not_available("printf"); }
void builtin_error(header *) { not_available("error"); }
void builtin_evaluate(header *) { not_available("evaluate"); }
void builtin_interpret(header *) { not_available("interpret"); }
void builtin_errorlevel(header *) { not_available("errorlevel"); }
void builtin_eval(header *) { not_available("eval"); }
// The tracer's evaluate key calls this as well; the error makes it skip print_value and leave its
// key loop.
void builtin_input(header *) { not_available("input"); }
void builtin_lineinput(header *) { not_available("lineinput"); }
void builtin_key(header *) { not_available("key"); }
void builtin_testkey(header *) { not_available("testkey"); }
void builtin_setkey(header *) { not_available("setkey"); }
void builtin_changedir(header *) { not_available("changedir"); }
// Both searchfile handlers report the name without the digit.
void builtin_searchfile0(header *) { not_available("searchfile"); }
void builtin_searchfile1(header *) { not_available("searchfile"); }
