// tests/unit/test_interval.cpp — interval element functions: outward-rounded
// arithmetic, powers, lattice operations, elementary functions, comparisons and
// the Horner forms.
//
// Expected bounds written as hexadecimal doubles were computed with exact
// rational arithmetic: the exact result of the operation on the bounds, rounded
// to the nearest double, then multiplied exactly by 1 - 2^-52 (lower bound) or
// 1 + 2^-52 (upper bound) and rounded again.
#include <cmath>
#include <string>
#include "memory_fixture.h"
#include "core/interval.h"

namespace {

// Both function types take an interval as two doubles, lower bound first, and write the result
// through the last pointer. They return nothing: a failure shows in the global error and the
// printed message, which is why the tests watch error, output() and the result slot. The
// comparisons share the binary type but write a single double.
typedef void (*interval_binary)(const double *, const double *, double *);
typedef void (*interval_unary)(const double *, double *);

// One operation with its operands and the two bounds it must produce. They are compared for
// equality, so lo and hi include the widening: [1,2] plus [3,4] is [4,6], the lower bound 4(1 -
// 2^-52) lies two units below 4, and 6(1 + 2^-52) falls halfway between two doubles and goes to
// the even one, 0x1.8000000000002p+2.
struct binary_case {
    interval_binary fn;
    double a[2], b[2];
    double lo, hi;
};

const double inf = INFINITY;

// Bounds of sums, differences, products over every sign pattern of the bounds
// (positive, negative, straddling 0, touching 0 from either side) and quotients.
const binary_case arithmetic_cases[] = {
    {interval_add, {1.0, 2.0}, {3.0, 4.0}, 0x1.ffffffffffffep+1, 0x1.8000000000002p+2},
    {interval_add, {-1.0, 2.0}, {-5.0, 0.5}, -0x1.8000000000002p+2, 0x1.4000000000001p+1},
    {interval_add, {0.0, 0.0}, {0.0, 0.0}, 0.0, 0.0},
    {interval_subtract, {1.0, 2.0}, {3.0, 5.0}, -0x1.0000000000001p+2, -0x1.ffffffffffffep-1},
    {interval_subtract, {-1.0, 2.0}, {-5.0, 0.5}, -0x1.8000000000002p+0, 0x1.c000000000002p+2},
    {interval_multiply, {1.0, 2.0}, {1.0, 2.0}, 0x1.ffffffffffffep-1, 0x1.0000000000001p+2},
    {interval_multiply, {1.0, 2.0}, {-3.0, -2.0}, -0x1.8000000000002p+2, -0x1.ffffffffffffep+0},
    {interval_multiply, {1.0, 2.0}, {-3.0, 4.0}, -0x1.8000000000002p+2, 0x1.0000000000001p+3},
    {interval_multiply, {1.0, 2.0}, {0.0, 5.0}, 0.0, 0x1.4000000000001p+3},
    {interval_multiply, {1.0, 2.0}, {-5.0, 0.0}, -0x1.4000000000001p+3, 0.0},
    {interval_multiply, {-3.0, -2.0}, {1.0, 2.0}, -0x1.8000000000002p+2, -0x1.ffffffffffffep+0},
    {interval_multiply, {-3.0, -2.0}, {-3.0, -2.0}, 0x1.ffffffffffffep+1, 0x1.2000000000001p+3},
    {interval_multiply, {-3.0, -2.0}, {-3.0, 4.0}, -0x1.8000000000002p+3, 0x1.2000000000001p+3},
    {interval_multiply, {-3.0, -2.0}, {0.0, 5.0}, -0x1.e000000000002p+3, 0.0},
    {interval_multiply, {-3.0, -2.0}, {-5.0, 0.0}, 0.0, 0x1.e000000000002p+3},
    {interval_multiply, {-3.0, 4.0}, {1.0, 2.0}, -0x1.8000000000002p+2, 0x1.0000000000001p+3},
    {interval_multiply, {-3.0, 4.0}, {-3.0, -2.0}, -0x1.8000000000002p+3, 0x1.2000000000001p+3},
    {interval_multiply, {-3.0, 4.0}, {-3.0, 4.0}, -0x1.8000000000002p+3, 0x1.0000000000001p+4},
    {interval_multiply, {-3.0, 4.0}, {0.0, 5.0}, -0x1.e000000000002p+3, 0x1.4000000000001p+4},
    {interval_multiply, {-3.0, 4.0}, {-5.0, 0.0}, -0x1.4000000000001p+4, 0x1.e000000000002p+3},
    {interval_multiply, {-4.0, 3.0}, {-3.0, 4.0}, -0x1.0000000000001p+4, 0x1.8000000000002p+3},
    {interval_multiply, {0.0, 5.0}, {1.0, 2.0}, 0.0, 0x1.4000000000001p+3},
    {interval_multiply, {0.0, 5.0}, {-3.0, -2.0}, -0x1.e000000000002p+3, 0.0},
    {interval_multiply, {0.0, 5.0}, {-3.0, 4.0}, -0x1.e000000000002p+3, 0x1.4000000000001p+4},
    {interval_multiply, {0.0, 5.0}, {0.0, 5.0}, 0.0, 0x1.9000000000002p+4},
    {interval_multiply, {0.0, 5.0}, {-5.0, 0.0}, -0x1.9000000000002p+4, 0.0},
    {interval_multiply, {-5.0, 0.0}, {1.0, 2.0}, -0x1.4000000000001p+3, 0.0},
    {interval_multiply, {-5.0, 0.0}, {-3.0, -2.0}, 0.0, 0x1.e000000000002p+3},
    {interval_multiply, {-5.0, 0.0}, {-3.0, 4.0}, -0x1.4000000000001p+4, 0x1.e000000000002p+3},
    {interval_multiply, {-5.0, 0.0}, {0.0, 5.0}, -0x1.9000000000002p+4, 0.0},
    {interval_multiply, {-5.0, 0.0}, {-5.0, 0.0}, 0.0, 0x1.9000000000002p+4},
    {interval_divide, {1.0, 2.0}, {1.0, 2.0}, 0x1.ffffffffffffep-2, 0x1.0000000000001p+1},
    {interval_divide, {1.0, 2.0}, {-4.0, -2.0}, -0x1.0000000000001p+0, -0x1.ffffffffffffep-3},
    {interval_divide, {1.0, 2.0}, {3.0, 3.0}, 0x1.5555555555554p-2, 0x1.5555555555556p-1},
    {interval_divide, {-2.0, -1.0}, {1.0, 2.0}, -0x1.0000000000001p+1, -0x1.ffffffffffffep-2},
    {interval_divide, {-2.0, -1.0}, {-4.0, -2.0}, 0x1.ffffffffffffep-3, 0x1.0000000000001p+0},
    {interval_divide, {-2.0, -1.0}, {3.0, 3.0}, -0x1.5555555555556p-1, -0x1.5555555555554p-2},
    {interval_divide, {-1.0, 2.0}, {1.0, 2.0}, -0x1.0000000000001p+0, 0x1.0000000000001p+1},
    {interval_divide, {-1.0, 2.0}, {-4.0, -2.0}, -0x1.0000000000001p+0, 0x1.0000000000001p-1},
    {interval_divide, {-1.0, 2.0}, {3.0, 3.0}, -0x1.5555555555556p-2, 0x1.5555555555556p-1},
    // A divisor starting at 0 counts as positive: the quotients by 0 are infinite.
    {interval_divide, {1.0, 2.0}, {0.0, 1.0}, 0x1.ffffffffffffep-1, inf},
    {interval_divide, {-2.0, -1.0}, {0.0, 1.0}, -inf, -0x1.ffffffffffffep-1},
    {interval_divide, {-1.0, 2.0}, {0.0, 1.0}, -inf, inf},
    // Where the relative widening cannot move a bound: an underflowed 0 moves to the
    // smallest subnormal on the side of the true value, a subnormal by one unit, an
    // overflowed bound on the inner side comes back to the largest double.
    {interval_multiply, {1e-300, 1e-300}, {1e-300, 1e-300}, 0.0, 0x1p-1074},
    {interval_multiply, {-1e-300, -1e-300}, {1e-300, 1e-300}, -0x1p-1074, 0.0},
    {interval_divide, {1e-300, 1e-300}, {1e300, 1e300}, 0.0, 0x1p-1074},
    {interval_add, {0x1p-1074, 0x1p-1074}, {0x1p-1074, 0x1p-1074}, 0x1p-1074, 0x3p-1074},
    {interval_add, {1e308, 1e308}, {1e308, 1e308}, 0x1.fffffffffffffp+1023, inf},
    {interval_subtract, {-1e308, -1e308}, {1e308, 1e308}, -inf, -0x1.fffffffffffffp+1023},
    {interval_power, {1e-200, 1e-200}, {2.0, 2.0}, 0.0, 0x1p-1074},
    {interval_power, {-1e-200, -1e-200}, {3.0, 3.0}, -0x1p-1074, 0.0},
    // No NaN bound from bounded operands: 0 times an unbounded side is 0, 0 over a
    // divisor that counts as positive is 0, inf - inf leaves the side unbounded.
    {interval_multiply, {0.0, 0.0}, {1.0, inf}, 0.0, 0.0},
    {interval_multiply, {-inf, inf}, {0.0, 0.0}, 0.0, 0.0},
    {interval_divide, {0.0, 0.0}, {0.0, 1.0}, 0.0, 0.0},
    {interval_add, {inf, inf}, {-inf, -inf}, -inf, inf},
    // Powers: a positive base through the four corners, otherwise a point
    // integer exponent with the odd, even and negative cases.
    {interval_power, {2.0, 3.0}, {-1.0, 1.0}, 0x1.5555555555554p-2, 0x1.8000000000002p+1},
    {interval_power, {0.25, 4.0}, {0.5, 2.0}, 0x1.ffffffffffffep-5, 0x1.0000000000001p+4},
    {interval_power, {2.0, 2.0}, {3.0, 3.0}, 0x1.ffffffffffffep+2, 0x1.0000000000001p+3},
    {interval_power, {-3.0, -2.0}, {3.0, 3.0}, -0x1.b000000000002p+4, -0x1.ffffffffffffep+2},
    {interval_power, {-3.0, -2.0}, {2.0, 2.0}, 0x1.ffffffffffffep+1, 0x1.2000000000001p+3},
    {interval_power, {-1.0, 2.0}, {2.0, 2.0}, 0.0, 0x1.0000000000001p+2},
    {interval_power, {-3.0, 2.0}, {2.0, 2.0}, 0.0, 0x1.2000000000001p+3},
    {interval_power, {0.0, 4.0}, {2.0, 2.0}, 0.0, 0x1.0000000000001p+4},
    {interval_power, {-2.0, -1.0}, {-1.0, -1.0}, -0x1.0000000000001p+0, -0x1.ffffffffffffep-2},
    {interval_power, {-2.0, -1.0}, {-2.0, -2.0}, 0x1.ffffffffffffep-3, 0x1.0000000000001p+0},
    {interval_power, {-2.0, -1.0}, {-3.0, -3.0}, -0x1.0000000000001p+0, -0x1.ffffffffffffep-4},
    {interval_power, {-5.0, 3.0}, {0.0, 0.0}, 1.0, 1.0},
    // Lattice operations are exact.
    {interval_intersection, {1.0, 3.0}, {2.0, 4.0}, 2.0, 3.0},
    {interval_intersection, {1.0, 2.0}, {2.0, 4.0}, 2.0, 2.0},
    {interval_hull, {1.0, 2.0}, {3.0, 4.0}, 1.0, 4.0},
    {interval_hull, {-1.0, 5.0}, {0.0, 1.0}, -1.0, 5.0},
    {interval_min, {1.0, 5.0}, {2.0, 3.0}, 1.0, 3.0},
    {interval_max, {1.0, 5.0}, {2.0, 3.0}, 2.0, 5.0},
};

std::string describe(const double *a, const double *b) {
    char text[160];
    snprintf(text, sizeof text, "[%.17g, %.17g] with [%.17g, %.17g]", a[0], a[1], b[0], b[1]);
    return text;
}

}  // namespace

// For [1,2] times [-3,4] the extreme products are 2 times -3 = -6 and 2 times 4 = 8, and the
// widening takes them just outside, to -0x1.8000000000002p+2 and 0x1.0000000000001p+3. An exact 0
// stays 0, as [1,2] times [0,5] shows, whereas a product that underflowed to 0 gets one subnormal
// on the side of the true value.
TEST_F(MemoryTest, IntervalArithmeticBounds) {
    for (const binary_case &c : arithmetic_cases) {
        // NaN equals nothing, itself included, so a bound the function fails to write cannot pass
        // the comparison below.
        double r[2] = {NAN, NAN};
        c.fn(c.a, c.b, r);
        SCOPED_TRACE(describe(c.a, c.b));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(r[0], c.lo);
        EXPECT_EQ(r[1], c.hi);
    }
    EXPECT_EQ(output(), "");
}

// The bound products picked by sign must be the extreme ones of all four.
TEST_F(MemoryTest, IntervalProductIsHullOfTheFourProducts) {
    // Six intervals give 36 pairs. Two of them straddle 0 with the larger part on opposite sides
    // and need more than one candidate for a bound: for [-1.1,3.3] times [-4.4,0.7] the upper
    // bound is the larger of 4.84 and 2.31.
    const double bounds[][2] = {{-7.5, -0.3}, {-2.25, 0.0}, {-1.1, 3.3}, {-4.4, 0.7}, {0.0, 0.9}, {0.2, 6.1}};
    for (const auto &a : bounds) {
        for (const auto &b : bounds) {
            double p[4] = {a[0] * b[0], a[0] * b[1], a[1] * b[0], a[1] * b[1]};
            double r[2];
            interval_multiply(a, b, r);
            SCOPED_TRACE(describe(a, b));
            EXPECT_EQ(r[0], widen_down(fmin(fmin(p[0], p[1]), fmin(p[2], p[3]))));
            EXPECT_EQ(r[1], widen_up(fmax(fmax(p[0], p[1]), fmax(p[2], p[3]))));
        }
    }
}

// An element function may be handed its result slot as one of its operands.
TEST_F(MemoryTest, IntervalResultMayOverwriteAnOperand) {
    // The lower bound is 4 times -3 = -12 and the upper -3 times -3 = 9. Storing -12 in a[0]
    // before the upper product is formed would turn the latter into -12 times -3 = 36, so the
    // operands have to be read before the slot is written.
    double a[2] = {-3, 4}, b[2] = {-3, -2};
    interval_multiply(a, b, a);
    EXPECT_EQ(a[0], -0x1.8000000000002p+3);
    EXPECT_EQ(a[1], 0x1.2000000000001p+3);
    double c[2] = {1, 2};
    interval_negate(c, c);
    EXPECT_EQ(c[0], -2);
    EXPECT_EQ(c[1], -1);
}

TEST_F(MemoryTest, IntervalDomainFailures) {
    struct failing_case {
        interval_binary fn;
        double a[2], b[2];
        const char *message;
    };
    // A divisor is refused once its lower bound is negative and it reaches 0; [-1,0] fails here
    // although [0,1] passes in the arithmetic table. Powers have two separate refusals. A base
    // whose lower bound is not positive needs a point integer exponent, so 0.5, [2,3], NaN and
    // even the whole number 2^40 are turned away. With a valid negative exponent the base must not
    // contain 0, not even as its upper bound, as in [-1,0] to the power -3.
    const failing_case cases[] = {
        {interval_divide, {1, 2}, {-1, 1}, "Division by 0\n"},
        {interval_divide, {1, 2}, {-1, 0}, "Division by 0\n"},
        {interval_intersection, {1, 2}, {3, 4}, "Empty intersection.\n"},
        {interval_power, {-1, 2}, {0.5, 0.5}, "Cannot raise negative number to non-integer power.\n"},
        {interval_power, {0, 4}, {0.5, 0.5}, "Cannot raise negative number to non-integer power.\n"},
        {interval_power, {-2, -1}, {2, 3}, "Cannot raise negative number to non-integer power.\n"},
        {interval_power, {-2, -1}, {0x1p40, 0x1p40}, "Cannot raise negative number to non-integer power.\n"},
        {interval_power, {-2, -1}, {NAN, NAN}, "Cannot raise negative number to non-integer power.\n"},
        {interval_power, {-1, 1}, {-1, -1}, "0^n undefined for negative n\n"},
        {interval_power, {-1, 1}, {-2, -2}, "0^n undefined for negative n\n"},
        {interval_power, {-1, 0}, {-3, -3}, "0^n undefined for negative n\n"},
    };
    for (const failing_case &c : cases) {
        error = 0;
        // Recognisable contents for the slot: they must still be there afterwards, so an operation
        // has to check its operands before it stores a bound.
        double r[2] = {7, 8};
        c.fn(c.a, c.b, r);
        SCOPED_TRACE(describe(c.a, c.b));
        EXPECT_EQ(error, 1);
        EXPECT_EQ(output(), c.message);
        EXPECT_EQ(r[0], 7);
        EXPECT_EQ(r[1], 8);
    }
}

TEST_F(MemoryTest, IntervalNegateAbsAndExactRoots) {
    struct unary_case {
        interval_unary fn;
        double a[2];
        double lo, hi;
    };
    // The same widening applies as in the arithmetic: sqrt of [4,9] is [2,3] moved outwards, while
    // results that are exactly 0, such as log 1 or atan 0, keep that value. At the extremes,
    // exp(-800) underflows and gets the smallest subnormal as its upper bound, and exp(710)
    // overflows, so as a lower bound it comes back to the largest double.
    const unary_case cases[] = {
        {interval_negate, {1, 2}, -2, -1},
        {interval_negate, {-3, 4}, -4, 3},
        {interval_abs, {1, 2}, 1, 2},
        {interval_abs, {-3, 2}, 0, 3},
        {interval_abs, {-1, 4}, 0, 4},
        {interval_abs, {-3, -1}, 0, 3},
        {interval_sqrt, {4, 9}, 0x1.ffffffffffffep+0, 0x1.8000000000002p+1},
        {interval_log, {1, 1}, 0, 0},
        {interval_exp, {0, 0}, 0x1.ffffffffffffep-1, 0x1.0000000000001p+0},
        {interval_atan, {0, 0}, 0, 0},
        {interval_tan, {0, 0}, 0, 0},
        {interval_exp, {-800, -800}, 0, 0x1p-1074},
        {interval_exp, {710, 720}, 0x1.fffffffffffffp+1023, inf},
    };
    for (const unary_case &c : cases) {
        double r[2] = {NAN, NAN};
        c.fn(c.a, r);
        SCOPED_TRACE(describe(c.a, c.a));
        EXPECT_EQ(r[0], c.lo);
        EXPECT_EQ(r[1], c.hi);
    }
    EXPECT_EQ(error, 0);
}

// Bounds of transcendental results must strictly enclose the true values
// (decimal expansions to more digits than a double holds) and stay within a
// few units in the last place of them.
TEST_F(MemoryTest, IntervalElementaryFunctionsEncloseTrueValues) {
    // lower_true and upper_true are the function values at the two ends of a. That pairing holds
    // because the functions in the table increase over the intervals used; a decreasing one would
    // need them exchanged.
    struct enclosure_case {
        interval_unary fn;
        double a[2];
        double lower_true, upper_true;
    };
    const enclosure_case cases[] = {
        {interval_exp, {1, 2}, 2.71828182845904523536028747135, 7.38905609893065022723042746058},
        {interval_log, {2, 10}, 0.693147180559945309417232121458, 2.30258509299404568401799145468},
        {interval_sqrt, {2, 3}, 1.41421356237309504880168872421, 1.73205080756887729352744634151},
        {interval_atan, {-1, 1}, -0.785398163397448309615660845820, 0.785398163397448309615660845820},
        {interval_tan, {-1, 1.5}, -1.55740772465490223050697480745, 14.1014199471717193876460836812},
    };
    for (const enclosure_case &c : cases) {
        double r[2];
        c.fn(c.a, r);
        SCOPED_TRACE(describe(c.a, c.a));
        // The decimal constant is itself rounded to a double when compiled. Being strictly below
        // that double puts r[0] at least one double lower, and so below the true value too,
        // whichever way the constant was rounded.
        EXPECT_LT(r[0], c.lower_true);
        EXPECT_GT(r[1], c.upper_true);
        // nextafter() minus the value is the spacing of doubles at that magnitude; fabs() keeps it
        // positive for negative bounds such as tan(-1). Four spacings leave room for the library's
        // rounding error and the widening, yet catch a bound that is needlessly loose.
        EXPECT_LE(c.lower_true - r[0], 4 * (nextafter(fabs(c.lower_true), inf) - fabs(c.lower_true)));
        EXPECT_LE(r[1] - c.upper_true, 4 * (nextafter(fabs(c.upper_true), inf) - fabs(c.upper_true)));
    }
    EXPECT_EQ(error, 0);
}

TEST_F(MemoryTest, IntervalElementaryDomainFailures) {
    struct failing_case {
        interval_unary fn;
        double a[2];
        const char *message;
    };
    // A lower bound of 0 is refused by sqrt and log alike. For tan, [0,2] and [4,5] contain a
    // pole, at about 1.571 and 4.712. The double 1.5707963267948966 lies slightly below pi/2,
    // where tan is still finite, and is refused as well, so the permitted range ends before it.
    const failing_case cases[] = {
        {interval_sqrt, {0, 4}, "Sqrt out of range\n"},
        {interval_sqrt, {-1, 4}, "Sqrt out of range\n"},
        {interval_log, {0, 1}, "Log out of range\n"},
        {interval_log, {-2, -1}, "Log out of range\n"},
        {interval_tan, {0, 2}, "tan out of range\n"},
        {interval_tan, {-1.5707963267948966, 0}, "tan out of range\n"},
        {interval_tan, {0, 1.5707963267948966}, "tan out of range\n"},
        {interval_tan, {4, 5}, "tan out of range\n"},
    };
    for (const failing_case &c : cases) {
        error = 0;
        double r[2] = {7, 8};
        c.fn(c.a, r);
        SCOPED_TRACE(describe(c.a, c.a));
        EXPECT_EQ(error, 1);
        EXPECT_EQ(output(), c.message);
        EXPECT_EQ(r[0], 7);
        EXPECT_EQ(r[1], 8);
    }
}

// Expected bounds: the mean-value form f(m) + d*(f'(m) + [-1,1]*d) evaluated in
// exact rational arithmetic with sin m and cos m from their Taylor series, then
// clamped to [-1, 1]; they were checked to enclose the function at 101 points.
TEST_F(MemoryTest, IntervalSineAndCosineMeanValueForms) {
    struct trig_case {
        double a[2];
        double sin_bounds[2], cos_bounds[2];
    };
    // Worked for sin on [0,0.1]: m = 0.05 and d = [-0.05,0.05], sin m = 0.0499792 and cos m =
    // 0.9987503. The slope factor reaches 1.0487503, times 0.05 gives 0.0524375, and the bounds
    // are 0.0499792 minus and plus that, -0.0024583 and 0.1024167. The lower one is below the true
    // minimum 0, so the form is wider than the range. On [0,10] the clamp decides all bounds, and
    // the point 0.5 has d = 0, leaving just f(m).
    const trig_case cases[] = {
        {{0, 0.1}, {-0.002458343749069984, 0.10241668229042665}, {0.99375130193143235, 1}},
        {{1, 1.5}, {0.80765402875676906, 1}, {0.015576207556372111, 0.61506851723416522}},
        {{-2, -1}, {-1, -0.71212638577020293}, {-0.67801029163432436, 0.81948469496973009}},
        {{3, 3.3}, {-0.1809019461378498, 0.16408745140355255}, {-1, -0.97620357136626967}},
        {{0, 10}, {-1, 1}, {-1, 1}},
        {{0.5, 0.5}, {0.47942553860420301, 0.47942553860420301}, {0.87758256189037276, 0.87758256189037276}},
    };
    for (const trig_case &c : cases) {
        SCOPED_TRACE(describe(c.a, c.a));
        double s[2], k[2];
        interval_sin(c.a, s);
        interval_cos(c.a, k);
        // The table holds values without widening, so the comparison allows for rounding and
        // widening; the enclosure itself is tested by the samples that follow.
        EXPECT_NEAR(s[0], c.sin_bounds[0], 1e-15);
        EXPECT_NEAR(s[1], c.sin_bounds[1], 1e-15);
        EXPECT_NEAR(k[0], c.cos_bounds[0], 1e-15);
        EXPECT_NEAR(k[1], c.cos_bounds[1], 1e-15);
        for (double x : {c.a[0], (c.a[0] + c.a[1]) / 2, c.a[1]}) {
            EXPECT_LE(s[0], sin(x));
            EXPECT_GE(s[1], sin(x));
            EXPECT_LE(k[0], cos(x));
            EXPECT_GE(k[1], cos(x));
        }
        // The outward widening must not carry a clamped bound past 1 or -1.
        EXPECT_GE(s[0], -1);
        EXPECT_LE(s[1], 1);
        EXPECT_GE(k[0], -1);
        EXPECT_LE(k[1], 1);
    }
    EXPECT_EQ(error, 0);
}

TEST_F(MemoryTest, IntervalComparisonsAndTests) {
    struct compare_case {
        interval_binary fn;
        double a[2], b[2];
        double expected;
    };
    // An order holds when it holds for all pairs of points: [1,2] < [2,3] fails since 2 < 2 is
    // false, whereas <= accepts the shared 2. The strict subset wants a difference at one end at
    // least, so [1,2] is inside [1,3] but [1,3] is not inside itself. A common end point is enough
    // to intersect. In the NaN cases the answer is 0, except for interval_not_equal, which gives
    // 1.
    const compare_case cases[] = {
        {interval_equal, {1, 2}, {1, 2}, 1},
        {interval_equal, {1, 2}, {1, 3}, 0},
        {interval_equal, {NAN, 2}, {NAN, 2}, 0},
        {interval_not_equal, {1, 2}, {1, 2}, 0},
        {interval_not_equal, {1, 2}, {0, 2}, 1},
        {interval_not_equal, {NAN, 2}, {NAN, 2}, 1},
        {interval_less, {1, 2}, {2.5, 3}, 1},
        {interval_less, {1, 2}, {2, 3}, 0},
        {interval_less_equal, {1, 2}, {2, 3}, 1},
        {interval_less_equal, {1, 2.5}, {2, 3}, 0},
        {interval_greater, {3, 4}, {1, 2}, 1},
        {interval_greater, {2, 4}, {1, 2}, 0},
        {interval_greater_equal, {2, 4}, {1, 2}, 1},
        {interval_greater_equal, {1.5, 4}, {1, 2}, 0},
        {interval_less, {NAN, NAN}, {1, 2}, 0},
        {interval_greater_equal, {1, 2}, {NAN, NAN}, 0},
        {interval_subset_equal, {1, 3}, {1, 3}, 1},
        {interval_subset, {1, 3}, {1, 3}, 0},
        {interval_subset, {1, 2}, {1, 3}, 1},
        {interval_subset, {2, 3}, {1, 3}, 1},
        {interval_subset_equal, {0, 3}, {1, 3}, 0},
        {interval_subset_equal, {1, 4}, {1, 3}, 0},
        {interval_subset, {0, 2}, {1, 3}, 0},
        {interval_intersects, {1, 2}, {2, 3}, 1},
        {interval_intersects, {2, 3}, {1, 2}, 1},
        {interval_intersects, {1, 2}, {2.5, 3}, 0},
        {interval_intersects, {2.5, 3}, {1, 2}, 0},
        {interval_intersects, {0, 10}, {4, 5}, 1},
        // ~= on both bounds with the default tolerance 2.22e-12
        {interval_about_equal, {1, 2}, {1 + 1e-13, 2}, 1},
        {interval_about_equal, {1, 2}, {1, 2.001}, 0},
        {interval_about_equal, {1, 2}, {1.001, 2}, 0},
        {interval_about_equal, {1e-13, 1}, {0, 1}, 1},
        {interval_about_equal, {0, 1}, {1e-11, 1}, 0},
        {interval_about_equal, {1, 1}, {0, 1}, 0},
    };
    for (const compare_case &c : cases) {
        double r = -1;
        c.fn(c.a, c.b, &r);
        SCOPED_TRACE(describe(c.a, c.b));
        EXPECT_EQ(r, c.expected);
    }
    EXPECT_EQ(error, 0);
}

TEST_F(MemoryTest, IntervalAboutEqualFollowsTheCurrentTolerance) {
    // The lower bounds differ by 0.001 and the upper by 0.0005: both are within 1e-2 and both
    // exceed 1e-4, so the answer changes with epsilon alone, which must be read at the time of the
    // call.
    const double a[2] = {1, 2}, b[2] = {1.001, 2.0005};
    double r;
    double saved = epsilon;
    epsilon = 1e-2;
    interval_about_equal(a, b, &r);
    EXPECT_EQ(r, 1);
    epsilon = 1e-4;
    interval_about_equal(a, b, &r);
    EXPECT_EQ(r, 0);
    // epsilon is global, and its former value has to be back for later tests. The checks above are
    // EXPECT_EQ, which go on after a failure, so this line is still reached.
    epsilon = saved;
}

// Horner's rule groups the operations, so the result may be wider than the
// range of the polynomial: for 1 + 2x + 3x^2 on [-1, 1] it is exactly
// ((3x + 2)x + 1) = [-4, 6] before widening, while the range is [2/3, 6].
TEST_F(MemoryTest, IntervalHornerForms) {
    // c holds n+1 coefficients, constant term first, as pairs of bounds, so its eight doubles
    // allow for degree 3. t holds the nodes of the Newton form; the plain form is not given them.
    // A coefficient may be wider than a point, as [-2,5] in the constant case.
    struct horner_case {
        int n;
        double c[8];
        double t[3];
        double x[2];
        bool newton;
        double lo, hi;  // exact result of the interval operations without rounding
    };
    // For x = [1,2] the steps are 3x + 2 = [5,8], times x = [5,16], plus 1 = [6,17]. The Newton
    // case on [0,2] starts with x - 1 = [-1,1], so 3(x - 1) + 2 = [-1,5]; times x - 0 = [0,2] this
    // is [-2,10], and adding 1 gives [-1,11].
    const horner_case cases[] = {
        {2, {1, 1, 2, 2, 3, 3}, {0}, {1, 2}, false, 6, 17},
        {2, {1, 1, 2, 2, 3, 3}, {0}, {-1, 1}, false, -4, 6},
        {0, {-2, 5}, {0}, {7, 8}, false, -2, 5},
        {3, {0, 0, 0, 0, 0, 0, 1, 1}, {0}, {-2, -1}, false, -8, -1},
        // c0 + (x - t0)(c1 + (x - t1) c2) with c = 1, 2, 3 and nodes 0, 1
        {2, {1, 1, 2, 2, 3, 3}, {0, 1}, {2, 2}, true, 11, 11},
        {2, {1, 1, 2, 2, 3, 3}, {0, 1}, {0, 2}, true, -1, 11},
        {1, {0.5, 1, -1, 1}, {3}, {2, 4}, true, -0.5, 2},
    };
    for (const horner_case &c : cases) {
        double r[2] = {NAN, NAN};
        if (c.newton) interval_newton_horner(c.c, c.t, c.n, c.x, r);
        else interval_horner(c.c, c.n, c.x, r);
        SCOPED_TRACE(describe(c.x, c.x));
        // enclosing, and widened by no more than a few roundings on the scale of the values
        double slack = (fabs(c.lo) + fabs(c.hi)) * 0x1p-46;
        EXPECT_LE(r[0], c.lo);
        EXPECT_GE(r[1], c.hi);
        EXPECT_GE(r[0], c.lo - slack);
        EXPECT_LE(r[1], c.hi + slack);
        // With n = 0 there is no operation to round, so the constant coefficient may come back
        // exactly as given. From degree 1 on, equality with the exact bound would mean that the
        // widening was left out.
        if (c.n > 0) {
            EXPECT_LT(r[0], c.lo);
            EXPECT_GT(r[1], c.hi);
        }
    }
    EXPECT_EQ(error, 0);
}
