// io_ascii.h - the text part of an analysis file: the plain-text ".cmt"
// file beside it, holding one text per program kind (for this system the
// image comment, type 507). The item of a text type holds a NUL-terminated
// UTF-8 string in analysis_ptr.
//
// Files written on Windows hold single-byte code-page text: a text that is
// not valid UTF-8 is read as Windows-1252 (io_text_utf8, shared with the
// texts of annotation objects). ".cmt" files are written in UTF-8 with
// CR LF line ends, so they stay readable on Windows.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;

// IO_TEXT_MAX: the most bytes a text part keeps; longer comments are cut.
constexpr long IO_TEXT_MAX = 32766;

// io_write_text: io_wr_ascii for text types (502..509); IO_UNKNOWN_TYPE
// for any other type (or a null item).
int io_write_text(ANALYSIS_ITEM* item, ND_FILE* text);

// io_wr_ascii: writes the item's text at the position of the open text
// file, without terminator, each line end as CR LF. A text longer than
// IO_TEXT_MAX bytes is cut in place to its first IO_TEXT_MAX - 1 bytes, or
// fewer so as not to split a character (the caller's string ends there
// afterwards, so the screen shows what is stored), and written as those
// characters and a NUL byte. IO_OK; IO_MISSING when the item has no text;
// IO_WRITE_FAILED on a short write.
int io_wr_ascii(ND_FILE* text, ANALYSIS_ITEM* item);

// io_read_text: io_rd_ascii for text types (502..509); IO_UNKNOWN_TYPE
// for any other type (or a null item).
int io_read_text(ANALYSIS_ITEM* item, ND_FILE* text);

// io_rd_ascii: reads the whole open text file (its first IO_TEXT_MAX
// characters when longer, a character cut there dropped; CR LF line ends
// arrive as LF) into a new NUL-terminated UTF-8 string in
// item->analysis_ptr (kx_alloc_msg; the caller's), read as Windows-1252
// when it is not UTF-8. An empty file gives IO_OK and no text. IO_OK;
// IO_NO_MEMORY when no buffer; IO_SHORT_READ when the file cannot be read;
// IO_MISSING for a null argument.
int io_rd_ascii(ND_FILE* text, ANALYSIS_ITEM* item);

// io_utf8_length: the length of the longest prefix of the n bytes that is
// valid UTF-8 (n itself when all of it is).
long io_utf8_length(const char* bytes, long n);
// io_text_utf8: the n bytes as a new NUL-terminated UTF-8 text (kx_alloc_msg;
// the caller's): a copy when they are valid UTF-8, else each byte read as
// Windows-1252. *length receives the text's length in bytes (NUL bytes of
// the input are kept). Null when memory runs out.
char* io_text_utf8(const char* bytes, long n, long* length);
// io_utf8_cut: the largest length of at most max bytes at which text can
// end without splitting a character (text holds at least max bytes, or is
// shorter and terminated).
long io_utf8_cut(const char* text, long max);
