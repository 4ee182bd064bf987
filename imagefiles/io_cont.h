// io_cont.h - the analysis-file container: the one file format in which
// every analysis of an image is kept on disk (the image-information file
// ".tvi", the analysis file of a program kind with its ".cmt" text part,
// and misc files such as the preferences file).
//
// A file is a 28-byte header, a directory of one 20-byte token per binary
// block, and the blocks one after the other (layout in io_cont.cpp).
// Callers hand the writers, and get from the readers, an analysis list: an
// array of pointers to ANALYSIS_ITEMs, one per block.
//
// This header also holds what the block readers and writers share: the
// status codes, the block-function signatures, the bounded block read
// (io_read_block) and the counted block write (io_write_memstream).
//
// How a block module wires itself in: it implements
//     int io_rd_<kind>(ND_FILE*, ANALYSIS_ITEM*, analysis_token*, int swap)
//     int io_wr_<kind>(ND_FILE*, ANALYSIS_ITEM*, analysis_token*)
// declared in its own header, and fills in the row of each of its types in
// the block table of io_blocks.cpp (reader, writer, and a release function
// when its records are more than one block of memory). Nothing else
// changes: the three file kinds' dispatchers look the type up there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ND_FILE;
struct ND_MEMSTREAM;

// IO_STATUS: results of the block readers and writers and of the dispatch.
enum IO_STATUS : int {
    IO_OK = 0,
    IO_MISSING = -1,      // a missing argument, or a file that cannot be opened
    IO_NO_MEMORY = -2,    // an allocation failed
    IO_UNKNOWN_TYPE = -3, // no reader or writer for the type, or nothing to write
    IO_SHORT_READ = -5,   // the file holds fewer bytes than the block needs
    IO_WRITE_FAILED = -6, // fewer bytes were written than asked
};

constexpr long long IO_HDR_SIZE = 28;   // analysis_hdr on disk
constexpr long long IO_TOKEN_SIZE = 20; // analysis_token on disk
// IO_SHORT_SLACK: the last block of some kinds may end this many bytes
// short of its token's length in files of older versions; the missing bytes
// read as 0.
constexpr long long IO_SHORT_SLACK = 24;

// analysis_hdr: the file's header, in memory. The reserved fields of the
// disk layout are written as 0 and not kept.
struct analysis_hdr {
    char byte_order[2];    // "II" little-endian (always written), "MM" big-endian
    uint32_t num_analysis; // binary blocks in the file = tokens that follow
};

// analysis_token: one entry of the directory, in memory.
struct analysis_token {
    int32_t analysis_type;    // ANALYSIS_TYPE of the block, 1..57
    uint32_t analysis_offset; // bytes from the start of the file to the block
    uint32_t analysis_length; // bytes of the block
    uint32_t version;         // layout version, set by the block's writer (0: none)
    uint32_t record_count;    // records in the block, set by the block's writer (0: none)
};

// ANALYSIS_CONTAINER: a file's header and directory as read.
struct ANALYSIS_CONTAINER {
    analysis_hdr header;
    std::vector<analysis_token> tokens;
};

// ANALYSIS_ITEM: one block in memory. For a text type analysis_ptr is a
// NUL-terminated string. What the pointers hold belongs to the block's
// module; readers clear both before the block reader fills them.
struct ANALYSIS_ITEM {
    int32_t analysis_type;  // ANALYSIS_TYPE
    void* analysis_ptr;     // the block's main record (null: none)
    void* analysis_hdr_ptr; // the block's header or auxiliary record (null: none)
};

// STD_LIST_SET: the auxiliary record of a standards item (types 33, 38 and
// 45), stored as the standards block's header.
struct STD_LIST_SET {
    int32_t first;     // layout version of the standards block: 0 as made, 5 once written
    int32_t num_lists; // standards lists of the item: 1, or 2 for type 38
    int32_t spare[4];  // reserved, carried as they are
};

// ANALYSIS_TYPE: the block types this system names; every type 1..57 is
// binary, 502..509 are the texts of the ".cmt" part, one per program kind.
enum ANALYSIS_TYPE : int {
    AT_IMG_INFO = 1,        // image header (io_head)
    AT_IMG_LOOKUP = 2,      // intensity lookup
    AT_REGION_2D = 13,      // 2-D region layout: written, never read
    AT_MARKER = 21,         // six opaque words
    AT_IMG_STATE = 30,      // image state
    AT_BANDS = 31,          // bands of the 1-D analysis
    AT_LANES = 32,          // lanes of the 1-D analysis
    AT_BAND_STANDARDS = 33, // band standards list
    AT_SPOT_REGION = 34,    // spot-finding region
    AT_SPOTS = 35,          // 2-D spots
    AT_BACKGROUND = 36,     // background
    AT_SPOT_STANDARDS = 38, // molecular-weight and pI lists of 2-D spots
    AT_COMMENTARY = 39,     // annotation objects
    AT_COLONY_REGIONS = 40, // colony regions
    AT_COLONIES = 41,       // colonies
    AT_BLOT_GRID = 44,      // blot grid
    AT_BLOT_STANDARDS = 45, // blot concentration standards
    AT_IMG_STATE_407 = 49,  // image state of program kind 407 (misc files)
    AT_PRF_STATE = 55,      // preferences state (the preferences file)
    AT_TEXT_FIRST = 502,    // first text type
    ZO_IMAGE_COMMENT = 507, // this system's image comment
    AT_TEXT_LAST = 509,     // last text type
};

// io_is_binary_type: 1 for 1..57, else 0.
int io_is_binary_type(int type);
// io_is_text_type: 1 for 502..509, else 0.
int io_is_text_type(int type);

// io_alloc_item_list: a zero-filled array of n item pointers (kx_alloc_msg;
// freed with kx_free), or null when n < 1 or memory runs out.
ANALYSIS_ITEM** io_alloc_item_list(int n);
// io_alloc_item: one zero-filled item (kx_alloc_msg; freed with kx_free), or
// null when memory runs out.
ANALYSIS_ITEM* io_alloc_item();

// io_free_item: releases the records of item through the release function
// of its type (io_blocks.cpp) and clears both pointers; the item itself
// stays. Null is ignored.
void io_free_item(ANALYSIS_ITEM* item);
// io_free_item_list: io_free_item on each of the n items, frees the items
// and the array. For lists a reader returned; null entries are skipped.
void io_free_item_list(ANALYSIS_ITEM** list, int n);

// read_analysis_hdr: reads the 28-byte header at the file's position into
// *hdr; *swap = 1 when the mark is "MM" (every later value of the file is
// big-endian), else 0 (any other mark is taken as "II"). 1 when 28 bytes
// were read, else 0.
int read_analysis_hdr(ND_FILE* file, analysis_hdr* hdr, int* swap);
// read_analysis_token: reads one 20-byte token, big-endian when swap is 1.
// 1 when 20 bytes were read, else 0.
int read_analysis_token(int swap, analysis_token* token, ND_FILE* file);

// io_read_block: reads the block of token from the file's current position
// into a new buffer of exactly token->analysis_length bytes (*out; freed
// with kx_huge_free_msg; null for a block of length 0). Nothing is
// allocated or read unless the file holds the whole block, or, when
// short_ok is 1, exactly IO_SHORT_SLACK bytes fewer (it then ends at the
// end of the file and the missing bytes read as 0). Returns IO_OK,
// IO_SHORT_READ (anything else short, or a read error), IO_NO_MEMORY or
// IO_MISSING (no file, token or out).
int io_read_block(ND_FILE* file, const analysis_token* token, int short_ok, unsigned char** out);

// io_ms_order: the memory-stream byte order of a file's swap flag.
int io_ms_order(int swap);

// io_write_memstream: writes the bytes of ms at the file's position.
// IO_OK, or IO_WRITE_FAILED when fewer bytes were written (or ms failed
// while being filled).
int io_write_memstream(ND_FILE* file, ND_MEMSTREAM* ms);

// ---------------------------------------------------------------------------
// Shared by the three writers and readers of the container.

// IO_WRITE_DISPATCH / IO_READ_DISPATCH: the per-file-kind dispatchers
// (io_write_binary, io_write_inf_block, io_write_misc_file and their
// readers).
using IO_WRITE_DISPATCH = int (*)(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
using IO_READ_DISPATCH = int (*)(int swap, analysis_token* token, ND_FILE* file,
                                 ANALYSIS_ITEM* item);

// io_container_write: writes the count items of list into bin, an open
// empty binary file: header, one token per binary item and the blocks,
// through dispatch, then the header and tokens again with the offsets and
// lengths found. Text items go to text through io_write_text when text is
// given, and are skipped when it is null. IO_OK or IO_WRITE_FAILED (also
// for a null item and a file beyond 4 GiB); the caller reports.
int io_container_write(ND_FILE* bin, ND_FILE* text, ANALYSIS_ITEM** list, int count,
                       IO_WRITE_DISPATCH dispatch);

// io_read_directory: with the header read (hdr, swap), checks that the
// file can hold num_analysis tokens, reads the first ntok of them
// (ntok <= num_analysis) into dir->tokens, and checks their blocks against
// the file size: each must end inside the file, except that the last one
// read may end exactly IO_SHORT_SLACK bytes past it (its block reader
// decides whether its kind accepts that). An offset that is not where the
// block lies is traced. IO_OK or IO_SHORT_READ; nothing is allocated for a
// directory that fails.
int io_read_directory(ND_FILE* bin, const analysis_hdr* hdr, int swap, uint32_t ntok,
                      ANALYSIS_CONTAINER* dir);

// io_read_blocks: reads the blocks of dir->tokens in order into new items
// list[0..] through dispatch, starting right after the full directory. An
// item made is in the list even when its block fails, so the caller frees
// the list. IO_OK or the first failing status.
int io_read_blocks(ND_FILE* bin, int swap, ANALYSIS_CONTAINER* dir, IO_READ_DISPATCH dispatch,
                   ANALYSIS_ITEM** list);

// io_container_alert: the one error alert of a failed container read or
// write: text msg of "ui_msg" (UI_MSG_ID) with the file's path; while an
// IO_ALERT_HOLD exists, the path is kept in it instead.
void io_container_alert(int msg, const char* path);

// IO_ALERT_HOLD: while one exists, the container's failure alerts are not
// shown: each path they would have named is added to paths, in order, so
// that a caller making several writes (a save: the analysis file, then the
// image-information file) tells the user once, naming every file that
// failed. Holds nest; the innermost collects. GUI thread only.
struct IO_ALERT_HOLD {
    std::vector<std::string> paths;
    IO_ALERT_HOLD();
    ~IO_ALERT_HOLD();
    IO_ALERT_HOLD(const IO_ALERT_HOLD&) = delete;
    IO_ALERT_HOLD& operator=(const IO_ALERT_HOLD&) = delete;

  private:
    IO_ALERT_HOLD* outer_;
};

// IO_ALERT_AS: while one exists, a container alert (shown or held) naming
// a file of the new image that is being written under the temporary name
// temp (the file has temp's root: its ".tvi") names the same file of the
// image path it is to become instead, so the user is told of the file that
// was to be theirs, never of a temporary one. Nests; GUI thread only.
struct IO_ALERT_AS {
    IO_ALERT_AS(const char* temp, const char* path);
    ~IO_ALERT_AS();
    IO_ALERT_AS(const IO_ALERT_AS&) = delete;
    IO_ALERT_AS& operator=(const IO_ALERT_AS&) = delete;

  private:
    std::string temp_, path_, temp_root_, root_;
    IO_ALERT_AS* outer_;
    friend std::string io_container_alert_name(const char* path);
};
// io_container_alert_name: path as the container's alerts name it now
// (under the innermost IO_ALERT_AS whose temporary root it has).
std::string io_container_alert_name(const char* path);

// io_container_name: the root of path (io_pathname_root) followed by ext,
// or "" for a null or empty path.
std::string io_container_name(const char* path, const char* ext);

// IO_REPLACEMENT: a file written under a temporary name in the folder of
// the file it replaces, renamed over it only when everything succeeded.
// The temporary file is held while it is written (io_temp_held_beside), so
// that one left by a write cut off by a kill is swept by the next opening
// of an image in that folder.
struct IO_REPLACEMENT {
    const char* path = nullptr; // the file to replace
    char temp[4096] = "";       // the temporary file's name ("" when none was made)
    ND_FILE* file = nullptr;    // the temporary file's object, or null
    int committed = 0;          // 1 once the temporary file has become path
    int hold = -1;              // the temporary file's hold, or -1
};
// io_replacement_open: makes a new temporary file beside path and opens
// it for writing in mode (ND_BINARY or ND_TEXT). 1, or 0 with nothing left
// behind.
int io_replacement_open(IO_REPLACEMENT* r, const char* path, int mode);
// io_replacement_close: closes the file; 1 when every write reached it,
// else 0. The temporary file stays until committed or ended.
int io_replacement_close(IO_REPLACEMENT* r);
// io_replacement_commit: renames the closed temporary file over r->path,
// its data synced to the disk before and the folder after (win_move_file),
// so that a power cut never leaves r->path empty or cut. 1, or 0 with
// r->path as it was.
int io_replacement_commit(IO_REPLACEMENT* r);
// io_replacement_end: frees the file object and deletes the temporary file
// unless it was committed. Every opened replacement ends here, whatever
// happened; safe on one whose open failed, and twice.
void io_replacement_end(IO_REPLACEMENT* r);
