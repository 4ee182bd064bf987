// kx_date.cpp - date and time stamps from the local clock of the platform
// layer (win_local_time). The month table is fixed: a locale with other
// month names must not change a report's date.

#include "core/kx_date.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_time.h"

namespace {

const char* const s_months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// room for any year the clock can give, not only 2000..2099
char s_date[32];

} // namespace

const char* kx_date() {
    SLOG("kx_date", SLOG_ENTRY, " ");
    WIN_SYSTEMTIME t{};
    win_local_time(&t);
    const char* month = t.month >= 1 && t.month <= 12 ? s_months[t.month - 1] : "???";
    ndcore_sprintf(s_date, sizeof s_date, "%02d-%3s-%02d", t.day, month, t.year - 2000);
    SLOG("kx_date", SLOG_EXIT, "<%s>", s_date);
    return s_date;
}

char* kx_time(char* buffer) {
    SLOG("kx_time", SLOG_ENTRY, " ");
    if (!buffer) {
        SLOG("kx_time", SLOG_EXIT, "buffer == NULL");
        return buffer;
    }
    WIN_SYSTEMTIME t{};
    win_local_time(&t);
    ndcore_sprintf(buffer, KX_TIME_SIZE, "%02d:%02d", t.hour, t.minute);
    SLOG("kx_time", SLOG_EXIT, "<%s>", buffer);
    return buffer;
}
