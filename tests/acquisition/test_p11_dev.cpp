#include "acquisition/p11_dev.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TrimCase {
    const char* in;
    const char* spaces_out;
    const char* quotes_out;
};

// Inner blanks and quotes stay; only the ends go.
const TrimCase kTrims[] = {
    {"   A   ", "A", "   A   "},
    {"\"\"A\"\"", "\"\"A\"\"", "A"},
    {"\t\r\n x y \r\n", "x y", "\t\r\n x y \r\n"},
    {"\"a \"b\"\"", "\"a \"b\"\"", "a \"b"},
    {"", "", ""},
    {"   ", "", "   "},
    {"\"\"\"", "\"\"\"", ""},
};

TEST(P11Dev, TrimsEndsInPlace) {
    for (const TrimCase& c : kTrims) {
        char a[64];
        std::strcpy(a, c.in);
        p11TrimWhiteSpace(a);
        EXPECT_STREQ(a, c.spaces_out) << "<" << c.in << ">";
        char b[64];
        std::strcpy(b, c.in);
        EXPECT_EQ(p11TrimQuotes(b), static_cast<long>(std::strlen(c.quotes_out)));
        EXPECT_STREQ(b, c.quotes_out) << "<" << c.in << ">";
    }
    p11TrimWhiteSpace(nullptr);
    EXPECT_EQ(p11TrimQuotes(nullptr), 0);
}

} // namespace
