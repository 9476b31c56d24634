// graphics/graphics_commands.cpp — writing the picture to files (the meta and
// postscript commands, the svg builtin); hold switches holding, shg shows the
// graphics until a key.
#include <cstring>
#include "core/evaluator.h"
#include "frontend/frontend.h"
#include "graphics/graphics_builtins.h"
#include "graphics/metafile.h"
#include "graphics/plot_state.h"
#include "session/general_builtins.h"
#include "session/session.h"

// Opens name with mode and lets write fill it. A file that cannot be opened or
// written completely is reported (as an error when as_error, else as a plain
// message) and false returned; the recorded picture is never touched.
static bool write_picture_file(const char *name, const char *mode, void (*write)(FILE *), bool as_error) {
    FILE *file = file_name_allowed(name) ? fopen(name, mode) : nullptr;
    if (!file) {
        if (as_error) report_error(53, "Could not open %s.\n", name);
        else output_format("Could not open %s.\n", name);
        return false;
    }
    write(file);
    bool failed = ferror(file) != 0;
    if (fclose(file) != 0) failed = true;  // a full disk may show only here
    if (failed) {
        if (as_error) report_error(53, "Could not write %s.\n", name);
        else output_format("Could not write %s.\n", name);
    }
    return !failed;
}

// The file name operand of a command; null (error set) when it is no string.
static const char *file_name_operand(const char *message) {
    header *name = parse_values();
    if (error) return nullptr;
    if (name->type != T_STRING) {
        report_error(201, "%s", message);
        return nullptr;
    }
    return string_text(name);
}

void command_meta() {
    const char *name = file_name_operand("Meta needs a filename!\n");
    if (!name) return;
    write_picture_file(name, "wb", graphics_write_meta, false);
}

void command_postscript() {
    const char *name = file_name_operand("Postscript needs a filename!\n");
    if (!name) return;
    write_picture_file(name, "w", graphics_write_postscript, false);
}

void builtin_svg(header *first) {
    header *name = string_argument(first, "svg");
    if (!name) return;
    if (!write_picture_file(string_text(name), "w", graphics_write_svg, true)) return;
    return_first_argument(first);
}

void command_hold() {
    skip_blanks();
    if (error) return;
    if (strncmp(scan_pos, "off", 3) == 0) {
        scan_pos += 3;
        holding = 0;
        hold_saved = -1;
    } else if (strncmp(scan_pos, "on", 2) == 0) {
        scan_pos += 2;
        holding = 1;
        hold_saved = -1;
    } else if (hold_saved == -1) {
        hold_saved = holding;
        holding = 1;
    } else {
        holding = hold_saved;
        hold_saved = -1;
    }
    scaling = holding == 0;
}

void show_graphics_until_key() {
    show_graphics_screen();
    int code;
    key_wait(&code);
    show_text_screen();
}

void command_shg() { show_graphics_until_key(); }
