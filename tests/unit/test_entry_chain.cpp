// tests/unit/test_entry_chain.cpp — the checker of the entry chain: sound chains of
// every kind pass, and each kind of damage is found with its reason; the bounded
// walks stop at a corrupt size with an error instead of reading on.
#include <cstring>
#include <string>
#include "core/entry_chain.h"
#include "statement_fixture.h"
#include "session/udf.h"

class EntryChainTest : public StatementTest {
protected:
    // The reason the area fails the check, or "" when it passes.
    std::string area_fault() {
        std::string why;
        if (check_memory_area(&why)) return "";
        return why.empty() ? "no reason given" : why;
    }
    std::string chain_fault(char *from, char *to, chain_contents contents) {
        std::string why;
        if (check_entry_chain(from, to, ramstart, ramend, contents, &why)) return "";
        return why.empty() ? "no reason given" : why;
    }
};

TEST_F(EntryChainTest, SoundAreaOfEveryKindPasses) {
    run("function f(a, b=[1,2], c=\"s\")\n## help line\nif a; return b; endif\nreturn c\nendfunction\n"
        "x=1; z=1+2i; v=~1,2~; m=[1,2;3,4]; cm=[1i,2]; im=[~1,2~,~3,4~]; s=\"text\"; e=[];\n"
        "s=\"a\"; y=f(1)\n");
    ASSERT_EQ(error, 0) << output();
    EXPECT_EQ(area_fault(), "");
    EXPECT_EQ(chain_fault(ramstart, udftop, chain_udfs), "");
    EXPECT_EQ(chain_fault(startlocal, endlocal, chain_values), "");
    EXPECT_NE(chain_fault(startlocal, endlocal, chain_udfs), "");  // values where udfs belong
    EXPECT_NE(chain_fault(ramstart, udftop, chain_values), "");    // a udf among values
    EXPECT_EQ(chain_fault(ramstart, endlocal, chain_any), "");
}

TEST_F(EntryChainTest, ViewsAndReferencesInsideTheAreaPass) {
    push_real(1, "x");
    header *m = push_matrix(2, 2, "m");
    endlocal = newram;
    push_reference_to(entry(ramstart));
    push_element(m, 3, "");
    EXPECT_EQ(area_fault(), "");
    header *r = push_reference(nullptr, "nosuch");
    EXPECT_EQ(area_fault(), "");
    int32_t outside = static_cast<int32_t>(ramend - ramstart);
    memcpy(r + 1, &outside, 4);
    EXPECT_NE(area_fault().find("outside the area"), std::string::npos) << area_fault();
    int32_t temporary = static_cast<int32_t>(reinterpret_cast<char *>(m) - ramstart) + 40 + 32;
    memcpy(r + 1, &temporary, 4);
    EXPECT_NE(area_fault(), "");
    newram = reinterpret_cast<char *>(r);
    header *view = entry(newram - 56);
    view_row_indices(view)[0] = 2;  // the matrix has rows 0 and 1
    EXPECT_NE(area_fault().find("row index"), std::string::npos) << area_fault();
}

TEST_F(EntryChainTest, EachKindOfDamageIsFound) {
    struct damage {
        const char *what;
        void (*apply)(header *h);
        const char *reason;
    } cases[] = {
        {"size 0", [](header *h) { h->size = 0; }, "no entry size"},
        {"unaligned", [](header *h) { h->size = 44; }, "no entry size"},
        {"past the bound", [](header *h) { h->size = 1 << 20; }, "past the end"},
        {"unknown type", [](header *h) { h->type = 77; }, "unknown type"},
        {"bad hash", [](header *h) { h->xor_hash ^= 1; }, "hash"},
        {"unterminated name", [](header *h) { memset(h->name, 'a', 16); }, "name not terminated"},
        {"matrix dims", [](header *h) { matrix_dims(h)->rows = 3; }, "does not match"},
        {"negative dims", [](header *h) { matrix_dims(h)->cols = -1; }, "negative"},
    };
    for (auto &c : cases) {
        memory_reset();
        push_real(1, "x");
        header *m = push_matrix(2, 2, "m");
        push_real(2, "y");
        endlocal = newram;
        ASSERT_EQ(area_fault(), "") << c.what;
        c.apply(m);
        std::string fault = area_fault();
        EXPECT_NE(fault.find(c.reason), std::string::npos) << c.what << ": " << fault;
        EXPECT_NE(fault.find("entry at 40"), std::string::npos) << c.what << ": " << fault;
    }
}

TEST_F(EntryChainTest, DamagedUdfsAreFound) {
    run("function f(a, b=2)\nreturn a+b\nendfunction\n");
    ASSERT_EQ(error, 0) << output();
    ASSERT_EQ(area_fault(), "");
    header *f = entry(ramstart);
    char *end = entry_end(f);
    // The end mark overwritten: the body runs on to the end of the entry.
    char *mark = end - 1;
    while (*mark == 0) mark--;
    ASSERT_EQ(*mark, token_end);
    *mark = 'x';
    EXPECT_NE(area_fault().find("end mark"), std::string::npos) << area_fault();
    *mark = token_end;
    ASSERT_EQ(area_fault(), "");
    udf_parameter *b = next_parameter(udf_first_parameter(f));
    b->hash ^= 4;
    EXPECT_NE(area_fault().find("parameter hash"), std::string::npos) << area_fault();
    b->hash ^= 4;
    parameter_default(b)->size = 4000;
    EXPECT_NE(area_fault().find("default"), std::string::npos) << area_fault();
    parameter_default(b)->size = 40;
    int32_t body = 4;
    memcpy(reinterpret_cast<char *>(f) + udf_body_offset_at, &body, 4);
    EXPECT_NE(area_fault().find("body offset"), std::string::npos) << area_fault();
}

TEST_F(EntryChainTest, BoundsOutOfOrderAreFound) {
    push_real(1, "x");
    endlocal = newram;
    newram = endlocal - 8;
    EXPECT_NE(area_fault().find("out of order"), std::string::npos);
    newram = endlocal;
    EXPECT_EQ(area_fault(), "");
}

// A corrupt size in a region of variables ends the lookup with an error, not with
// a read beyond the region or a walk that never ends.
TEST_F(EntryChainTest, LookupStopsAtCorruptSize) {
    push_real(1, "x");
    header *y = push_real(2, "y");
    push_real(3, "z");
    endlocal = newram;
    y->size = 0;
    EXPECT_EQ(find_variable("z"), nullptr);
    EXPECT_EQ(error, 9);
    EXPECT_EQ(output(), "Corrupt entry chain!\n");
    error = 0;
    y->size = 1 << 20;
    EXPECT_EQ(find_variable("z"), nullptr);
    EXPECT_EQ(error, 9);
    error = 0;
    y->size = 40;
    EXPECT_NE(find_variable("z"), nullptr);
    EXPECT_EQ(error, 0);
}

// An image of the area in a buffer of its own (as a stored workspace is read
// before it is put in place): offsets are read against the buffer's start.
TEST_F(EntryChainTest, ImageInABufferIsCheckedAgainstItsOwnBase) {
    run("function f(a, b=2)\nreturn a+b\nendfunction\nx=[1,2,3]; s=\"t\";\n");
    ASSERT_EQ(error, 0) << output();
    push_reference_to(find_variable("x"));
    std::string image(ramstart, newram);
    const char *base = image.data(), *end = base + image.size();
    const char *udfs_end = base + (udftop - ramstart);
    std::string why;
    EXPECT_TRUE(check_entry_chain(base, udfs_end, base, end, chain_udfs, &why)) << why;
    EXPECT_TRUE(check_entry_chain(udfs_end, end, base, end, chain_values, &why)) << why;
    // The reference's target offset past the image.
    int32_t past = static_cast<int32_t>(image.size());
    image.replace(image.size() - 8, 4, reinterpret_cast<const char *>(&past), 4);
    base = image.data();
    end = base + image.size();
    EXPECT_FALSE(check_entry_chain(base + (udftop - ramstart), end, base, end, chain_values, &why));
    EXPECT_NE(why.find("outside the area"), std::string::npos) << why;
    // A chain cut inside an entry.
    EXPECT_FALSE(check_entry_chain(base, end - 8, base, end, chain_any, &why));
    EXPECT_NE(why.find("past the end"), std::string::npos) << why;
}
