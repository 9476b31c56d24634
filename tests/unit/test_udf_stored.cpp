// tests/unit/test_udf_stored.cpp — the stored form of a function definition, byte
// for byte: parameter records, defaults, help lines, tokens and their alignment.
#include <cstring>
#include <string>
#include <vector>
#include "statement_fixture.h"
#include "session/udf.h"

// Runs small scripts that define functions, then inspects the bytes between ramstart and udftop
// where the definitions end up. One test builds the whole expected image by hand and compares it
// offset by offset; the others check the smallest definition, a redefinition, and input that ends
// too early. Error state is checked before stored memory is read on the successful paths.
class UdfStoredTest : public StatementTest {};

// Little-endian fields appended to an expected byte image.
static void put32(std::vector<unsigned char> &b, int32_t v) {
    // Going through uint32_t keeps the shifts free of sign extension; 184 becomes b8 00 00 00.
    for (int i = 0; i < 4; i++) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
}
static void put_double(std::vector<unsigned char> &b, double x) {
    unsigned char bytes[8];
    memcpy(bytes, &x, 8);
    b.insert(b.end(), bytes, bytes + 8);
}
static void put_name(std::vector<unsigned char> &b, const char *name) {
    // Zero filling makes the bytes after a short name part of the comparison. The name must fit in
    // 16 bytes.
    unsigned char field[16] = {0};
    memcpy(field, name, strlen(name));
    b.insert(b.end(), field, field + 16);
}
static void put_text(std::vector<unsigned char> &b, const char *text) { b.insert(b.end(), text, text + strlen(text)); }

TEST_F(UdfStoredTest, DefinitionIsStoredByteForByte) {
    run("function f(a,b=2)\n## help\nx=1e3; if a; return x2; endif\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    std::vector<unsigned char> want;
    put32(want, 184);  // 178 bytes rounded up to a multiple of 8
    put_name(want, "f");
    put32(want, 'f');
    put32(want, T_UDF);
    put32(want, 0);
    put32(want, 136);  // body offset
    put32(want, 2);    // parameters
    // A zero flag means no default, so the record is just flag, name and hash: 24 bytes, 40 to 63.
    put32(want, 0);
    put_name(want, "a");
    put32(want, 'a');
    // Flag 1 announces a complete 40-byte variable after the record's 24 bytes, at offsets 88 to
    // 127.
    put32(want, 1);
    put_name(want, "b");
    put32(want, 'b');
    put32(want, 40);  // the default, a real named after its parameter
    put_name(want, "b");
    put32(want, 'b');
    put32(want, T_REAL);
    put32(want, 0);
    put_double(want, 2);
    put_text(want, "## help");
    want.push_back(0);
    ASSERT_EQ(want.size(), 136u);
    // Every token byte lands at an odd offset; a blank comes first where it would not.
    put_text(want, "x= ");
    // "x=" fills 136 and 137, so a blank at 138 moves the token to 139 and its double to 140.
    want.push_back(token_number);
    put_double(want, 1000);
    put_text(want, ";  ");
    want.push_back(token_command);
    put32(want, command_index("if"));
    put_text(want, " a;  ");
    want.push_back(token_command);
    put32(want, command_index("return"));
    put_text(want, " x2; ");
    want.push_back(token_command);  // at 171 already odd
    put32(want, command_index("endif"));
    want.push_back(0);
    want.push_back(token_end);
    ASSERT_EQ(want.size(), 178u);
    // The six bytes after token_end must be zero as well.
    want.resize(184, 0);
    // Must hold before 184 bytes are copied from ramstart.
    ASSERT_EQ(udftop - ramstart, 184);
    std::vector<unsigned char> got(ramstart, ramstart + 184);
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(got[i], want[i]) << "offset " << i;

    char line[1024];
    udf_line_source(udf_body(entry(ramstart)), line, sizeof line);
    // Alignment blanks show up in the listing, hence two spaces before "if" but one before
    // "endif".
    EXPECT_STREQ(line, "x= 1000;  if a;  return x2; endif");
}

TEST_F(UdfStoredTest, EmptyBodyIsOneEmptyLine) {
    run("function e\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    header *udf = entry(ramstart);
    // 40 header bytes plus the two body bytes make 42, rounded up to 48.
    EXPECT_EQ(udf->size, 48);
    EXPECT_EQ(udf_body_offset(udf), 40);
    EXPECT_EQ(udf_param_count(udf), 0);
    EXPECT_EQ(udf_body(udf)[0], 0);
    EXPECT_EQ(udf_body(udf)[1], token_end);
}

TEST_F(UdfStoredTest, RedefinitionReplacesAndMovesVariables) {
    run("x=5;\nfunction g(p)\nreturn p\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    long first_size = entry(ramstart)->size;
    // Variables start right behind the definitions, so a definition that changes size shifts x.
    EXPECT_EQ(startlocal - ramstart, first_size);
    header *x = find_variable("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(*real_data(x), 5);
    run("function g(p, q)\nreturn p+q\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    EXPECT_EQ(udftop - ramstart, entry(ramstart)->size);  // the old g is gone
    EXPECT_EQ(udf_param_count(entry(ramstart)), 2);
    // Looked up again because the earlier pointer may no longer match where x lives.
    x = find_variable("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(*real_data(x), 5);
}

TEST_F(UdfStoredTest, FileEndingInsideDefinition) {
    run("function h(a)\nreturn a\n");
    EXPECT_EQ(error, 2200);
    EXPECT_NE(output().find("End of file reached in function definition!"), std::string::npos);
    EXPECT_EQ(find_udf("h"), nullptr);
    EXPECT_EQ(defining, 0);
    // The partial definition leaves no bytes behind.
    EXPECT_EQ(udftop, ramstart);
}
