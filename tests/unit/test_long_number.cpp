// tests/unit/test_long_number.cpp — long numbers: exact conversion, rounding of
// halfway cases to even, the 2^1024 limit of the digit sums; and the capacity
// check of the scratch storage.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "memory_fixture.h"
#include "numerics/long_number.h"
#include "numerics/work_storage.h"

// The rounded sum of the doubles, added exactly.
static double exact_sum(std::initializer_list<double> terms, bool *fits = nullptr) {
    digit_sum s;
    long_number zero;
    long_set_zero(&zero);
    digit_sum_load(&s, &zero);
    for (double x : terms) {
        double_parts p{};
        EXPECT_TRUE(split_double(x, &p));
        // Bit positions in the sum are counted from 2^-1024, hence the offset; a zero has no bits
        // to add and is skipped.
        if (p.mantissa) digit_sum_add_bits(&s, p.mantissa, p.low + 1024, p.negative);
    }
    long_number l;
    bool ok = digit_sum_store(&s, &l);
    if (fits) *fits = ok;
    // NAN equals nothing, itself included, so a caller that passes no fits still fails its
    // EXPECT_EQ when the sum does not fit.
    return ok ? long_to_double(&l) : NAN;
}

TEST(LongNumber, DoublesConvertExactlyBothWays) {
    std::mt19937_64 rng(7);
    // With 52 fraction bits the lowest possible bit at exponent -970 is 2^-1022, still above the
    // limit of 2^-1024, so each random value must convert without loss.
    std::uniform_int_distribution<int> exponent(-970, 1023);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    for (int k = 0; k < 2000; k++) {
        double x = std::ldexp(mantissa(rng), exponent(rng)) * (k % 2 ? -1 : 1);
        long_number l;
        ASSERT_TRUE(long_from_double(&l, x));
        EXPECT_EQ(long_to_double(&l), x);
    }
    for (double x : {0.0, 1.0, -1.0, 65536.0, 32768.0, 0.5, std::ldexp(1.0, -1024), 3 * std::ldexp(1.0, -1024),
                     std::ldexp(1.0, -1023), 1.7976931348623157e308}) {
        long_number l;
        ASSERT_TRUE(long_from_double(&l, x));
        EXPECT_EQ(long_to_double(&l), x) << x;
    }
    long_number l;
    EXPECT_FALSE(long_from_double(&l, std::ldexp(1.0, -1025)));  // below the lowest digit
    EXPECT_FALSE(long_from_double(&l, 4.9e-324));
    EXPECT_FALSE(long_from_double(&l, INFINITY));
    EXPECT_FALSE(long_from_double(&l, NAN));
}

TEST(LongNumber, NormalFormOfDigits) {
    long_number l;
    ASSERT_TRUE(long_from_double(&l, 1.0 + std::ldexp(1.0, -52)));
    // hi and lo are the positions of the highest and lowest nonzero digits in base 65536; the zero
    // digits between them can still be read.
    EXPECT_EQ(l.hi, 0);
    EXPECT_EQ(l.lo, -4);
    EXPECT_EQ(long_digit(&l, 0), 1);
    EXPECT_EQ(long_digit(&l, -1), 0);
    EXPECT_EQ(long_digit(&l, -4), 4096);  // 2^-52 = 4096 * 65536^-4
    // The sign of minus zero is dropped: zero has sign 1.
    ASSERT_TRUE(long_from_double(&l, -0.0));
    EXPECT_TRUE(long_is_zero(&l));
    EXPECT_EQ(l.sign, 1);
}

TEST(LongNumber, HalfwayCasesRoundToEven) {
    // u is the distance from 1 to the next double, so adding u / 2 lands exactly between two
    // neighbours.
    const double u = std::ldexp(1.0, -52);
    EXPECT_EQ(exact_sum({1.0, u / 2}), 1.0);                                        // tie, 1 is even
    EXPECT_EQ(exact_sum({1.0 + u, u / 2}), 1.0 + 2 * u);                            // tie, up to even
    EXPECT_EQ(exact_sum({1.0, u / 2, std::ldexp(1.0, -1000)}), 1.0 + u);            // just above the tie
    EXPECT_EQ(exact_sum({1.0, u / 2, -std::ldexp(1.0, -1000)}), 1.0);               // just below it
    EXPECT_EQ(exact_sum({-1.0 - u, -u / 2}), -1.0 - 2 * u);                         // ties are symmetric
    EXPECT_EQ(exact_sum({std::ldexp(1.0, 53), 1.0}), std::ldexp(1.0, 53));          // 2^53 + 1
    EXPECT_EQ(exact_sum({std::ldexp(1.0, 53), 3.0}), std::ldexp(1.0, 53) + 4);      // 2^53 + 3
    // Doubles near 1e20 are 16384 apart, so ordinary addition would lose the 1.
    EXPECT_EQ(exact_sum({1e20, 1.0, -1e20}), 1.0);
    // the largest double plus half its last unit: a tie whose even neighbour is 2^1024
    EXPECT_EQ(exact_sum({1.7976931348623157e308, std::ldexp(1.0, 970)}), INFINITY);
    // The last unit of the largest double is 2^971, so 2^969 is a quarter of it and rounds back
    // down.
    EXPECT_EQ(exact_sum({1.7976931348623157e308, std::ldexp(1.0, 969)}), 1.7976931348623157e308);
}

TEST(LongNumber, SumsStopAtTwoToThe1024) {
    bool fits;
    exact_sum({std::ldexp(1.0, 1023), std::ldexp(1.0, 1023)}, &fits);
    EXPECT_FALSE(fits);
    exact_sum({-std::ldexp(1.0, 1023), -std::ldexp(1.0, 1023)}, &fits);
    EXPECT_FALSE(fits);
    // Only the final sum has to fit: the first two terms reach 2^1024, and the third brings the
    // sum back to 2^1023.
    EXPECT_EQ(exact_sum({std::ldexp(1.0, 1023), std::ldexp(1.0, 1023), -std::ldexp(1.0, 1023)}, &fits),
              std::ldexp(1.0, 1023));
    EXPECT_TRUE(fits);
    EXPECT_EQ(exact_sum({-std::ldexp(1.0, 1023), std::ldexp(1.0, -1024)}, &fits),
              -std::ldexp(1.0, 1023));
    EXPECT_TRUE(fits);
}

class WorkStorageTest : public MemoryTest {};

TEST_F(WorkStorageTest, IntegerArraysTakeWholeWordPairs) {
    work_start(newram);
    // One int is rounded up to 8 bytes and three to 16, while zero ints take nothing, so c and d
    // share an address.
    int32_t *a = work_carve_ints(1), *b = work_carve_ints(3), *c = work_carve_ints(0);
    double *d = work_carve_doubles(2);
    EXPECT_EQ(reinterpret_cast<char *>(b) - reinterpret_cast<char *>(a), 8);
    EXPECT_EQ(reinterpret_cast<char *>(c) - reinterpret_cast<char *>(b), 16);
    EXPECT_EQ(reinterpret_cast<char *>(d), reinterpret_cast<char *>(c));
    EXPECT_EQ(work_end() - reinterpret_cast<char *>(d), 16);
    EXPECT_EQ(error, 0);
}

TEST_F(WorkStorageTest, CarvingPastTheEndFailsWithoutWriting) {
    // Three doubles fill the 24 bytes exactly, which is still allowed; after that even a single
    // int has no room.
    work_start(ramend - 24);
    EXPECT_NE(work_carve_doubles(3), nullptr);
    EXPECT_EQ(work_carve_ints(1), nullptr);
    EXPECT_EQ(error, 120);
    EXPECT_NE(output().find("Out of Memory!"), std::string::npos);
    error = 0;
    work_start(newram);
    // A request of 2^43 bytes and a negative count must both be refused, even with the storage
    // started afresh at newram.
    EXPECT_EQ(work_carve_doubles(1L << 40), nullptr);
    EXPECT_EQ(work_carve_rows(-1), nullptr);
    EXPECT_EQ(error, 120);
}
