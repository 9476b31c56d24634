// tests/unit/test_printf.cpp — the length bound of printf results and formats
// whose fields would pass it.
#include <string>
#include "memory_fixture.h"
#include "session/general_builtins.h"

class PrintfTest : public MemoryTest {
protected:
    // The result of printf(format, x), or "" with error set.
    std::string format(const std::string &text, double x) {
        error = 0;
        newram = endlocal;
        header *first = push_string(text.c_str(), static_cast<long>(text.size()), "");
        push_real(x, "");
        builtin_printf(first);
        if (error) return "";
        EXPECT_EQ(first->type, T_STRING);
        EXPECT_EQ(newram, entry_end(first));
        return string_text(first);
    }
};

TEST_F(PrintfTest, ResultsUpTo1023CharactersPass) {
    EXPECT_EQ(format("%.1021f", 1), "1." + std::string(1021, '0'));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(format("%1023f", 1), std::string(1015, ' ') + "1.000000");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(format("%-1023.3e", 5), "5.000e+00" + std::string(1014, ' '));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(format(std::string(1023, 'x'), 1), std::string(1023, 'x'));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(format(std::string(1021, 'x') + "%%", 1), std::string(1021, 'x') + "%");
    EXPECT_EQ(error, 0);
}

TEST_F(PrintfTest, LongerResultsAndWiderFieldsFail) {
    const std::string refused[] = {
        "%.1022f",                        // 1024 characters
        "%1024f",                         // a field wider than any result
        "%.1024g",                        // more digits than any result
        "%99999999999999999999f",         // a width that overflows any integer
        "%.99999999999999999999f",
        std::string(1024, 'x'),           // plain text too long
        std::string(1023, 'x') + "%g",    // text and number together too long
    };
    for (const std::string &f : refused) {
        output();
        EXPECT_EQ(format(f, 1), "") << f.substr(0, 30);
        EXPECT_EQ(error, 26) << f.substr(0, 30);
        EXPECT_EQ(output(), "Wrong arguments for printf\n") << f.substr(0, 30);
    }
}
