// frontend/host.cpp — the host services every front end shares: the clock, directory
// scans, the working directory, running programs, memory shrinking and the colours.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "frontend/frontend.h"
#include "frontend/terminal/tty.h"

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

    // A script on standard input is our program, not the child's: it reads nothing.
    int input = isatty(STDIN_FILENO) ? -1 : open("/dev/null", O_RDONLY);
    fflush(stdout);  // keeps our buffered output ahead of the program's
    int was_raw = tty_is_raw();  // the program gets the terminal as the user set it up
    tty_cooked();
    pid_t child = fork();
    if (child == 0) {
        if (input >= 0) dup2(input, STDIN_FILENO);
        execvp(program, argv);
        _exit(127);
    }
    if (input >= 0) close(input);
    free(words);
    free(argv);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            child = -1;
            break;
        }
    }
    if (was_raw) tty_raw();
    if (child < 0) return 1;
    // Ctrl-C at the terminal reached the program and us alike; it was meant for the program.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) interrupt_pending = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

static bool is_directory(const char *name) {
    struct stat info;
    return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

const char *data_directory() {
    static char found[1024];
    static int looked;
    if (looked) return found;
    looked = 1;
    char program[900];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        program[length] = 0;
        char *slash = strrchr(program, '/');
        if (slash) {
            *slash = 0;
            snprintf(found, sizeof found, "%s/../share/orven", program);
            if (is_directory(found)) return found;
        }
    }
#ifdef ORVEN_DATA_DIR
    snprintf(found, sizeof found, "%s", ORVEN_DATA_DIR);
    if (is_directory(found)) return found;
#endif
    found[0] = 0;
    return found;
}

int memory_shrink(long bytes) { return bytes != 0; }

double color_component(int color, int selector) {
    if (color < 0 || color >= color_count) color = 1;  // negative numbers would index outside the table
    if (selector < 0 || selector > 2) return 0;
    return color_table[color][selector] / 255.0;
}
