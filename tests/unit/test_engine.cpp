// tests/unit/test_engine.cpp — the elementwise engine: broadcasting, element kinds,
// entry points, the operators' element rules, and the unary mappers.
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>
#include "core/engine.h"
#include "core/evaluator.h"
#include "core/operators.h"
#include "memory_fixture.h"

namespace {

// Lies between the differences the tests treat as nothing (1e-13) and those they treat as real
// (1e-3), so the expected values below depend on it.
const double default_epsilon = 2.220446049250313e-12;

// Drives the elementwise mappers in two ways: with operands pushed straight onto the stack, and
// with expression text that goes through the parser. matrix and counting build operands for the
// first way; evaluate, with real_value and failure on top of it, serves the second. evaluate
// clears error and resets the memory first, so headers obtained earlier must not be used after it.
// Tests that push operands themselves have to reset memory and error between cases, because an
// error left standing would spoil the next check.
class EngineTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        epsilon = global_epsilon = default_epsilon;
    }
    // ToleranceComparison ends with epsilon at 1e-3, so the default has to come back before other
    // tests compare numbers.
    void TearDown() override {
        epsilon = global_epsilon = default_epsilon;
        MemoryTest::TearDown();
    }
    // A matrix of the given type (T_MATRIX, T_CMATRIX or T_IMATRIX) with its
    // elements (pairs for complex and interval matrices) in row order.
    header *matrix(int type, int rows, int cols, const std::vector<double> &values) {
        header *h = type == T_MATRIX    ? push_matrix(rows, cols, "")
                    : type == T_CMATRIX ? push_cmatrix(rows, cols, "")
                                        : push_imatrix(rows, cols, "");
        // Complex and interval elements take two doubles each: a 2 by 1 interval matrix needs four
        // values, a real one only two.
        EXPECT_EQ(values.size(), static_cast<size_t>(rows * cols * (type == T_MATRIX ? 1 : 2)));
        for (size_t k = 0; k < values.size(); k++) matrix_elements(h)[k] = values[k];
        return h;
    }
    // Real matrix with elements start, start + 1, ... in row order.
    header *counting(int rows, int cols, double start) {
        std::vector<double> v;
        for (int k = 0; k < rows * cols; k++) v.push_back(start + k);
        return matrix(T_MATRIX, rows, cols, v);
    }
    // Evaluates one expression with every value resolved.
    header *evaluate(const char *text) {
        // An earlier expression may have been meant to fail, so its error is cleared before the
        // parser runs again.
        error = 0;
        memory_reset();
        strcpy(input_line, text);
        // The parser reads from scan_pos, so the text is copied into input_line and scan_pos is
        // set to its start.
        scan_pos = input_line;
        run_state = 0;
        return parse_values();
    }
    // Evaluates an expression that must give a real scalar.
    double real_value(const char *text) {
        header *h = evaluate(text);
        EXPECT_EQ(error, 0) << text << ": " << output();
        EXPECT_EQ(h->type, T_REAL) << text;
        return *real_data(h);
    }
    // Evaluates an expression that must fail; gives its messages.
    std::string failure(const char *text, int code) {
        evaluate(text);
        EXPECT_EQ(error, code) << text;
        return output();
    }
};

// Element functions whose results show which operand elements they were given.
void first_minus_twice_second(const double *x, const double *y, double *r) { *r = *x - 2 * *y; }
// The pair of each operand as one number: 1000 * first + second.
void pair_codes(const double *a, const double *b, double *r) {
    // Packs both operand pairs into one result pair: (3, 0) with (1, 2) gives 3000 and 1002. The
    // left operand lands in r[0] and the right one in r[1], so swapped operands show up as well as
    // wrong elements.
    r[0] = 1000 * a[0] + a[1];
    r[1] = 1000 * b[0] + b[1];
}
// Ignores the left operand, so the single real result tells how the right one was raised and which
// of its elements was used.
void pair_code_of_second(const double *, const double *b, double *r) { *r = 1000 * b[0] + b[1]; }

// Shared by both failing functions below. A test sets it to 0 before each mapping and reads it
// afterwards to see where the mapping stopped.
int element_calls;
// Fails at its third call.
void fails_at_third(const double *x, const double *, double *r) {
    // On this call r stays unwritten; the mapper can learn of the failure only from error.
    if (++element_calls == 3) {
        report_error(7, "probe failed\n");
        return;
    }
    *r = *x;
}
// Passes x twice merely to fill the parameter that fails_at_third ignores.
void fails_at_third_unary(const double *x, double *r) { fails_at_third(x, x, r); }

// Operand element (i, j) under broadcasting: index 0 in a dimension of length 1.
double broadcast_element(const std::vector<double> &v, int rows, int cols, int i, int j) {
    // Row order puts element (i, j) at i * cols + j. At (1, 2) a 2 by 1 column gives index 1 * 1 +
    // 0 = 1, and a 1 by 3 row gives 0 * 3 + 2 = 2.
    return v[(rows > 1 ? i : 0) * cols + (cols > 1 ? j : 0)];
}

// In each dimension the two lengths are equal or one of them is 1, and the result takes the
// longer. The table covers scalars, rows, columns and full matrices on either side.
TEST_F(EngineTest, BroadcastShapesOfRealOperands) {
    struct {
        int ra, ca, rb, cb, rows, cols;
    } cases[] = {
        {1, 1, 1, 1, 1, 1}, {1, 7, 1, 1, 1, 7}, {1, 1, 3, 5, 3, 5}, {3, 5, 3, 5, 3, 5}, {1, 3, 2, 1, 2, 3},
        {2, 1, 1, 3, 2, 3}, {2, 3, 1, 3, 2, 3}, {2, 3, 2, 1, 2, 3}, {1, 1, 3, 1, 3, 1}, {3, 1, 3, 1, 3, 1},
    };
    for (auto &c : cases) {
        // Subtraction has a loop of its own; the other function goes through the
        // general walk. Both must see the same operand elements.
        for (real_binary_fn fn : {real_subtract, first_minus_twice_second}) {
            memory_reset();
            header *a = counting(c.ra, c.ca, 1);
            header *b = counting(c.rb, c.cb, 100);
            // The operand values are copied before the mapping, so the expected results do not
            // depend on what the mapper does to the stack.
            std::vector<double> va = elements(a), vb = elements(b);
            header *r = map_binary(fn, nullptr, nullptr, a, b);
            ASSERT_EQ(error, 0) << output();
            // A real result of one element comes back as a scalar, although both operands were
            // made with push_matrix.
            if (c.rows == 1 && c.cols == 1) {
                EXPECT_EQ(r->type, T_REAL);
            } else {
                expect_shape(r, T_MATRIX, c.rows, c.cols);
            }
            std::vector<double> got = elements(r);
            ASSERT_EQ(got.size(), static_cast<size_t>(c.rows * c.cols));
            // Lets one formula serve both functions. For a 1 by 3 row with a 2 by 1 column,
            // position (1, 2) takes 3 and 101: subtraction gives -98, the other function 3 - 202 =
            // -199.
            double factor = fn == real_subtract ? 1 : 2;
            for (int i = 0; i < c.rows; i++)
                for (int j = 0; j < c.cols; j++)
                    EXPECT_EQ(got[i * c.cols + j], broadcast_element(va, c.ra, c.ca, i, j) -
                                                       factor * broadcast_element(vb, c.rb, c.cb, i, j))
                        << c.ra << "x" << c.ca << " with " << c.rb << "x" << c.cb << " at " << i << "," << j;
            // The result must be the last entry on the stack, with no scratch space left above it.
            EXPECT_EQ(newram, entry_end(r));
        }
    }
}

// Both operands are stretched at once: element (i, j) is column[i] + row[j], so the last one is 20
// + 3 = 23. Sums that came out column by column would be caught by the order of the list.
TEST_F(EngineTest, RowPlusColumnGivesTheTableOfSums) {
    header *row = matrix(T_MATRIX, 1, 3, {1, 2, 3});
    header *column = matrix(T_MATRIX, 2, 1, {10, 20});
    header *r = map_binary(real_add, nullptr, nullptr, row, column);
    ASSERT_EQ(error, 0);
    expect_shape(r, T_MATRIX, 2, 3);
    EXPECT_EQ(elements(r), (std::vector<double>{11, 12, 13, 21, 22, 23}));
}

TEST_F(EngineTest, ArithmeticFastPathsMatchElementRules) {
    // Every shape that has a loop of its own, with lengths that leave remainders,
    // against the element functions applied one by one.
    real_binary_fn fns[] = {real_add, real_subtract, real_multiply, real_divide};
    for (real_binary_fn fn : fns) {
        for (int n : {1, 3, 4, 5, 9}) {
            memory_reset();
            header *a = counting(1, n, 0.3);
            // The values run from -2.7 upward in steps of 1, so the longer rows change sign but
            // none contains 0; every quotient in this loop stays finite.
            header *b = counting(1, n, -2.7);
            header *s = push_real(0.7, "");
            // Row with row, row with scalar and scalar with row. The last two are separate cases
            // because subtraction and division depend on the side.
            header *pairs[][2] = {{a, b}, {a, s}, {s, b}};
            for (auto &p : pairs) {
                std::vector<double> va = elements(p[0]), vb = elements(p[1]);
                header *r = map_binary(fn, nullptr, nullptr, p[0], p[1]);
                ASSERT_EQ(error, 0);
                std::vector<double> got = elements(r);
                ASSERT_EQ(got.size(), static_cast<size_t>(n));
                for (int k = 0; k < n; k++) {
                    double expected;
                    // A vector of one element stands for the scalar, or for a row of length 1, and
                    // is used again for every k. The comparison below is exact, so a faster loop
                    // must round just as the element function does.
                    fn(&va[va.size() == 1 ? 0 : k], &vb[vb.size() == 1 ? 0 : k], &expected);
                    EXPECT_EQ(got[k], expected);
                }
            }
        }
    }
    // Division by zero raises no error: IEEE arithmetic gives infinity or NaN, and the empty
    // output shows that nothing was reported.
    EXPECT_EQ(real_value("1/0"), INFINITY);
    EXPECT_TRUE(std::isnan(real_value("0/0")));
    EXPECT_EQ(output(), "");
}

// A pair is refused when one dimension has two different lengths and neither is 1 or 0. In the
// last case the rows agree at 0, but the columns 2 and 3 still clash, so an empty operand does not
// excuse a mismatch.
TEST_F(EngineTest, IncompatibleShapes) {
    struct {
        int ra, ca, rb, cb;
    } cases[] = {{2, 3, 3, 2}, {2, 3, 2, 2}, {2, 1, 3, 1}, {0, 2, 0, 3}};
    for (auto &c : cases) {
        memory_reset();
        header *a = counting(c.ra, c.ca, 1);
        header *b = counting(c.rb, c.cb, 1);
        error = 0;
        map_binary(real_add, nullptr, nullptr, a, b);
        EXPECT_EQ(error, 1);
        EXPECT_EQ(output(), "Cannot combine these matrices!\n");
    }
}

// Length 0 wins over the other length, be it 1 or more: 0 by 0 with 1 by 3 gives 0 by 0, and 0 by
// 3 with 2 by 3 gives 0 by 3. The result keeps its shape, so 2 by 0 and 0 by 3 stay distinct
// although both hold no elements.
TEST_F(EngineTest, EmptyOperandGivesEmptyResult) {
    struct {
        int ra, ca, rb, cb, rows, cols;
    } cases[] = {
        {0, 0, 1, 3, 0, 0}, {1, 0, 1, 1, 1, 0}, {1, 1, 1, 0, 1, 0}, {0, 3, 2, 3, 0, 3},
        {2, 0, 2, 1, 2, 0}, {0, 3, 1, 1, 0, 3}, {1, 3, 0, 1, 0, 3}, {0, 0, 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        for (int type : {T_MATRIX, T_CMATRIX}) {
            memory_reset();
            header *a = counting(c.ra, c.ca, 1);
            // The left operand stays real in both passes, so the complex pass also raises a real
            // operand that may have no elements.
            header *b = type == T_MATRIX ? counting(c.rb, c.cb, 1) : push_cmatrix(c.rb, c.cb, "");
            for (int k = 0; type == T_CMATRIX && k < 2 * c.rb * c.cb; k++) matrix_elements(b)[k] = k;
            header *r = map_binary(real_add, complex_add, nullptr, a, b);
            ASSERT_EQ(error, 0) << output();
            expect_shape(r, type, c.rows, c.cols);
            EXPECT_EQ(newram, entry_end(r));
        }
    }
}

TEST_F(EngineTest, RealOperandsRaisedToTheOtherKind) {
    // A real x enters a complex operation as (x, 0) and an interval one as [x, x].
    header *real_row = matrix(T_MATRIX, 1, 2, {3, 4});
    header *complex_scalar = push_complex(1, 2, "");
    header *r = map_binary(nullptr, pair_codes, nullptr, real_row, complex_scalar);
    ASSERT_EQ(error, 0);
    expect_shape(r, T_CMATRIX, 1, 2);
    // The scalar pair is repeated for each column: 1000 * 3 + 0 with 1000 * 1 + 2, then 4000 with
    // 1002.
    EXPECT_EQ(elements(r), (std::vector<double>{3000, 1002, 4000, 1002}));

    header *interval_column = matrix(T_IMATRIX, 2, 1, {1, 2, 5, 6});
    r = map_binary(nullptr, nullptr, pair_codes, interval_column, real_row);
    ASSERT_EQ(error, 0);
    expect_shape(r, T_IMATRIX, 2, 2);
    // Rows come from the interval column and columns from the real row. The first element joins
    // [1, 2] with [3, 3], giving 1002 and 3003; the last joins [5, 6] with [4, 4], giving 5006 and
    // 4004.
    EXPECT_EQ(elements(r), (std::vector<double>{1002, 3003, 1002, 4004, 5006, 3003, 5006, 4004}));

    // A 1x1 interval matrix with a real scalar gives an interval scalar.
    header *one = matrix(T_IMATRIX, 1, 1, {1, 2});
    header *x = push_real(7, "");
    r = map_binary(nullptr, nullptr, pair_codes, x, one);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(r->type, T_INTERVAL);
    // The real operand stands on the left, so its code 7007 comes first; raising an operand must
    // not change the sides.
    EXPECT_EQ(elements(r), (std::vector<double>{7007, 1002}));

    // Comparisons give reals whatever the operand kinds.
    r = map_compare(nullptr, pair_code_of_second, nullptr, complex_scalar, real_row);
    ASSERT_EQ(error, 0);
    expect_shape(r, T_MATRIX, 1, 2);
    // Only the right operand is read, and 3 enters as (3, 0), hence 3000. The result is real
    // because each comparison yields one number, not a pair.
    EXPECT_EQ(elements(r), (std::vector<double>{3000, 4000}));
    r = map_compare(nullptr, nullptr, pair_code_of_second, one, x);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(r->type, T_REAL);
    EXPECT_EQ(*real_data(r), 7007);
}

// A null function means that the operation does not exist for that kind. Real with complex needs
// the complex function, so having the real one does not help; complex with interval is refused
// even with all three present. Strings are turned away with a message of their own.
TEST_F(EngineTest, KindCombinationsThatCannotBeEvaluated) {
    header *real = push_real(1, "");
    header *cplx = push_complex(1, 1, "");
    header *ivl = push_interval(1, 2, "");
    header *text = push_string("abc", 3, "");
    struct {
        header *a, *b;
        bool fr, fc, fi;
        const char *message;
    } cases[] = {
        {cplx, ivl, true, true, true, "Cannot evaluate this operation.\n"},
        {ivl, cplx, true, true, true, "Cannot evaluate this operation.\n"},
        {real, real, false, true, true, "Cannot evaluate this operation.\n"},
        {real, cplx, true, false, true, "Cannot evaluate this operation.\n"},
        {ivl, real, true, true, false, "Cannot evaluate this operation.\n"},
        {text, real, true, true, true, "Illegal Argument.\n"},
        {real, text, true, true, true, "Illegal Argument.\n"},
    };
    for (auto &c : cases) {
        for (bool compare : {false, true}) {
            error = 0;
            // The operands are pushed once for the whole table, so memory_reset would lose them.
            // Only the placeholder above them is dropped, by going back to this mark.
            char *top = newram;
            header *r = compare ? map_compare(c.fr ? real_add : nullptr, c.fc ? complex_add : nullptr,
                                              c.fi ? pair_codes : nullptr, c.a, c.b)
                                : map_binary(c.fr ? real_add : nullptr, c.fc ? complex_add : nullptr,
                                             c.fi ? pair_codes : nullptr, c.a, c.b);
            EXPECT_EQ(error, 1);
            EXPECT_EQ(output(), c.message);
            ASSERT_EQ(r->type, T_STRING);
            // A failed mapping still returns a valid entry, a string holding this word, so the
            // caller has a header it can read.
            EXPECT_STREQ(string_text(r), "Fehler");
            newram = top;
        }
    }
}

TEST_F(EngineTest, ElementFailureStopsTheMapping) {
    header *a = counting(2, 3, 1);
    // The right operand is found by its place on the stack, as the entry after a; binary_operator
    // is given only the left one.
    push_real(0, "");
    element_calls = 0;
    binary_operator(fails_at_third, nullptr, nullptr, a);
    EXPECT_EQ(error, 7);
    // Six elements were due, so a count of 3 shows that error is looked at between calls and not
    // just at the end.
    EXPECT_EQ(element_calls, 3);
    EXPECT_EQ(output(), "probe failed\n");
    // The operands stay; the result was not moved over them.
    expect_shape(a, T_MATRIX, 2, 3);
    EXPECT_EQ(elements(a), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    memory_reset();
    error = 0;
    // The counter still stands at 3 from the first mapping; without this reset the unary one would
    // never reach its failing call.
    element_calls = 0;
    header *m = counting(1, 5, 1);
    map_unary(fails_at_third_unary, nullptr, m);
    EXPECT_EQ(error, 7);
    EXPECT_EQ(element_calls, 3);
}

// An operator receives only its first operand and counts the entries from there up to newram. Two
// is the only count it accepts: fewer means that an operand gave no value, more that one gave
// several.
TEST_F(EngineTest, TwoOperandEntryPointsCountTheirEntries) {
    // No entry, or one: an operand gave no value, which is an error.
    header *a = entry(newram);
    operator_add(a);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(output(), "Missing value!\n");
    error = 0;
    a = push_real(5, "");
    operator_add(a);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(output(), "Missing value!\n");
    error = 0;

    // Three entries: the left operand produced more than one value.
    push_real(1, "");
    push_real(2, "");
    // The 5 pushed earlier still lies at a, so together with 1 and 2 there are three entries.
    operator_add(a);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(output(), "Too many parameters for operator! (Multiple returns?)\n");

    // Two entries: the result replaces both, the variable operand is untouched.
    memory_reset();
    error = 0;
    header *x = matrix(T_MATRIX, 1, 2, {1, 2});
    strcpy(x->name, "x");
    x->xor_hash = name_hash("x");
    // Moving endlocal above x turns it from a stack value into a variable; the operands that the
    // result may overwrite start only after it.
    endlocal = newram;
    header *first = push_reference(x, "x");
    push_real(10, "");
    operator_multiply(first);
    ASSERT_EQ(error, 0);
    expect_shape(first, T_MATRIX, 1, 2);
    EXPECT_EQ(elements(first), (std::vector<double>{10, 20}));
    EXPECT_EQ(newram, entry_end(first));
    EXPECT_EQ(elements(x), (std::vector<double>{1, 2}));
}

// The operands are chosen so that the products come out whole: (1 + 2i)(3 - 4i) = 3 - 4i + 6i + 8
// = 11 + 2i. This allows exact comparison.
TEST_F(EngineTest, ComplexArithmetic) {
    header *a = push_complex(1, 2, "");
    header *b = push_complex(3, -4, "");
    struct {
        complex_binary_fn fn;
        double re, im;
    } cases[] = {
        {complex_add, 4, -2},
        {complex_subtract, -2, 6},
        {complex_multiply, 11, 2},
        {complex_divide, -0.2, 0.4},  // (-5 + 10i) / 25
    };
    for (auto &c : cases) {
        header *r = map_binary(nullptr, c.fn, nullptr, a, b);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(r->type, T_COMPLEX);
        EXPECT_EQ(real_data(r)[0], c.re);
        EXPECT_EQ(real_data(r)[1], c.im);
    }
    // The operators through the evaluator, with real operands raised to complex.
    header *r = evaluate("2 * (1 + 1i) - 1i / 2");
    ASSERT_EQ(error, 0);
    ASSERT_EQ(r->type, T_COMPLEX);
    // 2 * (1 + 1i) is 2 + 2i, and taking away 0.5i leaves 2 + 1.5i. The literals 2 are real, so
    // both the product and the quotient need raising.
    EXPECT_EQ(real_data(r)[0], 2);
    EXPECT_EQ(real_data(r)[1], 1.5);
}

// Several rows fix choices that pow alone would not give: 0^-1 is 0, not infinity. The sign binds
// less tightly than ^, so -2^2 is -4. The last two rows use the largest and smallest 32-bit
// exponents, where a negative base is still accepted.
TEST_F(EngineTest, RealPower) {
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"2^3", 8},         {"2^-1", 0.5},      {"2^0.5", 1.4142135623730951},
        {"0^-1", 0},        {"0^0", 1},         {"0^2", 0},
        {"(-2)^3", -8},     {"(-2)^2", 4},      {"(-2)^-1", -0.5},
        {"(-2)^-2", 0.25},  {"-2^2", -4},       {"(-1)^2147483647", -1},
        {"(-1)^-2147483648", 1},
    };
    for (auto &c : cases) EXPECT_EQ(real_value(c.text), c.value) << c.text;
    // A NaN base passes when the exponent is a whole number and simply yields NaN; with 0.5 as
    // exponent it is an error, as the loop below shows.
    EXPECT_TRUE(std::isnan(real_value("(0/0)^2")));
    header *r = evaluate("[1,-2,3]^2");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(elements(r), (std::vector<double>{1, 4, 9}));

    // A negative (or NaN) base needs an exponent that is a 32-bit integer.
    for (const char *text : {"(-8)^(1/3)", "(-1)^2147483648", "(-1)^-3e9", "(0/0)^0.5", "[1,-2]^0.5"}) {
        // 2147483648 is one past the largest 32-bit integer, so it is refused although it is
        // whole. In [1,-2]^0.5 the first element is fine and the second fails the whole
        // expression.
        EXPECT_EQ(failure(text, 1), "Illegal argument for ^\nError in ^\n") << text;
    }
}

// The same cube root of -8 that fails for a real base works here, because 0i makes the base
// complex; the result is the principal root, about 1 + 1.732i. Results are compared within 1e-14,
// since the last digits may round differently from std::pow.
TEST_F(EngineTest, ComplexPower) {
    struct {
        const char *text;
        std::complex<double> value;
    } cases[] = {
        {"(1i)^2", std::pow(std::complex<double>(0, 1), 2.0)},
        {"(2+1i)^(1-1i)", std::pow(std::complex<double>(2, 1), std::complex<double>(1, -1))},
        {"2^(1i)", std::pow(2.0, std::complex<double>(0, 1))},
        {"(-8+0i)^(1/3)", std::pow(std::complex<double>(-8, 0), 1.0 / 3)},
    };
    for (auto &c : cases) {
        header *r = evaluate(c.text);
        ASSERT_EQ(error, 0) << c.text;
        ASSERT_EQ(r->type, T_COMPLEX) << c.text;
        EXPECT_NEAR(real_data(r)[0], c.value.real(), 1e-14) << c.text;
        EXPECT_NEAR(real_data(r)[1], c.value.imag(), 1e-14) << c.text;
    }
    // A base within epsilon of 0 gives 0, also for the exponent 0.
    for (const char *text : {"(1e-13i)^2", "(0i)^0", "(1e-13+1e-13i)^-1"}) {
        header *r = evaluate(text);
        ASSERT_EQ(error, 0) << text;
        ASSERT_EQ(r->type, T_COMPLEX);
        // 1e-13 is below the default epsilon, so even the exponent -1 gives 0 and not a huge
        // number. The zero base also differs from the real case, where 0^0 is 1.
        EXPECT_EQ(real_data(r)[0], 0) << text;
        EXPECT_EQ(real_data(r)[1], 0) << text;
    }
}

// Two numbers are equal when both lie below epsilon, or when their difference is small relative to
// the left one. 1e-11 and 1.01e-11 differ by only 1e-13 but by one percent of the left operand, so
// they are unequal. Complex numbers must agree in the real and in the imaginary part.
TEST_F(EngineTest, ToleranceComparison) {
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"1 ~= 1 + 1e-13", 1},
        {"-1 ~= -1 - 1e-13", 1},
        {"1 ~= 1.001", 0},
        {"1 ~= -1", 0},
        {"1e20 ~= 1e20 + 1e6", 1},  // relative to the left operand
        {"1e-11 ~= 1.01e-11", 0},
        {"1e-13 ~= 0", 1},  // both below epsilon
        {"0 ~= 1e-13", 1},
        {"1e-13 ~= 1", 0},
        {"1 ~= 1e-13", 0},  // only the right one below epsilon
        {"0.5 ~= 1e-13", 0},
        {"0/0 ~= 0/0", 0},
        {"1 ~= 0/0", 0},
        {"0/0 ~= 0", 0},
        {"(1+1i) ~= (1+1i) + 1e-13i", 1},
        {"(1+1i) ~= 1 + 1.001i", 0},
        {"(1+1i) ~= 1.001 + 1i", 0},
        {"1i ~= 1e-13 + 1i", 1},
    };
    for (auto &c : cases) EXPECT_EQ(real_value(c.text), c.value) << c.text;
    header *r = evaluate("[1, 2, 1e-14] ~= [1 + 1e-13, 2.1, 0]");
    ASSERT_EQ(error, 0);
    // Each element is judged by itself: the first pair differs by 1e-13, the second by five
    // percent, and in the third both values are below epsilon.
    EXPECT_EQ(elements(r), (std::vector<double>{1, 0, 1}));
    // The tolerance is the current epsilon.
    epsilon = 1e-3;
    // evaluate does not touch epsilon, so the new value holds for these expressions: a difference
    // of 5e-4 is now within it, while 2e-3 is not.
    EXPECT_EQ(real_value("1 ~= 1.0005"), 1);
    EXPECT_EQ(real_value("1 ~= 1.002"), 0);
    EXPECT_EQ(real_value("5e-4 ~= 0"), 1);
}

TEST_F(EngineTest, StringComparisons) {
    // order: the sign of the byte-wise comparison of left and right.
    struct {
        const char *left, *right;
        // The last pair needs bytes compared as unsigned: \xe9 is 233 and sorts after z, which is
        // 122. As a signed char it would be negative and sort first.
        int order;
    } pairs[] = {
        {"abc", "abd", -1}, {"abc", "abc", 0}, {"b", "abc", 1}, {"", "a", -1}, {"ab", "a", 1}, {"\xe9", "z", 1},
    };
    struct {
        const char *op;
        bool below, equal, above;
    } ops[] = {
        {"<", true, false, false},  {"<=", true, true, false}, {">", false, false, true},
        {">=", false, true, true},  {"==", false, true, false}, {"!=", true, false, true},
        {"<>", true, false, true},
    };
    for (auto &p : pairs) {
        for (auto &o : ops) {
            std::string text = std::string("\"") + p.left + "\" " + o.op + " \"" + p.right + "\"";
            // Picks the column of the operator by the sign of order: "b" against "abc" has order
            // 1, so >= takes its above value and must give 1.
            bool expected = p.order < 0 ? o.below : p.order == 0 ? o.equal : o.above;
            EXPECT_EQ(real_value(text.c_str()), expected ? 1 : 0) << text;
        }
    }
    // A string on the left wants a string on the right; a string on the right
    // only meets the numeric path.
    EXPECT_EQ(failure("\"abc\" == 3", 26), "Wrong arguments for ==\n");
    // The message names <> although the text has !=, so both spellings report under one name.
    EXPECT_EQ(failure("\"abc\" != 3", 26), "Wrong arguments for <>\n");
    EXPECT_EQ(failure("\"abc\" < [1,2]", 26), "Wrong arguments for <\n");
    // Here the left operand is a number, so the failure has code 1 and two lines: the cause, then
    // the operator. Plain + in the check further down gives only the first line.
    EXPECT_EQ(failure("3 == \"abc\"", 1), "Illegal Argument.\nError in ==\n");
    EXPECT_EQ(failure("3 >= \"abc\"", 1), "Illegal Argument.\nError in >=\n");
    EXPECT_EQ(failure("\"a\" ~= \"a\"", 1), "Illegal Argument.\nError in ~=\n");
    EXPECT_EQ(failure("\"a\" + 1", 1), "Illegal Argument.\n");
    EXPECT_EQ(failure("\"a\" && 1", 1), "Illegal Argument.\nError in &&\n");
}

// NaN makes every comparison false except the two spellings of unequal, as IEEE arithmetic has it.
// Complex numbers can be tested for equality, with a real operand raised first, so 2 == 2 + 0i
// holds.
TEST_F(EngineTest, ComparisonsOfNumbers) {
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"1 < 2", 1},          {"2 < 2", 0},          {"2 <= 2", 1},       {"3 > 2", 1},
        {"2 >= 3", 0},         {"2 == 2", 1},         {"2 != 2", 0},       {"2 <> 3", 1},
        {"0/0 == 0/0", 0},     {"0/0 != 0/0", 1},     {"0/0 <> 1", 1},     {"0/0 < 1", 0},
        {"0/0 <= 0/0", 0},     {"1 > 0/0", 0},        {"0/0 >= 0/0", 0},   {"1i == 1i", 1},
        {"1i == 1", 0},        {"1 + 1i != 1 + 2i", 1}, {"1i <> 1i", 0},   {"2 == 2 + 0i", 1},
    };
    for (auto &c : cases) EXPECT_EQ(real_value(c.text), c.value) << c.text;
    header *r = evaluate("[1i, 2] == 2");
    ASSERT_EQ(error, 0);
    expect_shape(r, T_MATRIX, 1, 2);
    // The 1i makes the whole row complex, so its 2 is stored as (2, 0) and still equals the raised
    // 2; the result is real all the same.
    EXPECT_EQ(elements(r), (std::vector<double>{0, 1}));
    r = evaluate("[1, 2; 3, 4] > [2, 2]");
    ASSERT_EQ(error, 0);
    // The row [2, 2] is used for both rows of the matrix: 1 and 2 are not greater than 2, 3 and 4
    // are.
    EXPECT_EQ(elements(r), (std::vector<double>{0, 0, 1, 1}));
    // Complex numbers have no order.
    for (const char *op : {"<", "<=", ">", ">="}) {
        std::string text = std::string("1i ") + op + " 2";
        EXPECT_EQ(failure(text.c_str(), 1), std::string("Cannot evaluate this operation.\nError in ") + op + "\n");
    }
}

// Any value other than 0 counts as true, and that includes NaN, so 0/0 && 1 gives 1. No tolerance
// applies: 1e-300i is far below epsilon, yet its negation is 0.
TEST_F(EngineTest, LogicalOperators) {
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"1 && 2", 1},      {"0 && 1", 0},      {"1 && 0", 0},     {"0/0 && 1", 1},  {"0 && 0/0", 0},
        {"0 || 0", 0},      {"0 || 3", 1},      {"-1 || 0", 1},    {"0 || 0/0", 1},  {"!0", 1},
        {"!3", 0},          {"!(0/0)", 0},      {"!0i", 1},        {"!1i", 0},       {"!(1e-300i)", 0},
        {"!1 == 1", 0},  // ! applies to the comparison
    };
    for (auto &c : cases) EXPECT_EQ(real_value(c.text), c.value) << c.text;
    header *r = evaluate("[0, 2; 3, 0] && [1, 1]");
    ASSERT_EQ(error, 0);
    // With a row of ones on the right, && turns every nonzero element into 1, whatever its size.
    EXPECT_EQ(elements(r), (std::vector<double>{0, 1, 1, 0}));
    r = evaluate("![0, 2, 0i]");
    ASSERT_EQ(error, 0);
    expect_shape(r, T_MATRIX, 1, 3);
    // 0i makes the row complex, but the answers are truth values and come back as a real matrix.
    EXPECT_EQ(elements(r), (std::vector<double>{1, 0, 1}));
    // && and || have no complex form, unlike !, which accepts complex operands in the table above.
    EXPECT_EQ(failure("1i && 1", 1), "Cannot evaluate this operation.\nError in &&\n");
    EXPECT_EQ(failure("0 || 1i", 1), "Cannot evaluate this operation.\nError in ||\n");
    EXPECT_EQ(failure("!\"a\"", 3), "Illegal operation\nError in !\n");

    memory_reset();
    error = 0;
    // The interval is pushed directly, so the error state and memory that evaluate would have
    // prepared are reset by hand first.
    header *ivl = push_interval(0, 1, "");
    operator_not(ivl);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(output(), "Illegal operation\nError in !\n");
}

TEST_F(EngineTest, InclusionNeedsIntervals) {
    // Real and complex pairs are refused by both forms of the operator. The message is the cause
    // alone, without the line naming the operator that comparisons add.
    for (const char *text : {"1 <<= 2", "1 << 2", "1i <<= 1"}) {
        EXPECT_EQ(failure(text, 1), "Cannot evaluate this operation.\n") << text;
    }
}

TEST_F(EngineTest, Negation) {
    header *r = evaluate("-[1, -2, 3, 4.5, -0, 6]");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(elements(r), (std::vector<double>{-1, 2, -3, -4.5, 0, -6}));
    // 0 and -0 compare equal, so only the sign bit can tell them apart. Together with the next
    // check this demands a true change of sign: computing 0 - x would give +0 for x = 0, where -0
    // is wanted.
    EXPECT_FALSE(std::signbit(elements(r)[4]));  // -(-0) is +0
    EXPECT_TRUE(std::signbit(real_value("-0")));
    r = evaluate("-(1 - 2i)");
    ASSERT_EQ(error, 0);
    ASSERT_EQ(r->type, T_COMPLEX);
    EXPECT_EQ(elements(r), (std::vector<double>{-1, 2}));
    EXPECT_EQ(failure("-\"a\"", 3), "Illegal operation\n");
}

// --- one-operand mappers and the apply_* entry points -------------------------------

void complex_swap(const double *z, double *r) {
    // The first part is saved before r is written, so the swap also works when z and r are the
    // same place.
    double re = z[0];
    r[0] = z[1];
    r[1] = re;
}
void complex_sum_of_parts(const double *z, double *r) { *r = z[0] + z[1]; }
void interval_swap(const double *a, double *r) { complex_swap(a, r); }
// Turns a pair into one number: [3, 7] gives 4. This is what shows whether an interval argument
// was given to the function for bounds.
void interval_width(const double *a, double *r) { *r = a[1] - a[0]; }
void real_triple(const double *x, double *r) { *r = 3 * *x; }

// Each entry point picks the function for the kind of its argument and puts the result in the
// argument's place. The rows differ in what becomes of pairs: apply_real_result makes complex
// elements real but keeps intervals as intervals, while apply_interval_bounds makes intervals real
// and refuses complex arguments.
TEST_F(EngineTest, ApplyEntryPointsChooseByKind) {
    struct {
        const char *name;
        // Lambdas without captures convert to plain function pointers, so each row can fix its own
        // set of element functions.
        void (*apply)(header *);
        int type;                     // the argument's
        std::vector<double> in;       // its elements
        int result_type;              // 0 when the call must fail
        std::vector<double> out;
    } cases[] = {
        {"same kind, real", [](header *h) { apply_same_kind(sqrt, complex_swap, interval_swap, h); },
         T_MATRIX, {1, 4, 9, 2}, T_MATRIX, {1, 2, 3, sqrt(2.0)}},
        {"same kind, complex", [](header *h) { apply_same_kind(sqrt, complex_swap, interval_swap, h); },
         T_CMATRIX, {1, 2, 3, 4}, T_CMATRIX, {2, 1, 4, 3}},
        {"same kind, interval", [](header *h) { apply_same_kind(sqrt, complex_swap, interval_swap, h); },
         T_IMATRIX, {1, 2, 3, 4}, T_IMATRIX, {2, 1, 4, 3}},
        {"no interval, complex", [](header *h) { apply_same_kind_no_interval(floor, complex_swap, h); },
         T_CMATRIX, {1, 2, 3, 4}, T_CMATRIX, {2, 1, 4, 3}},
        {"no interval, interval", [](header *h) { apply_same_kind_no_interval(floor, complex_swap, h); },
         T_IMATRIX, {1, 2, 3, 4}, 0, {}},
        {"real result, complex", [](header *h) { apply_real_result(fabs, complex_sum_of_parts, interval_swap, h); },
         T_CMATRIX, {1, 2, 3, 4}, T_MATRIX, {3, 7}},
        {"real result, real", [](header *h) { apply_real_result(fabs, complex_sum_of_parts, interval_swap, h); },
         T_MATRIX, {-1.5, 2}, T_MATRIX, {1.5, 2}},
        {"real result, interval", [](header *h) { apply_real_result(fabs, complex_sum_of_parts, interval_swap, h); },
         T_IMATRIX, {1, 2, 3, 4}, T_IMATRIX, {2, 1, 4, 3}},
        {"real result without intervals, interval",
         [](header *h) { apply_real_result_no_interval(fabs, complex_sum_of_parts, h); }, T_IMATRIX, {1, 2, 3, 4}, 0,
         {}},
        {"bounds, real", [](header *h) { apply_interval_bounds(real_triple, interval_width, h); }, T_MATRIX, {1, 2},
         T_MATRIX, {3, 6}},
        {"bounds, interval", [](header *h) { apply_interval_bounds(real_triple, interval_width, h); }, T_IMATRIX,
         {1, 2, 3, 7}, T_MATRIX, {1, 4}},
        {"bounds, complex", [](header *h) { apply_interval_bounds(real_triple, interval_width, h); }, T_CMATRIX,
         {1, 2, 3, 4}, 0, {}},
    };
    for (auto &c : cases) {
        memory_reset();
        error = 0;
        // The number of columns follows from the doubles given: four of them are four real
        // elements but only two pairs.
        int cols = static_cast<int>(c.in.size()) / (c.type == T_MATRIX ? 1 : 2);
        header *argument = matrix(c.type, 1, cols, c.in);
        c.apply(argument);
        if (c.result_type == 0) {
            EXPECT_EQ(error, 3) << c.name;
            EXPECT_EQ(output(), "Illegal operation\n") << c.name;
            EXPECT_EQ(elements(argument), c.in) << c.name;  // not replaced
            continue;
        }
        ASSERT_EQ(error, 0) << c.name << output();
        expect_shape(argument, c.result_type, 1, cols);
        EXPECT_EQ(elements(argument), c.out) << c.name;
        // When pairs become reals the entry shrinks, here from four doubles to two, and newram has
        // to come down with it or a gap would stay on the stack.
        EXPECT_EQ(newram, entry_end(argument)) << c.name;
    }
}

TEST_F(EngineTest, UnaryMappersKeepShapeAndScalars) {
    // The double function stays in its slot; scalars stay scalars.
    header *x = push_real(2.25, "");
    apply_same_kind(sqrt, nullptr, nullptr, x);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(x->type, T_REAL);
    EXPECT_EQ(*real_data(x), 1.5);
    // sqrt is overloaded in cmath; the cast selects the version that takes and returns double.
    EXPECT_EQ(current_double_function, static_cast<double_fn>(sqrt));

    struct {
        int type, rows, cols;
    } empties[] = {{T_MATRIX, 0, 3}, {T_MATRIX, 2, 0}, {T_CMATRIX, 0, 0}, {T_IMATRIX, 0, 2}};
    for (auto &e : empties) {
        memory_reset();
        header *m = matrix(e.type, e.rows, e.cols, {});
        // Intervals go through map_interval, since map_unary takes only a real and a complex
        // function and refuses them. Empty operands must pass without error and keep their shape.
        header *r = e.type == T_IMATRIX ? map_interval(interval_swap, m) : map_unary(real_triple, complex_swap, m);
        ASSERT_EQ(error, 0);
        expect_shape(r, e.type, e.rows, e.cols);
    }
    // A 1x1 interval matrix stays a matrix.
    memory_reset();
    header *one = matrix(T_IMATRIX, 1, 1, {1, 2});
    header *r = map_interval(interval_swap, one);
    ASSERT_EQ(error, 0);
    // This differs from map_binary, where a 1 by 1 interval matrix with a real scalar becomes an
    // interval scalar.
    expect_shape(r, T_IMATRIX, 1, 1);
    EXPECT_EQ(elements(r), (std::vector<double>{2, 1}));
    r = map_interval_to_real(interval_width, push_interval(1, 4, ""));
    EXPECT_EQ(r->type, T_REAL);
    // The interval scalar [1, 4] has width 3, and a scalar argument gives a scalar result.
    EXPECT_EQ(*real_data(r), 3);
}

// Each row gives a mapper a value it cannot take: a complex matrix without a complex function,
// intervals to the mappers for numbers, numbers to the interval mappers, and a string. All of them
// report code 3 and return the placeholder string.
TEST_F(EngineTest, UnaryMapperFailuresLeaveThePlaceholder) {
    struct {
        header *(*map)(header *);
        int type;
    } cases[] = {
        {[](header *v) { return map_unary(real_triple, nullptr, v); }, T_CMATRIX},
        {[](header *v) { return map_unary(real_triple, complex_swap, v); }, T_IMATRIX},
        {[](header *v) { return map_unary_to_real(real_triple, complex_sum_of_parts, v); }, T_IMATRIX},
        {[](header *v) { return map_interval(interval_swap, v); }, T_MATRIX},
        {[](header *v) { return map_interval_to_real(interval_width, v); }, T_CMATRIX},
        {[](header *v) { return map_unary(real_triple, complex_swap, v); }, T_STRING},
    };
    for (auto &c : cases) {
        memory_reset();
        error = 0;
        header *v = c.type == T_STRING   ? push_string("x", 1, "")
                    : c.type == T_MATRIX ? matrix(T_MATRIX, 1, 1, {1})
                                         : matrix(c.type, 1, 1, {1, 2});
        header *r = c.map(v);
        EXPECT_EQ(error, 3);
        EXPECT_EQ(output(), "Illegal operation\n");
        ASSERT_EQ(r->type, T_STRING);
        EXPECT_STREQ(string_text(r), "Fehler");
    }
    // No room for the result: one overflow message; the placeholder string when
    // it fits, else the bare error placeholder.
    for (long free_bytes : {100L, 20L}) {
        memory_reset();
        // The previous pass left almost no room, so the whole area is opened again before the
        // operand is pushed.
        ramend = area_end;
        error = 0;
        header *m = counting(1, 10, 1);
        // Called after the operand is pushed, so only the result runs short of room. Its ten
        // elements alone take 80 bytes and a header comes on top; the test expects 100 free bytes
        // to be too few as well as 20.
        leave_free(free_bytes);
        char *top = newram;
        header *r = map_unary(real_negate, nullptr, m);
        EXPECT_EQ(error, 2);
        EXPECT_EQ(output(), "Stack overflow!\n");
        // The limit of 40 only separates the two passes: with 100 bytes free the placeholder
        // string fits, with 20 it does not.
        if (free_bytes >= 40) {
            ASSERT_EQ(r->type, T_STRING);
            EXPECT_STREQ(string_text(r), "Fehler");
        } else {
            EXPECT_EQ(r->type, T_ERROR);
            // The bare error placeholder takes no stack room, so newram stays where it was before
            // the call.
            EXPECT_EQ(newram, top);
        }
        EXPECT_LE(newram, ramend);
    }
}

TEST_F(EngineTest, BinaryMapperOverflow) {
    header *a = counting(1, 10, 1);
    header *b = push_real(1, "");
    // 60 bytes cannot hold the ten result elements of 80 bytes. Whatever the mapper leaves as
    // placeholder, newram must not pass ramend.
    leave_free(60);
    map_binary(real_add, nullptr, nullptr, a, b);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(output(), "Stack overflow!\n");
    EXPECT_LE(newram, ramend);
}

}  // namespace
