// io_stnd.h - the standards block of the analysis file: one or more
// standards lists (STDLIST with their MARKERs) behind a STD_LIST_SET.
// This system writes type 33 (the band standards), 38 (the 2-D
// molecular-weight and isoelectric-point lists, in that order) and 45 (the
// blot concentration standards); types 20, 22 and 53 of other program
// kinds are read and written alike.
//
// Item: analysis_hdr_ptr is the STD_LIST_SET, analysis_ptr an array of
// num_lists STDLIST pointers.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

constexpr long long IO_STD_SET_SIZE = 24;    // STD_LIST_SET on disk
constexpr long long IO_STD_LIST_SIZE = 91;   // a list record without its markers
constexpr long long IO_STD_MARKER_SIZE = 40; // a marker

// io_std_lists_needed: the lists a standards item of type holds at least: 2
// for type 38, else 1.
int io_std_lists_needed(int type);

// io_wr_stnd: writes the STD_LIST_SET of item->analysis_hdr_ptr and its
// num_lists lists from the array of item->analysis_ptr (absent: the header
// alone; a null entry as an empty list). Version 5 goes into the set and the
// token, num_lists into the token's record_count. Bit 1 (selected) of each
// marker's flags is written as 0; the lists keep it. An item without a set
// takes the lists its type needs; an item with neither writes nothing.
// IO_OK, IO_NO_MEMORY or IO_WRITE_FAILED.
int io_wr_stnd(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// io_rd_stnd: reads a standards block into a new STD_LIST_SET and a new
// array of lists. The lists stored are read up to the count the set names
// (0 counts as 1) or the end of the block, whichever comes first; the array
// is padded with empty lists up to io_std_lists_needed and never beyond,
// and the set's num_lists is the array's length. Markers stored inactive
// are dropped, and every list is left dirty. A block of length 0 is no
// record: IO_OK with nothing attached. IO_SHORT_READ when the file holds
// less than the block, the block less than the set, or a list less than
// its markers (a negative count included); IO_NO_MEMORY; IO_MISSING when
// a list cannot be made. Nothing stays attached on failure.
int io_rd_stnd(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);
// io_free_stnd: frees a standards item: every list of the array, the array
// and the set.
void io_free_stnd(ANALYSIS_ITEM* item);
