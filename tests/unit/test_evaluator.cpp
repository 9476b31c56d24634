// tests/unit/test_evaluator.cpp — the evaluator's own work on the stack: literals,
// matrix literals, argument lists and the evaluator's errors.
#include <cstring>
#include <string>
#include <vector>
#include "core/evaluator.h"
#include "memory_fixture.h"

// Fixture that feeds text straight to the evaluator. The scan runs over input_line from scan_pos,
// and values come back as headers in the shared stack area, so a header returned by evaluate() is
// good until the next call, which resets that area and builds its own values there.
class EvaluatorTest : public MemoryTest {
protected:
    // Evaluates text as one expression; returns its first value.
    header *evaluate(const char *text, bool plain = true) {
        error = 0;
        memory_reset();
        strcpy(input_line, text);
        scan_pos = input_line;
        run_state = 0;
        return plain ? parse_values() : parse_expression();
    }
    // elements(h) yields the numbers row by row, with real and imaginary part side by side for a
    // complex matrix: [1,2i] reads 1, 0, 0, 2. A failed ASSERT_EQ here leaves this helper but not
    // the test that called it, so later lines of that test still run.
    void expect_matrix(header *h, int type, int rows, int cols, std::vector<double> values) {
        ASSERT_EQ(error, 0) << output();
        EXPECT_EQ(h->type, type);
        EXPECT_EQ(matrix_dims(h)->rows, rows);
        EXPECT_EQ(matrix_dims(h)->cols, cols);
        EXPECT_EQ(elements(h), values);
        // The matrix has to be the topmost entry: were an element's temporary entry still above
        // it, newram would lie past its end.
        EXPECT_EQ(newram, entry_end(h));
    }
};

TEST_F(EvaluatorTest, NumbersAndStrings) {
    header *h = evaluate("1e3i");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h->type, T_COMPLEX);
    EXPECT_EQ(real_data(h)[0], 0);
    EXPECT_EQ(real_data(h)[1], 1000);
    h = evaluate(".5");
    EXPECT_EQ(h->type, T_REAL);
    EXPECT_EQ(*real_data(h), 0.5);
    // Hexadecimal is not part of the language: 0x10 is 0 and then the name x10.
    h = evaluate("0x10");
    EXPECT_EQ(*real_data(h), 0);
    EXPECT_STREQ(scan_pos, "x10");
    h = evaluate("\"a'b\"");
    EXPECT_EQ(h->type, T_STRING);
    EXPECT_STREQ(string_text(h), "a'b");
    h = evaluate("''it's''");
    EXPECT_STREQ(string_text(h), "it's");
    EXPECT_EQ(*scan_pos, 0);
}

TEST_F(EvaluatorTest, PrescannedNumberOfStoredText) {
    char text[16] = {token_number};
    double x = 2.5;
    // Stored text carries the number as its eight raw bytes behind the token byte, at an odd
    // offset, so it is copied bytewise. The i in text[9] follows them and makes the value
    // imaginary.
    memcpy(text + 1, &x, 8);
    text[9] = 'i';
    // Eleven bytes are the token, the double, the i and a closing zero. The double 2.5 contains
    // zero bytes, so strcpy(), and with it evaluate(), would cut the text short.
    memcpy(input_line, text, 11);
    scan_pos = input_line;
    header *h = parse_values();
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h->type, T_COMPLEX);
    EXPECT_EQ(real_data(h)[1], 2.5);
}

TEST_F(EvaluatorTest, UndefinedNameIsAnUnboundReference) {
    header *h = evaluate("nothing", false);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h->type, T_REFERENCE);
    EXPECT_STREQ(h->name, "nothing");
    EXPECT_EQ(reference_target(h), nullptr);
}

TEST_F(EvaluatorTest, MatrixLiteralsPadWidenAndConvert) {
    // A short row is filled with zeros on the right, whichever row it is: [1,2;3] gets a 0 after
    // the 3, and in [1;2,3] the first row is widened to 1, 0 once the second proves longer.
    expect_matrix(evaluate("[1,2;3]"), T_MATRIX, 2, 2, {1, 2, 3, 0});
    expect_matrix(evaluate("[1;2,3]"), T_MATRIX, 2, 2, {1, 0, 2, 3});
    expect_matrix(evaluate("[1 2 3]"), T_MATRIX, 1, 3, {1, 2, 3});
    // A blank separates elements, but not before a minus sign, so 1 -2 is one difference, -1.
    expect_matrix(evaluate("[1 -2]", false), T_MATRIX, 1, 1, {-1});
    expect_matrix(evaluate("[]"), T_MATRIX, 0, 0, {});
    expect_matrix(evaluate("[;;]"), T_MATRIX, 0, 0, {});
    expect_matrix(evaluate("[1,2i]"), T_CMATRIX, 1, 2, {1, 0, 0, 2});
    expect_matrix(evaluate("[1,2;3,4i]"), T_CMATRIX, 2, 2, {1, 0, 2, 0, 3, 0, 0, 4});
    expect_matrix(evaluate("[[1,2],[3,4,5]]"), T_MATRIX, 1, 5, {1, 2, 3, 4, 5});
    expect_matrix(evaluate("[1i,[2,3]]"), T_CMATRIX, 1, 3, {0, 1, 2, 0, 3, 0});
    // A real row appended to a complex literal widens element by element; a long
    // row checks that the copy never overwrites elements it has still to read.
    expect_matrix(evaluate("[1i,[1,2,3,4,5,6,7,8,9]]"), T_CMATRIX, 1, 10,
                  {0, 1, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0});
    expect_matrix(evaluate("[1,2,3;4,5,6,7i]"), T_CMATRIX, 2, 4,
                  {1, 0, 2, 0, 3, 0, 0, 0, 4, 0, 5, 0, 6, 0, 0, 7});
}

// Nested matrices are accepted as elements when they have one row: [1;2] has two and [] has none,
// so both give error 16. The wrong closing bracket sets an error without printing anything.
TEST_F(EvaluatorTest, MatrixLiteralErrors) {
    struct {
        const char *text;
        int code;
        const char *message;
    } cases[] = {
        {"[\"a\"]", -1, "Illegal vector!\n"},
        {"[[1;2]]", 16, "Illegal matrix element\n"},
        {"[[],1]", 16, "Illegal matrix element\n"},
        {"[1,2)", 1, ""},
    };
    for (auto &c : cases) {
        error = 0;
        memory_reset();
        evaluate(c.text);
        EXPECT_EQ(error, c.code) << c.text;
        EXPECT_EQ(output(), c.message) << c.text;
    }
}

TEST_F(EvaluatorTest, MatrixLiteralsStopAtTheEndOfTheArea) {
    // Room for the first row of ten and one more element, not for a second full row.
    leave_free(40 + 150);
    // Beyond the 40 bytes, 150 hold the first ten doubles, 80 bytes, but not the 160 that two full
    // rows take. The second row has just one element, so it is the padding to ten columns that
    // runs out and reports 18.
    evaluate("[1,1,1,1,1,1,1,1,1,1;1]");
    EXPECT_EQ(error, 18);
    EXPECT_EQ(output(), "Memory overflow!\n");
    // A literal that runs out of room while its elements are pushed.
    leave_free(40 + 8 * 20);
    std::string text = "[";
    for (int i = 0; i < 100; i++) text += "1,";
    text += "1]";
    evaluate(text.c_str());
    EXPECT_EQ(error, 2);
    EXPECT_EQ(output(), "Stack overflow!\n");
    EXPECT_LE(newram, ramend);
}

// The count covers positional arguments: an omitted one counts, as in 1,,3 with 3, while a
// trailing comma adds none and y=2 is left out. The second result is the number of arguments
// before a semicolon, 0 without one.
TEST_F(EvaluatorTest, ArgumentListsCountOmittedNamedAndSemicolon) {
    struct {
        const char *text;
        int count, before_semicolon;
    } cases[] = {
        {"1,,3)", 3, 0}, {"1,2,)", 2, 0}, {")", 0, 0}, {"1;2]", 2, 1}, {"1,y=2)", 1, 0},
    };
    for (auto &c : cases) {
        memory_reset();
        strcpy(input_line, c.text);
        scan_pos = input_line;
        int semicolon = -1;
        int n = parse_arguments(&semicolon);
        ASSERT_EQ(error, 0) << c.text << output();
        EXPECT_EQ(n, c.count) << c.text;
        EXPECT_EQ(semicolon, c.before_semicolon) << c.text;
        EXPECT_EQ(copy_submatrices, 0);
    }
    memory_reset();
    strcpy(input_line, "1,,y=3)");
    scan_pos = input_line;
    int semicolon;
    parse_arguments(&semicolon);
    header *omitted = next_entry(entry(ramstart));
    EXPECT_EQ(omitted->type, T_REFERENCE);
    EXPECT_STREQ(omitted->name, "");
    header *named = next_entry(omitted);
    EXPECT_EQ(named->type, T_REAL);
    EXPECT_STREQ(named->name, "y");
    EXPECT_EQ(named->xor_hash, name_hash("y"));
}

TEST_F(EvaluatorTest, ArgumentListErrors) {
    std::string nineteen = "1", twenty;
    for (int i = 2; i <= 19; i++) nineteen += "," + std::to_string(i);
    // The longer list is extended before nineteen receives its bracket; in the other order it
    // would read 19),20). The pair marks the limit: 19 arguments pass and 20 give error 56.
    twenty = nineteen + ",20)";
    nineteen += ")";
    struct {
        std::string text;
        int code;
        const char *message;
    } cases[] = {
        {nineteen, 0, ""},
        {twenty, 56, "To many arguments!\n"},
        {"y=1,2)", 2700, "Illegal parameter after named parameter!\n"},
        {"1 2)", 19, "Error in arguments!\n"},
    };
    for (auto &c : cases) {
        error = 0;
        memory_reset();
        copy_submatrices = 0;
        strcpy(input_line, c.text.c_str());
        scan_pos = input_line;
        int semicolon;
        parse_arguments(&semicolon);
        EXPECT_EQ(error, c.code) << c.text;
        EXPECT_EQ(output(), c.message) << c.text;
        EXPECT_EQ(copy_submatrices, 0) << c.text;
    }
}

TEST_F(EvaluatorTest, PrimaryErrors) {
    // The string is built by length because its five zero bytes would end a C string; the memcpy()
    // below keeps them for the same reason and takes the final zero along.
    const std::string command_token(std::string(1, token_command) + std::string(5, '\0'));
    struct {
        std::string text;
        int code;
        const char *message;
    } cases[] = {
        {"\"abc", 1, "\" missing\n"},
        {"''abc'", 1, "'' missing\n"},
        {"(1", 5, "Closing bracket ) missing!\n"},
        {"{1,2", 104, "Error in {}!\n"},
        {"x{1", 1010, "} missing!\n"},
        {"q[1]", 24, "q no variable!\n"},
        {"_nosuch(1)", 1, "_nosuch no function or variable, or wrong argument number!\n"},
        {"nosuch(1)", 24, "nosuch no function or variable, or wrong argument number!\n"},
        {"~1", 1, ""},
        {"~1,2", 1, ""},
        {")", 1, ""},
        {"", 1, ""},
        {command_token, 4000, "Command name used as variable!\n"},
    };
    for (auto &c : cases) {
        error = 0;
        memory_reset();
        memcpy(input_line, c.text.data(), c.text.size() + 1);
        scan_pos = input_line;
        parse_expression();
        EXPECT_EQ(error, c.code) << c.text;
        EXPECT_EQ(output(), c.message) << c.text;
    }
}

TEST_F(EvaluatorTest, BracedListsKeepEveryValue) {
    header *h = evaluate("{1,\"two\",[3,4]}");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h->type, T_REAL);
    header *second = next_entry(h);
    EXPECT_EQ(second->type, T_STRING);
    header *third = next_entry(second);
    EXPECT_EQ(third->type, T_MATRIX);
    EXPECT_EQ(next_entry(third), nullptr);
}

TEST_F(EvaluatorTest, DeepNestingEndsWithAnErrorAndTheEvaluatorGoesOn) {
    const int depth = 100000;
    struct {
        std::string open, middle, close;
    } cases[] = {
        {"(", "1", ")"},
        {"-", "1", ""},
        {"~", "1", "~"},
        // These hold a value on the stack at every level, so the area may run out
        // before the machine stack does; either way the evaluation ends cleanly.
        {"2^", "2", ""},
        {"[", "1", "]"},
    };
    for (auto &c : cases) {
        std::string text;
        for (int i = 0; i < depth; i++) text += c.open;
        text += c.middle;
        for (int i = 0; i < depth && !c.close.empty(); i++) text += c.close;
        error = 0;
        memory_reset();
        // The text is scanned in place in the string, since it runs to as many as 200001
        // characters; evaluate(), which copies into input_line, is not used.
        scan_pos = &text[0];
        parse_expression();
        std::string message = output();
        if (c.open == "2^" || c.open == "[") {
            EXPECT_TRUE((error == 106 && message == "Expression too deeply nested!\n") ||
                        (error == 2 && message == "Stack overflow!\n"))
                << c.open << ": " << error << " " << message;
        } else {
            EXPECT_EQ(error, 106) << c.open;
            EXPECT_EQ(message, "Expression too deeply nested!\n") << c.open;
        }
        // The counter must come back to 0 even when an error cuts through the nested levels.
        EXPECT_EQ(copy_submatrices, 0) << c.open;
    }
    // A nesting depth left over from the failures would show here, where a single bracket has to
    // work again.
    header *h = evaluate("[7]");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(elements(h), std::vector<double>{7});
}
