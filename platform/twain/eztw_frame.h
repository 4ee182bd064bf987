// eztw_frame.h - the assembly of a device's frames into a bitmap (the
// layout of eztw.h): the transfer hands over each frame's parameters and
// its data in the pieces the device sent, and gets the bitmap back at the
// end. Kept apart from the device calls so that it can be fuzzed and timed
// without a device.
//
// What is taken: grey frames of 8 or 16 bits a sample, colour frames with
// the three samples of a pixel together (one frame) or each colour in a
// frame of its own (three frames, any order, made chunky here). Of every
// line of bytes_per_line bytes the first pixels_per_line pixels are kept.
// 16-bit samples arrive in the host's byte order and are stored
// little-endian. The height may be unknown until the end (lines -1).
// Refused: 1-bit and other depths, compressed and unknown frame kinds,
// sides above 32,767, lines shorter than their pixels, and data that does
// not fit the parameters. Nothing from the device is trusted: every count
// is checked before memory is used.
#pragma once

#include "platform/win/win_global.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// EZTW_FRAME_FORMAT: the kinds of frame, numbered as the scanner library
// numbers them.
enum EZTW_FRAME_FORMAT {
    EZTW_FRAME_GRAY = 0,
    EZTW_FRAME_RGB = 1,
    EZTW_FRAME_RED = 2,
    EZTW_FRAME_GREEN = 3,
    EZTW_FRAME_BLUE = 4,
};

// EZTW_FRAME_PARAMS: one frame as the device describes it.
struct EZTW_FRAME_PARAMS {
    int format;              // EZTW_FRAME_FORMAT
    int last_frame;          // non-zero on the image's last frame
    int32_t bytes_per_line;  // bytes of one line as sent
    int32_t pixels_per_line; // pixels of the line that belong to the image
    int32_t lines;           // lines of the frame; negative when not known yet
    int32_t depth;           // bits per sample
};

enum { EZTW_MAX_SIDE = 32767 };

// EZTW_ASSEMBLY: an image being assembled. Zero-initialise (= {}), then
// eztw_asm_frame for each frame, eztw_asm_data for its data, eztw_asm_frame_end
// at its end; eztw_asm_finish takes the bitmap; eztw_asm_free always.
struct EZTW_ASSEMBLY {
    int channels;    // 1 grey, 3 colour; 0 before the first frame
    int bytes;       // bytes per sample, 1 or 2
    int32_t width;   // pixels per row
    int32_t height;  // rows, or -1 while unknown
    size_t stride;   // bytes of a bitmap row
    size_t offset;   // bytes before the first row (header and palette)
    size_t capacity; // rows the block has room for
    WIN_HGLOBAL dib; // the bitmap being filled
    int frames;      // frames begun
    int planes_done; // bit per colour frame received (1 red, 2 green, 4 blue)
    int in_frame;    // a frame is open
    int done;        // the image is complete
    int failed;      // a call failed: the image is lost
    // the open frame
    int format;                   // its EZTW_FRAME_FORMAT
    size_t line_bytes;            // bytes_per_line
    int32_t row;                  // lines completed
    std::vector<uint8_t> partial; // the line begun in the last piece
    size_t partial_len;           // bytes of it received
    char reason[160];             // why the last call failed
};

// eztw_asm_frame: begins a frame. 1, or 0 with the reason kept (a frame
// that cannot be taken or does not match the image's earlier frames).
int eztw_asm_frame(EZTW_ASSEMBLY* a, const EZTW_FRAME_PARAMS* p);
// eztw_asm_data: n more bytes of the open frame. 1, or 0 with the reason
// (more lines than the frame has, more rows than a bitmap takes, no
// memory).
int eztw_asm_data(EZTW_ASSEMBLY* a, const uint8_t* data, size_t n);
// eztw_asm_frame_end: the device ended the frame. 1, or 0 with the reason
// when it sent fewer lines than it announced, or a frame of unknown height
// ended with none or with another height than the image's.
int eztw_asm_frame_end(EZTW_ASSEMBLY* a, int last_frame);
// eztw_asm_finish: the bitmap of a complete image with x_ppm and y_ppm
// pixels per metre, handed to the caller; null with the reason when the
// image is not complete, any call failed or memory runs out.
WIN_HGLOBAL eztw_asm_finish(EZTW_ASSEMBLY* a, int32_t x_ppm, int32_t y_ppm);
// eztw_asm_free: frees what the assembly holds (not a finished bitmap).
void eztw_asm_free(EZTW_ASSEMBLY* a);
