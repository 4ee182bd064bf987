// io_rdinf.h - reading the image-information file ".tvi".
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_read_inf: reads every block of root + ".tvi" (root: path without its
// extension) into a new list (*list; with its items and records the
// caller's, freed with io_free_item_list). Returns the number of items
// (>= 1), or -1 with *list null: silently when the file is missing or
// cannot be opened; with one error alert when it holds no block, its
// header cannot be read, or a token or block cannot be read or has no
// reader (a file that is damaged or truncated, or says more than it holds).
// A replace of the image and its ".tvi" that was interrupted is finished or
// undone first (io_pair_ready), so the header read is that of the pixels;
// while one cannot be settled, -1 silently (io_pair_left names its mark).
int io_read_inf(const char* path, ANALYSIS_ITEM*** list);

// io_read_inf_block: the ".tvi" dispatch: the block reader of the token's
// type (1 image header, 2 lookup) with the file at the block. Its result,
// or -3 for any other type.
int io_read_inf_block(int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
