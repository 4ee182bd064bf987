// io_rdmsc.h - reading a misc file: a container of one block, such as the
// preferences file.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_read_misc: reads the first block of the file path (the name as given)
// into a new one-item list (*list; the caller's, freed with
// io_free_item_list). A block of type 30 is read as a preferences block
// (type 55). Returns 1, or -1 with *list null: silently when the file is
// missing, cannot be opened or its header cannot be read; with one error
// alert when it holds no block, or its block cannot be read or has no
// reader.
int io_read_misc(const char* path, ANALYSIS_ITEM*** list);

// io_read_misc_file: the misc-file dispatch (types 30, 49, 50, 55, 56):
// the block reader of the token's type with the file at the block. Its
// result, or -3 for any other type.
int io_read_misc_file(int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
