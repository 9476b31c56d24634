// session/store.h — saving the workspace to a file and bringing it back.
#pragma once
#include "core/memory.h"

void builtin_store(header *first);
void builtin_restore(header *first);
// Puts a workspace that restore has read and checked in place of the area. The
// statement that called restore ends with this: the statement step calls it at the
// command level once the expression is evaluated, and it returns 1 when it did so.
// The test for a waiting workspace is inline: every statement makes it.
extern char *pending_image;
int restore_pending_workspace();
inline int restore_finish() { return pending_image ? restore_pending_workspace() : 0; }
