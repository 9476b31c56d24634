// tests/unit/test_session_input.cpp — name scanning, file lines, notebooks,
// blank skipping, the command table and the rebuilding of stored udf lines.
#include <cstring>
#include <string>
#include "frontend/frontend.h"
#include "statement_fixture.h"

// Drives the scanner, file reader, command lookup and error display through the globals they
// share, chiefly scan_pos, error, run_state, udf_line and the captured output. The tests place
// text, set those globals, call one function and check where scan_pos and error ended up. A
// nonzero run_state selects stored udf text, in which numbers and commands are binary tokens.
class SessionTest : public StatementTest {
protected:
    // Copies into input_line instead of pointing at the argument, because the error context tests
    // pass positions as offsets into input_line. The text must fit in input_line_size bytes with
    // its closing zero.
    void scan(const char *text) {
        strcpy(input_line, text);
        scan_pos = input_line;
    }
};

TEST_F(SessionTest, ScanNameLimits) {
    // Filling all 15 usable bytes already counts as too long, so 14 characters is the longest
    // accepted name. An underscore is taken only at the front, and a missing closing quote ends
    // the name at the end of the text without an error.
    struct {
        const char *text;
        const char *name;
        int code;
        const char *rest;
    } cases[] = {
        {"abcdefghijklmn+1", "abcdefghijklmn", 0, "+1"},  // 14 characters
        {"abcdefghijklmnop", "abcdefghijklmno", 11, "p"},  // 15 copied: too long
        {"x1y2 z", "x1y2", 0, " z"},
        {"_a", "_a", 0, ""},
        {"a_b", "a", 0, "_b"},
        {"\"quoted name\";", "quoted name", 0, ";"},
        {"\"unterminated", "unterminated", 0, ""},
        {"1abc", "", 11, "1abc"},
    };
    for (auto &c : cases) {
        error = 0;
        scan(c.text);
        char name[16];
        scan_name(name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_EQ(error, c.code) << c.text;
        EXPECT_STREQ(scan_pos, c.rest) << c.text;
    }
    // The messages of all cases are collected here, so this also shows that only the two cases
    // with code 11 printed anything.
    std::string messages = output();
    EXPECT_EQ(messages, "Name too long!\nName expected at:\n1abc<EOL>\n");
}

TEST_F(SessionTest, LongNamesInQuotesStopAtTheLimit) {
    scan("\"abcdefghijklmnopq\"");
    char name[16];
    scan_name(name, sizeof name);
    EXPECT_EQ(error, 11);
    EXPECT_EQ(strlen(name), 15u);
}

TEST_F(SessionTest, FileLinesDropControlCharactersAndEndWithTheEndMark) {
    // The carriage return and the byte 1 are dropped, while the tab stays. The escape \x01 ends
    // before the "o" only because that is not a hex digit.
    load_text("first\r\nsec\x01ond\tx\nlast without feed");
    char line[input_line_size];
    read_file_line(line);
    EXPECT_STREQ(line, "first");
    read_file_line(line);
    EXPECT_STREQ(line, "second\tx");
    read_file_line(line);
    EXPECT_STREQ(line, "last without feed");
    // A last line without a feed is still delivered with the file open; only the read after it
    // gives the end mark and clears load_file.
    ASSERT_NE(load_file, nullptr);
    read_file_line(line);
    EXPECT_EQ(line[0], token_end);
    EXPECT_EQ(line[1], 0);
    EXPECT_EQ(load_file, nullptr);
}

TEST_F(SessionTest, FileLineOfMoreThan1023CharactersIsTooLong) {
    load_text(std::string(1023, 'a') + "\n" + std::string(1024, 'b') + "\n");
    char line[input_line_size];
    read_file_line(line);
    EXPECT_EQ(strlen(line), 1023u);
    EXPECT_EQ(error, 0);
    read_file_line(line);
    EXPECT_EQ(error, 50);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(output(), "Line too long!\n");
}

TEST_F(SessionTest, NotebookLinesAreShownExecutedOrSkipped) {
    notebook_mode = 1;
    prompt_on = 0;
    // A "%" line is shown but not returned, ">" and "$" lines are shown and returned with the mark
    // turned into a blank, and other lines are passed over silently. The second read therefore
    // skips "stored output" to reach y=2.
    load_text("% a comment\n>x=1\nstored output\n$y=2\n");
    char line[input_line_size];
    read_file_line(line);
    EXPECT_STREQ(line, " x=1");
    read_file_line(line);
    EXPECT_STREQ(line, " y=2");
    read_file_line(line);
    EXPECT_EQ(line[0], token_end);
    EXPECT_EQ(output(), "% a comment\n>x=1\n$y=2\n");
    prompt_on = 1;
}

TEST_F(SessionTest, SkipBlanksFollowsContinuationsAtCommandLevelOnly) {
    load_text("  next line\n");
    scan(" \t.. the rest is ignored");
    skip_blanks();
    EXPECT_STREQ(scan_pos, "next line");

    // Inside a udf the two dots are left for the caller, and no line is fetched from the file.
    run_state = 1;
    char udf_text[] = "  ..x";
    scan_pos = udf_text;
    skip_blanks();
    EXPECT_STREQ(scan_pos, "..x");
}

TEST_F(SessionTest, InputEndedInString) {
    // With input coming from a string there is no further line to fetch, so next_line reports the
    // error and leaves scan_pos in place.
    string_input = 1;
    char text[] = "";
    scan_pos = text;
    next_line();
    EXPECT_EQ(error, 2300);
    EXPECT_EQ(scan_pos, text);
    EXPECT_EQ(output(), "Input ended in string!\n");
}

TEST_F(SessionTest, NextLineInsideAUdfStepsOverTokens) {
    // "x=<number 0.0>" with a zero byte inside the token, then "y", then the end mark.
    char text[32] = {'x', '='};
    // The token sits at 2 and its double at 3 to 10, so the zero ending the line is at 11 and the
    // next line starts at 12. Stopping at the first zero byte would end the line at 3.
    text[2] = token_number;
    memset(text + 3, 0, 8);
    text[11] = 0;
    text[12] = 'y';
    text[13] = 0;
    text[14] = token_end;
    run_state = 1;
    scan_pos = text;
    next_line();
    EXPECT_EQ(scan_pos, text + 12);
    EXPECT_EQ(udf_line, text + 12);
    EXPECT_EQ(run_state, 1);
    // Reaching the end mark is what takes run_state back to 0.
    next_line();
    EXPECT_EQ(*scan_pos, token_end);
    EXPECT_EQ(run_state, 0);
}

TEST_F(SessionTest, CommandTableIsSortedAsStoredTextExpects) {
    // Stored command tokens hold a row number of this table, so inserting or moving a name changes
    // what existing tokens refer to.
    const char *names[command_count] = {
        "break", "cd", "clear", "clg", "cls", "comment", "comments", "dir", "do", "dump", "else",
        "elseif", "end", "endif", "exec", "for", "forget", "function", "global", "help", "hexdump",
        "hold", "if", "list", "listvar", "load", "loop", "memorydump", "meta", "notebook", "output",
        "path", "postscript", "prompt", "quit", "remove", "repeat", "return", "shg", "trace", "type",
        "useglobal"};
    for (int i = 0; i < command_count; i++) {
        EXPECT_STREQ(command_table[i].name, names[i]);
        EXPECT_EQ(command_index(names[i]), i);
    }
    EXPECT_EQ(command_table[34].code, 2);   // quit
    EXPECT_EQ(command_table[37].code, 7);   // return
    EXPECT_EQ(command_index("ends"), -1);
    EXPECT_EQ(command_index("Quit"), -1);
}

TEST_F(SessionTest, CommandWordsEndAtTheFirstNonLetter) {
    // A separator right after the command is consumed with it, but another character such as "1"
    // stays. When the whole word is no command, scan_pos returns to its start.
    struct {
        const char *text;
        int found;
        const char *rest;
    } cases[] = {
        {"quit", 1, ""},
        {"quit;x", 1, "x"},
        {"quit,x", 1, "x"},
        {"quit1", 1, "1"},
        {"quits", 0, "quits"},
        {"quitquitquitquit", 0, "quitquitquitquit"},
        {"ends", 0, "ends"},
        {"x=1", 0, "x=1"},
    };
    for (auto &c : cases) {
        scan(c.text);
        quit_flag = 0;
        error = 0;
        EXPECT_EQ(find_command(), c.found) << c.text;
        EXPECT_EQ(quit_flag, c.found) << c.text;
        EXPECT_STREQ(scan_pos, c.rest) << c.text;
    }
    quit_flag = 0;
}

TEST_F(SessionTest, CommandTokensInStoredText) {
    char text[8] = {token_command};
    int32_t row = command_index("quit");
    // The row follows the token as four raw bytes, copied with memcpy because text + 1 need not be
    // aligned for an int32_t.
    memcpy(text + 1, &row, 4);
    text[5] = 0;
    run_state = 1;
    scan_pos = text;
    EXPECT_EQ(find_command(), 1);
    EXPECT_EQ(quit_flag, 1);
    EXPECT_EQ(command_code, 2);
    quit_flag = 0;

    scan_pos = const_cast<char *>("quit");
    EXPECT_EQ(find_command(), 0);  // inside a udf every command is a token

    // Row 99 lies past the end of the table: the token still counts as a command, so the result is
    // 1, but error is set.
    row = 99;
    memcpy(text + 1, &row, 4);
    scan_pos = text;
    EXPECT_EQ(find_command(), 1);
    EXPECT_EQ(error, 1);
    output();
}

TEST_F(SessionTest, StoredUdfLinesInSourceForm) {
    char text[64];
    int n = 0;
    text[n++] = 'x';
    text[n++] = '=';
    text[n++] = token_number;
    double x = 0.25;
    memcpy(text + n, &x, 8);
    n += 8;
    text[n++] = ';';
    text[n++] = token_command;
    int32_t row = command_index("return");
    memcpy(text + n, &row, 4);
    n += 4;
    text[n++] = ' ';
    text[n++] = 'x';
    text[n++] = 0;
    text[n++] = 'y';
    text[n++] = 0;
    char buffer[1024];
    // The returned pointer is just past the zero that ends the stored line, which lets a caller
    // walk a udf line by line.
    const char *next = udf_line_source(text, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "x=0.25;return x");
    EXPECT_STREQ(next, "y");
    const char *after = print_udf_line(next);
    EXPECT_EQ(after, next + 2);
    EXPECT_EQ(output(), "y\n");

    // Six bytes hold five characters and the closing zero, so the text is cut after "x=0.2".
    char small[6];
    udf_line_source(text, small, sizeof small);
    EXPECT_STREQ(small, "x=0.2");
}

TEST_F(SessionTest, ErrorContextShowsTheLineAndACaret) {
    // With 20 columns the caret keeps its place up to offset 17; from 18, two short of the width,
    // it goes to the first column.
    text_columns = 20;
    struct {
        const char *line;
        int offset;
        const char *shown;
    } cases[] = {
        {"x=1; y=x+; z=3", 9, "error in:\nx=1; y=x+; z=3\n         ^\n"},
        {"abc", 0, "error in:\nabc\n^\n"},
        {"01234567890123456789012", 18, "error in:\n01234567890123456789012\n^\n"},
        {"01234567890123456789012", 17, "error in:\n01234567890123456789012\n                 ^\n"},
    };
    for (auto &c : cases) {
        error = 1;
        error_shown = 0;
        scan(c.line);
        print_error_context(input_line + c.offset);
        EXPECT_EQ(output(), c.shown) << c.line;
        print_error_context(input_line);  // shown once per statement
        EXPECT_EQ(output(), "");
    }
    text_columns = 70;
}

TEST_F(SessionTest, OutputPaddedRightJustifiesCollectedPieces) {
    // Widths of 0 and below only collect; a positive width prints the pieces together. "12", ".5"
    // and "e" make five characters, so width 8 puts three blanks in front. Text longer than the
    // width is printed whole.
    output_padded(0, "%d", 12);
    output_padded(-1, ".%d", 5);
    output_padded(8, "e");
    EXPECT_EQ(output(), "   12.5e");
    output_padded(0, "%s", "toolong");
    output_padded(3, "%s", "");
    EXPECT_EQ(output(), "toolong");
    output_suppressed = 1;
    output_padded(0, "x");
    output_padded(4, "%s", "");
    output_format("%s", "hidden");
    output_suppressed = 0;
    EXPECT_EQ(output(), "");
}

TEST_F(SessionTest, ErrorContextInsideAUdfShowsTheStoredLine) {
    char text[16] = {'y', '=', token_number};
    double x = 3;
    memcpy(text + 3, &x, 8);
    text[11] = '+';
    text[12] = 0;
    run_state = 1;
    udf_line = text;
    error = 1;
    error_shown = 0;
    // The number token is turned back into "3" for display, and no caret line is printed.
    print_error_context(text + 11);
    EXPECT_EQ(output(), "Error in :\ny=3+\n\n");
    run_state = 0;
    error_shown = 0;
    print_error_context(text + 11);  // a string being evaluated at command level: nothing
    EXPECT_EQ(output(), "");
}

TEST_F(SessionTest, DumpFileWriteErrorClosesItAndReports) {
    // The capture stream is kept because the failed write sets dump_file to null, and output()
    // needs it again afterwards.
    FILE *capture = dump_file;
    // /dev/full opens normally but fails writes as if the disk were full.
    dump_file = fopen("/dev/full", "w");
    ASSERT_NE(dump_file, nullptr);
    output_text("lost\n");
    EXPECT_EQ(dump_file, nullptr);
    EXPECT_EQ(error, 200);
    dump_file = capture;
    output_text("after\n");
    EXPECT_EQ(output(), "after\n");
}

TEST_F(SessionTest, ErrorContextOfAFullLineIsNotCut) {
    // This is the longest line input_line can hold; the heading comes on top of it, so a buffer
    // sized for the line alone would cut the message.
    std::string line(input_line_size - 1, 'q');
    scan(line.c_str());
    error = 1;
    error_shown = 0;
    print_error_context(input_line);
    EXPECT_EQ(output(), "error in:\n" + line + "\n^\n");
}
