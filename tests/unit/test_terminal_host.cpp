// tests/unit/test_terminal_host.cpp — the host services, the shadow of the edited line,
// and the terminal front end in batch mode (standard input and output not terminals).
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "frontend/frontend.h"
#include "frontend/terminal/edit_shadow.h"

namespace {

// A fresh directory that the test works in; the old working directory comes back after.
struct scratch_dir {
    char path[64];
    char previous[4096];
};

void enter_scratch(scratch_dir *dir, const std::vector<std::string> &files) {
    ASSERT_NE(getcwd(dir->previous, sizeof dir->previous), nullptr);
    strcpy(dir->path, "/tmp/orven_dir_XXXXXX");
    ASSERT_NE(mkdtemp(dir->path), nullptr);
    ASSERT_EQ(chdir(dir->path), 0);
    for (const std::string &name : files) {
        FILE *file = fopen(name.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fclose(file);
    }
}

void leave_scratch(scratch_dir *dir, const std::vector<std::string> &files) {
    for (const std::string &name : files) unlink(name.c_str());
    ASSERT_EQ(chdir(dir->previous), 0);
    rmdir(dir->path);
}

std::vector<std::string> all_matches(const char *pattern) {
    std::vector<std::string> names;
    for (const char *name = dir_match_next(pattern); name; name = dir_match_next(nullptr)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TerminalHost, DirMatchNext) {
    const std::vector<std::string> files = {"abc", "aXc", "ABC", "ac", "abcd", "x.ov", "y.ov", "x.ovn"};
    scratch_dir dir;
    enter_scratch(&dir, files);
    struct match_case {
        const char *pattern;
        std::vector<std::string> expected;
    };
    const match_case cases[] = {
        {"", {".", "..", "ABC", "aXc", "abc", "abcd", "ac", "x.ov", "x.ovn", "y.ov"}},
        {"*", {".", "..", "ABC", "aXc", "abc", "abcd", "ac", "x.ov", "x.ovn", "y.ov"}},
        {"a?c", {"aXc", "abc"}},
        {"*.ov", {"x.ov", "y.ov"}},
        {"*.ov*", {"x.ov", "x.ovn", "y.ov"}},
        {"A*", {"ABC"}},
        {"abc", {"abc"}},
        {"*c", {"aXc", "abc", "ac"}},
        {"a*c*", {"aXc", "abc", "abcd", "ac"}},
        {"??", {"..", "ac"}},
        {"nothing*", {}},
    };
    for (const match_case &c : cases) EXPECT_EQ(all_matches(c.pattern), c.expected) << "pattern " << c.pattern;

    EXPECT_EQ(dir_match_next(nullptr), nullptr);  // the exhausted scan stays closed
    ASSERT_NE(dir_match_next("abc"), nullptr);
    ASSERT_STREQ(dir_match_next("y.ov"), "y.ov");  // a new pattern starts a new scan
    leave_scratch(&dir, files);
}

TEST(TerminalHost, ChangeDirectory) {
    scratch_dir dir;
    enter_scratch(&dir, {});
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);

    EXPECT_STREQ(change_directory("no such directory"), here);  // failure: still where we were
    ASSERT_EQ(mkdir("sub", 0700), 0);
    std::string sub = std::string(here) + "/sub";
    EXPECT_EQ(change_directory("sub"), sub);
    EXPECT_STREQ(change_directory(".."), here);

    // A working directory longer than the answer can hold: the argument comes back.
    std::string deep = "sub";
    while (deep.size() < 300) {
        deep += "/" + std::string(60, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    EXPECT_EQ(change_directory(deep.c_str()), deep.c_str());
    ASSERT_EQ(chdir(here), 0);
    while (deep != "sub") {
        rmdir(deep.c_str());
        deep.erase(deep.rfind('/'));
    }
    rmdir("sub");
    leave_scratch(&dir, {});
}

TEST(TerminalHost, RunProgram) {
    struct run_case {
        const char *program;
        const char *arguments;
        bool succeeds;
    };
    const run_case cases[] = {
        {"/bin/true", "", true},
        {"/bin/false", "", false},
        {"true", "", true},  // found through PATH
        {"orven-no-such-program", "", false},
        {"test", "a = a", true},
        {"test", "  a \t=\t\ta  ", true},  // runs of blanks and tabs make no empty words
        {"test", "a = b", false},
        {"test", "", false},
    };
    for (const run_case &c : cases) {
        int result = run_program(c.program, c.arguments);
        if (c.succeeds) EXPECT_EQ(result, 0) << c.program << " " << c.arguments;
        else EXPECT_NE(result, 0) << c.program << " " << c.arguments;
    }
}

TEST(TerminalHost, MemoryShrinkAndColours) {
    EXPECT_EQ(memory_shrink(0), 0);
    EXPECT_EQ(memory_shrink(1), 1);
    EXPECT_EQ(memory_shrink(1 << 20), 1);
    EXPECT_EQ(color_count, 16);
    struct colour_case {
        int color, selector;
        double expected;
    };
    const colour_case cases[] = {
        {0, 0, 1.0},          {0, 2, 1.0},          {1, 1, 0.0},
        {2, 0, 100 / 255.0},  {10, 1, 80 / 255.0},  {13, 2, 140 / 255.0},
        {15, 1, 190 / 255.0}, {16, 0, 0.0},         {99, 0, 0.0},  // beyond the colours: colour 1
        {-1, 0, 0.0},         {7, 3, 0.0},          {7, -1, 0.0},
    };
    for (const colour_case &c : cases)
        EXPECT_DOUBLE_EQ(color_component(c.color, c.selector), c.expected) << c.color << "," << c.selector;
}

// Edit scripts: letters are written, '<' and '>' move the cursor, '|' clears to the end.
std::string run_shadow(const char *script) {
    edit_shadow shadow;
    shadow_reset(&shadow);
    for (const char *p = script; *p; p++) {
        if (*p == '<') shadow_left(&shadow);
        else if (*p == '>') shadow_right(&shadow);
        else if (*p == '|') shadow_clear_eol(&shadow);
        else shadow_put(&shadow, *p);
    }
    return std::string(shadow.text, shadow.length);
}

TEST(TerminalShadow, EditedLine) {
    struct shadow_case {
        const char *script, *line;
    };
    const shadow_case cases[] = {
        {"1+1", "1+1"},
        {"abc<<X", "aXc"},         // writes overwrite
        {"ab<Xb<", "aXb"},         // the editor's insertion: rewrite the rest, move back
        {"abc<<<|z", "z"},         // clear to end of line truncates
        {"abc<|", "ab"},
        {"<<a", "a"},              // left stops at the line start
        {"ab>>c", "ab  c"},        // moved past the end: blanks in between
        {"ab>>", "ab"},            // moving alone adds nothing
        {"a\tb", "a\tb"},          // no tab expansion
        {"", ""},
    };
    for (const shadow_case &c : cases) EXPECT_EQ(run_shadow(c.script), c.line) << c.script;
}

TEST(TerminalShadow, LongLineStaysInBounds) {
    std::string script(shadow_size + 10, 'x');
    EXPECT_EQ(run_shadow(script.c_str()), std::string(shadow_size, 'x'));
}

// Runs the front end with standard output sent to a file and returns what it wrote.
std::string capture_output(void (*action)()) {
    fflush(stdout);
    FILE *file = tmpfile();
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    text_write("\n");  // column 0 for every case
    action();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    rewind(file);
    for (int c; (c = fgetc(file)) != EOF;) text += static_cast<char>(c);
    fclose(file);
    return text.substr(1);
}

// One prompted line, edited the way the line editor does it.
void edit_plain() {
    text_write(">");
    edit_begin();
    text_write("1");
    text_write("+1");
    edit_end();
    text_write("\n");
}

void edit_with_keys() {
    text_write(">");
    edit_begin();
    text_write("ac");
    text_cursor_left();   // insert b before c: rewrite the rest and move back
    text_cursor_hide();
    text_write("bc");
    text_cursor_left();
    text_cursor_show();
    text_cursor_right();
    edit_end();
    text_write("\n");
}

void edit_cleared() {
    text_write(">");
    edit_begin();
    text_write("wrong");
    for (int i = 0; i < 5; i++) text_cursor_left();
    text_clear_eol();
    text_write("x=2");
    edit_end();
    text_write("\n");
}

void tabs_outside_editing() { text_write("a\tb\nabcd\tx\n\tz\n"); }

void column_after_edit() {
    text_write(">");
    edit_begin();
    text_write("ab");
    edit_end();
    text_write("\tz\n");  // from column 3 to column 4
}

void newline_while_editing() {
    text_write(">");
    edit_begin();
    text_write("ab\ncd");
    edit_end();
    text_write("\n");
}

void clear_in_batch() {
    text_write("a");
    text_clear();
    text_cursor_left();
    text_clear_eol();
    text_write("b\n");
}

TEST(TerminalBatchScreen, Transcript) {
    struct transcript_case {
        const char *name;
        void (*action)();
        const char *expected;
    };
    const transcript_case cases[] = {
        {"plain line", edit_plain, ">1+1\n"},
        {"editing keys", edit_with_keys, ">abc\n"},
        {"cleared line", edit_cleared, ">x=2\n"},
        {"tabs", tabs_outside_editing, "a   b\nabcd    x\n    z\n"},
        {"column after edit", column_after_edit, ">ab z\n"},
        {"newline while editing", newline_while_editing, ">ab\ncd\n"},
        {"no screen control", clear_in_batch, "ab\n"},
    };
    for (const transcript_case &c : cases) EXPECT_EQ(capture_output(c.action), c.expected) << c.name;
}

// Standard input is a script here; this is the only test that reads it, since the end
// of input is final for the whole process.
TEST(TerminalBatchKeys, ScriptKeysAndEndOfInput) {
    FILE *script = tmpfile();
    fputs("ab\r\n\x1b[A\tc", script);
    fflush(script);
    rewind(script);
    int saved = dup(STDIN_FILENO);
    dup2(fileno(script), STDIN_FILENO);

    EXPECT_EQ(key_check_escape(), 0);  // neither looks at the script
    EXPECT_EQ(key_poll(), 0);
    int key = -1;
    wait_seconds(100, &key);  // returns at once
    EXPECT_EQ(key, 0);

    struct expected_key {
        int character, code;
    };
    const expected_key expected[] = {
        {'a', key_none}, {'b', key_none}, {0, key_enter},     {0, key_history_back},
        {0, key_switch_screen}, {'c', key_none}, {0, key_enter},  // the last line still ends
        {0, key_escape}, {0, key_escape},
    };
    for (const expected_key &e : expected) {
        int code = -1;
        EXPECT_EQ(key_wait(&code), e.character);
        EXPECT_EQ(code, e.code);
        EXPECT_EQ(key_input_ended(), code == key_escape ? 1 : 0);
    }

    dup2(saved, STDIN_FILENO);
    close(saved);
    fclose(script);
}

TEST(TerminalBatchKeys, InterruptAndPendingKey) {
    interrupt_pending = 1;
    EXPECT_EQ(key_check_escape(), key_escape);
    EXPECT_EQ(key_check_escape(), 0);  // exactly once

    interrupt_pending = 1;
    EXPECT_EQ(key_poll(), key_escape);
    EXPECT_EQ(interrupt_pending, 0);

    pending_key = 'q';
    EXPECT_EQ(key_poll(), 'q');
    EXPECT_EQ(key_poll(), 0);

    pending_key = 'q';
    EXPECT_EQ(key_check_escape(), 0);  // a second look for Escape discards the kept key
    EXPECT_EQ(key_poll(), 0);

    pending_key = key_f1;
    int key = -1;
    wait_seconds(5, &key);
    EXPECT_EQ(key, key_f1);
    EXPECT_EQ(pending_key, 0);
}

// A script on standard input gives no keyboard to look at while a loop runs, but
// an interruption must still stop it and a kept key must still be dropped.
TEST(TerminalBatchKeys, EscapeLookWithoutLiveKeyboard) {
    int saved_live = keyboard_live;
    keyboard_live = 0;
    interrupt_pending = 0;
    pending_key = 0;
    EXPECT_EQ(key_check_escape(), 0);

    interrupt_pending = 1;
    EXPECT_EQ(key_check_escape(), key_escape);
    EXPECT_EQ(interrupt_pending, 0);
    EXPECT_EQ(key_check_escape(), 0);

    pending_key = 'q';
    EXPECT_EQ(key_check_escape(), 0);
    EXPECT_EQ(pending_key, 0);
    keyboard_live = saved_live;
}

}  // namespace
