// td_img.h - the image line cache through which the 2-D spot, colony,
// embryo and strip finders read the pixels of the current image, and the
// small profile readers of the embryo and strip finders.
//
// IMG_CACHE holds the image in buffers of whole lines of at most 4 MiB
// each. A buffer is read from the native image file only when one of its
// lines is asked for; uses of lines are counted, and a buffer whose lines
// are all given back is freed again once more than two are loaded. Buffer
// 0 stays loaded for the cache's life. One cache belongs to the current
// image (the information record's `img_cache`). GUI thread only.
//
// A pointer from tdi_get_line stays valid while its use is counted, and
// for buffer 0 until the cache is destroyed; after tdi_release_all only
// buffer 0's lines stay valid.
#pragma once

#include "imagefiles/io_head.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

// TDI_BUFFER_BYTES: the largest buffer, bytes.
constexpr int32_t TDI_BUFFER_BYTES = 4194304;

// IMG_CACHE_LINE: a node of a buffer's line-use list; one per line in use,
// appended in the order of first use. Each line has its node in the cache's
// store, made with the cache, so a use costs no allocation.
struct IMG_CACHE_LINE {
    int32_t line;      // image line
    int32_t use_count; // uses counted and not yet given back
    IMG_CACHE_LINE* next;
    IMG_CACHE_LINE* prev; // towards the head; null for the head
};

// IMG_CACHE_BUF: one buffer's state.
struct IMG_CACHE_BUF {
    int32_t first_line;   // first image line of the buffer
    int32_t bytes;        // lines x bytes_per_line
    int32_t lines;        // lines of the buffer
    int32_t use_count;    // uses of its lines counted and not yet given back
    int32_t loaded;       // 1 while the pixels are present
    IMG_CACHE_LINE* tail; // last node of the line-use list
    IMG_CACHE_LINE* head; // first node of the line-use list
};

// IMG_CACHE: the cache of one image.
struct IMG_CACHE {
    char* img_path;              // owned copy of the native image's path; null for the
                                 // in-memory image
    IMG_INFO img_info;           // copy of the image header taken at tdi_init
    int32_t bytes_per_line;      // width x bytes per pixel
    int32_t lines_per_buffer;    // lines of every buffer but the last
    int32_t num_buffers;         //
    unsigned char** image_data;  // pixel rows of each loaded buffer, null while not loaded
    ND_IMAGE* images;            // toolkit image owning each loaded buffer's pixels (file
                                 // image only)
    IMG_CACHE_BUF** buf_info;    // per-buffer state
    int32_t raw;                 // 1 file image read from img_path; 0 the acquired in-memory image
    int32_t num_loaded;          // buffers loaded now
    IMG_CACHE_LINE** line_nodes; // per image line: its node in its buffer's list, null
                                 // while the line has no use
    IMG_CACHE_LINE* node_store;  // per image line, the node linked while it is in use
};

// TDI_STATUS: results of the cache operations.
enum TDI_STATUS {
    TDI_OK = 1,
    TDI_NOT_IN_USE = 2, // the line has no use counted
    TDI_NO_MEMORY = 3,
    TDI_READ_FAILED = -5, // a buffer cannot be read, or the image does not agree with its header
};

// tdi_plan_lines: the buffer plan of an image of height lines of
// bytes_per_line bytes: lines per buffer = max(1, min(TDI_BUFFER_BYTES div
// bytes_per_line, height)) and the number of buffers to hold height lines,
// the last buffer taking what remains. 1; 0 with both outputs 0 for a
// non-positive height or bytes_per_line.
int tdi_plan_lines(int height, int bytes_per_line, int* lines_per_buffer, int* num_buffers);

// tdi_init: a new cache in *out over the native image at path (a file
// image), or over the acquisition's in-memory image when path is null or
// empty, with the size and bytes per pixel of info; buffer 0 is loaded.
// TDI_OK; TDI_NO_MEMORY; TDI_READ_FAILED when info gives a size that is
// not positive or a depth other than 1 or 2, when buffer 0 cannot be read,
// or when the file's header (or the in-memory image) does not agree with
// info. On every failure nothing is left: *out is null.
int tdi_init(IMG_CACHE** out, const char* path, const IMG_INFO* info);

// tdi_init_cache_buffer: loads buffer index of cache: a file image reads
// the buffer's lines from the file into a new toolkit image, after checking
// that the file's width, height and bits agree with the cache; the
// in-memory image takes its rows. TDI_OK or TDI_READ_FAILED.
int tdi_init_cache_buffer(int index, IMG_CACHE* cache);

// tdi_get_line: the address of the pixel at (column, line), its buffer
// loaded when needed, and one more use of the line counted (also for a
// line already in use). Null for a null cache, a line or column outside
// the image, or a buffer that cannot be loaded.
unsigned char* tdi_get_line(IMG_CACHE* cache, int line, int column);

// tdi_release_line: gives back one use of line: TDI_OK; TDI_NOT_IN_USE with
// nothing changed when the line has no use counted. A line whose count
// reaches 0 leaves its list; a buffer whose count reaches 0 lets the idle
// rule run: while more than two buffers are loaded, the loaded buffer of
// lowest index from 1 on with no use is freed (not necessarily this one).
int tdi_release_line(IMG_CACHE* cache, int line);

// tdi_release_all: frees every buffer but buffer 0 and empties every
// line-use list, buffer 0's included. TDI_OK (also for a null cache).
int tdi_release_all(IMG_CACHE* cache);

// tdi_destroy: frees the cache with everything it owns (lists, buffer
// records, the pixels of every loaded buffer of a file image, arrays,
// path) and sets *cache to null. A null pointer or cache is ignored.
void tdi_destroy(IMG_CACHE** cache);

// Profile readers. Each refuses an image of other than 1 byte per pixel
// (traced, giving 0 or no values) and clips what it reads to the image;
// the lines it reads stay in use until tdi_release_all.

// tdi_fish_background: the background level around (x, y): with
// h = radius * 3 / 5, the most frequent pixel value (the lowest of equally
// frequent ones) of rows y - h .. y + h - 1 and columns x - h .. x + h - 1
// inside the image; 0 when none lies inside.
int tdi_fish_background(const IMG_INFO* info, IMG_CACHE* cache, int x, int y, int radius);

// tdi_das_rectangle: over the pixels of lines first..last and columns
// start..end (all included, clipped to the image): N pixels, A above
// background with sum S, A20 above background + 20, B at or below
// background. Returns S / A rounded (0 when A is 0) with *flag = 1 when
// A20 / N > 0.8, else 0 when B / N > 0.05, else 1. N = 0: result 0, flag 0.
int tdi_das_rectangle(IMG_CACHE* cache, int bytes_per_pixel, int start, int end, int first,
                      int last, int background, int* flag);

// tdi_das_rightedge: the right edge column of a strip: along line
// P + original_height / 2 (P the strip's top pad) from column
// original_width - 2 (at most the last column) leftwards, the first column
// that is 2 or whose pixel is 219 or less. 2 when the line cannot be read.
int tdi_das_rightedge(const IMG_INFO* info, IMG_CACHE* cache);

// tdi_das_slices: for each line from P + 2 to P + original_height - 2 in
// turn, while it can be read and fewer than capacity values were taken,
// the pixel at column left into left_values and at column right into
// right_values. Returns the number of values in each array; 0 when a
// column lies outside the image.
int tdi_das_slices(const IMG_INFO* info, IMG_CACHE* cache, int left, int32_t* left_values,
                   int right, int32_t* right_values, int capacity);

// tdi_das_horizontal: the info->width pixels of line into values (at most
// the image's width; values must hold info->width entries). 1; 0 when the
// line cannot be read. a and b are only traced.
int tdi_das_horizontal(const IMG_INFO* info, IMG_CACHE* cache, int line, int a, int b,
                       int32_t* values);
