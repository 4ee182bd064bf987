// win_filetime.h - a file's last-write time in local calendar time, as the
// Windows file-attribute call gives it.
#pragma once

#include "platform/win/win_time.h"

// win_file_write_time: the last modification of the file at path in the
// user's time zone into *out (milliseconds and day of week included). 0,
// or the system's error number when the file cannot be examined.
int win_file_write_time(const char* path, WIN_SYSTEMTIME* out);
