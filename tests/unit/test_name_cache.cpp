// tests/unit/test_name_cache.cpp — the places of names cached per frame: frames of
// one shape share a serial number until the layout changes, a closed call gives its
// caller's number back only when nothing moved, and only names of function text
// found in the frame are remembered.
#include <utility>
#include "core/name_cache.h"
#include "memory_fixture.h"

class NameCacheTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // 64 bytes of "function text", then the frame.
        udftop = startlocal = endlocal = newram = ramstart + 64;
        memcpy(ramstart, "x+y", 4);
    }
    // A frame of reals with the given names, opened above everything there is.
    unsigned long frame_of(std::initializer_list<const char *> names) {
        char *start = newram;
        for (const char *name : names) push_real(0, name);
        return open_frame_serial(start, newram);
    }
};

TEST_F(NameCacheTest, FramesOfOneShapeShareTheirNumberUntilTheLayoutChanges) {
    unsigned long first = frame_of({"a", "b"});
    EXPECT_EQ(frame_of({"a", "b"}), first);  // elsewhere, same entries
    EXPECT_NE(frame_of({"a", "c"}), first);
    EXPECT_NE(frame_of({"a"}), first);
    char *start = newram;
    push_real(0, "a");
    push_matrix(1, 2, "b");  // same names, other sizes
    EXPECT_NE(open_frame_serial(start, newram), first);
    frame_layout_changed();
    unsigned long after = frame_of({"a", "b"});
    EXPECT_NE(after, first);
    EXPECT_EQ(frame_of({"a", "b"}), after);
    // Too many entries to compare: every such frame has a number of its own.
    unsigned long many = frame_of({"a", "b", "c", "d", "e"});
    EXPECT_NE(frame_of({"a", "b", "c", "d", "e"}), many);
}

TEST_F(NameCacheTest, TheCallerGetsItsNumberBackOnlyWhenNothingMoved) {
    unsigned long caller = frame_serial;
    caller_frame saved = open_frame(newram, newram);
    close_frame(saved);
    EXPECT_EQ(frame_serial, caller);
    saved = open_frame(newram, newram);
    frame_layout_changed();
    close_frame(saved);
    EXPECT_NE(frame_serial, caller);
}

TEST_F(NameCacheTest, OnlyNamesOfFunctionTextFoundInTheFrameAreRemembered) {
    header *x = push_real(1, "x");
    header *y = push_real(2, "y");
    endlocal = newram;
    const char *text_x = ramstart, *text_y = ramstart + 2;
    remember_variable(text_x, 1, x);
    remember_variable(text_y, 1, y);
    int length = 0;
    EXPECT_EQ(cached_variable(text_x, &length), x);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(cached_variable(text_y, &length), y);
    // The command line is no function text; a temporary is no variable of the frame.
    char line[] = "x";
    remember_variable(line, 1, x);
    EXPECT_EQ(cached_variable(line, &length), nullptr);
    header *temporary = push_real(3, "x");
    remember_variable(ramstart + 4, 1, temporary);
    EXPECT_EQ(cached_variable(ramstart + 4, &length), nullptr);
    // Any change of the layout forgets everything.
    frame_layout_changed();
    EXPECT_EQ(cached_variable(text_x, &length), nullptr);
    EXPECT_EQ(cached_variable(text_y, &length), nullptr);
}

TEST_F(NameCacheTest, AFrameOfTheSameShapeFindsTheNameAtItsOwnPlace) {
    const char *text_y = ramstart + 2;
    int length = 0;
    char *outer_start = startlocal, *outer_end = endlocal;
    // Opens a frame of x and y above everything, runs it, and gives what the name
    // at text_y resolved to from the cache (null: the full lookup was needed).
    auto run_frame = [&](int32_t x_rows) -> std::pair<header *, header *> {
        char *start = newram;
        if (x_rows) push_matrix(x_rows, 1, "x");
        else push_real(0, "x");
        header *y = push_real(1, "y");
        caller_frame saved = open_frame(start, newram);
        startlocal = start;
        endlocal = newram;
        header *cached = cached_variable(text_y, &length);
        if (!cached) remember_variable(text_y, 1, find_variable("y"));
        close_frame(saved);
        startlocal = outer_start;
        endlocal = outer_end;
        return {cached, y};
    };
    EXPECT_EQ(run_frame(0).first, nullptr);
    std::pair<header *, header *> second = run_frame(0);  // above the first one
    EXPECT_EQ(second.first, second.second);
    EXPECT_EQ(run_frame(2).first, nullptr);  // x larger: y lies elsewhere
}

TEST_F(NameCacheTest, ASlotStepsOverTheNameAndTheBlanksAfterIt) {
    header *ab = push_real(1, "ab");
    header *c = push_real(2, "c");
    endlocal = newram;
    // A name followed by a blank and a tab, and one at the end of its line.
    memcpy(ramstart, "ab \t+c", 7);
    struct {
        const char *text;
        int length;
        header *variable;
        int64_t step;
    } cases[] = {{ramstart, 2, ab, 4}, {ramstart + 5, 1, c, 1}};
    for (const auto &one : cases) {
        remember_variable(one.text, one.length, one.variable);
        const name_place &place = name_slot(one.text);
        EXPECT_EQ(place.text, one.text);
        EXPECT_EQ(place.length, one.length);
        EXPECT_EQ(place.step, one.step);
    }
}

TEST_F(NameCacheTest, AKeyedFrameSharesItsNumberOnlyWithTheSameUdfKeyAndLayout) {
    header *f = push_real(0, "f"), *g = push_real(0, "g");  // stand-ins for two udfs
    auto serial_of = [](const header *udf, uint64_t key) {
        caller_frame saved = open_keyed_frame(udf, key);
        unsigned long serial = frame_serial;
        close_frame(saved);
        return serial;
    };
    unsigned long caller = frame_serial;
    unsigned long first = serial_of(f, 17);
    EXPECT_EQ(frame_serial, caller);
    EXPECT_NE(first, caller);
    EXPECT_EQ(serial_of(f, 17), first);
    EXPECT_NE(serial_of(f, 18), first);
    EXPECT_NE(serial_of(g, 17), first);
    // Keys that share a slot take it over from each other, never the number.
    unsigned long other = serial_of(f, 17 + keyed_frame_slots);
    EXPECT_NE(other, first);
    EXPECT_NE(serial_of(f, 17), other);
    unsigned long again = serial_of(f, 17);
    frame_layout_changed();
    EXPECT_NE(serial_of(f, 17), again);
}
