// ndcore.h - the toolkit's core services: start and end, memory blocks with an
// out-of-memory handler, file objects, memory streams with a byte order,
// small string helpers and the error-trap chain.
//
// Everything here is headless and may be used from any thread, except
// ndcore_init/ndcore_exit, which make and end the GUI application object.
// Results follow the system's rule: 1/0 for tests, 0 or a byte count for
// success and a negative value for failure unless a function says otherwise.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Start and end

// ndcore_startup: process-level set-up before anything else runs. Idempotent.
void ndcore_startup();
// ndcore_set_instance: kept for the program's entry; the value is opaque.
void ndcore_set_instance(void* instance);
// ndcore_set_args: the program's argument vector; the GUI application object
// is made with it by ndcore_init. The vector must outlive the application.
void ndcore_set_args(int argc, char** argv);
// ndcore_set_platform: choose the window-system platform (for example
// "offscreen") before ndcore_init makes the application object; null keeps
// the environment's choice.
void ndcore_set_platform(const char* name);
// ndcore_init: makes the GUI application object (once) and sets LC_NUMERIC
// back to "C", so numbers are read and written with '.'. Returns 1.
int ndcore_init();
// ndcore_exit: ends the application object made by ndcore_init.
void ndcore_exit();
// ndcore_module_path: the running program's file path.
const char* ndcore_module_path();

// ---------------------------------------------------------------------------
// Memory. Blocks come back zero-filled. A failed or invalid request calls the
// out-of-memory handler with a fail code (0 no memory, 1 invalid size) and
// gives null. Freeing null is allowed.

using ND_ALLOC_HANDLER = int (*)(int failCode);

void* ndcore_alloc(long size);
void* ndcore_realloc(void* block, long size); // new tail is not cleared
void ndcore_free(void* block);
void* ndcore_huge_alloc(long long size);
void ndcore_huge_free(void* block);
ND_ALLOC_HANDLER ndcore_get_alloc_handler();
void ndcore_set_alloc_handler(ND_ALLOC_HANDLER handler);
// ndcore_fail_alloc_after: a test seam: after n more successful requests
// (ndcore_alloc, ndcore_realloc, ndcore_huge_alloc) the next one fails as if
// memory ran out (the handler gets fail code 0), once; a negative n, the
// start, switches it off.
void ndcore_fail_alloc_after(int n);

// ---------------------------------------------------------------------------
// Strings

// ndcore_vsprintf / ndcore_sprintf: bounded formatting; the output is always
// terminated. Returns the length written (cut to size - 1).
int ndcore_vsprintf(char* out, size_t size, const char* format, va_list args);
int ndcore_sprintf(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// ndcore_strlcpy: copies at most size - 1 bytes, never splitting a UTF-8
// character, and terminates. Returns 1 when the whole text fitted, else 0.
int ndcore_strlcpy(char* out, const char* text, size_t size);
int ndcore_str_cmp(const char* a, const char* b);        // <0, 0, >0
int ndcore_str_cmp_nocase(const char* a, const char* b); // ASCII case folded
char* ndcore_str_dup(const char* text);                  // freed with ndcore_free
// ndcore_str_to_int: decimal value of text (leading blanks and a sign
// allowed); 0 when text holds no number.
long ndcore_str_to_int(const char* text);

// Path parts for ndcore_path_part; a mask of them selects what is copied.
enum {
    ND_PATH_FOLDER = 0x01, // folder with its trailing separator
    ND_PATH_NAME = 0x02,   // file name without extension
    ND_PATH_EXT = 0x04,    // extension with its '.'
};
// ndcore_path_part: copies the selected parts of path into out (size bytes).
// Both '/' and '\' separate folders. Returns out.
char* ndcore_path_part(const char* path, int mask, char* out, size_t size);
// ndcore_path_exists: 1 when path names an existing file or folder.
int ndcore_path_exists(const char* path);
// ndcore_make_dir: makes a folder (and missing parents); 0 or -1.
int ndcore_make_dir(const char* path);
// File operations on paths: 0 success, -1 failure (errno kept).
// ndcore_file_move replaces to as ndcore_file_replace does.
int ndcore_file_copy(const char* from, const char* to);
int ndcore_file_delete(const char* path);
int ndcore_file_move(const char* from, const char* to);

// ndcore_file_replace: the one durable replace of the system: renames from
// over to (atomically replacing an existing to) with from's data on the
// disk before the rename and the folder's new entry after it, so that after
// a power cut to holds either the old file or the whole new one, never an
// empty or cut file. Every file replaced through a temporary one comes
// here. rename_fn is the rename step (0, or -1 with errno set; null: the
// system's). 0, or the error number; when from's data cannot be written
// out (EIO, ENOSPC, EDQUOT) nothing is renamed. A file that cannot be
// opened to be synced (no read permission) is renamed all the same; a
// folder that cannot be synced after the rename changes nothing in the
// result, since the rename is done.
int ndcore_file_replace(const char* from, const char* to,
                        int (*rename_fn)(const char* from, const char* to));
// ND_SYNC: the sync steps of ndcore_file_replace: writes out path, a file
// (its data) or a folder (its entries). 0, or -1 with errno set. Tests
// replace it to see which syncs are made, in what order with the renames,
// or to make one fail; null puts the system's sync back. Returns the
// previous one.
using ND_SYNC = int (*)(const char* path);
ND_SYNC ndcore_set_sync(ND_SYNC sync_fn);
// ndcore_file_sync: writes out path (a file's data, or a folder's entries)
// through the same sync step, judged as ndcore_file_replace judges it: 0,
// or the error number when the data could not be written out (EIO, ENOSPC,
// EDQUOT); a file that cannot be opened to be synced counts as written.
int ndcore_file_sync(const char* path);

// ---------------------------------------------------------------------------
// File objects

enum { ND_READ = 0, ND_WRITE = 1, ND_APPEND = 2 }; // access
enum { ND_BINARY = 0, ND_TEXT = 1, ND_LINES = 2 }; // mode

struct ND_FILE;

// FILE_New: a file object for path (nothing is opened yet); null only when
// memory runs out or path is null.
ND_FILE* FILE_New(const char* path);
// FILE_TryOpen: opens the object's file. Write access creates or empties the
// file, append access creates or extends it. Text and line modes read CRLF
// and LF line ends alike and give LF. Returns 1 on success, else 0 with the
// reason in ndcore_file_error.
int FILE_TryOpen(ND_FILE* file, int access, int mode);
// ndcore_file_error: the last error of the object (an errno value), 0 none.
int ndcore_file_error(const ND_FILE* file);
const char* ndcore_file_path(const ND_FILE* file);
// ndcore_file_read: reads up to n bytes; returns the count read (short at
// the end of the file), or -1 on error.
long ndcore_file_read(ND_FILE* file, void* buffer, long n);
// ndcore_file_read_line: the next line without its line end, cut to
// size - 1 bytes (the rest of a long line is skipped). Returns the length
// of the line as stored, or -1 at the end of the file.
long ndcore_file_read_line(ND_FILE* file, char* buffer, long size);
long ndcore_file_next_line(ND_FILE* file, char* buffer, long size); // same
// ndcore_file_write / _write_block: writes n bytes; returns the count
// written (n on success), or -1. _write_string writes a terminated text.
long ndcore_file_write(ND_FILE* file, const void* buffer, long n);
long ndcore_file_write_block(ND_FILE* file, const void* buffer, long n);
long ndcore_file_write_string(ND_FILE* file, const char* text);
// ndcore_file_printf: formatted write; returns bytes written or -1.
long ndcore_file_printf(ND_FILE* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int ndcore_file_flush(ND_FILE* file);                  // 0 or -1
int ndcore_file_seek(ND_FILE* file, long long offset); // absolute; 0 or -1
long long ndcore_file_tell(ND_FILE* file);             // -1 when not open
long long ndcore_file_size(ND_FILE* file);             // -1 when unknown
int ndcore_file_rewind(ND_FILE* file);                 // 0 or -1
int ndcore_file_eof(ND_FILE* file);                    // 1 at the end
// ndcore_file_close: closes (flushing writes); 0, or -1 when a write failed.
int ndcore_file_close(ND_FILE* file);
// ndcore_file_free: closes when open and frees the object; null ignored.
void ndcore_file_free(ND_FILE* file);
// ndcore_fail_write_after: a test seam standing for a full disk under
// folder (a path prefix; null or "" for every file): after n more bytes
// written there through the file layer (file objects and the destination
// of ndcore_file_copy), every write there fails as on a full disk (ENOSPC),
// the bytes that still fit written first; so a file is left cut or empty
// as a full disk leaves it. A negative n, the start, switches it off.
void ndcore_fail_write_after(const char* folder, long long n);
// ndcore_fail_read_of: a test seam standing for a file that cannot be read
// (no read permission, which a process of root passes, or a bad disk):
// while it names path, opening path for reading through the file layer
// (file objects, and the source of ndcore_file_copy) fails with EACCES.
// null or "" switches it off.
void ndcore_fail_read_of(const char* path);

// ---------------------------------------------------------------------------
// Memory streams: a cursor over a block of bytes that reads and writes
// integers and doubles in a chosen byte order. A read past the end gives
// zero values and sets the stream's sticky failure flag; so a reader can
// take every field and test the flag once.

enum { ND_ORDER_BIG = 1, ND_ORDER_LITTLE = 2 };

struct ND_MEMSTREAM;

// ndcore_memstream_open: a cursor over size bytes at data (read, or write in
// place without growing). Null on memory failure.
ND_MEMSTREAM* ndcore_memstream_open(void* data, long long size, int order);
// ndcore_memstream_new: an empty stream that grows as it is written.
ND_MEMSTREAM* ndcore_memstream_new(int order);
void ndcore_memstream_close(ND_MEMSTREAM* ms);
void ndcore_memstream_set_order(ND_MEMSTREAM* ms, int order);
int ndcore_memstream_order(const ND_MEMSTREAM* ms);
long long ndcore_memstream_tell(const ND_MEMSTREAM* ms);
long long ndcore_memstream_size(const ND_MEMSTREAM* ms);
long long ndcore_memstream_left(const ND_MEMSTREAM* ms); // bytes after the cursor
// ndcore_memstream_seek: moves the cursor to offset (0..size); an offset
// outside sets the failure flag and leaves the cursor. Returns 1 or 0.
int ndcore_memstream_seek(ND_MEMSTREAM* ms, long long offset);
int ndcore_memstream_skip(ND_MEMSTREAM* ms, long long n);
int ndcore_memstream_failed(const ND_MEMSTREAM* ms); // 1 after any overrun
const unsigned char* ndcore_memstream_data(const ND_MEMSTREAM* ms);

// Readers return the value (0 when past the end).
uint8_t ndcore_ms_get_u8(ND_MEMSTREAM* ms);
int8_t ndcore_ms_get_i8(ND_MEMSTREAM* ms);
uint16_t ndcore_ms_get_u16(ND_MEMSTREAM* ms);
int16_t ndcore_ms_get_i16(ND_MEMSTREAM* ms);
uint32_t ndcore_ms_get_u32(ND_MEMSTREAM* ms);
int32_t ndcore_ms_get_i32(ND_MEMSTREAM* ms);
float ndcore_ms_get_f32(ND_MEMSTREAM* ms);
double ndcore_ms_get_f64(ND_MEMSTREAM* ms);
// ndcore_ms_get_bytes: copies n bytes as stored (zeros past the end).
int ndcore_ms_get_bytes(ND_MEMSTREAM* ms, void* out, long long n);
// ndcore_ms_get_text: a fixed field of n bytes into out (size bytes), always
// terminated within both n and size.
int ndcore_ms_get_text(ND_MEMSTREAM* ms, char* out, size_t size, long long n);

// Writers return 1, or 0 (and set the failure flag) when a fixed block is full.
int ndcore_ms_put_u8(ND_MEMSTREAM* ms, uint8_t v);
int ndcore_ms_put_u16(ND_MEMSTREAM* ms, uint16_t v);
int ndcore_ms_put_i16(ND_MEMSTREAM* ms, int16_t v);
int ndcore_ms_put_u32(ND_MEMSTREAM* ms, uint32_t v);
int ndcore_ms_put_i32(ND_MEMSTREAM* ms, int32_t v);
int ndcore_ms_put_f32(ND_MEMSTREAM* ms, float v);
int ndcore_ms_put_f64(ND_MEMSTREAM* ms, double v);
int ndcore_ms_put_bytes(ND_MEMSTREAM* ms, const void* data, long long n);
int ndcore_ms_put_zeros(ND_MEMSTREAM* ms, long long n);
// ndcore_ms_put_text: a fixed field of n bytes: the text cut to n - 1 bytes
// (on a character boundary), then zeros.
int ndcore_ms_put_text(ND_MEMSTREAM* ms, const char* text, long long n);

// ---------------------------------------------------------------------------
// Error-trap chain. Frames are linked at the head of one chain; a toolkit
// error raised while a frame is linked marks that frame as caught with its
// code. Nothing jumps: the code that linked the frame tests it.

struct ND_ERR_FRAME {
    ND_ERR_FRAME* prev;
    int caught; // 1 once an error reached this frame
    int code;   // the error's code
    const char* where;
};

// ndcore_err_chain: the address of the chain's head.
ND_ERR_FRAME** ndcore_err_chain();
void ndcore_err_link(ND_ERR_FRAME* frame, const char* where);
void ndcore_err_unlink(ND_ERR_FRAME* frame);
// ndcore_err_raise: marks the head frame caught with code; returns 1 when a
// frame took it, 0 when none is linked.
int ndcore_err_raise(int code);
void ndcore_err_caught(ND_ERR_FRAME* frame, int code);
void ndcore_err_end_catch(ND_ERR_FRAME* frame);
