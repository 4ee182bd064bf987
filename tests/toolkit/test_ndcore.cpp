// Headless services of the toolkit: file objects (with the seam of a full
// disk), memory streams, memory blocks and string helpers.

#include "platform/toolkit/ndcore.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Exercises the services by writing data and reading it back, and by forcing failures through test
// seams. The file tests compare results with the bytes on disk; read_all_text makes a single read
// of at most 256 bytes and gives an empty string when that read fails. The write limit, the
// allocation handler and the error chain are state outside the tests' objects, so a test that sets
// one puts it back before it ends.
std::string read_all_text(const std::string& path, int mode) {
    ND_FILE* f = FILE_New(path.c_str());
    EXPECT_TRUE(FILE_TryOpen(f, ND_READ, mode));
    char buf[256];
    long n = ndcore_file_read(f, buf, sizeof buf);
    ndcore_file_free(f);
    return std::string(buf, n > 0 ? (size_t)n : 0);
}

TEST(FileObject, TextModesFoldCrlfBinaryKeepsIt) {
    TempDir dir;
    write_file(dir.file("a.txt"), "one\r\ntwo\r\nlone\rcr\n");
    // Only the pair \r\n becomes \n; the \r inside "lone\rcr" has no \n after it and stays.
    EXPECT_EQ(read_all_text(dir.file("a.txt"), ND_TEXT), "one\ntwo\nlone\rcr\n");
    EXPECT_EQ(read_all_text(dir.file("a.txt"), ND_BINARY), "one\r\ntwo\r\nlone\rcr\n");

    ND_FILE* f = FILE_New(dir.file("a.txt").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_READ, ND_LINES));
    char line[8];
    EXPECT_EQ(ndcore_file_read_line(f, line, sizeof line), 3);
    EXPECT_STREQ(line, "one");
    EXPECT_EQ(ndcore_file_read_line(f, line, sizeof line), 3);
    EXPECT_STREQ(line, "two");
    // A size of 4 leaves room for 3 characters and the terminator. The rest of the line is
    // consumed too, so the next read finds the end of the file and gives -1.
    EXPECT_EQ(ndcore_file_read_line(f, line, 4), 3); // cut to the buffer, rest skipped
    EXPECT_STREQ(line, "lon");
    EXPECT_EQ(ndcore_file_read_line(f, line, sizeof line), -1);
    ndcore_file_free(f);
}

TEST(FileObject, WriteAppendSeekAndErrors) {
    TempDir dir;
    std::string path = dir.file("b.bin");
    ND_FILE* f = FILE_New(path.c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_WRITE, ND_BINARY));
    EXPECT_EQ(ndcore_file_write_block(f, "abcdef", 6), 6);
    EXPECT_EQ(ndcore_file_tell(f), 6);
    // Going back to offset 2 lets "XY" replace "cd" and leaves "ef" in place, so the file holds
    // "abXYef" before the append.
    EXPECT_EQ(ndcore_file_seek(f, 2), 0);
    EXPECT_EQ(ndcore_file_write(f, "XY", 2), 2);
    EXPECT_EQ(ndcore_file_close(f), 0);
    ASSERT_TRUE(FILE_TryOpen(f, ND_APPEND, ND_LINES));
    // The string goes out without a line ending even in ND_LINES mode: 2 is returned and the file
    // ends in "gh".
    EXPECT_EQ(ndcore_file_write_string(f, "gh"), 2);
    ndcore_file_free(f);
    EXPECT_EQ(read_file(path), "abXYefgh");

    ND_FILE* missing = FILE_New(dir.file("none/x").c_str());
    EXPECT_FALSE(FILE_TryOpen(missing, ND_READ, ND_BINARY));
    EXPECT_NE(ndcore_file_error(missing), 0);
    // Reading from an object that did not open gives -1 even for zero bytes; the object must still
    // be freed.
    EXPECT_EQ(ndcore_file_read(missing, nullptr, 0), -1);
    ndcore_file_free(missing);

    ND_FILE* folder = FILE_New(dir.path().c_str());
    EXPECT_FALSE(FILE_TryOpen(folder, ND_READ, ND_BINARY)); // a folder is not a file
    ndcore_file_free(folder);
}

// The seam of a full disk: under its folder what fits is written and the
// rest fails as ENOSPC, through file objects and whole-file copies alike;
// other folders write on; off again, all is well.
TEST(FileObject, FullDiskSeamCutsWritesAfterNBytes) {
    TempDir dir, other;
    write_file(dir.file("src"), "0123456789");
    // The 6 bytes are one budget for the folder, not for each file: "abcd" takes 4, "ef" the last
    // 2, and the later copy to b finds none left.
    ndcore_fail_write_after(dir.path().c_str(), 6);
    ND_FILE* f = FILE_New(dir.file("a").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_WRITE, ND_BINARY));
    EXPECT_EQ(ndcore_file_write(f, "abcd", 4), 4);
    // The result is -1 although two of the four bytes reach the file, so a failed write does not
    // mean an unchanged file.
    EXPECT_EQ(ndcore_file_write(f, "efgh", 4), -1);
    EXPECT_EQ(ndcore_file_error(f), ENOSPC);
    EXPECT_EQ(ndcore_file_printf(f, "%d", 1), -1);
    // Close reports the earlier failure again, so a caller that checks only the close still learns
    // of it.
    EXPECT_EQ(ndcore_file_close(f), -1);
    ndcore_file_free(f);
    EXPECT_EQ(read_file(dir.file("a")), "abcdef");
    EXPECT_EQ(ndcore_file_copy(dir.file("src").c_str(), dir.file("b").c_str()), -1);
    // errno is checked before read_file runs, as further file calls could change it.
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(read_file(dir.file("b")), "");
    EXPECT_EQ(ndcore_file_copy(dir.file("src").c_str(), other.file("b").c_str()), 0);
    EXPECT_EQ(read_file(other.file("b")), "0123456789");
    // A null folder applies the limit everywhere and starts a new count, so the copy into the
    // other folder now stops after "012".
    ndcore_fail_write_after(nullptr, 3);
    EXPECT_EQ(ndcore_file_copy(dir.file("src").c_str(), other.file("c").c_str()), -1);
    EXPECT_EQ(read_file(other.file("c")), "012");
    ndcore_fail_write_after(nullptr, -1);
    EXPECT_EQ(ndcore_file_copy(dir.file("src").c_str(), dir.file("d").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("d")), "0123456789");
}

TEST(MemStream, RoundTripsBothByteOrders) {
    for (int order : {ND_ORDER_LITTLE, ND_ORDER_BIG}) {
        ND_MEMSTREAM* w = ndcore_memstream_new(order);
        ndcore_ms_put_i32(w, -123456);
        ndcore_ms_put_u16(w, 0xBEEF);
        ndcore_ms_put_f64(w, 3.25);
        ndcore_ms_put_text(w, "name", 8);
        // The text fills its whole field of 8 bytes though "name" has 4, and the reader must ask
        // for the same width.
        ASSERT_EQ(ndcore_memstream_size(w), 4 + 2 + 8 + 8);
        const unsigned char* d = ndcore_memstream_data(w);
        // the first integer's lowest byte sits first only in little-endian
        EXPECT_EQ(d[0], order == ND_ORDER_LITTLE ? 0xC0 : 0xFF);

        std::string bytes((const char*)d, (size_t)ndcore_memstream_size(w));
        ND_MEMSTREAM* r = ndcore_memstream_open(bytes.data(), (long long)bytes.size(), order);
        EXPECT_EQ(ndcore_ms_get_i32(r), -123456);
        EXPECT_EQ(ndcore_ms_get_u16(r), 0xBEEF);
        EXPECT_EQ(ndcore_ms_get_f64(r), 3.25);
        char text[16];
        ndcore_ms_get_text(r, text, sizeof text, 8);
        EXPECT_STREQ(text, "name");
        EXPECT_FALSE(ndcore_memstream_failed(r));
        ndcore_memstream_close(r);
        ndcore_memstream_close(w);
    }
}

TEST(MemStream, OverrunReadsZerosAndSticks) {
    unsigned char bytes[6] = {1, 0, 0, 0, 9, 9};
    ND_MEMSTREAM* r = ndcore_memstream_open(bytes, sizeof bytes, ND_ORDER_LITTLE);
    EXPECT_EQ(ndcore_ms_get_i32(r), 1);
    // A read that does not fit gives 0 rather than a value made of the two 9s, and uses up what
    // was left.
    EXPECT_EQ(ndcore_ms_get_i32(r), 0); // only 2 bytes left
    EXPECT_TRUE(ndcore_memstream_failed(r));
    EXPECT_EQ(ndcore_memstream_left(r), 0);
    EXPECT_FALSE(ndcore_memstream_seek(r, 7));
    ndcore_memstream_close(r);

    unsigned char out[3];
    ND_MEMSTREAM* w = ndcore_memstream_open(out, sizeof out, ND_ORDER_BIG);
    EXPECT_TRUE(ndcore_ms_put_u16(w, 0x0102));
    // The first value took 2 of the 3 bytes, so this one lacks a byte and is refused; the bytes
    // already written stay.
    EXPECT_FALSE(ndcore_ms_put_u16(w, 0x0304)); // a fixed block does not grow
    EXPECT_TRUE(ndcore_memstream_failed(w));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    ndcore_memstream_close(w);
}

// -1 stands for no failure heard, as the codes expected below are 0 and 1.
int s_fail_code = -1;
int record_failure(int code) {
    s_fail_code = code;
    return 0;
}

TEST(Memory, ZeroFilledAndFailuresReachTheHandler) {
    ndcore_set_alloc_handler(record_failure);
    auto* p = (unsigned char*)ndcore_alloc(64);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(p[i], 0);
    ndcore_free(p);
    ndcore_free(nullptr);
    // A negative size is refused with code 1, unlike the failed request in the next test, which
    // gives code 0.
    EXPECT_EQ(ndcore_alloc(-1), nullptr);
    EXPECT_EQ(s_fail_code, 1);
    s_fail_code = -1;
    EXPECT_EQ(ndcore_huge_alloc(-5), nullptr);
    EXPECT_EQ(s_fail_code, 1);
    ndcore_set_alloc_handler(nullptr);
}

TEST(Memory, TestSeamFailsOneRequestAfterN) {
    ndcore_set_alloc_handler(record_failure);
    // Plain, huge and resizing requests share one count: a and b use up the two allowed, and the
    // realloc is the one that fails.
    ndcore_fail_alloc_after(2);
    void* a = ndcore_alloc(8);
    void* b = ndcore_huge_alloc(8);
    s_fail_code = -1;
    // The failed realloc leaves the old block with its owner, so a is still freed at the end.
    EXPECT_EQ(ndcore_realloc(a, 16), nullptr); // the third request fails
    EXPECT_EQ(s_fail_code, 0);
    void* c = ndcore_alloc(8); // once only
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    // Zero would make the very next request fail; the -1 cancels that before d is requested.
    ndcore_fail_alloc_after(0);
    ndcore_fail_alloc_after(-1); // switched off again before any request
    void* d = ndcore_alloc(8);
    EXPECT_NE(d, nullptr);
    for (void* p : {a, c, d})
        ndcore_free(p);
    ndcore_huge_free(b);
    ndcore_set_alloc_handler(nullptr);
}

TEST(Strings, BoundedCopiesKeepUtf8Whole) {
    char buf[6];
    // Six bytes hold five and the terminator. After "abcd" one byte is free but é needs two, so
    // the copy stops before it and reports the cut.
    EXPECT_FALSE(ndcore_strlcpy(buf, "abcd\xc3\xa9z", sizeof buf)); // "abcdéz"
    EXPECT_STREQ(buf, "abcd");                                      // é would not fit whole
    // The result is the 5 characters stored, not the 7 the full number needs, which is what
    // snprintf would return.
    EXPECT_EQ(ndcore_sprintf(buf, sizeof buf, "%d", 1234567), 5);
    EXPECT_STREQ(buf, "12345");
    EXPECT_EQ(ndcore_str_cmp_nocase("SingleMode", "singlemode"), 0);
    // By byte value "a" (0x61) comes after "B" (0x42), so this order holds only when case is
    // folded first.
    EXPECT_LT(ndcore_str_cmp_nocase("a", "B"), 0);
    char part[64];
    // The dot in the folder run.v2 does not count: the extension is looked for in the last part of
    // the path only.
    EXPECT_STREQ(
        ndcore_path_part("/d/run.v2/img.tvx", ND_PATH_FOLDER | ND_PATH_NAME, part, sizeof part),
        "/d/run.v2/img");
    EXPECT_STREQ(ndcore_path_part("/d/run.v2/img", ND_PATH_EXT, part, sizeof part), "");
    // Backslashes separate folders too, and a dot that starts the name belongs to the name, not to
    // an extension.
    EXPECT_STREQ(ndcore_path_part("c:\\x\\.hidden", ND_PATH_NAME, part, sizeof part), ".hidden");
}

TEST(ErrorChain, RaiseMarksTheHeadFrame) {
    ND_ERR_FRAME outer, inner;
    // With no frame linked there is nothing to mark, so the raise reports false.
    EXPECT_FALSE(ndcore_err_raise(5));
    ndcore_err_link(&outer, "outer");
    // The frame linked last becomes the head, so the raise marks inner and leaves outer untouched.
    ndcore_err_link(&inner, "inner");
    EXPECT_TRUE(ndcore_err_raise(7));
    EXPECT_TRUE(inner.caught);
    EXPECT_EQ(inner.code, 7);
    EXPECT_FALSE(outer.caught);
    // Ending the catch also takes inner off the chain, which makes outer the head; outer caught
    // nothing and is unlinked instead. Both frames are locals, so the chain must be empty before
    // they go out of scope.
    ndcore_err_end_catch(&inner);
    EXPECT_EQ(*ndcore_err_chain(), &outer);
    ndcore_err_unlink(&outer);
    EXPECT_EQ(*ndcore_err_chain(), nullptr);
}

} // namespace
