// io_wrapp.h - writing the analysis file of a program kind (for this
// system ".zo", kind 409) with its ".cmt" text part.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_write_app: writes the binary items of list (count items) into root +
// the extension of kind (ANALYSIS_PROGRAM; the root itself for 405) and
// the text items into root + ".cmt", root being path without its
// extension. The ".cmt" file is rewritten even when the list holds no
// text (it is then empty). Both old files are replaced only when both new
// ones were written whole. 0; -3 for an empty list; -1 when a file cannot
// be made; -6 when a write failed, or an item is neither a known binary
// block nor a text (the old files are then kept). Every failure shows one
// error alert.
int io_write_app(const char* path, ANALYSIS_ITEM** list, int count, int kind);

// io_write_binary: the analysis-file dispatch: the block writer of the
// item's type at the file's position. Its result, or -3 for a type the
// analysis file does not hold.
int io_write_binary(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
