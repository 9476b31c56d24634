// tests/unit/test_completion.cpp — the names offered for completion: builtins, then
// udfs in the order of the udf area, then commands; only names longer than the
// prefix; at most 16.
#include <string>
#include <vector>
#include "memory_fixture.h"
#include "session/builtins.h"
#include "session/completion.h"
#include "session/udf.h"

class CompletionTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        static bool sorted = false;
        if (!sorted) {
            sort_commands();
            sort_builtins();
        }
        sorted = true;
    }
    std::vector<std::string> candidates(const char *prefix) {
        char list[max_completions][completion_size];
        int n = collect_completions(prefix, list);
        return std::vector<std::string>(list, list + n);
    }
    // Empty udfs of these names, the first at the front of the udf area (where the
    // newest definition goes).
    void udf_area(const std::vector<std::string> &names) {
        for (const std::string &name : names) {
            push_udf(name.c_str());
            ASSERT_EQ(error, 0);
        }
        udftop = startlocal = endlocal = newram;
    }
};

TEST_F(CompletionTest, BuiltinsThenUdfsThenCommands) {
    udf_area({"outlier", "outcome"});
    // Each builtin name once, though some have several rows (max, args).
    std::vector<std::string> expected;
    for (int i = 0; i < builtin_count; i++) {
        std::string name = builtin_table[i].name;
        if (name.rfind("ou", 0) == 0 && name.size() > 2 && (i == 0 || name != builtin_table[i - 1].name))
            expected.push_back(name.substr(2));
    }
    expected.insert(expected.end(), {"tlier", "tcome", "tput"});
    EXPECT_EQ(candidates("ou"), expected);
    int max_rows = 0;
    for (const std::string &c : candidates("ma")) max_rows += c == "x";
    EXPECT_EQ(max_rows, 1);
}

TEST_F(CompletionTest, OnlyNamesLongerThanThePrefix) {
    udf_area({"sinus"});
    EXPECT_EQ(candidates("sinus"), std::vector<std::string>{});
    EXPECT_EQ(candidates("sinu"), std::vector<std::string>{"s"});
    EXPECT_EQ(candidates("zzzz"), std::vector<std::string>{});
}

TEST_F(CompletionTest, AtMostSixteen) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; i++) names.push_back("qq" + std::to_string(i));
    udf_area(names);
    std::vector<std::string> found = candidates("qq");
    ASSERT_EQ(found.size(), 16u);
    EXPECT_EQ(found[0], "0");
    EXPECT_EQ(found[15], "15");
}
