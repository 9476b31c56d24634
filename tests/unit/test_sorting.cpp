// tests/unit/test_sorting.cpp — sort against a plain stable sort over data of many
// shapes and sizes, and its need for free memory.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include "memory_fixture.h"
#include "session/general_builtins.h"

namespace {

// Holds builtin_sort to a reference result: data_of_kind builds an input, std::stable_sort orders
// its indices with before, and bits_of compares values by their bits, since == would reject equal
// NaNs and accept -0 for +0. The sort works on the entry pushed last: its header then holds the
// sorted values, and the next entry holds their former positions counted from 1. The last two
// tests pin down the shape of a column and the exact amount of free memory needed.
uint64_t bits_of(double x) {
    uint64_t b;
    memcpy(&b, &x, sizeof b);
    return b;
}

// The order sort promises: ascending, -0 before +0, NaNs last; ties keep the
// order of their positions.
bool before(double a, double b) {
    // The NaN tests must come first, because < is false whenever a NaN takes part and would make
    // it tie with every number. Two NaNs tie whatever their sign, so they keep their input order.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    // The two zeros compare equal, so only the sign bit separates them: before(-0.0, 0.0) is true,
    // while the reverse and two zeros of like sign give false.
    if (a == 0 && b == 0) return std::signbit(a) && !std::signbit(b);
    return a < b;
}

// The generator comes in by reference, so successive calls continue one sequence and no two random
// inputs repeat the same draws.
std::vector<double> data_of_kind(int kind, long n, std::mt19937_64 &random) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> x(n);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0, -0.0, inf, -inf, nan, -nan, 5e-324, -5e-324, 1e308, -1e308, 1, -1};
    for (long k = 0; k < n; k++) {
        switch (kind) {
        case 0: x[k] = unit(random); break;                                  // uniform in [0, 1)
        // The floor gives 0 to 6, so the values are the integers -3 to 3; a draw of 0.5 becomes
        // 3.5, then 3, then 0.
        case 1: x[k] = std::floor(unit(random) * 7) - 3; break;              // few values, many ties
        case 2: x[k] = 42; break;                                            // all equal
        case 3: x[k] = static_cast<double>(k); break;                        // sorted
        case 4: x[k] = static_cast<double>(n - k); break;                    // reversed
        // Doubles near 1e6 lie about 1.2e-10 apart, so this range holds only some 8600 values and
        // the larger sizes get ties too.
        case 5: x[k] = 1e6 + unit(random) * 1e-6; break;                     // long common prefix
        // The factor lies in [1, 2): zeros, infinities and NaNs keep their kind, while 1e308
        // overflows to infinity for factors above about 1.8.
        case 6: x[k] = specials[random() % 12] * (1 + unit(random)); break;  // signs, zeros, NaN, extremes
        default: x[k] = std::exp(unit(random) * 1400 - 700) * (random() % 2 ? 1 : -1); break;  // every exponent
        }
    }
    return x;
}

}  // namespace

TEST_F(MemoryTest, SortMatchesAStableSortOnEveryKindOfData) {
    std::mt19937_64 random(12345);
    const long sizes[] = {2, 3, 31, 32, 33, 100, 1000, 5000, 20000};
    for (int kind = 0; kind < 8; kind++) {
        for (long n : sizes) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", n " + std::to_string(n));
            memory_reset();
            error = 0;
            std::vector<double> x = data_of_kind(kind, n, random);
            header *first = push_matrix(1, n, "");
            ASSERT_EQ(error, 0);
            memcpy(matrix_elements(first), x.data(), sizeof(double) * n);
            builtin_sort(first);
            ASSERT_EQ(error, 0) << output();
            header *values = first, *positions = next_entry(first);
            ASSERT_NE(positions, nullptr);
            expect_shape(values, T_MATRIX, 1, static_cast<int>(n));
            expect_shape(positions, T_MATRIX, 1, static_cast<int>(n));
            EXPECT_EQ(next_entry(positions), nullptr);

            // Indices are sorted instead of values, so that ties show where they came from. For 3,
            // 1, 2 the order becomes 1, 2, 0, and sort must report 2, 3, 1.
            std::vector<long> order(n);
            for (long k = 0; k < n; k++) order[k] = k;
            std::stable_sort(order.begin(), order.end(), [&](long a, long b) { return before(x[a], x[b]); });
            const double *s = matrix_elements(values), *p = matrix_elements(positions);
            // Counting gives one failure per input instead of up to 20000.
            long mismatches = 0;
            for (long k = 0; k < n; k++) {
                // Values bit for bit (NaN payloads too), positions from 1.
                if (bits_of(s[k]) != bits_of(x[order[k]]) || p[k] != order[k] + 1.0) mismatches++;
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST_F(MemoryTest, SortOfAColumnKeepsItsShape) {
    header *first = push_matrix(3, 1, "");
    double *x = matrix_elements(first);
    x[0] = 3, x[1] = 1, x[2] = 2;
    builtin_sort(first);
    ASSERT_EQ(error, 0);
    expect_shape(first, T_MATRIX, 3, 1);
    expect_shape(next_entry(first), T_MATRIX, 3, 1);
    EXPECT_EQ(elements(first), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(elements(next_entry(first)), (std::vector<double>{2, 3, 1}));
}

// The two results and then 12 bytes per element of work space.
TEST_F(MemoryTest, SortNeedsTwelveBytesPerElementAboveItsResults) {
    // Each result takes 40 bytes plus 8 per element, so for 500 elements the two take 8080 bytes
    // and the work space another 6000.
    const long n = 500, results = 2 * (40 + 8 * n);
    for (long missing : {0L, 8L}) {
        memory_reset();
        error = 0;
        // The previous round left the end of the stack lowered, which would limit the push below.
        ramend = area_end;
        header *first = push_matrix(1, n, "");
        for (long k = 0; k < n; k++) matrix_elements(first)[k] = static_cast<double>(n - k);
        leave_free(results + 12 * n - missing);
        // Drops text written so far, so that the comparison below sees only the message from sort.
        output();
        builtin_sort(first);
        if (missing == 0) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(matrix_elements(first)[0], 1);
            EXPECT_EQ(matrix_elements(next_entry(first))[0], n);
        } else {
            EXPECT_EQ(error, 600);
            EXPECT_EQ(output(), "Out of memory!\n");
        }
    }
}
