// tests/unit/test_options.cpp — the command line: option values, geometry and
// where the file names begin.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "frontend/options.h"

// Feeds word lists to parse_options as if they were the command line and checks the
// startup_options it fills in. The helper puts a program name in front, so first_file counts from
// 1 for the first real word. The tables cover geometry strings and memory sizes; the other tests
// cover defaults, option values and where parsing ends.
static int parse(std::vector<const char *> words, startup_options *o) {
    words.insert(words.begin(), "orven");
    return parse_options(static_cast<int>(words.size()), const_cast<char **>(words.data()), o);
}

TEST(Options, Defaults) {
    startup_options o;
    ASSERT_TRUE(parse({}, &o));
    EXPECT_EQ(o.memory_bytes, 1048576);
    EXPECT_STREQ(o.text_font, "6x13");
    EXPECT_STREQ(o.graphics_font, "6x13");
    EXPECT_STREQ(o.display_name, "");
    EXPECT_FALSE(o.size_given);
    EXPECT_FALSE(o.position_given);
    EXPECT_STREQ(o.color_names[0], "White");
    EXPECT_STREQ(o.color_names[15], "Navy");
    // With no words at all this equals the argument count, meaning there is no file.
    EXPECT_EQ(o.first_file, 1);
}

// A minus offset of 0 is stored as -1, because -0 could not be told from +0 in an int. A missing
// second offset gives y = 0, and a missing width or height is accepted but leaves size_given at 0,
// while a wrong separator fails the parse.
TEST(Options, Geometry) {
    struct {
        const char *word;
        int ok, size_given, width, height, position_given, x, y;
    } cases[] = {
        {"=600x400", 1, 1, 600, 400, 0, 0, 0},
        {"=600x400+10-0", 1, 1, 600, 400, 1, 10, -1},
        {"=600x400-0-0", 1, 1, 600, 400, 1, -1, -1},
        {"=600x400-20", 1, 1, 600, 400, 1, -20, 0},
        {"=100x50", 1, 1, 100, 50, 0, 0, 0},
        {"=600y400", 0, 0, 0, 0, 0, 0, 0},
        {"=x400", 1, 0, 0, 0, 0, 0, 0},
        {"=600x", 1, 0, 0, 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        startup_options o;
        EXPECT_EQ(parse({c.word}, &o), c.ok) << c.word;
        // After a failed parse the fields are not checked, so the zeros in that row are only
        // fillers.
        if (!c.ok) continue;
        EXPECT_EQ(o.size_given, c.size_given) << c.word;
        if (c.size_given) {
            EXPECT_EQ(o.width, c.width) << c.word;
            EXPECT_EQ(o.height, c.height) << c.word;
        }
        EXPECT_EQ(o.position_given, c.position_given) << c.word;
        EXPECT_EQ(o.x, c.x) << c.word;
        EXPECT_EQ(o.y, c.y) << c.word;
    }
    startup_options o;
    // Here the value stands in the next word and has no leading equals sign.
    ASSERT_TRUE(parse({"-geometry", "300x200+1+2", "file"}, &o));
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.y, 2);
    EXPECT_EQ(o.first_file, 3);
}

TEST(Options, ValuesInTheWordOrTheNext) {
    startup_options o;
    // Twelve words are consumed, so first_file is 13. A digit option names the colour slot to set,
    // here slot 7.
    ASSERT_TRUE(parse({"-fcourier", "-g", "fixed", "-s", "100", "-d", ":1", "-b", "-x", "-7", "Pink", "-t"}, &o));
    EXPECT_STREQ(o.text_font, "courier");
    EXPECT_STREQ(o.graphics_font, "fixed");
    EXPECT_EQ(o.memory_bytes, 102400);
    EXPECT_STREQ(o.display_name, ":1");
    EXPECT_TRUE(o.monochrome);
    EXPECT_TRUE(o.math_errors);
    EXPECT_TRUE(o.terminal);
    EXPECT_STREQ(o.color_names[7], "Pink");
    EXPECT_EQ(o.first_file, 13);
}

// The value counts units of 1024 bytes with a minimum of 64: 65 gives 66560, while 10, -5 and abc
// give 65536. 2097151 is the largest accepted, since 2097152 * 1024 is 2^31; beyond that the parse
// still succeeds and memory_bytes is -1.
TEST(Options, MemorySizes) {
    struct {
        const char *value;
        long bytes;
    } cases[] = {
        {"10", 65536}, {"64", 65536}, {"65", 66560}, {"2048", 2097152}, {"-5", 65536},
        {"abc", 65536}, {"2097151", 2097151L * 1024}, {"2097152", -1}, {"99999999999999999999", -1},
    };
    for (auto &c : cases) {
        startup_options o;
        ASSERT_TRUE(parse({"-s", c.value}, &o));
        EXPECT_EQ(o.memory_bytes, c.bytes) << c.value;
    }
}

TEST(Options, FirstPlainWordEndsTheOptions) {
    startup_options o;
    ASSERT_TRUE(parse({"-b", "myfile", "-b", "other"}, &o));
    EXPECT_EQ(o.first_file, 2);
    ASSERT_TRUE(parse({"-s"}, &o));  // a missing value changes nothing
    EXPECT_EQ(o.memory_bytes, 1048576);
    // Colour slots run from 0 to 15, so -16 is refused. The extra word makes sure that a missing
    // value is not the reason.
    for (const char *bad : {"-16", "-q", "-", "-99"}) EXPECT_FALSE(parse({bad, "Red"}, &o)) << bad;
}
