// session/shapes_pending.cpp — placeholders for the constants, memory, type tests, shapes and construction, until
// that unit is built; each fails with a clear message.
#include "session/general_builtins.h"
#include "core/memory.h"

// Each builtin here ignores its argument and passes a literal name to this one helper, which puts
// it into the message and reports it as error 1. Nothing is resolved, pushed or moved, so the
// argument stays as it was and the error report is the sole outcome.
static void not_available(const char *name) {
    report_error(1, "The function %s is not available in this version!\n", name);
}

void builtin_pi(header *) { not_available("pi"); }
void builtin_time(header *) { not_available("time"); }
void builtin_free(header *) { not_available("free"); }
void builtin_shrink(header *) { not_available("shrink"); }
void builtin_complex(header *) { not_available("complex"); }
void builtin_iscomplex(header *) { not_available("iscomplex"); }
void builtin_isinterval(header *) { not_available("isinterval"); }
void builtin_isreal(header *) { not_available("isreal"); }
void builtin_isfunction(header *) { not_available("isfunction"); }
void builtin_isvar(header *) { not_available("isvar"); }
void builtin_typeof(header *) { not_available("typeof"); }
void builtin_name(header *) { not_available("name"); }
// session/shapes.cpp defines size, rows and cols with the same signatures and external linkage, so
// one program can link only one of the two definitions.
void builtin_size(header *) { not_available("size"); }
void builtin_rows(header *) { not_available("rows"); }
void builtin_cols(header *) { not_available("cols"); }
void builtin_zeros(header *) { not_available("zeros"); }
void builtin_ones(header *) { not_available("ones"); }
void builtin_matrix(header *) { not_available("matrix"); }
void builtin_redim(header *) { not_available("redim"); }
void builtin_resize(header *) { not_available("resize"); }
// The message says diag, without the 3 of the function's own name.
void builtin_diag3(header *) { not_available("diag"); }
void builtin_setdiag(header *) { not_available("setdiag"); }
