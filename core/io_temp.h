// io_temp.h - temporary file names and the folders they go to.
//
// A temporary name is a folder followed by "tvx", five decimal digits and
// ".tmp" (or ".xml"). Every name given out is created at once as a new
// empty file (exclusively, so two runs or two calls never share one);
// callers write it and delete it themselves.
#pragma once

#include <cstddef>

// io_set_temp_dir: keeps folder (the writeable folder, ending with '/') as
// the temporary folder. Start-up sets it once through the ini set-up.
void io_set_temp_dir(const char* folder);
// io_temp_dir: the temporary folder ("" until set: the current folder).
const char* io_temp_dir();

// io_temp_name: a new temporary file "<temp folder>tvxNNNNN.tmp"; its path
// in out (size bytes). 1, or 0 with out empty when no name could be made
// (the folder cannot be written, or the path does not fit size).
int io_temp_name(char* out, size_t size);
// io_temp_xml_name: the same with ".xml".
int io_temp_xml_name(char* out, size_t size);
// io_temp_name_in: as io_temp_name in folder, or in the temporary folder
// when folder is null or empty. A folder without a trailing '/' gets one.
int io_temp_name_in(char* out, size_t size, const char* folder);
// io_temp_name_beside: a new temporary file in the folder of path (the
// current folder when path has none), for replacing path by a rename.
int io_temp_name_beside(char* out, size_t size, const char* path);

// io_temp_held_beside: as io_temp_name_beside, but the new file is
// "tvwNNNNN.tmp" and held (win_hold_file; *hold the hold, for the caller
// to release with win_hold_release once the file is renamed or deleted),
// so that a temporary file of this kind that nobody holds and nobody has
// written for IO_TEMP_STALE_SECONDS is known to be left by a process that
// was killed or cut off while it wrote, and can go (io_temp_sweep_beside).
// On a file system that cannot hold a file the name is the same, with
// *hold -1: only its age then tells. 1, or 0 with out empty and *hold -1.
int io_temp_held_beside(char* out, size_t size, const char* path, int* hold);

// io_temp_sweep_beside: deletes every file "tvwNNNNN.tmp" in the folder of
// path, and every "tvwNNNNN.tvi" (the new header written beside such a
// file), that no process holds and that was last written more than
// io_temp_stale_seconds() ago: the temporary files of writes that were cut
// off (a kill, a power cut) before they were put in place or deleted. A
// younger one may be a write still going on on another machine of a
// network share, where holds are not seen from one machine to the other.
// No other name is ever touched, nor anything of such a name that is not a
// regular file (a folder, a pipe, a device). The number of files deleted.
int io_temp_sweep_beside(const char* path);

// io_temp_stale_seconds: how long a file of a write (a temporary file, the
// mark of a replace) must have been left unchanged before a process that
// cannot tell its writer's state takes it as left by a write that was cut
// off: IO_TEMP_STALE_SECONDS.
long long io_temp_stale_seconds();
// io_temp_set_stale_seconds: sets it (tests, which cannot wait that long);
// returns the previous value.
long long io_temp_set_stale_seconds(long long seconds);
// Ten minutes: a write changes its file at least every few seconds (a
// whole image of 2 GB written over a slow share still grows each second),
// and a replace's renames take milliseconds; so no write in flight leaves
// its files unchanged that long, and a clock of a machine of the share
// that is a few minutes off does not make one look old.
constexpr long long IO_TEMP_STALE_SECONDS = 600;

// SetWriteableDIBPath: keeps the folder in which the bitmap utilities
// write their temporary bitmaps. Returns 1.
int SetWriteableDIBPath(const char* folder);
// io_dib_path: the folder kept by SetWriteableDIBPath ("" until set).
const char* io_dib_path();
