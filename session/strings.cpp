// session/strings.cpp — string builtins: char, ascii, printf with a checked
// format, and error, which fails with a message of the program's own.
#include <cmath>
#include <cstdio>
#include <cstring>
#include "core/memory.h"
#include "session/general_builtins.h"

header *string_argument(header *h, const char *name) {
    header *s = resolve_value(h);
    if (error) return nullptr;
    if (s->type != T_STRING) {
        report_wrong_arguments(name);
        return nullptr;
    }
    return s;
}

void builtin_char(header *first) {
    header *x = resolve_value(first);
    if (error) return;
    // A character code is one byte; codes from -128 on stand for the signed bytes
    // that ascii gives back.
    if (x->type != T_REAL || !(*real_data(x) > -129 && *real_data(x) < 256)) {
        report_wrong_arguments("char");
        return;
    }
    char c = static_cast<char>(static_cast<int>(*real_data(x)));
    header *result = push_string(&c, 1, "");
    if (error) return;
    move_result(first, result);
}

void builtin_ascii(header *first) {
    header *s = string_argument(first, "ascii");
    if (!s) return;
    return_real(first, static_cast<signed char>(string_text(s)[0]));
}

const int printf_result_size = 1024;  // 1023 characters and the terminating zero
const int printf_field_limit = 1023;  // a wider field or more digits cannot fit the result

// Reads the digits of a width or precision at *p; false when it exceeds the limit.
static bool read_field_number(const char **p) {
    long value = 0;
    while (**p >= '0' && **p <= '9') {
        value = value * 10 + (**p - '0');
        if (value > printf_field_limit) return false;
        (*p)++;
    }
    return true;
}

// A format that the C library may be given with one double: plain text, "%%", and
// at most one conversion e, f, g, E or G with flags, width and precision. Anything
// else (other conversions, "*", length modifiers, a second conversion) is refused,
// since the library would read arguments that are not there.
static bool printf_format_safe(const char *format) {
    int conversions = 0;
    for (const char *p = format; *p; p++) {
        if (*p != '%') continue;
        p++;
        if (*p == '%') continue;
        while (*p && strchr("-+ #0", *p)) p++;
        if (!read_field_number(&p)) return false;
        if (*p == '.') {
            p++;
            if (!read_field_number(&p)) return false;
        }
        if (!*p || !strchr("efgEG", *p)) return false;
        if (++conversions > 1) return false;
    }
    return true;
}

// The format for a NaN: its one conversion becomes a string conversion of the same
// width and alignment, so that a NaN reads "NaN" whatever its sign bit, as it does
// in the printed results (the C library writes "-nan" for some NaNs).
static void nan_conversion(const char *format, char *out, size_t size) {
    size_t n = 0;
    for (const char *p = format; *p && n + 1 < size; p++) {
        out[n++] = *p;
        if (*p != '%') continue;
        if (p[1] == '%') {
            if (n + 1 < size) out[n++] = *++p;
            continue;
        }
        p++;
        bool left = false;
        while (*p && strchr("-+ #0", *p)) left |= *p++ == '-';
        if (left && n + 1 < size) out[n++] = '-';
        while (*p >= '0' && *p <= '9' && n + 1 < size) out[n++] = *p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9') p++;
        }
        if (n + 1 < size) out[n++] = 's';  // *p is the conversion letter
        if (!*p) break;
    }
    out[n] = 0;
}

void builtin_printf(header *first) {
    header *format = string_argument(first, "printf");
    if (!format) return;
    header *x = resolve_value(next_entry(first));
    if (error) return;
    if (x->type != T_REAL || !printf_format_safe(string_text(format))) {
        report_wrong_arguments("printf");
        return;
    }
    char text[printf_result_size];
    double value = *real_data(x);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int length;
    if (value != value) {
        char nan_format[printf_result_size];
        nan_conversion(string_text(format), nan_format, sizeof nan_format);
        length = snprintf(text, sizeof text, nan_format, "NaN");
    } else {
        length = snprintf(text, sizeof text, string_text(format), value);
    }
#pragma GCC diagnostic pop
    if (length < 0 || length >= printf_result_size) {
        report_wrong_arguments("printf");
        return;
    }
    header *result = push_string(text, length, "");
    if (error) return;
    move_result(first, result);
}

void builtin_error(header *first) {
    header *s = string_argument(first, "error");
    if (!s) return;
    report_error(301, "Error : %s\n", string_text(s));
}
