// io_cont.cpp - the container's records, its header and directory, the
// bounded block read, and the write and read passes shared by the three
// file kinds.
//
// The file (every value little-endian as written; a file whose mark is "MM"
// is big-endian throughout, blocks included):
//
//   header, 28 bytes at offset 0
//     0   2 bytes  byte_order "II" (or "MM")
//     2   u16      reserved, 0
//     4   u32      reserved, 0
//     8   u32      num_analysis: binary blocks = tokens that follow
//    12   16 bytes reserved, 0
//   token, 20 bytes each, num_analysis of them from offset 28, in block order
//     0   u32      analysis_type
//     4   u32      analysis_offset: of the block from the start of the file
//     8   u32      analysis_length: bytes of the block
//    12   u32      version (set by the block's writer)
//    16   u32      record_count (set by the block's writer)
//   blocks, from 28 + 20 x num_analysis, one after the other with no gap
//
// Writing never touches the file being replaced: the caller writes a
// temporary file beside it (IO_REPLACEMENT) and renames it over the old
// one only when every part succeeded. Reading trusts nothing the file
// says: the directory and every block are checked against the file size
// before anything is allocated, and a block is read only into a buffer of
// its own length.

#include "imagefiles/io_cont.h"

#include "core/io_swap.h"
#include "core/io_temp.h"
#include "core/io_name.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/sl_code.h"
#include "imagefiles/io_ascii.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_pair.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <cstring>

namespace {

// Largest offset or length that a token's 32-bit fields can hold. io_container_write compares file
// positions with it before it narrows them.
constexpr long long MAX_U32 = 0xFFFFFFFFLL;

// Writes at the current file position, so the caller must be at offset 0. The 2 + 2 + 4 + 4 + 16 =
// 28 bytes are put together in a little-endian stream, which makes the result independent of the
// machine's own byte order. Returns 1, or 0 on failure.
int write_hdr(ND_FILE* file, uint32_t num_analysis) {
    unsigned char bytes[IO_HDR_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, ND_ORDER_LITTLE);
    if (!ms) return 0;
    ndcore_ms_put_bytes(ms, "II", 2);
    ndcore_ms_put_u16(ms, 0);
    ndcore_ms_put_u32(ms, 0);
    ndcore_ms_put_u32(ms, num_analysis);
    ndcore_ms_put_zeros(ms, 16);
    int ok = io_write_memstream(file, ms) == IO_OK;
    ndcore_memstream_close(ms);
    return ok;
}

// Five 32-bit values, 20 bytes, whatever they hold. A zeroed placeholder therefore takes exactly
// the room of the final token that later overwrites it.
int write_token(ND_FILE* file, const analysis_token* t) {
    unsigned char bytes[IO_TOKEN_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, ND_ORDER_LITTLE);
    if (!ms) return 0;
    ndcore_ms_put_u32(ms, (uint32_t)t->analysis_type);
    ndcore_ms_put_u32(ms, t->analysis_offset);
    ndcore_ms_put_u32(ms, t->analysis_length);
    ndcore_ms_put_u32(ms, t->version);
    ndcore_ms_put_u32(ms, t->record_count);
    int ok = io_write_memstream(file, ms) == IO_OK;
    ndcore_memstream_close(ms);
    return ok;
}

// Logs the reason and gives the code to return, so a caller can leave in one statement. An index
// of -1 stands for a failure that belongs to no single item.
int write_failed(const char* why, int index) {
    SLOG("io_container_write", SLOG_EXIT, "%s (item %d), %d", why, index, (int)IO_WRITE_FAILED);
    return IO_WRITE_FAILED;
}

} // namespace

// Decides which items get a token and a block. The counting, the placeholder pass and the final
// token pass of io_container_write must all use this same test, or tokens and blocks would no
// longer line up.
int io_is_binary_type(int type) {
    return type >= 1 && type <= 57;
}

int io_is_text_type(int type) {
    return type >= AT_TEXT_FIRST && type <= AT_TEXT_LAST;
}

// A count below 1 gives null without an allocation, so a null result does not by itself mean that
// memory ran out.
ANALYSIS_ITEM** io_alloc_item_list(int n) {
    SLOG("io_alloc_item_list", SLOG_ENTRY, "%d", n);
    ANALYSIS_ITEM** list =
        n >= 1 ? (ANALYSIS_ITEM**)kx_alloc_msg((long)n * (long)sizeof(ANALYSIS_ITEM*)) : nullptr;
    SLOG("io_alloc_item_list", SLOG_EXIT, "%p", (void*)list);
    return list;
}

ANALYSIS_ITEM* io_alloc_item() {
    SLOG("io_alloc_item", SLOG_ENTRY, " ");
    ANALYSIS_ITEM* item = (ANALYSIS_ITEM*)kx_alloc_msg(sizeof(ANALYSIS_ITEM));
    SLOG("io_alloc_item", SLOG_EXIT, "%p", (void*)item);
    return item;
}

// The release routine is chosen by analysis_type, so the type must still be the one under which
// the data was attached. Only the contents go; the ANALYSIS_ITEM record itself stays with the
// caller.
void io_free_item(ANALYSIS_ITEM* item) {
    if (!item) return;
    io_block_release(item->analysis_type)(item);
    item->analysis_ptr = nullptr;
    item->analysis_hdr_ptr = nullptr;
}

// Slots that were never filled must be null, since a read that fails part way leaves the rest of
// the list untouched. Each item's contents are released before its record, which holds the
// pointers to them.
void io_free_item_list(ANALYSIS_ITEM** list, int n) {
    SLOG("io_free_item_list", SLOG_DETAIL4, "%p, %d items", (void*)list, n);
    if (!list) return;
    for (int i = 0; i < n; i++) {
        io_free_item(list[i]);
        kx_free(list[i]);
    }
    kx_free(list);
}

// Reads from the current position, which must be the start of the file, and leaves the file at the
// first token. Any mark other than "MM" is taken as little-endian; the two mark bytes are handed
// back in hdr, so a caller can judge them.
int read_analysis_hdr(ND_FILE* file, analysis_hdr* hdr, int* swap) {
    SLOG("read_analysis_hdr", SLOG_ENTRY, "%s", ndcore_file_path(file));
    unsigned char bytes[IO_HDR_SIZE];
    if (!file || !hdr || !swap || ndcore_file_read(file, bytes, IO_HDR_SIZE) != IO_HDR_SIZE) {
        SLOG("read_analysis_hdr", SLOG_EXIT, "no header, 0");
        return 0;
    }
    *swap = bytes[0] == 'M' && bytes[1] == 'M';
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, io_ms_order(*swap));
    if (!ms) {
        SLOG("read_analysis_hdr", SLOG_EXIT, "no stream, 0");
        return 0;
    }
    hdr->byte_order[0] = (char)bytes[0];
    hdr->byte_order[1] = (char)bytes[1];
    // Skips the mark and the reserved fields, 2 + 2 + 4 bytes, to reach num_analysis.
    ndcore_memstream_seek(ms, 8);
    hdr->num_analysis = ndcore_ms_get_u32(ms);
    ndcore_memstream_close(ms);
    SLOG("read_analysis_hdr", SLOG_EXIT, "swap %d num_analysis %u, 1", *swap, hdr->num_analysis);
    return 1;
}

// Takes the next 20 bytes from the current position, so successive calls walk the directory. The
// values are not checked here; io_read_directory does that for the whole set.
int read_analysis_token(int swap, analysis_token* token, ND_FILE* file) {
    unsigned char bytes[IO_TOKEN_SIZE];
    if (!file || !token || ndcore_file_read(file, bytes, IO_TOKEN_SIZE) != IO_TOKEN_SIZE) {
        SLOG("read_analysis_token", SLOG_DETAIL4, "no token, 0");
        return 0;
    }
    ND_MEMSTREAM* ms = ndcore_memstream_open(bytes, sizeof bytes, io_ms_order(swap));
    if (!ms) return 0;
    token->analysis_type = (int32_t)ndcore_ms_get_u32(ms);
    token->analysis_offset = ndcore_ms_get_u32(ms);
    token->analysis_length = ndcore_ms_get_u32(ms);
    token->version = ndcore_ms_get_u32(ms);
    token->record_count = ndcore_ms_get_u32(ms);
    ndcore_memstream_close(ms);
    SLOG("read_analysis_token", SLOG_DETAIL4, "type %d offset %u length %u version %u count %u",
         token->analysis_type, token->analysis_offset, token->analysis_length, token->version,
         token->record_count);
    return 1;
}

// Reads from the current file position and not from the token's analysis_offset, so the caller
// must already stand at the block. On success the buffer belongs to the caller, who frees it with
// kx_huge_free_msg.
int io_read_block(ND_FILE* file, const analysis_token* token, int short_ok, unsigned char** out) {
    SLOG("io_read_block", SLOG_ENTRY, "type %d length %u short_ok %d",
         token ? token->analysis_type : 0, token ? token->analysis_length : 0, short_ok);
    if (!file || !token || !out) {
        SLOG("io_read_block", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    *out = nullptr;
    long long length = token->analysis_length;
    // Success with a null buffer: callers have to expect null together with IO_OK.
    if (length == 0) {
        SLOG("io_read_block", SLOG_EXIT, "empty block, 0");
        return IO_OK;
    }
    long long at = ndcore_file_tell(file);
    long long size = ndcore_file_size(file);
    // -1 stands for an unknown position or size. It is below any length, so it enters the branch
    // below and is refused there even when short_ok is set.
    long long left = at >= 0 && size >= at ? size - at : -1;
    long long have = length;
    if (left < length) {
        // A short block passes only when exactly IO_SHORT_SLACK bytes are missing; one byte more
        // or less is an error.
        if (!short_ok || left < 0 || length - left != IO_SHORT_SLACK) {
            SLOG("io_read_block", SLOG_EXIT, "block of %lld bytes at %lld, the file has %lld, %d",
                 length, at, left, (int)IO_SHORT_READ);
            return IO_SHORT_READ;
        }
        have = left;
    }
    // The buffer has the full declared length even when fewer bytes will be read, so a reader can
    // index the whole block. The bytes after have are not filled from the file.
    unsigned char* buffer = (unsigned char*)kx_huge_alloc_msg(length);
    if (!buffer) {
        SLOG("io_read_block", SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    if (ndcore_file_read(file, buffer, (long)have) != (long)have) {
        kx_huge_free_msg(buffer);
        SLOG("io_read_block", SLOG_EXIT, "read of %lld bytes failed, %d", have, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    *out = buffer;
    SLOG("io_read_block", SLOG_EXIT, "%lld of %lld bytes from the file, 0", have, length);
    return IO_OK;
}

// swap describes the file and not the machine: 1 means big-endian data, 0 little-endian.
int io_ms_order(int swap) {
    return swap ? ND_ORDER_BIG : ND_ORDER_LITTLE;
}

// The stream's failure state is asked once here, so block writers can put value after value
// without testing each one. An empty stream is a success that writes nothing and so yields a block
// of length 0.
int io_write_memstream(ND_FILE* file, ND_MEMSTREAM* ms) {
    if (!file || !ms || ndcore_memstream_failed(ms)) return IO_WRITE_FAILED;
    long long n = ndcore_memstream_size(ms);
    if (n == 0) return IO_OK;
    return io_write_count(file, ndcore_memstream_data(ms), (long)n) == (long)n ? IO_OK
                                                                               : IO_WRITE_FAILED;
}

// Offsets and lengths are known only after the blocks are written, hence the three passes. With
// three items of which two are binary, the directory ends at 28 + 2 x 20 = 68; a first block of
// 100 bytes gets offset 68 and the second one 168. The dispatch routine supplies version and
// record_count, this function the type, offset and length. A failure leaves bin half written.
int io_container_write(ND_FILE* bin, ND_FILE* text, ANALYSIS_ITEM** list, int count,
                       IO_WRITE_DISPATCH dispatch) {
    SLOG("io_container_write", SLOG_ENTRY, "%s count %d", ndcore_file_path(bin), count);
    if (!bin || !list || count < 1 || !dispatch) return write_failed("missing argument", -1);
    // One token for each item, text items included, so that the same index serves both arrays. The
    // tokens of text items never reach the file.
    std::vector<analysis_token> tokens((size_t)count);
    uint32_t num_analysis = 0;
    for (int i = 0; i < count; i++) {
        // All items are checked before the first byte is written.
        if (!list[i]) return write_failed("item == NULL", i);
        if (io_is_binary_type(list[i]->analysis_type)) num_analysis++;
    }

    // pass 1: the header and a placeholder for every token
    if (!write_hdr(bin, num_analysis)) return write_failed("header", -1);
    for (int i = 0; i < count; i++)
        if (io_is_binary_type(list[i]->analysis_type) && !write_token(bin, &tokens[(size_t)i]))
            return write_failed("token placeholder", i);

    // pass 2: the blocks, each where the last one ended
    for (int i = 0; i < count; i++) {
        ANALYSIS_ITEM* item = list[i];
        analysis_token& t = tokens[(size_t)i];
        t.analysis_type = item->analysis_type;
        // A binary item always goes to bin. Any other item goes to the text file, and when there
        // is none it is passed over without an error.
        if (io_is_binary_type(item->analysis_type)) {
            long long offset = ndcore_file_tell(bin);
            if (offset < 0 || offset > MAX_U32) return write_failed("position", i);
            int r = dispatch(&t, bin, item);
            if (r != IO_OK) {
                SLOG("io_container_write", SLOG_DETAIL4, "type %d: block writer gave %d",
                     item->analysis_type, r);
                return write_failed("block", i);
            }
            // The length is measured from the file position, so a block writer need not report how
            // much it wrote, but it must leave the file at the end of its block.
            long long end = ndcore_file_tell(bin);
            if (end < offset || end > MAX_U32) return write_failed("file beyond 4 GiB", i);
            t.analysis_offset = (uint32_t)offset;
            t.analysis_length = (uint32_t)(end - offset);
        } else if (text) {
            int r = io_write_text(item, text);
            if (r != IO_OK) {
                SLOG("io_container_write", SLOG_DETAIL4, "type %d: text writer gave %d",
                     item->analysis_type, r);
                return write_failed("text", i);
            }
        }
    }

    // pass 3: the header and the tokens again, now with offsets and lengths
    if (ndcore_file_rewind(bin) != 0 || !write_hdr(bin, num_analysis))
        return write_failed("header rewrite", -1);
    // The same order and the same test as in pass 1, so each token lands on its own placeholder.
    // Afterwards the file stands at the end of the directory and not at its own end.
    for (int i = 0; i < count; i++)
        if (io_is_binary_type(list[i]->analysis_type) && !write_token(bin, &tokens[(size_t)i]))
            return write_failed("token", i);
    SLOG("io_container_write", SLOG_EXIT, "%u blocks, 0", num_analysis);
    return IO_OK;
}

// Fills dir with the header and the first ntok tokens, and accepts them only if their blocks fit
// the file. The blocks themselves are not read; io_read_blocks does that from the same dir.
int io_read_directory(ND_FILE* bin, const analysis_hdr* hdr, int swap, uint32_t ntok,
                      ANALYSIS_CONTAINER* dir) {
    SLOG("io_read_directory", SLOG_ENTRY, "%s tokens %u", ndcore_file_path(bin), ntok);
    if (!bin || !hdr || !dir) {
        SLOG("io_read_directory", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    long long size = ndcore_file_size(bin);
    // Uses the header's full count even when fewer tokens are wanted, because the blocks start
    // behind all of them: three tokens put the first block at 28 + 60 = 88. The arithmetic is
    // 64-bit, so a huge count cannot wrap round and appear to fit.
    long long first_block = IO_HDR_SIZE + IO_TOKEN_SIZE * (long long)hdr->num_analysis;
    if (size < 0 || first_block > size) {
        SLOG("io_read_directory", SLOG_EXIT, "%u tokens do not fit a file of %lld bytes, %d",
             hdr->num_analysis, size, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    // With this cap and the size check above, the table allocated below is bounded by what the
    // file can really hold.
    if (ntok > hdr->num_analysis) ntok = hdr->num_analysis;
    dir->header = *hdr;
    dir->tokens.assign(ntok, analysis_token{});
    if (ndcore_file_seek(bin, IO_HDR_SIZE) != 0) {
        SLOG("io_read_directory", SLOG_EXIT, "seek failed, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    for (uint32_t i = 0; i < ntok; i++)
        if (!read_analysis_token(swap, &dir->tokens[i], bin)) {
            SLOG("io_read_directory", SLOG_EXIT, "token %u unreadable, %d", i, (int)IO_SHORT_READ);
            return IO_SHORT_READ;
        }

    // every block must lie inside the file; only the last may end short
    long long at = first_block;
    for (uint32_t i = 0; i < ntok; i++) {
        const analysis_token& t = dir->tokens[i];
        // A wrong offset is only logged. The position added up from the lengths is the one that
        // counts, here and in io_read_blocks.
        if (t.analysis_offset != at)
            SLOG("io_read_directory", SLOG_WARNING,
                 "BIG TROUBLE: block %u (type %d) says offset %u but lies at %lld", i,
                 t.analysis_type, t.analysis_offset, at);
        long long end = at + t.analysis_length;
        // Last among the tokens asked for, which need not be the last in the file.
        bool last = i + 1 == ntok;
        // The last block may overrun the file by exactly IO_SHORT_SLACK bytes, the same allowance
        // that io_read_block makes when short_ok is set.
        if (end > size && !(last && end - IO_SHORT_SLACK == size)) {
            SLOG("io_read_directory", SLOG_EXIT,
                 "block %u (type %d) of %u bytes at %lld runs past the file of %lld bytes, %d", i,
                 t.analysis_type, t.analysis_length, at, size, (int)IO_SHORT_READ);
            return IO_SHORT_READ;
        }
        at = end;
    }
    SLOG("io_read_directory", SLOG_EXIT, "swap %d, 0", swap);
    return IO_OK;
}

// Needs a dir filled by io_read_directory and a list with a slot for each of its tokens. Stops at
// the first failure; the items made so far stay in list for the caller to free.
int io_read_blocks(ND_FILE* bin, int swap, ANALYSIS_CONTAINER* dir, IO_READ_DISPATCH dispatch,
                   ANALYSIS_ITEM** list) {
    SLOG("io_read_blocks", SLOG_ENTRY, "%s", ndcore_file_path(bin));
    if (!bin || !dir || !dispatch || !list) {
        SLOG("io_read_blocks", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    long long size = ndcore_file_size(bin);
    long long at = IO_HDR_SIZE + IO_TOKEN_SIZE * (long long)dir->header.num_analysis;
    if (ndcore_file_seek(bin, at) != 0) {
        SLOG("io_read_blocks", SLOG_EXIT, "seek failed, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    for (size_t i = 0; i < dir->tokens.size(); i++) {
        analysis_token& t = dir->tokens[i];
        ANALYSIS_ITEM* item = io_alloc_item();
        if (!item) {
            SLOG("io_read_blocks", SLOG_EXIT, "no item, %d", (int)IO_NO_MEMORY);
            return IO_NO_MEMORY;
        }
        // Stored, and given its type, before the reader runs: if the reader fails half way,
        // io_free_item_list can still find the item and choose the right release routine.
        list[i] = item;
        item->analysis_type = t.analysis_type;
        int r = dispatch(swap, &t, bin, item);
        if (r != IO_OK) {
            SLOG("io_read_blocks", SLOG_EXIT, "block %d (type %d) gave %d", (int)i, t.analysis_type,
                 r);
            return r;
        }
        // the next block starts where this one ends, whatever its reader took
        long long next = at + t.analysis_length < size ? at + t.analysis_length : size;
        // If a block starts at 88 and is 100 bytes long, the next starts at 188; a reader that
        // stopped at 168 is moved on, so its error does not shift the blocks after it. For a last
        // block that ends short, the file's end is the expected position.
        if (ndcore_file_tell(bin) != next) {
            SLOG("io_read_blocks", SLOG_WARNING,
                 "BIG TROUBLE: reader of type %d stopped at %lld, its block ends at %lld",
                 t.analysis_type, ndcore_file_tell(bin), next);
            ndcore_file_seek(bin, next);
        }
        at += t.analysis_length;
    }
    SLOG("io_read_blocks", SLOG_EXIT, "%d blocks, 0", (int)dir->tokens.size());
    return IO_OK;
}

// The fields are set before anything can fail, so io_replacement_end may follow a failed open as
// well. On success the caller writes through r->file, then closes, commits and ends, in that
// order.
int io_replacement_open(IO_REPLACEMENT* r, const char* path, int mode) {
    SLOG("io_replacement_open", SLOG_ENTRY, "<%s> mode %d", path ? path : "", mode);
    if (!r) return 0;
    // Only the pointer is kept, so the caller's string must live until the commit.
    r->path = path;
    r->temp[0] = 0;
    r->file = nullptr;
    r->committed = 0;
    r->hold = -1;
    if (!path || !*path || !io_temp_held_beside(r->temp, sizeof r->temp, path, &r->hold)) {
        SLOG("io_replacement_open", SLOG_EXIT, "no temporary name, 0");
        return 0;
    }
    r->file = FILE_New(r->temp);
    // Ending here deletes the temporary file and lets go of the hold, so a failed open leaves
    // nothing behind.
    if (!r->file || !FILE_TryOpen(r->file, ND_WRITE, mode)) {
        io_replacement_end(r);
        SLOG("io_replacement_open", SLOG_EXIT, "cannot open, 0");
        return 0;
    }
    SLOG("io_replacement_open", SLOG_EXIT, "<%s>, 1", r->temp);
    return 1;
}

// The result has to be checked before the commit: data may reach the disk only on closing, and a
// failure here means that the new file may be incomplete. The file object itself stays until
// io_replacement_end.
int io_replacement_close(IO_REPLACEMENT* r) {
    return r && r->file && ndcore_file_close(r->file) == 0;
}

int io_replacement_commit(IO_REPLACEMENT* r) {
    SLOG("io_replacement_commit", SLOG_ENTRY, "<%s>", r && r->path ? r->path : "");
    if (!r || !r->temp[0] || !r->path) {
        SLOG("io_replacement_commit", SLOG_EXIT, "nothing to commit, 0");
        return 0;
    }
    // a new image's temporary file, or its ".tvi", marked by name: the mark
    // records this file first
    io_pair_renaming_onto(r->temp, r->path);
    int err = win_move_file(r->temp, r->path);
    // When the move fails this stays 0, which tells io_replacement_end to delete the temporary
    // file.
    r->committed = err == 0;
    SLOG("io_replacement_commit", SLOG_EXIT, "error %d, %d", err, r->committed);
    return r->committed;
}

// Belongs on every path, after a successful commit too. Without a commit the target file stays as
// it was and the temporary one is deleted.
void io_replacement_end(IO_REPLACEMENT* r) {
    if (!r) return;
    // Goes before the deletion, since Windows normally refuses to delete a file that is still
    // open.
    ndcore_file_free(r->file);
    r->file = nullptr;
    if (!r->committed && r->temp[0]) win_delete_file(r->temp);
    // An empty name keeps a second call from deleting anything.
    r->temp[0] = 0;
    // let go only once it is renamed or deleted: a sweep never takes it
    win_hold_release(r->hold);
    r->hold = -1;
}

// s_hold: the innermost IO_ALERT_HOLD, or null.
static IO_ALERT_HOLD* s_hold = nullptr;

// Holds form a stack linked through the objects themselves, so they must be destroyed in the
// reverse order of their creation, as scoped variables are. While one exists, io_container_alert
// collects paths in the innermost hold and shows nothing.
IO_ALERT_HOLD::IO_ALERT_HOLD() : outer_(s_hold) {
    s_hold = this;
}

IO_ALERT_HOLD::~IO_ALERT_HOLD() {
    s_hold = outer_;
}

// s_as: the innermost IO_ALERT_AS, or null.
static IO_ALERT_AS* s_as = nullptr;

// Stacked in the same way as the holds. Both roots are worked out once here, so that
// io_container_alert_name can also recognise companion files which differ from temp in their
// extension only.
IO_ALERT_AS::IO_ALERT_AS(const char* temp, const char* path)
    : temp_(temp ? temp : ""), path_(path ? path : ""), temp_root_(io_container_name(temp, "")),
      root_(io_container_name(path, "")), outer_(s_as) {
    s_as = this;
}

IO_ALERT_AS::~IO_ALERT_AS() {
    s_as = outer_;
}

// Turns a temporary name into the one the user knows, trying the innermost pair first. With temp
// "t1.tvx" standing for "scan.tvx", the name "t1.tvi" becomes "scan" + ".tvi". A name that matches
// no pair comes back unchanged.
std::string io_container_alert_name(const char* path) {
    std::string name = path ? path : "";
    for (const IO_ALERT_AS* as = s_as; as; as = as->outer_) {
        // An empty root would match every name that has no root of its own, so such a pair is
        // skipped.
        if (as->temp_root_.empty() || as->root_.empty()) continue;
        if (name == as->temp_) return as->path_;
        // the same root followed by an extension only
        if (io_container_name(name.c_str(), "") == as->temp_root_)
            return as->root_ + name.substr(as->temp_root_.size());
    }
    return name;
}

void io_container_alert(int msg, const char* path) {
    const std::string name = io_container_alert_name(path);
    if (s_hold) {
        SLOG("io_container_alert", SLOG_DETAIL4, "held: text %d <%s>", msg, name.c_str());
        // The path is stored already translated, because the IO_ALERT_AS in force now may be gone
        // when the hold's owner reads it. The message number is logged but not kept.
        s_hold->paths.push_back(name);
        return;
    }
    mh_alert(MH_ALERT_ERROR, ui_msg(msg), name.c_str());
}

// Replaces the extension of path by ext, which is appended as given and so must bring its own dot:
// "scan.tvx" with ".tvi" gives "scan.tvi". An empty result means that there was no path or that no
// root could be formed.
std::string io_container_name(const char* path, const char* ext) {
    if (!path || !*path) return "";
    std::vector<char> root(std::strlen(path ? path : "") + 1);
    if (!io_pathname_root(root.data(), root.size(), path)) return "";
    return std::string(root.data()) + (ext ? ext : "");
}
