// io_spot.cpp - the 2-D spot block (types 35 and 41) and the SPOT_HDR
// layout it shares with the band block.
//
// Block = SPOT_HDR (192 bytes) + nrec spot records. int32 and IEEE doubles,
// little-endian as written (an "MM" file is read swapped), except the
// fields kept as stored: hdr_bits, the two flag words and the
// characteristic records.
//
//   SPOT_HDR                              spot record (n characteristics)
//     0   4  version, written 5 (bands 4)    0     4  number
//     4   4  sens_level                      4     8  ii
//     8 104  norm_band_ii, res_d[12]        12     8  ii2
//   112  52  min_top_band_thick,            20     8  flags, flags2 as stored;
//            min_bot_band_thick, res_i[11]            flags2 bit 2 written 0
//   164   4  hdr_bits, as stored            28     8  area
//   168   4  reclen, written 488            36    16  x, y, height, width
//   172   4  nrec                           52     3  band_fw, left_ext, right_ext
//   176   4  nadds                          55     4  marked_word
//   180   4  ndels                          59     8  value (molecular weight)
//   184   8  res_a, res_b                   67     8  value2 (isoelectric point)
//                                           75     8  sig_dv, back_dv
//                                           83     4  colony_number
//                                           87    21  name
//                                          108     4  n = num_spot_chars
//                                          112   42n  spot_chars, as stored
//                                          112+42n 288 bnd_x[36], bnd_y[36]
//                                          400+42n  8  embryo_a, embryo_b
//
// Files of older versions may end the block 24 bytes early; the missing
// bytes read as 0.

#include "imagefiles/io_spot.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_field.h"
#include "platform/toolkit/ndcore.h"
#include "spots/sp_bin.h"

namespace {

// Where the count n sits in a record: 83 bytes of front fields, 4 of colony_number and 21 of name
// come first. It has to move if put_spot and get_spot gain or lose a field ahead of the count,
// because spots_fit finds each record's length through it.
constexpr long long CHARS_AT = 108; // num_spot_chars within a spot record

// Appends one record in the field order that get_spot reads back; the order of the calls is the
// file layout, so a change here needs the same change there.
void put_spot(ND_MEMSTREAM* ms, const SPOT* s) {
    io_put_spot_front(ms, s);
    ndcore_ms_put_i32(ms, s->colony_number);
    ndcore_ms_put_text(ms, s->name, sizeof s->name);
    // The loop below writes exactly the n that goes into the count word, so count and records
    // agree even where n differs from num_spot_chars.
    int n = io_count_sp_chars(s->num_spot_chars, s->spot_chars);
    ndcore_ms_put_i32(ms, n);
    for (int i = 0; i < n; i++)
        io_put_sp_char(ms, &s->spot_chars[i]);
    io_put_bound(ms, s);
    ndcore_ms_put_u32(ms, s->embryo_a);
    ndcore_ms_put_u32(ms, s->embryo_b);
}

// get_spot: one record into s (made by sp_make_spot); 0 when its
// characteristics cannot be allocated.
int get_spot(ND_MEMSTREAM* ms, SPOT* s) {
    io_get_spot_front(ms, s, 1, nullptr);
    s->colony_number = ndcore_ms_get_i32(ms);
    ndcore_ms_get_text(ms, s->name, sizeof s->name, sizeof s->name);
    s->num_spot_chars = ndcore_ms_get_i32(ms);
    int ok = 1;
    // A failed allocation is reported through ok, and the remaining fields are still read before
    // returning. The caller then gives up the whole block, so the cursor position no longer
    // matters.
    s->spot_chars = io_get_sp_chars(ms, s->num_spot_chars, &ok);
    io_get_bound(ms, s);
    s->embryo_a = ndcore_ms_get_u32(ms);
    s->embryo_b = ndcore_ms_get_u32(ms);
    return ok;
}

// spots_fit: 1 when nrec spot records lie whole after the cursor; the
// cursor is left where it was.
int spots_fit(ND_MEMSTREAM* ms, int32_t nrec) {
    // A negative count is refused before any record is measured. Records vary in length, so nrec
    // times a fixed size is not enough: two spots with 0 and 3 characteristics need 408 + (408 + 3
    // * 42) = 942 bytes.
    return nrec >= 0 && io_chars_records_fit(ms, {IO_SPOT_REC_SIZE, CHARS_AT},
                                             ndcore_memstream_tell(ms), nrec, nullptr);
}

// Common failure exit of io_rd_td_spot: frees what has been built so far and hands r back, so the
// caller can return it directly. hdr and head are passed as null while they do not exist yet. The
// item is not touched here.
int rd_fail(int r, const char* why, SPOT_HDR* hdr, SPOT* head) {
    sp_free_list(head);
    kx_free(hdr);
    SLOG("io_rd_td_spot", SLOG_EXIT, "%s, %d", why, r);
    return r;
}

} // namespace

void io_put_spot_front(ND_MEMSTREAM* ms, const SPOT* s) {
    ndcore_ms_put_i32(ms, s->number);
    ndcore_ms_put_f64(ms, s->ii);
    ndcore_ms_put_f64(ms, s->ii2);
    io_put_stored_u32(ms, s->flags);
    // The mask applies to the written value only; the spot is const and stays selected in memory.
    io_put_stored_u32(ms, s->flags2 & ~(uint32_t)SPOT2_SELECTED);
    ndcore_ms_put_f64(ms, s->area);
    ndcore_ms_put_i32(ms, s->x);
    ndcore_ms_put_i32(ms, s->y);
    ndcore_ms_put_i32(ms, s->height);
    ndcore_ms_put_i32(ms, s->width);
    ndcore_ms_put_u8(ms, s->band_fw);
    // The extents are signed, and the cast keeps their bit pattern: -1 is stored as 255, and the
    // signed 8-bit read in io_get_spot_front gives -1 again.
    ndcore_ms_put_u8(ms, (uint8_t)s->left_ext);
    ndcore_ms_put_u8(ms, (uint8_t)s->right_ext);
    ndcore_ms_put_i32(ms, s->marked_word);
    ndcore_ms_put_f64(ms, s->value);
    ndcore_ms_put_f64(ms, s->value2);
    ndcore_ms_put_i32(ms, s->sig_dv);
    ndcore_ms_put_i32(ms, s->back_dv);
}

void io_get_spot_front(ND_MEMSTREAM* ms, SPOT* s, int numbered, void (*convert)(uint8_t*)) {
    // With numbered 0 nothing is skipped: the cursor must already stand on ii, and s->number stays
    // as the caller set it.
    if (numbered) s->number = ndcore_ms_get_i32(ms);
    s->ii = ndcore_ms_get_f64(ms);
    s->ii2 = ndcore_ms_get_f64(ms);
    // The flags are fetched as raw bytes, so the stream's byte order does not apply to them, and
    // convert can work on them in their stored order before they become words.
    uint8_t flags[8] = {};
    ndcore_ms_get_bytes(ms, flags, sizeof flags);
    if (convert) convert(flags);
    // The first stored byte is the lowest, whatever the stream order or the machine: bytes 1, 2,
    // 0, 0 give 0x0201.
    s->flags = (uint32_t)flags[0] | (uint32_t)flags[1] << 8 | (uint32_t)flags[2] << 16 |
               (uint32_t)flags[3] << 24;
    s->flags2 = (uint32_t)flags[4] | (uint32_t)flags[5] << 8 | (uint32_t)flags[6] << 16 |
                (uint32_t)flags[7] << 24;
    s->area = ndcore_ms_get_f64(ms);
    s->x = ndcore_ms_get_i32(ms);
    s->y = ndcore_ms_get_i32(ms);
    s->height = ndcore_ms_get_i32(ms);
    s->width = ndcore_ms_get_i32(ms);
    s->band_fw = ndcore_ms_get_u8(ms);
    s->left_ext = ndcore_ms_get_i8(ms);
    s->right_ext = ndcore_ms_get_i8(ms);
    s->marked_word = ndcore_ms_get_i32(ms);
    s->value = ndcore_ms_get_f64(ms);
    s->value2 = ndcore_ms_get_f64(ms);
    s->sig_dv = ndcore_ms_get_i32(ms);
    s->back_dv = ndcore_ms_get_i32(ms);
}

// Every entry of both arrays is written, in use or not, so the bound takes a constant 288 bytes
// and the fields after it stay at a fixed distance from the characteristics.
void io_put_bound(ND_MEMSTREAM* ms, const SPOT* s) {
    for (int32_t x : s->bnd_x)
        ndcore_ms_put_i32(ms, x);
    for (int32_t y : s->bnd_y)
        ndcore_ms_put_i32(ms, y);
}

void io_get_bound(ND_MEMSTREAM* ms, SPOT* s) {
    for (int32_t& x : s->bnd_x)
        x = ndcore_ms_get_i32(ms);
    for (int32_t& y : s->bnd_y)
        y = ndcore_ms_get_i32(ms);
}

void io_put_spot_hdr(ND_MEMSTREAM* ms, const SPOT_HDR* h) {
    ndcore_ms_put_i32(ms, h->version);
    ndcore_ms_put_i32(ms, h->sens_level);
    ndcore_ms_put_f64(ms, h->norm_band_ii);
    for (double d : h->res_d)
        ndcore_ms_put_f64(ms, d);
    ndcore_ms_put_i32(ms, h->min_top_band_thick);
    ndcore_ms_put_i32(ms, h->min_bot_band_thick);
    for (int32_t v : h->res_i)
        ndcore_ms_put_i32(ms, v);
    io_put_stored_u32(ms, h->hdr_bits);
    // The constant is written instead of h->reclen, so a header read with another value there
    // still goes out with 488.
    ndcore_ms_put_i32(ms, IO_SPOT_RECLEN);
    ndcore_ms_put_i32(ms, h->nrec);
    ndcore_ms_put_i32(ms, h->nadds);
    ndcore_ms_put_i32(ms, h->ndels);
    ndcore_ms_put_i32(ms, h->res_a);
    ndcore_ms_put_i32(ms, h->res_b);
}

void io_get_spot_hdr(ND_MEMSTREAM* ms, SPOT_HDR* h) {
    h->version = ndcore_ms_get_i32(ms);
    h->sens_level = ndcore_ms_get_i32(ms);
    h->norm_band_ii = ndcore_ms_get_f64(ms);
    for (double& d : h->res_d)
        d = ndcore_ms_get_f64(ms);
    h->min_top_band_thick = ndcore_ms_get_i32(ms);
    h->min_bot_band_thick = ndcore_ms_get_i32(ms);
    for (int32_t& v : h->res_i)
        v = ndcore_ms_get_i32(ms);
    h->hdr_bits = io_get_stored_u32(ms);
    // Kept in the header as found; reading it also moves the cursor on to nrec.
    h->reclen = ndcore_ms_get_i32(ms);
    h->nrec = ndcore_ms_get_i32(ms);
    h->nadds = ndcore_ms_get_i32(ms);
    h->ndels = ndcore_ms_get_i32(ms);
    h->res_a = ndcore_ms_get_i32(ms);
    h->res_b = ndcore_ms_get_i32(ms);
}

int io_wr_td_spot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_td_spot", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_td_spot", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    // Stands in when the item has no header. Otherwise hdr points at the item's own header, and
    // the version and nrec set below change it in place.
    SPOT_HDR temp{};
    temp.reclen = IO_SPOT_RECLEN;
    SPOT_HDR* hdr = item->analysis_hdr_ptr ? (SPOT_HDR*)item->analysis_hdr_ptr : &temp;
    hdr->version = 5;
    token->version = 5;
    // The writer takes analysis_ptr as a spot bin, whereas the reader leaves a plain SPOT list
    // there; a list must be put into a bin before the item is written.
    SPB_BIN* bin = (SPB_BIN*)item->analysis_ptr;

    // lay out every spot in one walk of the bins, counting as it goes
    ND_MEMSTREAM* body = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!body) {
        SLOG("io_wr_td_spot", SLOG_EXIT, "alloc heap failed, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    // The header precedes the spots in the file but needs their number, so the records go to a
    // memory stream first. Five spots without characteristics give nrec 5 and a block of 192 + 5 *
    // 408 = 2232 bytes.
    int32_t count = 0;
    SPOT* chain = nullptr;
    // chain and cursor carry the walk from one spb_next_bin call to the next and must both start
    // null.
    void* cursor = nullptr;
    int walk;
    while ((walk = spb_next_bin(bin, &chain, &cursor)) == SPB_DONE)
        for (const SPOT* s = chain; s; s = s->next, count++)
            put_spot(body, s);
    // Any end other than END_OF_LIST means the count may be incomplete. Nothing has gone to the
    // file at this point, and nrec and record_count still hold their earlier values.
    if (walk != END_OF_LIST) {
        ndcore_memstream_close(body);
        SLOG("io_wr_td_spot", SLOG_EXIT, "not at END_OF_LIST (%d), %d", walk, (int)IO_WRITE_FAILED);
        return IO_WRITE_FAILED;
    }
    hdr->nrec = count;
    token->record_count = (uint32_t)count;

    unsigned char head_bytes[IO_SPOT_HDR_SIZE];
    ND_MEMSTREAM* head = ndcore_memstream_open(head_bytes, sizeof head_bytes, ND_ORDER_LITTLE);
    // This value is returned as it is when the header stream cannot be opened; otherwise the write
    // results replace it.
    int r = IO_NO_MEMORY;
    if (head) {
        io_put_spot_hdr(head, hdr);
        r = io_write_memstream(file, head);
        if (r != IO_OK)
            SLOG("io_wr_td_spot", SLOG_DETAIL4, "write of hdr failed");
        else if ((r = io_write_memstream(file, body)) != IO_OK)
            SLOG("io_wr_td_spot", SLOG_DETAIL4, "heap write failed");
        ndcore_memstream_close(head);
    }
    ndcore_memstream_close(body);
    SLOG("io_wr_td_spot", SLOG_EXIT, "%d spots%s, %d", count, count ? "" : " (0 spots, OK)", r);
    return r;
}

int io_rd_td_spot(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap, int two_d) {
    SLOG("io_rd_td_spot", SLOG_ENTRY, "length %u swap %d 2-D %d",
         token ? token->analysis_length : 0, swap, two_d);
    if (!file || !item || !token) {
        SLOG("io_rd_td_spot", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 1, swap, &in);
    if (r != IO_OK) return rd_fail(r, "read hdr failed", nullptr, nullptr);
    // A successful result without a stream is the empty block. It differs from a header with nrec
    // 0, which attaches the header and a list of just the head.
    if (!in.ms) {
        SLOG("io_rd_td_spot", SLOG_EXIT, "empty block, no list, 0");
        return IO_OK;
    }
    // Checked before parsing, so that nrec is taken from a whole header.
    if (in.length < IO_SPOT_HDR_SIZE)
        return rd_fail(IO_SHORT_READ, "block shorter than its header", nullptr, nullptr);
    SPOT_HDR* hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
    if (!hdr) return rd_fail(IO_NO_MEMORY, "no memory for tmp_hdr", nullptr, nullptr);
    io_get_spot_hdr(in.ms, hdr);
    // Has to come before the loop: it bounds nrec by the bytes present, so a damaged count cannot
    // drive the allocations. It leaves the cursor on the first record, where get_spot starts.
    if (!spots_fit(in.ms, hdr->nrec))
        return rd_fail(IO_SHORT_READ, "the block does not hold its spots", hdr, nullptr);
    SPOT* head = sp_make_spot();
    if (!head) return rd_fail(IO_NO_MEMORY, "no memory for initial spot", hdr, nullptr);
    SPOT* last = head;
    for (int32_t i = 0; i < hdr->nrec; i++) {
        SPOT* s = sp_make_spot();
        if (!s) return rd_fail(IO_NO_MEMORY, "no memory for spot", hdr, head);
        // The spot is linked before it is filled, so that if get_spot fails, freeing from head
        // releases it too.
        last->next = s;
        last = s;
        if (!get_spot(in.ms, s))
            return rd_fail(IO_NO_MEMORY, "no memory for spot chars", hdr, head);
    }
    // The item is set only once every spot has been read, which is why the failure paths have
    // nothing to detach. Earlier pointers in the item are overwritten, not freed.
    item->analysis_hdr_ptr = hdr;
    item->analysis_ptr = head;
    SLOG("io_rd_td_spot", SLOG_EXIT, "%d spots, 0", hdr->nrec);
    return IO_OK;
}

int io_rd_td_spot_block(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    // A null token gives two_d 0 here and is then refused by io_rd_td_spot with IO_MISSING. two_d
    // only reaches the log, so both types are parsed alike.
    return io_rd_td_spot(file, item, token, swap, token && token->analysis_type == AT_SPOTS);
}

// Expects the plain list the reader makes, not the spot bin that io_wr_td_spot takes from the same
// field. The item's two pointers are not cleared, so they must not be used afterwards.
void io_free_spot_list(ANALYSIS_ITEM* item) {
    sp_free_list((SPOT*)item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
}
