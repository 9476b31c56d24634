// session/help.h — the help text, and the commands that show names, definitions,
// variables and raw bytes.
#pragma once

// Reads the help text file (from the working directory, else the data directory)
// once at start-up; without one there is simply no help text.
void load_help(const char *name);
// Prints the help text entry of the name, if there is one; 1 when there was.
int show_help_text(const char *name);
// 1 when some help text entry lists the name.
int has_help_text(const char *name);

void command_help();
void command_type();
void command_list();
void command_listvar();
void command_hexdump();
