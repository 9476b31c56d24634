// session/output.cpp — the output layer: every text of the program reaches the
// text screen and the dump file through these three routines.
#include <cstdarg>
#include <cstring>
#include "frontend/frontend.h"
#include "session/session.h"

static char padded_line[1024];  // pieces of one number field or line being collected

void dump_write(const char *text) {
    if (!dump_file) return;
    // Flushed at once, so that a transcript is complete up to the last output.
    if (fputs(text, dump_file) == EOF || fflush(dump_file) == EOF || ferror(dump_file)) {
        fclose(dump_file);
        dump_file = nullptr;
        report_error(200, "Error on dump file (disk full?).\n");
    }
}

void output_text(const char *text) {
    if (output_suppressed) return;
    show_text_screen();
    if (output_on || error) text_write(text);
    dump_write(text);
}

void output_line(const char *text) {
    output_text(text);
    output_text("\n");
}

static void output_formatted(const char *format, va_list args) {
    if (output_suppressed) return;
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    output_text(buffer);
}

void output_format(const char *format, ...) {
    va_list args;
    va_start(args, format);
    output_formatted(format, args);
    va_end(args);
}

void output_padded(int width, const char *format, ...) {
    if (width == 0) padded_line[0] = 0;
    size_t used = strlen(padded_line);
    va_list args;
    va_start(args, format);
    vsnprintf(padded_line + used, sizeof padded_line - used, format, args);
    va_end(args);
    if (width <= 0) return;
    size_t length = strlen(padded_line);
    size_t target = static_cast<size_t>(width) < sizeof padded_line ? static_cast<size_t>(width) : sizeof padded_line - 1;
    if (length < target) {
        size_t shift = target - length;
        memmove(padded_line + shift, padded_line, length + 1);
        memset(padded_line, ' ', shift);
    }
    output_text(padded_line);
}

void report_error(int code, const char *format, ...) {
    error = code;
    va_list args;
    va_start(args, format);
    output_formatted(format, args);
    va_end(args);
}
