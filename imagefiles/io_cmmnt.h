// io_cmmnt.h - the commentary block: an image's annotation objects
// (CM_OBJ, display/ui_illus.h) in the analysis file. The item's
// analysis_ptr is the list's head record, whose next is the first object.
// Types 23, 24, 25, 26, 28, 39, 48 and 54 are all commentary blocks; this
// system saves and loads type 39.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_wr_commentary: writes every object of the item's list (the token gets
// version 1 and the object count). IO_OK; IO_MISSING when the item has no
// list head; IO_NO_MEMORY; IO_WRITE_FAILED on a short write.
int io_wr_commentary(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_commentary: reads the token's record_count objects into a new list
// (none for a count of 0). Texts that are not UTF-8 are read as
// Windows-1252. IO_OK; IO_NO_MEMORY when memory runs out; IO_SHORT_READ
// when the file holds less than the block, or an object, text or point
// count does not fit the block. On failure the objects made so far stay
// linked to the item for io_free_commentary.
int io_rd_commentary(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_free_commentary: frees the item's list with every object.
void io_free_commentary(ANALYSIS_ITEM* item);
