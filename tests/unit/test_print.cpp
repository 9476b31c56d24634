// tests/unit/test_print.cpp — number fields, fractions, column blocks and the
// format builtins, with all output captured through the dump file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include "frontend/frontend.h"
#include "memory_fixture.h"
#include "session/print.h"

namespace {

// The settings as the program starts with them, taken before any test runs.
bool same_settings(const number_formats &a, const number_formats &b) {
    // The formats are compared by content, since two saved copies need not share an address. Exact
    // comparison of the doubles is right because restoring copies them without arithmetic.
    return a.field_width == b.field_width && strcmp(a.normal_format, b.normal_format) == 0 &&
           strcmp(a.range_format, b.range_format) == 0 && a.range_upper == b.range_upper &&
           a.range_lower == b.range_lower && a.column_width == b.column_width && a.per_line == b.per_line &&
           a.interval_width == b.interval_width && a.interval_per_line == b.interval_per_line &&
           a.iformat_width == b.iformat_width && a.frac_tolerance == b.frac_tolerance;
}

// Initialised with the other namespace-scope objects, before the first test body can call a format
// builtin. SetUp and TearDown both restore from it.
const number_formats initial_settings = save_number_formats();

std::string blanks(size_t n) { return std::string(n, ' '); }
// text right-justified in width characters.
std::string field(const std::string &text, size_t width) {
    // Text that is too long comes back uncut, just as the printing code lets a number run over its
    // field.
    return text.size() >= width ? text : blanks(width - text.size()) + text;
}

class PrintTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // Each format builtin remembers its last pair; a test that does not run
        // first in its process starts from the initial pair again.
        static bool first_test = true;
        if (!first_test) {
            // Calling each builtin with 10 and 5 makes that its remembered pair. This also changes
            // the global formats, so the settings must be restored after this loop, not before it.
            for (auto builtin : {builtin_format, builtin_goodformat, builtin_expformat, builtin_fixedformat})
                builtin(row({10, 5}));
            // Takes the four results off the stack again.
            newram = endlocal;
        }
        first_test = false;
        restore_number_formats(initial_settings);
        saved_columns = text_columns;
        // The expected column counts are worked out for 80 columns, whatever width the session had
        // before.
        text_columns = 80;
        interrupt_pending = 0;
    }
    void TearDown() override {
        restore_number_formats(initial_settings);
        text_columns = saved_columns;
        interrupt_pending = 0;
        MemoryTest::TearDown();
    }
    header *row(std::initializer_list<double> values) {
        header *h = push_matrix(1, static_cast<long>(values.size()), "");
        int i = 0;
        for (double v : values) matrix_elements(h)[i++] = v;
        return h;
    }
    // Calls a one-argument builtin on a 1x2 matrix and returns its result.
    header *call_with_pair(void (*builtin)(header *), double a, double b) {
        header *first = row({a, b});
        builtin(first);
        return first;
    }
    // output() hands over what was printed since it was last asked, so each call sees only its own
    // number.
    std::string real_text(double x) {
        print_real(x);
        return output();
    }
    int saved_columns = 0;
};

TEST_F(PrintTest, SettingsStartWithTheDocumentedValues) {
    EXPECT_EQ(initial_settings.field_width, 14);
    EXPECT_STREQ(initial_settings.normal_format, "%0.6g");
    EXPECT_STREQ(initial_settings.range_format, "%0.6g");
    EXPECT_EQ(initial_settings.range_upper, 1000000.0);
    EXPECT_EQ(initial_settings.range_lower, 0.00001);
    // Two wider than the field of 14; the line of 80 columns then holds 80 / 16 = 5 columns.
    EXPECT_EQ(initial_settings.column_width, 16);
    EXPECT_EQ(initial_settings.per_line, 5);
    EXPECT_EQ(initial_settings.interval_width, 42);
    EXPECT_EQ(initial_settings.interval_per_line, 1);
    EXPECT_EQ(initial_settings.iformat_width, 42);
    EXPECT_EQ(initial_settings.frac_tolerance, 0.0);
}

// --- rational_approx ---------------------------------------------------------

TEST(RationalApprox, FindsTheFirstFractionWithinTheTolerance) {
    struct {
        double x, tol;
        int32_t num, den;
    } cases[] = {
        {M_PI, 1e-3, 22, 7},
        {M_PI, 1e-6, 355, 113},
        {0.5, 1e-10, 1, 2},
        {0.75, 1e-10, 3, 4},
        {1.0 / 3, 1e-10, 1, 3},
        {2.0 / 7, 1e-10, 2, 7},
        {1.25, 1e-10, 5, 4},
        {7, 0, 7, 1},
        {1e-9, 1e-10, 1, 1000000000},
        {2147483647, 0, 2147483647, 1},
        {M_PI, 0.05, 3, 1},   // 3 is off by 0.045: within 0.05 as it stands
        {M_PI, 0.04, 22, 7},  // 0.045 rounds to 0.05 > 0.04, so the walk goes on
    };
    for (auto &c : cases) {
        int32_t num = 0, den = 0;
        // A result of 0 means success. The targets are reset for each row, so a fraction left from
        // the row before cannot pass.
        EXPECT_EQ(rational_approx(c.x, &num, &den, c.tol), 0.0) << c.x << " " << c.tol;
        EXPECT_EQ(num, c.num) << c.x << " " << c.tol;
        EXPECT_EQ(den, c.den) << c.x << " " << c.tol;
    }
}

TEST(RationalApprox, RoundsTheErrorToOneDigitBeforeComparing) {
    // 22/7 is off by 4.025e-4 relative to pi: rounded to 4e-4 it passes 4e-4.
    int32_t num = 0, den = 0;
    EXPECT_EQ(rational_approx(M_PI, &num, &den, 4e-4), 0.0);
    EXPECT_EQ(num, 22);
    EXPECT_EQ(den, 7);
    // At 3e-4 it does not, and the walk goes on to a closer fraction.
    EXPECT_EQ(rational_approx(M_PI, &num, &den, 3e-4), 0.0);
    EXPECT_GT(den, 7);
    // The error is rounded to one digit before it is compared, so a tolerance of 3e-4 admits true
    // errors up to 3.5e-4.
    EXPECT_LE(std::fabs(1 - static_cast<double>(num) / den / M_PI), 3.5e-4);
}

TEST(RationalApprox, FailsOutsideItsRangeAndBeforeAnyOverflow) {
    double cases[][2] = {
        {1e-11, 1e-3},         // too small
        {2e10, 1e-3},          // too large
        {3e9, 1e-3},           // above 2^31: the numerator cannot be held
        {2147483648.0, 0},     // exactly 2^31
        {2e-10, 1e-10},        // the first step would need a denominator of 5e9
        {1 + 0x1p-40, 0},      // the first step would need a denominator of 2^40
        {1 + 0x1p-40, 1e-13},
        {2147483647.5, 0},     // 4294967295/2 exactly, but that does not fit
        {2147483647.9, 1e-9},  // 2^31/1 is close enough, but does not fit
        {0.5, -1},             // negative tolerance
        {NAN, 1e-3},
        {INFINITY, 1e-3},
    };
    for (auto &c : cases) {
        // Odd starting values show that a failed call leaves both targets untouched, which lets a
        // caller keep its own defaults.
        int32_t num = 12345, den = 678;
        EXPECT_EQ(rational_approx(c[0], &num, &den, c[1]), -1.0) << c[0] << " " << c[1];
        EXPECT_EQ(num, 12345);
        EXPECT_EQ(den, 678);
    }
}

// --- number fields -------------------------------------------------------------

TEST_F(PrintTest, RealFieldsWithTheInitialFormat) {
    // With the initial settings both formats are %0.6g, so the magnitude makes no difference here.
    // Negative zero prints without its sign.
    struct {
        double x;
        const char *text;
    } cases[] = {
        {3, "3"},        {-3, "-3"},          {2e6, "2e+06"},     {1e6, "1e+06"},
        {0.5, "0.5"},    {1e-6, "1e-06"},     {-0.0, "0"},        {0, "0"},
        {M_PI, "3.14159"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}, {123456789, "1.23457e+08"},
    };
    for (auto &c : cases) EXPECT_EQ(real_text(c.x), field(std::string(c.text) + " ", 14)) << c.x;
    // Written out without the field helper, so an error in that helper cannot hide one in the
    // padding: 12 blanks, the digit and the closing blank make 14.
    EXPECT_EQ(real_text(3), blanks(12) + "3 ");
}

// The call returns the pair that was set before, here the initial 10 and 5, as a 1x2 matrix that
// takes the argument's place.
TEST_F(PrintTest, FormatChoosesBetweenFixedAndExponentByMagnitude) {
    header *result = call_with_pair(builtin_format, 10, 2);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(result->type, T_MATRIX);
    EXPECT_EQ(matrix_dims(result)->rows, 1);
    EXPECT_EQ(matrix_dims(result)->cols, 2);
    EXPECT_EQ(matrix_elements(result)[0], 10);
    EXPECT_EQ(matrix_elements(result)[1], 5);
    // Nothing may remain on the stack behind the result.
    EXPECT_EQ(newram, entry_end(result));
    newram = endlocal;
    // Normal range 1e-2 .. 1e5 (10 - 2 - 3 = 5).
    struct {
        double x;
        const char *text;
    } cases[] = {
        {3, "3.00"},      {1e7, "1.00e+07"}, {1e5, "100000.00"}, {100001, "1.00e+05"},
        {0.01, "0.01"},   {0.001, "1.00e-03"}, {-0.0, "0.00"},   {-2.5, "-2.50"},
    };
    // Both ends of the range belong to it: 1e5 and 0.01 print in fixed form, 100001 and 0.001 with
    // an exponent. Zero is below the lower end but stays fixed.
    for (auto &c : cases) EXPECT_EQ(real_text(c.x), field(std::string(c.text) + " ", 10)) << c.x;
    // The second call returns the pair of the first.
    result = call_with_pair(builtin_format, 12, 4);
    EXPECT_EQ(matrix_elements(result)[0], 10);
    EXPECT_EQ(matrix_elements(result)[1], 2);
}

TEST_F(PrintTest, TextLongerThanItsFieldIsPrintedInFull) {
    call_with_pair(builtin_fixedformat, 10, 2);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(real_text(1e20), "100000000000000000000.00 ");
    // The longest fixed text there is, with the most digits the builtins allow.
    call_with_pair(builtin_fixedformat, 80, 19);
    ASSERT_EQ(error, 0);
    std::string text = real_text(-1.7976931348623157e308);
    // Sign, 309 digits before the point, the point, 19 decimals and the closing blank: 331
    // characters, far more than the field. Any buffer for a number has to hold this much.
    EXPECT_EQ(text.size(), 1 + 309 + 1 + 19 + 1u);
    EXPECT_EQ(text.substr(0, 7), "-179769");
    // The last 21 characters are the point, the 19 decimals and the blank.
    EXPECT_EQ(text.substr(text.size() - 21), ".0000000000000000000 ");
}

// A complex number fills two real fields, 2 * 14 = 28. A negative zero loses its sign in the
// imaginary part but keeps it in the real part, as the rows {0, -0.0} and {-0.0, 1} show.
TEST_F(PrintTest, ComplexFields) {
    struct {
        double re, im;
        const char *text;
    } cases[] = {
        {1, 2, "1+2i"},       {1, -2, "1-2i"},         {-1.5, 0, "-1.5+0i"},     {0, -0.0, "0+0i"},
        {-0.0, 1, "-0+1i"},   {2e6, 3e-7, "2e+06+3e-07i"}, {0, INFINITY, "0+infi"},
    };
    for (auto &c : cases) {
        print_complex(c.re, c.im);
        EXPECT_EQ(output(), field(std::string(c.text) + " ", 28)) << c.re << " " << c.im;
    }
}

TEST_F(PrintTest, FractionMode) {
    header *result = call_with_pair(builtin_fracformat, 10, 1e-10);
    ASSERT_EQ(error, 0);
    // The result is the old field width with the old tolerance, 14 and 0, not a pair remembered by
    // the builtin.
    EXPECT_EQ(matrix_elements(result)[0], 14);
    EXPECT_EQ(matrix_elements(result)[1], 0);
    EXPECT_EQ(field_width, 10);
    EXPECT_EQ(frac_tolerance, 1e-10);
    EXPECT_EQ(column_width, 11);
    // Columns are one wider than the field of 10, so 80 / 11 = 7 fit on a line.
    EXPECT_EQ(per_line, 80 / 11);
    struct {
        double x;
        const char *text;
    } reals[] = {
        {0.75, "3/4"}, {-2, "-2"}, {1e-12, "1e-12"}, {0, "0"}, {-0.0, "0"}, {-1.0 / 3, "-1/3"},
        {3e9, "3e+09"},  // beyond 32 bits: the normal rule
    };
    // Values for which no fraction can be found, such as 1e-12 and 3e9, fall back to the normal
    // format instead of failing.
    for (auto &c : reals) EXPECT_EQ(real_text(c.x), field(std::string(c.text) + " ", 10)) << c.x;
    struct {
        double re, im;
        const char *text;
    } complexes[] = {
        {3, 0, "3+0i"},        {0.5, -0.25, "1/2-1/4i"}, {0, 1, "0+1i"},         {-2, -0.0, "-2+0i"},
        {1e-12, 1, "1e-12+1i"},  // the real part fails: all by the normal rule
        {0.5, 1e-12, "1/2+1e-12i"}, {0.5, -1e-12, "1/2-1e-12i"},
    };
    // The fallback is not symmetric: a failing imaginary part is printed as a decimal beside a
    // real fraction, but a failing real part turns both to decimals.
    for (auto &c : complexes) {
        print_complex(c.re, c.im);
        EXPECT_EQ(output(), field(std::string(c.text) + " ", 20)) << c.re << " " << c.im;
    }
    // format keeps fraction mode, goodformat ends it.
    call_with_pair(builtin_format, 10, 5);
    EXPECT_EQ(real_text(0.75), field("3/4 ", 10));
    call_with_pair(builtin_goodformat, 10, 5);
    // A tolerance of zero is what switches fraction mode off.
    EXPECT_EQ(frac_tolerance, 0);
    EXPECT_EQ(real_text(0.75), field("0.75 ", 10));
}

TEST_F(PrintTest, IntervalFields) {
    // The neighbouring double, about 5.6e-17 above 0.3: no narrower interval with two different
    // ends starts there, so this row asks for the most digits in the table.
    double just_above = std::nextafter(0.3, 1.0);
    struct {
        double lo, hi;
        const char *text;
    } cases[] = {
        // Digits from the magnitude and the width: 0 - (-1) + 2 = 3.
        {1.1, 1.2, "~1.1,1.2~"},
        {-1.2, -1.1, "~-1.2,-1.1~"},
        // 0 - (-4) + 2 = 6; the lower end is rounded down, the upper up, and the
        // doubles nearest to 3.14159 and 3.14162 lie below and above them.
        {3.14159, 3.14162, "~3.14158,3.14163~"},
        {1.23456, 1.5, "~1.2,1.5~"},              // width 0.27: 0 - 0 + 2 = 2
        // Toward zero: trunc(-0.52) = 0, trunc(-16.26) = -16, so 18 digits.
        {0.3, just_above, "~0.299999999999999988,0.300000000000000045~"},
        // Zero inside, a point or an infinite end: the normal rule.
        {-1, 2, "~-1,2~"},
        {0, 1, "~0,1~"},
        {2, 2, "~2,2~"},
        {1, INFINITY, "~1,inf~"},
        {2e6, 3e6, "~2e+06,3e+06~"},  // 6 - 6 + 2 = 2 digits: %0.2g
    };
    // The digit count is the truncated log10 of the magnitude minus that of the width, plus 2. For
    // 1.1 to 1.2 the width is about 0.1, which gives 0 - (-1) + 2 = 3.
    for (auto &c : cases) {
        print_interval(c.lo, c.hi);
        EXPECT_EQ(output(), field(std::string(c.text) + " ", 42)) << c.lo << " " << c.hi;
    }
}

TEST_F(PrintTest, IntervalsWithIformatOff) {
    header *first = push_real(0, "");
    builtin_iformat(first);
    ASSERT_EQ(error, 0);
    // As with the format builtins the old setting comes back, here the initial 42.
    EXPECT_EQ(*real_data(first), 42);
    EXPECT_EQ(iformat_width, 0);
    // Without iformat an interval takes two number fields, 2 * 14.
    EXPECT_EQ(interval_width, 28);
    EXPECT_EQ(interval_per_line, 2);  // per_line / 2
    print_interval(1.1, 1.2);
    EXPECT_EQ(output(), field("~1.1,1.2~ ", 28));
    // The ends now use the normal number format, so 1.23456 keeps its digits; with iformat on, the
    // same interval prints as 1.2 to 1.5.
    print_interval(1.23456, 1.5);
    EXPECT_EQ(output(), field("~1.23456,1.5~ ", 28));
}

TEST_F(PrintTest, PrintValueByType) {
    print_value(push_real(3, ""));
    EXPECT_EQ(output(), blanks(12) + "3 \n");
    print_value(push_complex(1, 2, ""));
    EXPECT_EQ(output(), field("1+2i ", 28) + "\n");
    print_value(push_interval(1.1, 1.2, ""));
    EXPECT_EQ(output(), field("~1.1,1.2~ ", 42) + "\n");
    print_value(push_string("hello", 5, ""));
    EXPECT_EQ(output(), "hello\n");
    // Kinds that have no printed form give a question mark and raise no error here.
    print_value(push_marker(1));
    EXPECT_EQ(output(), "?\n");
    print_value(push_reference(nullptr, "x"));
    EXPECT_EQ(output(), "?\n");
}

// --- matrices ------------------------------------------------------------------

TEST_F(PrintTest, RealMatrixInColumnBlocks) {
    header *m = push_matrix(2, 12, "");
    for (int i = 0; i < 24; i++) matrix_elements(m)[i] = i + 1;
    print_value(m);
    std::string expected;
    // First and last column of each block, counted from 1: 12 columns at 5 per line leave 2 for
    // the last block.
    int blocks[][2] = {{1, 5}, {6, 10}, {11, 12}};
    for (auto &b : blocks) {
        expected += "Column " + std::to_string(b[0]) + " to " + std::to_string(b[1]) + ":\n";
        for (int i = 0; i < 2; i++) {
            // The elements lie row by row, so row i and column j hold i * 12 + j.
            for (int j = b[0]; j <= b[1]; j++) expected += field(std::to_string(i * 12 + j) + " ", 14);
            expected += "\n";
        }
    }
    EXPECT_EQ(output(), expected);

    // Exactly one full line: a matrix that fits into a single block gets no column heading.
    header *five = row({1, 2, 3, 4, 5});
    print_value(five);
    std::string line;
    for (int j = 1; j <= 5; j++) line += field(std::to_string(j) + " ", 14);
    EXPECT_EQ(output(), line + "\n");
}

// One dimension of zero is enough, and not even a heading or a line end is printed.
TEST_F(PrintTest, EmptyMatricesPrintNothing) {
    print_value(push_matrix(0, 12, ""));
    print_value(push_matrix(1, 0, ""));
    print_value(push_cmatrix(3, 0, ""));
    print_value(push_imatrix(0, 0, ""));
    EXPECT_EQ(output(), "");
}

TEST_F(PrintTest, ComplexAndIntervalMatrixBlocks) {
    header *c = push_cmatrix(1, 5, "");
    for (int j = 0; j < 5; j++) {
        // Real and imaginary parts alternate in the element array, so column j starts at index 2 *
        // j.
        matrix_elements(c)[2 * j] = j + 1;
        matrix_elements(c)[2 * j + 1] = -(j + 1);
    }
    print_value(c);
    std::string expected;
    int blocks[][2] = {{1, 2}, {3, 4}, {5, 5}};  // per_line 5 / 2
    for (auto &b : blocks) {
        expected += "Column " + std::to_string(b[0]) + " to " + std::to_string(b[1]) + ":\n";
        for (int j = b[0]; j <= b[1]; j++) expected += field(std::to_string(j) + "-" + std::to_string(j) + "i ", 28);
        expected += "\n";
    }
    EXPECT_EQ(output(), expected);

    header *iv = push_imatrix(2, 2, "");
    // Pairs of lower and upper end, row by row. The first block therefore shows the first and
    // third pair, which form column 1.
    double bounds[] = {1.1, 1.2, 2, 3, -1, 1, 5, 5};
    memcpy(matrix_elements(iv), bounds, sizeof bounds);
    print_value(iv);
    EXPECT_EQ(output(), "Column 1 to 1:\n" + field("~1.1,1.2~ ", 42) + "\n" + field("~-1,1~ ", 42) + "\n" +
                            "Column 2 to 2:\n" + field("~2,3~ ", 42) + "\n" + field("~5,5~ ", 42) + "\n");
}

TEST_F(PrintTest, ScalarsPrintAsOneByOneMatrices) {
    print_real_matrix(push_real(3, ""));
    EXPECT_EQ(output(), blanks(12) + "3 \n");
    print_complex_matrix(push_complex(1, 2, ""));
    EXPECT_EQ(output(), field("1+2i ", 28) + "\n");
    print_interval_matrix(push_interval(2, 3, ""));
    EXPECT_EQ(output(), field("~2,3~ ", 42) + "\n");
    // A value of another kind is not taken for one of its own.
    print_real_matrix(push_cmatrix(1, 1, ""));
    print_complex_matrix(push_string("x", 1, ""));
    print_interval_matrix(push_matrix(1, 1, ""));
    EXPECT_EQ(output(), "");
    EXPECT_EQ(error, 0);
}

TEST_F(PrintTest, WideFieldsGiveOneColumnPerBlock) {
    text_columns = 70;
    call_with_pair(builtin_format, 40, 10);
    ASSERT_EQ(error, 0);
    // Columns are 41 wide here, and 70 / 41 = 1.
    EXPECT_EQ(per_line, 1);
    newram = endlocal;
    header *m = row({1, 2});
    print_value(m);
    EXPECT_EQ(output(), "Column 1 to 1:\n" + field("1.0000000000 ", 40) + "\nColumn 2 to 2:\n" +
                            field("2.0000000000 ", 40) + "\n");
    header *c = push_cmatrix(1, 2, "");
    double parts[] = {1, 0, 0, 1};
    memcpy(matrix_elements(c), parts, sizeof parts);
    // Half of one column per line would be 0 for complex numbers; the count is held at 1, or the
    // printout could not advance. The field of 2 * 40 is printed even though the line has only 70
    // columns.
    print_value(c);
    EXPECT_EQ(output(), "Column 1 to 1:\n" + field("1.0000000000+0.0000000000i ", 80) + "\nColumn 2 to 2:\n" +
                            field("0.0000000000+1.0000000000i ", 80) + "\n");
}

TEST_F(PrintTest, EscapeEndsTheMatrixAfterARow) {
    header *m = push_matrix(3, 7, "");
    for (int i = 0; i < 21; i++) matrix_elements(m)[i] = i;
    // Set before printing starts, so the first row is still completed and the interrupt takes
    // effect after it.
    interrupt_pending = 1;
    print_value(m);
    std::string expected = "Column 1 to 5:\n";
    for (int j = 0; j < 5; j++) expected += field(std::to_string(j) + " ", 14);
    // The printout ends, and the computation is interrupted: a loop that prints
    // must not swallow the interruption.
    EXPECT_EQ(output(), expected + "\nUser interrupted!\n");
    EXPECT_EQ(error, 58);
    EXPECT_EQ(user_interrupt, 1);
    EXPECT_EQ(interrupt_pending, 0);
    // The TearDown of PrintTest resets only interrupt_pending, so this flag is cleared here.
    user_interrupt = 0;
}

// --- format builtins -------------------------------------------------------------

TEST_F(PrintTest, FormatBuiltinsWriteTheirFormats) {
    // After truncation the digits are limited to length - 3 and not below 0. The range then runs
    // from 10^-digits to 10^(length - digits - 3): for 12 and 4 that is 1e-4 to 1e5. goodformat
    // writes one digit more because %g counts significant digits, and fixedformat makes its
    // columns two wider than the length instead of one.
    struct {
        void (*builtin)(header *);
        double length, digits;
        const char *normal, *range;
        int column_width;
        double lower, upper;
    } cases[] = {
        {builtin_format, 12, 4, "%0.4f", "%0.4e", 13, 1e-4, 1e5},
        {builtin_goodformat, 12, 4, "%0.5g", "%0.5g", 13, 1e-4, 1e5},
        {builtin_expformat, 12, 4, "%0.4e", "%0.4e", 13, 1e-4, 1e5},
        {builtin_fixedformat, 12, 4, "%0.4f", "%0.4f", 14, 1e-4, 1e5},
        {builtin_format, 5, 10, "%0.2f", "%0.2e", 6, 1e-2, 1},      // digits cut to length - 3
        {builtin_format, 2, 0, "%0.0f", "%0.0e", 3, 1, 0.1},        // no room for digits at all
        {builtin_goodformat, 2, 19, "%0.1g", "%0.1g", 3, 1, 0.1},
        {builtin_fixedformat, 80, 19, "%0.19f", "%0.19f", 82, 1e-19, 1e58},
        {builtin_format, 10.9, 2.9, "%0.2f", "%0.2e", 11, 1e-2, 1e5},  // truncated toward zero
        {builtin_format, 10, -0.5, "%0.0f", "%0.0e", 11, 1, 1e7},
    };
    for (auto &c : cases) {
        newram = endlocal;
        call_with_pair(c.builtin, c.length, c.digits);
        ASSERT_EQ(error, 0) << c.length << " " << c.digits;
        EXPECT_STREQ(normal_format, c.normal) << c.length << " " << c.digits;
        EXPECT_STREQ(range_format, c.range) << c.length << " " << c.digits;
        EXPECT_EQ(column_width, c.column_width);
        // The field stops at 64, but column_width still follows the requested length, 82 for a
        // length of 80.
        EXPECT_EQ(field_width, std::trunc(c.length) > 64 ? 64 : static_cast<int>(c.length));
        // The bounds are powers of ten, so a difference in the last bits is tolerated.
        EXPECT_DOUBLE_EQ(range_lower, c.lower);
        EXPECT_DOUBLE_EQ(range_upper, c.upper);
        // A column wider than the line gives 80 / 82 = 0, which is raised to 1.
        EXPECT_EQ(per_line, std::max(1, 80 / c.column_width));
    }
    // Length 2 prints every non-zero number in range format, in full.
    call_with_pair(builtin_format, 2, 0);
    // The range is empty, from 1 up to 0.1, so no non-zero number can lie in it; zero is handled
    // apart and prints plainly.
    EXPECT_EQ(real_text(3), "3e+00 ");
    EXPECT_EQ(real_text(0.5), "5e-01 ");
    EXPECT_EQ(real_text(0), "0 ");
}

TEST_F(PrintTest, EachFormatBuiltinRemembersItsOwnPair) {
    void (*builtins[])(header *) = {builtin_format, builtin_goodformat, builtin_expformat, builtin_fixedformat};
    for (int i = 0; i < 4; i++) {
        newram = endlocal;
        // A different pair for each builtin: if two of them shared their memory, the second would
        // return the first one's pair here instead of 10 and 5.
        header *result = call_with_pair(builtins[i], 20 + i, i);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(matrix_elements(result)[0], 10);
        EXPECT_EQ(matrix_elements(result)[1], 5);
    }
    for (int i = 0; i < 4; i++) {
        newram = endlocal;
        // The second round must return 20 + i and i, although the other builtins have been called
        // in between.
        header *result = call_with_pair(builtins[i], 10, 5);
        EXPECT_EQ(matrix_elements(result)[0], 20 + i);
        EXPECT_EQ(matrix_elements(result)[1], i);
    }
}

TEST_F(PrintTest, FormatBuiltinsSetTheIntervalLayoutOnlyWithIformatOff) {
    call_with_pair(builtin_format, 20, 5);
    EXPECT_EQ(interval_width, 42);
    EXPECT_EQ(interval_per_line, 1);
    newram = endlocal;
    iformat_width = 0;
    call_with_pair(builtin_format, 20, 5);
    EXPECT_EQ(interval_width, 40);
    // Counted from the interval width, 80 / 40 = 2; half the number columns, 80 / 21 = 3 halved,
    // would give only 1.
    EXPECT_EQ(interval_per_line, 2);
    newram = endlocal;
    call_with_pair(builtin_format, 70, 5);  // field limited to 64, two fields are wider than the line
    EXPECT_EQ(field_width, 64);
    EXPECT_EQ(interval_width, 128);
    EXPECT_EQ(interval_per_line, 1);
}

TEST_F(PrintTest, WrongFormatArgumentsChangeNothing) {
    struct {
        void (*builtin)(header *);
        const char *name;
        double a, b;
    } cases[] = {
        {builtin_format, "format", 1.9, 2},        {builtin_format, "format", 81, 2},
        {builtin_goodformat, "goodformat", 10, 20}, {builtin_expformat, "expformat", 10, -1},
        {builtin_fixedformat, "fixedformat", NAN, 2}, {builtin_format, "format", 10, NAN},
        {builtin_fracformat, "fracformat", 10, 0},  {builtin_fracformat, "fracformat", 10, 1.5},
        {builtin_fracformat, "fracformat", 1, 0.1}, {builtin_fracformat, "fracformat", 10, NAN},
    };
    for (auto &c : cases) {
        newram = endlocal;
        error = 0;
        call_with_pair(c.builtin, c.a, c.b);
        EXPECT_EQ(error, 26) << c.name << " " << c.a << " " << c.b;
        EXPECT_EQ(output(), std::string("Wrong arguments for ") + c.name + "\n");
    }
    // Arguments of the wrong shape or kind.
    header *(*makers[])() = {
        [] { return push_real(10, ""); },
        [] { return push_matrix(2, 1, ""); },
        [] { return push_matrix(1, 3, ""); },
        [] { return push_string("10", 2, ""); },
    };
    for (auto make : makers) {
        newram = endlocal;
        error = 0;
        header *first = make();
        builtin_format(first);
        EXPECT_EQ(error, 26);
        EXPECT_EQ(output(), "Wrong arguments for format\n");
    }
    // Compares the whole set of settings, so a builtin that changed one before it found its
    // arguments wrong would be caught.
    EXPECT_TRUE(same_settings(save_number_formats(), initial_settings));
    // The remembered pair is untouched as well.
    newram = endlocal;
    error = 0;
    // Succeeds, and returns 10 and 5: none of the refused calls above replaced the remembered
    // pair.
    header *result = call_with_pair(builtin_format, 10, 5);
    EXPECT_EQ(matrix_elements(result)[0], 10);
    EXPECT_EQ(matrix_elements(result)[1], 5);
}

TEST_F(PrintTest, Iformat) {
    // Columns are the argument, the stored setting, the resulting width and the intervals per
    // line. The width is held between 21 and 80 while iformat is on, so 5 gives 21 and 100 gives
    // 80. Anything that truncates to 0 or less switches it off, and 1e300 is cut to the largest
    // int.
    struct {
        double n;
        int iformat, width, per_line;
    } cases[] = {
        {50, 50, 50, 1}, {5, 5, 21, 1}, {100, 100, 80, 1}, {30.9, 30, 30, 1}, {0.9, 0, 28, 2}, {-4, 0, 28, 2},
        {1e300, 2147483647, 80, 1},
    };
    int previous = 42;
    for (auto &c : cases) {
        newram = endlocal;
        // A leftover fraction mode, to show that iformat ends it.
        frac_tolerance = 0.5;
        header *first = push_real(c.n, "");
        builtin_iformat(first);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(first->type, T_REAL);
        EXPECT_EQ(*real_data(first), previous) << c.n;
        EXPECT_EQ(iformat_width, c.iformat) << c.n;
        EXPECT_EQ(interval_width, c.width) << c.n;
        EXPECT_EQ(interval_per_line, c.per_line) << c.n;
        EXPECT_EQ(frac_tolerance, 0);
        // The next call must return the stored setting, not the argument: after 30.9 that is 30.
        previous = c.iformat;
    }
    // A complex number is refused even with a zero imaginary part, and so is a real NaN.
    header *(*makers[])() = {
        [] { return push_matrix(1, 2, ""); },
        [] { return push_complex(1, 0, ""); },
        [] { return push_string("3", 1, ""); },
        [] { return push_real(NAN, ""); },
    };
    for (auto make : makers) {
        newram = endlocal;
        error = 0;
        builtin_iformat(make());
        EXPECT_EQ(error, 26);
        EXPECT_EQ(output(), "Wrong arguments for iformat\n");
    }
}

TEST_F(PrintTest, TextWidthSetsTheColumnsPerBlock) {
    struct {
        // One column takes 16 characters, so 70 gives 4. Widths too small for a single column, 0
        // included, still give 1.
        int columns, per_line;
    } cases[] = {{80, 5}, {70, 4}, {160, 10}, {15, 1}, {0, 1}};
    for (auto &c : cases) {
        set_text_width(c.columns);
        EXPECT_EQ(per_line, c.per_line) << c.columns;
        EXPECT_EQ(interval_per_line, 1);  // iformat is on
    }
    // Set directly, without builtin_iformat, so that set_text_width alone decides the count.
    iformat_width = 0;
    interval_width = 28;
    set_text_width(120);
    EXPECT_EQ(per_line, 7);
    // 120 / 28 = 4, again from the interval width and not from half of per_line, which would be 3.
    EXPECT_EQ(interval_per_line, 4);
}

}  // namespace
