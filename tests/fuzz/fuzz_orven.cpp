// tests/fuzz/fuzz_orven.cpp — the libFuzzer target: arbitrary bytes fed to the
// interpreter as a user would feed them, with the entry-chain checker after every
// statement.
//
// Input modes. An input whose first byte is below 8 names its mode by that byte and
// the rest is the mode's input; any other input is mode 0 as a whole (so that the
// transcripts serve as seeds unchanged); an unused mode byte runs mode 0 on the
// rest. To add a mode (a file reader: load, restore, data files), write a function
// run_NAME(data, size) and add it to the modes table below at the next free
// number. A file reader would write the bytes to a file in the scratch directory
// (the working directory) and run the statements that read it through the same
// steps as run_statements (fresh_session, arm_budget, session_step and check_area
// after each, disarm_budget). Seeds for it go to tests/fuzz/seeds/, each file
// starting with the mode's byte; run.sh adds them to the transcripts.
//   0  statements: the bytes are standard input of "orven -t" in batch mode, read
//      by the terminal front end's key decoder into input lines for the statement
//      step, from the start-up line to quit or the end of the input.
//   1  restore: the bytes are a store file, restored and stored again.
//   2  load: the bytes are a command file, run by the load command.
//   3  notebook: the bytes are a notebook, replayed by the notebook command.
//   4  data file: the bytes are the one data file of the file builtins, read by
//      every reader (bytes, words, long words, strings, numbers scanned from text)
//      and then written to in place.
//
// Every input runs in a fresh session on a small area (64 KB), in a scratch
// directory of its own (made under $ORVEN_FUZZ_SCRATCH or /tmp) with files
// confined to it. Each input has a budget of CPU time (ORVEN_FUZZ_BUDGET_MS,
// default 1000): when it is spent, the target interrupts the computation once, as
// Ctrl-C would, and runs no further statements of the input. A computation that a
// single interruption does not stop runs into libFuzzer's -timeout and is a finding.
// After every statement, at any depth, check_memory_area must pass, or the target
// aborts with the reason. Output goes to /dev/null unless ORVEN_FUZZ_ECHO is set.
//
// Give libFuzzer absolute paths (corpus, -artifact_prefix, -dict): the target
// changes its working directory at start.
#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>
#include "core/entry_chain.h"
#include "core/memory.h"
#include "core/name_cache.h"
#include "frontend/frontend.h"
#include "frontend/terminal/terminal.h"
#include "graphics/metafile.h"
#include "session/print.h"
#include "session/session.h"
#include "session/udf.h"

namespace {

const long area_bytes = 65536;
long budget_ms = 1000;
volatile sig_atomic_t budget_spent;

// The CPU time of the input is spent: interrupt once, as the terminal's Ctrl-C
// handler does.
void on_budget_spent(int) {
    budget_spent = 1;
    interrupt_pending = 1;
}

void arm_budget() {
    budget_spent = 0;
    itimerval timer = {};
    timer.it_value.tv_sec = budget_ms / 1000;
    timer.it_value.tv_usec = (budget_ms % 1000) * 1000;
    setitimer(ITIMER_PROF, &timer, nullptr);
}

void disarm_budget() {
    itimerval timer = {};
    setitimer(ITIMER_PROF, &timer, nullptr);
}

void check_area() {
    std::string why;
    if (check_memory_area(&why)) return;
    fprintf(stderr, "\nORVEN FUZZ: the entry chain is broken after a statement: %s\n", why.c_str());
    abort();
}

// The settings a fresh session starts with, taken once before the first input.
number_formats initial_formats;

// A session as the program starts it, on an empty area.
void fresh_session() {
    ramend = ramstart + area_bytes;
    memory_reset();
    error = 0;
    copy_submatrices = 0;
    use_global = 0;
    run_state = 0;
    call_depth = 0;
    current_udf = nullptr;
    loop_index = 0;
    arg_total = arg_named = 0;
    running_macro = 0;
    defining = 0;
    string_input = 0;
    output_suppressed = 0;
    user_interrupt = 0;
    trace_mode = 0;
    notebook_mode = 0;
    output_on = prompt_on = comments_on = 1;
    if (load_file) fclose(load_file);
    load_file = nullptr;
    if (dump_file) fclose(dump_file);
    dump_file = nullptr;
    error_shown = 0;
    input_line[0] = 0;
    scan_pos = input_line;
    restore_number_formats(initial_formats);
    set_text_width(text_columns);
    graphics_clear();
}

// Mode 0: the bytes are standard input of the session.
void run_statements(const uint8_t *data, size_t size) {
    if (ftruncate(STDIN_FILENO, 0) != 0 || pwrite(STDIN_FILENO, data, size, 0) != static_cast<ssize_t>(size) ||
        lseek(STDIN_FILENO, 0, SEEK_SET) != 0) {
        perror("ORVEN FUZZ: cannot set up standard input");
        abort();
    }
    terminal_input_restart();
    fresh_session();
    arm_budget();
    session_start(0, nullptr);
    while (!quit_flag && !budget_spent) {
        session_step();
        check_area();
    }
    disarm_budget();
    interrupt_pending = 0;
}

// Mode 1: the bytes are a store file, restored into the session.
void run_restore(const uint8_t *data, size_t size) {
    FILE *file = fopen("fuzz.ovs", "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        perror("ORVEN FUZZ: cannot write the store file");
        abort();
    }
    static const char script[] =
        "restore(\"fuzz.ovs\")\nmemorydump\nlistvar\nstore(\"again.ovs\")\nrestore(\"again.ovs\")\nmemorydump\n";
    run_statements(reinterpret_cast<const uint8_t *>(script), sizeof script - 1);
}

// The bytes become the named file in the scratch directory, and the statement
// that reads it is the whole of standard input.
void run_file(const uint8_t *data, size_t size, const char *name, const char *statement) {
    FILE *file = fopen(name, "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        perror("ORVEN FUZZ: cannot write the input file");
        abort();
    }
    run_statements(reinterpret_cast<const uint8_t *>(statement), strlen(statement));
}

// Mode 2: the bytes are a command file, run by load.
void run_load(const uint8_t *data, size_t size) { run_file(data, size, "fuzz.ov", "load \"fuzz\"\n"); }

// Mode 3: the bytes are a notebook, replayed by notebook.
void run_notebook(const uint8_t *data, size_t size) { run_file(data, size, "fuzz.ovn", "notebook \"fuzz\"\n"); }

// Mode 4: the bytes are the data file, read by every reader of the file builtins,
// as binary items and as text, and then written to in place.
void run_data_file(const uint8_t *data, size_t size) {
    run_file(data, size, "fuzz.dat",
             "open(\"fuzz.dat\",\"rb\"); a=getchar(7); b=getuword(5); c=getlongword(3), d=getulongword(2)\n"
             "e=getuchar(), f=getword(), g=getulongword(), s=getstring(40), eof()\n"
             "open(\"fuzz.dat\",\"r\"); {v,n}=getvector(64); n, v\n"
             "{w,m}=getvector(500); s=getstring(100000); eof(), close()\n"
             "open(\"fuzz.dat\",\"r+b\"); x=getword(3); putword(-7:7); putulongword(3e9); write(\"end\"); eof()\n"
             "y=getlongword(100), z=getchar(), close(), close()\n");
}

struct input_mode {
    const char *name;
    void (*run)(const uint8_t *data, size_t size);
};
const input_mode modes[] = {
    {"statements", run_statements},
    {"restore", run_restore},
    {"load", run_load},
    {"notebook", run_notebook},
    {"data file", run_data_file},
};
const int mode_count = sizeof modes / sizeof modes[0];
const uint8_t first_mode_byte_above = 8;  // bytes 0..7 name a mode

void make_scratch_directory() {
    const char *parent = getenv("ORVEN_FUZZ_SCRATCH");
    std::string path = std::string(parent && *parent ? parent : "/tmp") + "/orven-fuzz-XXXXXX";
    char *made = mkdtemp(&path[0]);
    if (!made || chdir(made) != 0) {
        perror("ORVEN FUZZ: cannot make the scratch directory");
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
    if (const char *b = getenv("ORVEN_FUZZ_BUDGET_MS")) budget_ms = atol(b) > 0 ? atol(b) : budget_ms;
    make_scratch_directory();
    files_confined = 1;
    if (!getenv("ORVEN_FUZZ_ECHO")) {
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    }
    // Standard input is a file in memory that holds the current input.
    int input_fd = memfd_create("orven-fuzz-input", 0);
    if (input_fd < 0 || dup2(input_fd, STDIN_FILENO) < 0) {
        perror("ORVEN FUZZ: cannot make standard input");
        abort();
    }
    struct sigaction action = {};
    action.sa_handler = on_budget_spent;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    graphics_stream = new Meta(1);
    if (!memory_allocate(area_bytes)) abort();
    text_columns = 70;
    graphics_char_width = graphics_char_height = 8;
    terminal_open();
    // The target interrupts computations through its budget; Ctrl-C is
    // libFuzzer's, which installs its handler only where none is.
    signal(SIGINT, SIG_DFL);
    initial_formats = save_number_formats();
    statement_done_hook = check_area;
    name_cache_checked = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int mode = 0;
    if (size > 0 && data[0] < first_mode_byte_above) {
        if (data[0] < mode_count) mode = data[0];
        data++;
        size--;
    }
    modes[mode].run(data, size);
    return 0;
}
