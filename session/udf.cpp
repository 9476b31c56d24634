// session/udf.cpp — user-defined functions: lookup in the udf area.
#include <cstring>
#include "session/udf.h"

header *find_udf(const char *name) {
    int32_t hash = name_hash(name);
    for (char *p = ramstart; p < udftop; p += entry(p)->size) {
        header *h = entry(p);
        if (h->type != T_UDF) break;
        if (h->xor_hash == hash && strcmp(h->name, name) == 0) return h;
    }
    return nullptr;
}
