// io_lzw.cpp - the LZW decoder of TIFF strips (see io_lzw.h).
//
// Every string of the table is stored whole in the string buffer
// (io_strb): an entry is a pointer to its bytes and its length, and a new
// entry is a copy of its prefix's bytes plus one byte. Writing a code is
// then one block copy, and no allocation happens per code apart from the
// string buffer's block chaining. Codes are read through the bit reader
// (io_bits), whose reads are inline.
//
// Speed matters here: a 16-bit image of 4000 x 5000 pixels is some 10
// million codes. The per-code work is a bit read, a copy of the string out
// and a copy of the previous string into the new entry.
//
// State: the table S_ptab, the next free entry S_itabFree and the code
// width S_lenNextCode exist for one call of lzw_decompress; outside a call
// S_itabFree is 0 and no table exists.

#include "imagefiles/io_lzw.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_bits.h"
#include "imagefiles/io_strb.h"

#include <cstring>

namespace {

// LZW_ENTRY: one entry of the table: its string's bytes and length.
struct LZW_ENTRY {
    const uint8_t* str; // null for 256 and 257 and free entries
    size_t len;
};

LZW_ENTRY* S_ptab = nullptr; // LZW_MAX_TAB entries during a call
uint32_t S_itabFree = 0;     // next free entry; 0 when no table exists
unsigned S_lenNextCode = 9;  // width of the next code, 9..12
IO_BIT_READER s_reader;      // the input of the call

// The widths grow after these entries are added (early change).
constexpr uint32_t WIDTH_10_AFTER = 510;
constexpr uint32_t WIDTH_11_AFTER = 1022;
constexpr uint32_t WIDTH_12_AFTER = 2046;

inline int next_code(uint32_t* code) {
    return io_bits_get(&s_reader, code, S_lenNextCode);
}

// add_string: the body of lzw_add_string.
inline int add_string(uint32_t old_code, uint32_t code) {
    if (S_itabFree >= LZW_MAX_TAB) {
        SLOG("lzw_add_string", SLOG_DETAIL4, "S_itabFree %u, C_maxTab %d", S_itabFree,
             (int)LZW_MAX_TAB);
        return 0;
    }
    if (old_code > S_itabFree || code > S_itabFree) return 0;
    const LZW_ENTRY& prefix = S_ptab[old_code];
    // the first byte of code's string: for code == S_itabFree (the entry
    // being made) it is the prefix's own first byte
    const LZW_ENTRY& tail = code < S_itabFree ? S_ptab[code] : prefix;
    if (prefix.len == 0 || tail.len == 0) return 0;
    size_t n = prefix.len + 1;
    uint8_t* s = io_strb_alloc(n);
    if (!s) {
        SLOG("lzw_add_string", SLOG_ERROR, "can't alloc %zu", n);
        return 0;
    }
    std::memcpy(s, prefix.str, prefix.len);
    s[prefix.len] = tail.str[0];
    S_ptab[S_itabFree] = {s, n};
    S_itabFree++;
    if (S_itabFree == WIDTH_10_AFTER + 1)
        S_lenNextCode = 10;
    else if (S_itabFree == WIDTH_11_AFTER + 1)
        S_lenNextCode = 11;
    else if (S_itabFree == WIDTH_12_AFTER + 1)
        S_lenNextCode = 12;
    return 1;
}

// put: copies n bytes of s to out at *pos, cut at len; false when cut.
inline bool put(uint8_t* out, size_t len, size_t* pos, const uint8_t* s, size_t n) {
    size_t room = len - *pos;
    if (n == 1 && room > 0) {
        out[(*pos)++] = s[0];
        return true;
    }
    size_t k = n < room ? n : room;
    std::memcpy(out + *pos, s, k);
    *pos += k;
    return k == n;
}

// dump: the input in trace lines of ten bytes.
void dump(const uint8_t* input, size_t len) {
    char line[64];
    for (size_t i = 0; i < len; i += 10) {
        int n = 0;
        for (size_t j = i; j < len && j < i + 10; j++)
            n += std::snprintf(line + n, sizeof line - (size_t)n, " %02x", input[j]);
        SLOG("lzw_decompress", SLOG_DETAIL5, "%6zu:%s", i, line);
    }
}

// free_table: the end of every call.
void free_table() {
    io_strb_free_all();
    kx_free(S_ptab);
    S_ptab = nullptr;
    S_itabFree = 0;
}

} // namespace

int lzw_init_table() {
    if (S_itabFree == LZW_FIRST_FREE) return 1; // nothing added since the last one
    io_strb_free_all();
    uint8_t* bytes = io_strb_alloc(256);
    if (!bytes) {
        SLOG("lzw_init_table", SLOG_ERROR, "alloc %d fails", 256);
        return 0;
    }
    for (uint32_t i = 0; i < 256; i++) {
        bytes[i] = (uint8_t)i;
        S_ptab[i] = {bytes + i, 1};
    }
    std::memset(S_ptab + 256, 0, sizeof(LZW_ENTRY) * (LZW_MAX_TAB - 256));
    S_itabFree = LZW_FIRST_FREE;
    S_lenNextCode = 9;
    return 1;
}

int lzw_add_string(uint32_t old_code, uint32_t code) {
    return S_ptab ? add_string(old_code, code) : 0;
}

int lzw_next_code(uint32_t* code) {
    return next_code(code);
}

int lzw_decompress(uint8_t* output, size_t lenOut, const uint8_t* input, size_t lenIn, int trace,
                   size_t* produced) {
    SLOG("lzw_decompress", SLOG_ENTRY, "out %zu, in %zu", lenOut, lenIn);
    if (produced) *produced = 0;
    if (!output || !input) {
        SLOG("lzw_decompress", SLOG_EXIT, "no buffer, FALSE");
        return 0;
    }
    S_ptab = (LZW_ENTRY*)kx_alloc_msg((long)(sizeof(LZW_ENTRY) * LZW_MAX_TAB));
    if (!S_ptab) {
        SLOG("lzw_decompress", SLOG_EXIT, "can't S_ptab (%d)", (int)LZW_MAX_TAB);
        return 0;
    }
    S_itabFree = 0;
    if (!lzw_init_table()) {
        free_table();
        SLOG("lzw_decompress", SLOG_EXIT, "no table, FALSE");
        return 0;
    }
    if (trace) dump(input, lenIn);
    io_bits_init(&s_reader, input, lenIn);

    size_t pos = 0;
    uint32_t code = 0, old_code = 0;
    bool have_old = false; // a code was decoded since the last clear
    bool ended = false;    // the end code was read
    const char* why = "input ended";
    if (next_code(&code)) {
        for (;;) {
            if (trace) SLOG("lzw_decompress", SLOG_DETAIL5, "code %u at %zu", code, pos);
            if (code == LZW_EOI_CODE) {
                ended = true;
                break;
            }
            if (pos >= lenOut) {
                why = "output full before the end code";
                break;
            }
            bool whole;
            if (code == LZW_CLR_CODE) {
                if (!lzw_init_table()) {
                    why = "no table";
                    break;
                }
                // the code after the clear (further clears change nothing)
                bool got;
                while ((got = next_code(&code)) && code == LZW_CLR_CODE) {
                }
                if (!got) break;
                if (code == LZW_EOI_CODE) {
                    ended = true;
                    break;
                }
                if (code > 255) {
                    why = "entry code right after a clear";
                    break;
                }
                whole = put(output, lenOut, &pos, S_ptab[code].str, 1);
            } else if (!have_old) {
                // a stream that does not begin with a clear code
                if (code > 255) {
                    why = "entry code before any string";
                    break;
                }
                whole = put(output, lenOut, &pos, S_ptab[code].str, 1);
            } else if (code < S_itabFree) {
                const LZW_ENTRY& e = S_ptab[code];
                whole = put(output, lenOut, &pos, e.str, e.len);
                if (!add_string(old_code, code)) {
                    why = "!lzw_add_string";
                    break;
                }
            } else if (code == S_itabFree) {
                // KwKwK: the previous string and its own first byte
                const LZW_ENTRY& e = S_ptab[old_code];
                whole = put(output, lenOut, &pos, e.str, e.len);
                whole = whole && put(output, lenOut, &pos, e.str, 1);
                if (!add_string(old_code, old_code)) {
                    why = "! oldcode lzw_add_string";
                    break;
                }
            } else {
                why = "code beyond the next free entry";
                break;
            }
            if (!whole) {
                why = "output longer than the buffer";
                break;
            }
            old_code = code;
            have_old = true;
            if (!next_code(&code)) break;
        }
    }
    free_table();
    if (produced) *produced = pos;
    if (!ended) {
        SLOG("lzw_decompress", SLOG_EXIT, "%s, %zu bytes, FALSE", why, pos);
        return 0;
    }
    SLOG("lzw_decompress", SLOG_EXIT, "%zu bytes, TRUE", pos);
    return 1;
}
