// session/files.cpp — load and notebook (with the search along the path), comment
// blocks, the dump file, the path, and the commands on directories, files and programs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "core/evaluator.h"
#include "frontend/frontend.h"
#include "session/files.h"
#include "session/session.h"

const int file_name_size = 256;
const int max_load_depth = 64;  // a file that loads itself stops here, not at the C stack's end

static int load_depth;
static FILE *files_loading[max_load_depth];  // every file being loaded or replayed, outermost first

// The two open streams are the same file: a dump written into a file being read
// would feed the reader for ever.
static bool same_file(FILE *a, FILE *b) {
    struct stat x, y;
    return fstat(fileno(a), &x) == 0 && fstat(fileno(b), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

FILE *open_for_reading(const char *name) {
    FILE *file = fopen(name, "r");
    if (!file) return nullptr;
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(file);
        return nullptr;
    }
    return file;
}

// directory "/" name suffix, or false when it does not fit the buffer.
static bool join_name(char *buffer, size_t size, const char *directory, const char *name, const char *suffix) {
    int n = snprintf(buffer, size, "%s%s%s%s", directory, *directory ? "/" : "", name, suffix);
    return n >= 0 && static_cast<size_t>(n) < size;
}

FILE *open_shipped_file(const char *name) {
    FILE *file = open_for_reading(name);
    if (file) return file;
    const char *directory = data_directory();
    char candidate[1300];
    if (!*directory || !join_name(candidate, sizeof candidate, directory, name, "")) return nullptr;
    return open_for_reading(candidate);
}

// The string value of a parenthesised expression, copied into name; error 1 when
// it is no string, 11 when it is too long.
static bool evaluate_name(char *name, int size) {
    header *value = parse_values();
    if (error) return false;
    value = resolve_value(value);
    if (error) return false;
    if (value->type != T_STRING) {
        report_error(1, "String value expected!\n");
        return false;
    }
    if (strlen(string_text(value)) >= static_cast<size_t>(size)) {
        report_error(11, "Name too long!\n");
        return false;
    }
    strcpy(name, string_text(value));
    return true;
}

// The name operand of load, notebook, cd and remove: "(" starts a string
// expression, anything else is scanned as a name or a quoted string.
static bool scan_file_name(char name[file_name_size]) {
    skip_blanks();
    if (error) return false;
    if (*scan_pos == '(') return evaluate_name(name, file_name_size);
    scan_name(name, file_name_size);
    return !error;
}

// The operand ends here: nothing but a separator or the end of the line follows.
static bool at_operand_end() { return *scan_pos == ';' || *scan_pos == ',' || *scan_pos == 0; }

// The string value of an operand evaluated with parse_values; null after the
// error, which is message with code when the value is no string.
static const char *string_operand(int code, const char *message) {
    header *value = parse_values();
    if (error) return nullptr;
    value = resolve_value(value);
    if (error) return nullptr;
    if (value->type != T_STRING) {
        report_error(code, "%s", message);
        return nullptr;
    }
    return string_text(value);
}

// The first candidate that opens: the name, the name with the extension, then
// (with the path) the same in each directory of the path and in the data directory.
static FILE *search_file(const char *name, const char *extension, bool along_path) {
    if (!file_name_allowed(name)) return nullptr;
    FILE *file = open_for_reading(name);
    if (file) return file;
    char candidate[1300];
    if (join_name(candidate, sizeof candidate, "", name, extension) && (file = open_for_reading(candidate)))
        return file;
    if (!along_path || *name == '/') return nullptr;  // an absolute name was tried as it stands
    for (int i = 0; i <= path_count; i++) {
        // The data directory comes last, so the shipped files are found from anywhere.
        const char *directory = i < path_count ? path_list[i] : data_directory();
        if (!*directory) break;
        if (i < path_count && !file_name_allowed(directory)) continue;
        for (const char *suffix : {"", extension}) {
            if (join_name(candidate, sizeof candidate, directory, name, suffix) &&
                (file = open_for_reading(candidate)))
                return file;
        }
    }
    return nullptr;
}

// Runs the statements of an opened file in place of the current input, which is
// given back afterwards; the first error, quit or an interruption ends the run.
static void run_file(FILE *file, int notebook) {
    char saved_line[input_line_size];
    memcpy(saved_line, input_line, sizeof saved_line);
    char *saved_scan = scan_pos;
    FILE *saved_file = load_file;
    int saved_mode = notebook_mode;
    input_line[0] = 0;
    scan_pos = input_line;
    load_file = file;
    notebook_mode = notebook;
    files_loading[load_depth++] = file;
    while (!error && load_file == file && !quit_flag) {
        if (notebook) {
            globalstart = startlocal;
            globalend = endlocal;
            frame_layout_changed();  // useglobal looks somewhere else now
        }
        do_statement();
        if (!error && load_file == file && key_check_escape() == key_escape) {
            report_interrupt(1, "User interrupted!\n");
            error_shown = 1;  // the file line that ran last is not where it stopped
        }
    }
    load_depth--;
    notebook_mode = saved_mode;
    if (load_file == file) fclose(file);
    load_file = saved_file;
    memcpy(input_line, saved_line, sizeof saved_line);
    scan_pos = saved_scan;
}

static void load_or_replay(int notebook) {
    if (run_state != 0) {
        report_error(221, notebook ? "Cannot load a notebook in a function!\n" : "Cannot load a file in a function!\n");
        return;
    }
    char name[file_name_size];
    if (!scan_file_name(name)) return;
    if (load_depth >= max_load_depth) {
        report_error(53, "Files are loaded %d deep, %s is not!\n", max_load_depth, name);
        return;
    }
    FILE *file = notebook ? search_file(name, ".ovn", false) : search_file(name, ".ov", true);
    if (!file) {
        report_error(53, "Could not open %s!\n", name);
        return;
    }
    if (dump_file && same_file(file, dump_file)) {
        fclose(file);
        report_error(53, "Cannot read %s while the dump writes to it!\n", name);
        return;
    }
    run_file(file, notebook);
}

void command_load() { load_or_replay(0); }
void command_notebook() { load_or_replay(1); }

void command_comment() {
    if (run_state != 0 || !load_file) {
        report_error(1001, "comment illegal at this place\n");
        return;
    }
    char line[input_line_size];
    for (;;) {
        // Raw lines: a notebook's comment block is not made of notebook lines.
        int saved_mode = notebook_mode;
        notebook_mode = 0;
        read_file_line(line);
        notebook_mode = saved_mode;
        if (error) return;
        if (!load_file) {
            report_error(1002, "endcomment missing!\n");
            return;
        }
        if (strncmp(line, "endcomment", 10) == 0) break;
        if (comments_on) output_line(line);
    }
    // The rest of the endcomment line is ignored.
    input_line[0] = 0;
    scan_pos = input_line;
}

void command_dump() {
    if (dump_file) {
        FILE *closing = dump_file;
        dump_file = nullptr;
        if (fclose(closing) != 0) output_text("Error while closing dumpfile.\n");
    }
    skip_blanks();
    if (error || at_operand_end()) return;
    const char *name = string_operand(201, "Dump needs a filename!\n");
    if (!name) return;
    FILE *file = file_name_allowed(name) ? fopen(name, "a") : nullptr;
    if (!file) {
        output_format("Could not open %s.\n", name);
        return;
    }
    for (int i = 0; i < load_depth; i++) {
        if (!same_file(file, files_loading[i])) continue;
        fclose(file);
        report_error(201, "Cannot dump to %s while it is being read!\n", name);
        return;
    }
    dump_file = file;
}

static void print_path() {
    for (int i = 0; i < path_count; i++) output_format("%s;", path_list[i]);
    output_text("\n");
}

void command_path() {
    skip_blanks();
    if (error) return;
    if (at_operand_end()) {
        print_path();
        return;
    }
    const char *text = string_operand(201, "Path needs a string!\n");
    if (!text) return;
    // The pieces are checked before the old list goes, so a bad path changes nothing.
    std::vector<std::string> pieces;
    for (const char *p = text;;) {
        const char *end = strchr(p, ';');
        std::string piece(p, end ? static_cast<size_t>(end - p) : strlen(p));
        while (piece.size() > 1 && piece.back() == '/') piece.pop_back();
        if (piece.size() > 255) {
            report_error(201, "A path entry has more than 255 characters!\n");
            return;
        }
        if (!piece.empty()) pieces.push_back(piece);
        if (pieces.size() > 32) {
            report_error(201, "A path has at most 32 entries!\n");
            return;
        }
        if (!end) break;
        p = end + 1;
    }
    if (pieces.empty()) pieces.push_back(".");
    for (int i = 0; i < path_count; i++) free(path_list[i]);
    path_count = 0;
    for (const std::string &piece : pieces) path_list[path_count++] = strdup(piece.c_str());
    if (*scan_pos != ';') print_path();
}

void command_cd() {
    skip_blanks();
    if (error) return;
    if (at_operand_end()) {
        output_format("%s\n", change_directory(""));
        return;
    }
    char name[file_name_size];
    if (!scan_file_name(name)) return;
    const char *now = change_directory(name);
    if (*scan_pos != ';') output_format("%s\n", now);
}

void command_dir() {
    skip_blanks();
    if (error) return;
    std::string pattern = "*";  // every name; "*.*" would miss the names without a dot
    if (!at_operand_end()) {
        const char *text = string_operand(201, "Dir needs a string!\n");
        if (!text) return;
        pattern = text;
    }
    // Sorted, so that a listing does not depend on the order the directory keeps.
    std::vector<std::string> names;
    for (const char *name = dir_match_next(pattern.c_str()); name && *name; name = dir_match_next(nullptr))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        output_format("%s\n", name.c_str());
        if (key_check_escape() == key_escape) break;
    }
}

void command_remove() {
    char name[file_name_size];
    if (!scan_file_name(name)) return;
    if (file_name_allowed(name)) remove(name);  // the name is data: no pattern, no expansion
}

void command_exec() {
    skip_blanks();
    if (error) return;
    const char *text = string_operand(130, "Cannot execute a number or matrix!\n");
    if (!text) return;
    std::string program = text;
    size_t cut = program.find_first_of(" \t\n");
    std::string arguments = cut == std::string::npos ? "" : program.substr(cut + 1);
    if (cut != std::string::npos) program.resize(cut);
    if (program.empty() || run_program(program.c_str(), arguments.c_str()) != 0)
        report_error(131, "Execution failed or program returned a failure!\n");
}
