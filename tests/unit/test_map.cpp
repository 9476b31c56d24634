// tests/unit/test_map.cpp — the map builtin: argument checks, broadcasting of the
// data arguments, the calls and the gathering of their results.
#include <cstring>
#include <string>
#include <vector>
#include "core/engine.h"
#include "memory_fixture.h"
#include "session/builtins.h"

namespace {

// The probes stand in for builtins of one and two arguments: the rows "left" and
// "diag" of the table are pointed at them for the duration of a test.
std::vector<std::vector<double>> probe_arguments;  // each call's argument elements
// A flat list over all calls: one call of probe_two adds two entries here but only one vector to
// probe_arguments.
std::vector<int> probe_types;                       // each call's argument types
int probe_mode;
// PROBE_TYPE_CHANGES and PROBE_FAILS_SECOND depend on how many calls are on record, so
// probe_arguments has to be empty when a run in one of these modes starts.
enum { PROBE_REAL, PROBE_ECHO, PROBE_TYPE_CHANGES, PROBE_ROW, PROBE_FAILS_SECOND, PROBE_ONE_BY_ONE };

// Follows the entries from first up to the end of the stack, so a probe must call it before
// pushing its result, which would otherwise be recorded as one more argument.
void record(header *first) {
    std::vector<double> seen;
    for (header *h = first; h; h = next_entry(h)) {
        probe_types.push_back(h->type);
        // Anything but T_REAL is read as two doubles, which fits complex and interval scalars but
        // not a matrix entry.
        int per = h->type == T_REAL ? 1 : 2;
        for (int k = 0; k < per; k++) seen.push_back(real_data(h)[k]);
    }
    probe_arguments.push_back(seen);
}

// One argument x: 2x + 1, or per probe_mode another kind of result.
void probe_one(header *first) {
    record(first);
    // Counts from 1, because record has already added the current call.
    size_t call = probe_arguments.size();
    double x = *real_data(first);
    header *result;
    switch (probe_mode) {
    case PROBE_ECHO:
        return;  // the argument itself is the result
    case PROBE_TYPE_CHANGES:
        result = call == 1 ? push_real(x, "") : push_complex(x, 1, "");
        break;
    case PROBE_ROW:
        result = push_matrix(1, 2, "");
        matrix_elements(result)[0] = matrix_elements(result)[1] = x;
        break;
    case PROBE_FAILS_SECOND:
        if (call == 2) {
            report_error(9, "probe failed\n");
            return;
        }
        result = push_real(x, "");
        break;
    case PROBE_ONE_BY_ONE:
        result = push_matrix(1, 1, "");
        matrix_elements(result)[0] = -x;
        break;
    default:
        result = push_real(2 * x + 1, "");
    }
    // If the push failed, error is set and there is no result to move.
    if (error) return;
    // The result replaces the argument at first, which is where the tests look for it.
    move_result(first, result);
}

// Two arguments a, b: 10a + b; in echo mode the arguments themselves.
void probe_two(header *first) {
    record(first);
    if (probe_mode == PROBE_ECHO) return;
    header *second = next_entry(first);
    // The factor 10 makes the argument order visible: (1, 10) gives 20, while swapped arguments
    // would give 101.
    header *result = push_real(10 * *real_data(first) + *real_data(second), "");
    if (error) return;
    move_result(first, result);
}

// The fixture changes the global builtin_table, so TearDown has to put back the functions that
// SetUp saved, or later tests would call the probes.
class MapTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        probe_arguments.clear();
        probe_types.clear();
        probe_mode = PROBE_REAL;
        replace("left", 1, probe_one, &saved_one);
        replace("diag", 2, probe_two, &saved_two);
    }
    void TearDown() override {
        replace("left", 1, saved_one, nullptr);
        replace("diag", 2, saved_two, nullptr);
        MemoryTest::TearDown();
    }
    // Name and argument count must both match, since the same name with another count is a
    // different function. The scan ends at the row whose name is null.
    static void replace(const char *name, int nargs, void (*function)(header *), void (**saved)(header *)) {
        for (int i = 0; builtin_table[i].name; i++) {
            if (strcmp(builtin_table[i].name, name) == 0 && builtin_table[i].nargs == nargs) {
                if (saved) *saved = builtin_table[i].function;
                builtin_table[i].function = function;
                return;
            }
        }
        // FAIL needs a function returning void and leaves only this helper; after a fatal failure
        // in SetUp, googletest does not run the test body.
        FAIL() << "no builtin row " << name;
    }
    header *name(const char *text) { return push_string(text, static_cast<long>(strlen(text)), ""); }
    // Fills the elements row by row. The caller must give exactly rows * cols values, as nothing
    // checks the number.
    header *real_matrix(int rows, int cols, const std::vector<double> &values) {
        header *h = push_matrix(rows, cols, "");
        for (size_t k = 0; k < values.size(); k++) matrix_elements(h)[k] = values[k];
        return h;
    }

    void (*saved_one)(header *) = nullptr;
    void (*saved_two)(header *) = nullptr;
};

TEST_F(MapTest, OneArgumentFunctionOverARow) {
    header *first = name("left");
    real_matrix(1, 3, {1, 2, 3});
    builtin_map(first);
    ASSERT_EQ(error, 0) << output();
    expect_shape(first, T_MATRIX, 1, 3);
    EXPECT_EQ(elements(first), (std::vector<double>{3, 5, 7}));
    // The stack ends right behind the result, so neither the data argument nor leftovers of the
    // calls remain.
    EXPECT_EQ(newram, entry_end(first));
    EXPECT_EQ(probe_arguments, (std::vector<std::vector<double>>{{1}, {2}, {3}}));
}

// An extent of 1 is stretched to the other argument's extent: 2x1 with 1x3 gives 2x3. The element
// in row 2, column 3 is 10 * 2 + 30 = 50.
TEST_F(MapTest, ColumnAndRowGiveTheTable) {
    header *first = name("diag");
    real_matrix(2, 1, {1, 2});
    real_matrix(1, 3, {10, 20, 30});
    builtin_map(first);
    ASSERT_EQ(error, 0) << output();
    expect_shape(first, T_MATRIX, 2, 3);
    EXPECT_EQ(elements(first), (std::vector<double>{20, 30, 40, 30, 40, 50}));
    // Calls in row order, with the scalar elements (i, j) of both arguments.
    EXPECT_EQ(probe_arguments,
              (std::vector<std::vector<double>>{{1, 10}, {1, 20}, {1, 30}, {2, 10}, {2, 20}, {2, 30}}));
}

TEST_F(MapTest, ArgumentsArePushedAsScalarsOfTheirKind) {
    header *first = name("diag");
    header *c = push_cmatrix(1, 2, "");
    // Two (re, im) pairs, 1+2i and 3+4i. The interval pushed next is a single value and goes into
    // both calls.
    double cv[] = {1, 2, 3, 4};
    memcpy(matrix_elements(c), cv, sizeof cv);
    push_interval(5, 6, "");
    probe_mode = PROBE_ECHO;
    builtin_map(first);
    ASSERT_EQ(error, 0) << output();
    EXPECT_EQ(probe_types, (std::vector<int>{T_COMPLEX, T_INTERVAL, T_COMPLEX, T_INTERVAL}));
    EXPECT_EQ(probe_arguments, (std::vector<std::vector<double>>{{1, 2, 5, 6}, {3, 4, 5, 6}}));
    // two calls that each returned their arguments: the complex first one counts
    expect_shape(first, T_CMATRIX, 1, 2);
    EXPECT_EQ(elements(first), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(MapTest, ResultKinds) {
    // A single call's result is the result, whatever its type.
    header *first = name("left");
    // A scalar argument leads to one call, so the 1x2 matrix [4, 4] that the probe makes is
    // accepted here, though it is refused below for three elements.
    push_real(4, "");
    probe_mode = PROBE_ROW;
    builtin_map(first);
    ASSERT_EQ(error, 0);
    expect_shape(first, T_MATRIX, 1, 2);

    // Several calls: each must give a scalar of the first call's kind.
    struct {
        int mode;
        int code;
        // When the function itself fails, its own code and message stay and map only adds a line.
        const char *message;
    } cases[] = {
        {PROBE_TYPE_CHANGES, 1, "Illegal function result in map.\n"},
        {PROBE_ROW, 1, "Illegal function result in map.\n"},
        {PROBE_FAILS_SECOND, 9, "probe failed\nError in map.\n"},
        {PROBE_ONE_BY_ONE, 0, ""},
    };
    // The successful case has to stay last, because the checks after the loop read the result it
    // leaves at first.
    for (auto &c : cases) {
        memory_reset();
        error = 0;
        // The probe numbers its calls by the length of this list, so each case has to start from
        // an empty one.
        probe_arguments.clear();
        probe_mode = c.mode;
        first = name("left");
        real_matrix(1, 3, {1, 2, 3});
        builtin_map(first);
        EXPECT_EQ(error, c.code) << c.mode;
        EXPECT_EQ(output(), c.message) << c.mode;
    }
    // A 1x1 matrix counts as the scalar it holds.
    expect_shape(first, T_MATRIX, 1, 3);
    EXPECT_EQ(elements(first), (std::vector<double>{-1, -2, -3}));
}

TEST_F(MapTest, ArgumentErrors) {
    struct {
        const char *title;
        // A plain function pointer, so the lambdas below cannot capture anything and have to push
        // with fixed values.
        void (*push)();
        int code;
        const char *message;
    } cases[] = {
        {"no arguments", [] {}, 1, "Map needs arguments.\n"},
        {"only a name", [] { push_string("left", 4, ""); }, 26, "Wrong arguments for map\n"},
        {"sixteen data arguments",
         [] {
             push_string("left", 4, "");
             // With the name this makes seventeen entries; the data arguments alone exceed what
             // map accepts.
             for (int k = 0; k < 16; k++) push_real(k, "");
         },
         26, "Wrong arguments for map\n"},
        {"no string",
         [] {
             push_real(1, "");
             push_real(2, "");
         },
         1, "Map needs a string as first argument.\n"},
        {"string data",
         [] {
             push_string("left", 4, "");
             push_string("x", 1, "");
         },
         26, "Wrong arguments for map\n"},
        {"rows",
         [] {
             // Two rows against three: neither extent is 1, so neither argument can be stretched.
             push_string("diag", 4, "");
             push_matrix(2, 1, "");
             push_matrix(3, 1, "");
         },
         1, "Rows do not match in map!\n"},
        {"columns",
         [] {
             // The rows 1 and 2 go together, so only the columns 2 and 3 clash.
             push_string("diag", 4, "");
             push_matrix(1, 2, "");
             push_matrix(2, 3, "");
         },
         1, "Colums do not match in map!\n"},
        {"unknown function",
         [] {
             push_string("nosuchthing", 11, "");
             push_real(1, "");
         },
         1, "Error in map.\n"},
        {"no builtin with that many arguments",
         [] {
             // The name exists in the table with one argument; asking for it with two finds no
             // row.
             push_string("left", 4, "");
             push_real(1, "");
             push_real(2, "");
         },
         1, "Error in map.\n"},
    };
    for (auto &c : cases) {
        memory_reset();
        error = 0;
        // Taken before the pushes, as push returns nothing. In the case without arguments it
        // points at the end of the stack, where no entry stands.
        header *first = entry(newram);
        c.push();
        builtin_map(first);
        EXPECT_EQ(error, c.code) << c.title;
        EXPECT_EQ(output(), c.message) << c.title;
    }
    // The list is not cleared inside the loop, so this covers every case: the errors are found
    // before any call.
    EXPECT_TRUE(probe_arguments.empty());
}

// An extent of 0 wins over an extent of 1, as in 2x1 with 2x0, which gives 2x0. The result keeps
// its shape although it has no elements.
TEST_F(MapTest, EmptyDataMakesNoCall) {
    struct {
        int ra, ca, rb, cb, rows, cols;
    } cases[] = {{1, 0, 1, 1, 1, 0}, {0, 3, 1, 1, 0, 3}, {2, 1, 2, 0, 2, 0}};
    for (auto &c : cases) {
        memory_reset();
        header *first = name("diag");
        push_matrix(c.ra, c.ca, "");
        push_matrix(c.rb, c.cb, "");
        builtin_map(first);
        ASSERT_EQ(error, 0);
        expect_shape(first, T_MATRIX, c.rows, c.cols);
        EXPECT_EQ(newram, entry_end(first));
    }
    EXPECT_TRUE(probe_arguments.empty());
}

TEST_F(MapTest, CallsReuseTheirStackSpace) {
    // The result needs 40 + 8000 bytes; each call needs 80 bytes for its argument
    // and its result. If calls did not reuse their space, a thousand would not fit.
    header *first = name("left");
    std::vector<double> values(1000);
    for (int k = 0; k < 1000; k++) values[k] = k;
    real_matrix(1, 1000, values);
    // Called after the arguments are pushed, so the limit covers only what map adds. A thousand
    // calls at 80 bytes each would take 80000 bytes.
    leave_free(40 + 8000 + 80);
    builtin_map(first);
    ASSERT_EQ(error, 0) << output();
    expect_shape(first, T_MATRIX, 1, 1000);
    std::vector<double> got = elements(first);
    for (int k = 0; k < 1000; k++) EXPECT_EQ(got[k], 2 * k + 1);
}

}  // namespace
