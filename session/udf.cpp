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

int32_t udf_body_offset(header *udf) {
    int32_t offset;
    memcpy(&offset, reinterpret_cast<char *>(udf) + udf_body_offset_at, 4);
    return offset;
}

int32_t udf_param_count(header *udf) {
    int32_t count;
    memcpy(&count, reinterpret_cast<char *>(udf) + udf_param_count_at, 4);
    return count;
}

udf_parameter *next_parameter(udf_parameter *p) {
    char *after = reinterpret_cast<char *>(p + 1);
    if (p->has_default) after += parameter_default(p)->size;
    return reinterpret_cast<udf_parameter *>(after);
}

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
