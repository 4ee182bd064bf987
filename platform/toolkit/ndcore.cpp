// ndcore.cpp - headless core services of the toolkit layer: memory blocks,
// strings and paths, file objects over stdio, memory streams and the
// error-trap chain. The GUI application object lives in ndvgm.cpp.
//
// File objects in text and line modes fold CRLF to LF on reading, so files
// written on Windows read like ours. Memory streams keep a sticky failure
// flag so block readers can read a whole record and test once.

#include "platform/toolkit/ndcore.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Start

static void* s_instance = nullptr;

void ndcore_startup() {}

void ndcore_set_instance(void* instance) {
    s_instance = instance;
}

// The link is read on the first call and the result kept in a static, so later calls return the
// same pointer. When /proc cannot be read, a bare program name is stored instead, without any
// folder.
const char* ndcore_module_path() {
    static std::string path;
    if (path.empty()) {
        std::error_code ec;
        fs::path p = fs::read_symlink("/proc/self/exe", ec);
        path = ec ? std::string("tarvex") : p.string();
    }
    return path.c_str();
}

// ---------------------------------------------------------------------------
// Memory

static std::atomic<ND_ALLOC_HANDLER> s_alloc_handler{nullptr};

// The result is null whatever the handler does, so callers can report and return in one
// expression; the request is not tried again. Code 1 marks a refused size, code 0 a request that
// got no memory.
static void* fail_alloc(int code) {
    ND_ALLOC_HANDLER h = s_alloc_handler.load();
    if (h) h(code);
    return nullptr;
}

// s_fail_after: requests still to succeed before the one the test seam
// fails; negative when off.
static std::atomic<int> s_fail_after{-1};

// forced_failure: 1 when this request is the one the test seam fails.
static int forced_failure() {
    int n = s_fail_after.load(std::memory_order_relaxed);
    // A failed exchange reloads n, so two threads cannot use up the same count. Armed with 2, two
    // requests take the value to 1 and then 0 and succeed, the third takes it to -1 and fails, and
    // the seam is then off.
    while (n >= 0) {
        if (s_fail_after.compare_exchange_weak(n, n - 1)) return n == 0;
    }
    return 0;
}

// 0 fails the very next request; a negative n turns the seam off.
void ndcore_fail_alloc_after(int n) {
    s_fail_after.store(n < 0 ? -1 : n);
}

// The block comes zero-filled. A size of 0 still asks for one byte, so a null result means failure
// and not an empty block.
void* ndcore_alloc(long size) {
    if (size < 0) return fail_alloc(1);
    if (forced_failure()) return fail_alloc(0);
    void* p = std::calloc(1, size ? (size_t)size : 1);
    return p ? p : fail_alloc(0);
}

// On failure the old block is untouched and still belongs to the caller. Bytes gained by growing
// are not cleared, unlike those of ndcore_alloc, and size 0 shrinks the block to one byte instead
// of freeing it.
void* ndcore_realloc(void* block, long size) {
    if (size < 0) return fail_alloc(1);
    if (forced_failure()) return fail_alloc(0);
    void* p = std::realloc(block, size ? (size_t)size : 1);
    return p ? p : fail_alloc(0);
}

void ndcore_free(void* block) {
    std::free(block);
}

void* ndcore_huge_alloc(long long size) {
    // Where size_t is narrower than long long, the cast below would cut a large size down to a
    // small one; the bound refuses such a size first.
    if (size < 0 || (unsigned long long)size > (unsigned long long)SIZE_MAX / 2)
        return fail_alloc(1);
    if (forced_failure()) return fail_alloc(0);
    void* p = std::calloc(1, size ? (size_t)size : 1);
    return p ? p : fail_alloc(0);
}

void ndcore_huge_free(void* block) {
    std::free(block);
}

ND_ALLOC_HANDLER ndcore_get_alloc_handler() {
    return s_alloc_handler.load();
}

// A null handler turns the reports off, and failures then show only as null results.
void ndcore_set_alloc_handler(ND_ALLOC_HANDLER handler) {
    s_alloc_handler.store(handler);
}

// ---------------------------------------------------------------------------
// Strings and paths

int ndcore_vsprintf(char* out, size_t size, const char* format, va_list args) {
    if (!out || size == 0) return 0;
    int n = std::vsnprintf(out, size, format ? format : "", args);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    // vsnprintf gives the length the whole text would need, while callers get the length really
    // stored: 20 characters into a size of 8 return 7.
    return (size_t)n >= size ? (int)size - 1 : n;
}

int ndcore_sprintf(char* out, size_t size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = ndcore_vsprintf(out, size, format, ap);
    va_end(ap);
    return n;
}

// Returns 1 when the whole text fitted and 0 when it was cut; out ends in a zero byte either way,
// unless there is no room at all.
int ndcore_strlcpy(char* out, const char* text, size_t size) {
    if (!out || size == 0) return 0;
    if (!text) text = "";
    size_t n = std::strlen(text);
    int whole = n < size;
    if (!whole) {
        // text[n] is the first byte left out, so a continuation byte there means the cut falls
        // inside a character. With bytes 61 C3 A9 and size 3, n starts at 2, sees A9, drops to 1,
        // sees the lead byte C3 and stops, leaving just 61.
        n = size - 1;
        // back up over UTF-8 continuation bytes so no character is split
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
    return whole;
}

int ndcore_str_cmp(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "");
}

// Only A to Z are folded; bytes of 0x80 and up compare as unsigned values. The loop ends at the
// first difference or at a shared zero byte, so a prefix sorts before the longer text.
int ndcore_str_cmp_nocase(const char* a, const char* b) {
    const unsigned char* p = (const unsigned char*)(a ? a : "");
    const unsigned char* q = (const unsigned char*)(b ? b : "");
    for (;; p++, q++) {
        int c = (*p >= 'A' && *p <= 'Z') ? *p + 32 : *p;
        int d = (*q >= 'A' && *q <= 'Z') ? *q + 32 : *q;
        if (c != d || c == 0) return c - d;
    }
}

// Null stays null and does not become an empty copy. The copy is an ndcore_alloc block, which the
// caller releases with ndcore_free.
char* ndcore_str_dup(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* p = (char*)ndcore_alloc((long)n + 1);
    if (p) std::memcpy(p, text, n + 1);
    return p;
}

// Reading stops at the first character that is no digit, so "12ab" gives 12. Text without a number
// gives 0, which the caller cannot tell from "0".
long ndcore_str_to_int(const char* text) {
    if (!text) return 0;
    return std::strtol(text, nullptr, 10);
}

// The mask bits add parts in path order, so all three give the path back. "/a/b.c/d.tar.gz" splits
// into "/a/b.c/", "d.tar" and ".gz"; the folder keeps its slash and the extension its dot.
char* ndcore_path_part(const char* path, int mask, char* out, size_t size) {
    if (!out || size == 0) return out;
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("/\\");
    size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = p.rfind('.');
    // A dot in a folder name, or one that starts the file name as in ".profile", begins no
    // extension. Putting dot at the end of the path makes the extension empty and the name whole.
    if (dot == std::string::npos || dot < name_at || dot == name_at) dot = p.size();
    std::string r;
    if (mask & ND_PATH_FOLDER) r += p.substr(0, name_at);
    if (mask & ND_PATH_NAME) r += p.substr(name_at, dot - name_at);
    if (mask & ND_PATH_EXT) r += p.substr(dot);
    ndcore_strlcpy(out, r.c_str(), size);
    return out;
}

// stat follows symbolic links, so a link whose target is gone counts as missing, while a folder
// counts as existing.
int ndcore_path_exists(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0;
}

int ndcore_make_dir(const char* path) {
    if (!path || !*path) return -1;
    std::error_code ec;
    fs::create_directories(path, ec);
    // The answer comes from what is there now, not from the creation: a folder that already
    // existed is a success, a plain file in its place is not.
    return fs::is_directory(path, ec) ? 0 : -1;
}

// The seam of a full disk: s_write_budget bytes may still be written
// under s_full_folder before every write there fails; negative when off.
// Tests arm it from their one thread; the budget alone is atomic.
static std::atomic<long long> s_write_budget{-1};
// Compared as a plain prefix of the path text, so "/tmp/a" also covers "/tmp/ab/x".
static std::string s_full_folder;

void ndcore_fail_write_after(const char* folder, long long n) {
    // The budget is off while the folder changes, so an old budget is not applied to the new
    // folder.
    s_write_budget.store(-1);
    s_full_folder = folder ? folder : "";
    s_write_budget.store(n < 0 ? -1 : n);
}

// The seam of a file that cannot be read: s_unreadable, or "" when off.
static std::string s_unreadable;

void ndcore_fail_read_of(const char* path) {
    s_unreadable = path ? path : "";
}

// unreadable: the seam refuses path to readers.
static bool unreadable(const char* path) {
    // The texts must match exactly; another spelling of the same file is not refused.
    return !s_unreadable.empty() && s_unreadable == path;
}

// write_allowance: how many of n bytes may be written now into path; the
// budget of the seam, when on for path, goes down by that many.
static size_t write_allowance(const std::string& path, size_t n) {
    long long left = s_write_budget.load(std::memory_order_relaxed);
    if (left < 0 || path.compare(0, s_full_folder.size(), s_full_folder) != 0) return n;
    // With a budget of 100, three writes of 60 are granted 60, 40 and 0. A failed exchange reloads
    // left and works out the share again; if the seam was turned off meanwhile, the loop ends and
    // all n bytes are granted.
    while (left >= 0) {
        long long take = (long long)n < left ? (long long)n : left;
        if (s_write_budget.compare_exchange_weak(left, left - take)) return (size_t)take;
    }
    return n;
}

// copy_counted: from copied into to within the seam's budget; what fits
// is written, then ENOSPC as from a full disk.
static int copy_counted(const char* from, const char* to) {
    FILE* in = std::fopen(from, "rb");
    if (!in) return -1;
    FILE* out = std::fopen(to, "wb");
    if (!out) {
        // fclose may change errno, so the reason the open failed is kept across it.
        int e = errno;
        std::fclose(in);
        errno = e;
        return -1;
    }
    char buf[65536];
    size_t got;
    int r = 0;
    while (r == 0 && (got = std::fread(buf, 1, sizeof buf, in)) > 0) {
        size_t put = write_allowance(to, got);
        // A short grant is still written before the copy fails, so the target keeps the part that
        // fitted, as on a disk that fills up midway.
        if (std::fwrite(buf, 1, put, out) != put || put < got) r = -1;
    }
    if (std::ferror(in)) r = -1;
    std::fclose(in);
    // fclose writes out what stdio still holds, so a write error may show up only here.
    if (std::fclose(out) != 0) r = -1;
    if (r != 0) errno = ENOSPC;
    return r;
}

int ndcore_file_copy(const char* from, const char* to) {
    if (!from || !to) return -1;
    if (unreadable(from)) {
        errno = EACCES;
        return -1;
    }
    // fs::copy_file does not go through write_allowance, so a target under the seam's folder has
    // to take the counted loop.
    if (s_write_budget.load(std::memory_order_relaxed) >= 0 &&
        std::string(to).compare(0, s_full_folder.size(), s_full_folder) == 0)
        return copy_counted(from, to);
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) errno = ec.value();
    return ec ? -1 : 0;
}

int ndcore_file_delete(const char* path) {
    return path && ::unlink(path) == 0 ? 0 : -1;
}

// ndcore_file_replace returns an error number; here it becomes -1 with errno set. A move between
// file systems fails, because rename cannot do it.
int ndcore_file_move(const char* from, const char* to) {
    int err = ndcore_file_replace(from, to, nullptr);
    if (err != 0) errno = err;
    return err == 0 ? 0 : -1;
}

// system_sync: fsync of path opened for reading (a folder's entries are
// written out the same way).
static int system_sync(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = ::fsync(fd);
    // close may overwrite the errno that fsync left, and written_out needs that value to judge the
    // failure.
    int err = errno;
    ::close(fd);
    errno = err;
    return r;
}

static ND_SYNC s_sync = system_sync;

// Returns the function in use until now, so a caller can put it back later; null restores the
// system one.
ND_SYNC ndcore_set_sync(ND_SYNC sync_fn) {
    ND_SYNC old = s_sync;
    s_sync = sync_fn ? sync_fn : system_sync;
    return old;
}

// written_out: 0 when the sync of path wrote its data out, or could not
// be tried; else the error that says the data are not on the disk.
static int written_out(const char* path) {
    // Cleared first so that a sync function that fails without setting errno is reported as EIO
    // and not with a stale value.
    errno = 0;
    if (s_sync(path) == 0) return 0;
    const int err = errno ? errno : EIO;
    // Only these three errors say that data were lost. Others, such as EINVAL from a file system
    // without fsync, or a file that cannot be opened, count as not tried and give 0.
    return err == EIO || err == ENOSPC || err == EDQUOT ? err : 0;
}

// Returns the error number itself, not -1 with errno.
int ndcore_file_sync(const char* path) {
    if (!path || !*path) return EINVAL;
    return written_out(path);
}

// folder_of: the folder path lies in ("." for a bare name).
static std::string folder_of(const char* path) {
    // "/a" lies in "/", "a/b" in "a" and "b" in ".". Only the forward slash separates here, unlike
    // in ndcore_path_part.
    const std::string p = path;
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Returns 0 or an error number. The order is data, rename, folder entries; when the first step
// fails, the old file under the new name is still untouched.
int ndcore_file_replace(const char* from, const char* to,
                        int (*rename_fn)(const char* from, const char* to)) {
    if (!from || !to || !*from || !*to) return EINVAL;
    // the data first: a rename that reaches the disk before them leaves
    // the name on an empty or cut file after a power cut
    if (const int err = written_out(from)) return err;
    errno = 0;
    if ((rename_fn ? rename_fn(from, to) : std::rename(from, to)) != 0) return errno ? errno : EIO;
    // then the entries: the folder of the new name, and the one the file
    // left when it moved between folders
    const std::string dest = folder_of(to), source = folder_of(from);
    // The rename has already taken effect, so the results of the folder syncs do not change the
    // answer.
    s_sync(dest.c_str());
    if (source != dest) s_sync(source.c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// File objects

struct ND_FILE {
    // Kept for the life of the object, so it can be opened again and measured while closed.
    std::string path;
    // Owned by the object; null means not open, which the read and write functions test first.
    FILE* fp = nullptr;
    int access = ND_READ;
    int mode = ND_BINARY;
    // The errno value of the last recorded failure; a successful open sets it back to 0.
    int error = 0;
    // Stays set from a failed write or flush until the next successful open, so that
    // ndcore_file_close can report a failure the caller passed over.
    bool write_failed = false;
};

// Nothing is opened yet, so a missing file shows only in FILE_TryOpen. The caller releases the
// object with ndcore_file_free.
ND_FILE* FILE_New(const char* path) {
    if (!path) return nullptr;
    ND_FILE* f = new (std::nothrow) ND_FILE;
    if (!f) return (ND_FILE*)fail_alloc(0);
    f->path = path;
    return f;
}

int FILE_TryOpen(ND_FILE* f, int access, int mode) {
    if (!f) return 0;
    if (f->fp) {
        std::fclose(f->fp);
        f->fp = nullptr;
    }
    // stdio is opened in binary whatever the mode, since the folding of line ends is done by the
    // read functions here. An access that is neither write nor append opens for reading.
    const char* how = access == ND_WRITE ? "wb" : access == ND_APPEND ? "ab" : "rb";
    if (access == ND_READ && unreadable(f->path.c_str())) {
        f->error = EACCES;
        return 0;
    }
    errno = 0;
    f->fp = std::fopen(f->path.c_str(), how);
    if (!f->fp) {
        f->error = errno ? errno : EIO;
        return 0;
    }
    if (access == ND_READ) {
        // fopen succeeds on folders; reading one fails later, so refuse it now
        struct stat st;
        if (::fstat(fileno(f->fp), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(f->fp);
            f->fp = nullptr;
            f->error = EISDIR;
            return 0;
        }
    }
    f->access = access;
    f->mode = mode;
    f->error = 0;
    f->write_failed = false;
    return 1;
}

int ndcore_file_error(const ND_FILE* f) {
    return f ? f->error : EINVAL;
}

const char* ndcore_file_path(const ND_FILE* f) {
    return f ? f->path.c_str() : "";
}

long ndcore_file_read(ND_FILE* f, void* buffer, long n) {
    if (!f || !f->fp || !buffer || n < 0) return -1;
    if (f->mode == ND_BINARY) {
        size_t got = std::fread(buffer, 1, (size_t)n, f->fp);
        if (got < (size_t)n && std::ferror(f->fp)) {
            f->error = errno ? errno : EIO;
            // Bytes read before the error are still handed over, so a short count may mean either
            // the end of the file or a failure; ndcore_file_error tells them apart.
            return got ? (long)got : -1;
        }
        return (long)got;
    }
    // text: a CR directly before LF is dropped
    unsigned char* out = (unsigned char*)buffer;
    // k counts bytes after folding: the four bytes a CR LF b come back as 3, so the result is not
    // a distance in the file.
    long k = 0;
    while (k < n) {
        int c = std::getc(f->fp);
        if (c == EOF) break;
        if (c == '\r') {
            // One byte of look-ahead decides: CR LF becomes LF, and a lone CR is kept while the
            // byte after it goes back to the stream.
            int d = std::getc(f->fp);
            if (d == '\n')
                c = '\n';
            else if (d != EOF)
                std::ungetc(d, f->fp);
        }
        out[k++] = (unsigned char)c;
    }
    return k;
}

// Returns the length without the line end, so an empty line gives 0 and only the end of the file
// or a bad argument gives -1. CR LF is folded in every mode.
long ndcore_file_read_line(ND_FILE* f, char* buffer, long size) {
    if (!f || !f->fp || !buffer || size <= 0) return -1;
    long k = 0;
    int c = std::getc(f->fp);
    if (c == EOF) {
        buffer[0] = 0;
        return -1;
    }
    for (; c != EOF && c != '\n'; c = std::getc(f->fp)) {
        if (c == '\r') {
            int d = std::getc(f->fp);
            if (d == '\n' || d == EOF) break;
            std::ungetc(d, f->fp);
        }
        // The rest of a long line is read and dropped, so the next call starts on a new line. With
        // size 4, "abcdef" is stored as "abc" and returns 3.
        if (k < size - 1) buffer[k++] = (char)c;
    }
    buffer[k] = 0;
    return k;
}

long ndcore_file_next_line(ND_FILE* f, char* buffer, long size) {
    return ndcore_file_read_line(f, buffer, size);
}

long ndcore_file_write(ND_FILE* f, const void* buffer, long n) {
    // A null buffer is accepted only with n of 0.
    if (!f || !f->fp || (!buffer && n) || n < 0 || f->access == ND_READ) return -1;
    // the seam of a full disk lets through what still fits
    size_t may = write_allowance(f->path, (size_t)n);
    size_t put = may ? std::fwrite(buffer, 1, may, f->fp) : 0;
    if (put < (size_t)n) {
        // Fewer bytes than allowed means stdio itself failed; all allowed bytes written but fewer
        // than n means the seam held some back.
        if (put < may)
            f->error = errno ? errno : EIO;
        else
            f->error = ENOSPC; // the seam's full disk
        // The bytes that fitted stay in the file although the caller gets -1.
        f->write_failed = true;
        return -1;
    }
    return n;
}

long ndcore_file_write_block(ND_FILE* f, const void* buffer, long n) {
    return ndcore_file_write(f, buffer, n);
}

long ndcore_file_write_string(ND_FILE* f, const char* text) {
    return ndcore_file_write(f, text ? text : "", text ? (long)std::strlen(text) : 0);
}

long ndcore_file_printf(ND_FILE* f, const char* format, ...) {
    va_list ap, ap2;
    va_start(ap, format);
    // The measuring call below uses up ap, so the second pass needs a copy of its own.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return -1;
    }
    // The extra byte holds vsnprintf's terminator, which is not written to the file.
    std::vector<char> buf((size_t)n + 1);
    std::vsnprintf(buf.data(), buf.size(), format, ap2);
    va_end(ap2);
    return ndcore_file_write(f, buf.data(), n);
}

int ndcore_file_flush(ND_FILE* f) {
    if (!f || !f->fp) return -1;
    // Writes usually stop in stdio's buffer, so a full disk may be noticed only at this point.
    if (std::fflush(f->fp) != 0) {
        f->error = errno ? errno : EIO;
        f->write_failed = true;
        return -1;
    }
    return 0;
}

// Success is 0 here, while ndcore_memstream_seek returns 1 for it.
int ndcore_file_seek(ND_FILE* f, long long offset) {
    if (!f || !f->fp || offset < 0) return -1;
    return fseeko(f->fp, (off_t)offset, SEEK_SET) == 0 ? 0 : -1;
}

// Counts bytes of the file as stored, so in text mode it can move further than the counts the
// reads return.
long long ndcore_file_tell(ND_FILE* f) {
    if (!f || !f->fp) return -1;
    return (long long)ftello(f->fp);
}

long long ndcore_file_size(ND_FILE* f) {
    if (!f) return -1;
    if (f->fp) {
        // Bytes still in stdio's buffer are not part of the size fstat sees until they are
        // flushed.
        std::fflush(f->fp);
        struct stat st;
        if (::fstat(fileno(f->fp), &st) == 0) return (long long)st.st_size;
        return -1;
    }
    struct stat st;
    return ::stat(f->path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

int ndcore_file_rewind(ND_FILE* f) {
    return ndcore_file_seek(f, 0);
}

int ndcore_file_eof(ND_FILE* f) {
    if (!f || !f->fp) return 1;
    // Peeking finds the end before any read has failed, which feof would not; the byte goes back
    // for the next read.
    int c = std::getc(f->fp);
    if (c == EOF) return 1;
    std::ungetc(c, f->fp);
    return 0;
}

int ndcore_file_close(ND_FILE* f) {
    if (!f || !f->fp) return 0;
    // fclose stands first so that the stream is closed even when write_failed alone already
    // settles the result.
    int bad = std::fclose(f->fp) != 0 || f->write_failed;
    // An error recorded earlier is kept, since it names the first cause better than the close
    // does.
    if (bad && !f->error) f->error = errno ? errno : EIO;
    f->fp = nullptr;
    return bad ? -1 : 0;
}

// The result of the close is dropped here, so a writer that must know its data went out calls
// ndcore_file_close first.
void ndcore_file_free(ND_FILE* f) {
    if (!f) return;
    ndcore_file_close(f);
    delete f;
}

// ---------------------------------------------------------------------------
// Memory streams

struct ND_MEMSTREAM {
    // Points at the caller's memory or, for a growable stream, at the storage in own.
    unsigned char* data = nullptr;
    long long size = 0;
    // Stays between 0 and size, which lets the bounds tests subtract without going negative.
    long long pos = 0;
    int order = ND_ORDER_LITTLE;
    // Nothing here clears it once set; a stream that failed stays failed until it is closed.
    bool failed = false;
    bool growable = false;
    std::vector<unsigned char> own; // storage of a growable stream
};

// The memory is borrowed: the caller keeps it alive until the close and frees it. Null is allowed
// only with size 0, and an order other than big counts as little.
ND_MEMSTREAM* ndcore_memstream_open(void* data, long long size, int order) {
    if (size < 0 || (!data && size > 0)) return nullptr;
    ND_MEMSTREAM* ms = new (std::nothrow) ND_MEMSTREAM;
    if (!ms) return (ND_MEMSTREAM*)fail_alloc(0);
    ms->data = (unsigned char*)data;
    ms->size = size;
    ms->order = order == ND_ORDER_BIG ? ND_ORDER_BIG : ND_ORDER_LITTLE;
    return ms;
}

ND_MEMSTREAM* ndcore_memstream_new(int order) {
    ND_MEMSTREAM* ms = ndcore_memstream_open(nullptr, 0, order);
    if (ms) ms->growable = true;
    return ms;
}

void ndcore_memstream_close(ND_MEMSTREAM* ms) {
    delete ms;
}

// May change in mid-stream; only numbers read or written afterwards follow the new order.
void ndcore_memstream_set_order(ND_MEMSTREAM* ms, int order) {
    if (ms) ms->order = order == ND_ORDER_BIG ? ND_ORDER_BIG : ND_ORDER_LITTLE;
}

int ndcore_memstream_order(const ND_MEMSTREAM* ms) {
    return ms ? ms->order : ND_ORDER_LITTLE;
}
long long ndcore_memstream_tell(const ND_MEMSTREAM* ms) {
    return ms ? ms->pos : 0;
}
long long ndcore_memstream_size(const ND_MEMSTREAM* ms) {
    return ms ? ms->size : 0;
}
long long ndcore_memstream_left(const ND_MEMSTREAM* ms) {
    return ms ? ms->size - ms->pos : 0;
}
int ndcore_memstream_failed(const ND_MEMSTREAM* ms) {
    return !ms || ms->failed;
}
// For a growable stream the pointer holds only until the next put, because growing may move the
// storage.
const unsigned char* ndcore_memstream_data(const ND_MEMSTREAM* ms) {
    return ms ? ms->data : nullptr;
}

int ndcore_memstream_seek(ND_MEMSTREAM* ms, long long offset) {
    if (!ms) return 0;
    // An offset equal to the size is valid and puts the cursor at the end. A refused seek leaves
    // the cursor in place, unlike a refused skip.
    if (offset < 0 || offset > ms->size) {
        ms->failed = true;
        return 0;
    }
    ms->pos = offset;
    return 1;
}

int ndcore_memstream_skip(ND_MEMSTREAM* ms, long long n) {
    if (!ms) return 0;
    // Testing n against what is left, rather than adding it to pos, keeps a huge n from
    // overflowing.
    if (n < 0 || n > ms->size - ms->pos) {
        ms->failed = true;
        ms->pos = ms->size;
        return 0;
    }
    ms->pos += n;
    return 1;
}

// take: n bytes at the cursor, or null (flag set, cursor to the end) when fewer remain
static const unsigned char* take(ND_MEMSTREAM* ms, long long n) {
    if (!ms) return nullptr;
    if (n > ms->size - ms->pos) {
        ms->failed = true;
        // With the cursor at the end, later reads of one byte or more fail too, so a short record
        // cannot fall back into step halfway.
        ms->pos = ms->size;
        return nullptr;
    }
    const unsigned char* p = ms->data + ms->pos;
    ms->pos += n;
    return p;
}

// room: n writable bytes at the cursor, growing a growable stream
static unsigned char* room(ND_MEMSTREAM* ms, long long n) {
    if (!ms) return nullptr;
    if (n > ms->size - ms->pos) {
        if (!ms->growable) {
            ms->failed = true;
            return nullptr;
        }
        // Grows only by what is missing: at position 8 of 10 bytes, 4 more make the size 12 and
        // overwrite the last two. The resize may move the storage, so data is fetched again.
        ms->own.resize((size_t)(ms->pos + n));
        ms->data = ms->own.data();
        ms->size = (long long)ms->own.size();
    }
    unsigned char* p = ms->data + ms->pos;
    ms->pos += n;
    return p;
}

static uint64_t get_uint(ND_MEMSTREAM* ms, int n) {
    const unsigned char* p = take(ms, n);
    // 0 is also a valid value, so only the failure flag tells a short stream from a stored zero.
    if (!p) return 0;
    uint64_t v = 0;
    // Both loops start from the most significant byte: 12 34 reads as 0x1234 in big order and
    // 0x3412 in little order.
    if (ms->order == ND_ORDER_BIG)
        for (int i = 0; i < n; i++)
            v = (v << 8) | p[i];
    else
        for (int i = n - 1; i >= 0; i--)
            v = (v << 8) | p[i];
    return v;
}

static int put_uint(ND_MEMSTREAM* ms, uint64_t v, int n) {
    unsigned char* p = room(ms, n);
    if (!p) return 0;
    for (int i = 0; i < n; i++) {
        // i counts from the lowest byte of v. For 0x1234 in two bytes, 0x34 goes to index 1 in big
        // order and to index 0 in little order.
        int at = ms->order == ND_ORDER_BIG ? n - 1 - i : i;
        p[at] = (unsigned char)(v >> (8 * i));
    }
    return 1;
}

uint8_t ndcore_ms_get_u8(ND_MEMSTREAM* ms) {
    return (uint8_t)get_uint(ms, 1);
}
int8_t ndcore_ms_get_i8(ND_MEMSTREAM* ms) {
    // Narrowing brings the sign back: the byte FF arrives as 255 and leaves as -1.
    return (int8_t)get_uint(ms, 1);
}
uint16_t ndcore_ms_get_u16(ND_MEMSTREAM* ms) {
    return (uint16_t)get_uint(ms, 2);
}
int16_t ndcore_ms_get_i16(ND_MEMSTREAM* ms) {
    return (int16_t)get_uint(ms, 2);
}
uint32_t ndcore_ms_get_u32(ND_MEMSTREAM* ms) {
    return (uint32_t)get_uint(ms, 4);
}
int32_t ndcore_ms_get_i32(ND_MEMSTREAM* ms) {
    return (int32_t)get_uint(ms, 4);
}

float ndcore_ms_get_f32(ND_MEMSTREAM* ms) {
    uint32_t u = (uint32_t)get_uint(ms, 4);
    float f;
    // Copies the bit pattern, where a cast would convert the number; a failed read gives 0.0.
    std::memcpy(&f, &u, 4);
    return f;
}

double ndcore_ms_get_f64(ND_MEMSTREAM* ms) {
    uint64_t u = get_uint(ms, 8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

int ndcore_ms_get_bytes(ND_MEMSTREAM* ms, void* out, long long n) {
    if (n < 0) return 0;
    const unsigned char* p = take(ms, n);
    if (!p) {
        // A failed read clears the output, so the caller does not go on with old contents.
        if (out) std::memset(out, 0, (size_t)n);
        return 0;
    }
    if (out) std::memcpy(out, p, (size_t)n);
    return 1;
}

// Reads a fixed field: the cursor moves n bytes however short the text in it is. An 8-byte field
// holding "abc" and zeros gives "abc" and moves 8. Text too long for out is cut without changing
// the result.
int ndcore_ms_get_text(ND_MEMSTREAM* ms, char* out, size_t size, long long n) {
    if (n < 0) return 0;
    const unsigned char* p = take(ms, n);
    // Without an output buffer the field is just passed over.
    if (!out || size == 0) return p != nullptr;
    size_t k = 0;
    if (p)
        while (k < (size_t)n && k < size - 1 && p[k]) {
            out[k] = (char)p[k];
            k++;
        }
    out[k] = 0;
    return p != nullptr;
}

int ndcore_ms_put_u8(ND_MEMSTREAM* ms, uint8_t v) {
    return put_uint(ms, v, 1);
}
int ndcore_ms_put_u16(ND_MEMSTREAM* ms, uint16_t v) {
    return put_uint(ms, v, 2);
}
int ndcore_ms_put_i16(ND_MEMSTREAM* ms, int16_t v) {
    return put_uint(ms, (uint16_t)v, 2);
}
int ndcore_ms_put_u32(ND_MEMSTREAM* ms, uint32_t v) {
    return put_uint(ms, v, 4);
}
int ndcore_ms_put_i32(ND_MEMSTREAM* ms, int32_t v) {
    return put_uint(ms, (uint32_t)v, 4);
}

int ndcore_ms_put_f32(ND_MEMSTREAM* ms, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return put_uint(ms, u, 4);
}

int ndcore_ms_put_f64(ND_MEMSTREAM* ms, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return put_uint(ms, u, 8);
}

int ndcore_ms_put_bytes(ND_MEMSTREAM* ms, const void* data, long long n) {
    if (n < 0) return 0;
    unsigned char* p = room(ms, n);
    if (!p) return 0;
    if (n) {
        // Null data stands for n zero bytes, which is how ndcore_ms_put_zeros works.
        if (data)
            std::memcpy(p, data, (size_t)n);
        else
            std::memset(p, 0, (size_t)n);
    }
    return 1;
}

int ndcore_ms_put_zeros(ND_MEMSTREAM* ms, long long n) {
    return ndcore_ms_put_bytes(ms, nullptr, n);
}

// Writes a field of n bytes with at least one zero at its end: "abcdef" into 4 bytes becomes "abc"
// and a zero, and the cut still returns 1.
int ndcore_ms_put_text(ND_MEMSTREAM* ms, const char* text, long long n) {
    if (n <= 0) return n == 0;
    unsigned char* p = room(ms, n);
    if (!p) return 0;
    // ndcore_strlcpy writes no further than its terminator, so the rest of the field is cleared
    // beforehand.
    std::memset(p, 0, (size_t)n);
    ndcore_strlcpy((char*)p, text, (size_t)n);
    return 1;
}

// ---------------------------------------------------------------------------
// Error-trap chain

static ND_ERR_FRAME* s_err_head = nullptr;

// Gives the address of the head, so a caller can follow or change the chain itself.
ND_ERR_FRAME** ndcore_err_chain() {
    return &s_err_head;
}

// The chain links the caller's own frame and makes no copy, so the frame has to be unlinked before
// its storage goes away. The newest frame becomes the head.
void ndcore_err_link(ND_ERR_FRAME* frame, const char* where) {
    if (!frame) return;
    frame->prev = s_err_head;
    frame->caught = 0;
    frame->code = 0;
    frame->where = where;
    s_err_head = frame;
}

// p walks over the links rather than the frames, so removing the head needs no case of its own. A
// frame that is not in the chain leaves it unchanged.
void ndcore_err_unlink(ND_ERR_FRAME* frame) {
    // unlink wherever it sits, so a frame left behind cannot corrupt the chain
    for (ND_ERR_FRAME** p = &s_err_head; *p; p = &(*p)->prev)
        if (*p == frame) {
            *p = frame->prev;
            frame->prev = nullptr;
            return;
        }
}

// Only marks the newest frame and returns to the caller; control does not jump, and the frame
// stays linked until it is taken off. With no frame linked, 0 says that nobody took the code.
int ndcore_err_raise(int code) {
    if (!s_err_head) return 0;
    ndcore_err_caught(s_err_head, code);
    return 1;
}

void ndcore_err_caught(ND_ERR_FRAME* frame, int code) {
    if (!frame) return;
    frame->caught = 1;
    frame->code = code;
}

void ndcore_err_end_catch(ND_ERR_FRAME* frame) {
    ndcore_err_unlink(frame);
}
