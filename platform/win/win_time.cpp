// win_time.cpp - local time over the C library's clock and time-zone rules
// (see win_time.h).

#include "platform/win/win_time.h"

#include <ctime>

#include <sys/time.h>

static void system_clock(WIN_SYSTEMTIME* out) {
    struct timeval tv;
    ::gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    struct tm t;
    ::localtime_r(&seconds, &t);
    out->year = t.tm_year + 1900;
    out->month = t.tm_mon + 1;
    out->day_of_week = t.tm_wday;
    out->day = t.tm_mday;
    out->hour = t.tm_hour;
    out->minute = t.tm_min;
    out->second = t.tm_sec;
    out->milliseconds = (int)(tv.tv_usec / 1000);
}

static WIN_CLOCK s_clock = system_clock;

void win_local_time(WIN_SYSTEMTIME* out) {
    if (out) s_clock(out);
}

WIN_CLOCK win_set_clock(WIN_CLOCK clock) {
    WIN_CLOCK old = s_clock;
    s_clock = clock ? clock : system_clock;
    return old;
}
