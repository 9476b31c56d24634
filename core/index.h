// core/index.h — indexing of variables by index lists and by braced positions.
#pragma once
#include "core/memory.h"

// variable(…) or variable[…] with n index arguments from first up to newram.
void index_variable(int n, header *variable, header *first);
// name{position}, the position value at position.
void index_element(const char *name, header *position);
