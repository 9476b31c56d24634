// tests/unit/test_assign.cpp — assignment and indexing on the memory area: new
// names and udfs, growth and its capacity limits, the in-place rule for variables
// of other frames, conversions through views, and variables left intact on failure.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "core/assign.h"
#include "core/index.h"
#include "memory_fixture.h"

namespace {

// Runs assign, index_variable and index_element on one contiguous memory area and checks the
// resulting pointers, sizes and raw bytes. The area holds udfs first, then variables, then
// temporaries up to newram. A typical test pushes entries, declares them variables with
// make_variables, pushes a target and a value above them, and calls assign. Since entries lie back
// to back, a change in size moves what lies above, and a header pointer taken earlier may then be
// stale. That is why the tests save endlocal and newram beforehand and look moved variables up
// again.
class AssignTest : public MemoryTest {
protected:
    // Makes the entries pushed so far the command-level variables.
    void make_variables() {
        // Only the end of the frame is set, because startlocal already marks its beginning. The
        // global range is made equal to the local one, as is right at command level, where no udf
        // frame lies above. Call this before pushing temporaries, or they would count as
        // variables.
        endlocal = newram;
        globalstart = startlocal;
        globalend = endlocal;
    }
    // A udf frame above the command level whose only entries are global
    // references to the given outer variables, named like them.
    void enter_frame(const std::vector<header *> &outer) {
        // The start is taken before the pushes, since each push moves newram. Afterwards
        // startlocal to endlocal covers just the references, while globalstart and globalend still
        // describe the command level below.
        char *start = newram;
        for (header *h : outer) push_reference(h, h->name);
        startlocal = start;
        endlocal = newram;
    }
    // The target the evaluator pushes for a bare name.
    header *name_target(const char *name) { return push_reference(find_variable(name), name); }
    // name(indices) as the evaluator leaves it: a view unless copy_submatrices is set.
    header *indexed(const char *name, const std::vector<double> &indices) {
        // The row of indices is the argument and also the place of the result: index_variable
        // turns that entry into the view, so the same pointer is returned.
        header *first = row(indices);
        index_variable(1, find_variable(name), first);
        return first;
    }
    header *row(const std::vector<double> &values, const char *name = "") {
        header *m = push_matrix(1, static_cast<long>(values.size()), name);
        for (size_t i = 0; i < values.size(); i++) matrix_elements(m)[i] = values[i];
        return m;
    }
    // The values are real and imaginary parts in turn, so six doubles make a 1 x 3 matrix. An odd
    // count would write one double past the matrix.
    header *complex_row(const std::vector<double> &pairs, const char *name = "") {
        header *m = push_cmatrix(1, static_cast<long>(pairs.size() / 2), name);
        for (size_t i = 0; i < pairs.size(); i++) matrix_elements(m)[i] = pairs[i];
        return m;
    }
    // Hides the fixture's elements, which derives the doubles per element from the type. Here the
    // caller says so: 1 for real, 2 for complex and interval matrices. Asking for 2 also relies on
    // the type having become a two-double kind.
    std::vector<double> elements(header *m, int doubles_per_element = 1) {
        long count = static_cast<long>(matrix_dims(m)->rows) * matrix_dims(m)->cols * doubles_per_element;
        return std::vector<double>(matrix_elements(m), matrix_elements(m) + count);
    }
    // A string keeps its length, so two ranges compare byte for byte even where they contain
    // zeros.
    std::string bytes(const char *from, const char *to) { return std::string(from, static_cast<size_t>(to - from)); }
};

TEST_F(AssignTest, NewNameBecomesTheLastVariableOfTheFrame) {
    push_real(1, "x");
    make_variables();
    header *target = name_target("y");
    // This entry lies between target and value to show that unrelated temporaries survive the move
    // when a variable is inserted below them.
    header *pending = push_string("pending", 7, "");
    header *value = row({4, 5, 6});
    char *old_endlocal = endlocal, *old_newram = newram;
    header *y = assign(target, value);
    ASSERT_EQ(error, 0);
    // The new variable starts where the frame used to end, and everything from there on moves up
    // by its size. For three reals that is 40 + 3 * 8 = 64 bytes, and the value being assigned is
    // itself among the entries that move.
    EXPECT_EQ(reinterpret_cast<char *>(y), old_endlocal);
    EXPECT_STREQ(y->name, "y");
    EXPECT_EQ(y->xor_hash, name_hash("y"));
    EXPECT_EQ(elements(y), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(endlocal, old_endlocal + 64);
    EXPECT_EQ(newram, old_newram + 64);
    EXPECT_EQ(find_variable("y"), y);
    // The temporaries moved up by the size of the new variable.
    EXPECT_STREQ(string_text(entry(reinterpret_cast<char *>(pending) + 64)), "pending");
}

TEST_F(AssignTest, LocalVariableKeepsItsPlaceWhileLaterOnesMove) {
    header *x = push_real(1, "x");
    push_real(7, "y");
    make_variables();
    header *square = push_matrix(3, 3, "");
    for (int i = 0; i < 9; i++) matrix_elements(square)[i] = i;
    char *old_endlocal = endlocal;
    header *result = assign(name_target("x"), square);
    ASSERT_EQ(error, 0);
    // x begins at the same address before and after, since nothing below it changes. It grows from
    // 40 to 40 + 9 * 8 = 112 bytes, so y must move up by 72 to stay adjacent.
    EXPECT_EQ(result, x);
    EXPECT_EQ(x->type, T_MATRIX);
    EXPECT_EQ(x->size, 40 + 72);
    EXPECT_STREQ(x->name, "x");
    EXPECT_EQ(endlocal, old_endlocal + 72);
    header *y = find_variable("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(reinterpret_cast<char *>(y), entry_end(x));
    EXPECT_EQ(*real_data(y), 7);

    // And back to a smaller value: y follows it down.
    newram = endlocal;
    // C++ leaves the evaluation order of the two arguments open, so target and value may be pushed
    // in either order here. The checks below hold for both; tests that depend on positions push
    // the two in separate statements.
    assign(name_target("x"), push_string("s", 1, ""));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(x->type, T_STRING);
    // A one-character string takes 40 bytes, as much as the real that x held at first, so the 72
    // bytes gained before are given back in full.
    EXPECT_EQ(endlocal, old_endlocal);
    EXPECT_EQ(*real_data(find_variable("y")), 7);
}

// Each case leaves exactly free_bytes free before the assignment.
struct capacity_case {
    const char *what;
    // A new name needs room for the whole entry, while an existing variable needs only the
    // difference. With three elements that is 64 bytes for b, but 64 - 48 = 16 for a.
    bool new_name;
    long value_elements;  // a 1 x n real matrix: 40 + 8n bytes
    long free_bytes;
    int expected_error;
};

TEST_F(AssignTest, GrowthFitsExactlyUpToTheEndOfTheArea) {
    const capacity_case cases[] = {
        {"new name, exact fit", true, 3, 64, 0},
        {"new name, 8 bytes short", true, 3, 56, 500},
        {"growth by 16, exact fit", false, 3, 16, 0},
        {"growth by 16, 8 bytes short", false, 3, 8, 501},
    };
    for (const capacity_case &c : cases) {
        SCOPED_TRACE(c.what);
        memory_reset();
        error = 0;
        row({1}, "a");  // 48 bytes
        make_variables();
        header *target = c.new_name ? push_reference(nullptr, "b") : name_target("a");
        std::vector<double> values(static_cast<size_t>(c.value_elements), 2.0);
        header *value = row(values);
        // The limit is set after target and value are pushed, because leave_free counts from the
        // current newram. Set earlier, it would make the pushes themselves use up the room.
        leave_free(c.free_bytes);
        // The snapshot reaches up to newram, not just endlocal, so a refused assignment must leave
        // the pending target and value untouched as well as the variables.
        std::string before = bytes(ramstart, newram);
        char *old_endlocal = endlocal, *old_newram = newram;
        header *result = assign(target, value);
        EXPECT_EQ(error, c.expected_error);
        if (c.expected_error) {
            EXPECT_EQ(result, value);
            EXPECT_EQ(output(), c.new_name ? "Memory overflow.\n" : "Memory overflow in assignment.\n");
            EXPECT_EQ(endlocal, old_endlocal);
            EXPECT_EQ(newram, old_newram);
            EXPECT_EQ(bytes(ramstart, newram), before);
        } else {
            // In the exact fits the growth uses up the last free byte, which shows that the
            // capacity test must allow newram to equal ramend.
            EXPECT_EQ(newram, ramend);
            EXPECT_EQ(elements(find_variable(c.new_name ? "b" : "a")), values);
        }
        // TearDown restores the limit only after the whole test, so each case has to do it for the
        // pushes of the next one.
        ramend = area_end;
    }
}

TEST_F(AssignTest, UdfIsInsertedNewestFirstAndEveryBoundMoves) {
    header *x = push_real(3, "x");
    make_variables();
    header *target = push_reference(nullptr, "f");
    header *udf = push_udf("");
    long size = udf->size;
    char *old_endlocal = endlocal, *old_newram = newram, *old_global_end = globalend;
    header *result = assign(target, udf);
    ASSERT_EQ(error, 0);
    // Udfs are kept below the variables, so inserting one at ramstart shifts the whole rest of the
    // area. Each bound above it has to move by the same size; one left behind would cut into an
    // entry or miss the last one.
    EXPECT_EQ(reinterpret_cast<char *>(result), ramstart);
    EXPECT_EQ(result->type, T_UDF);
    EXPECT_STREQ(result->name, "f");
    EXPECT_EQ(result->xor_hash, name_hash("f"));
    EXPECT_EQ(udftop, ramstart + size);
    EXPECT_EQ(startlocal, udftop);
    EXPECT_EQ(globalstart, startlocal);
    EXPECT_EQ(globalend, old_global_end + size);
    EXPECT_EQ(endlocal, old_endlocal + size);
    EXPECT_EQ(newram, old_newram + size);
    header *moved_x = find_variable("x");
    EXPECT_EQ(reinterpret_cast<char *>(moved_x), reinterpret_cast<char *>(x) + size);
    EXPECT_EQ(*real_data(moved_x), 3);

    // A second udf goes in front of the first.
    assign(push_reference(nullptr, "g"), push_udf(""));
    ASSERT_EQ(error, 0);
    EXPECT_STREQ(entry(ramstart)->name, "g");
    // Both udfs come from the same push_udf call and have equal sizes, so the older one is found
    // exactly one size above the start.
    EXPECT_STREQ(entry(ramstart + size)->name, "f");

    // Not into an existing variable, and without a change.
    newram = endlocal;
    std::string before = bytes(ramstart, endlocal);
    header *refused = assign(name_target("x"), push_udf(""));
    EXPECT_EQ(error, 320);
    EXPECT_EQ(output(), "Cannot assign a UDF to a variable!\n");
    // The refusal returns the variable itself and not a null pointer, so callers have to look at
    // error to notice the failure.
    EXPECT_EQ(refused, find_variable("x"));
    EXPECT_EQ(bytes(ramstart, endlocal), before);
}

TEST_F(AssignTest, UdfWithoutRoomIsRefused) {
    make_variables();
    header *target = push_reference(nullptr, "f");
    header *udf = push_udf("");
    // The udf already lies on the stack, but inserting it needs its full size once more, because
    // the stack moves up before the space below is free. Eight bytes less must therefore fail.
    leave_free(udf->size - 8);
    EXPECT_EQ(assign(target, udf), udf);
    EXPECT_EQ(error, 500);
    EXPECT_EQ(output(), "Memory overflow.\n");
    EXPECT_EQ(udftop, ramstart);
}

TEST_F(AssignTest, ChainEndingInNothingAndAnEarlierError) {
    make_variables();
    // A target that refers directly to nothing stands for a new name. Here the target refers to
    // another reference which in turn refers to nothing, so there is no variable to write and
    // error 43 is raised instead of creating u.
    header *unbound = push_reference(nullptr, "u");
    header *target = push_reference(unbound, "");
    EXPECT_EQ(assign(target, push_real(1, "")), nullptr);
    EXPECT_EQ(error, 43);
    EXPECT_EQ(output(), "Internal variable error!\n");

    // With error already set nothing happens at all.
    error = 5;
    char *old_newram = newram;
    EXPECT_EQ(assign(push_reference(nullptr, "v"), push_real(1, "")), nullptr);
    // The frame is still empty, so v was not created although its target and value were valid.
    EXPECT_EQ(endlocal, ramstart);
    EXPECT_EQ(newram, old_newram + 80);  // only the two pushes of this test
    EXPECT_EQ(output(), "");
}

// --- variables of other frames -------------------------------------------

struct outer_case {
    const char *what;
    int kind;  // 0 real, 1 complex, 2 2x3 matrix, 3 3x2 matrix, 4 1x3 matrix, 5 short string, 6 long string
};

class NonLocalTest : public AssignTest {
protected:
    // Kinds 2 and 3 both take 40 + 6 * 8 = 88 bytes and hold the same elements, so that a pair of
    // them differs in shape alone.
    header *push_case_value(int kind, const char *name) {
        switch (kind) {
        case 0:
            return push_real(9, name);
        case 1:
            return push_complex(9, 8, name);
        case 2:
        case 3: {
            header *m = push_matrix(kind == 2 ? 2 : 3, kind == 2 ? 3 : 2, name);
            for (int i = 0; i < 6; i++) matrix_elements(m)[i] = 10 + i;
            return m;
        }
        case 4:
            return row({7, 8, 9}, name);
        case 5:
            return push_string("xy", 2, name);
        default:
            return push_string("a text too long to fit", 22, name);
        }
    }
};

TEST_F(NonLocalTest, OuterVariablesAreWrittenOnlyInPlace) {
    struct fit_case {
        int variable_kind, value_kind;
        bool fits;
    };
    // Fitting into the old space is not enough: a real of 40 bytes is refused for the 64-byte row
    // of kind 4 because the type differs. Only strings may be smaller than what they replace.
    const fit_case cases[] = {
        {0, 0, true},   // same type and size
        {1, 1, true},
        {2, 2, true},   // same rows, same size
        {2, 3, false},  // same size, other shape
        {4, 0, false},  // other type
        {0, 1, false},
        {6, 5, true},   // a string no larger than the old one
        {5, 5, true},
        {5, 6, false},  // a longer one
        {5, 0, false},
    };
    for (const fit_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "variable kind " << c.variable_kind << ", value kind " << c.value_kind);
        memory_reset();
        error = 0;
        header *a = push_case_value(c.variable_kind, "a");
        header *after = push_real(1, "z");
        make_variables();
        enter_frame({a, after});
        header *target = name_target("a");
        header *value = push_case_value(c.value_kind, "");
        // The header is saved apart from the data because an accepted value may change only the
        // data. Even for a shorter string the stored size stays, or the walk from a to the next
        // entry would go wrong.
        std::string header_before = bytes(reinterpret_cast<char *>(a), reinterpret_cast<char *>(a + 1));
        std::string outer_before = bytes(ramstart, startlocal);
        char *old_endlocal = endlocal, *old_newram = newram;
        header *result = assign(target, value);
        // The outer frame never moves or changes size.
        EXPECT_EQ(endlocal, old_endlocal);
        EXPECT_EQ(newram, old_newram);
        EXPECT_EQ(entry_end(a), reinterpret_cast<char *>(after));
        if (c.fits) {
            ASSERT_EQ(error, 0);
            EXPECT_EQ(result, a);
            EXPECT_EQ(bytes(reinterpret_cast<char *>(a), reinterpret_cast<char *>(a + 1)), header_before);
            // Only the bytes the value has after its 32-byte header are compared. When a short
            // string replaces a long one, the rest of the old space is left out, and the text
            // comparison below confirms where the new text ends.
            EXPECT_EQ(bytes(reinterpret_cast<char *>(a + 1), reinterpret_cast<char *>(a + 1) + value->size - 32),
                      bytes(reinterpret_cast<char *>(value + 1), entry_end(value)));
            if (a->type == T_STRING) {
                EXPECT_STREQ(string_text(a), string_text(value));
            }
        } else {
            EXPECT_EQ(error, 12);
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(output(), "Cannot change type of non-local variable a!\n");
            EXPECT_EQ(bytes(ramstart, startlocal), outer_before);
        }
    }
}

TEST_F(NonLocalTest, ViewsWriteIntoOuterVariablesButNeverConvertThem) {
    header *a = row({1, 2, 3}, "a");
    header *m = push_imatrix(1, 2, "m");
    for (int i = 0; i < 4; i++) matrix_elements(m)[i] = 1;
    make_variables();
    enter_frame({a, m});

    assign(indexed("a", {2}), push_real(7, ""));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(elements(a), (std::vector<double>{1, 7, 3}));

    // A complex value would turn a into a complex matrix: refused, a unchanged,
    // and the converted copy is gone from the stack.
    newram = endlocal;
    std::string outer_before = bytes(ramstart, startlocal);
    header *view = indexed("a", {1});
    header *value = push_complex(0, 2, "");
    char *old_newram = newram;
    // Widening a to complex would take 88 bytes instead of 64 and push z-like neighbours in the
    // outer frame, so the view cannot be honoured even though the written element exists.
    EXPECT_EQ(assign(view, value), nullptr);
    EXPECT_EQ(error, 12);
    EXPECT_EQ(output(), "Cannot change type of non-local variable a!\n");
    EXPECT_EQ(bytes(ramstart, startlocal), outer_before);
    EXPECT_EQ(newram, old_newram);

    // A real value into an interval variable is widened in place.
    error = 0;
    newram = endlocal;
    assign(indexed("m", {2}), push_real(3, ""));
    ASSERT_EQ(error, 0);
    // The bounds follow from double arithmetic: 3 + 3 * 2^-52 lies halfway between two doubles and
    // rounds to the even one, 3 + 2^-50. The lower bound rounds likewise.
    EXPECT_EQ(elements(m, 2), (std::vector<double>{1, 1, 3 - std::ldexp(1, -50), 3 + std::ldexp(1, -50)}));
}

// --- conversions through views -------------------------------------------

TEST_F(AssignTest, ComplexValueTurnsALocalRealMatrixComplex) {
    header *a = row({1, 2, 3}, "a");
    push_real(5, "b");
    make_variables();
    header *view = indexed("a", {2});
    header *value = push_complex(0, 2, "");
    char *old_endlocal = endlocal, *old_newram = newram;
    EXPECT_EQ(assign(view, value), a);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(a->type, T_CMATRIX);
    EXPECT_STREQ(a->name, "a");
    // Element 2 receives the complex value 0 + 2i, and the others keep their value with a zero
    // imaginary part. Three elements at 8 more bytes each explain the growth of 24.
    EXPECT_EQ(elements(a, 2), (std::vector<double>{1, 0, 0, 2, 3, 0}));
    EXPECT_EQ(endlocal, old_endlocal + 24);
    EXPECT_EQ(*real_data(find_variable("b")), 5);
    // Only the pending target and value moved up; the converted copy is gone.
    EXPECT_EQ(newram, old_newram + 24);
}

TEST_F(AssignTest, IntervalValueTurnsARealMatrixIntoWidenedIntervals) {
    header *a = row({2, -1, 0}, "a");
    make_variables();
    assign(indexed("a", {3}), push_interval(1, 4, ""));
    ASSERT_EQ(error, 0);
    ASSERT_EQ(a->type, T_IMATRIX);
    // The width depends on the magnitude of the element: 2 * 2^-52 gives 2^-51 for 2, and 2^-52
    // for -1. The third element is replaced by the assigned interval, which is stored as given,
    // without widening.
    const double up = std::ldexp(1, -51), down = std::ldexp(1, -52);
    EXPECT_EQ(elements(a, 2), (std::vector<double>{2 - up, 2 + up, -1 - down, -1 + down, 1, 4}));
}

TEST_F(AssignTest, RealValuesAreConvertedForComplexAndIntervalViews) {
    header *c = complex_row({1, 1, 2, 2}, "c");
    header *m = push_imatrix(1, 2, "m");
    for (int i = 0; i < 4; i++) matrix_elements(m)[i] = 0;
    make_variables();
    char *old_newram = newram;
    assign(indexed("c", {2}), push_real(-3, ""));
    assign(indexed("m", {1}), row({2}));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(elements(c, 2), (std::vector<double>{1, 1, -3, 0}));
    EXPECT_EQ(elements(m, 2), (std::vector<double>{2 - std::ldexp(1, -51), 2 + std::ldexp(1, -51), 0, 0}));
    // The first pair is a 56-byte view and a 40-byte real, the second a view and a 48-byte 1 x 1
    // matrix. Any converted copy left on the stack would make the difference larger.
    EXPECT_EQ(newram - old_newram, (56 + 40) + (56 + 48));  // only the views and the values stay
}

// The view is made on a variable of the given kind; the value is then refused.
TEST_F(AssignTest, RefusedValuesLeaveTheVariableAsItWas) {
    struct refusal {
        const char *what;
        int variable_type;
        int value;  // 0 string, 1 interval, 2 complex, 3 1x3 complex row, 4 1x3 real row
        int code;
        const char *message;
    };
    const refusal cases[] = {
        {"string into real", T_MATRIX, 0, 45, "Cannot assign this type!\n"},
        {"interval into complex", T_CMATRIX, 1, 45, "Illegal assignment!\n"},
        {"string into complex", T_CMATRIX, 0, 45, "Illegal assignment!\n"},
        {"complex into interval", T_IMATRIX, 2, 45, "Cannot assign this type to intervals!\n"},
        {"shapes, real", T_MATRIX, 4, 45, "Illegal assignment!\nRow or column numbers do not agree!\n"},
        {"shapes, after conversion", T_MATRIX, 3, 45, "Illegal assignment!\nRow or column numbers do not agree!\n"},
        {"shapes, interval", T_IMATRIX, 4, 45, "Illegal assignment!\nRow or column numbers do not agree!\n"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.what);
        memory_reset();
        error = 0;
        header *a = c.variable_type == T_MATRIX    ? push_matrix(1, 4, "a")
                    : c.variable_type == T_CMATRIX ? push_cmatrix(1, 4, "a")
                                                   : push_imatrix(1, 4, "a");
        for (int i = 0; i < (c.variable_type == T_MATRIX ? 4 : 8); i++) matrix_elements(a)[i] = i;
        make_variables();
        // The view covers two elements, while the rows used as values have three, so those cases
        // fail on shape. The other cases have to fail on type.
        header *view = indexed("a", {1, 2});
        header *value = c.value == 0   ? push_string("text", 4, "")
                        : c.value == 1 ? push_interval(1, 2, "")
                        : c.value == 2 ? push_complex(1, 2, "")
                        : c.value == 3 ? complex_row({1, 1, 2, 2, 3, 3})
                                       : row({1, 2, 3});
        std::string frame_before = bytes(ramstart, endlocal);
        char *old_newram = newram;
        EXPECT_EQ(assign(view, value), nullptr);
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(output(), c.message);
        EXPECT_EQ(bytes(ramstart, endlocal), frame_before);
        // The complex row into a real variable is the delicate case: the converted copy is made
        // before the shapes are found to differ, so it must be dropped again.
        EXPECT_EQ(newram, old_newram);
    }
}

TEST_F(AssignTest, ConversionWithoutRoomLeavesTheVariableAsItWas) {
    // 1x3 real (64 bytes) becomes 1x3 complex (88 bytes): the copy needs 88 bytes,
    // then the variable grows by 24 while the copy still lies on the stack.
    struct room_case {
        long free_bytes;
        int code;
    };
    // With 80 bytes the copy does not fit. With 104 it does, but leaves 16 of the 24 bytes the
    // growth needs. With 112 both fit exactly.
    const room_case cases[] = {{80, 2}, {88 + 16, 501}, {88 + 24, 0}};
    for (const room_case &c : cases) {
        SCOPED_TRACE(c.free_bytes);
        memory_reset();
        error = 0;
        header *a = row({1, 2, 3}, "a");
        make_variables();
        header *view = indexed("a", {1});
        header *value = push_complex(0, 1, "");
        leave_free(c.free_bytes);
        std::string frame_before = bytes(ramstart, endlocal);
        char *old_newram = newram;
        assign(view, value);
        EXPECT_EQ(error, c.code);
        if (c.code) {
            EXPECT_EQ(output(), c.code == 2 ? "Stack overflow!\n" : "Memory overflow in assignment.\n");
            EXPECT_EQ(bytes(ramstart, endlocal), frame_before);
            EXPECT_EQ(newram, old_newram);
        } else {
            EXPECT_EQ(elements(a, 2), (std::vector<double>{0, 1, 2, 0, 3, 0}));
            EXPECT_EQ(newram, old_newram + 24);
        }
        ramend = area_end;
    }
}

// A view taken earlier in a statement must not write past a variable that has
// since become smaller or changed its kind.
TEST_F(AssignTest, ViewOnAChangedVariableIsRefused) {
    header *a = row({1, 2, 3}, "a");
    push_real(4, "b");
    make_variables();
    header *view = indexed("a", {3});
    assign(name_target("a"), push_real(0, ""));  // a shrinks to a scalar
    ASSERT_EQ(error, 0);
    // a went from 64 to 40 bytes, so everything above it is now 24 bytes lower and the old pointer
    // no longer points to the view.
    view = entry(reinterpret_cast<char *>(view) - 24);  // it moved down with the stack
    std::string frame_before = bytes(ramstart, endlocal);
    EXPECT_EQ(assign(view, push_real(9, "")), nullptr);
    EXPECT_EQ(error, 45);
    EXPECT_EQ(output(), "Illegal assignment!\nIndex does not fit the variable!\n");
    EXPECT_EQ(bytes(ramstart, endlocal), frame_before);

    // A view of the real kind on what is now a string.
    error = 0;
    newram = endlocal;
    assign(name_target("a"), row({1, 2, 3, 4, 5}));
    view = indexed("a", {1});
    assign(name_target("a"), push_string("now a text", 10, ""));
    ASSERT_EQ(error, 0);
    // The five-element row took 80 bytes, so the difference to the new size of a, negative here,
    // is how far the view moved. The pointer a itself stays valid, as nothing lies below it that
    // changes.
    header *moved_view = entry(reinterpret_cast<char *>(view) + (a->size - 80));
    assign(moved_view, push_real(9, ""));
    EXPECT_EQ(error, 45);
    EXPECT_STREQ(string_text(a), "now a text");
}

// --- indexing ------------------------------------------------------------

TEST_F(AssignTest, IndexedOneByOneMatrixIsWrittenThroughItsView) {
    header *a = row({1}, "a");
    make_variables();
    assign(indexed("a", {1}), push_real(5, ""));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(a->type, T_MATRIX);
    EXPECT_EQ(matrix_elements(a)[0], 5);

    // The braced position reaches the same element.
    newram = endlocal;
    header *position = push_real(1, "");
    index_element("a", position);
    ASSERT_EQ(error, 0);
    // The braced form must leave a view too, in place of the position. A plain copy of the number
    // would leave nothing through which the assignment could reach a.
    ASSERT_EQ(position->type, T_SUBMATRIX);
    assign(position, push_real(6, ""));
    ASSERT_EQ(error, 0);
    EXPECT_EQ(matrix_elements(a)[0], 6);
}

TEST_F(AssignTest, BracedPositionsAreClampedIntoTheMatrix) {
    header *a = push_matrix(2, 2, "a");
    for (int i = 0; i < 4; i++) matrix_elements(a)[i] = i + 1;
    make_variables();
    // Positions count from 1 through the elements in storage order, and fractions are cut off.
    // Values such as 1e300 and NaN cannot be converted to an integer type with a defined result,
    // so they have to be handled before any such conversion.
    const struct {
        double position;
        double element;
    } cases[] = {{3, 3}, {3.9, 3}, {7, 4}, {1e300, 4}, {0, 1}, {-1e300, 1}, {NAN, 1}, {-0.5, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.position);
        for (int copy = 0; copy <= 1; copy++) {
            newram = endlocal;
            copy_submatrices = copy;
            header *position = push_real(c.position, "");
            index_element("a", position);
            ASSERT_EQ(error, 0);
            EXPECT_EQ(newram, entry_end(position));
            // With copy_submatrices set the entry may already be the number, otherwise it is a
            // view. Resolving it gives a real in both modes, so one comparison serves for both.
            header *value = resolve_value(position);
            ASSERT_EQ(value->type, T_REAL);
            EXPECT_EQ(*real_data(value), c.element);
        }
    }
}

TEST_F(AssignTest, IndexingFailures) {
    // A string variable with an argument list is taken as the name of a function to call, so s and
    // t fail on the function lookup, whereas braces on a string fail on its type.
    push_string("nosuchfunction", 14, "s");
    push_string("left", 4, "t");
    push_matrix(0, 3, "e");
    push_interval(1, 2, "i");
    push_real(1, "x");
    make_variables();
    // text and pair each stand for a single argument of the wrong kind: a string, and a 1 x 2 row.
    enum argument { none, one, two, three, text, pair };
    struct failure {
        const char *name;
        bool braced;  // name{position} rather than name(arguments)
        argument arguments;
        int code;
        const char *message;
    };
    const failure cases[] = {
        {"s", false, one, 2020, "nosuchfunction is no function name!\n"},
        {"t", false, two, 2020, "left is no function name!\n"},  // left takes one argument
        {"x", false, none, 30, "Illegal matrix reference!\n"},
        {"x", false, three, 30, "Illegal matrix reference!\n"},
        {"e", true, one, 1030, "Matrix is empty!\n"},
        {"i", true, one, 1011, "i not a variable of proper type for {}!\n"},
        {"s", true, one, 1011, "s not a variable of proper type for {}!\n"},
        {"u", true, one, 1012, "u not a variable!\n"},
        {"x", true, text, 1013, "Index must be a number!\n"},
        {"x", true, pair, 1013, "Index must be a number!\n"},
    };
    for (const failure &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.braced ? " braced" : " listed") << " " << c.arguments);
        error = 0;
        newram = endlocal;
        // This is the address where the first argument will be pushed. With no arguments nothing
        // is pushed and it just marks the top of the stack.
        header *first = entry(newram);
        int n = c.arguments == two ? 2 : c.arguments == three ? 3 : c.arguments == none ? 0 : 1;
        if (c.arguments == text) push_string("1", 1, "");
        else if (c.arguments == pair) row({1, 2});
        else
            for (int k = 0; k < n; k++) push_real(1, "");
        if (c.braced) index_element(c.name, first);
        else index_variable(n, find_variable(c.name), first);
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(output(), c.message);
    }
}

}  // namespace
