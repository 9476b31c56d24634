// graphics/glyph_names.cpp — the glyph names and Unicode characters of the bytes
// 128 to 159 (typographic marks and accents) and 160 to 255 (ISO Latin-1).
#include "graphics/glyph_names.h"

// Translates the upper half of the byte range into a glyph name or a Unicode number by plain table
// lookup. Bytes 128 to 159 use a table of name and code pairs, bytes 160 to 255 a table of names
// alone, as their code is the byte itself. Both lookups split the range at the same places, so a
// byte's name and code describe the same character.
struct glyph {
    const char *name;
    int unicode;
};

// Indexed by byte minus 128, so the order of entries is the encoding. Bytes 153 and 156 have no
// glyph and hold "-none-" with code 0; keep these two marks together.
static const glyph upper_controls[32] = {
    {"quotesinglbase", 0x201A}, {"quotedblbase", 0x201E}, {"ellipsis", 0x2026},   {"OE", 0x0152},
    {"oe", 0x0153},             {"quotedblleft", 0x201C}, {"quotedblright", 0x201D}, {"fi", 0xFB01},
    {"fl", 0xFB02},             {"endash", 0x2013},       {"emdash", 0x2014},     {"bullet", 0x2022},
    {"dagger", 0x2020},         {"daggerdbl", 0x2021},    {"florin", 0x0192},     {"fraction", 0x2044},
    {"dotlessi", 0x0131},       {"grave", 0x0060},        {"acute", 0x00B4},      {"circumflex", 0x02C6},
    {"tilde", 0x02DC},          {"macron", 0x00AF},       {"breve", 0x02D8},      {"dotaccent", 0x02D9},
    {"dieresis", 0x00A8},       {"-none-", 0},            {"ring", 0x02DA},       {"cedilla", 0x00B8},
    {"-none-", 0},              {"hungarumlaut", 0x02DD}, {"ogonek", 0x02DB},     {"caron", 0x02C7},
};

// Indexed by byte minus 160: byte 233 finds entry 73, "eacute". Some names, such as "dieresis",
// also occur in the table above, so a name does not identify a single byte.
static const char *const latin1_names[96] = {
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "dieresis", "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters",
    "questiondown", "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis",
    "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis", "Yacute", "Thorn", "germandbls",
    "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide",
    "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// The result is a constant string that is not to be freed, and is not null even for bytes below
// 128. A byte ends at 255, entry 95, so no upper check is needed.
const char *glyph_name(unsigned char b) {
    if (b < 128) return "-none-";
    if (b < 160) return upper_controls[b - 128].name;
    return latin1_names[b - 160];
}

int glyph_unicode(unsigned char b) {
    // Zero matches the "-none-" of glyph_name; plain ASCII is not translated here.
    if (b < 128) return 0;
    if (b < 160) return upper_controls[b - 128].unicode;
    return b;  // Latin-1 is the first block of Unicode
}
