// io_head.cpp - the image header block (type 1 of ".tvi").
//
// The block is 60 bytes, fifteen 32-bit words in the file's byte order
// (written little-endian; an "MM" file is read swapped word by word):
//
//   offset  field
//    0      height
//    4      width
//    8      bytes
//   12      x_resolution
//   16      x_scale
//   20      y_resolution
//   24      y_scale
//   28      min_value
//   32      max_value
//   36      flags
//   40      device
//   44      filter_type
//   48      device word (bit-packed, see io_img_head_device_word)
//   52      original_height (0: same as height)
//   56      original_width  (0: same as width)
//
// Files of older versions may end this block 24 bytes early (after
// max_value); the missing words read as 0. The token carries version 0 and
// record_count 1.

#include "imagefiles/io_head.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

namespace {

// DEV_Light of a scanner is stored with this offset, so that the usual
// negative brightness settings fit the unsigned field.
constexpr int32_t SCANNER_LIGHT_OFFSET = 100;
// Values 0 to 4194303 survive the round trip, so with the offset of 100 a scanner's DEV_Light can
// run from -100 to 4194203.
constexpr uint32_t LIGHT_MASK = 0x3FFFFF; // 22 bits

// Packing and unpacking both ask this, so the offset added on writing is the one taken off on
// reading.
int is_scanner(int32_t device) {
    return device == IDEV_SCANNER || device == IDEV_SCANNER_B;
}

// Each bit field must hold a single flag: io_img_flag_label compares it for equality, while
// io_img_head_processing tests it as a mask.
struct FlagLabel {
    int32_t bit;
    const char* label;
};
// In the order the information report lists them.
const FlagLabel s_labels[] = {
    {IMG_MEDIAN_FILTERED, "Median Filtered"},
    {IMG_HIST_EQUALIZED, "Histogram-Equalized"},
    {IMG_DECIMATED, "Decimated"},
    {IMG_BORDERED, "Bordered"},
    {IMG_INVERTED, "Inverted"},
    {IMG_ROTATED, "Rotated"},
    {IMG_FLIPPED, "Flipped"},
    {IMG_BINARY_FILTERED, "Binary Filtered"},
    {IMG_AVERAGED_2X2, "2x2 Pixels Averaged"},
    {IMG_AVERAGED_4X4, "4x4 Pixels Averaged"},
    {IMG_SUMMED_2X2, "2x2 Pixels Summed"},
    {IMG_SUMMED_4X4, "4x4 Pixels Summed"},
    {IMG_EQUALIZED, "Equalized"},
    {IMG_CROPPED, "Cropped"},
    {IMG_AUTO_CALIBRATED, "Auto-calibrated"},
};
// Every labelled bit but auto-calibration tells that the pixels were changed.
constexpr int32_t PROCESSING_BITS =
    IMG_MEDIAN_FILTERED | IMG_INVERTED | IMG_ROTATED | IMG_FLIPPED | IMG_EQUALIZED | IMG_CROPPED |
    IMG_HIST_EQUALIZED | IMG_DECIMATED | IMG_BORDERED | IMG_BINARY_FILTERED | IMG_AVERAGED_2X2 |
    IMG_AVERAGED_4X4 | IMG_SUMMED_2X2 | IMG_SUMMED_4X4;

} // namespace

// Each field is cut to its width before it is shifted, so an oversized value loses its high bits
// instead of spilling into its neighbour. Bit 0 stays 0. A scanner with DEV_Light -20 and
// DEV_Color 2 stores 80 << 1 = 0xA0 and 2 << 25 = 0x4000000, together 0x40000A0.
uint32_t io_img_head_device_word(const IMG_INFO* info) {
    // The sum is made in 64 bits because adding 100 to a DEV_Light near INT32_MAX would overflow
    // an int32_t.
    int64_t light =
        (int64_t)info->DEV_Light + (is_scanner(info->device) ? SCANNER_LIGHT_OFFSET : 0);
    uint32_t word = 0;
    word |= ((uint32_t)light & LIGHT_MASK) << 1;
    // the two flags are truths: any non-zero value is stored as 1
    word |= (uint32_t)(info->DEV_BoolOne != 0) << 23;
    word |= (uint32_t)(info->DEV_BoolTwo != 0) << 24;
    // Only the low three bits are kept: a colour of 9 would be stored as 1.
    word |= ((uint32_t)info->DEV_Color & 0x7) << 25;
    word |= ((uint32_t)info->DEV_Rotate & 0x3) << 28;
    word |= ((uint32_t)info->DEV_DPI & 0x3) << 30;
    return word;
}

void io_img_head_unpack_device(uint32_t word, IMG_INFO* info) {
    // The field is read without a sign, so a negative DEV_Light of a device that is no scanner
    // does not come back: -1 is stored as 0x3FFFFF and reads as 4194303.
    info->DEV_Light = (int32_t)((word >> 1) & LIGHT_MASK);
    // Needs info->device from the same block; a stored 80 becomes -20 again.
    if (is_scanner(info->device)) info->DEV_Light -= SCANNER_LIGHT_OFFSET;
    info->DEV_BoolOne = (int32_t)((word >> 23) & 0x1);
    info->DEV_BoolTwo = (int32_t)((word >> 24) & 0x1);
    info->DEV_Color = (int32_t)((word >> 25) & 0x7);
    info->DEV_Rotate = (int32_t)((word >> 28) & 0x3);
    info->DEV_DPI = (int32_t)((word >> 30) & 0x3);
}

int io_wr_img_head(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_img_head", SLOG_ENTRY, "item %p token %p", (void*)item, (void*)token);
    if (!item) {
        SLOG("io_wr_img_head", SLOG_EXIT, "item == NULL, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    // The token is optional, and is filled before the record is looked for, so it is set even when
    // nothing is written.
    if (token) {
        token->version = 0;
        token->record_count = 1;
    }
    const IMG_INFO* info = (const IMG_INFO*)item->analysis_ptr;
    if (!info) {
        SLOG("io_wr_img_head", SLOG_EXIT, "no record, nothing written, 0");
        return IO_OK;
    }
    unsigned char buffer[IO_HEAD_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(buffer, sizeof buffer, ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_img_head", SLOG_EXIT, "no stream, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    // This order is the file format and must match the list in io_rd_img_head. Twelve words, the
    // device word and the two original sizes fill the 60-byte buffer exactly.
    const int32_t words[12] = {info->height,       info->width,     info->bytes,
                               info->x_resolution, info->x_scale,   info->y_resolution,
                               info->y_scale,      info->min_value, info->max_value,
                               info->flags,        info->device,    info->filter_type};
    for (int32_t w : words)
        ndcore_ms_put_i32(ms, w);
    ndcore_ms_put_u32(ms, io_img_head_device_word(info));
    ndcore_ms_put_i32(ms, info->original_height);
    ndcore_ms_put_i32(ms, info->original_width);
    // The result is kept until the stream is closed, so a failed write releases it too.
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_img_head", SLOG_EXIT, "%dx%d device %d, %d", info->width, info->height,
         info->device, r);
    return r;
}

int io_rd_img_head(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_img_head", SLOG_ENTRY, "item %p token %p swap %d", (void*)item, (void*)token, swap);
    if (!file || !item || !token) {
        SLOG("io_rd_img_head", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    // Fifteen words are read below, so the token must declare at least 60 bytes, even for an old
    // file that ends early. A longer block is accepted and its extra bytes are ignored.
    if (token->analysis_length < IO_HEAD_SIZE) {
        SLOG("io_rd_img_head", SLOG_EXIT, "block of %u bytes, %d", token->analysis_length,
             (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    unsigned char* buffer = nullptr;
    int r = io_read_block(file, token, 1, &buffer);
    if (r != IO_OK) {
        SLOG("io_rd_img_head", SLOG_EXIT, "block not read, %d", r);
        return r;
    }
    IMG_INFO* info = (IMG_INFO*)kx_alloc_msg(sizeof(IMG_INFO));
    ND_MEMSTREAM* ms =
        info ? ndcore_memstream_open(buffer, token->analysis_length, io_ms_order(swap)) : nullptr;
    // One test covers both failures, since no stream is opened without a record.
    if (!ms) {
        kx_free(info);
        kx_huge_free_msg(buffer);
        SLOG("io_rd_img_head", SLOG_EXIT, "out of memory, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    int32_t* words[12] = {&info->height,       &info->width,     &info->bytes,
                          &info->x_resolution, &info->x_scale,   &info->y_resolution,
                          &info->y_scale,      &info->min_value, &info->max_value,
                          &info->flags,        &info->device,    &info->filter_type};
    // device is the eleventh word, so it is set before io_img_head_unpack_device needs it to
    // decide on the scanner offset.
    for (int32_t* w : words)
        *w = ndcore_ms_get_i32(ms);
    io_img_head_unpack_device(ndcore_ms_get_u32(ms), info);
    info->original_height = ndcore_ms_get_i32(ms);
    info->original_width = ndcore_ms_get_i32(ms);
    ndcore_memstream_close(ms);
    kx_huge_free_msg(buffer);
    // Filling in the size here lets later steps change height and width alone: io_imgproc_crop
    // copies the record, and a 0 left standing would then come to mean the cropped size.
    if (info->original_height == 0) info->original_height = info->height;
    if (info->original_width == 0) info->original_width = info->width;
    // The item is touched only now, so every failure above leaves its pointer as it was.
    item->analysis_ptr = info;
    SLOG("io_rd_img_head", SLOG_EXIT, "%dx%d bytes %d device %d, 0", info->width, info->height,
         info->bytes, info->device);
    return IO_OK;
}

// Flags 0x4000 (auto-calibrated alone) give 0, 0x4020 (cropped as well) gives 1.
int io_img_head_processed(int32_t flags) {
    return (flags & PROCESSING_BITS) != 0;
}

const char* io_img_flag_label(int32_t bit) {
    // The match is exact: 0x3 finds nothing although both of its bits have labels. The text
    // returned is static and not to be freed.
    for (const FlagLabel& f : s_labels)
        if (f.bit == bit) return f.label;
    return nullptr;
}

// Flags 0x21 give "Median Filtered, Cropped".
char* io_img_head_processing(int32_t flags, char* out, size_t size) {
    if (!out || size == 0) return out;
    out[0] = 0;
    size_t used = 0;
    for (const FlagLabel& f : s_labels) {
        // The first test drops auto-calibration, which is in the table but is no processing step.
        if (!(f.bit & PROCESSING_BITS) || !(flags & f.bit)) continue;
        // used is both the write position and the sign that a label came before, which calls for
        // the separator.
        int n = ndcore_sprintf(out + used, size - used, "%s%s", used ? ", " : "", f.label);
        used += (size_t)n;
        // Going on only while used + 1 < size keeps size - used from wrapping below zero in the
        // next call. With size 16, "Median Filtered" brings used to 15 and the loop ends.
        if (used + 1 >= size) break;
    }
    return out;
}
