// tests/unit/test_string_input.cpp — the end of a string being evaluated: no next
// line, also inside a udf, while a udf body called from the string goes on.
#include <cstring>
#include "memory_fixture.h"

class StringInputTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // Two stored lines and the end mark stand in for the text of a udf.
        static const char body[] = "a\0b\0\1";
        memcpy(ramstart, body, sizeof body);
        udftop = startlocal = endlocal = newram = ramstart + 8;
        run_state = 0;
        string_input = 0;
        load_file = nullptr;
    }
    void TearDown() override {
        run_state = 0;
        string_input = 0;
        memory_reset();
        MemoryTest::TearDown();
    }
};

TEST_F(StringInputTest, AStringHasNoNextLineAtCommandLevelOrInAUdf) {
    for (int state : {0, 1}) {
        error = 0;
        run_state = state;
        string_input = 1;
        header *s = push_string("[1,", 3, "");
        scan_pos = string_text(s) + 3;
        next_line();
        EXPECT_EQ(error, 2300) << state;
        EXPECT_EQ(scan_pos, string_text(s) + 3) << state;
        EXPECT_EQ(run_state, state);
        EXPECT_EQ(output(), "Input ended in string!\n");
    }
}

TEST_F(StringInputTest, AUdfBodyCalledFromAStringGoesOn) {
    run_state = 1;
    string_input = 1;
    scan_pos = ramstart;  // the line "a"
    next_line();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(scan_pos, ramstart + 2);
    EXPECT_EQ(udf_line, ramstart + 2);
    next_line();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(run_state, 0);  // the body ran off its end
}
