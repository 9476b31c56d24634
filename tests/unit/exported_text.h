// tests/unit/exported_text.h — the text a picture export writes, read back from a
// temporary file, so that tests can compare it with the expected file.
#pragma once
#include <cstdio>
#include <string>
#include "graphics/metafile.h"

// The whole file that the export (such as &Meta::export_svg) writes for m.
inline std::string exported_text(Meta &m, void (Meta::*export_to)(FILE *)) {
    FILE *f = tmpfile();
    (m.*export_to)(f);
    long end = ftell(f);
    rewind(f);
    std::string text(static_cast<size_t>(end), 0);
    if (fread(&text[0], 1, text.size(), f) != text.size()) text.clear();
    fclose(f);
    return text;
}
