// session/completion.cpp — the names that continue a prefix: builtins, udfs and
// commands, for the completion key of the line editor.
#include <cstring>
#include "session/builtins.h"
#include "session/completion.h"
#include "session/session.h"

namespace {

struct collection {
    const char *prefix;
    size_t prefix_length;
    char (*list)[completion_size];
    int count;
};

void consider(collection *c, const char *name) {
    if (c->count == max_completions) return;
    size_t length = strlen(name);
    if (length <= c->prefix_length || length - c->prefix_length >= completion_size) return;
    if (strncmp(name, c->prefix, c->prefix_length) != 0) return;
    strcpy(c->list[c->count++], name + c->prefix_length);
}

}  // namespace

int collect_completions(const char *prefix, char list[][completion_size]) {
    collection c = {prefix, strlen(prefix), list, 0};
    // A builtin with several argument counts has several rows, side by side: its
    // name is offered once.
    for (int i = 0; i < builtin_count; i++)
        if (i == 0 || strcmp(builtin_table[i].name, builtin_table[i - 1].name) != 0)
            consider(&c, builtin_table[i].name);
    for (char *p = ramstart; p < udftop; p = next_in_region(p, udftop)) {
        if (entry(p)->type != T_UDF) break;
        consider(&c, entry(p)->name);
    }
    for (int i = 0; i < command_count; i++) consider(&c, command_table[i].name);
    return c.count;
}
