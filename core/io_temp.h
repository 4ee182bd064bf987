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

// SetWriteableDIBPath: keeps the folder in which the bitmap utilities
// write their temporary bitmaps. Returns 1.
int SetWriteableDIBPath(const char* folder);
// io_dib_path: the folder kept by SetWriteableDIBPath ("" until set).
const char* io_dib_path();
