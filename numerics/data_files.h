// numerics/data_files.h — the one data file of the file builtins: opening and
// closing it, binary items of 1, 2 and 4 bytes (least significant byte first),
// strings and numbers scanned from text.
#pragma once
#include <cstdio>
#include "core/memory.h"

// The open data file, or null; it stays open across statements until close or open.
extern FILE *data_file;

void builtin_open(header *first);
void builtin_close(header *first);
void builtin_eof(header *first);
void builtin_write(header *first);
void builtin_getstring(header *first);
void builtin_getvector(header *first);

void builtin_putchar(header *first);
void builtin_putuchar(header *first);
void builtin_putword(header *first);
void builtin_putuword(header *first);
void builtin_putlongword(header *first);
void builtin_putulongword(header *first);
// Readers of n items (one argument) and of one item (no argument).
void builtin_getchar(header *first);
void builtin_getuchar(header *first);
void builtin_getword(header *first);
void builtin_getuword(header *first);
void builtin_getlongword(header *first);
void builtin_getulongword(header *first);
void builtin_getchar0(header *first);
void builtin_getuchar0(header *first);
void builtin_getword0(header *first);
void builtin_getuword0(header *first);
void builtin_getlongword0(header *first);
void builtin_getulongword0(header *first);

// The count argument of the readers: a real, truncated towards zero, at least 1 (at
// most limit); else "Wrong arguments for" name and false.
bool data_count_argument(header *first, const char *name, double limit, long *n);
