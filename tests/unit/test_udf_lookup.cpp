// tests/unit/test_udf_lookup.cpp — the lookups of udf names kept for places in udf
// text: what they give must always be what a walk of the udf area gives.
#include <string>
#include "statement_fixture.h"
#include "session/udf.h"

class UdfLookupTest : public StatementTest {};

TEST_F(UdfLookupTest, PlacesInUdfTextFollowEveryChangeOfTheUdfArea) {
    run("function f(x)\nreturn g(x)\nendfunction\nfunction g(x)\nreturn x\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    const char *place = udf_body(find_udf("f"));
    header *g = find_udf("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(find_udf_at(place, "g", 1), g);
    EXPECT_EQ(udf_lookup_slot(place).text, place);  // kept for the next call from there
    EXPECT_EQ(find_udf_at(place, "g", 1), g);
    // A name that is no udf is kept as such, until the udf area changes.
    EXPECT_EQ(find_udf_at(place + 1, "h", 1), nullptr);
    run("function h()\nreturn 1\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    place = udf_body(find_udf("f"));
    EXPECT_EQ(find_udf_at(place + 1, "h", 1), find_udf("h"));
    EXPECT_NE(find_udf("h"), nullptr);
    // Removed and defined anew: the place gives what the area holds now.
    EXPECT_EQ(find_udf_at(place, "g", 1), find_udf("g"));
    remove_udf("g");
    place = udf_body(find_udf("f"));
    EXPECT_EQ(find_udf_at(place, "g", 1), nullptr);
    run("function g(a, b)\nreturn a+b\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    place = udf_body(find_udf("f"));
    EXPECT_EQ(find_udf_at(place, "g", 1), find_udf("g"));
    EXPECT_NE(find_udf("g"), nullptr);
}

TEST_F(UdfLookupTest, TextOutsideTheUdfAreaIsNeverKept) {
    run("function g(x)\nreturn x\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    char text[] = "g(1)";
    udf_lookup_slot(text) = {nullptr, 0, nullptr, 0};
    EXPECT_EQ(find_udf_at(text, "g", 1), find_udf("g"));
    EXPECT_EQ(udf_lookup_slot(text).text, nullptr);
    // The same text pointer kept by mistake would never be read either.
    udf_lookup_slot(text) = {text, udf_text_version, nullptr, 1};
    EXPECT_EQ(find_udf_at(text, "g", 1), find_udf("g"));
}

TEST_F(UdfLookupTest, AnEmptiedAreaForgetsEveryPlace) {
    // Each definition goes in front of the earlier ones.
    run("function g(x)\nreturn x\nendfunction\nfunction f(x)\nreturn g(x)\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    const char *place = udf_body(find_udf("f"));
    ASSERT_NE(find_udf_at(place, "g", 1), nullptr);
    memory_reset();
    run("function f(x)\nreturn g(x)\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    // f lies where it lay, the same place in the same text, but there is no udf g.
    ASSERT_EQ(udf_body(find_udf("f")), place);
    EXPECT_EQ(find_udf_at(place, "g", 1), nullptr);
}
