// session/interaction.h — builtins that wait for the user.
#pragma once
#include "core/memory.h"

void builtin_wait(header *first);
