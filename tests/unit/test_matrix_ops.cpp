// tests/unit/test_matrix_ops.cpp — transpose, ranges, the matrix product, the
// concatenations and the structural builtins on values pushed into the area.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "core/interval.h"
#include "core/matrix_ops.h"
#include "memory_fixture.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
// NaN is unequal to itself, so it cannot stand in an expected vector compared with EXPECT_EQ; the
// tests use same_double or std::isnan where a NaN result is due.
const double nan_value = std::numeric_limits<double>::quiet_NaN();

// Values are given row by row. The loop runs over values and not over rows * cols, so the caller
// has to supply the exact number, which is none for an empty matrix.
header *real_matrix(long rows, long cols, const std::vector<double> &values, const char *name = "") {
    header *m = push_matrix(rows, cols, name);
    for (size_t i = 0; i < values.size(); i++) matrix_elements(m)[i] = values[i];
    return m;
}

// values holds (re, im) pairs, or (lower, upper) pairs for intervals.
header *pair_matrix(int type, long rows, long cols, const std::vector<double> &values) {
    // Any type other than T_CMATRIX gives an interval matrix. Both kinds keep two doubles per
    // element, so values needs 2 * rows * cols entries.
    header *m = type == T_CMATRIX ? push_cmatrix(rows, cols, "") : push_imatrix(rows, cols, "");
    for (size_t i = 0; i < values.size(); i++) matrix_elements(m)[i] = values[i];
    return m;
}

// Returns a copy, which stays valid when the stack is reset or the matrix is overwritten. Only
// matrix types may be passed, because a scalar entry has no dimensions to read.
std::vector<double> elements_of(header *m) {
    int per = m->type == T_MATRIX ? 1 : 2;
    // The cast comes before the multiplications, so the count is computed as a long.
    long count = static_cast<long>(matrix_dims(m)->rows) * matrix_dims(m)->cols * per;
    return std::vector<double>(matrix_elements(m), matrix_elements(m) + count);
}

// Same bits, or both NaN (which NaN the hardware passes on is not part of the result).
bool same_double(double x, double y) {
    if (std::isnan(x) && std::isnan(y)) return true;
    // Comparing bytes tells -0.0 from +0.0, which == would treat as equal.
    return memcmp(&x, &y, sizeof x) == 0;
}

// Random elements with zeros of both signs, infinities and NaNs mixed in.
std::vector<double> awkward_values(std::mt19937 &random, long count, bool specials) {
    std::uniform_real_distribution<double> uniform(-10, 10);
    // Twenty equally likely choices, five of them special, so about a quarter of the elements are
    // zeros, infinities or NaNs.
    std::uniform_int_distribution<int> pick(0, 19);
    std::vector<double> values(count);
    for (double &v : values) {
        // The fixed choice 10 selects the uniform branch. In that case pick draws nothing, so the
        // generator advances only for the values themselves.
        int choice = specials ? pick(random) : 10;
        v = choice == 0 ? -0.0 : choice == 1 ? 0.0 : choice == 2 ? inf : choice == 3 ? -inf : choice == 4 ? nan_value
                                                                                                   : uniform(random);
    }
    return values;
}

// The plain triple loop: each element summed over k from +0.0 in increasing order.
std::vector<double> naive_real_product(const std::vector<double> &a, const std::vector<double> &b, long n, long m,
                                       long p) {
    std::vector<double> c(n * p);
    for (long i = 0; i < n; i++)
        for (long j = 0; j < p; j++) {
            // With m = 0 the inner loop does not run and this +0.0 becomes the element, which is
            // the expected result for a zero inner dimension.
            double s = 0.0;
            // Floating-point addition is not associative, so a bitwise comparison needs exactly
            // this order of k. Row i of a starts at i * m; column j of b is reached in steps of p.
            for (long k = 0; k < m; k++) s += a[i * m + k] * b[k * p + j];
            c[i * p + j] = s;
        }
    return c;
}

// Complex triple loop; a real operand (complex flag false) has imaginary parts 0.
std::vector<double> naive_complex_product(const std::vector<double> &a, bool ac, const std::vector<double> &b,
                                          bool bc, long n, long m, long p) {
    std::vector<double> c(2 * n * p);
    for (long i = 0; i < n; i++)
        for (long j = 0; j < p; j++) {
            double re = 0.0, im = 0.0;
            for (long k = 0; k < m; k++) {
                // The imaginary part of a real operand takes part in the arithmetic as 0.0 and is
                // not left out; against an infinity it gives 0 * inf = NaN, and the tested product
                // has to do the same.
                double ar = ac ? a[2 * (i * m + k)] : a[i * m + k], ai = ac ? a[2 * (i * m + k) + 1] : 0.0;
                double br = bc ? b[2 * (k * p + j)] : b[k * p + j], bi = bc ? b[2 * (k * p + j) + 1] : 0.0;
                // The two products are combined first and then added to the sum. Another grouping
                // could round differently and break the bitwise comparison.
                re += ar * br - ai * bi;
                im += ar * bi + ai * br;
            }
            c[2 * (i * p + j)] = re;
            c[2 * (i * p + j) + 1] = im;
        }
    return c;
}

// The zero-skipping sum of bandmult for element (i, j), as complex parts.
void skipping_sum(const std::vector<double> &a, bool ac, const std::vector<double> &b, bool bc, long m, long p,
                  long i, long j, double *re, double *im) {
    *re = *im = 0.0;
    // An element whose terms are all skipped stays at the zero set before the loop.
    for (long k = 0; k < m; k++) {
        double ar = ac ? a[2 * (i * m + k)] : a[i * m + k], ai = ac ? a[2 * (i * m + k) + 1] : 0.0;
        double br = bc ? b[2 * (k * p + j)] : b[k * p + j], bi = bc ? b[2 * (k * p + j) + 1] : 0.0;
        // A -0.0 compares equal to 0 and is skipped as well, while a NaN does not and is kept. A
        // complex factor is skipped only when both of its parts are zero.
        if ((ar == 0 && ai == 0) || (br == 0 && bi == 0)) continue;
        *re += ar * br - ai * bi;
        *im += ar * bi + ai * br;
    }
}

}  // namespace

// The operations work in place: operands are pushed one after the other, the operation gets the
// first header, and its result is read through that same header. Operand values needed afterwards
// must therefore be kept outside the stack, as the tests do with their vectors.
class MatrixOpsTest : public MemoryTest {
protected:
    // The result of an operation stands at its first argument and ends the stack.
    void expect_result_at(header *first) {
        // A failed ASSERT leaves only this helper; the test that called it goes on. The collected
        // output is added to show which message came with the error.
        ASSERT_EQ(error, 0) << output();
        // Holds only if the second operand and any temporary entries are gone.
        EXPECT_EQ(newram, entry_end(first));
        // The result carries no name, also when the operand was a reference to a named variable.
        EXPECT_EQ(first->name[0], 0);
    }
    void expect_dims(header *m, int type, int rows, int cols) {
        // The type is asserted first, because the dimensions may only be read from a matrix entry.
        ASSERT_EQ(m->type, type);
        EXPECT_EQ(matrix_dims(m)->rows, rows);
        EXPECT_EQ(matrix_dims(m)->cols, cols);
    }
};

// --- matrix product -----------------------------------------------------------

struct product_size {
    // Stands for an n x m matrix times an m x p matrix, so the result has n rows and p columns.
    long n, m, p;
};
// Sizes around the 4 x 4 and 4 x 12 tiles, inner dimensions beyond one block of
// 256, a zero inner dimension and empty results; no operand is 1 x 1, which
// would be a scalar once resolved.
const product_size product_sizes[] = {{1, 5, 1},    {2, 3, 2},   {4, 4, 4},   {5, 7, 9},    {8, 8, 8},
                                      {9, 13, 6},   {17, 3, 11}, {3, 0, 2},   {0, 3, 2},    {3, 2, 0},
                                      {6, 1, 7},    {13, 31, 10}, {12, 12, 12}, {9, 300, 29}, {5, 513, 27},
                                      {1, 40, 16},  {0, 300, 13}};

TEST_F(MatrixOpsTest, RealProductEqualsThePlainTripleLoopBitForBit) {
    // The fixed seed gives the same operands on each run, so a failing element can be reproduced.
    // Adding or removing a size shifts the values of the sizes after it.
    std::mt19937 random(12345);
    for (bool specials : {false, true})
        for (const product_size &s : product_sizes) {
            SCOPED_TRACE(testing::Message() << s.n << "x" << s.m << " . " << s.m << "x" << s.p << " specials "
                                            << specials);
            memory_reset();
            std::vector<double> a = awkward_values(random, s.n * s.m, specials);
            std::vector<double> b = awkward_values(random, s.m * s.p, specials);
            header *x = real_matrix(s.n, s.m, a);
            real_matrix(s.m, s.p, b);
            // The second operand has to be pushed directly after the first, since next_entry finds
            // it there.
            matrix_product(x, next_entry(x));
            expect_result_at(x);
            expect_dims(x, T_MATRIX, s.n, s.p);
            // The expected product is computed from the vectors a and b, because the operands on
            // the stack have been replaced by the result.
            std::vector<double> expected = naive_real_product(a, b, s.n, s.m, s.p), actual = elements_of(x);
            for (size_t e = 0; e < expected.size(); e++)
                ASSERT_TRUE(same_double(actual[e], expected[e])) << "element " << e << ": " << actual[e] << " vs "
                                                                 << expected[e];
        }
}

TEST_F(MatrixOpsTest, SumsStartAtPositiveZero) {
    // -0 + -0 would stay -0; the sum starts at +0, and +0 + -0 is +0.
    header *x = real_matrix(2, 3, {-0.0, -0.0, -0.0, 1, 2, 3});
    real_matrix(3, 2, {1, -0.0, 1, 2, 1, 0});
    matrix_product(x, next_entry(x));
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 2, 2);
    std::vector<double> r = elements_of(x);
    EXPECT_FALSE(std::signbit(r[0]));
    EXPECT_FALSE(std::signbit(r[1]));
    EXPECT_EQ(r[2], 6);
    EXPECT_EQ(r[3], 4);

    memory_reset();
    // With a zero inner dimension there is nothing to add, yet the 3x2 result has to be filled
    // with +0 and must not keep what was in that memory before.
    x = real_matrix(3, 0, {});
    real_matrix(0, 2, {});
    matrix_product(x, next_entry(x));
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 3, 2);
    for (double v : elements_of(x)) {
        EXPECT_EQ(v, 0);
        EXPECT_FALSE(std::signbit(v));
    }
}

TEST_F(MatrixOpsTest, ComplexProductEqualsThePlainTripleLoopBitForBit) {
    std::mt19937 random(777);
    // Real times real is missing here, because it gives a T_MATRIX and has its own test. One
    // complex operand is enough to make the result complex.
    struct kinds {
        bool a_complex, b_complex;
    } combinations[] = {{true, true}, {true, false}, {false, true}};
    for (const kinds &k : combinations)
        for (bool specials : {false, true})
            for (const product_size &s : product_sizes) {
                SCOPED_TRACE(testing::Message() << s.n << "x" << s.m << " . " << s.m << "x" << s.p << " complex "
                                                << k.a_complex << k.b_complex << " specials " << specials);
                memory_reset();
                // A complex operand needs two doubles per element, and both parts are drawn
                // independently, so a special value may stand in one part only.
                std::vector<double> a = awkward_values(random, s.n * s.m * (k.a_complex ? 2 : 1), specials);
                std::vector<double> b = awkward_values(random, s.m * s.p * (k.b_complex ? 2 : 1), specials);
                header *x = k.a_complex ? pair_matrix(T_CMATRIX, s.n, s.m, a) : real_matrix(s.n, s.m, a);
                if (k.b_complex) pair_matrix(T_CMATRIX, s.m, s.p, b);
                else real_matrix(s.m, s.p, b);
                matrix_product(x, next_entry(x));
                expect_result_at(x);
                expect_dims(x, T_CMATRIX, s.n, s.p);
                std::vector<double> expected = naive_complex_product(a, k.a_complex, b, k.b_complex, s.n, s.m, s.p);
                std::vector<double> actual = elements_of(x);
                for (size_t e = 0; e < expected.size(); e++)
                    ASSERT_TRUE(same_double(actual[e], expected[e])) << "part " << e;
            }
}

TEST_F(MatrixOpsTest, ProductOfARealAndAComplexMatrixKeepsTheRealFactorsImaginaryPartZero) {
    // A real factor 1 against an infinite imaginary part: 1*inf - 0*0 and
    // 1*inf + 0*... stay defined, while 0*inf of the zero imaginary part gives NaN.
    header *x = real_matrix(1, 2, {1, 2});
    pair_matrix(T_CMATRIX, 2, 1, {3, 4, 5, inf});
    matrix_product(x, next_entry(x));
    expect_result_at(x);
    // One row times one column stays a 1x1 complex matrix; the product does not turn it into a
    // scalar.
    expect_dims(x, T_CMATRIX, 1, 1);
    std::vector<double> r = elements_of(x);
    EXPECT_TRUE(std::isnan(r[0]));  // ... + (2*5 - 0*inf)
    EXPECT_EQ(r[1], inf);           // 1*4 + 2*inf
}

TEST_F(MatrixOpsTest, ProductFailures) {
    struct {
        // In each pair the columns of the first differ from the rows of the second. For 3x0 with
        // 2x2 these are 0 and 2, so an empty operand does not excuse the mismatch.
        int rows_a, cols_a, rows_b, cols_b;
    } mismatched[] = {{1, 2, 1, 2}, {2, 3, 2, 3}, {3, 0, 2, 2}};
    for (auto &c : mismatched) {
        memory_reset();
        error = 0;
        header *x = real_matrix(c.rows_a, c.cols_a, std::vector<double>(c.rows_a * c.cols_a, 1.0));
        real_matrix(c.rows_b, c.cols_b, std::vector<double>(c.rows_b * c.cols_b, 1.0));
        matrix_product(x, next_entry(x));
        EXPECT_EQ(error, 8);
        EXPECT_EQ(output(), "Cannot multiply these!\n");
        EXPECT_EQ(x->type, T_MATRIX);  // nothing moved over the operands
        EXPECT_EQ(matrix_dims(x)->cols, c.cols_a);
    }
    // A product that does not fit reports a stack overflow.
    memory_reset();
    error = 0;
    header *x = real_matrix(40, 2, std::vector<double>(80, 1.0));
    real_matrix(2, 40, std::vector<double>(80, 1.0));
    // The result needs 40 bytes plus 1600 doubles, 12840 in all. This leaves 12832, one double too
    // few.
    leave_free(40 + 8 * 40 * 40 - 8);
    matrix_product(x, next_entry(x));
    EXPECT_EQ(error, 2);
    EXPECT_EQ(output(), "Stack overflow!\n");
    EXPECT_EQ(matrix_dims(x)->rows, 40);

    // The failed attempt left both operands in place, so the same x can be multiplied again once
    // error is cleared.
    error = 0;
    // Exactly the size of the result is enough, so the product may not use further stack space for
    // itself.
    leave_free(40 + 8 * 40 * 40);
    matrix_product(x, next_entry(x));
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 40, 40);
    // Each element is the sum of two terms 1 * 1.
    EXPECT_EQ(elements_of(x)[40 * 40 - 1], 2);
}

TEST_F(MatrixOpsTest, IntervalProductAddsWidenedTermsInOrderFromZero) {
    // Each element: [0, 0], then the interval sum with each interval product in
    // increasing k, a real factor x taking part as [x, x].
    std::mt19937 random(31);
    // The range covers both signs, so the products meet intervals below zero, above zero and
    // across it.
    std::uniform_real_distribution<double> uniform(-4, 4);
    const long n = 3, m = 5, p = 2;
    for (int real_side = 0; real_side < 3; real_side++) {  // 0 none, 1 a, 2 b
        SCOPED_TRACE(real_side);
        memory_reset();
        std::vector<double> a, b;
        for (long e = 0; e < n * m; e++) {
            double x = uniform(random), y = uniform(random);
            // A real side takes x alone, though y is drawn in any case. An interval is stored with
            // the smaller value first, as the lower bound may not exceed the upper.
            if (real_side == 1) a.push_back(x);
            else a.insert(a.end(), {std::min(x, y), std::max(x, y)});
        }
        for (long e = 0; e < m * p; e++) {
            double x = uniform(random), y = uniform(random);
            if (real_side == 2) b.push_back(x);
            else b.insert(b.end(), {std::min(x, y), std::max(x, y)});
        }
        header *x = real_side == 1 ? real_matrix(n, m, a) : pair_matrix(T_IMATRIX, n, m, a);
        if (real_side == 2) real_matrix(m, p, b);
        else pair_matrix(T_IMATRIX, m, p, b);
        matrix_product(x, next_entry(x));
        expect_result_at(x);
        expect_dims(x, T_IMATRIX, n, p);
        std::vector<double> r = elements_of(x);
        for (long i = 0; i < n; i++)
            for (long j = 0; j < p; j++) {
                double sum[2] = {0.0, 0.0};
                for (long k = 0; k < m; k++) {
                    double u[2], v[2], term[2], next[2];
                    long ea = i * m + k, eb = k * p + j;
                    // Real elements lie one double apart and interval elements two, hence the
                    // different indices. A real x is used for both bounds.
                    u[0] = real_side == 1 ? a[ea] : a[2 * ea];
                    u[1] = real_side == 1 ? a[ea] : a[2 * ea + 1];
                    v[0] = real_side == 2 ? b[eb] : b[2 * eb];
                    v[1] = real_side == 2 ? b[eb] : b[2 * eb + 1];
                    // The reference uses the library's own interval functions, so the bounds can
                    // be compared exactly. This checks the order of the terms and the start value,
                    // not the interval arithmetic itself.
                    interval_multiply(u, v, term);
                    interval_add(sum, term, next);
                    // The sum goes to next first and is then copied back, so interval_add does not
                    // get the same array as operand and as result.
                    sum[0] = next[0];
                    sum[1] = next[1];
                }
                // Makes sure that none of the reference calls has reported an error.
                ASSERT_EQ(error, 0);
                EXPECT_EQ(r[2 * (i * p + j)], sum[0]);
                EXPECT_EQ(r[2 * (i * p + j) + 1], sum[1]);
            }
    }
}

// --- transpose ------------------------------------------------------------------

TEST_F(MatrixOpsTest, TransposeOfEachKind) {
    // The element in row i, column j moves to row j, column i, so [1,2,3; 4,5,6] becomes [1,4;
    // 2,5; 3,6].
    header *x = real_matrix(2, 3, {1, 2, 3, 4, 5, 6});
    transpose_value(x);
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 3, 2);
    EXPECT_EQ(elements_of(x), (std::vector<double>{1, 4, 2, 5, 3, 6}));

    memory_reset();
    x = pair_matrix(T_CMATRIX, 1, 2, {1, 2, 3, -4});  // [1+2i, 3-4i]: no conjugation
    transpose_value(x);
    expect_result_at(x);
    expect_dims(x, T_CMATRIX, 2, 1);
    EXPECT_EQ(elements_of(x), (std::vector<double>{1, 2, 3, -4}));

    memory_reset();
    // The pairs move as units: [3,4] and [5,6] change places, and the bounds inside each pair keep
    // their order.
    x = pair_matrix(T_IMATRIX, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    transpose_value(x);
    expect_result_at(x);
    expect_dims(x, T_IMATRIX, 2, 2);
    EXPECT_EQ(elements_of(x), (std::vector<double>{1, 2, 5, 6, 3, 4, 7, 8}));

    memory_reset();
    // Without elements only the dimensions are exchanged, from 0x3 to 3x0.
    x = real_matrix(0, 3, {});
    transpose_value(x);
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 3, 0);
}

TEST_F(MatrixOpsTest, TransposeOfScalarsAndOtherValues) {
    // A scalar variable is its own transpose, copied without its name.
    header *z = push_complex(1, 2, "z");
    // Set after z is pushed and before the reference, so the named entry lies below endlocal and
    // the reference above it.
    endlocal = newram;
    header *reference = push_reference(z, "z");
    transpose_value(reference);
    expect_result_at(reference);
    // The entry that held the reference now holds the value itself, and z below it keeps its name.
    ASSERT_EQ(reference->type, T_COMPLEX);
    EXPECT_EQ(real_data(reference)[0], 1);
    EXPECT_EQ(real_data(reference)[1], 2);
    EXPECT_STREQ(z->name, "z");

    header *s = push_string("abc", 3, "");
    // Taken before the call, to show that a refused operand leaves the end of the stack where it
    // was.
    char *top = newram;
    transpose_value(s);
    EXPECT_EQ(error, 24);
    EXPECT_EQ(output(), "' not defined for this value!\n");
    EXPECT_EQ(newram, top);
}

// --- ranges ---------------------------------------------------------------------

TEST_F(MatrixOpsTest, RangeElements) {
    struct {
        // Start, step and end. A range pointing away from its end, such as 5:1:1 or -1:-1:1, is
        // empty and not an error. With 2.999999 as the end, the default epsilon is too small to
        // bring in 3.
        double s, d, e;
        std::vector<double> expected;
    } cases[] = {
        {1, 1, 5, {1, 2, 3, 4, 5}},
        {5, 1, 1, {}},
        {3, 1, 3, {3}},
        {1, -1, -1, {1, 0, -1}},
        {1, 1, 2.999999, {1, 2}},
        {1, 0.5, 2, {1, 1.5, 2}},
        {-1, -1, 1, {}},
        {0, inf, 1, {0}},  // one element: |1 - 0| / inf is 0
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << ":" << c.d << ":" << c.e);
        memory_reset();
        // The three values are pushed in the order start, step, end, and the result takes the
        // place of the start.
        header *s = push_real(c.s, "");
        header *d = push_real(c.d, "");
        header *e = push_real(c.e, "");
        make_range(s, d, e);
        expect_result_at(s);
        expect_dims(s, T_MATRIX, 1, static_cast<int>(c.expected.size()));
        EXPECT_EQ(elements_of(s), c.expected);
    }
}

TEST_F(MatrixOpsTest, RangeAccumulatesRoundingAlongTheVector) {
    header *s = push_real(0, "");
    header *d = push_real(0.1, "");
    header *e = push_real(1, "");
    make_range(s, d, e);
    expect_result_at(s);
    // The length comes from the quotient (1 - 0) / 0.1, ten steps and so eleven elements, and not
    // from comparing the running value with the end.
    expect_dims(s, T_MATRIX, 1, 11);
    std::vector<double> r = elements_of(s);
    EXPECT_EQ(r[10], 0.9999999999999999);  // ten additions of 0.1
    EXPECT_EQ(r[3], 0.30000000000000004);  // 0.1 + 0.1 + 0.1, not 3 * 0.1 rounded once
}

TEST_F(MatrixOpsTest, RangeToleranceIsAnAbsoluteAmount) {
    // epsilon is global, so the old value is put back right after each call and before the checks.
    double saved = epsilon;
    epsilon = 0.5;
    header *s = push_real(1, "");
    header *d = push_real(1, "");
    // From 1 to 2.6 there are 1.6 steps. With the tolerance of 0.5 that makes 2.1, so two full
    // steps are taken and the last element, 3, lies beyond the end.
    header *e = push_real(2.6, "");
    make_range(s, d, e);
    epsilon = saved;
    expect_result_at(s);
    EXPECT_EQ(elements_of(s), (std::vector<double>{1, 2, 3}));

    // A negative tolerance large enough to leave no element gives an empty range.
    epsilon = -5;
    memory_reset();
    s = push_real(1, "");
    d = push_real(1, "");
    e = push_real(2, "");
    make_range(s, d, e);
    epsilon = saved;
    expect_result_at(s);
    expect_dims(s, T_MATRIX, 1, 0);
}

TEST_F(MatrixOpsTest, RangeFailures) {
    struct {
        double s, d, e;
        // Replaces the step by the string "1"; the value in d is then unused.
        bool string_step;
        int code;
        const char *message;
    } cases[] = {
        {1, 0, 5, false, 401, "A step size of 0 is not allowed in : \n"},
        {1, 1, 1e10, false, 402, "A vector can only have 2147483647 elements\n"},
        {0, 1, inf, false, 402, "A vector can only have 2147483647 elements\n"},
        {1, 1, 5, true, 15, "The : allows only real arguments!\n"},
        {nan_value, 1, 5, false, 15, "The : allows only real arguments!\n"},
        {1, nan_value, 5, false, 15, "The : allows only real arguments!\n"},
        {1, 1, nan_value, false, 15, "The : allows only real arguments!\n"},
        {inf, 1, inf, false, 15, "The : allows only real arguments!\n"},  // inf - inf: no count
        {1, 1, 1e8, false, 2, "Stack overflow!\n"},                          // 800 MB do not fit
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.message);
        memory_reset();
        error = 0;
        header *s = push_real(c.s, "");
        header *d = c.string_step ? push_string("1", 1, "") : push_real(c.d, "");
        header *e = push_real(c.e, "");
        make_range(s, d, e);
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(output(), c.message);
        // Errors are reported before anything is written over the operands, so the start value is
        // still a real.
        EXPECT_EQ(s->type, T_REAL);
    }
    // A 1x1 matrix operand is a real scalar once resolved; a 1x2 one is not.
    memory_reset();
    error = 0;
    header *s = real_matrix(1, 1, {2});
    header *d = push_real(1, "");
    // The start is acceptable here, so the error 15 comes from this 1x2 operand.
    header *e = real_matrix(1, 2, {4, 5});
    make_range(s, d, e);
    EXPECT_EQ(error, 15);
    memory_reset();
    error = 0;
    // Takes out the message of the failure above, which would otherwise still be waiting when
    // output is read next.
    output();
    s = real_matrix(1, 1, {2});
    d = push_real(1, "");
    e = real_matrix(1, 1, {4});
    make_range(s, d, e);
    expect_result_at(s);
    EXPECT_EQ(elements_of(s), (std::vector<double>{2, 3, 4}));
}

// --- concatenations -------------------------------------------------------------

struct concat_case {
    const char *what;
    // Selects between | (side by side) and _ (one above the other).
    bool horizontal;
    long ra, ca;
    std::vector<double> a;
    long rb, cb;
    std::vector<double> b;
    long rows, cols;  // -1: fails with "Wrong argument"
    std::vector<double> expected;
};

TEST_F(MatrixOpsTest, ConcatenationShapes) {
    // An empty left operand is dropped even if its other extent does not fit, as in 0x3 _ [1,2].
    // On the right there is no such exception: [1,2] _ [] and [1,2] | [] both fail. Single numbers
    // are given as 1x1 matrices, and they are not stretched to the other operand's size.
    const concat_case cases[] = {
        {"[1,2] | 3", true, 1, 2, {1, 2}, 1, 1, {3}, 1, 3, {1, 2, 3}},
        {"[1;2] _ 3", false, 2, 1, {1, 2}, 1, 1, {3}, 3, 1, {1, 2, 3}},
        {"[1,2] _ 3", false, 1, 2, {1, 2}, 1, 1, {3}, -1, -1, {}},
        {"[1;2] | 3", true, 2, 1, {1, 2}, 1, 1, {3}, -1, -1, {}},
        {"[] _ [1,2]", false, 0, 0, {}, 1, 2, {1, 2}, 1, 2, {1, 2}},
        {"[] | [1;2]", true, 0, 0, {}, 2, 1, {1, 2}, 2, 1, {1, 2}},
        {"[1,2] _ []", false, 1, 2, {1, 2}, 0, 0, {}, -1, -1, {}},
        {"[1,2] | []", true, 1, 2, {1, 2}, 0, 0, {}, -1, -1, {}},
        {"0x3 _ [1,2]", false, 0, 3, {}, 1, 2, {1, 2}, 1, 2, {1, 2}},
        {"[] | 5", true, 0, 0, {}, 1, 1, {5}, 1, 1, {5}},
        {"[1,2;3,4] | [5;6]", true, 2, 2, {1, 2, 3, 4}, 2, 1, {5, 6}, 2, 3, {1, 2, 5, 3, 4, 6}},
        {"[1,2;3,4] _ [5,6]", false, 2, 2, {1, 2, 3, 4}, 1, 2, {5, 6}, 3, 2, {1, 2, 3, 4, 5, 6}},
        {"2x0 | 2x0", true, 2, 0, {}, 2, 0, {}, 2, 0, {}},
    };
    for (const concat_case &c : cases) {
        SCOPED_TRACE(c.what);
        memory_reset();
        error = 0;
        header *x = real_matrix(c.ra, c.ca, c.a);
        real_matrix(c.rb, c.cb, c.b);
        // Side by side, the rows have to be interleaved in memory: [1,2; 3,4] | [5;6] is stored as
        // 1, 2, 5, 3, 4, 6. One above the other, the elements of b simply follow those of a.
        if (c.horizontal) concat_horizontal(x);
        else concat_vertical(x);
        // A failed case has no result to look at, so the loop goes on before the shape is checked.
        if (c.rows < 0) {
            EXPECT_EQ(error, 26);
            EXPECT_EQ(output(), "Wrong argument\n");
            continue;
        }
        expect_result_at(x);
        expect_dims(x, T_MATRIX, static_cast<int>(c.rows), static_cast<int>(c.cols));
        EXPECT_EQ(elements_of(x), c.expected);
    }
}

TEST_F(MatrixOpsTest, ConcatenationOfStrings) {
    header *x = push_string("ab", 2, "");
    push_string("cd", 2, "");
    concat_horizontal(x);
    expect_result_at(x);
    ASSERT_EQ(x->type, T_STRING);
    EXPECT_STREQ(string_text(x), "abcd");
    // The entry is sized for the joined text, so it is as large as that of a string of 4
    // characters pushed directly.
    EXPECT_EQ(x->size, string_entry_size(4));

    memory_reset();
    x = push_string("abcdef", 6, "");  // 40 bytes each; 8 characters and the NUL need 48
    push_string("gh", 2, "");
    concat_horizontal(x);
    expect_result_at(x);
    EXPECT_STREQ(string_text(x), "abcdefgh");
    EXPECT_EQ(x->size, 48);

    memory_reset();
    // Two empty strings still give a string entry with an empty text.
    x = push_string("", 0, "");
    push_string("", 0, "");
    concat_horizontal(x);
    expect_result_at(x);
    EXPECT_STREQ(string_text(x), "");

    // Strings can be joined side by side only, and only with another string: the first case puts
    // one above the other, the second joins a string with a number.
    struct {
        bool horizontal;
        bool b_string;
    } failing[] = {{false, true}, {true, false}};
    for (auto &c : failing) {
        memory_reset();
        error = 0;
        x = push_string("ab", 2, "");
        if (c.b_string) push_string("cd", 2, "");
        else push_real(1, "");
        if (c.horizontal) concat_horizontal(x);
        else concat_vertical(x);
        EXPECT_EQ(error, 26);
        EXPECT_EQ(output(), "Wrong argument\n");
    }
}

TEST_F(MatrixOpsTest, ConcatenationConvertsTheRealOperand) {
    // 1 | 2i
    header *x = push_real(1, "");
    push_complex(0, 2, "");
    concat_horizontal(x);
    expect_result_at(x);
    expect_dims(x, T_CMATRIX, 1, 2);
    // The real 1 becomes 1+0i, stored as the pair (1, 0) in front of (0, 2).
    EXPECT_EQ(elements_of(x), (std::vector<double>{1, 0, 0, 2}));

    // [1;2] _ ~3,4~ with the real operand a variable, which stays as it was
    memory_reset();
    // The operand is reached through a reference, so the conversion to intervals has to work on a
    // copy. Widening v itself would need twice its space and change the variable.
    header *v = real_matrix(2, 1, {1, 2}, "v");
    endlocal = newram;
    x = push_reference(v, "v");
    push_interval(3, 4, "");
    concat_vertical(x);
    expect_result_at(x);
    expect_dims(x, T_IMATRIX, 3, 1);
    // Each real x becomes the interval [x, x] before the elements are joined.
    EXPECT_EQ(elements_of(x), (std::vector<double>{1, 1, 2, 2, 3, 4}));
    expect_dims(v, T_MATRIX, 2, 1);
    EXPECT_STREQ(v->name, "v");

    // the right operand converted: ~1~ | [2, 3]
    memory_reset();
    x = push_interval(1, 1, "");
    real_matrix(1, 2, {2, 3});
    concat_horizontal(x);
    expect_result_at(x);
    expect_dims(x, T_IMATRIX, 1, 3);
    EXPECT_EQ(elements_of(x), (std::vector<double>{1, 1, 2, 2, 3, 3}));

    // complex beside interval, and a lone operand
    memory_reset();
    // A real can become complex or an interval, but neither of these two can be turned into the
    // other.
    x = push_complex(0, 1, "");
    push_interval(2, 2, "");
    concat_horizontal(x);
    EXPECT_EQ(error, 26);
    EXPECT_EQ(output(), "Wrong argument\n");
    memory_reset();
    error = 0;
    x = real_matrix(1, 1, {1});  // resolving pushes a scalar, which is no second operand
    concat_vertical(x);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(output(), "Missing value!\n");
}

TEST_F(MatrixOpsTest, ConcatenationResultMustFit) {
    header *x = real_matrix(1, 100, std::vector<double>(100, 1));
    real_matrix(1, 100, std::vector<double>(100, 2));
    // The result needs 40 + 1600 bytes and this leaves 8 fewer. The two operands together take
    // more than that, but their space does not count, because the result is not built over them.
    leave_free(40 + 8 * 200 - 8);
    concat_horizontal(x);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(output(), "Stack overflow!\n");
}

// --- find -------------------------------------------------------------------------

TEST_F(MatrixOpsTest, FindCountsLeadingElementsNotAboveEachValue) {
    struct {
        // The vector that is searched may be a row or a column; its shape has no influence on the
        // result.
        long vr, vc;
        std::vector<double> v;
        std::vector<double> x, expected;
    } cases[] = {
        {1, 3, {1, 2, 3}, {0, 1, 1.5, 3, 4}, {0, 1, 1, 2, 3}},
        {3, 1, {1, 2, 3}, {2.5, 3, -inf}, {2, 2, 0}},
        {1, 4, {1, nan_value, 3, 4}, {5, 0.5}, {1, 0}},  // a NaN ends the scan
        {1, 3, {1, 2, 3}, {nan_value}, {0}},
        {1, 0, {}, {1, 2}, {0, 0}},
        {0, 1, {}, {7}, {0}},
        {1, 3, {3, 1, 2}, {2.5}, {0}},  // an unsorted v: the scan stops at once
        {1, 2, {2, 2}, {2}, {1}},
    };
    // An element is counted while it is not above x, but the last one only when it is strictly
    // below. With v = [1,2,3], x = 1 gives 1, x = 3 gives 2 and x = 4 gives 3. A comparison with
    // NaN is false, so a NaN in v ends the count and a NaN as x gives 0.
    for (auto &c : cases) {
        memory_reset();
        header *v = real_matrix(c.vr, c.vc, c.v);
        real_matrix(1, static_cast<long>(c.x.size()), c.x);
        builtin_find(v);
        expect_result_at(v);
        expect_dims(v, T_MATRIX, 1, static_cast<int>(c.x.size()));
        EXPECT_EQ(elements_of(v), c.expected);
    }
    // x's shape is kept, also for a scalar x
    memory_reset();
    header *v = real_matrix(1, 3, {1, 2, 3});
    // Against [1,2,3] the 3 counts two elements, because it only equals the last one, and the 9
    // counts three.
    real_matrix(2, 2, {0, 3, 2, 9});
    builtin_find(v);
    expect_result_at(v);
    expect_dims(v, T_MATRIX, 2, 2);
    EXPECT_EQ(elements_of(v), (std::vector<double>{0, 2, 2, 3}));
    memory_reset();
    // A scalar acts as a vector of one element, which is also its last. Being equal to x it is not
    // counted, so the result is 0.
    v = push_real(1, "");
    push_real(1, "");
    builtin_find(v);
    expect_result_at(v);
    expect_dims(v, T_MATRIX, 1, 1);
    EXPECT_EQ(elements_of(v)[0], 0);
}

TEST_F(MatrixOpsTest, FindFailures) {
    for (int c = 0; c < 4; c++) {
        memory_reset();
        error = 0;
        // A 2x2 matrix is no vector, and neither is 0x0, although 1x0 and 0x1 are accepted as
        // empty vectors. The last case has a valid vector but a complex x.
        header *v = c == 0   ? real_matrix(2, 2, {1, 2, 3, 4})
                    : c == 1 ? real_matrix(0, 0, {})
                    : c == 2 ? push_string("a", 1, "")
                             : real_matrix(1, 2, {1, 2});
        if (c == 3) push_complex(1, 1, "");
        else push_real(1, "");
        builtin_find(v);
        EXPECT_EQ(error, 26) << c;
        EXPECT_EQ(output(), "Wrong argument\n");
    }
}

// --- diag and band --------------------------------------------------------------------

TEST_F(MatrixOpsTest, DiagonalsOfARectangularMatrix) {
    struct {
        // Offset k selects the elements with column - row = k, so k = 1 in the 2x3 matrix gives 2
        // and 6. Fractions are cut towards zero: 2.9 acts as 2 and -0.9 as 0. Offsets outside the
        // matrix, even ones too large for an int or infinite, give a 1x0 result and no error.
        double k;
        std::vector<double> expected;
    } cases[] = {{1, {2, 6}}, {-1, {4}}, {0, {1, 5}}, {5, {}}, {-2, {}}, {2.9, {3}}, {-0.9, {1, 5}},
                 {1e12, {}}, {-1e12, {}}, {inf, {}}, {-inf, {}}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.k);
        memory_reset();
        header *a = real_matrix(2, 3, {1, 2, 3, 4, 5, 6});
        push_real(c.k, "");
        builtin_diag2(a);
        expect_result_at(a);
        expect_dims(a, T_MATRIX, 1, static_cast<int>(c.expected.size()));
        EXPECT_EQ(elements_of(a), c.expected);
    }
    memory_reset();
    // Each element has equal parts, which makes it easy to follow: below the main diagonal of the
    // 3x2 matrix lie 3+3i and 6+6i.
    header *a = pair_matrix(T_CMATRIX, 3, 2, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6});
    push_real(-1, "");
    builtin_diag2(a);
    expect_result_at(a);
    expect_dims(a, T_CMATRIX, 1, 2);
    EXPECT_EQ(elements_of(a), (std::vector<double>{3, 3, 6, 6}));
}

TEST_F(MatrixOpsTest, BandKeepsTheDiagonalsBetweenTheOffsets) {
    std::vector<double> a9 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct {
        // An element stays if column - row lies between the two offsets, both included; the others
        // become 0 and the shape is kept. Offsets 1 and 2 leave 2, 3 and 6, and a lowest offset
        // above the highest leaves nothing but zeros.
        double lowest, highest;
        std::vector<double> expected;
    } cases[] = {
        {0, 0, {1, 0, 0, 0, 5, 0, 0, 0, 9}},
        {-1, 1, {1, 2, 0, 4, 5, 6, 0, 8, 9}},
        {1, 2, {0, 2, 3, 0, 0, 6, 0, 0, 0}},
        {-1e12, 0, {1, 0, 0, 4, 5, 0, 7, 8, 9}},
        {-inf, inf, a9},
        {1, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << " " << c.highest);
        memory_reset();
        header *a = real_matrix(3, 3, a9);
        push_real(c.lowest, "");
        push_real(c.highest, "");
        builtin_band(a);
        expect_result_at(a);
        expect_dims(a, T_MATRIX, 3, 3);
        EXPECT_EQ(elements_of(a), c.expected);
    }
    memory_reset();
    // Only the element in row 2, column 1 lies outside the band, and both of its parts have to be
    // cleared.
    header *a = pair_matrix(T_CMATRIX, 2, 2, {1, 1, 2, 2, 3, 3, 4, 4});
    push_real(0, "");
    push_real(1, "");
    builtin_band(a);
    expect_result_at(a);
    expect_dims(a, T_CMATRIX, 2, 2);
    EXPECT_EQ(elements_of(a), (std::vector<double>{1, 1, 2, 2, 0, 0, 4, 4}));
    memory_reset();
    // A scalar is treated as a 1x1 matrix and comes back as one.
    a = push_real(7, "");
    push_real(0, "");
    push_real(0, "");
    builtin_band(a);
    expect_result_at(a);
    expect_dims(a, T_MATRIX, 1, 1);
}

TEST_F(MatrixOpsTest, DiagAndBandFailures) {
    struct {
        int builtin;  // 0 diag, 1 band
        int a_kind;   // 0 real matrix, 1 interval matrix, 2 string
        // k2 is used for band only. A NaN offset has no integer to be cut to, so it is refused,
        // while an infinite one is accepted.
        double k1, k2;
    } cases[] = {{0, 1, 0, 0}, {0, 2, 0, 0}, {0, 0, nan_value, 0}, {1, 1, 0, 0},
                 {1, 2, 0, 0}, {1, 0, nan_value, 0}, {1, 0, 0, nan_value}};
    for (auto &c : cases) {
        memory_reset();
        error = 0;
        header *a = c.a_kind == 0   ? real_matrix(2, 2, {1, 2, 3, 4})
                    : c.a_kind == 1 ? pair_matrix(T_IMATRIX, 1, 2, {1, 1, 2, 2})
                                    : push_string("ab", 2, "");
        push_real(c.k1, "");
        // diag takes two arguments and band three, so the second offset is pushed for band only.
        if (c.builtin == 1) push_real(c.k2, "");
        if (c.builtin == 0) builtin_diag2(a);
        else builtin_band(a);
        EXPECT_EQ(error, 26);
        EXPECT_EQ(output(), "Wrong argument\n");
    }
    // the offset must be a real scalar
    memory_reset();
    error = 0;
    header *a = real_matrix(2, 2, {1, 2, 3, 4});
    // A vector of offsets is refused, even though its elements are real.
    real_matrix(1, 2, {0, 1});
    builtin_diag2(a);
    EXPECT_EQ(error, 26);
}

// --- dup ------------------------------------------------------------------------------

TEST_F(MatrixOpsTest, DupRepeatsRowsColumnsAndScalars) {
    struct {
        const char *what;
        long rows, cols;  // 0, 0: the scalar 5
        std::vector<double> v;
        // The number of copies, cut to an integer, so 2.9 gives two. A row is repeated as further
        // rows, a column as further columns, and a scalar becomes a column of that length.
        double n;
        int result_rows, result_cols;
        std::vector<double> expected;
    } cases[] = {
        {"dup([1,2],3)", 1, 2, {1, 2}, 3, 3, 2, {1, 2, 1, 2, 1, 2}},
        {"dup([1;2],3)", 2, 1, {1, 2}, 3, 2, 3, {1, 1, 1, 2, 2, 2}},
        {"dup(5,2)", 0, 0, {5}, 2, 2, 1, {5, 5}},
        {"dup(5,2.9)", 0, 0, {5}, 2.9, 2, 1, {5, 5}},
        {"dup(1x0,2)", 1, 0, {}, 2, 2, 0, {}},
        {"dup(0x1,2)", 0, 1, {}, 2, 0, 2, {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        memory_reset();
        // Rows and columns of 0 mark a scalar here. The empty vectors 1x0 and 0x1 have only one
        // extent of 0 and are pushed as matrices.
        header *v = c.rows == 0 && c.cols == 0 ? push_real(c.v[0], "") : real_matrix(c.rows, c.cols, c.v);
        push_real(c.n, "");
        builtin_dup(v);
        expect_result_at(v);
        expect_dims(v, T_MATRIX, c.result_rows, c.result_cols);
        EXPECT_EQ(elements_of(v), c.expected);
    }
    // complex and interval values keep their kind
    memory_reset();
    // The column [1,2]; [3,4] is doubled to the right, so in memory each pair is followed by its
    // own copy.
    header *v = pair_matrix(T_IMATRIX, 2, 1, {1, 2, 3, 4});
    push_real(2, "");
    builtin_dup(v);
    expect_result_at(v);
    expect_dims(v, T_IMATRIX, 2, 2);
    EXPECT_EQ(elements_of(v), (std::vector<double>{1, 2, 1, 2, 3, 4, 3, 4}));
    memory_reset();
    v = push_complex(1, -1, "");
    push_real(3, "");
    builtin_dup(v);
    expect_result_at(v);
    expect_dims(v, T_CMATRIX, 3, 1);
    EXPECT_EQ(elements_of(v), (std::vector<double>{1, -1, 1, -1, 1, -1}));
}

TEST_F(MatrixOpsTest, DupFailures) {
    struct {
        int v_kind;  // 0 scalar, 1 2x2 matrix, 2 string
        // A count below 1 after cutting is refused, so 0.9 fails like 0. The largest accepted
        // count is 2147483646: it passes the check and fails only for lack of space, with code 2,
        // while 2147483647 is already a wrong argument.
        double n;
        bool string_count;
        int code;
    } cases[] = {{0, 0, false, 26},        {0, 0.9, false, 26},      {0, -3, false, 26},
                 {0, 2147483647.0, false, 26}, {0, nan_value, false, 26}, {0, inf, false, 26},
                 {1, 2, false, 26},        {2, 2, false, 26},        {0, 2, true, 26},
                 {0, 2147483646.0, false, 2}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.n);
        memory_reset();
        error = 0;
        header *v = c.v_kind == 0 ? push_real(1, "") : c.v_kind == 1 ? real_matrix(2, 2, {1, 2, 3, 4})
                                                                      : push_string("a", 1, "");
        if (c.string_count) push_string("2", 1, "");
        else push_real(c.n, "");
        builtin_dup(v);
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(output(), c.code == 2 ? "Stack overflow!\n" : "Wrong argument\n");
    }
}

// --- bandmult and symmult ---------------------------------------------------------------

TEST_F(MatrixOpsTest, BandmultSkipsZeroFactorsAndOtherwiseEqualsTheProduct) {
    std::mt19937 random(99);
    // Sets about a third of the doubles to zero. In a complex operand the parts are hit
    // separately, so there are factors with just one zero part, and these may not be skipped.
    std::uniform_int_distribution<int> zero(0, 2);
    const product_size sizes[] = {{2, 3, 4}, {5, 5, 5}, {7, 2, 9}, {3, 0, 3}, {0, 2, 2}};
    for (const product_size &s : sizes) {
        for (int kinds = 0; kinds < 4; kinds++) {
            // The lowest bit makes a complex and the next bit makes b complex, so the four rounds
            // cover all combinations.
            bool ac = kinds & 1, bc = kinds & 2;
            SCOPED_TRACE(testing::Message() << s.n << " " << s.m << " " << s.p << " kinds " << kinds);
            // No infinities or NaNs are wanted here: with finite factors a skipped term is just a
            // zero, so both functions have to agree. The comparison uses ==, which ignores the
            // sign of a zero.
            std::vector<double> a = awkward_values(random, s.n * s.m * (ac ? 2 : 1), false);
            std::vector<double> b = awkward_values(random, s.m * s.p * (bc ? 2 : 1), false);
            for (double &x : a)
                if (zero(random) == 0) x = 0;
            for (double &x : b)
                if (zero(random) == 0) x = 0;
            long result_doubles = s.n * s.p * (ac || bc ? 2 : 1);
            // the ordinary product of the same operands
            memory_reset();
            header *x = ac ? pair_matrix(T_CMATRIX, s.n, s.m, a) : real_matrix(s.n, s.m, a);
            if (bc) pair_matrix(T_CMATRIX, s.m, s.p, b);
            else real_matrix(s.m, s.p, b);
            matrix_product(x, next_entry(x));
            expect_result_at(x);
            // Copied before the reset below, which frees the stack for the second run.
            std::vector<double> product = elements_of(x);
            ASSERT_EQ(static_cast<long>(product.size()), result_doubles);

            memory_reset();
            // The operands are pushed again, because the product has replaced them.
            x = ac ? pair_matrix(T_CMATRIX, s.n, s.m, a) : real_matrix(s.n, s.m, a);
            if (bc) pair_matrix(T_CMATRIX, s.m, s.p, b);
            else real_matrix(s.m, s.p, b);
            builtin_bandmult(x);
            expect_result_at(x);
            expect_dims(x, ac || bc ? T_CMATRIX : T_MATRIX, static_cast<int>(s.n), static_cast<int>(s.p));
            EXPECT_EQ(elements_of(x), product);
        }
    }
}

TEST_F(MatrixOpsTest, BandmultIgnoresInfinitiesAndNaNsBesideZeros) {
    // A.B would give NaN for 0*inf and 0*NaN; bandmult never evaluates those terms.
    header *x = real_matrix(2, 3, {0, 1, inf, 0, 2, 0});
    real_matrix(3, 2, {inf, nan_value, 3, 4, 0, 0});
    builtin_bandmult(x);
    expect_result_at(x);
    EXPECT_EQ(elements_of(x), (std::vector<double>{3, 4, 6, 8}));

    // a complex factor counts as zero only when both parts are 0; a NaN part is not zero
    memory_reset();
    // The row is [0, i, NaN+0i]. In the first column the NaN meets a 0 and is skipped because of
    // that other factor; in the second it meets 5 and spoils both parts.
    x = pair_matrix(T_CMATRIX, 1, 3, {0, 0, 0, 1, nan_value, 0});
    real_matrix(3, 2, {inf, 1, 2, 0, 0, 5});
    builtin_bandmult(x);
    expect_result_at(x);
    expect_dims(x, T_CMATRIX, 1, 2);
    std::vector<double> r = elements_of(x);
    EXPECT_EQ(r[0], 0);  // i * 2 = 2i
    EXPECT_EQ(r[1], 2);
    EXPECT_TRUE(std::isnan(r[2]));  // NaN * 5
    EXPECT_TRUE(std::isnan(r[3]));
}

TEST_F(MatrixOpsTest, SymmultMirrorsTheUpperTriangle) {
    // symmult(A, A') equals A.A' for a real A.
    std::mt19937 random(5);
    std::vector<double> a = awkward_values(random, 5 * 3, false);
    // Holds the 3x5 transpose of a.
    std::vector<double> at(15);
    for (int i = 0; i < 5; i++)
        for (int k = 0; k < 3; k++) at[k * 5 + i] = a[i * 3 + k];
    header *x = real_matrix(5, 3, a);
    real_matrix(3, 5, at);
    matrix_product(x, next_entry(x));
    expect_result_at(x);
    std::vector<double> product = elements_of(x);
    memory_reset();
    x = real_matrix(5, 3, a);
    real_matrix(3, 5, at);
    builtin_symmult(x);
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 5, 5);
    // Exact equality is justified: the elements (i, j) and (j, i) of A.A' add the same products in
    // the same order, so the mirrored half has the same rounding as the computed one.
    EXPECT_EQ(elements_of(x), product);

    // Only the upper triangle is summed: for a product that is not symmetric the
    // lower triangle shows the mirror image.
    memory_reset();
    x = real_matrix(2, 2, {1, 2, 3, 4});
    real_matrix(2, 2, {5, 6, 7, 8});  // A.B = [19, 22; 43, 50]
    builtin_symmult(x);
    expect_result_at(x);
    // The 43 of the full product does not appear; its place is taken by the 22 from above the
    // diagonal.
    EXPECT_EQ(elements_of(x), (std::vector<double>{19, 22, 22, 50}));
}

TEST_F(MatrixOpsTest, SymmultOfComplexMatricesWritesConjugatesBelowAndOnTheDiagonal) {
    std::vector<double> a = {1, 2, 3, -1, 0, 1, 2, 2};  // 2x2 complex
    std::vector<double> b = {2, 1, 0, 0, 1, -3, 4, 1};
    header *x = pair_matrix(T_CMATRIX, 2, 2, a);
    pair_matrix(T_CMATRIX, 2, 2, b);
    builtin_symmult(x);
    expect_result_at(x);
    expect_dims(x, T_CMATRIX, 2, 2);
    std::vector<double> r = elements_of(x);
    for (long i = 0; i < 2; i++)
        for (long j = i; j < 2; j++) {
            double re, im;
            // The reference value of the element on or above the diagonal. For i = 0 and j = 1 the
            // first term has a zero factor, and (3-i) * (4+i) gives 13-i.
            skipping_sum(a, true, b, true, 2, 2, i, j, &re, &im);
            // The diagonal is left out here, because the conjugate is what ends up there: the sum
            // for (0, 0) is -5i, and the result holds +5i.
            if (j > i) {
                EXPECT_EQ(r[2 * (i * 2 + j)], re);
                EXPECT_EQ(r[2 * (i * 2 + j) + 1], im);
            }
            // The same sum at the mirrored place with its imaginary part negated, so 13-i above
            // the diagonal stands as 13+i below it. For j = i this is the diagonal element itself.
            EXPECT_EQ(r[2 * (j * 2 + i)], re);
            EXPECT_EQ(r[2 * (j * 2 + i) + 1], -im);
        }
}

TEST_F(MatrixOpsTest, SymmultOfANonSquareProductIsTheOrdinaryProduct) {
    // A result that is not square has no mirror image, so each element has to be summed: 7, 2 * 7
    // + 3 * 8 = 38 and 4 * 7 = 28.
    header *x = real_matrix(3, 2, {1, 0, 2, 3, 4, 0});
    real_matrix(2, 1, {7, 8});
    builtin_symmult(x);
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 3, 1);
    EXPECT_EQ(elements_of(x), (std::vector<double>{7, 38, 28}));

    memory_reset();
    x = real_matrix(1, 2, {1, 2});
    // A result wider than it is high: 1 + 8 = 9, 2 + 10 = 12 and 3 + 12 = 15.
    real_matrix(2, 3, {1, 2, 3, 4, 5, 6});
    builtin_symmult(x);
    expect_result_at(x);
    expect_dims(x, T_MATRIX, 1, 3);
    EXPECT_EQ(elements_of(x), (std::vector<double>{9, 12, 15}));
}

TEST_F(MatrixOpsTest, BandmultAndSymmultFailures) {
    struct {
        int a_kind, b_kind;  // 0 2x2 real, 1 scalar, 2 1x1 matrix, 3 interval 2x2, 4 2x3 real, 5 string
        // A scalar is refused on either side, and a 1x1 matrix counts as one. Two 2x3 matrices
        // have the right type but do not fit, hence code 8. The last case, 2x2 with 2x3, succeeds
        // and must leave no message.
        int code;
    } cases[] = {{1, 1, 26}, {0, 1, 26}, {2, 0, 26}, {0, 3, 26}, {3, 0, 26}, {5, 0, 26}, {4, 4, 8}, {0, 4, 0}};
    for (int which = 0; which < 2; which++)
        for (auto &c : cases) {
            memory_reset();
            error = 0;
            header *operands[2];
            int kinds[2] = {c.a_kind, c.b_kind};
            // The operands are pushed in this order, so the second stands directly behind the
            // first; the builtins get only the header of the first.
            for (int i = 0; i < 2; i++) {
                int k = kinds[i];
                operands[i] = k == 0   ? real_matrix(2, 2, {1, 2, 3, 4})
                              : k == 1 ? push_real(2, "")
                              : k == 2 ? real_matrix(1, 1, {2})
                              : k == 3 ? pair_matrix(T_IMATRIX, 2, 2, {1, 1, 2, 2, 3, 3, 4, 4})
                              : k == 4 ? real_matrix(2, 3, {1, 2, 3, 4, 5, 6})
                                       : push_string("ab", 2, "");
            }
            if (which == 0) builtin_bandmult(operands[0]);
            else builtin_symmult(operands[0]);
            EXPECT_EQ(error, c.code) << which << " " << c.a_kind << " " << c.b_kind;
            EXPECT_EQ(output(), c.code == 26 ? "Wrong argument\n" : c.code == 8 ? "Cannot multiply these!\n" : "");
        }
}

// --- stringcompare and vector_extremes -----------------------------------------------

TEST_F(MatrixOpsTest, StringcompareGivesTheSignOfTheByteOrder) {
    struct {
        const char *s1, *s2;
        // The result is exactly -1, 0 or 1. Bytes compare as unsigned values, so \xe9 comes after
        // z, and a string that is the beginning of another one is the smaller.
        double expected;
    } cases[] = {{"a", "b", -1}, {"b", "b", 0}, {"b", "a", 1}, {"ab", "abc", -1}, {"", "", 0},
                 {"\xe9", "z", 1}, {"Z", "a", -1}, {"zzz", "zz", 1}};
    for (auto &c : cases) {
        memory_reset();
        header *x = push_string(c.s1, static_cast<long>(strlen(c.s1)), "");
        push_string(c.s2, static_cast<long>(strlen(c.s2)), "");
        builtin_stringcompare(x);
        expect_result_at(x);
        ASSERT_EQ(x->type, T_REAL);
        EXPECT_EQ(real_data(x)[0], c.expected) << c.s1 << " " << c.s2;
    }
    memory_reset();
    header *x = push_string("a", 1, "");
    push_real(1, "");
    builtin_stringcompare(x);
    EXPECT_EQ(error, 26);
    EXPECT_EQ(output(), "Wrong argument\n");
}

// Works on plain arrays and needs no stack, hence TEST without the fixture.
TEST(VectorExtremes, FirstPositionsAndNaNs) {
    struct {
        std::vector<double> x;
        double minimum, maximum;
        // Positions count from 0 and name the first occurrence: in 2, 5, -1, 5, -1 the minimum is
        // at 2 and the maximum at 1. An empty array gives 0 for all four outputs.
        int min_position, max_position;
    } cases[] = {
        {{}, 0, 0, 0, 0},
        {{3}, 3, 3, 0, 0},
        {{2, 5, -1, 5, -1}, -1, 5, 2, 1},
        {{1, nan_value, 0, 7}, 0, 7, 2, 3},
        {{4, 3, 2, 1}, 1, 4, 3, 0},
        {{-inf, inf, 0}, -inf, inf, 0, 1},
    };
    for (auto &c : cases) {
        // The start value -99 occurs in no expected result, so an output that is left unwritten
        // shows up, also for the empty array.
        double minimum = -99, maximum = -99;
        int32_t min_position = -99, max_position = -99;
        vector_extremes(c.x.data(), static_cast<long>(c.x.size()), &minimum, &maximum, &min_position, &max_position);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(min_position, c.min_position);
        EXPECT_EQ(max_position, c.max_position);
    }
    // a NaN in the first place stays both extremes: nothing compares below or above it
    double minimum, maximum;
    int32_t min_position, max_position;
    // Later elements replace an extreme only if they compare below or above it, and a comparison
    // with NaN is false, so 1 and 2 are passed over. A NaN further along, as in the table, is
    // itself passed over for the same reason.
    double x[] = {nan_value, 1, 2};
    vector_extremes(x, 3, &minimum, &maximum, &min_position, &max_position);
    EXPECT_TRUE(std::isnan(minimum));
    EXPECT_TRUE(std::isnan(maximum));
    EXPECT_EQ(min_position, 0);
    EXPECT_EQ(max_position, 0);
}
