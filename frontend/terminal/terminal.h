// frontend/terminal/terminal.h — opening and closing the terminal front end, for the
// entry point.
#pragma once

// Call once, after the memory area exists: finds out whether standard input and output
// are terminals, sets text_columns (the terminal width, or 80 for a file or pipe) and
// installs the interrupt handler and the handlers that restore the terminal.
void terminal_open();
// Restores the terminal's own settings, shows the cursor and flushes the output. Runs
// by itself at normal exit; calling it earlier does no harm.
void terminal_close();
// Forgets everything read from standard input so far, and that it ended: the next
// key comes from whatever standard input is now (the fuzz target puts each input
// there in turn).
void terminal_input_restart();
