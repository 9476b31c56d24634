// session/builtin_table.cpp — the builtin function table, sorted once at start-up
// and searched by bisection on name and argument count.
#include <cstdlib>
#include <cstring>
#include "core/engine.h"
#include "core/interval.h"
#include "core/matrix_ops.h"
#include "numerics/accumulator.h"
#include "numerics/linear_systems.h"
#include "numerics/random.h"
#include "session/builtins.h"
#include "session/general_builtins.h"
#include "session/interaction.h"
#include "session/print.h"
#include "session/udf.h"

builtin_row builtin_table[] = {
    {"map", -1, builtin_map},
    {"left", 1, builtin_left},
    {"right", 1, builtin_right},
    {"middle", 1, builtin_middle},
    {"diameter", 1, builtin_diameter},
    {"interval", 2, builtin_interval},
    {"expand", 2, builtin_expand},
    {"intersects", 2, builtin_intersects},
    {"epsilon", 0, builtin_epsilon},
    {"setepsilon", 1, builtin_setepsilon},
    {"localepsilon", 1, builtin_localepsilon},
    {"diag", 2, builtin_diag2},
    {"band", 3, builtin_band},
    {"dup", 2, builtin_dup},
    {"stringcompare", 2, builtin_stringcompare},
    {"find", 2, builtin_find},
    {"bandmult", 2, builtin_bandmult},
    {"symmult", 2, builtin_symmult},
    {"format", 1, builtin_format},
    {"goodformat", 1, builtin_goodformat},
    {"expformat", 1, builtin_expformat},
    {"fixedformat", 1, builtin_fixedformat},
    {"iformat", 1, builtin_iformat},
    {"fracformat", 1, builtin_fracformat},
    {"wait", 1, builtin_wait},
    {"sin", 1, builtin_sin},
    {"cos", 1, builtin_cos},
    {"tan", 1, builtin_tan},
    {"atan", 1, builtin_atan},
    {"acos", 1, builtin_acos},
    {"asin", 1, builtin_asin},
    {"exp", 1, builtin_exp},
    {"log", 1, builtin_log},
    {"sqrt", 1, builtin_sqrt},
    {"re", 1, builtin_re},
    {"im", 1, builtin_im},
    {"arg", 1, builtin_arg},
    {"abs", 1, builtin_abs},
    {"conj", 1, builtin_conj},
    {"floor", 1, builtin_floor},
    {"ceil", 1, builtin_ceil},
    {"sign", 1, builtin_sign},
    {"round", 2, builtin_round},
    {"mod", 2, builtin_mod},
    {"max", 2, builtin_max2},
    {"min", 2, builtin_min2},
    {"sum", 1, builtin_sum},
    {"prod", 1, builtin_prod},
    {"cumsum", 1, builtin_cumsum},
    {"cumprod", 1, builtin_cumprod},
    {"max", 1, builtin_max1},
    {"min", 1, builtin_min1},
    {"extrema", 1, builtin_extrema},
    {"any", 1, builtin_any},
    {"sort", 1, builtin_sort},
    {"nonzeros", 1, builtin_nonzeros},
    {"count", 2, builtin_count_bins},
    {"flipx", 1, builtin_flipx},
    {"flipy", 1, builtin_flipy},
    {"rotleft", 1, builtin_rotleft},
    {"rotright", 1, builtin_rotright},
    {"shiftleft", 1, builtin_shiftleft},
    {"shiftright", 1, builtin_shiftright},
    {"pi", 0, builtin_pi},
    {"time", 0, builtin_time},
    {"free", 0, builtin_free},
    {"shrink", 1, builtin_shrink},
    {"complex", 1, builtin_complex},
    {"iscomplex", 1, builtin_iscomplex},
    {"isinterval", 1, builtin_isinterval},
    {"isreal", 1, builtin_isreal},
    {"isfunction", 1, builtin_isfunction},
    {"isvar", 1, builtin_isvar},
    {"typeof", 1, builtin_typeof},
    {"name", 1, builtin_name},
    {"size", -1, builtin_size},
    {"rows", 1, builtin_rows},
    {"cols", 1, builtin_cols},
    {"zeros", 1, builtin_zeros},
    {"ones", 1, builtin_ones},
    {"matrix", 2, builtin_matrix},
    {"redim", 2, builtin_redim},
    {"resize", 2, builtin_resize},
    {"diag", 3, builtin_diag3},
    {"setdiag", 3, builtin_setdiag},
    {"random", 1, builtin_random},
    {"normal", 1, builtin_normal},
    {"fastrandom", 1, builtin_fastrandom},
    {"fastnormal", 1, builtin_fastnormal},
    {"seed", 1, builtin_seed},
    {"shuffle", 1, builtin_shuffle},
    // Linear systems, exact scalar products, polynomials.
    {"lu", 1, builtin_lu},
    {"lusolve", 2, builtin_lusolve},
    {"accuload", 1, builtin_accuload1},
    {"accuadd", 1, builtin_accuadd1},
    {"accuload", 2, builtin_accuload2},
    {"accuadd", 2, builtin_accuadd2},
    {"residuum", 3, builtin_residuum},
    {"accu", 0, builtin_accu},
    {"accure", 0, builtin_accu},
    {"accua", 0, builtin_accu},
    {"accuim", 0, builtin_accuim},
    {"accub", 0, builtin_accuim},
    {"char", 1, builtin_char},
    {"ascii", 1, builtin_ascii},
    {"printf", 2, builtin_printf},
    {"error", 1, builtin_error},
    {"evaluate", 1, builtin_evaluate},
    {"interpret", 1, builtin_interpret},
    {"errorlevel", 1, builtin_errorlevel},
    {"eval", -1, builtin_eval},
    {"input", 1, builtin_input},
    {"lineinput", 1, builtin_lineinput},
    {"key", 0, builtin_key},
    {"testkey", 0, builtin_testkey},
    {"setkey", 2, builtin_setkey},
    {"changedir", 1, builtin_changedir},
    {"searchfile", 0, builtin_searchfile0},
    {"searchfile", 1, builtin_searchfile1},
    {"index", 0, builtin_index},
    {"argn", 0, builtin_argn},
    {"args", 0, builtin_args0},
    {"args", 1, builtin_args1},
    {nullptr, 0, nullptr},
};

int builtin_count = 0;

// Names byte-wise, then the argument count; a count of -1 matches any count.
static int compare_rows(const void *a, const void *b) {
    const builtin_row *x = static_cast<const builtin_row *>(a);
    const builtin_row *y = static_cast<const builtin_row *>(b);
    int c = strcmp(x->name, y->name);
    if (c != 0 || x->nargs == -1 || y->nargs == -1) return c;
    return x->nargs < y->nargs ? -1 : x->nargs > y->nargs;
}

void sort_builtins() {
    builtin_count = 0;
    while (builtin_table[builtin_count].name) builtin_count++;
    qsort(builtin_table, builtin_count, sizeof(builtin_row), compare_rows);
}

static const builtin_row *search(const char *name, int nargs) {
    if (builtin_count == 0) sort_builtins();
    builtin_row key = {name, nargs, nullptr};
    return static_cast<const builtin_row *>(
        bsearch(&key, builtin_table, builtin_count, sizeof(builtin_row), compare_rows));
}

const builtin_row *find_builtin(const char *name) { return search(name, -1); }

int call_builtin(const char *name, int n, header *first) {
    const builtin_row *row = search(name, n);
    if (!row) return 0;
    row->function(first);
    return 1;
}
