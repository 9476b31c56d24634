// session/directories.cpp — the working directory and file searches as builtins:
// changedir and searchfile, which share their work with the cd and dir commands.
#include <cstring>
#include "frontend/frontend.h"
#include "session/general_builtins.h"

// The text of the string argument at first, or null (error set); the messages
// name the commands that do the same work.
static const char *text_argument(header *first, const char *command) {
    header *s = resolve_value(first);
    if (error) return nullptr;
    if (s->type != T_STRING) {
        report_error(26, "Wrong arguments for %s\n", command);
        return nullptr;
    }
    return string_text(s);
}

static void push_text(header *first, const char *text) {
    header *result = push_string(text, static_cast<long>(strlen(text)), "");
    if (error || !first) return;
    move_result(first, result);
}

void builtin_changedir(header *first) {
    const char *directory = text_argument(first, "cd");
    if (!directory) return;
    push_text(first, change_directory(directory));
}

void builtin_searchfile1(header *first) {
    const char *pattern = text_argument(first, "dir");
    if (!pattern) return;
    const char *name = dir_match_next(pattern);
    push_text(first, name ? name : "");
}

void builtin_searchfile0(header *) {
    const char *name = dir_match_next(nullptr);
    push_text(nullptr, name ? name : "");
}
