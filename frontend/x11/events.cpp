// frontend/x11/events.cpp — the window's events and the keyboard, time and mouse
// services over them, and the X11 entries in the table of front-end services.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <X11/keysym.h>
#include "frontend/frontend.h"
#include "frontend/services.h"
#include "frontend/x11/window_state.h"
#include "frontend/x11/x11.h"

void x11_handle_window_event(XEvent *event) {
    switch (event->type) {
    case Expose:
        if (event->xexpose.count == 0) x11_refresh_window();
        break;
    case GraphicsExpose:
        if (event->xgraphicsexpose.count == 0) x11_refresh_window();
        break;
    case ConfigureNotify: {
        XEvent skipped;
        bool exposed = false;
        while (XCheckWindowEvent(x11.display, x11.window, KeyPressMask | ButtonPressMask | ExposureMask |
                                 StructureNotifyMask, &skipped)) {
            if (skipped.type == ConfigureNotify) event->xconfigure = skipped.xconfigure;  // the latest size counts
            if (skipped.type == Expose) exposed = true;
            if (skipped.type == DestroyNotify) exit(1);
        }
        if (event->xconfigure.width != x11.width || event->xconfigure.height != x11.height)
            x11_resize(event->xconfigure.width, event->xconfigure.height);
        else if (exposed)
            x11_refresh_window();
        break;
    }
    case DestroyNotify:
        x11.closing = 1;  // the window is gone already
        exit(1);
    case MappingNotify:
        XRefreshKeyboardMapping(&event->xmapping);
        x11_keys_mapped();
        break;
    case ClientMessage:
        // The window manager's close button: the session ends as after quit.
        if (static_cast<Atom>(event->xclient.data.l[0]) == x11.delete_atom) exit(0);
        break;
    default: break;
    }
}

// Waits until an event is queued, at most timeout_ms (-1: no limit); 0 when none came
// in time or an interrupt arrived. SIGINT is blocked between the look at the flag and
// the wait, so that it cannot slip in unseen.
static int wait_for_event(int timeout_ms) {
    XFlush(x11.display);
    if (XPending(x11.display)) return 1;
    sigset_t interrupt, old_mask, unblocked;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &old_mask);
    unblocked = old_mask;
    sigdelset(&unblocked, SIGINT);
    int ready = 0;
    if (!interrupt_pending) {
        pollfd connection = {ConnectionNumber(x11.display), POLLIN, 0};
        timespec wait, *limit = nullptr;
        if (timeout_ms >= 0) {
            wait.tv_sec = timeout_ms / 1000;
            wait.tv_nsec = (timeout_ms % 1000) * 1000000L;
            limit = &wait;
        }
        ready = ppoll(&connection, 1, limit, &unblocked) > 0;
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    // Readable may also mean that the server hung up: XPending then ends the program.
    return ready && XPending(x11.display);
}

// Takes one queued event: a key press gives 1 and its key, anything else is handled.
static int take_event(int *character, int *code) {
    XEvent event;
    XNextEvent(x11.display, &event);
    if (event.type == KeyPress) return x11_translate_key(&event.xkey, character, code);
    x11_handle_window_event(&event);
    return 0;
}

static int x11_key_wait(int *code) {
    x11_text_update();
    for (;;) {
        if (interrupt_pending) {
            interrupt_pending = 0;  // Ctrl-C: the caller abandons what it waited for
            *code = key_escape;
            return 0;
        }
        if (!wait_for_event(-1)) continue;
        int character;
        if (take_event(&character, code)) return character;
    }
}

// Looking at the connection costs a system call: a running computation does it at
// most this often, which is still at once for a person.
static const double escape_check_interval = 0.01;
static double next_escape_check;

static KeyCode escape_keycode;  // looked up again when the keyboard mapping changes

static Bool is_escape_press(Display *, XEvent *event, XPointer) {
    return event->type == KeyPress && event->xkey.keycode == escape_keycode;
}

static Bool is_window_event(Display *, XEvent *event, XPointer) {
    return event->type != KeyPress && event->type != ButtonPress;
}

// Only an Escape is taken out of the queue: every other key typed during a computation
// stays there, in order, for whoever reads keys next (testkey, the next line).
static int x11_key_check_escape() {
    pending_key = 0;
    if (interrupt_pending) {
        interrupt_pending = 0;
        return key_escape;
    }
    double now = clock_seconds();
    if (now < next_escape_check) return 0;
    next_escape_check = now + escape_check_interval;
    x11_text_update();  // output of a long computation shows while it runs
    if (!XPending(x11.display)) return 0;
    XEvent event;
    if (XCheckIfEvent(x11.display, &event, is_escape_press, nullptr)) return key_escape;
    if (XCheckIfEvent(x11.display, &event, is_window_event, nullptr)) x11_handle_window_event(&event);
    return 0;
}

static int x11_key_poll() {
    if (int key = key_take_kept_or_interrupt()) return key;
    x11_text_update();
    if (!XPending(x11.display)) return 0;
    int character, code;
    if (!take_event(&character, &code)) return 0;
    return code ? code : character;
}

static void x11_graphics_flush() {
    x11_text_update();
    XSync(x11.display, False);  // the picture is on the screen when the builtin returns
}

// Tab during a wait: the other screen until the next key, then back.
static void show_other_screen_for_a_key() {
    int shown = text_screen_shown;
    if (shown) x11_show_graphics_screen();
    else x11_show_text_screen();
    int code;
    x11_key_wait(&code);
    if (shown) x11_show_text_screen();
    else x11_show_graphics_screen();
}

static void x11_wait_seconds(double seconds, int *key) {
    x11_graphics_flush();
    *key = 0;
    if (pending_key) {
        *key = pending_key;
        pending_key = 0;
        return;
    }
    double end = clock_seconds() + seconds;
    for (;;) {
        if (interrupt_pending) {
            interrupt_pending = 0;
            *key = key_escape;
            return;
        }
        double left = end - clock_seconds();
        if (!(left > 0)) return;  // also ends a wait for NaN seconds
        int timeout_ms = left > 3600 ? 3600000 : static_cast<int>(std::ceil(left * 1000));
        if (!wait_for_event(timeout_ms)) continue;
        int character, code;
        if (!take_event(&character, &code)) continue;
        if (code == key_switch_screen) {
            show_other_screen_for_a_key();
            continue;
        }
        *key = code ? code : character;
        return;
    }
}

static void x11_graphics_pixel_size(double *width, double *height) {
    *width = 1024.0 / x11.width;
    *height = 1024.0 / x11.height;
}

// Waits for a click; only Escape, the end of the session or a lost window stop it.
static void x11_mouse_click(double *x, double *y) {
    x11_graphics_flush();
    for (;;) {
        *x = *y = -1.0;
        if (interrupt_pending) {
            interrupt_pending = 0;
            return;
        }
        if (!wait_for_event(-1)) continue;
        XEvent event;
        XNextEvent(x11.display, &event);
        if (event.type == ButtonPress) {
            *x = std::trunc(1024.0 * event.xbutton.x / x11.width);
            *y = std::trunc(1024.0 * event.xbutton.y / x11.height);
            return;
        }
        if (event.type == KeyPress) {
            int character, code;
            if (x11_translate_key(&event.xkey, &character, &code) && code == key_escape) return;
        }
        if (event.type == DestroyNotify || event.type == ClientMessage) x11_handle_window_event(&event);
    }
}

void x11_keys_mapped() { escape_keycode = XKeysymToKeycode(x11.display, XK_Escape); }

static void x11_edit_begin() {}
static void x11_edit_end() {}
static int x11_key_input_ended() { return 0; }  // closing the window ends the program
static int x11_key_from_script() { return 0; }

const front_end_services x11_services = {
    x11_text_write,        x11_text_cursor_left,     x11_text_cursor_right,   x11_text_clear_eol,
    x11_text_cursor_hide,  x11_text_cursor_show,     x11_text_clear,          x11_edit_begin,
    x11_edit_end,          x11_show_text_screen,     x11_show_graphics_screen, x11_graphics_flush,
    x11_key_wait,          x11_key_check_escape,     x11_key_poll,            x11_wait_seconds,
    x11_key_input_ended,   x11_key_from_script,     x11_graphics_pixel_size,
    x11_mouse_click,
};
