// io_head.h - the image header: IMG_INFO, the record that describes one
// image (size, depth, pixel size, value range, processing history, source
// device and original size), and its block, type 1 of the image-information
// file ".tvi". Importers, image processing and acquisition fill the record
// and write it through io_write_inf; the image loader reads it back through
// io_read_inf. Both block functions are reached through the ".tvi"
// dispatch only.
#pragma once

#include <cstddef>
#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// IMG_INFO: one image's header, in memory.
struct IMG_INFO {
    int32_t height;          // rows
    int32_t width;           // pixels per row
    int32_t bytes;           // bytes per pixel, 1 or 2
    int32_t x_resolution;    // pixel width in mm = x_resolution x 10^x_scale (<= 5 digits)
    int32_t x_scale;         // power-of-ten exponent of the pixel width
    int32_t y_resolution;    // pixel height in mm = y_resolution x 10^y_scale
    int32_t y_scale;         // power-of-ten exponent of the pixel height
    int32_t min_value;       // smallest pixel value
    int32_t max_value;       // largest pixel value
    int32_t flags;           // IMG_FLAGS bits
    int32_t device;          // IMAGE_DEVICE of the source
    int32_t filter_type;     // filter code, carried unchanged
    int32_t DEV_Light;       // scanners (30, 31): brightness; others: exposure in ms (< 1 unknown)
    int32_t DEV_BoolOne;     // scanner light path: non-zero reflective, 0 transmissive
    int32_t DEV_BoolTwo;     // one-bit device attribute, carried unchanged
    int32_t DEV_Color;       // channel delivered: 0 Gray, 1 Red, 2 Green, 3 Blue
    int32_t DEV_Rotate;      // two-bit device attribute, carried unchanged
    int32_t DEV_DPI;         // two-bit device attribute, carried unchanged
    int32_t original_height; // height as first acquired or imported
    int32_t original_width;  // width as first acquired or imported
};

// IMG_FLAGS: the processing history of an image (bits of IMG_INFO.flags).
enum IMG_FLAGS : int32_t {
    IMG_MEDIAN_FILTERED = 0x1,
    IMG_INVERTED = 0x2,
    IMG_ROTATED = 0x4,
    IMG_FLIPPED = 0x8,
    IMG_EQUALIZED = 0x10,
    IMG_CROPPED = 0x20,
    IMG_HIST_EQUALIZED = 0x40,
    IMG_DECIMATED = 0x80,
    IMG_BORDERED = 0x100,
    IMG_AUTO_CALIBRATED = 0x4000,
    IMG_BINARY_FILTERED = 0x8000,
    IMG_AVERAGED_2X2 = 0x10000,
    IMG_AVERAGED_4X4 = 0x20000,
    IMG_SUMMED_2X2 = 0x40000,
    IMG_SUMMED_4X4 = 0x80000,
    IMG_COMPOSITE = 0x100000, // NSF average or maximum image, strip composite; no label
};

// IMAGE_DEVICE: the source codes this subsystem interprets; every other
// code comes from acquisition and is carried unchanged.
enum IMAGE_DEVICE : int32_t {
    IDEV_TIFF = 6,     // imported from a TIFF file
    IDEV_CAMERA16 = 7, // 16-bit camera: shown by the high byte
    IDEV_CAMERA16_B = 20,
    IDEV_JPEG = 23,    // imported from a JPEG file
    IDEV_SCANNER = 30, // scanner: DEV_Light is a brightness
    IDEV_SCANNER_B = 31,
    IDEV_BMP = 35, // imported from a BMP file
};

// IO_HEAD_SIZE: bytes of the type-1 block.
constexpr long IO_HEAD_SIZE = 60;

// io_wr_img_head: writes item's IMG_INFO as a 60-byte block at the file's
// position and sets the token's version 0 and record_count 1. IO_OK;
// IO_OK with nothing written when the item holds no record; IO_NO_MEMORY
// when item is null or no buffer can be had; IO_WRITE_FAILED on a short
// write.
int io_wr_img_head(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);

// io_rd_img_head: reads the block of token (big-endian when swap is 1) into
// a new IMG_INFO in item->analysis_ptr (kx_alloc_msg; the caller's). The
// block may end exactly 24 bytes short in the file: flags to
// original_width then read as 0. An original size of 0 reads as the image
// size. IO_OK; IO_NO_MEMORY; IO_SHORT_READ when the file holds neither the
// whole block nor all but 24 bytes of it, or the block is shorter than 60
// bytes; IO_MISSING for a null argument.
int io_rd_img_head(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);

// io_img_head_device_word / io_img_head_unpack_device: the bit-packed
// device word of the block (DEV_Light in bits 1..22, plus 100 for
// scanners; DEV_BoolOne 23, DEV_BoolTwo 24, DEV_Color 25..27, DEV_Rotate
// 28..29, DEV_DPI 30..31) from and into a record whose device is set.
uint32_t io_img_head_device_word(const IMG_INFO* info);
void io_img_head_unpack_device(uint32_t word, IMG_INFO* info);

// io_img_head_processed: 1 when flags hold any processing bit (every
// labelled bit except IMG_AUTO_CALIBRATED), else 0.
int io_img_head_processed(int32_t flags);

// io_img_flag_label: the report label of one flag bit ("Median Filtered"
// ...), or null for a bit without one.
const char* io_img_flag_label(int32_t bit);

// io_img_head_processing: the labels of the processing bits set in flags,
// in the order of the information report, separated by ", ", into out
// (size bytes; cut when it does not fit). Returns out ("" when none).
char* io_img_head_processing(int32_t flags, char* out, size_t size);
