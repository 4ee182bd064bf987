// Standard set lines: the two values of a spot line, cut to their buffers;
// and what a value prompt's text gives, a number only when it is one whole
// and short enough.

#include "calibration/std_set.h"

#include <gtest/gtest.h>

#include <string>

TEST(StandardSetLines, SpotLineGivesTwoRunsOfDigitsAndPoints) {
    struct Case {
        const char* line;
        const char* first;
        const char* second;
    } cases[] = {
        {"97.4, 5.2", "97.4", "5.2"},
        {" 97.4, 5.2", "", "97.4"}, // a leading blank: no first value
        {"97.4\t5.2 kDa", "97.4", "5.2"},
        {"66000 .5", "66000", "5"},      // a '.' before the second run is skipped
        {"12", "12", ""},                // one value only
        {"-4.5, 6", "", "4.5"},          // a sign is not part of a value
        {"1.2.3;4..5", "1.2.3", "4..5"}, // runs as they stand: the prompt judges them
        {"", "", ""},
        {"MW pI", "", ""},
    };
    for (const Case& c : cases) {
        char first[16] = "x", second[16] = "x";
        std_set_spot_values(c.line, first, sizeof first, second, sizeof second);
        EXPECT_STREQ(first, c.first) << c.line;
        EXPECT_STREQ(second, c.second) << c.line;
    }
}

TEST(StandardSetLines, SpotValuesAreCutToTheirBuffers) {
    char first[5], second[3];
    std_set_spot_values("123456, 7890", first, sizeof first, second, sizeof second);
    EXPECT_STREQ(first, "1234");
    EXPECT_STREQ(second, "78");
    // a missing buffer takes nothing, the other still gets its value
    std_set_spot_values("1.5, 2.5", nullptr, 0, second, sizeof second);
    EXPECT_STREQ(second, "2.");
    std_set_spot_values(nullptr, first, sizeof first, second, sizeof second);
    EXPECT_STREQ(first, "");
    EXPECT_STREQ(second, "");
}

TEST(StandardSetLines, PromptTextGivesANumberOrACode) {
    struct Case {
        const char* text;
        int max_chars;
        double empty;
        double want;
    } cases[] = {
        {"97.4", 18, STD_VAL_CANCELLED, 97.4},
        {"  -3.5", 18, STD_VAL_CANCELLED, -3.5},
        {".5", 8, STD_VAL_EMPTY, 0.5},
        {"", 18, STD_VAL_CANCELLED, STD_VAL_CANCELLED}, // the one-value prompt: empty cancels
        {"", 8, STD_VAL_EMPTY, STD_VAL_EMPTY},          // the two-value prompt: empty skips
        {nullptr, 8, STD_VAL_EMPTY, STD_VAL_EMPTY},
        {"97.4 kDa", 18, STD_VAL_CANCELLED, STD_VAL_NOT_NUMBER},
        {"12 ", 18, STD_VAL_CANCELLED, STD_VAL_NOT_NUMBER},
        {" ", 8, STD_VAL_EMPTY, STD_VAL_NOT_NUMBER},
        {"1,5", 8, STD_VAL_EMPTY, STD_VAL_NOT_NUMBER},
        // the longest numbers taken, and one character more refused rather
        // than read as its first characters (123456789 is not 12345678)
        {"12345678", 8, STD_VAL_EMPTY, 12345678.0},
        {"123456789", 8, STD_VAL_EMPTY, STD_VAL_NOT_NUMBER},
        {"123456789012345678", 18, STD_VAL_CANCELLED, 123456789012345678.0},
        {"1234567890123456789", 18, STD_VAL_CANCELLED, STD_VAL_NOT_NUMBER},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(std_set_value(c.text, c.max_chars, c.empty), c.want)
            << (c.text ? c.text : "(null)") << " / " << c.max_chars;
}
