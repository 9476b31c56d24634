// session/builtin_table.cpp — the builtin function table, sorted once at start-up
// and searched by bisection on name and argument count.
#include <cstdlib>
#include <cstring>
#include "core/engine.h"
#include "core/interval.h"
#include "core/matrix_ops.h"
#include "session/builtins.h"
#include "session/interaction.h"
#include "session/print.h"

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
