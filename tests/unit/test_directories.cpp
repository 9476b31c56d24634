// tests/unit/test_directories.cpp — changedir and searchfile in a directory tree
// made for the test.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "memory_fixture.h"
#include "session/general_builtins.h"

// Builds a small directory tree under /tmp, walks it with changedir and lists it with searchfile.
// SetUp remembers the starting directory and fills the tree; the tests reach the builtins through
// call and next_match, which both drop earlier stack entries by setting newram back to endlocal.
// The builtins keep the search between calls, so a search must be opened with a pattern before
// next_match can continue it.
class DirectoryTest : public MemoryTest {
protected:
    char start[PATH_MAX];
    std::string root;  // the test's directory, as the system names it

    void SetUp() override {
        MemoryTest::SetUp();
        ASSERT_TRUE(getcwd(start, sizeof start));
        char pattern[] = "/tmp/orven-dirs-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        char real[PATH_MAX];
        // realpath resolves symbolic links, so root can be compared with the directory that
        // changedir reports even where /tmp is itself a link.
        ASSERT_TRUE(realpath(pattern, real));
        root = real;
        ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);
        for (const char *name : {"a1.ov", "a2.ov", "b.txt", "sub/inner.ov"}) {
            FILE *f = fopen((root + "/" + name).c_str(), "w");
            ASSERT_TRUE(f);
            fclose(f);
        }
    }
    void TearDown() override {
        // Goes back first, so that later tests do not run inside a directory that is about to be
        // removed.
        EXPECT_EQ(chdir(start), 0);
        for (const char *name : {"a1.ov", "a2.ov", "b.txt", "sub/inner.ov"}) remove((root + "/" + name).c_str());
        // rmdir takes only empty directories, hence the order: files, then sub, then root.
        rmdir((root + "/sub").c_str());
        rmdir(root.c_str());
        MemoryTest::TearDown();
    }
    // The string result of a one-argument builtin on a string.
    std::string call(void (*builtin)(header *), const std::string &text) {
        newram = endlocal;
        header *first = push_string(text.c_str(), static_cast<long>(text.size()), "");
        builtin(first);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(first->type, T_STRING);
        return string_text(first);
    }
    std::string next_match() {
        newram = endlocal;
        // With no argument to overwrite, the result lands at newram, so its place is noted before
        // the call.
        header *result = entry(newram);
        builtin_searchfile0(nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(result->type, T_STRING);
        return string_text(result);
    }
    // Every name of a search: the first match, then the next ones up to "".
    std::set<std::string> all_matches(const std::string &pattern) {
        std::set<std::string> names;
        // insert reports false for a name already in the set, which is how a repeated match is
        // noticed.
        for (std::string name = call(builtin_searchfile1, pattern); !name.empty(); name = next_match())
            EXPECT_TRUE(names.insert(name).second) << name << " found twice";
        EXPECT_EQ(next_match(), "");  // the search stays at its end
        return names;
    }
};

TEST_F(DirectoryTest, ChangedirMovesAndReportsTheDirectory) {
    EXPECT_EQ(call(builtin_changedir, root), root);
    EXPECT_EQ(call(builtin_changedir, "sub"), root + "/sub");
    EXPECT_EQ(all_matches("*"), (std::set<std::string>{".", "..", "inner.ov"}));
    EXPECT_EQ(call(builtin_changedir, "missing"), root + "/sub");  // stays where it was
    EXPECT_EQ(call(builtin_changedir, ".."), root);
}

TEST_F(DirectoryTest, SearchfileFindsEveryMatchOnce) {
    call(builtin_changedir, root);
    EXPECT_EQ(all_matches("a*.ov"), (std::set<std::string>{"a1.ov", "a2.ov"}));
    EXPECT_EQ(all_matches("*.ov"), (std::set<std::string>{"a1.ov", "a2.ov"}));
    EXPECT_EQ(all_matches("?.txt"), (std::set<std::string>{"b.txt"}));
    EXPECT_EQ(all_matches(""), (std::set<std::string>{".", "..", "a1.ov", "a2.ov", "b.txt", "sub"}));
    EXPECT_EQ(all_matches("c*"), std::set<std::string>{});
}

TEST_F(DirectoryTest, ANewPatternStartsANewSearch) {
    call(builtin_changedir, root);
    std::string first = call(builtin_searchfile1, "a?.ov");
    EXPECT_EQ(call(builtin_searchfile1, "b*"), "b.txt");
    // One match of a?.ov was still unread when b* began; it must not turn up here.
    EXPECT_EQ(next_match(), "");
    // Directory order is up to the file system, so either name may come first.
    EXPECT_TRUE(first == "a1.ov" || first == "a2.ov") << first;
}
