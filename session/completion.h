// session/completion.h — the names that continue a prefix, for the line editor.
#pragma once

const int max_completions = 16;
const int completion_size = 16;  // the rest of a name after the prefix, 15 characters at most

// Collects the rest of every builtin name (in table order), udf name (newest first)
// and command name (in table order) that begins with prefix and is 1 to 15 characters
// longer; at most max_completions. Returns their number.
int collect_completions(const char *prefix, char list[][completion_size]);
