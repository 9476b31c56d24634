// numerics/special_functions.h — the gamma and beta family, Bessel functions,
// distribution functions, factorials and binomials: builtins and shared routines.
#pragma once
#include "core/memory.h"

// Scalar routines shared between the units. A failure prints its message, sets
// error 1 and gives 0.
double gamma_function(double x);
double log_gamma(double x);
double lower_incomplete_gamma(double a, double x);
// The count real scalar arguments from first, resolved, into values; any other
// kind fails with "Wrong arguments" naming name.
bool read_real_scalars(header *first, int count, double *values, const char *name);
// A builtin that maps the real element function f (one or two arguments, with
// broadcasting) over real arguments; complex and interval ones are refused. After
// a failure the builtin names itself.
void real_function_builtin(header *first, double (*f)(double), const char *name);
void real_pair_builtin(header *first, void (*f)(const double *x, const double *y, double *r), const char *name);
// Long element loops (factorials of large numbers, recurrences of high order) look
// for Escape once every 2^20 passes; true when the user stopped them, which is
// reported as an interruption.
bool long_loop_interrupted(long pass);

void builtin_gamma(header *first);
void builtin_gammaln(header *first);
void builtin_gamma2(header *first);
void builtin_betai1(header *first);
void builtin_besselj(header *first);
void builtin_bessely(header *first);
void builtin_besseli(header *first);
void builtin_besselk(header *first);
void builtin_besselallr(header *first);
void builtin_besselmodallr(header *first);
void builtin_normaldis(header *first);
void builtin_invnormaldis(header *first);
void builtin_tdis(header *first);
void builtin_invtdis(header *first);
void builtin_chidis(header *first);
void builtin_fdis(header *first);
void builtin_fak(header *first);
void builtin_logfak(header *first);
void builtin_bin(header *first);
void builtin_logbin(header *first);
