// tests/unit/test_shrink.cpp — the shrink builtin at the limits of the stack.
#include "memory_fixture.h"
#include "session/general_builtins.h"

namespace {

class ShrinkTest : public MemoryTest {};

// Shrinking until the area ends exactly at the top of the stack is allowed, and the
// result still has room: it takes the place of the argument.
TEST_F(ShrinkTest, AreaMayEndExactlyAtTheTopOfTheStack) {
    push_real(1, "v");  // something below the argument
    header *first = push_real(200, "");
    char *top = newram;
    leave_free(200);
    builtin_shrink(first);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(ramend, top);
    EXPECT_EQ(first->type, T_REAL);
    EXPECT_EQ(real_data(first)[0], static_cast<double>(top - ramstart));
    EXPECT_EQ(newram, reinterpret_cast<char *>(first) + 40);
}

TEST_F(ShrinkTest, OneByteTooManyIsRefusedAndNothingMoves) {
    header *first = push_real(201, "");
    leave_free(200);
    char *end = ramend;
    builtin_shrink(first);
    EXPECT_EQ(error, 171);
    EXPECT_EQ(output(), "Cannot shrink that much!\n");
    EXPECT_EQ(ramend, end);
}

}  // namespace
