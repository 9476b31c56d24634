// frontend/options.h — the settings read from the command line.
#pragma once

struct startup_options {
    char display_name[256];
    char text_font[256];
    char graphics_font[256];
    long memory_bytes;        // -1: more than the memory area can hold
    int width, height, size_given;
    int x, y, position_given;
    int monochrome;           // -b
    int math_errors;          // -x
    const char *color_names[16];
    int terminal;             // -t: the terminal front end
    int first_file;           // index in argv of the first file to load
};

extern const char usage_text[];

// Fills options from argv; 0 when the usage text is due.
int parse_options(int argc, char **argv, startup_options *options);
