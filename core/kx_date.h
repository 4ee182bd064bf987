// kx_date.h - the date and time stamps of reports and of the preferences
// XML copy: "05-MAR-24" and "09:07", in local time. The month names are
// the program's own ("JAN" .. "DEC"), never the locale's, so reports read
// the same on every installation.
#pragma once

#include <cstddef>

// KX_TIME_SIZE: the bytes kx_time needs ("hh:mm" and the terminator).
constexpr size_t KX_TIME_SIZE = 6;

// kx_date: the current local date as "%02d-%3s-%02d" (day, month name,
// year - 2000) in one static buffer that the next call overwrites. GUI
// thread only.
const char* kx_date();

// kx_time: the current local time as "%02d:%02d" (hour, minute) written
// into buffer, which holds at least KX_TIME_SIZE bytes. Returns buffer.
char* kx_time(char* buffer);
