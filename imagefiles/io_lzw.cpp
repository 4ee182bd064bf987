// io_lzw.cpp - the LZW decoder of TIFF strips (see io_lzw.h).
//
// Every string of the table is stored whole in the string buffer
// (io_strb): an entry is a pointer to its bytes and its length, and a new
// entry is a copy of its prefix's bytes plus one byte. Writing a code is
// then one block copy, and no allocation happens per code apart from the
// string buffer's block chaining. Codes are read through the bit reader
// (io_bits).
//
// Speed matters here: a noisy 16-bit image of 4000 x 5000 pixels is some
// 30 million codes of one or two bytes each, so the work per code is what
// counts. The state of a call (the next free entry, the code width, the
// bit reader) is one LZW_STATE local to lzw_decompress, which the compiler
// keeps in registers; the bit reads, string allocations and short copies
// are all inline. lzw_add_string and lzw_next_code reach the same state
// through s_state during a call.
//
// State: the table S_ptab exists for one call of lzw_decompress; outside a
// call no table exists and the next free entry reads 0.

#include "imagefiles/io_lzw.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_bits.h"
#include "imagefiles/io_strb.h"

#include <cstdio>
#include <cstring>

namespace {

// LZW_ENTRY: one entry of the table: its string's bytes and length.
struct LZW_ENTRY {
    const uint8_t* str; // null for 256 and 257 and free entries
    size_t len;
};

// LZW_STATE: the state of one call.
struct LZW_STATE {
    uint32_t S_itabFree;    // next free entry
    unsigned S_lenNextCode; // width of the next code, 9..12
    uint32_t next_width_at; // the S_itabFree at which the width grows next
    IO_BIT_READER reader;   // the input
};

LZW_ENTRY* S_ptab = nullptr;  // LZW_MAX_TAB entries during a call
LZW_STATE* s_state = nullptr; // the state of the call in progress

// The widths grow after entries 510, 1022 and 2046 are added (early change).
constexpr uint32_t WIDTH_10_AT = 511, WIDTH_11_AT = 1023, WIDTH_12_AT = 2047;

inline int next_code(LZW_STATE* st, uint32_t* code) {
    return io_bits_get(&st->reader, code, st->S_lenNextCode);
}

// copy: n bytes; strings are mostly a few bytes long, where a loop is
// cheaper than a call.
inline void copy(uint8_t* to, const uint8_t* from, size_t n) {
    if (n <= 8) {
        for (size_t i = 0; i < n; i++)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// copy_word: n bytes where 8 may be read at from and written at to: a
// string of up to 8 bytes goes as one word (the bytes after it are written
// over later), without a branch on its length.
inline void copy_word(uint8_t* to, const uint8_t* from, size_t n) {
    if (n <= 8) {
        uint64_t w;
        std::memcpy(&w, from, 8);
        std::memcpy(to, &w, 8);
    } else {
        std::memcpy(to, from, n);
    }
}

// add_string: the body of lzw_add_string.
inline int add_string(LZW_STATE* st, uint32_t old_code, uint32_t code) {
    const uint32_t free = st->S_itabFree;
    if (free >= LZW_MAX_TAB) {
        SLOG("lzw_add_string", SLOG_DETAIL4, "S_itabFree %u, C_maxTab %d", free, (int)LZW_MAX_TAB);
        return 0;
    }
    if (old_code > free || code > free) return 0;
    const LZW_ENTRY& prefix = S_ptab[old_code];
    // the first byte of code's string: for code == free (the entry being
    // made) it is the prefix's own first byte
    const LZW_ENTRY& tail = code < free ? S_ptab[code] : prefix;
    if (prefix.len == 0 || tail.len == 0) return 0;
    size_t n = prefix.len + 1;
    uint8_t* s = io_strb_alloc(n);
    if (!s) {
        SLOG("lzw_add_string", SLOG_ERROR, "can't alloc %zu", n);
        return 0;
    }
    // every string lies in a block with slack after it: a word may move it
    copy_word(s, prefix.str, prefix.len);
    s[prefix.len] = tail.str[0];
    S_ptab[free] = {s, n};
    st->S_itabFree = free + 1;
    if (free + 1 == st->next_width_at) {
        st->S_lenNextCode++;
        st->next_width_at = st->S_lenNextCode == 10 ? WIDTH_11_AT : WIDTH_12_AT;
    }
    return 1;
}

// init_table: the body of lzw_init_table.
int init_table(LZW_STATE* st) {
    if (st->S_itabFree == LZW_FIRST_FREE) return 1; // nothing added since the last one
    io_strb_empty();
    uint8_t* bytes = io_strb_alloc(256);
    if (!bytes) {
        SLOG("lzw_init_table", SLOG_ERROR, "alloc %d fails", 256);
        return 0;
    }
    for (uint32_t i = 0; i < 256; i++) {
        bytes[i] = (uint8_t)i;
        S_ptab[i] = {bytes + i, 1};
    }
    // entries above 257 are never read before they are made again
    S_ptab[LZW_CLR_CODE] = S_ptab[LZW_EOI_CODE] = {nullptr, 0};
    st->S_itabFree = LZW_FIRST_FREE;
    st->S_lenNextCode = 9;
    st->next_width_at = WIDTH_10_AT;
    return 1;
}

// put: copies n bytes of s (a string of the table) to out at *pos, cut at
// len; false when cut.
inline bool put(uint8_t* out, size_t len, size_t* pos, const uint8_t* s, size_t n) {
    size_t room = len - *pos;
    if (room >= 8 && n <= 8) {
        copy_word(out + *pos, s, n);
        *pos += n;
        return true;
    }
    size_t k = n < room ? n : room;
    copy(out + *pos, s, k);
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
    s_state = nullptr;
}

} // namespace

int lzw_init_table() {
    return s_state ? init_table(s_state) : 0;
}

int lzw_add_string(uint32_t old_code, uint32_t code) {
    return s_state ? add_string(s_state, old_code, code) : 0;
}

int lzw_next_code(uint32_t* code) {
    return s_state ? next_code(s_state, code) : 0;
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
    LZW_STATE st{};
    s_state = &st;
    if (!init_table(&st)) {
        free_table();
        SLOG("lzw_decompress", SLOG_EXIT, "no table, FALSE");
        return 0;
    }
    if (trace) dump(input, lenIn);
    io_bits_init(&st.reader, input, lenIn);

    size_t pos = 0;
    uint32_t code = 0, old_code = 0;
    bool have_old = false; // a code was decoded since the last clear
    bool ended = false;    // the end code was read
    const char* why = "input ended";
    if (next_code(&st, &code)) {
        for (;;) {
            if (trace) SLOG("lzw_decompress", SLOG_DETAIL5, "code %u at %zu", code, pos);
            bool whole;
            if (code < st.S_itabFree && have_old && code != LZW_CLR_CODE && code != LZW_EOI_CODE) {
                // the common case: a known string
                if (pos >= lenOut) {
                    why = "output full before the end code";
                    break;
                }
                const LZW_ENTRY& e = S_ptab[code];
                whole = put(output, lenOut, &pos, e.str, e.len);
                if (!add_string(&st, old_code, code)) {
                    why = "!lzw_add_string";
                    break;
                }
            } else if (code == LZW_EOI_CODE) {
                ended = true;
                break;
            } else if (pos >= lenOut) {
                why = "output full before the end code";
                break;
            } else if (code == LZW_CLR_CODE) {
                if (!init_table(&st)) {
                    why = "no table";
                    break;
                }
                // the code after the clear (further clears change nothing)
                bool got;
                while ((got = next_code(&st, &code)) && code == LZW_CLR_CODE) {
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
            } else if (code == st.S_itabFree) {
                // KwKwK: the previous string and its own first byte
                const LZW_ENTRY& e = S_ptab[old_code];
                whole = put(output, lenOut, &pos, e.str, e.len);
                whole = whole && put(output, lenOut, &pos, e.str, 1);
                if (!add_string(&st, old_code, old_code)) {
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
            if (!next_code(&st, &code)) break;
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
