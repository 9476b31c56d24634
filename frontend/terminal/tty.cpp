// frontend/terminal/tty.cpp — raw and cooked terminal modes, the signal handlers, and
// putting the terminal back as we found it on every way out of the program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "frontend/frontend.h"
#include "frontend/terminal/terminal.h"
#include "frontend/terminal/tty.h"
#include "session/print.h"

int tty_interactive, tty_output_terminal;
volatile sig_atomic_t tty_cursor_hidden;

static termios cooked_settings, raw_settings;
static volatile sig_atomic_t raw_on;
static volatile sig_atomic_t resize_pending;

static const char show_cursor[] = "\033[?25h";
static const char hide_cursor[] = "\033[?25l";

// Signals whose default action ends the process: the terminal must be restored first.
static const int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGABRT,
                                    SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};

void tty_raw() {
    if (!tty_interactive || raw_on) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);  // TCSANOW: type-ahead must survive
    raw_on = 1;
}

void tty_cooked() {
    if (!tty_interactive || !raw_on) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &cooked_settings);
    raw_on = 0;
}

int tty_is_raw() { return raw_on; }

static int terminal_width() {
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void tty_apply_resize() {
    if (!resize_pending) return;
    resize_pending = 0;
    if (!tty_output_terminal) return;
    text_columns = terminal_width();
    set_text_width(text_columns);
}

// Only async-signal-safe calls from here to the end of the handlers.
static void write_sequence(const char *sequence, size_t length) {
    ssize_t written = write(STDOUT_FILENO, sequence, length);
    (void)written;  // nothing better to do in a handler
}

void tty_leave() {
    if (raw_on) tcsetattr(STDIN_FILENO, TCSANOW, &cooked_settings);
    if (tty_cursor_hidden) write_sequence(show_cursor, sizeof show_cursor - 1);
}

static void reenter_terminal() {
    if (raw_on) tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);
    if (tty_cursor_hidden) write_sequence(hide_cursor, sizeof hide_cursor - 1);
    resize_pending = 1;  // the window may have changed while we were stopped
}

static void on_interrupt(int) { interrupt_pending = 1; }

static void on_resize(int) { resize_pending = 1; }

static void on_fatal(int signal_number) {
    tty_leave();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal_number, &action, nullptr);
    raise(signal_number);  // delivered with the default action when this handler returns
}

static void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// A signal our parent told us to ignore (nohup, for instance) stays ignored.
static void install_unless_ignored(int signal_number, void (*handler)(int), int flags) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    install(signal_number, handler, flags);
}

static void on_stop(int) {
    int saved_errno = errno;
    tty_leave();
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here until continued
    install(SIGTSTP, on_stop, SA_RESTART);
    reenter_terminal();
    errno = saved_errno;
}

static void on_continue(int) {
    int saved_errno = errno;
    reenter_terminal();
    errno = saved_errno;
}

void terminal_close() {
    fflush(stdout);
    if (tty_cursor_hidden) {
        fputs(show_cursor, stdout);
        fflush(stdout);
        tty_cursor_hidden = 0;
    }
    tty_cooked();
}

void terminal_open() {
    tty_output_terminal = isatty(STDOUT_FILENO);
    tty_interactive = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &cooked_settings) == 0;
    keyboard_live = tty_interactive;
    if (tty_interactive) {
        raw_settings = cooked_settings;
        raw_settings.c_lflag &= ~(ICANON | ECHO);  // ISIG stays: Ctrl-C and Ctrl-Z keep working
        raw_settings.c_iflag &= ~(IXON | ICRNL);   // Ctrl-S, Ctrl-Q and Return reach us as bytes
        raw_settings.c_cc[VMIN] = 1;
        raw_settings.c_cc[VTIME] = 0;
    }
    text_columns = tty_output_terminal ? terminal_width() : 80;
    set_text_width(text_columns);

    // The wait for keys (pselect) returns at the signal all the same; restarting the
    // other calls keeps a write to a pipe that Ctrl-C interrupts from failing and
    // losing output (the interruption message with it).
    install(SIGINT, on_interrupt, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
    if (tty_interactive) {
        for (int signal_number : fatal_signals) install_unless_ignored(signal_number, on_fatal, 0);
        install_unless_ignored(SIGTSTP, on_stop, SA_RESTART);
        install(SIGCONT, on_continue, SA_RESTART);
    }
    atexit(terminal_close);
    tty_raw();  // keys typed during start-up wait, unechoed, for the first prompt
}
