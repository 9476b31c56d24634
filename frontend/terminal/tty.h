// frontend/terminal/tty.h — the terminal modes (raw while keys are read, cooked
// otherwise) and what the signal handlers need to put the terminal back.
#pragma once
#include <csignal>

extern int tty_interactive;      // standard input is a terminal
extern int tty_output_terminal;  // standard output is a terminal
extern volatile sig_atomic_t tty_cursor_hidden;  // shown again whenever we leave

// Both do nothing unless standard input is a terminal.
void tty_raw();
void tty_cooked();
int tty_is_raw();
// Takes over a window-size change that arrived since the last call.
void tty_apply_resize();
// Puts the terminal back as we found it; safe inside a signal handler.
void tty_leave();
