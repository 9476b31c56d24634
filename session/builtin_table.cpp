// session/builtin_table.cpp — the builtin function table, sorted once at start-up
// and searched by bisection on name and argument count.
#include <cstdlib>
#include <cstring>
#include "core/engine.h"
#include "core/interval.h"
#include "core/matrix_ops.h"
#include "numerics/accumulator.h"
#include "numerics/data_files.h"
#include "numerics/eigen_svd.h"
#include "numerics/fft.h"
#include "numerics/linear_systems.h"
#include "numerics/polynomials.h"
#include "numerics/minimisation_ode.h"
#include "graphics/graphics_builtins.h"
#include "numerics/random.h"
#include "numerics/special_functions.h"
#include "session/builtins.h"
#include "session/general_builtins.h"
#include "session/interaction.h"
#include "session/print.h"
#include "session/store.h"
#include "session/udf.h"

// Maps a builtin's name and argument count to the function that computes it. The rows stand here
// grouped by topic; sort_builtins counts them and puts them in order of name and count, and search
// then bisects that order for both find_builtin and call_builtin. The first search sorts the table
// itself if nothing has done so before. The two comparison functions have to agree on one order,
// since one builds it and the other walks it. The row with the null name ends the table and has to
// stay last.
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
    {"polyval", 2, builtin_polyval},
    {"polyadd", 2, builtin_polyadd},
    {"polymult", 2, builtin_polymult},
    {"polydiv", 2, builtin_polydiv},
    {"polycons", 1, builtin_polycons},
    {"polytrunc", 1, builtin_polytrunc},
    {"polytrans", 2, builtin_polytrans},
    {"interp", 2, builtin_interp},
    {"divdif", 2, builtin_interp},
    {"interpval", 3, builtin_interpval},
    {"divdifval", 3, builtin_interpval},
    {"polysolve", 1, builtin_polysolve},
    {"polyroot", 2, builtin_polyroot},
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
    // Special functions and distributions; minimisation and differential equations.
    {"gamma", 1, builtin_gamma},
    {"gammaln", 1, builtin_gammaln},
    {"gamma", 2, builtin_gamma2},
    {"betai1", 3, builtin_betai1},
    {"besselj", 2, builtin_besselj},
    {"bessely", 2, builtin_bessely},
    {"besseli", 2, builtin_besseli},
    {"besselk", 2, builtin_besselk},
    {"besselallr", 2, builtin_besselallr},
    {"besselmodallr", 2, builtin_besselmodallr},
    {"normaldis", 1, builtin_normaldis},
    {"invnormaldis", 1, builtin_invnormaldis},
    {"tdis", 2, builtin_tdis},
    {"invtdis", 2, builtin_invtdis},
    {"chidis", 2, builtin_chidis},
    {"fdis", 3, builtin_fdis},
    {"fak", 1, builtin_fak},
    {"logfak", 1, builtin_logfak},
    {"bin", 2, builtin_bin},
    {"logbin", 2, builtin_logbin},
    {"brent", -1, builtin_brent},
    {"nelder", -1, builtin_nelder},
    {"runge1", -1, builtin_runge1},
    {"runge2", -1, builtin_runge2},
    // Fourier transforms, binary data files, eigenvalues, SVD, Toeplitz and simplex.
    {"fft", 1, builtin_fft},
    {"ifft", 1, builtin_ifft},
    {"jacobi", 1, builtin_jacobi},
    {"svd", 1, builtin_svd},
    {"toeplitz", 1, builtin_toeplitz},
    {"toeplitzsolve", 2, builtin_toeplitzsolve},
    {"simplex", 3, builtin_simplex},
    {"hb", 1, builtin_hb},
    {"charpoly", 1, builtin_charpoly},
    {"open", 2, builtin_open},
    {"close", 0, builtin_close},
    {"eof", 0, builtin_eof},
    {"write", 1, builtin_write},
    {"getstring", 1, builtin_getstring},
    {"getvector", 1, builtin_getvector},
    {"putchar", 1, builtin_putchar},
    {"putuchar", 1, builtin_putuchar},
    {"putword", 1, builtin_putword},
    {"putuword", 1, builtin_putuword},
    {"putlongword", 1, builtin_putlongword},
    {"putulongword", 1, builtin_putulongword},
    {"getchar", 1, builtin_getchar},
    {"getchar", 0, builtin_getchar0},
    {"getuchar", 1, builtin_getuchar},
    {"getuchar", 0, builtin_getuchar0},
    {"getword", 1, builtin_getword},
    {"getword", 0, builtin_getword0},
    {"getuword", 1, builtin_getuword},
    {"getuword", 0, builtin_getuword0},
    {"getlongword", 1, builtin_getlongword},
    {"getlongword", 0, builtin_getlongword0},
    {"getulongword", 1, builtin_getulongword},
    {"getulongword", 0, builtin_getulongword0},
    // Graphics: 2-D plots, texts, bars, the plot settings and the svg export.
    {"plot", 2, builtin_plot},
    {"plot", 0, builtin_plot0},
    {"mark", 2, builtin_mark},
    {"plotarea", 2, builtin_plotarea},
    {"setplot", 1, builtin_setplot},
    {"frame", 0, builtin_frame},
    {"window", 0, builtin_window0},
    {"window", 1, builtin_window1},
    {"text", 2, builtin_text},
    {"ctext", 2, builtin_ctext},
    {"rtext", 2, builtin_rtext},
    {"vtext", 2, builtin_vtext},
    {"vctext", 2, builtin_vctext},
    {"vrtext", 2, builtin_vrtext},
    {"vutext", 2, builtin_vutext},
    {"vcutext", 2, builtin_vcutext},
    {"vrutext", 2, builtin_vrutext},
    {"textsize", 0, builtin_textsize},
    {"bar", 1, builtin_bar},
    {"mouse", 0, builtin_mouse},
    {"pixel", 0, builtin_pixel},
    {"scale", 1, builtin_scale},
    {"pswindow", 1, builtin_pswindow},
    {"color", 1, builtin_color},
    {"framecolor", 1, builtin_framecolor},
    {"textcolor", 1, builtin_textcolor},
    {"wirecolor", 1, builtin_wirecolor},
    {"huecolor", 1, builtin_huecolor},
    {"barcolor", 1, builtin_barcolor},
    {"fillcolor", 1, builtin_fillcolor},
    {"linewidth", 1, builtin_linewidth},
    {"huegrid", 1, builtin_huegrid},
    {"markersize", 1, builtin_markersize},
    {"scaling", 1, builtin_scaling},
    {"keepsquare", 1, builtin_keepsquare},
    {"twosides", 1, builtin_twosides},
    {"holding", 0, builtin_holding0},
    {"holding", 1, builtin_holding1},
    {"linestyle", 1, builtin_linestyle},
    {"markerstyle", 1, builtin_markerstyle},
    {"barstyle", 1, builtin_barstyle},
    {"style", 1, builtin_style},
    {"svg", 1, builtin_svg},
    // Graphics: 3-D surfaces, contours and densities.
    {"view", 0, builtin_view0},
    {"view", 1, builtin_view1},
    {"meshfactor", 1, builtin_meshfactor},
    {"project", 3, builtin_project},
    {"mesh", 1, builtin_mesh},
    {"meshbar", 1, builtin_meshbar},
    {"wire", 3, builtin_wire},
    {"solid", 3, builtin_solid3},
    {"solid", 4, builtin_solid4},
    {"solidhue", 4, builtin_solidhue},
    {"contour", 2, builtin_contour},
    {"density", 1, builtin_density},
    // Saving and restoring the workspace.
    {"store", 1, builtin_store},
    {"restore", 1, builtin_restore},
    {nullptr, 0, nullptr},
};

// The rows before the null row, and at the same time the mark that the table is sorted: while it
// is 0, search calls sort_builtins first. Anything that sets it must therefore leave the table in
// the order of compare_rows.
int builtin_count = 0;

// Names byte-wise, then the argument count; a count of -1 matches any count.
static int compare_rows(const void *a, const void *b) {
    // qsort hands over untyped pointers to two elements, here whole rows. Neither is ever the
    // closing row, whose null name strcmp could not read, because sort_builtins leaves that row
    // out of the count.
    const builtin_row *x = static_cast<const builtin_row *>(a);
    const builtin_row *y = static_cast<const builtin_row *>(b);
    int c = strcmp(x->name, y->name);
    // A different name settles the order before the counts are looked at. With equal names a count
    // of -1 on either side gives 0, so a row with -1 has to be the only row of its name, as "map",
    // "size" and "eval" are here: beside a row with a fixed count it would compare equal to it,
    // and their order after the sort would be left open.
    if (c != 0 || x->nargs == -1 || y->nargs == -1) return c;
    // Fewer arguments come first: "max" with 1 sorts before "max" with 2, although the table lists
    // them the other way round. The second comparison yields 1 or 0, so equal counts give 0.
    return x->nargs < y->nargs ? -1 : x->nargs > y->nargs;
}

// Counts the rows up to the null name and sorts them in place, so the position of a row in the
// source text means nothing afterwards. Calling it again is harmless to the order: it counts
// afresh and sorts the same rows.
void sort_builtins() {
    // The counter doubles as the index of the loop below, so it has to start from 0 again; on a
    // second call the old value would already point at the null row.
    builtin_count = 0;
    while (builtin_table[builtin_count].name) builtin_count++;
    // The length passed is the count without the null row, which keeps that row at the end and out
    // of compare_rows.
    qsort(builtin_table, builtin_count, sizeof(builtin_row), compare_rows);
}

// The order of compare_rows for a name and count against a row, with the bytes
// compared in line: every call of a builtin searches the table.
static inline int compare_with_row(const char *name, int nargs, const builtin_row *row) {
    // strcmp, which ordered the table, compares bytes as unsigned char. Where plain char is
    // signed, a byte above 127 would be negative here and sort before the letters, and the
    // bisection would turn to the wrong half.
    const unsigned char *a = reinterpret_cast<const unsigned char *>(name);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(row->name);
    // Steps along both names while their bytes agree. The end is tested only at equal bytes, which
    // is enough: if one name ends first, its 0 differs from the other's byte and the loop stops
    // there.
    for (; *a == *b; a++, b++)
        if (*a == 0) {
            // Both names ended together, so they are equal and the count decides. A -1 from the
            // caller, as find_builtin passes it, accepts any row of the name, and a -1 in the row
            // accepts any count.
            if (nargs == -1 || row->nargs == -1) return 0;
            // For "max" with 1 argument against the row "max" with 2 this gives -1, and the search
            // goes on in the lower half, where the row for 1 stands.
            return nargs < row->nargs ? -1 : nargs > row->nargs;
        }
    // The first differing byte decides. A name that is the beginning of another comes first,
    // because its closing 0 is the smallest byte: "eval" against "evaluate" compares 0 with "u"
    // and gives -1.
    return *a < *b ? -1 : 1;
}

// Binary search of the sorted table, probing the rows in the same order as the
// library's bsearch did, so that a name with rows for several counts finds the
// same row as before.
static const builtin_row *search(const char *name, int nargs) {
    // Covers a lookup made before sort_builtins was called; bisecting the rows in their source
    // order would miss names that are there.
    if (builtin_count == 0) sort_builtins();
    // The row sought, if there is one, lies in [low, high): low is included, high is not. That is
    // why high starts at the count and not at the last index.
    size_t low = 0, high = static_cast<size_t>(builtin_count);
    while (low < high) {
        // With low 0 and high 3 the first probe is row 1; an order below 0 leaves [0, 1) and
        // probes row 0, one above 0 leaves [2, 3) and probes row 2.
        size_t middle = (low + high) / 2;
        const builtin_row *row = &builtin_table[middle];
        int order = compare_with_row(name, nargs, row);
        // The probed row is dropped on either side, by high = middle or low = middle + 1, so the
        // range shrinks with each pass and the loop ends.
        if (order < 0) high = middle;
        else if (order > 0) low = middle + 1;
        else return row;
    }
    // The range is empty: either the name is unknown or it has no row for this count. The caller
    // can tell the two apart by asking find_builtin for the name alone.
    return nullptr;
}

// The -1 makes the counts compare equal, so for a name with several rows, such as "getchar", the
// result is whichever row the bisection meets first. It shows that the name exists; its nargs need
// not be the count of a particular call.
const builtin_row *find_builtin(const char *name) { return search(name, -1); }

// n has to be the real number of arguments, as a -1 would match a row of any count. The function
// gets only first, not n, so a row with -1 has to find out from the stack how many arguments there
// are.
int call_builtin(const char *name, int n, header *first) {
    const builtin_row *row = search(name, n);
    if (!row) return 0;
    // The 1 returned after this says that a row was found and its function called, not that the
    // function succeeded.
    row->function(first);
    return 1;
}
