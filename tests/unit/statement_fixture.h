// tests/unit/statement_fixture.h — a fresh memory area with the command and builtin
// tables sorted, and statements run from a text as a loaded file would run them.
#pragma once
#include <cstdio>
#include <string>
#include "memory_fixture.h"
#include "session/builtins.h"
#include "session/udf.h"

class StatementTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        run_state = 0;
        string_input = 0;
        notebook_mode = 0;
        call_depth = 0;
        defining = 0;
        static bool sorted = false;
        if (!sorted) {
            sort_commands();
            sort_builtins();
        }
        sorted = true;
    }
    void TearDown() override {
        if (load_file) fclose(load_file);
        load_file = nullptr;
        MemoryTest::TearDown();
    }
    // The text as the file being loaded, read line by line from here on.
    void load_text(const std::string &text) {
        load_file = tmpfile();
        fwrite(text.data(), 1, text.size(), load_file);
        rewind(load_file);
    }
    // Runs the statements of text as a loaded file would.
    void run(const std::string &text) {
        load_text(text);
        input_line[0] = 0;
        scan_pos = input_line;
        while (load_file && !error) do_statement();
    }
};
