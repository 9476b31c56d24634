// session/input.cpp — where input lines come from (stored udf text, a file being
// loaded, the keyboard), blank skipping with ".." continuation, and name scanning.
#include <cstring>
#include "frontend/frontend.h"
#include "session/session.h"
#include "session/tracer.h"

void next_line() {
    // A string being evaluated (or an answer to input) has no next line, also when
    // a udf evaluates it; only the body of a udf called from the string goes on
    // with its own next stored line.
    bool in_udf_text = run_state != 0 && scan_pos >= ramstart && scan_pos < udftop;
    if (string_input && !in_udf_text) {
        if (run_state == 0 && trace_mode == -1) trace_mode = 1;
        report_error(2300, "Input ended in string!\n");
        return;
    }
    if (run_state != 0) {
        scan_pos = const_cast<char *>(after_stored_line(scan_pos));
        if (*scan_pos == token_end) {
            run_state = 0;  // the body ran off its end
            return;
        }
        udf_line = scan_pos;
        if (trace_mode > 0) trace_line(scan_pos);
        return;
    }
    if (trace_mode == -1) trace_mode = 1;
    if (load_file) {
        read_file_line(input_line);
    } else {
        edit_line(input_line);
        // The keyboard has nothing more to give: the session ends as after quit.
        if (input_line[0] == 0 && key_input_ended()) quit_flag = 1;
    }
    scan_pos = input_line;
}

// Reads one raw line of load_file; returns 0 at the end of the file before any character.
static int read_raw_line(char *buffer) {
    int n = 0;
    for (;;) {
        int c = getc(load_file);
        if (c == EOF) {
            buffer[n] = 0;
            if (n > 0) return 1;  // a last line without a line feed; the next read ends the file
            fclose(load_file);
            load_file = nullptr;
            buffer[0] = token_end;
            buffer[1] = 0;
            return 0;
        }
        if (c == '\n') break;
        if (c < 32 && c != '\t') continue;
        if (n == input_line_size - 1) {
            report_error(50, "Line too long!\n");
            buffer[0] = 0;
            return 1;
        }
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
    return 1;
}

header *parse_text(char *text, header *(*parse)()) {
    char *saved_scan = scan_pos;
    int saved_string_input = string_input;
    scan_pos = text;
    string_input = 1;
    header *result = parse();
    scan_pos = saved_scan;
    string_input = saved_string_input;
    return result;
}

void read_file_line(char *buffer) {
    for (;;) {
        if (!read_raw_line(buffer) || error || !notebook_mode) return;
        char first = buffer[0];
        if (first == '%') {
            output_line(buffer);
            continue;
        }
        if (first != '$' && first != '>') continue;  // stored output of an earlier run
        output_line(buffer);
        // A script gives no keys to wait for: its next bytes are statements, not
        // answers, so a notebook runs through without stopping.
        if (prompt_on && buffer[1] && !key_from_script()) {
            int code;
            key_wait(&code);
            if (code == key_escape) {
                fclose(load_file);
                load_file = nullptr;
                buffer[0] = 0;
                return;
            }
        }
        buffer[0] = ' ';
        return;
    }
}

void skip_blanks_slowly() {
    for (;;) {
        skip_blank_characters();
        if (run_state != 0 || scan_pos[0] != '.' || scan_pos[1] != '.') return;
        next_line();
        if (error || quit_flag) return;
    }
}

void scan_name(char *buffer, int size) {
    int n = 0;
    buffer[0] = 0;
    if (*scan_pos == '"') {
        scan_pos++;
        while (*scan_pos && *scan_pos != '"') {
            buffer[n++] = *scan_pos++;
            if (n == size - 1) {
                report_error(11, "Name too long!\n");
                break;
            }
        }
        buffer[n] = 0;
        if (*scan_pos == '"') scan_pos++;
        return;
    }
    if (!is_letter(*scan_pos) && *scan_pos != '_') {
        if (run_state != 0 && !string_input) {
            // Stored udf text holds tokens: show the rest of the line as it was typed.
            char rest[input_line_size];
            udf_line_source(scan_pos, rest, sizeof rest);
            report_error(11, "Name expected at:\n%s<EOL>\n", rest);
        } else {
            report_error(11, "Name expected at:\n%s<EOL>\n", scan_pos);
        }
        return;
    }
    do {
        buffer[n++] = *scan_pos++;
        if (n == size - 1) {
            buffer[n] = 0;
            report_error(11, "Name too long!\n");
            return;
        }
    } while (is_letter(*scan_pos) || is_digit(*scan_pos));
    buffer[n] = 0;
}

bool scan_command_name(char name[16]) {
    skip_blanks();
    if (error) return false;
    memset(name, 0, 16);
    scan_name(name, 16);
    return !error;
}
