// numerics/data_files.cpp — the one data file: open, close, eof, and the text side:
// write, getstring and getvector.
#include <cctype>
#include <cmath>
#include <cstring>
#include "frontend/frontend.h"
#include "numerics/data_files.h"
#include "session/general_builtins.h"

FILE *data_file = nullptr;

// r, w or a, then at most one "+" and one "b" in either order: the modes every
// platform's stream open knows. Anything else is refused before it gets there.
static bool valid_mode(const char *mode) {
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return false;
    bool plus = false, binary = false;
    for (const char *c = mode + 1; *c; c++) {
        if (*c == '+' && !plus) plus = true;
        else if (*c == 'b' && !binary) binary = true;
        else return false;
    }
    return true;
}

void builtin_open(header *first) {
    if (data_file) fclose(data_file);
    data_file = nullptr;  // from here on no file is open, whatever happens next
    header *name = resolve_value(first);
    if (error) return;
    header *mode = resolve_value(entry(entry_end(first)));
    if (error) return;
    if (name->type != T_STRING || mode->type != T_STRING) {
        report_wrong_arguments("open");
        return;
    }
    bool allowed = valid_mode(string_text(mode)) && file_name_allowed(string_text(name));
    FILE *f = allowed ? fopen(string_text(name), string_text(mode)) : nullptr;
    if (!f) {
        report_error(1, "Could not open the file!\n");
        return;
    }
    data_file = f;
    return_real(first, ferror(f) ? 1 : 0);
}

void builtin_close(header *first) {
    header *result = push_real(data_file ? (ferror(data_file) ? 1 : 0) : -1, "");
    if (error) return;
    if (data_file) fclose(data_file);
    data_file = nullptr;
    move_result(first, result);
}

void builtin_eof(header *first) { return_real(first, data_file ? (feof(data_file) ? 1 : 0) : 1); }

// With no file open nothing is pushed, so the argument stays as the value of the call.
void builtin_write(header *first) {
    header *s = string_argument(first, "write");
    if (!s || !data_file) return;
    fputs(string_text(s), data_file);
    return_real(first, ferror(data_file) ? 1 : 0);
}

bool data_count_argument(header *first, const char *name, double limit, long *n) {
    header *value = resolve_value(first);
    if (error) return false;
    double x = value->type == T_REAL ? std::trunc(*real_data(value)) : 0;
    if (!(x >= 1)) {  // a NaN fails here too
        report_wrong_arguments(name);
        return false;
    }
    *n = static_cast<long>(x < limit ? x : limit);
    return true;
}

// Up to n bytes, ending before the first zero byte among them.
void builtin_getstring(header *first) {
    long n;
    if (!data_count_argument(first, "getchar", 4e18, &n)) return;
    long got = 0;
    char *block = newram;
    if (data_file) {
        if (n >= ramend - newram) {
            report_error(1, "Stack overflow in getchar(n).");
            return;
        }
        got = static_cast<long>(fread(block, 1, static_cast<size_t>(n), data_file));
        got = static_cast<long>(strnlen(block, static_cast<size_t>(got)));
        newram += (got + 8) & ~7L;  // the result goes above the bytes it is made of
    }
    header *result = push_string(block, got, "");
    if (error) return;
    move_result(first, result);
}

// One number: from the first decimal digit on, with a minus sign directly before it;
// false at the end of the file.
static bool scan_number(FILE *f, double *x) {
    bool minus = false;
    int c;
    do {
        c = fgetc(f);
        if (c == EOF) return false;
        minus = c == '-';
        if (minus) {
            c = fgetc(f);
            if (c == EOF) return false;
        }
    } while (!isdigit(c));
    ungetc(c, f);
    if (fscanf(f, "%lg", x) != 1) return false;
    if (minus) *x = -*x;
    return true;
}

// Two results: a 1 x n row of the numbers read (zeros where the file ended) and
// their count. With no file open nothing is pushed.
void builtin_getvector(header *first) {
    header *value = resolve_value(first);
    if (error) return;
    double x = value->type == T_REAL ? std::trunc(*real_data(value)) : -1;
    if (!(x >= 0)) {
        report_wrong_arguments("getvector");
        return;
    }
    if (!data_file) return;
    long n = static_cast<long>(x < 2147483647.0 ? x : 2147483647.0);  // the push reports what does not fit
    header *result = push_matrix(1, n, "");
    if (error) return;
    double *v = matrix_elements(result);
    long count = 0;
    while (count < n && scan_number(data_file, &v[count])) count++;
    for (long k = count; k < n; k++) v[k] = 0;
    move_result(first, result);
    push_real(static_cast<double>(count), "");
}
