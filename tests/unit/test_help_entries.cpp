// tests/unit/test_help_entries.cpp — the shipped help text: every builtin and every
// command has an entry, and the file's entries are read as the format says.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "session/builtins.h"
#include "session/help.h"
#include "session/session.h"

TEST(HelpEntries, EveryBuiltinAndCommandHasAnEntry) {
    load_help(ORVEN_HELP_FILE);
    ASSERT_TRUE(has_help_text("help")) << "no help text read from " << ORVEN_HELP_FILE;
    sort_builtins();
    for (int i = 0; i < builtin_count; i++)
        EXPECT_TRUE(has_help_text(builtin_table[i].name)) << "builtin " << builtin_table[i].name << " has no help";
    for (int i = 0; i < command_count; i++)
        EXPECT_TRUE(has_help_text(command_table[i].name)) << "command " << command_table[i].name << " has no help";
}

TEST(HelpEntries, FileFormat) {
    char name[] = "/tmp/orven_help_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    FILE *file = fdopen(fd, "w");
    // Text before the first "!" and between "#" and the next "!" is not part of any entry.
    fputs("!nothere\n#\nintro\n!sin,cos\nline one\n#\n!tan\r\ncarriage returns\r\n#\r\n", file);
    fputs(("!long\n" + std::string(3000, 'x') + "\n#\n").c_str(), file);
    fputs("!after\nx", file);
    fclose(file);
    load_help(name);
    remove(name);
    EXPECT_TRUE(has_help_text("sin"));
    EXPECT_TRUE(has_help_text("cos"));
    EXPECT_TRUE(has_help_text("tan"));    // a file written with CR LF line ends
    EXPECT_TRUE(has_help_text("long"));
    EXPECT_TRUE(has_help_text("after"));  // the last entry may end with the file, without a line feed
    EXPECT_FALSE(has_help_text("si"));
    EXPECT_FALSE(has_help_text("sin,cos"));
    EXPECT_FALSE(has_help_text("intro"));
}
