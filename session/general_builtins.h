// session/general_builtins.h — the general builtins: elementary functions, shapes
// and construction, reductions, sorting, strings, evaluation, interaction; and the
// two ways of ending a builtin that they share.
#pragma once
#include "core/memory.h"

// The failure of a builtin whose arguments it cannot take (error 26).
inline void report_wrong_arguments(const char *name) { report_error(26, "Wrong arguments for %s\n", name); }

// A builtin's real result x, put in place of its arguments.
inline void return_real(header *first, double x) {
    header *result = push_real(x, "");
    if (error) return;
    move_result(first, result);
}

// Elementary functions, reductions, sorting, row rearrangements.
void builtin_sin(header *first);
void builtin_cos(header *first);
void builtin_tan(header *first);
void builtin_atan(header *first);
void builtin_acos(header *first);
void builtin_asin(header *first);
void builtin_exp(header *first);
void builtin_log(header *first);
void builtin_sqrt(header *first);
void builtin_re(header *first);
void builtin_im(header *first);
void builtin_arg(header *first);
void builtin_abs(header *first);
void builtin_conj(header *first);
void builtin_floor(header *first);
void builtin_ceil(header *first);
void builtin_sign(header *first);
void builtin_round(header *first);
void builtin_mod(header *first);
void builtin_max2(header *first);
void builtin_min2(header *first);
void builtin_sum(header *first);
void builtin_prod(header *first);
void builtin_cumsum(header *first);
void builtin_cumprod(header *first);
void builtin_max1(header *first);
void builtin_min1(header *first);
void builtin_extrema(header *first);
void builtin_any(header *first);
void builtin_sort(header *first);
void builtin_nonzeros(header *first);
void builtin_count_bins(header *first);
void builtin_flipx(header *first);
void builtin_flipy(header *first);
void builtin_rotleft(header *first);
void builtin_rotright(header *first);
void builtin_shiftleft(header *first);
void builtin_shiftright(header *first);

// Constants, memory, type tests, shapes and construction.
void builtin_pi(header *first);
void builtin_time(header *first);
void builtin_free(header *first);
void builtin_shrink(header *first);
void builtin_complex(header *first);
void builtin_iscomplex(header *first);
void builtin_isinterval(header *first);
void builtin_isreal(header *first);
void builtin_isfunction(header *first);
void builtin_isvar(header *first);
void builtin_typeof(header *first);
void builtin_name(header *first);
void builtin_size(header *first);
void builtin_rows(header *first);
void builtin_cols(header *first);
void builtin_zeros(header *first);
void builtin_ones(header *first);
void builtin_matrix(header *first);
void builtin_redim(header *first);
void builtin_resize(header *first);
void builtin_diag3(header *first);
void builtin_setdiag(header *first);

// Strings, evaluation of strings, interaction, directories.
// The resolved value at h when it is a string; else null with the error set
// ("Wrong arguments for" name when it is another value).
header *string_argument(header *h, const char *name);
void builtin_char(header *first);
void builtin_ascii(header *first);
void builtin_printf(header *first);
void builtin_error(header *first);
void builtin_evaluate(header *first);
void builtin_interpret(header *first);
void builtin_errorlevel(header *first);
void builtin_eval(header *first);
void builtin_input(header *first);
void builtin_lineinput(header *first);
void builtin_key(header *first);
void builtin_testkey(header *first);
void builtin_setkey(header *first);
void builtin_changedir(header *first);
void builtin_searchfile0(header *first);
void builtin_searchfile1(header *first);
