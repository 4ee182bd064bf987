// win_filetime.cpp - file modification times over stat and the C library's
// time-zone rules (see win_filetime.h).

#include "platform/win/win_filetime.h"

#include <cerrno>
#include <ctime>

#include <sys/stat.h>

// Converts the modification time that stat reports, links followed, into local calendar fields;
// *out is written only once both calls have succeeded.
int win_file_write_time(const char* path, WIN_SYSTEMTIME* out) {
    if (!path || !out) return EINVAL;
    struct stat st;
    if (::stat(path, &st) != 0) return errno ? errno : ENOENT;
    time_t seconds = st.st_mtim.tv_sec;
    struct tm t;
    if (!::localtime_r(&seconds, &t)) return EOVERFLOW;
    // tm counts years from 1900, so 124 becomes 2024.
    out->year = t.tm_year + 1900;
    out->month = t.tm_mon + 1;
    out->day_of_week = t.tm_wday;
    out->day = t.tm_mday;
    out->hour = t.tm_hour;
    out->minute = t.tm_min;
    out->second = t.tm_sec;
    // Cuts, not rounds: 999999999 ns gives 999.
    out->milliseconds = (int)(st.st_mtim.tv_nsec / 1000000);
    return 0;
}
