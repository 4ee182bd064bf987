// io_lane.cpp - the lane block (types 17, 32, 52) and the band block
// (types 16, 31, 51), with the bit-order conversions of big-endian files.
//
// int32 and IEEE doubles, little-endian as written (an "MM" file is read
// swapped); texts as stored; the flag words are kept as stored and, in a
// big-endian file, converted bit by bit (below).
//
// Lane block = LANE_HDR (eight int32: repeat_length, version_number
// (written 5), num_lanes, allele_size, num_tiers, f, dna_res_3, dna_res_4)
// + num_lanes lane records. A version 5 record:
//
//    0  22  lane_name                 62   4  f, as stored; bit 1 written 0
//   22   4  lane_number               66   4  max_detect
//   26   4  num_base_ptrs             70   4  pct_threshold
//   30   4  left_width                74   4  not_reported
//   34   4  right_width               78   4  num_alleles
//   38   4  max_angle                 82   4  tier_num
//   42   4  bckgrnd_type              86   8  norm_ii
//   46   4  min_top_band_thick        94   4  int_method
//   50   4  min_bot_band_thick
//   54   4  band_threshold
//   58   4  num_center_points
//
// then num_base_ptrs baseline points (x, y), num_center_points centre
// points (x, y), num_data_values and the profile values, num_lane_chars,
// num_labeled_chars and num_lane_chars characteristics of 42 bytes.
//
// Older records, by the header's version_number v:
//   4   after num_lane_chars there is no num_labeled_chars; when
//       num_lane_chars is above 0, exactly ten older characteristics of 20
//       bytes follow, whatever the count.
//   3   as 4 without lane_number: it is the number that begins lane_name.
//   2-  as 3 without any characteristic part; version 2 exactly has 21
//       unused bytes after num_alleles and 4 after tier_num.
//
// Band block = SPOT_HDR (192 bytes, io_spot.h; version written 4) + nrec
// band records of 400 bytes (version 3 and below: 396, without number).
// In the header's hdr_bits, bit 3 (value 8, SPOT_HDR_NORM_TYPED) says that
// norm_band_ii is a quantity typed as a band's name; 0 in older files.
//
//    0   4  number                    59   8  value
//    4   8  ii                        67   8  value2
//   12   8  ii2                       75   8  sig_dv, back_dv
//   20   8  flags, flags2 as stored;  83  21  name
//           flags2 bit 2 written 0   104   8  num_faint, num_back
//   28   8  area                     112 144  bnd_x[36]
//   36  16  x, y, height, width      256 144  bnd_y[36]
//   52   3  band_fw, left_ext, right_ext
//   55   4  marked_word
//
// Big-endian builds stored bit-fields from the most significant bit of
// each byte; here they start at the least significant. So a stored
// bit-field word is converted by reversing the bits of each byte, after
// mirroring every field wider than one bit so that its value survives the
// reversal. The stored bytes are not swapped.

#include "imagefiles/io_lane.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_field.h"
#include "imagefiles/io_spot.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>

namespace {

constexpr long long POINT_SIZE = 8;

uint32_t le_word(const uint8_t* b) {
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}
void put_le_word(uint8_t* b, uint32_t w) {
    for (int i = 0; i < 4; i++)
        b[i] = (uint8_t)(w >> (8 * i));
}

// mirror: reverses the order of the width bits of the field at bit pos.
uint32_t mirror(uint32_t word, int pos, int width) {
    uint32_t field = (word >> pos) & ((1u << width) - 1);
    uint32_t turned = 0;
    for (int i = 0; i < width; i++)
        if (field & (1u << i)) turned |= 1u << (width - 1 - i);
    return (word & ~(((1u << width) - 1) << pos)) | turned << pos;
}

void reverse_bytes(uint8_t* bytes, int n) {
    for (int i = 0; i < n; i++)
        io_reverse_bits(&bytes[i]);
}

// --- lanes ------------------------------------------------------------------

// lane_fixed_size: bytes of the fixed part of a lane record of version v.
long long lane_fixed_size(int v) {
    return IO_LANE_FIXED_SIZE - (v < 4 ? 4 : 0) + (v == 2 ? 25 : 0);
}

// name_number: the decimal number that begins name (leading blanks and a
// sign allowed; 0 when there is no digit), held to the int32 range.
int32_t name_number(const char* name) {
    const char* p = name;
    while (*p == ' ' || *p == '\t')
        p++;
    int sign = 1;
    if (*p == '-' || *p == '+') sign = *p++ == '-' ? -1 : 1;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
    v *= sign;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

// get_lane: one lane record of version v into lane (made by ln_make_lane).
int get_lane(ND_MEMSTREAM* ms, int v, int swap, LANE* lane) {
    if (!io_fits(ms, 1, lane_fixed_size(v))) return IO_SHORT_READ;
    ndcore_ms_get_text(ms, lane->lane_name, sizeof lane->lane_name, sizeof lane->lane_name);
    lane->lane_number = v >= 4 ? ndcore_ms_get_i32(ms) : name_number(lane->lane_name);
    lane->num_base_ptrs = ndcore_ms_get_i32(ms);
    lane->left_width = ndcore_ms_get_i32(ms);
    lane->right_width = ndcore_ms_get_i32(ms);
    lane->max_angle = ndcore_ms_get_i32(ms);
    lane->bckgrnd_type = ndcore_ms_get_i32(ms);
    lane->min_top_band_thick = ndcore_ms_get_i32(ms);
    lane->min_bot_band_thick = ndcore_ms_get_i32(ms);
    lane->band_threshold = ndcore_ms_get_i32(ms);
    lane->num_center_points = ndcore_ms_get_i32(ms);
    uint8_t f[4];
    ndcore_ms_get_bytes(ms, f, 4);
    if (swap) io_swap_lane_flags(f);
    lane->f = le_word(f);
    lane->max_detect = ndcore_ms_get_i32(ms);
    lane->pct_threshold = ndcore_ms_get_i32(ms);
    lane->not_reported = ndcore_ms_get_i32(ms);
    lane->num_alleles = ndcore_ms_get_i32(ms);
    if (v == 2) ndcore_memstream_skip(ms, 21);
    lane->tier_num = ndcore_ms_get_i32(ms);
    if (v == 2) ndcore_memstream_skip(ms, 4);
    lane->norm_ii = ndcore_ms_get_f64(ms);
    lane->int_method = ndcore_ms_get_i32(ms);

    // baseline points, as nodes after the baseline list's head
    if (!io_fits(ms, lane->num_base_ptrs, POINT_SIZE)) return IO_SHORT_READ;
    FEATURE* tail = lane->base_ptrs;
    for (int32_t i = 0; i < lane->num_base_ptrs; i++) {
        FEATURE* node = ln_make_node();
        if (!node) return IO_NO_MEMORY;
        node->feat.x = ndcore_ms_get_i32(ms);
        node->feat.y = ndcore_ms_get_i32(ms);
        tail->next = node;
        tail = node;
    }
    if (!io_fits(ms, lane->num_center_points, POINT_SIZE)) return IO_SHORT_READ;
    if (lane->num_center_points > 0) {
        lane->center_coords =
            (LN_POINT*)kx_alloc_msg((long)lane->num_center_points * (long)sizeof(LN_POINT));
        if (!lane->center_coords) return IO_NO_MEMORY;
        for (int32_t i = 0; i < lane->num_center_points; i++) {
            lane->center_coords[i].x = ndcore_ms_get_i32(ms);
            lane->center_coords[i].y = ndcore_ms_get_i32(ms);
        }
    }
    if (!io_fits(ms, 1, 4)) return IO_SHORT_READ;
    lane->num_data_values = ndcore_ms_get_i32(ms);
    if (!io_fits(ms, lane->num_data_values, 4)) return IO_SHORT_READ;
    if (lane->num_data_values > 0) {
        lane->data_values =
            (int32_t*)kx_alloc_msg((long)lane->num_data_values * (long)sizeof(int32_t));
        if (!lane->data_values) return IO_NO_MEMORY;
        for (int32_t i = 0; i < lane->num_data_values; i++)
            lane->data_values[i] = ndcore_ms_get_i32(ms);
    }
    if (v < 3) return IO_OK;

    if (!io_fits(ms, v >= 5 ? 2 : 1, 4)) return IO_SHORT_READ;
    lane->num_lane_chars = ndcore_ms_get_i32(ms);
    if (v >= 5) {
        lane->num_labeled_chars = ndcore_ms_get_i32(ms);
        int32_t n = lane->num_lane_chars;
        if (n < 1) return IO_OK;
        if (!io_fits(ms, n, IO_SP_CHAR_SIZE)) return IO_SHORT_READ;
        lane->lane_chars = (SP_CHAR**)kx_alloc_msg((long)n * (long)sizeof(SP_CHAR*));
        if (!lane->lane_chars) return IO_NO_MEMORY;
        for (int32_t i = 0; i < n; i++) {
            lane->lane_chars[i] = (SP_CHAR*)kx_alloc_msg(sizeof(SP_CHAR));
            if (!lane->lane_chars[i]) return IO_NO_MEMORY;
            io_get_sp_char(ms, lane->lane_chars[i]);
        }
        return IO_OK;
    }
    if (lane->num_lane_chars < 1) return IO_OK;
    if (!io_fits(ms, IO_OLD_LANE_CHARS, IO_OLD_LANE_CHAR_SIZE)) return IO_SHORT_READ;
    for (char*& text : lane->old_lane_chars) {
        text = (char*)kx_alloc_msg(IO_OLD_LANE_CHAR_SIZE + 1);
        if (!text) return IO_NO_MEMORY;
        ndcore_ms_get_bytes(ms, text, IO_OLD_LANE_CHAR_SIZE);
    }
    return IO_OK;
}

int has_old_chars(const LANE* lane) {
    for (const char* text : lane->old_lane_chars)
        if (text) return 1;
    return 0;
}

void put_lane(ND_MEMSTREAM* ms, LANE* lane) {
    int32_t bases = 0;
    for (const FEATURE* n = lane->base_ptrs ? lane->base_ptrs->next : nullptr; n; n = n->next)
        bases++;
    lane->num_base_ptrs = bases;
    if (!lane->data_values) lane->num_data_values = 0;
    int32_t centres =
        lane->center_coords && lane->num_center_points > 0 ? lane->num_center_points : 0;
    int32_t values = lane->num_data_values > 0 ? lane->num_data_values : 0;

    ndcore_ms_put_text(ms, lane->lane_name, sizeof lane->lane_name);
    ndcore_ms_put_i32(ms, lane->lane_number);
    ndcore_ms_put_i32(ms, bases);
    ndcore_ms_put_i32(ms, lane->left_width);
    ndcore_ms_put_i32(ms, lane->right_width);
    ndcore_ms_put_i32(ms, lane->max_angle);
    ndcore_ms_put_i32(ms, lane->bckgrnd_type);
    ndcore_ms_put_i32(ms, lane->min_top_band_thick);
    ndcore_ms_put_i32(ms, lane->min_bot_band_thick);
    ndcore_ms_put_i32(ms, lane->band_threshold);
    ndcore_ms_put_i32(ms, centres);
    io_put_stored_u32(ms, lane->f & ~(uint32_t)LANE_SELECTED);
    ndcore_ms_put_i32(ms, lane->max_detect);
    ndcore_ms_put_i32(ms, lane->pct_threshold);
    ndcore_ms_put_i32(ms, lane->not_reported);
    ndcore_ms_put_i32(ms, lane->num_alleles);
    ndcore_ms_put_i32(ms, lane->tier_num);
    ndcore_ms_put_f64(ms, lane->norm_ii);
    ndcore_ms_put_i32(ms, lane->int_method);
    for (const FEATURE* n = lane->base_ptrs ? lane->base_ptrs->next : nullptr; n; n = n->next) {
        ndcore_ms_put_i32(ms, n->feat.x);
        ndcore_ms_put_i32(ms, n->feat.y);
    }
    for (int32_t i = 0; i < centres; i++) {
        ndcore_ms_put_i32(ms, lane->center_coords[i].x);
        ndcore_ms_put_i32(ms, lane->center_coords[i].y);
    }
    ndcore_ms_put_i32(ms, values);
    for (int32_t i = 0; i < values; i++)
        ndcore_ms_put_i32(ms, lane->data_values[i]);

    if (!lane->lane_chars && has_old_chars(lane)) {
        // the ten older texts become ten records, so none is lost
        ndcore_ms_put_i32(ms, IO_OLD_LANE_CHARS);
        ndcore_ms_put_i32(ms, 0);
        for (const char* text : lane->old_lane_chars) {
            SP_CHAR c{};
            if (text) std::memcpy(c.label, text, IO_OLD_LANE_CHAR_SIZE);
            io_put_sp_char(ms, &c);
        }
        return;
    }
    int32_t n = io_count_sp_chars(lane->num_lane_chars, lane->lane_chars);
    ndcore_ms_put_i32(ms, n);
    ndcore_ms_put_i32(ms, n ? lane->num_labeled_chars : 0);
    for (int32_t i = 0; i < n; i++)
        io_put_sp_char(ms, lane->lane_chars[i]);
}

// --- bands ------------------------------------------------------------------

void get_band(ND_MEMSTREAM* ms, int numbered, int swap, SPOT* s) {
    io_get_spot_front(ms, s, numbered, swap ? io_swap_band_bits : nullptr);
    ndcore_ms_get_text(ms, s->name, sizeof s->name, sizeof s->name);
    s->num_faint = ndcore_ms_get_i32(ms);
    s->num_back = ndcore_ms_get_i32(ms);
    io_get_bound(ms, s);
}

void put_band(ND_MEMSTREAM* ms, const SPOT* s) {
    io_put_spot_front(ms, s);
    ndcore_ms_put_text(ms, s->name, sizeof s->name);
    ndcore_ms_put_i32(ms, s->num_faint);
    ndcore_ms_put_i32(ms, s->num_back);
    io_put_bound(ms, s);
}

} // namespace

void io_reverse_bits(uint8_t* byte) {
    uint8_t b = *byte, r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1u << i)) r |= (uint8_t)(0x80u >> i);
    *byte = r;
}

void io_swap_lane_flags(uint8_t* bytes) {
    reverse_bytes(bytes, 4);
}

void io_swap_band_bits(uint8_t* bytes) {
    uint32_t w = le_word(bytes);
    w = mirror(w, 0, 4);
    w = mirror(w, 4, 2);
    w = mirror(w, 6, 2);
    w = mirror(w, 9, 2);
    put_le_word(bytes, w);
    reverse_bytes(bytes, 8);
}

void io_swap_band_flags(uint8_t* bytes) {
    uint32_t w = mirror(le_word(bytes), 0, 2);
    for (int pos = 4; pos < 32; pos += 4)
        w = mirror(w, pos, 4);
    put_le_word(bytes, w);
    reverse_bytes(bytes, 4);
}

int io_rd_wb_lane(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_wb_lane", SLOG_ENTRY, "length %u swap %d", token ? token->analysis_length : 0,
         swap);
    if (!file || !item || !token) {
        SLOG("io_rd_wb_lane", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 1, swap, &in);
    if (r != IO_OK || !in.ms) {
        SLOG("io_rd_wb_lane", SLOG_EXIT, "%s, %d", r ? "read failed" : "empty block, no lanes", r);
        return r;
    }
    if (in.length < IO_LANE_HDR_SIZE) {
        SLOG("io_rd_wb_lane", SLOG_EXIT, "block of %lld bytes, %d", in.length, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    LANE_HDR* hdr = (LANE_HDR*)kx_alloc_msg(sizeof(LANE_HDR));
    if (!hdr) {
        SLOG("io_rd_wb_lane", SLOG_EXIT, "can't alloc tmp_hdr, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    hdr->repeat_length = ndcore_ms_get_i32(in.ms);
    hdr->version_number = ndcore_ms_get_i32(in.ms);
    hdr->num_lanes = ndcore_ms_get_i32(in.ms);
    hdr->allele_size = ndcore_ms_get_i32(in.ms);
    hdr->num_tiers = ndcore_ms_get_i32(in.ms);
    hdr->f = ndcore_ms_get_u32(in.ms);
    hdr->dna_res_3 = ndcore_ms_get_i32(in.ms);
    hdr->dna_res_4 = ndcore_ms_get_i32(in.ms);
    if (hdr->repeat_length == 0) hdr->repeat_length = 1;
    if (hdr->num_tiers == 0) hdr->num_tiers = 1;
    int v = hdr->version_number;
    if (v < 5)
        hdr->f |= LANE_HDR_OLD_CHARS;
    else
        hdr->f &= ~LANE_HDR_OLD_CHARS;

    LANE* head = nullptr;
    if (!io_fits(in.ms, hdr->num_lanes, lane_fixed_size(v)))
        r = IO_SHORT_READ;
    else if (!(head = ln_make_lane()))
        r = IO_NO_MEMORY;
    LANE* last = head;
    for (int32_t i = 0; r == IO_OK && i < hdr->num_lanes; i++) {
        LANE* lane = ln_make_lane();
        if (!lane) {
            r = IO_NO_MEMORY;
            break;
        }
        last->next_lane = lane;
        last = lane;
        r = get_lane(in.ms, v, swap, lane);
    }
    if (r != IO_OK) {
        SLOG("io_rd_wb_lane", SLOG_EXIT, "version %d, %d lanes claimed, %d", v, hdr->num_lanes, r);
        ln_free_lanes(head);
        kx_free(hdr);
        return r;
    }
    item->analysis_hdr_ptr = hdr;
    item->analysis_ptr = head;
    SLOG("io_rd_wb_lane", SLOG_EXIT, "version %d, %d lanes, 0", v, hdr->num_lanes);
    return IO_OK;
}

int io_wr_wb_lane(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_wb_lane", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_wb_lane", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    LANE_HDR temp{};
    LANE_HDR* hdr = item->analysis_hdr_ptr ? (LANE_HDR*)item->analysis_hdr_ptr : &temp;
    LANE* head = (LANE*)item->analysis_ptr;
    int32_t count = 0;
    for (LANE* l = head ? head->next_lane : nullptr; l; l = l->next_lane)
        count++;
    hdr->num_lanes = count;
    hdr->version_number = 5;
    token->version = 5;
    token->record_count = (uint32_t)count;

    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_wb_lane", SLOG_EXIT, "can't alloc base_ptrs, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    ndcore_ms_put_i32(ms, hdr->repeat_length);
    ndcore_ms_put_i32(ms, hdr->version_number);
    ndcore_ms_put_i32(ms, hdr->num_lanes);
    ndcore_ms_put_i32(ms, hdr->allele_size);
    ndcore_ms_put_i32(ms, hdr->num_tiers);
    ndcore_ms_put_u32(ms, hdr->f);
    ndcore_ms_put_i32(ms, hdr->dna_res_3);
    ndcore_ms_put_i32(ms, hdr->dna_res_4);
    for (LANE* l = head ? head->next_lane : nullptr; l; l = l->next_lane)
        put_lane(ms, l);
    int r = io_write_memstream(file, ms);
    SLOG("io_wr_wb_lane", SLOG_EXIT, "%d lanes, %lld bytes, %d", count, ndcore_memstream_size(ms),
         r);
    ndcore_memstream_close(ms);
    return r;
}

void io_free_lane_item(ANALYSIS_ITEM* item) {
    ln_free_lanes((LANE*)item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
}

int io_rd_wb_band(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_wb_band", SLOG_ENTRY, "length %u swap %d", token ? token->analysis_length : 0,
         swap);
    if (!file || !item || !token) {
        SLOG("io_rd_wb_band", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 1, swap, &in);
    if (r != IO_OK) {
        SLOG("io_rd_wb_band", SLOG_EXIT, "read file failed, %d", r);
        return r;
    }
    if (in.ms && in.length < IO_SPOT_HDR_SIZE) {
        SLOG("io_rd_wb_band", SLOG_EXIT, "block of %lld bytes, %d", in.length, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    SPOT_HDR* hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
    SPOT* head = hdr ? sp_make_spot() : nullptr;
    if (!head) {
        kx_free(hdr);
        SLOG("io_rd_wb_band", SLOG_EXIT, "can't alloc SPOT_HDR or list, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    if (in.ms) {
        // an empty block is an empty list under a header of zeros
        io_get_spot_hdr(in.ms, hdr);
        if (swap) {
            uint8_t bits[4];
            put_le_word(bits, hdr->hdr_bits);
            io_swap_band_flags(bits);
            hdr->hdr_bits = le_word(bits);
        }
        if (hdr->res_b == 0) hdr->res_b = 2;
        int numbered = hdr->version > 3;
        if (!io_fits(in.ms, hdr->nrec, numbered ? IO_BAND_REC_SIZE : IO_OLD_BAND_REC_SIZE))
            r = IO_SHORT_READ;
        SPOT* last = head;
        for (int32_t i = 0; r == IO_OK && i < hdr->nrec; i++) {
            SPOT* s = sp_make_spot();
            if (!s) {
                SLOG("io_rd_wb_band", SLOG_DETAIL4, "sp_make_spot %d failed", i);
                r = IO_NO_MEMORY;
                break;
            }
            last->next = s;
            last = s;
            get_band(in.ms, numbered, swap, s);
        }
    }
    if (r != IO_OK) {
        sp_free_list(head);
        kx_free(hdr);
        SLOG("io_rd_wb_band", SLOG_EXIT, "%d", r);
        return r;
    }
    item->analysis_hdr_ptr = hdr;
    item->analysis_ptr = head;
    SLOG("io_rd_wb_band", SLOG_EXIT, "version %d, %d bands, 0", hdr->version, hdr->nrec);
    return IO_OK;
}

int io_wr_wb_band(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_wb_band", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_wb_band", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    SPOT_HDR temp{};
    temp.reclen = IO_SPOT_RECLEN;
    SPOT_HDR* hdr = item->analysis_hdr_ptr ? (SPOT_HDR*)item->analysis_hdr_ptr : &temp;
    hdr->version = 4;
    token->version = 4;
    const SPOT* head = (const SPOT*)item->analysis_ptr;
    if (!head) {
        SLOG("io_wr_wb_band", SLOG_EXIT, "no list, nothing written, 0");
        return IO_OK;
    }
    int32_t count = 0;
    for (const SPOT* s = head->next; s; s = s->next)
        count++;
    hdr->nrec = count;
    token->record_count = (uint32_t)count;
    if (count == 0) {
        SLOG("io_wr_wb_band", SLOG_EXIT, "nrec 0, 0");
        return IO_OK;
    }
    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_wb_band", SLOG_EXIT, "can't alloc file, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    io_put_spot_hdr(ms, hdr);
    for (const SPOT* s = head->next; s; s = s->next)
        put_band(ms, s);
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_wb_band", SLOG_EXIT, "%d bands, %d", count, r);
    return r;
}
