// io_ascii.h - the text part of an analysis file: the plain-text ".cmt"
// file beside it, holding one text per program kind (for this system the
// image comment, type 507). The item of a text type holds a NUL-terminated
// string in analysis_ptr.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;

// IO_TEXT_MAX: the most bytes a text part keeps; longer comments are cut.
constexpr long IO_TEXT_MAX = 32766;

// io_write_text: io_wr_ascii for text types (502..509); IO_UNKNOWN_TYPE
// for any other type (or a null item).
int io_write_text(ANALYSIS_ITEM* item, ND_FILE* text);

// io_wr_ascii: writes the item's text at the position of the open text
// file, without terminator. A text longer than IO_TEXT_MAX characters is
// cut in place to its first IO_TEXT_MAX - 1 characters (the caller's
// string ends there afterwards) and written as those characters and a NUL
// byte, IO_TEXT_MAX bytes in all. IO_OK; IO_MISSING when the item has no
// text; IO_WRITE_FAILED on a short write.
int io_wr_ascii(ND_FILE* text, ANALYSIS_ITEM* item);

// io_read_text: io_rd_ascii for text types (502..509); IO_UNKNOWN_TYPE
// for any other type (or a null item).
int io_read_text(ANALYSIS_ITEM* item, ND_FILE* text);

// io_rd_ascii: reads the whole open text file (its first IO_TEXT_MAX bytes
// when longer; CR LF line ends arrive as LF) into a new NUL-terminated
// string in item->analysis_ptr (kx_alloc_msg; the caller's). An empty file
// gives IO_OK and no text. IO_OK; IO_NO_MEMORY when no buffer; IO_SHORT_READ
// when the file cannot be read; IO_MISSING for a null argument.
int io_rd_ascii(ND_FILE* text, ANALYSIS_ITEM* item);
