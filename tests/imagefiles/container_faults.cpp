// What the container refuses, and the one alert it shows for each: empty
// lists, files that cannot be made, block types without a writer or
// reader, and damaged files whose counts, lengths or sizes do not agree
// with what the file holds. The damaged files are valid files with one
// word changed or their end cut off.

#include "core/io_name.h"
#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_rdmsc.h"
#include "imagefiles/io_wrapp.h"
#include "imagefiles/io_wrinf.h"
#include "imagefiles/io_wrmsc.h"
#include "imagefiles/io_zost.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Builds the whole alert a test expects, with the file name put in, so the tests compare complete
// messages and not just numbers. The path must be spelled exactly as the container shows it,
// extension included.
std::string text_of(int n, const std::string& path) {
    const char* formats[] = {"There is nothing to save in \"%s\".",
                             "\"%s\" cannot be written.\nCheck that the folder exists and that "
                             "you may write in it.",
                             "Writing \"%s\" failed; the file was left as it was.\nCheck that "
                             "the disk is not full.",
                             "\"%s\" holds no analysis or cannot be read.",
                             "\"%s\" is damaged or holds data this program cannot read."};
    // Only 256, 258, 259 and 262 are matched by number; anything else, 263 included, gets the last
    // text. A new alert number needs its own branch here, or it would be compared with the text
    // for damaged files.
    int index = n == 256 ? 0 : n == 258 ? 1 : n == 259 ? 2 : n == 262 ? 3 : 4;
    std::string f = formats[index];
    // Each format holds exactly one %s and only the first is replaced. A format without one would
    // make replace throw, since find would return npos.
    return f.replace(f.find("%s"), 2, path);
}

class ContainerFaults : public ::testing::Test {
  protected:
    void SetUp() override { open_texts(); }
    // a valid ".tvi" of one image header block
    std::string valid_tvi(const char* name = "img") {
        // The writer gets the bare name and adds the extension itself, so the path handed back is
        // the file on disk, ready to be damaged in place. The check is an EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        IMG_INFO head = sample_head();
        ItemList list({{AT_IMG_INFO, &head}});
        EXPECT_EQ(io_write_inf(dir_.file(name).c_str(), list.get(), 1), 0);
        return dir_.file(std::string(name) + ".tvi");
    }
    // Each test gets a new fixture and so its own folder, but the rows of a table inside one test
    // share it.
    TempDir dir_;
};

} // namespace

TEST_F(ContainerFaults, WritersRefuseWithTheirAlert) {
    IMG_INFO head = sample_head();
    char text[] = "comment";
    const std::string root = dir_.file("img");
    ItemList empty({});
    ItemList lookup({{AT_IMG_LOOKUP, nullptr}}); // a ".tvi" block only
    ItemList refused({{42, nullptr}});           // known nowhere
    ItemList not_binary({{AT_IMG_INFO, &head}, {600, text}});
    ItemList bands({{AT_BANDS, nullptr}}); // an analysis-file block only
    ItemList text_item({{ZO_IMAGE_COMMENT, text}});
    ZO_PRF_STATE prf{};
    ItemList prefs({{AT_PRF_STATE, &prf}}); // the preferences file's block only
    // The results go in pairs with the alerts: -3 with 256 for nothing to save, -1 with 258 for a
    // file that cannot be made, -6 with 259 for a block that is refused. The lambdas capture by
    // reference, so the lists and the data above must live until the loop below has run.
    const struct {
        const char* what;
        std::function<int()> write;
        int result;
        int alert;
        // The name as the alert shows it. The two container writers put their own extension on the
        // name given, while the misc writer uses it as it stands, hence the bare root in its rows.
        std::string file;
    } cases[] = {
        {"empty .tvi list", [&] { return io_write_inf(root.c_str(), empty.get(), 0); }, -3, 256,
         root + ".tvi"},
        {"empty analysis list", [&] { return io_write_app(root.c_str(), nullptr, 3, AP_TARVEX); },
         -3, 256, root + ".zo"},
        {"empty misc list", [&] { return io_write_misc(root.c_str(), nullptr); }, -3, 256, root},
        {"missing folder",
         [&] { return io_write_inf((dir_.path() + "/none/img").c_str(), text_item.get(), 1); }, -1,
         258, dir_.path() + "/none/img.tvi"},
        {"missing folder (analysis)",
         [&] { return io_write_app((dir_.path() + "/none/img").c_str(), text_item.get(), 1, 409); },
         -1, 258, dir_.path() + "/none/img.zo"},
        {"type 2 in analysis file",
         [&] { return io_write_app(root.c_str(), lookup.get(), 1, AP_TARVEX); }, -6, 259,
         root + ".zo"},
        {"type 1 in analysis file",
         [&] {
             ItemList l({{AT_IMG_INFO, &head}});
             return io_write_app(root.c_str(), l.get(), 1, AP_TARVEX);
         },
         -6, 259, root + ".zo"},
        {"type 42", [&] { return io_write_app(root.c_str(), refused.get(), 1, AP_TARVEX); }, -6,
         259, root + ".zo"},
        {"type 55 in analysis file",
         [&] { return io_write_app(root.c_str(), prefs.get(), 1, AP_TARVEX); }, -6, 259,
         root + ".zo"},
        {"type 600", [&] { return io_write_app(root.c_str(), not_binary.get(), 2, 409); }, -6, 259,
         root + ".zo"},
        {"type 31 in misc file", [&] { return io_write_misc(root.c_str(), bands.get()); }, -6, 259,
         root},
        {"text in misc file", [&] { return io_write_misc(root.c_str(), text_item.get()); }, -6, 259,
         root},
    };
    for (const auto& c : cases) {
        expect_alert();
        // The write runs inside this check, so the alert can only be looked at after it.
        EXPECT_EQ(c.write(), c.result) << c.what;
        EXPECT_EQ(alert_shown(), text_of(c.alert, c.file)) << c.what;
        EXPECT_EQ(ndtest_pending(), 0) << c.what;
    }
    // Checked once after all rows, as they share the folder. It also fails if a writer had created
    // the missing folder "none" instead of refusing.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "nothing is left behind";
}

TEST_F(ContainerFaults, ReadersStaySilentWhenThereIsNoFile) {
    ANALYSIS_ITEM** list = nullptr;
    // These three calls must come before the files below are written, as they test names with
    // nothing behind them.
    EXPECT_EQ(io_read_inf(dir_.file("img").c_str(), &list), -1);
    EXPECT_EQ(io_read_app(dir_.file("img").c_str(), AP_TARVEX, &list), -1);
    EXPECT_EQ(io_read_misc(dir_.file("prefs.prf").c_str(), &list), -1);
    // a misc file without a whole header, and an empty comment with no analysis file
    write_file(dir_.file("prefs.prf"), "II\0\0");
    write_file(dir_.file("img.cmt"), "");
    EXPECT_EQ(io_read_misc(dir_.file("prefs.prf").c_str(), &list), -1);
    EXPECT_EQ(io_read_app(dir_.file("img").c_str(), AP_TARVEX, &list), -1);
    // The five calls share this pointer, which is still null after the last of them, so there is
    // no list to free.
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(ContainerFaults, DamagedFilesAreRefusedWithTheirAlert) {
    // The file header takes 28 bytes and one token 20, so the only block starts at 28 + 20 = 48.
    // With its 60 bytes the valid file is 108 bytes long.
    const long TOKEN = 28, BLOCK = 48; // the token and block of the valid file
    // The count of tokens is the word at 8; within a token the type is at +0, the offset at +4 and
    // the length at +8. The largest values are there for checks done in 32 bits: 48 + 0xFFFFFFF0
    // would wrap to 32 and seem to fit. A block cut to 37 or 35 bytes lacks 23 or 25 of its 60;
    // only a lack of exactly 24 is accepted, as BoundedBlockRead shows.
    const struct {
        const char* what;
        std::function<void(const std::string&)> damage;
        int alert;
    } cases[] = {
        {"header cut", [](const std::string& p) { cut_file(p, 10); }, 262},
        {"no block", [](const std::string& p) { put_u32(p, 8, 0); }, 262},
        {"token count beyond the file", [](const std::string& p) { put_u32(p, 8, 1000); }, 263},
        {"largest token count", [](const std::string& p) { put_u32(p, 8, 0xFFFFFFFF); }, 263},
        {"directory cut", [&](const std::string& p) { cut_file(p, TOKEN + 10); }, 263},
        {"block length beyond the file", [&](const std::string& p) { put_u32(p, TOKEN + 8, 600); },
         263},
        {"largest block length", [&](const std::string& p) { put_u32(p, TOKEN + 8, 0xFFFFFFF0); },
         263},
        {"block truncated", [&](const std::string& p) { cut_file(p, BLOCK + 30); }, 263},
        {"block 23 bytes short", [&](const std::string& p) { cut_file(p, BLOCK + 37); }, 263},
        {"block 25 bytes short", [&](const std::string& p) { cut_file(p, BLOCK + 35); }, 263},
        {"header block under 60 bytes",
         [&](const std::string& p) {
             // Length and file are shortened together, to 40 bytes, so they agree with each other
             // and the size of the block is the only thing left to refuse.
             put_u32(p, TOKEN + 8, 40);
             cut_file(p, BLOCK + 40);
         },
         263},
        {"type 13", [&](const std::string& p) { put_u32(p, TOKEN, 13); }, 263},
        {"type 42", [&](const std::string& p) { put_u32(p, TOKEN, 42); }, 263},
        {"type 57", [&](const std::string& p) { put_u32(p, TOKEN, 57); }, 263},
        {"text type as a block", [&](const std::string& p) { put_u32(p, TOKEN, 507); }, 263},
    };
    for (const auto& c : cases) {
        // Written anew for each row, because the damage is done in place and would otherwise add
        // up.
        const std::string tvi = valid_tvi();
        c.damage(tvi);
        ANALYSIS_ITEM** list = nullptr;
        expect_alert();
        EXPECT_EQ(io_read_inf(tvi.c_str(), &list), -1) << c.what;
        EXPECT_EQ(list, nullptr) << c.what;
        EXPECT_EQ(alert_shown(), text_of(c.alert, tvi)) << c.what;

        // the same bytes as an analysis file; one without a header is no analysis file
        std::filesystem::copy_file(tvi, dir_.file("img.zo"),
                                   std::filesystem::copy_options::overwrite_existing);
        // Ten bytes are less than a header, so the analysis reader stays silent as if there were
        // no file. A count of zero has the same alert 262 but a whole header, and does alert; that
        // is why the row's name is compared, and renaming that row would break this.
        bool silent = c.alert == 262 && std::string(c.what) == "header cut";
        if (!silent) expect_alert();
        // The name given ends in ".tvi", but the reader replaces the extension and opens the copy
        // "img.zo", which is the name its alert shows.
        EXPECT_EQ(io_read_app(tvi.c_str(), AP_TARVEX, &list), -1) << c.what;
        EXPECT_EQ(alert_shown(), silent ? "" : text_of(c.alert, dir_.file("img.zo"))) << c.what;
    }
}

TEST_F(ContainerFaults, OffsetThatDisagreesIsTracedNotFollowed) {
    const std::string tvi = valid_tvi();
    // The token now claims its block is at 4000, far past the end of the 108 bytes. The read still
    // succeeds with the right header, so blocks are taken in sequence from 48 and not from this
    // word.
    put_u32(tvi, 28 + 4, 4000);
    ANALYSIS_ITEM** list = nullptr;
    ASSERT_EQ(io_read_inf(tvi.c_str(), &list), 1);
    EXPECT_TRUE(same_head(*(IMG_INFO*)list[0]->analysis_ptr, sample_head()));
    io_free_item_list(list, 1);
}

TEST_F(ContainerFaults, MiscFilesAndTheirBlockTypes) {
    // a valid container as a misc file: type 1 is no misc block
    const std::string tvi = valid_tvi();
    ANALYSIS_ITEM** list = nullptr;
    expect_alert();
    EXPECT_EQ(io_read_misc(tvi.c_str(), &list), -1);
    EXPECT_EQ(alert_shown(), text_of(263, tvi));
    // The same file is changed further, still with type 1 in its token. With no tokens counted
    // that type no longer matters, and the alert changes from 263 to 262.
    put_u32(tvi, 8, 0);
    expect_alert();
    EXPECT_EQ(io_read_misc(tvi.c_str(), &list), -1);
    EXPECT_EQ(alert_shown(), text_of(262, tvi));
}

TEST_F(ContainerFaults, PreferencesBlockOnlyInMiscFiles) {
    // the preferences block is a misc file's own: the analysis-file reader
    // refuses it as a type it does not know, with nothing handed back
    const std::string fixture = TARVEX_TEST_DATA "/prefs_v5_ii.prf";
    ANALYSIS_ITEM** list = nullptr;
    ASSERT_EQ(io_read_misc(fixture.c_str(), &list), 1);
    EXPECT_EQ(list[0]->analysis_type, AT_PRF_STATE);
    io_free_item_list(list, 1);
    // The list was just freed. Without this reset the check for null after the refused read would
    // see the old pointer.
    list = nullptr;
    std::filesystem::copy_file(fixture, dir_.file("img.zo"));
    expect_alert();
    EXPECT_EQ(io_read_app(dir_.file("img").c_str(), AP_TARVEX, &list), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(alert_shown(), text_of(263, dir_.file("img.zo")));
    // the misc-file writer keeps writing it
    ZO_PRF_STATE prf{};
    ItemList prefs({{AT_PRF_STATE, &prf}});
    // The misc writer and reader take the full file name, extension included, unlike the analysis
    // pair above.
    ASSERT_EQ(io_write_misc(dir_.file("zo_init.prf").c_str(), prefs.get()), 0);
    ASSERT_EQ(io_read_misc(dir_.file("zo_init.prf").c_str(), &list), 1);
    EXPECT_EQ(list[0]->analysis_type, AT_PRF_STATE);
    io_free_item_list(list, 1);
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST(ContainerBlocks, BoundedBlockRead) {
    TempDir dir;
    // 36 bytes are 24 fewer than a header block of 60, the one shortfall that is allowed. The
    // filler is not zero, so bytes from the file can be told from a tail filled with zeros.
    write_file(dir.file("f"), std::string(36, '\x7f'));
    ND_FILE* f = FILE_New(dir.file("f").c_str());
    ASSERT_TRUE(FILE_TryOpen(f, ND_READ, ND_BINARY));
    analysis_token t{};
    t.analysis_type = AT_IMG_INFO;
    // Length 60 passes with short_ok set and fails without it; 59 and 61 would lack 23 and 25
    // bytes and fail even with it. Length 0 succeeds but gives no buffer.
    const struct {
        uint32_t length;
        int short_ok;
        int result;
    } cases[] = {{36, 0, IO_OK},         {20, 0, IO_OK},
                 {60, 1, IO_OK},         {60, 0, IO_SHORT_READ},
                 {59, 1, IO_SHORT_READ}, {61, 1, IO_SHORT_READ},
                 {0, 0, IO_OK},          {0xFFFFFFFF, 1, IO_SHORT_READ}};
    for (const auto& c : cases) {
        // The block is read from the current position, which the row before has moved; each length
        // here is meant from the start of the file.
        ndcore_file_rewind(f);
        t.analysis_length = c.length;
        // A value that is neither null nor a real buffer, so the check for null below proves that
        // io_read_block set the pointer itself on failure and for length 0.
        unsigned char* buffer = (unsigned char*)1;
        EXPECT_EQ(io_read_block(f, &t, c.short_ok, &buffer), c.result) << c.length;
        if (c.result == IO_OK && c.length > 0) {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer[0], 0x7f);
            // For length 60 the last byte is number 59, past the 36 in the file, so it must be
            // zero; for 36 it is number 35, still a byte of the file.
            EXPECT_EQ(buffer[c.length - 1], c.length > 36 ? 0 : 0x7f) << c.length;
        } else {
            EXPECT_EQ(buffer, nullptr);
        }
        // The caller owns the buffer and frees it in every row, also where it is null.
        kx_huge_free_msg(buffer);
    }
    ndcore_file_free(f);
}
