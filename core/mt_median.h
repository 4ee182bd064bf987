// mt_median.h - medians and running-median filters of profiles and
// grey-level lines. The median of n values is the element n / 2 of the
// values sorted ascending: the upper median for even n.
#pragma once

// mt_median_bytes: the median of n unsigned bytes; 0 when n is not above 0
// or a work buffer cannot be had (more than 100 values need one).
unsigned char mt_median_bytes(long n, const unsigned char* bytes);
// mt_median_ints: the same for signed integers.
int mt_median_ints(long n, const int* ints);

// mt_med_filter_bytes: running median of window over line (length bytes),
// in place. With h = window / 2 and end = length - h, position i of h ..
// end - 1 gets the median of the original values i - h .. i - h + window - 1
// (an even window is not centred: it reaches one further left). With fill
// the positions before h take the value at h and those from end the value
// at end - 1; otherwise they keep theirs. Returns 1, or 0 with the line
// unchanged when length is 0, window is below 1 or not smaller than length,
// or memory runs out.
int mt_med_filter_bytes(long window, long length, unsigned char* line, int fill);
// mt_med_filter_ints: the same over count integers.
int mt_med_filter_ints(long window, long count, int* values, int fill);
