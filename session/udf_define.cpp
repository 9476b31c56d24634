// session/udf_define.cpp — the function command: reads a definition and builds
// its compact stored form (parameters with defaults, help lines, body tokens).
#include <cstdlib>
#include <cstring>
#include "core/assign.h"
#include "core/evaluator.h"
#include "session/session.h"
#include "session/udf.h"

namespace {

// The udf being built lies on top of the stack; out is where its text grows.
// newram follows out, so that a default value is pushed right behind its record.
header *building;
char *out;

const long room_per_step = 80;

bool have_room(long bytes) {
    if (ramend - out >= bytes) return true;
    report_error(210, "Memory overflow while defining a function!\n");
    return false;
}

void put_byte(char c) {
    *out++ = c;
    newram = out;
}

void put_bytes(const void *bytes, long length) {
    memcpy(out, bytes, static_cast<size_t>(length));
    out += length;
    newram = out;
}

// The operand of a token starts at an even offset from the start of the entry.
void align_token() {
    if (((out - reinterpret_cast<char *>(building)) & 1) == 0) put_byte(' ');
}

void put_token(char token, const void *operand, int length) {
    align_token();
    put_byte(token);
    put_bytes(operand, length);
}

// The next length characters of the definition, stored as they stand.
bool copy_source(long length) {
    if (!have_room(length + room_per_step)) return false;
    put_bytes(scan_pos, length);
    scan_pos += length;
    return true;
}

void write_int_at(int offset, int32_t value) { memcpy(reinterpret_cast<char *>(building) + offset, &value, 4); }

// The next input line of the definition; false (with error 2200) when the input
// ended before "endfunction".
bool next_definition_line() {
    next_line();
    if (error) return false;
    if (quit_flag || *scan_pos == token_end) {
        report_error(2200, "End of file reached in function definition!\n");
        return false;
    }
    return true;
}

// One parameter record, with its default value behind it when "=" follows.
bool read_parameter() {
    char name[16] = {0};
    scan_name(name, sizeof name);
    if (error) return false;
    if (!have_room(sizeof(udf_parameter) + room_per_step)) return false;
    udf_parameter record = {0, {0}, name_hash(name)};
    memcpy(record.name, name, sizeof name);
    char *record_at = out;
    out += sizeof record;
    newram = out;
    skip_blanks();
    if (error) return false;
    if (*scan_pos == '=') {
        scan_pos++;
        record.has_default = 1;
        header *value = parse_values();
        if (error) return false;
        if (reinterpret_cast<char *>(value) >= newram) {
            report_error(701, "Syntax error in parameter list!\n");
            return false;
        }
        keep_first_value(value);
        memcpy(value->name, name, sizeof value->name);
        value->xor_hash = record.hash;
        out = newram;
        skip_blanks();
        if (error) return false;
    }
    memcpy(record_at, &record, sizeof record);
    return true;
}

// "(a, b=default, ...)"; an empty list and a trailing comma are accepted.
bool read_parameter_list() {
    int32_t count = 0;
    if (*scan_pos == '(') {
        for (;;) {
            scan_pos++;  // over "(" or ","
            skip_blanks();
            if (error) return false;
            if (*scan_pos == ')') {
                scan_pos++;
                break;
            }
            if (!read_parameter()) return false;
            count++;
            if (*scan_pos == ')') {
                scan_pos++;
                break;
            }
            if (*scan_pos != ',') {
                report_error(701, "Syntax error in parameter list!\n");
                return false;
            }
        }
    }
    write_int_at(udf_param_count_at, count);
    return true;
}

// Lines beginning with "##" right after the head, kept whole with their "##".
bool read_help_lines() {
    const char *rest = scan_pos;
    while (is_blank(*rest)) rest++;
    if (*rest == 0 && !next_definition_line()) return false;
    while (scan_pos[0] == '#' && scan_pos[1] == '#') {
        long length = static_cast<long>(strlen(scan_pos)) + 1;
        if (!have_room(length + 16)) return false;
        put_bytes(scan_pos, length);
        if (!next_definition_line()) return false;
    }
    return true;
}

// A decimal number in the body, as the evaluator reads it: "0x10" is the number 0
// followed by the name x10.
void put_number() {
    double x = 0;
    if (scan_pos[0] == '0' && (scan_pos[1] == 'x' || scan_pos[1] == 'X')) {
        scan_pos++;
    } else {
        char *end;
        x = strtod(scan_pos, &end);
        scan_pos = end;
    }
    put_token(token_number, &x, 8);
}

// A name: a command word becomes a token, anything else is copied with the digits
// that belong to it (so that x23 stays one name).
void put_word() {
    int letters = 0;
    while (letters < 15 && is_letter(scan_pos[letters])) letters++;
    if (letters > 0 && !is_letter(scan_pos[letters])) {
        char word[16];
        memcpy(word, scan_pos, static_cast<size_t>(letters));
        word[letters] = 0;
        int32_t row = command_index(word);
        if (row >= 0) {
            put_token(token_command, &row, 4);
            scan_pos += letters;
            return;
        }
    }
    // "endfunction" ends the body even where it stands inside a name.
    long length = 1;
    while ((is_letter(scan_pos[length]) || is_digit(scan_pos[length])) &&
           strncmp(scan_pos + length, "endfunction", 11) != 0)
        length++;
    copy_source(length);
}

// A string literal copied through its closing quote (" or '').
bool put_string(const char *quote, const char *missing) {
    size_t quote_length = strlen(quote);
    const char *end = strstr(scan_pos + quote_length, quote);
    if (!end) {
        report_error(2200, "%s", missing);
        return false;
    }
    return copy_source(static_cast<long>(end + quote_length - scan_pos));
}

// The body up to "endfunction": stored lines ending in zero bytes, then the end mark.
bool read_body() {
    bool line_open = false;   // bytes were stored for the current line
    bool body_empty = true;
    bool after_name = false;  // the last character read belongs to a name
    for (;;) {
        if (!have_room(room_per_step)) return false;
        const char *s = scan_pos;
        if (strncmp(s, "endfunction", 11) == 0) {
            if (line_open || body_empty) put_byte(0);
            put_byte(token_end);
            scan_pos += 11;
            return true;
        }
        if (*s == token_end) {
            report_error(2200, "End of file reached in function definition!\n");
            return false;
        }
        if (*s == 0 || (s[0] == '#' && s[1] == '#')) {
            put_byte(0);
            line_open = after_name = body_empty = false;
            if (!next_definition_line()) return false;
            continue;
        }
        if (s[0] == '.' && s[1] == '.') {
            put_byte(' ');
            line_open = true;
            after_name = body_empty = false;
            if (!next_definition_line()) return false;
            continue;
        }
        bool name_char = false;
        if (*s == '"') {
            if (!put_string("\"", "\" missing.\n")) return false;
        } else if (s[0] == '\'' && s[1] == '\'') {
            if (!put_string("''", "'' missing.\n")) return false;
        } else if (!after_name && (is_digit(s[0]) || (s[0] == '.' && is_digit(s[1])))) {
            put_number();
        } else if (is_letter(*s) || *s == '_') {
            put_word();
            if (error) return false;
            name_char = true;
        } else {
            put_byte(*scan_pos++);
        }
        after_name = name_char;
        line_open = true;
        body_empty = false;
    }
}

}  // namespace

void command_function() {
    // A new udf moves every frame; none may be active.
    if (run_state != 0 || call_depth > 0) {
        report_error(60, "Cannot define a function in a function!\n");
        return;
    }
    char name[16];
    if (!scan_command_name(name)) return;
    remove_udf(name);
    header *target = push_reference(nullptr, name);
    if (error) return;
    building = push_udf(name);
    if (error) return;
    out = reinterpret_cast<char *>(building) + udf_first_parameter_at;
    if (!have_room(room_per_step)) return;
    newram = out;
    const char *after_name = scan_pos;
    while (is_blank(*after_name)) after_name++;
    if (*after_name == '(') scan_pos = const_cast<char *>(after_name);
    defining = 1;
    bool ok = read_parameter_list() && read_help_lines();
    if (ok) {
        write_int_at(udf_body_offset_at, static_cast<int32_t>(out - reinterpret_cast<char *>(building)));
        ok = read_body();
    }
    defining = 0;
    if (!ok) return;
    while ((out - reinterpret_cast<char *>(building)) % 8 != 0) put_byte(0);
    building->size = static_cast<int32_t>(out - reinterpret_cast<char *>(building));
    assign(target, building);
}
