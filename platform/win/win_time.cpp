// win_time.cpp - local time over the C library's clock and time-zone rules
// (see win_time.h).

#include "platform/win/win_time.h"

#include <cerrno>
#include <ctime>

#include <sys/stat.h>
#include <sys/time.h>

// local: seconds since the epoch as local time into *out; false when the
// time cannot be broken down.
static bool local(time_t seconds, int milliseconds, WIN_SYSTEMTIME* out) {
    struct tm t;
    if (!::localtime_r(&seconds, &t)) return false;
    out->year = t.tm_year + 1900;
    out->month = t.tm_mon + 1;
    out->day_of_week = t.tm_wday;
    out->day = t.tm_mday;
    out->hour = t.tm_hour;
    out->minute = t.tm_min;
    out->second = t.tm_sec;
    out->milliseconds = milliseconds;
    return true;
}

static void system_clock(WIN_SYSTEMTIME* out) {
    struct timeval tv;
    ::gettimeofday(&tv, nullptr);
    local(tv.tv_sec, (int)(tv.tv_usec / 1000), out);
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

int win_file_write_time(const char* path, WIN_SYSTEMTIME* out) {
    if (!path || !out) return EINVAL;
    struct stat st;
    if (::stat(path, &st) != 0) return errno ? errno : ENOENT;
    return local(st.st_mtim.tv_sec, (int)(st.st_mtim.tv_nsec / 1000000), out) ? 0 : EOVERFLOW;
}
