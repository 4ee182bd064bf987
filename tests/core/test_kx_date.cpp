// Date and time stamps of reports, from a fixed clock.

#include "core/kx_date.h"
#include "platform/win/win_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// The time fixed_clock hands out. Once win_set_clock has installed fixed_clock, a test chooses the
// stamp that kx_date and kx_time give by writing here first.
WIN_SYSTEMTIME s_now;
void fixed_clock(WIN_SYSTEMTIME* out) {
    *out = s_now;
}

} // namespace

TEST(DateStamps, MonthsFromTheProgramsTable) {
    WIN_CLOCK old = win_set_clock(fixed_clock);
    // The third field is the weekday, not the day: 2 is a Tuesday and 5 the day of the month,
    // hence "05-MAR-24".
    s_now = WIN_SYSTEMTIME{2024, 3, 2, 5, 9, 7, 30, 0};
    EXPECT_STREQ(kx_date(), "05-MAR-24");
    char t[KX_TIME_SIZE];
    EXPECT_STREQ(kx_time(t), "09:07");

    // a user locale with other month names ("Mär", "Mai", "Okt", "Dez") changes nothing
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    // Had setlocale failed, the old locale would stay in force and the loop below would prove
    // nothing.
    EXPECT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "./test builds this locale";
    const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (int m = 1; m <= 12; m++) {
        // The last millisecond before midnight must still read 23:59, so kx_time cuts the seconds
        // off and does not round up.
        s_now = WIN_SYSTEMTIME{2031, m, 0, 28, 23, 59, 59, 999};
        EXPECT_EQ(std::string(kx_date()), std::string("28-") + months[m - 1] + "-31");
        EXPECT_STREQ(kx_time(t), "23:59");
    }
    std::setlocale(LC_ALL, "C");
    win_set_clock(old);
}

TEST(DateStamps, SystemClockGivesTheLocalDate) {
    WIN_SYSTEMTIME now{};
    win_local_time(&now);
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    // Two digits, a dash, three letters, a dash and two digits make 9.
    std::string d = kx_date();
    EXPECT_EQ(d.size(), 9u) << d;
}
