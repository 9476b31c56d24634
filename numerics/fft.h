// numerics/fft.h — the builtins fft and ifft.
#pragma once
#include "core/memory.h"

void builtin_fft(header *first);
void builtin_ifft(header *first);
