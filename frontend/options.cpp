// frontend/options.cpp — parsing of the command line: options, geometry, files.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "core/memory.h"
#include "frontend/options.h"

// Fills one startup_options record from argv. parse_options writes the defaults first, then goes
// through the words from left to right, each option overwriting its field, so a later one wins.
// The first word that starts with neither "-" nor "=" ends the walk. A 0 result asks the caller to
// print the usage text, while a memory size beyond the limit still parses and is passed on as -1.
const char usage_text[] = "orven [-t] [-f FONT] [-g FONT] [-s KBYTES] [-x]\n [-geom GEOMETRY] [-d DISPLAY] [-0..15 COLOR] [-b] files\n";

static const char *default_color_names[16] = {
    "White", "Black", "DarkGreen", "DarkBlue", "Blue", "SteelBlue", "Khaki", "Tan",
    "Grey", "Yellow", "Green", "Red", "LightBlue", "LightSteelBlue", "LimeGreen", "Navy"};

// strncpy writes no terminator when value has 255 characters or more, so the last byte is set by
// hand; longer values are cut.
static void copy_setting(char *setting, const char *value) {
    strncpy(setting, value, 255);
    setting[255] = 0;
}

// A decimal number at *text; false when there is none. Saturates instead of overflowing.
static bool read_number(const char **text, long *value) {
    char *end;
    errno = 0;
    // strtol takes a leading sign, which is how the "+10" and "-5" offsets of a geometry are read.
    long n = strtol(*text, &end, 10);
    if (end == *text) return false;
    *value = n;
    *text = end;
    return true;
}

// WIDTH x HEIGHT, then optional X and Y offsets; 0 when the usage text is due.
static int parse_geometry(const char *text, startup_options *o) {
    long width, height, offset;
    // A geometry that does not start with a number is accepted and changes nothing; "80" without
    // an "x" is refused.
    if (!read_number(&text, &width)) return 1;
    if (*text != 'x') return 0;
    text++;
    if (!read_number(&text, &height)) return 1;
    o->width = static_cast<int>(width < INT_MIN ? INT_MIN : width > INT_MAX ? INT_MAX : width);
    o->height = static_cast<int>(height < INT_MIN ? INT_MIN : height > INT_MAX ? INT_MAX : height);
    o->size_given = 1;
    // For "80x24-0+10" the first pass stores x = -1 and the second y = 10.
    for (int i = 0; i < 2 && *text; i++) {
        bool minus = *text == '-';
        if (!read_number(&text, &offset)) break;
        if (minus && offset == 0) offset = -1;  // "-0" means flush with the far edge
        int clamped = static_cast<int>(offset < INT_MIN ? INT_MIN : offset > INT_MAX ? INT_MAX : offset);
        if (i == 0) {
            o->x = clamped;
            o->position_given = 1;
        } else {
            o->y = clamped;
        }
    }
    return 1;
}

// KBYTES times 1024, at least 65536; -1 beyond what the area can hold.
static long memory_size(const char *text) {
    long kbytes = 0;
    read_number(&text, &kbytes);
    // The limit is tested before the multiplication. Text without a number leaves kbytes at 0 and
    // so yields the minimum of 65536.
    if (kbytes > max_area_bytes / 1024) return -1;
    long bytes = kbytes * 1024;
    return bytes < 65536 ? 65536 : bytes;
}

int parse_options(int argc, char **argv, startup_options *o) {
    memset(o, 0, sizeof *o);
    copy_setting(o->text_font, "6x13");
    copy_setting(o->graphics_font, "6x13");
    o->memory_bytes = 1024L * 1024;
    for (int i = 0; i < 16; i++) o->color_names[i] = default_color_names[i];
    int i = 1;
    for (; i < argc; i++) {
        const char *word = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (word[0] == '=') {
            if (!parse_geometry(word + 1, o)) return 0;
            continue;
        }
        if (word[0] != '-') break;
        // Must come before the switch, which would take "-geom" as -g with the font "eom".
        if (strncmp(word, "-geom", 5) == 0) {
            if (next) {
                i++;
                if (!parse_geometry(next, o)) return 0;
            }
            continue;
        }
        char letter = word[1];
        // -f, -g and -s take the rest of the word, or else the next word.
        bool rest_of_word = letter && word[2];
        const char *value = rest_of_word ? word + 2 : next;
        bool value_is_next = !rest_of_word && next;
        switch (letter) {
        case 'b': o->monochrome = 1; break;
        case 'x': o->math_errors = 1; break;
        case 't': o->terminal = 1; break;
        case 'd':
            if (next) copy_setting(o->display_name, argv[++i]);
            break;
        case 'f':
        case 'g':
        case 's':
            if (!value) break;
            if (value_is_next) i++;
            if (letter == 'f') copy_setting(o->text_font, value);
            else if (letter == 'g') copy_setting(o->graphics_font, value);
            else o->memory_bytes = memory_size(value);
            break;
        default: {
            const char *digits = word + 1;
            long color;
            // "-3 Red" sets entry 3; an unknown letter has no digits and ends here too.
            if (!read_number(&digits, &color) || color < 0 || color > 15) return 0;
            if (next) o->color_names[color] = argv[++i];
        }
        }
    }
    // Equals argc when no files were named.
    o->first_file = i;
    return 1;
}
