// graphics/picture_file.h — writing the picture into a named file, for the
// meta and postscript commands and the svg builtin.
#pragma once
#include <cstdio>

// Opens name with mode and lets write fill it. A file that cannot be opened or
// written completely is reported (as an error when as_error, else as a plain
// message) and false returned; the recorded picture is never touched.
bool write_picture_file(const char *name, const char *mode, void (*write)(FILE *), bool as_error);
