// win_time.h - the local calendar time, as the Windows local-time call gives
// it: broken down into year, month, day, hour, minute, second and
// milliseconds in the user's time zone; and a file's last-write time in
// the same form, as the Windows file-attribute call gives it.
#pragma once

// WIN_SYSTEMTIME: one moment of local time.
struct WIN_SYSTEMTIME {
    int year;         // e.g. 2024
    int month;        // 1 January .. 12 December
    int day_of_week;  // 0 Sunday .. 6 Saturday
    int day;          // 1..31
    int hour;         // 0..23
    int minute;       // 0..59
    int second;       // 0..59 (60 on a leap second)
    int milliseconds; // 0..999
};

// win_local_time: the current local time into *out (nothing when out is
// null).
void win_local_time(WIN_SYSTEMTIME* out);

// WIN_CLOCK: the source win_local_time asks. Tests put a fixed moment in
// place of the system's clock; null puts the system's clock back. Returns
// the previous source.
using WIN_CLOCK = void (*)(WIN_SYSTEMTIME* out);
WIN_CLOCK win_set_clock(WIN_CLOCK clock);

// win_file_write_time: the last modification of the file at path in the
// user's time zone into *out. 0, or the system's error number when the
// file cannot be examined.
int win_file_write_time(const char* path, WIN_SYSTEMTIME* out);
