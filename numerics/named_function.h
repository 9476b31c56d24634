// numerics/named_function.h — calls of the function that minimisation and ODE
// builtins are given by name, with the builtin's extra arguments passed on, and
// the heap work arrays of those builtins.
#pragma once
#include "core/memory.h"

struct named_function {
    char name[64];     // the function's name; longer texts name nothing
    char *extra;       // the block of extra arguments, left in place below newram
    long extra_bytes;
    int extra_count;
};

// Splits the arguments from first up to newram into the fixed ones (their
// entries into fixed[0 ... count-1], unresolved) and the extra ones after them.
// False when there are fewer than count.
bool split_arguments(header *first, int count, header **fixed, named_function *f);
// split_arguments, then each fixed argument resolved into values[0 ... count-1];
// false with error set, "Wrong arguments" naming name when there are too few.
bool resolve_fixed_arguments(header *first, int count, header **values, named_function *f, const char *name);
// Takes the name from a resolved string value; false for any other kind.
bool take_function_name(header *value, named_function *f);

// f(x, extra...) for a real x (n = 0) or a 1 x n row vector x: a builtin of one
// argument (given x alone) or a udf. Its value, which must be a real scalar; a
// failure sets error (1 when there is no such function or the result is no real)
// and gives 0. The memory area is left as it was found.
double call_objective(named_function *f, const double *x, int n);
// dydx = f(t, y, extra...) for y of length m, given to the udf as a 1 x m matrix.
// The udf returns a real (m = 1) or a 1 x m matrix; anything else sets error 1.
void call_derivative(named_function *f, double t, const double *y, int m, double *dydx);

// A zeroed heap array of count doubles for the builtin name, or null after the message.
double *work_array(long count, const char *name);
// The escape key was pressed: the computation stops with code 1 and no message of its own.
bool escape_pressed();
