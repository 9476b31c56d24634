// frontend/host.cpp — the host services every front end shares: the clock, directory
// scans, the working directory, running programs, memory shrinking and the colours.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include "frontend/frontend.h"

const int color_table[16][3] = {
    {255, 255, 255}, {0, 0, 0},       {100, 0, 0},     {0, 100, 0},
    {0, 0, 100},     {0, 100, 100},   {100, 100, 0},   {150, 150, 150},
    {100, 100, 100}, {50, 50, 50},    {220, 80, 80},   {80, 220, 80},
    {80, 80, 220},   {80, 140, 140},  {140, 140, 80},  {190, 190, 190},
};
int color_count = 16;

double clock_seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// "*" matches any run, "?" any one character. Backtracks only to the last "*",
// so the time stays proportional to name length times pattern length.
static bool name_matches(const char *pattern, const char *name) {
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            pattern++;
            name++;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == 0;
}

static DIR *match_dir;
static char match_pattern[1024];
static char found_name[1024];

const char *dir_match_next(const char *pattern) {
    if (pattern) {
        if (match_dir) closedir(match_dir);
        match_dir = nullptr;
        if (strlen(pattern) >= sizeof match_pattern) return nullptr;  // far longer than any name
        strcpy(match_pattern, *pattern ? pattern : "*");
        match_dir = opendir(".");
    }
    if (!match_dir) return nullptr;
    while (dirent *entry = readdir(match_dir)) {
        if (!name_matches(match_pattern, entry->d_name)) continue;
        snprintf(found_name, sizeof found_name, "%s", entry->d_name);  // survives closedir
        return found_name;
    }
    closedir(match_dir);
    match_dir = nullptr;
    return nullptr;
}

int files_confined;

bool file_name_allowed(const char *name) { return !files_confined || !strchr(name, '/'); }

const char *change_directory(const char *directory) {
    static char current[256];
    int failed = files_confined ? 1 : chdir(directory);  // not reported: the caller shows where we are
    (void)failed;
    if (!getcwd(current, sizeof current)) return directory;
    return current;
}

int run_program(const char *program, const char *arguments) {
    if (files_confined) return 1;
    if (!arguments) arguments = "";
    // The words are split before fork, so the child only calls exec.
    size_t length = strlen(arguments);
    char *words = static_cast<char *>(malloc(length + 1));
    char **argv = static_cast<char **>(malloc((length / 2 + 3) * sizeof(char *)));
    if (!words || !argv) {
        free(words);
        free(argv);
        return 1;
    }
    memcpy(words, arguments, length + 1);
    int count = 0;
    argv[count++] = const_cast<char *>(program);
    for (char *word = strtok(words, " \t"); word; word = strtok(nullptr, " \t")) argv[count++] = word;
    argv[count] = nullptr;

    fflush(stdout);  // keeps our buffered output ahead of the program's
    pid_t child = fork();
    if (child == 0) {
        execvp(program, argv);
        _exit(127);
    }
    free(words);
    free(argv);
    if (child < 0) return 1;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

int memory_shrink(long bytes) { return bytes != 0; }

double color_component(int color, int selector) {
    if (color < 0 || color >= color_count) color = 1;  // negative numbers would index outside the table
    if (selector < 0 || selector > 2) return 0;
    return color_table[color][selector] / 255.0;
}
