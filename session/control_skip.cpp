// session/control_skip.cpp — skipping stored udf text up to the word that closes a
// loop or an if, and the truth value of conditions.
#include <cstdint>
#include <cstring>
#include "session/control.h"
#include "session/session.h"
#include "session/tracer.h"

namespace {

// A walk over stored text in local copies of the scan position and the line, so
// that a failed search can still report from where it started.
struct text_walk {
    char *pos;
    char *line;  // start of the last line passed; null while none was
};

// Steps to just after the next command token and returns its code; -1 at the end
// mark, where the walk then stands.
int next_command_code(text_walk *walk) {
    char *p = walk->pos;
    for (;;) {
        // The bytes of the text itself lie above the token codes: passed in a tight loop.
        while (static_cast<unsigned char>(*p) > static_cast<unsigned char>(token_command)) p++;
        switch (*p) {
        case 0:
            walk->line = ++p;
            break;
        case token_end:
            walk->pos = p;
            return -1;
        case token_number:
            p += 9;
            break;
        case token_command: {
            int32_t row;
            memcpy(&row, p + 1, 4);
            walk->pos = p + 5;
            return row >= 0 && row < command_count ? command_table[row].code : 0;
        }
        default:
            p++;
        }
    }
}

bool opens_loop(int code) { return code == code_for || code == code_loop || code == code_repeat; }
bool opens_if(int code) { return code == code_if; }

// Walks to just after the word with the code closing that ends the current
// structure, passing nested structures (those that opens accepts) with their own
// closing words; false when the text ends first.
bool walk_to_closing(text_walk *walk, bool (*opens)(int code), int closing) {
    int depth = 0;
    for (;;) {
        int code = next_command_code(walk);
        if (code < 0) return false;
        if (opens(code)) depth++;
        else if (code == closing && depth-- == 0) return true;
    }
}

// The searches whose ends are remembered.
enum skip_kind { skip_end, skip_endif, skip_else };

// Where a successful search from a place in udf text ended. That text does not
// change while udf_text_version stands, so neither does the end of a search from a
// place in it. Failed searches are not kept: their message is made afresh.
struct skip_place {
    const char *from;  // null: the slot is free
    unsigned long version;
    int kind;
    int result;  // what skip_to_else returns
    char *to;
    char *line;  // null when the search passed no line
};
const int skip_slots = 256;
skip_place skip_places[skip_slots];

skip_place &skip_slot(const char *text) {
    uintptr_t address = reinterpret_cast<uintptr_t>(text);
    return skip_places[(address ^ (address >> 8)) & (skip_slots - 1)];
}

// Continues where a search from scan_pos ended before, if one did; true then.
bool take_remembered_skip(int kind, int *result) {
    const skip_place &place = skip_slot(scan_pos);
    // Only places in udf text are ever kept, and a change there changes the version.
    if (place.from != scan_pos || place.kind != kind || place.version != udf_text_version) return false;
    scan_pos = place.to;
    if (place.line) udf_line = place.line;
    *result = place.result;
    return true;
}

// Moves scan_pos and udf_line to where the search from scan_pos ended, and
// remembers that end for a search of the same kind from there.
void finish_skip(int kind, const text_walk &walk, int result) {
    if (scan_pos >= ramstart && scan_pos < udftop)
        skip_slot(scan_pos) = {scan_pos, udf_text_version, kind, result, walk.pos, walk.line};
    scan_pos = walk.pos;
    if (walk.line) udf_line = walk.line;
}

// A search met the end mark: the message is given with the line where it started.
void report_missing(const text_walk &walk, char *search_line, const char *message) {
    scan_pos = walk.pos;
    udf_line = search_line;
    report_error(110, "%s", message);
}

// While tracing, the line where a search stopped is shown before it runs on.
void trace_reached_line() {
    if (!error && trace_mode > 0) trace_line(udf_line);
}

// Both closing searches: the word closing found, or the error reported.
void skip_to_closing(int kind, bool (*opens)(int code), int closing, const char *missing) {
    int unused;
    if (take_remembered_skip(kind, &unused)) return;
    text_walk walk = {scan_pos, nullptr};
    if (!walk_to_closing(&walk, opens, closing)) {
        report_missing(walk, udf_line, missing);
        return;
    }
    finish_skip(kind, walk, 0);
}

}  // namespace

void skip_to_end() {
    skip_to_closing(skip_end, opens_loop, code_end, "End missing!\n");
    trace_reached_line();
}

void skip_to_endif() {
    skip_to_closing(skip_endif, opens_if, code_endif, "Endif missing, searching for endif!\n");
    trace_reached_line();
}

int skip_to_else() {
    int result;
    if (!take_remembered_skip(skip_else, &result)) {
        text_walk walk = {scan_pos, nullptr};
        for (;;) {
            int code = next_command_code(&walk);
            if (code < 0) {
                report_missing(walk, udf_line, "Endif missing, searching for else!\n");
                return 0;
            }
            if (code == code_if) {
                // A nested if, passed over unseen; its search starts on the line it is on.
                char *nested_line = walk.line ? walk.line : udf_line;
                if (!walk_to_closing(&walk, opens_if, code_endif)) {
                    report_missing(walk, nested_line, "Endif missing, searching for endif!\n");
                    return 0;
                }
            } else if (code == code_endif || code == code_else || code == code_elseif) {
                result = code == code_elseif;
                finish_skip(skip_else, walk, result);
                break;
            }
        }
    }
    if (result == 0) trace_reached_line();
    return result;
}

bool find_else_from(const char *from, char **to, char **line, int *result) {
    text_walk walk = {const_cast<char *>(from), nullptr};
    for (;;) {
        int code = next_command_code(&walk);
        if (code < 0) return false;
        if (code == code_if) {
            if (!walk_to_closing(&walk, opens_if, code_endif)) return false;
        } else if (code == code_endif || code == code_else || code == code_elseif) {
            *to = walk.pos;
            *line = walk.line;
            *result = code == code_elseif;
            return true;
        }
    }
}

bool find_endif_from(const char *from, char **to, char **line) {
    text_walk walk = {const_cast<char *>(from), nullptr};
    if (!walk_to_closing(&walk, opens_if, code_endif)) return false;
    *to = walk.pos;
    *line = walk.line;
    return true;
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
