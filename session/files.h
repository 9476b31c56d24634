// session/files.h — the commands on files, notebooks, directories and programs, and
// the opening of files the way they find them.
#pragma once
#include <cstdio>

// Opens a file for reading; null also for a directory, which would read as empty.
FILE *open_for_reading(const char *name);
// A file shipped with the program: in the working directory first, then in the
// data directory of the installation or of the build.
FILE *open_shipped_file(const char *name);

void command_load();
void command_notebook();
void command_comment();
void command_dump();
void command_path();
void command_cd();
void command_dir();
void command_remove();
void command_exec();
