// graphics/glyph_names.h — what the bytes 128 to 255 of a text stand for in the
// exported pictures: PostScript glyph names and Unicode characters.
#pragma once

// The glyph name of byte b (128 ... 255), "-none-" where there is none.
const char *glyph_name(unsigned char b);
// The Unicode character of byte b (128 ... 255), 0 where there is none.
int glyph_unicode(unsigned char b);
