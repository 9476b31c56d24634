// tests/unit/test_memory_layout.cpp — byte layouts of entries, sizes and the
// capacity edge of the memory area.
#include <cstddef>
#include <cstring>
#include "memory_fixture.h"

// Checks the byte layout of entries in the memory area and how pushes behave when room runs out.
// int_at and double_at read raw fields at fixed byte offsets from an entry's start, so a layout
// change shows up even if the accessor functions change along with it. The constructors append at
// newram, and the tests compare sizes, addresses and the bounds ramstart, newram and ramend after
// each push. Overflow tests first cut the free room with leave_free, then look at error, the
// returned T_ERROR entry and newram. The last test closes gaps by moving results down over older
// entries.
static int32_t int_at(const void *entry_start, int offset) {
    int32_t v;
    memcpy(&v, static_cast<const char *>(entry_start) + offset, 4);
    return v;
}

static double double_at(const void *entry_start, int offset) {
    double v;
    memcpy(&v, static_cast<const char *>(entry_start) + offset, 8);
    return v;
}

TEST_F(MemoryTest, HeaderFieldsSitAtTheirStoredOffsets) {
    EXPECT_EQ(offsetof(header, size), 0u);
    EXPECT_EQ(offsetof(header, name), 4u);
    EXPECT_EQ(offsetof(header, xor_hash), 20u);
    EXPECT_EQ(offsetof(header, type), 24u);
    EXPECT_EQ(offsetof(header, flags), 28u);

    // The 32-byte header plus one 8-byte double gives 40. The hash XORs the name's characters:
    // 0x61 ^ 0x62 ^ 0x63 = 0x60.
    header *x = push_real(2.5, "abc");
    EXPECT_EQ(int_at(x, 0), 40);
    EXPECT_STREQ(reinterpret_cast<char *>(x) + 4, "abc");
    EXPECT_EQ(int_at(x, 20), 'a' ^ 'b' ^ 'c');
    EXPECT_EQ(int_at(x, 24), T_REAL);
    EXPECT_EQ(int_at(x, 28), 0);
    EXPECT_EQ(double_at(x, 32), 2.5);
    EXPECT_EQ(newram, ramstart + 40);
}

TEST_F(MemoryTest, NameHashTakesCharactersAsSigned) {
    EXPECT_EQ(name_hash(""), 0);
    EXPECT_EQ(name_hash("x"), 'x');
    // As a signed char 0xe9 is -23, so its sign bits survive the XOR with 'a' and the hash is
    // -120. Taken as unsigned, it would be 136, and stored hashes would no longer match.
    const char high[] = {'a', static_cast<char>(0xe9), 0};
    EXPECT_EQ(name_hash(high), 'a' ^ static_cast<int32_t>(static_cast<signed char>(0xe9)));
    EXPECT_LT(name_hash(high), 0);
}

TEST_F(MemoryTest, EntrySizesOfEveryConstructor) {
    // Braced initialisers run left to right, so the entries lie in memory in table order, which
    // the loop below relies on. A string whose text and terminator end on a multiple of 8 still
    // gets 8 more bytes: 7 characters give 32 + 8 = 40, stored as 48, while 6 characters fit in
    // 40.
    struct {
        header *entry;
        int size;
        int type;
    } cases[] = {
        {push_real(1, ""), 40, T_REAL},
        {push_complex(1, 2, ""), 48, T_COMPLEX},
        {push_interval(1, 2, ""), 48, T_INTERVAL},
        {push_matrix(2, 3, ""), 40 + 8 * 6, T_MATRIX},
        {push_cmatrix(2, 3, ""), 40 + 16 * 6, T_CMATRIX},
        {push_imatrix(2, 3, ""), 40 + 16 * 6, T_IMATRIX},
        {push_matrix(0, 5, ""), 40, T_MATRIX},
        {push_string("", 0, ""), 40, T_STRING},
        {push_string("abcdef", 6, ""), 40, T_STRING},
        {push_string("abcdefg", 7, ""), 48, T_STRING},
        {push_string("abcdefghijklmno", 15, ""), 56, T_STRING},
        {push_reference(nullptr, "r"), 40, T_REFERENCE},
        {push_marker(1), 40, T_MARKER},
        {push_udf("f"), 48, T_UDF},
    };
    char *expected_start = ramstart;
    for (auto &c : cases) {
        EXPECT_EQ(reinterpret_cast<char *>(c.entry), expected_start);
        EXPECT_EQ(c.entry->size, c.size);
        EXPECT_EQ(c.entry->type, c.type);
        expected_start += c.size;
    }
    EXPECT_EQ(newram, expected_start);
    EXPECT_EQ(error, 0);
}

TEST_F(MemoryTest, DataLayouts) {
    header *m = push_matrix(2, 3, "m");
    EXPECT_EQ(int_at(m, 32), 3);  // columns first
    EXPECT_EQ(int_at(m, 36), 2);
    EXPECT_EQ(reinterpret_cast<char *>(matrix_elements(m)), reinterpret_cast<char *>(m) + 40);

    header *s = push_string("hello", 5, "");
    EXPECT_STREQ(reinterpret_cast<char *>(s) + 32, "hello");
    EXPECT_EQ(s->name[0], 0);
    EXPECT_EQ(s->xor_hash, 0);

    header *u = push_udf("f");
    // The int at offset 32 holds 36, the offset of the byte right behind it, and that byte is zero
    // in a fresh udf.
    EXPECT_EQ(int_at(u, 32), 36);
    EXPECT_EQ(reinterpret_cast<char *>(u)[36], 0);

    header *c = push_complex(3, -4, "");
    EXPECT_EQ(double_at(c, 32), 3);
    EXPECT_EQ(double_at(c, 40), -4);
}

TEST_F(MemoryTest, ReferencesHoldOffsetsFromTheStartOfTheArea) {
    push_real(0, "first");
    header *target = push_real(1, "second");
    header *r = push_reference(target, "r");
    EXPECT_EQ(int_at(r, 32), 40);
    EXPECT_EQ(reference_target(r), target);
    header *none = push_reference(nullptr, "");
    EXPECT_EQ(reference_target(none), nullptr);
    // Offset 0 is a real target, the first entry, so a null reference has to be stored as
    // something other than 0.
    header *at_start = push_reference(entry(ramstart), "");
    EXPECT_EQ(int_at(at_start, 32), 0);
    EXPECT_EQ(reference_target(at_start), entry(ramstart));
}

TEST_F(MemoryTest, PushEndingExactlyAtTheEndSucceedsAndTheNextFails) {
    leave_free(100 + 4);  // room for a 104-byte matrix entry: 40 + 8*8
    header *m = push_matrix(1, 8, "");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(m->size, 104);
    EXPECT_EQ(newram, ramend);

    // Even with no byte left, a push must return a readable entry, because callers look at its
    // type. newram stays where it was.
    header *failed = push_real(1, "");
    EXPECT_EQ(error, 2);
    EXPECT_EQ(output(), "Stack overflow!\n");
    EXPECT_EQ(newram, ramend);
    EXPECT_EQ(failed->type, T_ERROR);
    EXPECT_EQ(failed->size, 4);
}

TEST_F(MemoryTest, OverflowWritesNothingPastTheArea) {
    push_real(0, "");
    leave_free(8);
    char guard[64];
    // Reads 64 bytes beyond ramend, so the fixture's buffer must extend at least that far. The 8
    // free bytes cannot hold a 32-byte header, which would spill into this guard.
    memcpy(guard, ramend, sizeof guard);
    header *h = push_string("abc", 3, "");
    EXPECT_EQ(error, 2);
    EXPECT_EQ(h->type, T_ERROR);
    EXPECT_EQ(memcmp(guard, ramend, sizeof guard), 0);
    EXPECT_EQ(newram, ramend - 8);
}

TEST_F(MemoryTest, PlaceholderWrittenAtNewramWhenRoomForAHeader) {
    // 36 bytes hold a header but not the matrix. The placeholder goes to newram without advancing
    // it, so the next push starts at the same address.
    leave_free(36);
    header *h = push_matrix(1, 1, "");  // 48 bytes do not fit
    EXPECT_EQ(error, 2);
    EXPECT_EQ(reinterpret_cast<char *>(h), newram);
    EXPECT_EQ(h->type, T_ERROR);
}

TEST_F(MemoryTest, AbsurdSizesFailWithoutTouchingMemory) {
    // The first pair needs 2^30 * 2^30 * 16 = 2^64 data bytes, which wraps to 0 in 64-bit
    // arithmetic and would pass for a 40-byte entry. Negative dimensions would likewise give a
    // size that seems to fit.
    long sizes[][2] = {{1L << 30, 1L << 30}, {-1, 5}, {5, -1}, {INT32_MAX, INT32_MAX}, {2, 0x7fffffffL}};
    for (auto &rc : sizes) {
        error = 0;
        char *before = newram;
        header *h = push_cmatrix(rc[0], rc[1], "");
        EXPECT_EQ(error, 2) << rc[0] << "x" << rc[1];
        EXPECT_EQ(h->type, T_ERROR);
        EXPECT_EQ(newram, before);
    }
    error = 0;
    push_string("x", -3, "");
    EXPECT_EQ(error, 2);
    output();
}

TEST_F(MemoryTest, MoveResultAndMoveResults) {
    header *a = push_real(1, "");
    push_real(2, "");
    header *result = push_string("result", 6, "");
    // The result slides down over a and the entry between them, so a now points at the string and
    // newram drops to its end.
    header *moved = move_result(a, result);
    EXPECT_EQ(moved, a);
    EXPECT_EQ(a->type, T_STRING);
    EXPECT_STREQ(string_text(a), "result");
    EXPECT_EQ(newram, entry_end(a));

    header *b = push_real(3, "");
    header *r1 = push_real(10, "");
    push_real(20, "");
    // Moves everything from r1 up to newram, here two reals of 40 bytes, hence the 80 below.
    move_results(b, r1);
    EXPECT_EQ(*real_data(b), 10);
    EXPECT_EQ(*real_data(next_entry(b)), 20);
    EXPECT_EQ(newram, reinterpret_cast<char *>(b) + 80);
    EXPECT_EQ(next_entry(next_entry(b)), nullptr);
}
