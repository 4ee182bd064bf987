// io_dir.h - sorted listings of the files of a folder by extension.
#pragma once

// IO_DIR_NAME_SIZE: the buffer of each listed name (a longer name is left
// out of the listing).
constexpr int IO_DIR_NAME_SIZE = 256;

// io_get_dirext: the names in folder whose extension is "." + extension
// (compared without case, as io_true_extension), in their own spelling,
// sorted by io_name_compare; *count receives their number. The array and
// each name (IO_DIR_NAME_SIZE bytes) come from the standard allocator: the
// caller frees each name and the array with free(). Null (count 0) when
// there is none, or the folder cannot be read.
char** io_get_dirext(const char* folder, int* count, const char* extension);

// io_name_compare: the listing's order for qsort over an array of texts:
// case-insensitive comparison of the names.
int io_name_compare(const void* a, const void* b);
