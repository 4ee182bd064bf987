// io_blocks.h - the block table: for every block type, in which kinds of
// container file it may stand and which functions read, write and release
// it. The dispatchers of the three file kinds (io_rdinf/io_wrinf,
// io_rdapp/io_wrapp, io_rdmsc/io_wrmsc) look a type up here; a type with
// no row, or a row whose function is not there yet, is an unknown type to
// them (IO_UNKNOWN_TYPE).
//
// A block module wires itself in by putting its functions into its rows in
// io_blocks.cpp; see io_cont.h for the signatures.
#pragma once

#include "imagefiles/io_cont.h"

// IO_FILE_KIND: the kinds of container file (bits of IO_BLOCK_KIND.files).
enum IO_FILE_KIND : int {
    IO_IN_INF = 1,  // the image-information file ".tvi"
    IO_IN_APP = 2,  // the analysis file of a program kind
    IO_IN_MISC = 4, // misc files (preferences, saved states)
};

// IO_BLOCK_READER / IO_BLOCK_WRITER: a block's reader and writer. The
// reader is called with the file at the block, reads exactly the token's
// analysis_length bytes (io_read_block), fills item->analysis_ptr and
// analysis_hdr_ptr, and returns IO_OK or a negative IO_STATUS; swap is 1
// for a big-endian file. The writer writes the block at the file's
// position, may set the token's version and record_count, and returns
// IO_OK or a negative IO_STATUS.
using IO_BLOCK_READER = int (*)(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token,
                                int swap);
using IO_BLOCK_WRITER = int (*)(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);
// IO_BLOCK_RELEASE: frees what a reader hung on item (both pointers).
using IO_BLOCK_RELEASE = void (*)(ANALYSIS_ITEM* item);

struct IO_BLOCK_KIND {
    int type;                 // ANALYSIS_TYPE
    int read_in;              // IO_FILE_KIND bits where the reader knows the type
    int write_in;             // IO_FILE_KIND bits where the writer knows the type
    IO_BLOCK_READER read;     // null: not built yet
    IO_BLOCK_WRITER write;    // null: not built yet
    IO_BLOCK_RELEASE release; // null: both pointers are single kx_alloc_msg blocks
};

// io_block_reader / io_block_writer: the function for type in file kind
// in, or null when that kind of file knows no such block (or its function
// is not built yet).
IO_BLOCK_READER io_block_reader(int type, int in);
IO_BLOCK_WRITER io_block_writer(int type, int in);
// io_block_release: the release function of type (a default that frees
// both pointers with kx_free when the row names none). Never null.
IO_BLOCK_RELEASE io_block_release(int type);

// io_block_write: the dispatch of one kind of file: writes item through the
// writer of its type in file kind in, tracing under the dispatcher's name
// who. The writer's result; IO_UNKNOWN_TYPE when the kind of file knows no
// writer for the type; IO_MISSING for a null argument.
int io_block_write(int in, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item,
                   const char* who);
// io_block_read: the same for reading the block of token into item, whose
// pointers are cleared first.
int io_block_read(int in, int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item,
                  const char* who);
