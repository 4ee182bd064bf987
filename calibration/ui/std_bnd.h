// std_bnd.h - the band standards assignment panel ("std_bnd"): while
// bands are made standards by clicks in lanes, it chooses the curve of the
// band standards list and may feed the standard values from a standard set
// file, one lane after another when its repeat toggle is on.
#pragma once

// zo_std_band_file_repeat: 1 while the panel is open with its repeat toggle
// on; 0 when it is off or the panel is closed.
int zo_std_band_file_repeat();

// zo_std_band_next_value: the next value of the panel's standard set file
// into buffer (size bytes, terminated, cut on a character boundary): the
// file's next line while it has one; at its end with repeat on "-1" (the
// end of one lane's values), the file then read again from its first line;
// at its end with repeat off, or without a file or an open panel, buffer
// unchanged. A caller that reads on until "-1" must stop as well when the
// buffer comes back unchanged.
void zo_std_band_next_value(char* buffer, long size);
