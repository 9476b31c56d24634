// tests/unit/test_control_find.cpp — the searches for else and endif that look
// ahead without moving agree with the searches that move, from every word of an if.
#include <cstring>
#include <string>
#include <vector>
#include "statement_fixture.h"
#include "session/control.h"
#include "session/session.h"
#include "session/udf.h"

class ControlFindTest : public StatementTest {
protected:
    // The command tokens of the stored body of f with the given code.
    std::vector<char *> words(int code) {
        std::vector<char *> found;
        header *udf = find_udf("f");
        if (!udf) return found;
        for (char *p = udf_body(udf); *p != token_end;) {
            if (*p == token_command) {
                int32_t row;
                memcpy(&row, p + 1, 4);
                if (command_table[row].code == code) found.push_back(p);
                p += 5;
            } else {
                p += *p == token_number ? 9 : 1;
            }
        }
        return found;
    }
};

// Each text defines f with ifs: nested, with elseif chains, over several lines,
// with blank lines between, and one whose endif is missing.
static const char *const texts[] = {
    "function f(x)\nif x<1; y=1; elseif x<2; y=2; else; y=3; endif;\nreturn y\nendfunction\n",
    "function f(x)\nif x>1\n  if x>2; y=1; else; y=2; endif\nelseif x==0\n\n  y=3\nelse\n  y=4\nendif\n"
    "return y\nendfunction\n",
    "function f(x)\nfor i=1 to 3; if i<x; if i>1; y=i; endif; elseif i==x; y=0; endif; end;\n"
    "return y\nendfunction\n",
    "function f(x)\nif x<1; y=1; else; if x<2; y=2;\nreturn y\nendfunction\n",
};

TEST_F(ControlFindTest, LookingAheadFindsWhereTheSearchesGo) {
    int compared = 0;
    for (const char *text : texts) {
        run(text);
        ASSERT_EQ(error, 0) << text << output();
        run_state = 1;
        for (int code : {code_if, code_elseif}) {
            for (char *word : words(code)) {
                // From just after the word, as the searches start after a condition
                // that failed; the condition itself holds no command token.
                char *to = nullptr, *line = nullptr;
                int result = -1;
                bool found = find_else_from(word + 5, &to, &line, &result);
                char *start_line = input_line;
                scan_pos = word + 5;
                udf_line = start_line;
                int moved = skip_to_else();
                EXPECT_EQ(found, error == 0) << text;
                if (found && !error) {
                    EXPECT_EQ(to, scan_pos) << text;
                    EXPECT_EQ(line ? line : start_line, udf_line) << text;
                    EXPECT_EQ(result, moved) << text;
                    compared++;
                }
                error = 0;
            }
        }
        for (int code : {code_else, code_elseif}) {
            for (char *word : words(code)) {
                char *to = nullptr, *line = nullptr;
                bool found = find_endif_from(word + 5, &to, &line);
                char *start_line = input_line;
                scan_pos = word + 5;
                udf_line = start_line;
                skip_to_endif();
                EXPECT_EQ(found, error == 0) << text;
                if (found && !error) {
                    EXPECT_EQ(to, scan_pos) << text;
                    EXPECT_EQ(line ? line : start_line, udf_line) << text;
                    compared++;
                }
                error = 0;
            }
        }
        run_state = 0;
        run("forget f\n");
    }
    EXPECT_EQ(compared, 15);  // every word of the texts whose search ends
}
