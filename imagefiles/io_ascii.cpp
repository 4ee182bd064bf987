// io_ascii.cpp - the ".cmt" text part (see io_ascii.h).
//
// The file is plain text: written as the UTF-8 bytes of the text with CR
// LF line ends, read in the toolkit's text mode with CR LF folded to LF.
// Texts from Windows are single-byte Windows-1252; a text that is not valid
// UTF-8 is taken as such and converted. Several text items of one list are
// written one after another into the same file; reading gives the whole
// file as one text. The cap keeps a comment within the 32,766 bytes that
// every reader of these files allows; texts are cut only between
// characters.

#include "imagefiles/io_ascii.h"

#include "core/io_swap.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The code points of Windows-1252 bytes 0x80..0x9F; the five bytes it
// leaves undefined stand for the control characters of the same value, as
// Windows converts them. 0xA0..0xFF are the Latin-1 characters.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// sequence_length: the bytes of the valid UTF-8 sequence at s (n bytes
// left), 0 when none starts there; *partial is set when the bytes left are
// a valid beginning of a longer sequence.
long sequence_length(const unsigned char* s, long n, bool* partial) {
    *partial = false;
    unsigned c = s[0];
    if (c < 0x80) return 1;
    long len;
    unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0; // no overlong forms
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else
        return 0;
    for (long i = 1; i < len; i++) {
        if (i >= n) {
            *partial = true;
            return 0;
        }
        unsigned b = s[i];
        if (i == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
    }
    return len;
}

void put_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

} // namespace

long io_utf8_length(const char* bytes, long n) {
    const auto* s = (const unsigned char*)bytes;
    long at = 0;
    while (at < n) {
        bool partial;
        long len = sequence_length(s + at, n - at, &partial);
        if (len == 0) break;
        at += len;
    }
    return at;
}

char* io_text_utf8(const char* bytes, long n, long* length) {
    if (n < 0) n = 0;
    if (io_utf8_length(bytes, n) == n) {
        char* t = (char*)kx_alloc_msg(n + 1);
        if (t && n) std::memcpy(t, bytes, (size_t)n);
        if (length) *length = t ? n : 0;
        return t;
    }
    std::string out;
    out.reserve((size_t)n * 2);
    for (long i = 0; i < n; i++) {
        unsigned c = (unsigned char)bytes[i];
        put_utf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    char* t = (char*)kx_alloc_msg((long)out.size() + 1);
    if (t) std::memcpy(t, out.data(), out.size());
    if (length) *length = t ? (long)out.size() : 0;
    return t;
}

long io_utf8_cut(const char* text, long max) {
    long n = max;
    // back over continuation bytes to the start of the character at max
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
        n--;
    return n;
}

int io_write_text(ANALYSIS_ITEM* item, ND_FILE* text) {
    SLOG("io_write_text", SLOG_ENTRY, "type %d", item ? item->analysis_type : 0);
    int r =
        item && io_is_text_type(item->analysis_type) ? io_wr_ascii(text, item) : IO_UNKNOWN_TYPE;
    SLOG("io_write_text", SLOG_EXIT, "%d", r);
    return r;
}

int io_wr_ascii(ND_FILE* text, ANALYSIS_ITEM* item) {
    SLOG("io_wr_ascii", SLOG_ENTRY, "%s", ndcore_file_path(text));
    char* s = item ? (char*)item->analysis_ptr : nullptr;
    if (!s || !text) {
        SLOG("io_wr_ascii", SLOG_EXIT, "no text, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    size_t length = std::strlen(s);
    bool cut = length > (size_t)IO_TEXT_MAX;
    if (cut) {
        // the comment in memory is cut too, so that it shows what was saved
        long keep = io_utf8_cut(s, IO_TEXT_MAX - 1);
        s[keep] = 0;
        SLOG("io_wr_ascii", SLOG_DETAIL4, "text of %zu bytes cut to %ld", length, keep);
        length = (size_t)keep;
    }
    std::string out;
    out.reserve(length + length / 16 + 1);
    for (size_t i = 0; i < length; i++) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    if (cut) out += '\0';
    long n = (long)out.size();
    int r = io_write_count(text, out.data(), n) == n ? IO_OK : IO_WRITE_FAILED;
    SLOG("io_wr_ascii", SLOG_EXIT, "%ld bytes, %d", n, r);
    return r;
}

int io_read_text(ANALYSIS_ITEM* item, ND_FILE* text) {
    SLOG("io_read_text", SLOG_ENTRY, "type %d", item ? item->analysis_type : 0);
    int r =
        item && io_is_text_type(item->analysis_type) ? io_rd_ascii(text, item) : IO_UNKNOWN_TYPE;
    SLOG("io_read_text", SLOG_EXIT, "%d", r);
    return r;
}

int io_rd_ascii(ND_FILE* text, ANALYSIS_ITEM* item) {
    SLOG("io_rd_ascii", SLOG_ENTRY, "%s", ndcore_file_path(text));
    if (!text || !item) {
        SLOG("io_rd_ascii", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    long long size = ndcore_file_size(text);
    if (size < 0) {
        SLOG("io_rd_ascii", SLOG_EXIT, "size unknown, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    if (size == 0) {
        SLOG("io_rd_ascii", SLOG_EXIT, "empty, 0");
        return IO_OK;
    }
    const long long full = size;
    if (size > IO_TEXT_MAX) size = IO_TEXT_MAX;
    char* s = (char*)kx_alloc_msg((long)size + 1);
    if (!s) {
        SLOG("io_rd_ascii", SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    long got = ndcore_file_read(text, s, (long)size);
    if (got < 0) {
        kx_free(s);
        SLOG("io_rd_ascii", SLOG_EXIT, "read failed, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    s[got] = 0;
    // a file cut at the cap may end inside a character: that one goes
    if (full > IO_TEXT_MAX) {
        long valid = io_utf8_length(s, got);
        bool partial = false;
        if (valid < got) sequence_length((const unsigned char*)s + valid, got - valid, &partial);
        if (partial) {
            got = valid;
            s[got] = 0;
        }
    }
    if (io_utf8_length(s, got) < got) {
        long n = 0;
        char* t = io_text_utf8(s, got, &n);
        kx_free(s);
        if (!t) {
            SLOG("io_rd_ascii", SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
            return IO_NO_MEMORY;
        }
        SLOG("io_rd_ascii", SLOG_DETAIL4, "%ld Windows-1252 characters as %ld UTF-8 bytes", got, n);
        s = t;
        got = n;
    }
    item->analysis_ptr = s;
    SLOG("io_rd_ascii", SLOG_EXIT, "%ld bytes, 0", got);
    return IO_OK;
}
