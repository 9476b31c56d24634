// session/udf.cpp — user-defined functions: the call state, lookup in the udf
// area and the fields of the stored form.
#include <cstring>
#include "session/udf.h"

int arg_total;
int arg_named;
header *current_udf;
int loop_index;
int call_depth;
int running_macro;

udf_lookup udf_lookups[udf_lookup_slots];

header *find_udf(const char *name) {
    int32_t hash = name_hash(name);
    for (char *p = ramstart; p < udftop; p = next_in_region(p, udftop)) {
        header *h = entry(p);
        if (h->type != T_UDF) break;
        if (h->xor_hash == hash && strcmp(h->name, name) == 0) return h;
    }
    return nullptr;
}
