// session/print.h — printing of values in the current number format.
#pragma once
#include "core/memory.h"

void print_value(header *value);
