// frontend/main.cpp — the entry point: signal handlers, the floating-point mode,
// the graphics stream, the command line, the memory area, the window or the
// terminal, then the main loop.
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include "core/entry_chain.h"
#include "core/memory.h"
#include "core/name_cache.h"
#include "frontend/frontend.h"
#include "frontend/options.h"
#include "frontend/terminal/terminal.h"
#include "frontend/terminal/tty.h"
#include "graphics/metafile.h"
#include "session/help.h"
#include "session/session.h"
#ifdef ORVEN_X11
#include "frontend/x11/x11.h"
#endif

static startup_options options;

// With ORVEN_CHECK_AREA set (the tests set it), the memory area is checked after
// every statement; a broken entry chain ends the program at once with the reason.
static void check_area_or_abort() {
    std::string why;
    if (check_memory_area(&why)) return;
    fprintf(stderr, "\nThe memory area is damaged after a statement: %s\n", why.c_str());
    abort();
}

// A floating-point signal sent from outside (the exceptions themselves stay
// masked) is reported with -x. One raised by an instruction cannot be resumed:
// returning would run the instruction again forever, so it ends the program.
static void on_floating_point_signal(int, siginfo_t *info, void *) {
    if (info->si_code > 0) {
        tty_leave();
        signal(SIGFPE, SIG_DFL);
        return;
    }
    if (options.math_errors) {
        error = 1;
        static const char message[] = "Math error generated!\n";
        if (write(STDOUT_FILENO, message, sizeof message - 1) < 0) return;
    }
}

static void install_floating_point_handler() {
    struct sigaction action = {};
    action.sa_sigaction = on_floating_point_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

int main(int argc, char **argv) {
    install_floating_point_handler();
    fedisableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
#ifdef ORVEN_X11
    graphics_stream = x11_graphics_stream(32);  // draws only once a window is open
#else
    graphics_stream = new Meta(32);
#endif
    if (!parse_options(argc, argv, &options)) {
        fputs(usage_text, stderr);
        return 1;
    }
    if (options.memory_bytes < 0 || !memory_allocate(options.memory_bytes)) return 1;
    text_columns = 70;
    graphics_char_width = graphics_char_height = 8;
    // The window when a display is reachable, else the terminal (always with -t).
    int window_open = 0;
#ifdef ORVEN_X11
    if (!options.terminal) window_open = x11_open(&options);
#endif
    if (!window_open) terminal_open();
    load_help("help.txt");
    const char *check = getenv("ORVEN_CHECK_AREA");
    if (check && *check && *check != '0') {
        statement_done_hook = check_area_or_abort;
        name_cache_checked = true;
    }
    main_loop(argc - options.first_file, argv + options.first_file);
    return 0;
}
