// io_rdapp.h - reading the analysis file of a program kind with its
// ".cmt" text part.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_read_app: reads every binary block of the analysis file of kind
// (ANALYSIS_PROGRAM) beside path, followed by one text item (type: the
// kind's text type) holding the ".cmt" file when that is not empty, into a
// new list (*list; the caller's, freed with io_free_item_list). Returns
// the number of items, or -1 with *list null: silently when neither file
// is there (or can be opened, or the analysis file has no header); with
// one error alert when there is nothing in them, when the analysis file's
// count is 0 with bytes after its header (whatever the text part holds),
// or a token, block or the text cannot be read or has no reader.
int io_read_app(const char* path, int kind, ANALYSIS_ITEM*** list);

// io_read_binary: the analysis-file dispatch: the block reader of the
// token's type with the file at the block. Its result, or -3 for a type
// the analysis file does not hold.
int io_read_binary(int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
