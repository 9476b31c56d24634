// frontend/terminal/keys.cpp — the key services over standard input: a terminal read in
// raw mode, or a script whose bytes are decoded the same way and never waited for.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/select.h>
#include <unistd.h>
#include "frontend/frontend.h"
#include "frontend/terminal/terminal.h"
#include "frontend/terminal/key_decode.h"
#include "frontend/terminal/text_screen.h"
#include "frontend/terminal/tty.h"

volatile sig_atomic_t interrupt_pending;
int pending_key;

const int sequence_wait_ms = 50;  // the rest of an escape sequence arrives within this
const int ctrl_d = 4;

// Why no byte came.
enum { byte_none = -1, byte_end = -2, byte_interrupted = -3 };

static unsigned char input_bytes[512];
static int input_next, input_count;
static int input_at_end;  // read gave end of file
static int input_ended;   // key_input_ended: no key will ever come again
static int line_open;     // keys arrived since the last Enter
static key_decoder decoder = {-1, 0};

// Waits until standard input can be read, at most timeout_ms (-1: no limit); 1 when it
// can. SIGINT is blocked between the look at the flag and the wait, so that it cannot
// slip in unseen and leave us waiting.
static int input_wait(int timeout_ms) {
    double deadline = clock_seconds() + timeout_ms / 1000.0;
    sigset_t interrupt, old_mask, unblocked;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &old_mask);
    unblocked = old_mask;
    sigdelset(&unblocked, SIGINT);
    int result;
    for (;;) {
        if (interrupt_pending) {
            result = byte_interrupted;
            break;
        }
        timespec wait, *limit = nullptr;
        if (timeout_ms >= 0) {
            double left = deadline - clock_seconds();
            if (left < 0) left = 0;
            wait.tv_sec = static_cast<time_t>(left);
            wait.tv_nsec = static_cast<long>((left - wait.tv_sec) * 1e9);
            limit = &wait;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(STDIN_FILENO, &readable);
        int ready = pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, limit, &unblocked);
        if (ready > 0) {
            result = 1;
            break;
        }
        if (ready == 0) {
            result = byte_none;
            break;
        }
        if (errno != EINTR) {
            result = byte_end;  // standard input is gone
            break;
        }
        // another signal (window size, continue): look at the flag again and go on waiting
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    return result;
}

// The next byte of standard input, waiting at most timeout_ms (-1: no limit).
static int input_byte(int timeout_ms) {
    while (input_next == input_count) {
        if (input_at_end) return byte_end;
        if (tty_interactive) {
            int ready = input_wait(timeout_ms);
            if (ready == byte_end) input_at_end = 1;
            if (ready != 1) return ready;
        }
        ssize_t got = read(STDIN_FILENO, input_bytes, sizeof input_bytes);
        if (got < 0 && errno == EINTR) {
            if (tty_interactive && interrupt_pending) return byte_interrupted;
            continue;  // a script just goes on; the flag waits for key_check_escape
        }
        if (got <= 0) {
            input_at_end = 1;
            return byte_end;
        }
        input_next = 0;
        input_count = static_cast<int>(got);
    }
    // A Ctrl-C that came with the bytes (delivered only once the wait unblocked it)
    // comes first; the bytes stay for what is typed next.
    if (tty_interactive && interrupt_pending) return byte_interrupted;
    return input_bytes[input_next++];
}

struct byte_request {
    int first_timeout_ms;  // how long to wait for the first byte of the key
    int status;            // why the first byte did not come
};

static int request_byte(void *source, int first) {
    byte_request *request = static_cast<byte_request *>(source);
    int timeout = first ? request->first_timeout_ms : tty_interactive ? sequence_wait_ms : -1;
    int byte = input_byte(timeout);
    if (byte >= 0) return byte;
    if (first) request->status = byte;
    return -1;
}

// Reads one key, waiting at most timeout_ms for it (-1: no limit). Returns 1 with the
// key, byte_none when none came in time, byte_end or byte_interrupted.
static int read_key(int timeout_ms, int *character, int *code) {
    for (;;) {
        byte_request request = {timeout_ms, byte_none};
        int got = key_decode(&decoder, request_byte, &request, character, code);
        if (got == 1) {
            if (tty_interactive && *character == ctrl_d && *code == key_none && text_edit_line_empty()) {
                input_ended = 1;  // Ctrl-D on an empty line, as in cooked mode
                return byte_end;
            }
            line_open = *code != key_enter;
            return 1;
        }
        if (got == 0) {
            if (timeout_ms < 0) continue;  // bytes that make no key: keep waiting
            return byte_none;
        }
        if (request.status != byte_end) return request.status;
        if (!tty_interactive && line_open) {  // a script's last line without a line feed still counts
            line_open = 0;
            *character = 0;
            *code = key_enter;
            return 1;
        }
        input_ended = 1;
        return byte_end;
    }
}

int terminal_key_wait(int *code) {
    fflush(stdout);
    tty_apply_resize();
    int character = 0;
    *code = key_escape;
    if (input_ended) return 0;
    int was_raw = tty_is_raw();  // keys are read raw; a line being edited stays raw
    tty_raw();
    for (;;) {
        int got = read_key(-1, &character, code);
        if (got == 1) break;
        character = 0;
        *code = key_escape;
        if (got == byte_end) break;
        if (got == byte_interrupted) {
            interrupt_pending = 0;  // Ctrl-C: the caller abandons what it waited for
            break;
        }
    }
    if (!was_raw) tty_cooked();
    return character;
}

// How often a running computation looks at the terminal: soon enough that Escape
// acts at once, seldom enough that a loop does not spend its time in system calls.
const double escape_check_interval = 0.02;
static double next_escape_check;

// Appends what the terminal holds now to the input buffer, without waiting.
static void take_waiting_bytes() {
    if (input_at_end) return;
    if (input_next > 0) {  // room at the end: the bytes already taken go
        memmove(input_bytes, input_bytes + input_next, static_cast<size_t>(input_count - input_next));
        input_count -= input_next;
        input_next = 0;
    }
    if (input_count == static_cast<int>(sizeof input_bytes) || input_wait(0) != 1) return;
    ssize_t got = read(STDIN_FILENO, input_bytes + input_count, sizeof input_bytes - static_cast<size_t>(input_count));
    if (got > 0) input_count += static_cast<int>(got);
}

// In a script nothing is read: the input is the program. At a terminal an Escape key
// among the keys typed since is taken out and reported; every other key stays in
// the buffer for the next read, so type-ahead reaches the next line whole.
int terminal_key_check_escape() {
    pending_key = 0;
    if (interrupt_pending) {
        interrupt_pending = 0;
        return key_escape;
    }
    if (!tty_interactive || input_ended) return 0;
    double now = clock_seconds();
    if (now < next_escape_check) return 0;
    next_escape_check = now + escape_check_interval;
    tty_raw();  // keys arrive one by one, not only with Return
    take_waiting_bytes();
    for (int i = input_next; i < input_count; i++) {
        if (input_bytes[i] != 27) continue;
        bool sequence = i + 1 < input_count && (input_bytes[i + 1] == '[' || input_bytes[i + 1] == 'O');
        if (sequence) continue;  // a cursor or function key, typed ahead
        memmove(input_bytes + i, input_bytes + i + 1, static_cast<size_t>(input_count - i - 1));
        input_count--;
        return key_escape;
    }
    return 0;
}

int terminal_key_poll() {
    if (int key = key_take_kept_or_interrupt()) return key;
    if (!tty_interactive || input_ended) return 0;
    int was_raw = tty_is_raw();  // keys are read raw; a line being edited stays raw
    tty_raw();
    int character, code;
    int got = read_key(0, &character, &code);
    if (!was_raw) tty_cooked();
    if (got == byte_interrupted) {
        interrupt_pending = 0;
        return key_escape;
    }
    if (got != 1) return 0;
    return code ? code : character;
}

// Tab during a wait: the other screen until the next key, then back.
static void show_other_screen_for_a_key() {
    int shown = text_screen_shown;
    if (shown) show_graphics_screen();
    else show_text_screen();
    int code;
    key_wait(&code);
    if (shown) show_text_screen();
    else show_graphics_screen();
}

void terminal_wait_seconds(double seconds, int *key) {
    fflush(stdout);
    tty_apply_resize();
    *key = 0;
    if (pending_key) {
        *key = pending_key;
        pending_key = 0;
        return;
    }
    if (!tty_interactive || input_ended) return;  // nothing to wait for in a script
    int was_raw = tty_is_raw();  // keys are read raw; a line being edited stays raw
    tty_raw();
    double end = clock_seconds() + seconds;
    for (;;) {
        double left = end - clock_seconds();
        if (!(left > 0)) break;  // also ends a wait for NaN seconds
        int timeout_ms = left > 3600 ? 3600000 : static_cast<int>(ceil(left * 1000));
        int character, code;
        int got = read_key(timeout_ms, &character, &code);
        if (got == byte_end) break;
        if (got == byte_interrupted) {
            interrupt_pending = 0;
            *key = key_escape;
            break;
        }
        if (got != 1) continue;
        if (code == key_switch_screen) {
            show_other_screen_for_a_key();
            continue;
        }
        *key = code ? code : character;
        break;
    }
    if (!was_raw) tty_cooked();
}

int terminal_key_input_ended() { return input_ended; }

int terminal_key_from_script() { return !tty_interactive; }

void terminal_input_restart() {
    input_next = input_count = 0;
    input_at_end = input_ended = line_open = 0;
    key_decoder_reset(&decoder);
    interrupt_pending = 0;
    pending_key = 0;
}
