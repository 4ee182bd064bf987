// win_profile.h - private-profile (ini) files read and written the way the
// Windows profile calls treat them, so that ini files made on Windows work
// unchanged.
//
// Reading: section and key names compare without case (ASCII); lines may
// end in CRLF or LF; a leading UTF-8 byte-order mark is skipped; lines whose
// first non-blank character is ';' are comments; a key line is "key=value",
// key and value trimmed of blanks and tabs, and one pair of matching
// surrounding quotes (" or ') is dropped from the value. The first section
// of a name is the one used, and within it the first line of a key wins.
//
// Writing replaces the key's line (or adds it at the end of its section,
// or adds the section at the end of the file), keeps every other line byte
// for byte, and replaces the file atomically: a temporary file in the same
// folder ("tarvexw.ini.tvwAb12Cd": the file's name, ".tvw" and six
// letters or digits) is written, held while it lives, and renamed over the old one.
#pragma once

#include <cstddef>

// win_profile_get: the value of key in section of the ini file at path, or
// dflt (null = "") when the file, the section or the key is missing. The
// text is copied into out (size bytes, never splitting a UTF-8 character).
// Returns the length in bytes of the whole text found (or of the default),
// so a result >= size means the copy was cut; -1 when out is null or size 0.
long win_profile_get(const char* path, const char* section, const char* key, const char* dflt,
                     char* out, size_t size);

// win_profile_has: 1 when the file holds key in section (whatever its
// value), else 0.
int win_profile_has(const char* path, const char* section, const char* key);

// win_profile_put: writes key=value into section of the ini file at path,
// creating the file or the section when missing. Returns 1 on success, 0
// when the file cannot be read or replaced, or when section, key or value
// cannot be stored in a profile line (empty key, a key with '=' or a
// section with ']', a line break anywhere).
int win_profile_put(const char* path, const char* section, const char* key, const char* value);

// win_profile_is_temp_name: 1 when name (a file name, without its folder)
// is one that win_profile_put gives its temporary file beside an ini file:
// a name ending in ".ini.tvw" and six letters or digits
// ("tarvexw.ini.tvwAb12Cd"), with something before; else 0
// ("notes.ini.bak", "tarvexw.ini.Ab12Cd" are none).
int win_profile_is_temp_name(const char* name);
