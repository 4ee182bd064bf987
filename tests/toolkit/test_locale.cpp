// Numbers keep their '.' after the application object exists, whatever
// decimal sign the user's locale has. ./test builds the decimal-comma locale
// this needs into build/test/locale.

#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

TEST(Locale, DecimalPointSurvivesTheApplicationObject) {
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr)
        << "the de_DE.UTF-8 locale is missing; ./test builds it";
    // the locale must really be in force, or this test proves nothing
    ASSERT_EQ(fmt(1.5), "1,500");
    ndcore_init();
    EXPECT_EQ(fmt(1.5), "1.500");
    EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
}

} // namespace
