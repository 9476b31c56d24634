// tests/unit/test_interval_builtins.cpp — the interval literals ~a~ and ~a,b~,
// expand, and the tolerance builtins, called on pushed argument entries.
//
// Widened bounds in hexadecimal were computed with exact rational arithmetic:
// the bound multiplied exactly by 1 -/+ 2^-52, rounded to the nearest double.
#include <cmath>
#include <string>
#include <vector>
#include "memory_fixture.h"
#include "core/interval.h"

namespace {

// Checks the interval and tolerance builtins by pushing arguments onto the interpreter's stack,
// calling the builtin on the first entry and reading the result from that same place. Where newram
// is compared with entry_end(first), the result must have replaced the arguments with nothing left
// above it. Bounds are compared for equality, so a difference in the last bit fails a test. Later
// cases within a test start from memory_reset, and error is set back to 0 by hand after a failing
// call.
header *real_matrix(long rows, long cols, const std::vector<double> &values, const char *name = "") {
    header *m = push_matrix(rows, cols, name);
    // Elements go in row by row; values must not hold more than rows * cols numbers, since its
    // size alone bounds the copy.
    for (size_t i = 0; i < values.size(); i++) matrix_elements(m)[i] = values[i];
    return m;
}

// The (lower, upper) pairs of an interval matrix, in storage order.
std::vector<double> interval_elements(header *h) {
    long count = static_cast<long>(matrix_dims(h)->rows) * matrix_dims(h)->cols;
    return std::vector<double>(matrix_elements(h), matrix_elements(h) + 2 * count);
}

}  // namespace

TEST_F(MemoryTest, AroundWidensRealsOutward) {
    struct around_case {
        double x, lo, hi;
    };
    // The bound farther from zero is the one multiplied by 1 + 2^-52, so for -2 the two factors
    // swap places. For 3 the shift is 3 * 2^-52, one and a half units in the last place, a tie
    // that rounds to the even neighbour two units away. The widening is relative, so 0 stays a
    // point.
    const around_case cases[] = {
        {2, 0x1.ffffffffffffep+0, 0x1.0000000000001p+1},
        {-2, -0x1.0000000000001p+1, -0x1.ffffffffffffep+0},
        {3, 0x1.7fffffffffffep+1, 0x1.8000000000002p+1},
        {0, 0, 0},
    };
    for (const around_case &c : cases) {
        memory_reset();
        header *first = push_real(c.x, "");
        interval_around(first);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(first->type, T_INTERVAL);
        EXPECT_EQ(real_data(first)[0], c.lo) << c.x;
        EXPECT_EQ(real_data(first)[1], c.hi) << c.x;
        EXPECT_EQ(newram, entry_end(first));
    }
}

TEST_F(MemoryTest, AroundOnMatricesAndIntervals) {
    header *first = real_matrix(2, 2, {1, -0.5, 0, 4});
    interval_around(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_IMATRIX);
    EXPECT_EQ(matrix_dims(first)->rows, 2);
    EXPECT_EQ(matrix_dims(first)->cols, 2);
    std::vector<double> expected = {0x1.ffffffffffffep-1, 0x1.0000000000001p+0, -0x1.0000000000001p-1,
                                    -0x1.ffffffffffffep-2, 0, 0, 0x1.ffffffffffffep+1, 0x1.0000000000001p+2};
    EXPECT_EQ(interval_elements(first), expected);
    EXPECT_EQ(newram, entry_end(first));

    // An interval variable reached through a reference is copied unchanged.
    memory_reset();
    header *variable = push_interval(1, 3, "v");
    // v now lies below endlocal and the reference is pushed above it, so the call must follow the
    // reference to reach the bounds.
    endlocal = newram;
    first = push_reference(variable, "v");
    interval_around(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_INTERVAL);
    EXPECT_EQ(first->name[0], 0);
    EXPECT_EQ(real_data(first)[0], 1);
    EXPECT_EQ(real_data(first)[1], 3);
    EXPECT_EQ(newram, entry_end(first));
}

TEST_F(MemoryTest, AroundRejectsOtherValues) {
    header *first = push_complex(1, 2, "");
    interval_around(first);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(output(), "Illegal argument for ~a~\n");

    error = 0;
    memory_reset();
    first = push_string("ab", 2, "");
    interval_around(first);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(output(), "Illegal argument for ~a~\n");
}

TEST_F(MemoryTest, IntervalFromTwoRealsIsExact) {
    // Neither 0.1 nor 0.3 is exact in binary, yet the bounds must be the very doubles passed in:
    // two given ends are taken as they are, without the widening that ~a~ applies.
    header *first = push_real(0.1, "");
    push_real(0.3, "");
    builtin_interval(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_INTERVAL);
    EXPECT_EQ(real_data(first)[0], 0.1);
    EXPECT_EQ(real_data(first)[1], 0.3);
    EXPECT_EQ(newram, entry_end(first));

    memory_reset();
    // Equal ends are allowed and give the point interval [2, 2]; only a lower end above the upper
    // one counts as empty.
    first = push_real(2, "");
    push_real(2, "");
    builtin_interval(first);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(real_data(first)[0], 2);
    EXPECT_EQ(real_data(first)[1], 2);
}

TEST_F(MemoryTest, IntervalFromMatrices) {
    struct matrix_case {
        bool lower_matrix, upper_matrix;
        std::vector<double> expected;
    };
    // lower: 1 or the matrix [1, 2; 3, 4]; upper: 5 or the matrix [5, 6; 7, 8]
    const matrix_case cases[] = {
        {true, true, {1, 5, 2, 6, 3, 7, 4, 8}},
        {false, true, {1, 5, 1, 6, 1, 7, 1, 8}},
        {true, false, {1, 5, 2, 5, 3, 5, 4, 5}},
    };
    for (const matrix_case &c : cases) {
        memory_reset();
        // A real is paired with each element of the matrix on the other side: 1 with [5, 6; 7, 8]
        // gives [1, 5], [1, 6], [1, 7], [1, 8], stored as adjacent pairs.
        header *first = c.lower_matrix ? real_matrix(2, 2, {1, 2, 3, 4}) : push_real(1, "");
        if (c.upper_matrix) real_matrix(2, 2, {5, 6, 7, 8});
        else push_real(5, "");
        builtin_interval(first);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(first->type, T_IMATRIX);
        EXPECT_EQ(matrix_dims(first)->rows, 2);
        EXPECT_EQ(matrix_dims(first)->cols, 2);
        EXPECT_EQ(interval_elements(first), c.expected);
        EXPECT_EQ(newram, entry_end(first));
    }
}

TEST_F(MemoryTest, IntervalConstructorFailures) {
    struct failing_case {
        const char *what;
        int lower, upper;  // 0 real 1, 1 real 2, 2 row [2, 0], 3 row [1, 2, 3], 4 string, 5 complex
        const char *message;
    };
    // A wrong first argument is reported for ~a,b~, a wrong second one for ~. The rows [2, 0] and
    // [1, 2, 3] would also be empty in their first column, so the expected message fixes that
    // dimensions are compared before bounds. For 1 with [2, 0] the first column is fine and the
    // second is not: one bad element rejects the whole matrix.
    const failing_case cases[] = {
        {"2 above 1", 1, 0, "Empty Interval\n"},
        {"1 with a row dipping below", 0, 2, "Empty interval\n"},
        {"row dipping below 1", 2, 0, "Empty interval\n"},
        {"rows of different length", 2, 3, "Matrix dimensions must agree for ~\n"},
        {"real with a string", 0, 4, "Illegal argument for ~\n"},
        {"real with a complex", 0, 5, "Illegal argument for ~\n"},
        {"string first", 4, 0, "Illegal argument for ~a,b~\n"},
        {"complex first", 5, 0, "Illegal argument for ~a,b~\n"},
    };
    for (const failing_case &c : cases) {
        memory_reset();
        error = 0;
        header *args[2];
        int kinds[2] = {c.lower, c.upper};
        // The lower argument has to be pushed first: the builtin receives args[0] only and finds
        // the upper one behind it on the stack.
        for (int k = 0; k < 2; k++) {
            switch (kinds[k]) {
            case 0: args[k] = push_real(1, ""); break;
            case 1: args[k] = push_real(2, ""); break;
            case 2: args[k] = real_matrix(1, 2, {2, 0}); break;
            case 3: args[k] = real_matrix(1, 3, {1, 2, 3}); break;
            case 4: args[k] = push_string("x", 1, ""); break;
            default: args[k] = push_complex(1, 1, ""); break;
            }
        }
        builtin_interval(args[0]);
        EXPECT_EQ(error, 1) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
    }
}

TEST_F(MemoryTest, ExpandScalesAboutTheCentre) {
    // The centre is 2 and the half width 1, so factor 2 gives [0, 4]. Widening then moves 4 up by
    // one unit in the last place and leaves 0 alone.
    header *first = push_interval(1, 3, "");
    push_real(2, "");
    builtin_expand(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_INTERVAL);
    EXPECT_EQ(real_data(first)[0], 0);
    EXPECT_EQ(real_data(first)[1], 0x1.0000000000001p+2);
    EXPECT_EQ(newram, entry_end(first));

    // a real x becomes [x - d, x + d]
    memory_reset();
    first = push_real(1, "");
    push_real(0.5, "");
    builtin_expand(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_INTERVAL);
    EXPECT_EQ(real_data(first)[0], 0x1.ffffffffffffep-2);
    EXPECT_EQ(real_data(first)[1], 0x1.8000000000002p+0);

    // element by element: a real matrix and an interval matrix give interval matrices
    memory_reset();
    first = real_matrix(1, 2, {1, -2});
    push_real(0.5, "");
    builtin_expand(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_IMATRIX);
    // Before widening the bounds are 0.5, 1.5, -2.5 and -1.5. For 1.5 the shift is one and a half
    // units and rounds to two; for -2.5 it is one and a quarter and rounds to one.
    std::vector<double> from_reals = {0x1.ffffffffffffep-2, 0x1.8000000000002p+0, -0x1.4000000000001p+1,
                                      -0x1.7fffffffffffep+0};
    EXPECT_EQ(interval_elements(first), from_reals);

    memory_reset();
    first = push_imatrix(2, 1, "");
    double bounds[] = {-2, -1, 4, 8};
    for (int k = 0; k < 4; k++) matrix_elements(first)[k] = bounds[k];
    push_real(3, "");
    builtin_expand(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_IMATRIX);
    // [-2, -1] about -1.5 gives [-3, 0]; [4, 8] about 6 gives [0, 12]
    std::vector<double> from_intervals = {-0x1.8000000000002p+1, 0, 0, 0x1.8000000000002p+3};
    EXPECT_EQ(interval_elements(first), from_intervals);
}

TEST_F(MemoryTest, ExpandFailures) {
    struct failing_case {
        const char *what;
        int value;       // 0 the interval [1, 3], 1 a string, 2 a complex
        double factor;   // NAN: a 1x2 matrix as the factor
        // 1 when the factor is refused, 26 when the value has the wrong type; the cases with a
        // wrong value use the valid factor 2, so the factor cannot be the cause.
        int code;
        const char *message;
    };
    const failing_case cases[] = {
        {"zero factor", 0, 0, 1, "expand by a positiv scalar only!\n"},
        {"negative factor", 0, -1, 1, "expand by a positiv scalar only!\n"},
        {"matrix factor", 0, NAN, 1, "expand by a positiv scalar only!\n"},
        {"string value", 1, 2, 26, "Wrong argument\n"},
        {"complex value", 2, 2, 26, "Wrong argument\n"},
    };
    for (const failing_case &c : cases) {
        memory_reset();
        error = 0;
        header *first = c.value == 0   ? push_interval(1, 3, "")
                        : c.value == 1 ? push_string("x", 1, "")
                                       : push_complex(1, 1, "");
        // NAN compares unequal even to itself, so the marker has to be recognised with isnan.
        if (std::isnan(c.factor)) real_matrix(1, 2, {1, 2});
        else push_real(c.factor, "");
        builtin_expand(first);
        EXPECT_EQ(error, c.code) << c.what;
        EXPECT_EQ(output(), c.message) << c.what;
    }
}

TEST_F(MemoryTest, ToleranceBuiltins) {
    const double initial = 2.220446049250313e-12;
    epsilon = global_epsilon = initial;
    // epsilon takes no argument, so first is the free place at newram where the result will be
    // pushed.
    header *first = entry(newram);
    builtin_epsilon(first);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(first->type, T_REAL);
    EXPECT_EQ(*real_data(first), initial);

    // localepsilon changes the current tolerance only and returns the old one
    memory_reset();
    first = push_real(1e-3, "");
    builtin_localepsilon(first);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(*real_data(first), initial);
    EXPECT_EQ(newram, entry_end(first));
    EXPECT_EQ(epsilon, 1e-3);
    EXPECT_EQ(global_epsilon, initial);

    // setepsilon changes both
    memory_reset();
    first = push_real(1e-5, "");
    builtin_setepsilon(first);
    ASSERT_EQ(error, 0);
    // The value returned is the current tolerance, 1e-3 from the localepsilon call, and not the
    // global one, which still held initial.
    EXPECT_EQ(*real_data(first), 1e-3);
    EXPECT_EQ(epsilon, 1e-5);
    EXPECT_EQ(global_epsilon, 1e-5);

    // a non-real argument changes nothing
    memory_reset();
    first = push_string("x", 1, "");
    builtin_setepsilon(first);
    EXPECT_EQ(error, 26);
    EXPECT_EQ(output(), "Wrong arguments for setepsilon\n");
    memory_reset();
    error = 0;
    first = real_matrix(1, 2, {1, 2});
    builtin_localepsilon(first);
    EXPECT_EQ(error, 26);
    EXPECT_EQ(output(), "Wrong arguments for localepsilon\n");
    EXPECT_EQ(epsilon, 1e-5);
    EXPECT_EQ(global_epsilon, 1e-5);

    // the old value is pushed before the tolerance changes: a full stack keeps it
    memory_reset();
    error = 0;
    first = push_real(0.5, "");
    // Eight bytes are too few for another real entry, so pushing the old value fails and the
    // tolerances must not become 0.5.
    leave_free(8);
    builtin_setepsilon(first);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(output(), "Stack overflow!\n");
    EXPECT_EQ(epsilon, 1e-5);
    // Both are globals that outlive the test, so they would otherwise stay at 1e-5.
    epsilon = global_epsilon = initial;
}
