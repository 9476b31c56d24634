// session/directories.cpp — the working directory and file searches as builtins:
// changedir and searchfile, which share their work with the cd and dir commands.
#include <cstring>
#include "frontend/frontend.h"
#include "session/general_builtins.h"

static void push_text(header *first, const char *text) {
    header *result = push_string(text, static_cast<long>(strlen(text)), "");
    if (error || !first) return;
    move_result(first, result);
}

// A wrong argument is reported in the name of the command that does the same work.
void builtin_changedir(header *first) {
    header *directory = string_argument(first, "cd");
    if (!directory) return;
    push_text(first, change_directory(string_text(directory)));
}

void builtin_searchfile1(header *first) {
    header *pattern = string_argument(first, "dir");
    if (!pattern) return;
    const char *name = dir_match_next(string_text(pattern));
    push_text(first, name ? name : "");
}

void builtin_searchfile0(header *) {
    const char *name = dir_match_next(nullptr);
    push_text(nullptr, name ? name : "");
}
