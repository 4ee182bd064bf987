// io_wrmsc.h - writing a misc file: a container of one block, such as the
// preferences file or a saved image state.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_write_misc: writes the first item of list as the only block of the
// file path (the name as given). The old file is replaced only when the
// new one was written whole. 0; -3 when the list or its first item is
// missing; -1 when the file cannot be made; -6 when a write failed or the
// item's type is not a misc block (the old file is then kept). Every
// failure shows one error alert.
int io_write_misc(const char* path, ANALYSIS_ITEM** list);

// io_write_misc_file: the misc-file dispatch (types 30, 49, 50, 55, 56):
// the block writer of the item's type at the file's position. Its result,
// or -3 for any other type.
int io_write_misc_file(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
