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
// so that a temporary file of this kind that nobody holds is known to be
// left by a process that was killed or cut off while it wrote, and can go
// (io_temp_sweep_beside). On a file system that cannot hold a file the
// name is io_temp_name_beside's, with *hold -1: such a file is never swept.
// 1, or 0 with out empty and *hold -1.
int io_temp_held_beside(char* out, size_t size, const char* path, int* hold);

// io_temp_sweep_beside: deletes every "tvwNNNNN.tmp" in the folder of path
// that no process holds: the temporary files of writes that were cut off
// (a kill, a power cut) before they were put in place or deleted. The
// number of files deleted.
int io_temp_sweep_beside(const char* path);

// SetWriteableDIBPath: keeps the folder in which the bitmap utilities
// write their temporary bitmaps. Returns 1.
int SetWriteableDIBPath(const char* folder);
// io_dib_path: the folder kept by SetWriteableDIBPath ("" until set).
const char* io_dib_path();
