// twain_list.h - the TWAIN sources installed on the machine: their list,
// and the list left when the program's own and the calibrating scanner's
// sources are left out (for the source dialog and the options panels).
#pragma once

// MakeTwainDevList: a new list of the sources' names (count arrays of
// EZTW_NAME_SIZE bytes), or null with *count 0 when TWAIN is not
// available, the sources cannot be listed, there are none or memory runs
// out. Freed with ReleaseTwainDevList.
char** MakeTwainDevList(int* count);
// ReleaseTwainDevList: frees a list of count names; null accepted.
void ReleaseTwainDevList(char** list, int count);

// twain_source_installed: whether source (compared exactly) is one of the
// installed sources: 1 it is, 0 it is not (other sources are there),
// TWAIN_NO_SOURCES there is no source at all, TWAIN_NO_LIST the sources
// cannot be listed.
enum { TWAIN_NO_LIST = -1, TWAIN_NO_SOURCES = -2 };
int twain_source_installed(const char* source);

// twain_source_excluded: 1 when the source name is left out: with
// exclude_own, a name that holds "tarvex" in any case; with
// exclude_cal_scanner, the calibrating scanner's source name (compared
// without case; the program gives that scanner no source name, so this
// leaves every source in).
int twain_source_excluded(const char* name, int exclude_cal_scanner, int exclude_own);

// ui_twainsel_devices: the sources left after the exclusions, in order, as
// a new list in *list (freed with ReleaseTwainDevList); their count. 0 with
// *list null when none is left.
int ui_twainsel_devices(char*** list, int exclude_cal_scanner, int exclude_own);
