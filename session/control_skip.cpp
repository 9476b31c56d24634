// session/control_skip.cpp — skipping stored udf text up to the word that closes a
// loop or an if, and the truth value of conditions.
#include <cstring>
#include "session/control.h"
#include "session/session.h"
#include "session/tracer.h"

// Steps through the stored text to just after the next command token and returns
// its code; -1 at the end mark. udf_line follows the lines passed.
static int next_command_code() {
    char *p = scan_pos;
    for (;;) {
        // The bytes of the text itself lie above the token codes: passed in a tight loop.
        while (static_cast<unsigned char>(*p) > static_cast<unsigned char>(token_command)) p++;
        switch (*p) {
        case 0:
            udf_line = ++p;
            break;
        case token_end:
            scan_pos = p;
            return -1;
        case token_number:
            p += 9;
            break;
        case token_command: {
            int32_t row;
            memcpy(&row, p + 1, 4);
            scan_pos = p + 5;
            return row >= 0 && row < command_count ? command_table[row].code : 0;
        }
        default:
            p++;
        }
    }
}

static bool opens_loop(int code) { return code == code_for || code == code_loop || code == code_repeat; }
static bool opens_if(int code) { return code == code_if; }

// Continues after the word with the code closing that ends the current structure;
// nested structures (those that opens accepts) are passed over with their own
// closing words.
static void skip_to_closing(bool (*opens)(int code), int closing, const char *missing) {
    char *search_line = udf_line;
    int depth = 0;
    for (;;) {
        int code = next_command_code();
        if (code < 0) {
            udf_line = search_line;
            report_error(110, "%s", missing);
            return;
        }
        if (opens(code)) depth++;
        else if (code == closing && depth-- == 0) return;
    }
}

static void skip_past_endif() { skip_to_closing(opens_if, code_endif, "Endif missing, searching for endif!\n"); }

// While tracing, the line where a search stopped is shown before it runs on.
static void trace_reached_line() {
    if (!error && trace_mode > 0) trace_line(udf_line);
}

void skip_to_end() {
    skip_to_closing(opens_loop, code_end, "End missing!\n");
    trace_reached_line();
}

void skip_to_endif() {
    skip_past_endif();
    trace_reached_line();
}

int skip_to_else() {
    char *search_line = udf_line;
    for (;;) {
        int code = next_command_code();
        if (code < 0) {
            udf_line = search_line;
            report_error(110, "Endif missing, searching for else!\n");
            return 0;
        }
        if (code == code_if) {
            skip_past_endif();  // a nested if, passed over unseen
            if (error) return 0;
        } else if (code == code_endif || code == code_else) {
            trace_reached_line();
            return 0;
        } else if (code == code_elseif) {
            return 1;
        }
    }
}

int is_true(header *value) {
    int rows, cols;
    double *data;
    switch (value->type) {
    case T_STRING:
        return string_text(value)[0] != 0;
    case T_REAL:
        return *real_data(value) != 0;
    case T_COMPLEX:
        return real_data(value)[0] != 0 && real_data(value)[1] != 0;
    case T_MATRIX:
    case T_CMATRIX: {
        matrix_parts(value, &rows, &cols, &data);
        long count = static_cast<long>(rows) * cols;
        int width = value->type == T_MATRIX ? 1 : 2;
        for (long k = 0; k < count; k++)
            if (data[width * k] == 0) return 0;
        return 1;
    }
    default:
        return 0;
    }
}
