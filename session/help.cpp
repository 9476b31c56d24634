// session/help.cpp — the help text file in memory, and help, type, list, listvar
// and hexdump.
#include <cstring>
#include <vector>
#include "frontend/frontend.h"
#include "session/builtins.h"
#include "session/files.h"
#include "session/help.h"
#include "session/print.h"
#include "session/session.h"
#include "session/udf.h"

// The whole file is read into one block, and every line becomes a string in place.
struct help_entry {
    // Points into help_text just behind the "!", so it stays valid only while that block is
    // neither changed in size nor cleared.
    const char *names;  // the text after "!": the names it documents, separated by ","
    size_t first_line;  // in help_lines
    size_t line_count;
};

static std::vector<char> help_text;
// Pointers to zero-terminated lines inside help_text. The lines of one entry are neighbours here,
// so first_line and line_count are enough to describe it.
static std::vector<const char *> help_lines;
static std::vector<help_entry> help_entries;

const size_t help_line_limit = 1022;  // longer lines are cut there

// Clears all three tables before opening the file, so without a file every lookup finds nothing.
// Reading comes first and splitting second, because the pointers taken while splitting would
// dangle if help_text grew again.
void load_help(const char *name) {
    help_entries.clear();
    help_lines.clear();
    help_text.clear();
    FILE *file = open_shipped_file(name);
    if (!file) return;
    char block[8192];
    size_t got;
    // Far more than any help text; a device given the name cannot fill the memory.
    const size_t size_limit = 16 << 20;
    // The size is tested before each read, so the text can pass the limit by less than one block.
    while (help_text.size() < size_limit && (got = fread(block, 1, sizeof block, file)) > 0)
        help_text.insert(help_text.end(), block, block + got);
    fclose(file);
    // It also guarantees that the memchr below finds a line feed for every line, so end is never
    // null.
    help_text.push_back('\n');  // a last line without a line feed
    bool inside = false;
    for (size_t at = 0; at < help_text.size();) {
        char *line = &help_text[at];
        char *end = static_cast<char *>(memchr(line, '\n', help_text.size() - at));
        // Taken before a carriage return is trimmed, since that moves end back by one and the next
        // line would then start at the zero byte of this one.
        at = static_cast<size_t>(end - help_text.data()) + 1;
        *end = 0;
        // The test end > line keeps an empty line from looking at the byte before its start.
        if (end > line && end[-1] == '\r') *--end = 0;
        if (static_cast<size_t>(end - line) > help_line_limit) line[help_line_limit] = 0;
        if (line[0] == '!') {
            // Lines "!sin,cos", "a", "b", "#", "!tan", "c" give the entries (first_line 0,
            // line_count 2) and (first_line 2, line_count 1).
            help_entries.push_back({line + 1, help_lines.size(), 0});
            inside = true;
        } else if (line[0] == '#') {
            inside = false;
        } else if (inside) {
            // Text before the first "!" or after a "#" is dropped. The flag also ensures that
            // help_entries is not empty when back() is used.
            help_lines.push_back(line);
            help_entries.back().line_count++;
        }
    }
}

// Compares whole pieces, so "max" is not found in "maximum" but is found in "maximum,max" as the
// second piece. Blanks around a comma count as part of the piece.
static bool lists_name(const char *names, const char *name) {
    size_t length = strlen(name);
    for (const char *piece = names;;) {
        const char *comma = strchr(piece, ',');
        size_t piece_length = comma ? static_cast<size_t>(comma - piece) : strlen(piece);
        if (piece_length == length && strncmp(piece, name, length) == 0) return true;
        if (!comma) return false;
        piece = comma + 1;
    }
}

int has_help_text(const char *name) {
    for (const help_entry &entry : help_entries)
        if (lists_name(entry.names, name)) return 1;
    return 0;
}

int show_help_text(const char *name) {
    for (const help_entry &entry : help_entries) {
        // The first entry that lists the name wins, and later ones are not shown. An entry without
        // lines still prints the heading and returns 1.
        if (!lists_name(entry.names, name)) continue;
        output_text("--- help text available ---\n");
        for (size_t i = 0; i < entry.line_count; i++) output_line(help_lines[entry.first_line + i]);
        return 1;
    }
    return 0;
}

// One notice for every row of the name (max, for instance, has rows of one and of
// two arguments); 1 when there was a row.
static int print_builtin_notice(const char *name) {
    int found = 0;
    for (int i = 0; i < builtin_count; i++) {
        const builtin_row &row = builtin_table[i];
        if (strcmp(row.name, name) != 0) continue;
        found = 1;
        // A negative nargs is no count that could be printed, so that row gets the notice without
        // a number.
        if (row.nargs < 0) output_format("%s is a builtin function.\n", name);
        else output_format("%s is a builtin function with %d argument(s).\n", name, row.nargs);
    }
    return found;
}

// The head of a udf and the values of its defaults, as help and type show them.
static void print_udf_head(header *udf) {
    // Two passes over the parameters: for x and y, where only y has a default, the first prints
    // "function f (x,y=...)" and the second prints the value of y under its own "##" line.
    output_format("function %s (", udf->name);
    int count = udf_param_count(udf);
    udf_parameter *p = udf_first_parameter(udf);
    for (int i = 0; i < count; i++, p = next_parameter(p)) {
        output_format("%s%s%s", i > 0 ? "," : "", p->name, p->has_default ? "=..." : "");
    }
    output_text(")\n");
    p = udf_first_parameter(udf);
    for (int i = 0; i < count; i++, p = next_parameter(p)) {
        if (!p->has_default) continue;
        output_format("## Default for %s :\n", p->name);
        print_value(parameter_default(p));
    }
}

// The "##" lines stored between the parameters and the body.
static void print_udf_help_lines(header *udf) {
    udf_parameter *p = udf_first_parameter(udf);
    // Stepping once past each parameter ends at the first byte behind the last one, where the help
    // lines begin.
    for (int i = udf_param_count(udf); i > 0; i--) p = next_parameter(p);
    const char *line = reinterpret_cast<const char *>(p);
    const char *body = udf_body(udf);
    while (line < body) {
        output_format("%s\n", line);
        // The lines are stored back to back, each ended by a zero byte; the 1 steps over it.
        // Without help lines, line equals body at once and nothing is printed.
        line += strlen(line) + 1;
    }
}

void command_help() {
    skip_blanks();
    if (error) return;
    char name[256];
    int n = 0;
    // Takes any run of characters that are not blank instead of using scan_command_name, so a word
    // that is not a valid name can be looked up too. Stopping at 255 leaves room for the final
    // zero.
    while (scan_pos[n] && !is_blank(scan_pos[n]) && n < 255) {
        name[n] = scan_pos[n];
        n++;
    }
    name[n] = 0;
    scan_pos += n;
    if (n == 0) strcpy(name, "help");
    int builtin = print_builtin_notice(name);
    header *udf = find_udf(name);
    if (udf) {
        if (builtin) output_format("%s is also a user defined function.\n", name);
        print_udf_head(udf);
        print_udf_help_lines(udf);
    }
    // The result is ignored: a name that is found nowhere prints nothing and raises no error,
    // unlike in type.
    show_help_text(name);
}

void command_type() {
    char name[16];
    if (!scan_command_name(name)) return;
    int builtin = print_builtin_notice(name);
    header *udf = find_udf(name);
    if (!udf) {
        report_error(173, "No such function!\n");
        return;
    }
    if (builtin) output_format("%s is also a user defined function.\n", name);
    print_udf_head(udf);
    // print_udf_line returns the start of the next stored line, and token_end in that place marks
    // the end of the body.
    for (const char *line = udf_body(udf); *line != token_end;) {
        line = print_udf_line(line);
        if (key_check_escape() == key_escape) return;
    }
    output_text("endfunction\n");
}

// Names separated by blanks; a new line starts when the next name would run past
// the last column (udf names: when it would reach it).
static void print_name(const char *name, int *column, int reach) {
    int length = static_cast<int>(strlen(name));
    // With 80 columns, column 70 and a name of 8 characters, 70 + 8 + 2 = 80 still fits when reach
    // is 0, but wraps when it is 1. The test for column > 0 avoids an empty line before a very
    // long name.
    if (*column > 0 && *column + length + 2 + reach > text_columns) {
        output_text("\n");
        *column = 0;
    }
    output_format("%s ", name);
    *column += length + 1;
}

void command_list() {
    int column = 0;
    output_text("  *** Builtin functions:\n");
    for (int i = 0; i < builtin_count; i++) {
        // Compares only with the row before, so rows of one name must be neighbours in
        // builtin_table to be listed once.
        if (i > 0 && strcmp(builtin_table[i].name, builtin_table[i - 1].name) == 0) continue;  // max/1, max/2
        print_name(builtin_table[i].name, &column, 0);
    }
    output_text("\n  *** Commands:\n");
    column = 0;
    for (int i = 0; i < command_count; i++) print_name(command_table[i].name, &column, 0);
    output_text("\n  *** Your functions:\n");
    column = 0;
    // The functions lie back to back from ramstart to udftop, and the size of each entry leads to
    // the next one.
    for (char *p = ramstart; p < udftop; p += entry(p)->size) print_name(entry(p)->name, &column, 1);
    output_text("\n");
}

static const char *type_name(int type) {
    switch (type) {
    case T_REAL: return "Real";
    case T_COMPLEX: return "Complex";
    case T_MATRIX: return "Real Matrix";
    case T_CMATRIX: return "Complex Matrix";
    case T_REFERENCE: return "Reference";
    case T_SUBMATRIX: return "Real Submatrix";
    case T_CSUBMATRIX: return "Complex Submatrix";
    case T_STRING: return "String";
    case T_INTERVAL: return "Interval";
    case T_IMATRIX: return "Interval Matrix";
    case T_ISUBMATRIX: return "Interval Submatrix";
    default: return "Unknown Type";
    }
}

void command_listvar() {
    for (char *p = startlocal; p < endlocal; p += entry(p)->size) {
        header *h = entry(p);
        // Matrices and views keep their dimensions in different places, so each kind needs its own
        // accessors; other types are shown without dimensions.
        if (is_matrix_type(h->type))
            output_format("%-20sType: %s (%dx%d)\n", h->name, type_name(h->type), matrix_dims(h)->rows,
                          matrix_dims(h)->cols);
        else if (is_view(h))
            output_format("%-20sType: %s (%dx%0d)\n", h->name, type_name(h->type), *view_rows(h), *view_cols(h));
        else
            output_format("%-20sType: %s\n", h->name, type_name(h->type));
        if (key_check_escape() == key_escape) return;
    }
}

static header *find_in(char *from, char *to, const char *name) {
    for (char *p = from; p < to; p += entry(p)->size)
        if (strcmp(entry(p)->name, name) == 0) return entry(p);
    return nullptr;
}

// The character column of a hexdump line: control bytes and bytes beyond ASCII
// would drive the terminal, so they show as "_".
static void print_characters(const unsigned char *bytes, int count) {
    // Room for the 16 bytes of one dump line and the final zero, so count must not exceed 16.
    char text[17];
    for (int i = 0; i < count; i++) text[i] = bytes[i] < 32 || bytes[i] >= 127 ? '_' : static_cast<char>(bytes[i]);
    text[count] = 0;
    output_text(text);
}

void command_hexdump() {
    char name[16];
    if (!scan_command_name(name)) return;
    // Locals are searched first and so hide a global or a function of the same name. Globals are
    // considered only while run_state is set and use_global is on. A name found nowhere prints
    // nothing.
    header *h = find_in(startlocal, endlocal, name);
    if (!h && run_state != 0 && use_global) h = find_in(globalstart, globalend, name);
    if (!h) h = find_udf(name);
    if (!h) return;
    // The dump starts at the header itself, so it shows the header fields as well as the data.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(h);
    long size = h->size;
    output_format("\n%5lx ", 0L);
    long done = 0;
    while (done < size) {
        int count = size - done < 16 ? static_cast<int>(size - done) : 16;
        for (int i = 0; i < count; i++) output_format("%02X ", bytes[done + i]);
        // Each missing byte would have taken three columns. An entry of 40 bytes ends with a line
        // of 8, padded by 3 * 8 = 24 blanks so that the characters line up.
        if (count < 16) output_format("%*s", 3 * (16 - count), "");
        print_characters(bytes + done, count);
        done += count;
        // With a size of 32 the second line is full, and leaving here avoids printing the offset
        // of a third line that would be empty.
        if (count < 16 || done == size) break;
        output_format("\n%5lx ", done);
        if (key_check_escape() == key_escape) return;
    }
    output_text("\n");
}
