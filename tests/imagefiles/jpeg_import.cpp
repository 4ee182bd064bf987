// JPEG import, export and composites: files written by cjpeg and
// ImageMagick (tests/imagefiles/data/jpeg_fixtures.py) import into native
// images equal to what djpeg decodes, transformed as the table says; the
// strip and NSF composites add whole images only and end once; refused
// files give their code; an exported JPEG decodes to the complement.

#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_rdinf.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/win/win_file.h"
#include "tests/imagefiles/import_util.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace {

class JpegImport : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_resources());
        std::string cmd;
        ASSERT_TRUE(make_fixtures("jpeg_fixtures.py", dir.path(), "", &cmd)) << cmd;
        m = read_manifest(dir.path());
        io_jpeg_nocomposite();
    }
    std::string jpg(const std::string& n) { return dir.file(n + ".jpg"); }
    SAMPLES samples(const std::string& n) {
        const std::vector<int>& e = m.ok[n]; // height, width, components
        return read_samples(dir.file(n + ".samples"), e[0], e[1], e[2], 1);
    }
    // expected: native values of the samples by channel, complemented
    // unless kept (NSF images)
    static std::vector<uint32_t> expected(const SAMPLES& s, int channel, bool complement) {
        return channel_values(s, channel, complement, 255);
    }
    // convert: check, then convert with channel and kind into out.
    int convert(const std::string& n, int channel, int special, const std::string& out) {
        int colours = 0, w = 0, h = 0, xd = 0, yd = 0;
        if (!io_jpeg_check(jpg(n).c_str(), &colours, &w, &xd, &h, &yd)) return -100;
        return io_jpeg_convert(jpg(n).c_str(), out.c_str(), colours > 1, channel, xd, yd, special);
    }
    TempDir dir;
    MANIFEST m;
};

TEST_F(JpegImport, MatrixEqualsDjpegDecoding) {
    struct {
        const char* name;
        int channel;
        int special;
    } cases[] = {
        {"grey", 3, JPG_PLAIN}, // a grey file ignores the channel
        {"colour", 1, JPG_PLAIN},     {"colour", 2, JPG_PLAIN},      {"colour", 3, JPG_PLAIN},
        {"colour", 4, JPG_PLAIN},     {"progressive", 2, JPG_PLAIN}, {"im420", 4, JPG_PLAIN},
        {"colour", 4, JPG_NSF_ALONE}, // NSF images keep their values
        {"noeoi", 2, JPG_PLAIN},      // every row there, the end marker missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.channel));
        std::string out = dir.file(std::string(c.name) + std::to_string(c.channel) + ".tvx");
        ASSERT_EQ(convert(c.name, c.channel, c.special, out), 0);
        SAMPLES s = samples(c.name);
        std::vector<uint32_t> want = expected(s, c.channel, c.special != JPG_NSF_ALONE);
        EXPECT_EQ(written_as(out, 1, s.width, s.height, want, IDEV_JPEG), "");
        IMG_INFO info{};
        ASSERT_TRUE(read_info(out, &info));
        EXPECT_EQ(info.original_width, s.width);
        EXPECT_EQ(default_lookup(read_tvi(out)), "");
    }
}

TEST_F(JpegImport, DensityUnits) {
    struct {
        const char* name;
        int special;
        int32_t res, scale;
    } cases[] = {
        {"dpi300", JPG_PLAIN, 8466, -5},  // dots per inch
        {"dpcm118", JPG_PLAIN, 8474, -5}, // dots per centimetre: 118 x 2.54 = 299.72 dpi
        {"grey", JPG_PLAIN, 85, -3},      // cjpeg's unit 0: the default pixel size
        {"dpi300", JPG_STRIP, 8466, -5},
        // an NSF picture, in a run or alone, takes the default whatever its density
        {"dpi300", JPG_NSF_RUN, 85, -3},
        {"dpcm118", JPG_NSF_ALONE, 85, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.special));
        std::string out = dir.file(std::string(c.name) + std::to_string(c.special) + "_d.tvx");
        ASSERT_EQ(convert(c.name, 4, c.special, out), 0);
        IMG_INFO info{};
        ASSERT_TRUE(read_info(out, &info));
        EXPECT_EQ(info.x_resolution, c.res);
        EXPECT_EQ(info.x_scale, c.scale);
        EXPECT_EQ(info.y_resolution, c.res);
        EXPECT_EQ(info.y_scale, c.scale);
    }
    int32_t m = 0, e = 0;
    io_jpeg_pixel_size(600, &m, &e);
    EXPECT_EQ(m, 4233);
    EXPECT_EQ(e, -5);
    io_jpeg_pixel_size(72, &m, &e);
    EXPECT_EQ(m, 3527);
    EXPECT_EQ(e, -4);
}

TEST_F(JpegImport, RefusedFiles) {
    int colours = 0, w = 0, h = 0, xd = 0, yd = 0;
    ndtest_answer_alert(1);
    EXPECT_EQ(io_jpeg_check(jpg("cmyk").c_str(), &colours, &w, &xd, &h, &yd), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, "CMYK JPEG images cannot be read.");
    EXPECT_EQ(io_jpeg_check(jpg("badheader").c_str(), &colours, &w, &xd, &h, &yd), 0);
    EXPECT_EQ(io_jpeg_check(jpg("notjpeg").c_str(), &colours, &w, &xd, &h, &yd), 0);
    EXPECT_EQ(io_jpeg_check(jpg("missing").c_str(), &colours, &w, &xd, &h, &yd), 0);
    // the header of a truncated file reads; its image does not
    std::string out = dir.file("truncated.tvx");
    write_file(out, "old image");
    EXPECT_EQ(convert("truncated", 2, JPG_PLAIN, out), JPEG_UNREADABLE);
    EXPECT_EQ(read_file(out), "old image");
    EXPECT_EQ(io_jpeg_convert(jpg("notjpeg").c_str(), out.c_str(), 1, 2, 0, 0, 0), JPEG_UNREADABLE);
    EXPECT_EQ(read_file(out), "old image");
}

TEST_F(JpegImport, StripCompositeStacksWholeStrips) {
    std::string root = dir.file("composite");
    EXPECT_EQ(io_jpeg_dasfini(), 0); // nothing started
    ASSERT_EQ(io_jpeg_dasinit(3, root.c_str()), 1);
    // a strip image of height h becomes h + 65 rows, the padding white
    std::string s1 = dir.file("s1.tvx");
    ASSERT_EQ(convert("strip100", 4, JPG_STRIP, s1), 0);
    TVX t = read_tvx(s1);
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.height, 165);
    IMG_INFO info{};
    ASSERT_TRUE(read_info(s1, &info));
    EXPECT_EQ(info.min_value, 0);
    EXPECT_EQ(info.original_height, 100);
    // a strip that cannot be read leaves the composite as it was
    EXPECT_EQ(convert("truncated", 4, JPG_STRIP, dir.file("bad.tvx")), JPEG_UNREADABLE);
    ASSERT_EQ(convert("strip120", 4, JPG_STRIP, dir.file("s2.tvx")), 0);
    EXPECT_FALSE(std::filesystem::exists(root + ".tvx"));
    ASSERT_EQ(convert("strip90", 4, JPG_STRIP, dir.file("s3.tvx")), 0);
    // the third strip finished the composite: 505 rows, the widest strip's width
    TVX c = read_tvx(root + ".tvx");
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.height, 165 + 185 + 155);
    EXPECT_EQ(c.width, 210);
    std::vector<uint32_t> want(c.pixels.size(), 0);
    int row = 0;
    for (const char* n : {"strip100", "strip120", "strip90"}) {
        SAMPLES s = samples(n);
        std::vector<uint32_t> v = expected(s, 4, true);
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++)
                want[(size_t)(row + 25 + y) * c.width + x] = v[(size_t)y * s.width + x];
        row += s.height + 65;
    }
    EXPECT_TRUE(c.pixels == want);
    ASSERT_TRUE(read_info(root + ".tvx", &info));
    EXPECT_EQ(info.height, 505);
    EXPECT_EQ(info.width, 210);
    EXPECT_EQ(info.flags & IMG_COMPOSITE, IMG_COMPOSITE);
    EXPECT_EQ(info.original_height, 505);
    // finished once: the Stop button's finish does nothing now
    EXPECT_EQ(io_jpeg_dasfini(), 0);
    EXPECT_EQ(convert("strip90", 4, JPG_STRIP, dir.file("s4.tvx")), 0);
    EXPECT_EQ(io_jpeg_das_top_pad() + io_jpeg_das_bottom_pad(), 65);
}

TEST_F(JpegImport, NsfCompositesAverageAndMaximum) {
    ASSERT_EQ(io_jpeg_nsfinit(40, 32, "20240131", dir.path().c_str()), 1);
    for (const char* n : {"flat10", "flat20", "flat31"})
        ASSERT_EQ(convert(n, 2, JPG_NSF_RUN, dir.file(std::string(n) + ".tvx")), 0);
    // an image of another size is imported but not added
    ASSERT_EQ(convert("other", 2, JPG_NSF_RUN, dir.file("other.tvx")), 0);
    ASSERT_EQ(io_jpeg_nsffini(1), 1);
    EXPECT_EQ(io_jpeg_nsffini(1), 0); // written once
    ASSERT_EQ(io_jpeg_nsffini(0), 1);
    EXPECT_EQ(io_jpeg_nsffini(0), 0);
    TVX avg = read_tvx(dir.file("20240131Avg.tvx"));
    TVX max = read_tvx(dir.file("20240131Max.tvx"));
    ASSERT_TRUE(avg.ok && max.ok);
    EXPECT_EQ(avg.width, 40);
    // 10, then (10 + 20) / 2 = 15, then (15 x 2 + 31) / 3 = 20
    EXPECT_EQ(avg.pixels, std::vector<uint32_t>(40 * 32, 20));
    EXPECT_EQ(max.pixels, std::vector<uint32_t>(40 * 32, 31));
    IMG_INFO info{};
    ASSERT_TRUE(read_info(dir.file("20240131Avg.tvx"), &info));
    EXPECT_EQ(info.min_value, 20);
    EXPECT_EQ(info.max_value, 20);
    EXPECT_EQ(info.flags & IMG_COMPOSITE, IMG_COMPOSITE);
    EXPECT_GT(info.x_resolution, 0);
    EXPECT_EQ(default_lookup(read_tvi(dir.file("20240131Max.tvx"))), "");
}

// An earlier composite of the same root (an earlier run of the job, the
// same day's NSF series) stays whole until its replacement is written: a
// composite that cannot be written (a full disk, a rename that fails, both
// renames of its pair refused, the folder's syncs refused) is said once,
// by the composite's own file that was not written, leaves every earlier
// file byte for byte under its own name and no file of its own; one that is
// written replaces the earlier image and its information, and drops the
// earlier analysis, which described the image replaced.
TEST_F(JpegImport, AnEarlierCompositeStaysUntilItsReplacementIsWhole) {
    const char* const kParts[] = {".tvx", ".tvi", ".zo", ".cmt"};
    enum Fault { NONE, FULL_DISK, TVX_RENAME, PAIR_RENAMES, SYNCS };
    const struct {
        Fault fault;
        const char* what;
        const char* said; // the file named, by its extension
    } kFaults[] = {
        {NONE, "none", nullptr},
        {FULL_DISK, "full disk", ".tvx"},
        {TVX_RENAME, "the image's rename refused", ".tvx"},
        {PAIR_RENAMES, "both renames of the pair refused", ".tvi"},
        {SYNCS, "the folder's syncs refused", ".tvi"},
    };
    for (int strip = 0; strip < 2; strip++)
        for (const auto& f : kFaults) {
            SCOPED_TRACE(std::string(strip ? "strip, " : "NSF, ") + f.what);
            FullDisk disk(Disk::SEAM);
            const std::string root = disk.file(strip ? "0815" : "20240131Avg");
            for (const char* ext : kParts)
                write_file(root + ext, std::string("earlier ") + ext);
            if (strip)
                ASSERT_EQ(io_jpeg_dasinit(1, root.c_str()), 1);
            else
                ASSERT_EQ(io_jpeg_nsfinit(40, 32, "20240131", disk.path().c_str()), 1);
            for (const char* ext : kParts) // nothing goes at the start
                EXPECT_EQ(read_file(root + ext), std::string("earlier ") + ext);
            if (f.fault == FULL_DISK) disk.fill();
            std::optional<RefusedRenames> renames;
            if (f.fault == TVX_RENAME || f.fault == PAIR_RENAMES)
                renames.emplace([&](const std::string&, const std::string& to) {
                    return to == root + ".tvx" || (f.fault == PAIR_RENAMES && to == root + ".tvi");
                });
            std::optional<RefusedSyncs> syncs;
            if (f.fault == SYNCS) syncs.emplace(disk.path());
            ndtest_clear_alerts();
            if (f.said) ndtest_answer_alert(1);
            // the image itself is imported elsewhere; the last strip finishes
            const std::string image = dir.file(strip ? "s.tvx" : "f.tvx");
            ASSERT_EQ(convert(strip ? "strip100" : "flat10", strip ? 4 : 2,
                              strip ? JPG_STRIP : JPG_NSF_RUN, image),
                      0);
            const int written = strip ? 1 : io_jpeg_nsffini(1);
            renames.reset();
            syncs.reset();
            char path[300];
            const int named =
                strip ? io_jpeg_daspath(path, sizeof path) : io_jpeg_nsfpath(1, path, sizeof path);
            if (f.said) {
                EXPECT_EQ(named, 0);
                EXPECT_EQ(written, strip ? 1 : 0);
                ASSERT_EQ(ndtest_alerts().size(), 1u);
                EXPECT_EQ(ndtest_alerts()[0].text.rfind(root + f.said + ":\n", 0), 0u)
                    << ndtest_alerts()[0].text;
                for (const char* ext : kParts)
                    EXPECT_EQ(read_file(root + ext), std::string("earlier ") + ext) << ext;
                size_t files = 0;
                for (const auto& e : std::filesystem::directory_iterator(disk.path())) {
                    (void)e;
                    files++;
                }
                EXPECT_EQ(files, 4u) << "no file of the failed composite is left";
                if (strip) {
                    // held: once the cause is gone it is written, as it
                    // would have been at first
                    ndcore_fail_write_after(nullptr, -1);
                    EXPECT_EQ(io_jpeg_das_unwritten(), 1);
                    ASSERT_EQ(io_jpeg_dasfini(), 1);
                    EXPECT_EQ(io_jpeg_das_unwritten(), 0);
                    ASSERT_EQ(io_jpeg_daspath(path, sizeof path), 1);
                    TVX c = read_tvx(root + ".tvx");
                    EXPECT_TRUE(c.ok);
                    EXPECT_EQ(c.height, 165);
                    EXPECT_EQ(c.width, 150);
                    EXPECT_FALSE(std::filesystem::exists(root + ".zo"));
                    EXPECT_EQ(io_jpeg_dasfini(), 0); // written once
                }
            } else {
                EXPECT_EQ(named, 1);
                EXPECT_EQ(std::string(path), root + ".tvx");
                EXPECT_TRUE(ndtest_alerts().empty());
                TVX c = read_tvx(root + ".tvx");
                EXPECT_TRUE(c.ok);
                IMG_INFO info{};
                EXPECT_TRUE(read_info(root + ".tvx", &info));
                EXPECT_FALSE(std::filesystem::exists(root + ".zo"));
                EXPECT_FALSE(std::filesystem::exists(root + ".cmt"));
            }
            ndcore_fail_write_after(nullptr, -1);
            if (!strip) {
                EXPECT_EQ(io_jpeg_nsffini(0), 1); // the other one ends the series
            }
        }
}

TEST_F(JpegImport, ExportWritesTheComplement) {
    // a 16-bit native image whose samples have the high byte 18
    std::string tvx = dir.file("e16.tvx");
    std::string b = std::string("II") + std::string("\x02\x00", 2) +
                    std::string("\x20\x00\x00\x00", 4) + std::string("\x10\x00\x00\x00", 4);
    for (int i = 0; i < 32 * 16; i++)
        b += std::string("\x34\x12", 2); // 0x1234: high byte 18
    write_file(tvx, b);
    std::string out = dir.file("e16.jpg");
    ASSERT_EQ(io_jpeg_save(tvx.c_str(), out.c_str(), nullptr, 100), 0);
    std::string pgm = dir.file("e16.pgm");
    ASSERT_EQ(std::system(("djpeg -pnm " + out + " > " + pgm).c_str()), 0);
    std::string data = read_file(pgm);
    ASSERT_GT(data.size(), 32u * 16);
    for (size_t i = data.size() - 32 * 16; i < data.size(); i++)
        ASSERT_EQ((unsigned char)data[i], 237) << i; // 255 - 18
    EXPECT_EQ(io_jpeg_save(dir.file("missing.tvx").c_str(), out.c_str(), nullptr, 90), -1);
}

// readback: tests/imagefiles/jpeg_readback.py with its arguments; empty when
// it succeeds, else what it printed.
std::string readback(const std::string& args, const std::string& folder) {
    std::string said = folder + "/readback.txt";
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/imagefiles/jpeg_readback.py " +
                      args + " > '" + said + "' 2>&1";
    if (std::system(cmd.c_str()) == 0) return "";
    std::string text = read_file(said);
    return text.empty() ? "failed: " + cmd : text;
}

TEST(JpegExport, GradientReadByPillowAndImageMagick) {
    // odd sizes, so that no row or column fills whole 8 x 8 blocks
    TempDir dir;
    std::string tvx = dir.file("grad.tvx"), out = dir.file("grad.jpg");
    ASSERT_EQ(readback("make '" + tvx + "' 53 37", dir.path()), "");
    ASSERT_EQ(io_jpeg_save(tvx.c_str(), out.c_str(), nullptr, 100), 0);
    EXPECT_EQ(readback("check '" + tvx + "' '" + out + "'", dir.path()), "");
}

int refused_rename(const char*, const char*) {
    errno = EACCES;
    return -1;
}

TEST(JpegExport, AFailedWriteKeepsTheOldFile) {
    // a JPEG that cannot be put in place, and one whose image cannot be read
    TempDir dir;
    std::string tvx = dir.file("grad.tvx"), out = dir.file("old.jpg");
    ASSERT_EQ(readback("make '" + tvx + "' 9 5", dir.path()), "");
    write_file(out, "the user's file");
    std::set<std::string> before;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        before.insert(e.path().filename().string());
    WIN_RENAME old = win_set_rename(refused_rename);
    int r = io_jpeg_save(tvx.c_str(), out.c_str(), nullptr, 90);
    win_set_rename(old);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(io_jpeg_save(dir.file("missing.tvx").c_str(), out.c_str(), nullptr, 90), -1);
    EXPECT_EQ(read_file(out), "the user's file");
    std::set<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        after.insert(e.path().filename().string());
    EXPECT_EQ(after, before); // no temporary file left
}

namespace fs = std::filesystem;

// what a rename seen by seen_rename found: the file it put in place, and
// whether someone held that file meanwhile (-1: no rename seen)
std::string s_renamed;
int s_renamed_held = -1;
WIN_RENAME s_next_rename = nullptr;

int seen_rename(const char* from, const char* to) {
    s_renamed = from;
    const int hold = win_hold_file(from, 0);
    s_renamed_held = hold < 0 && errno == WIN_ERR_HELD;
    win_hold_release(hold);
    return s_next_rename(from, to);
}

// An export is written under a held "tvw" temporary name beside its file,
// so that one a kill at its rename leaves is known as left once nobody
// holds it and it is stale; the export sweeps its folder first, taking
// what an earlier export killed at its rename left there (an older
// Tarvex's "tvx" file), but not a file held or young.
TEST(JpegExport, WritesAHeldTemporaryAndSweepsWhatAKilledExportLeft) {
    TempDir dir, out_dir;
    std::string tvx = dir.file("grad.tvx"), out = out_dir.file("grad.jpg");
    ASSERT_EQ(readback("make '" + tvx + "' 9 5", dir.path()), "");
    const std::string left = out_dir.file("tvx31415.tmp"), held = out_dir.file("tvw27182.tmp"),
                      young = out_dir.file("tvw16180.tmp");
    write_file(left, std::string(9729, 'j'));
    write_file(held, "another export, being written");
    write_file(young, "another machine's export, being written");
    for (const std::string& f : {left, held})
        fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const int hold = win_hold_file(held.c_str(), 0);
    ASSERT_GE(hold, 0);
    s_renamed.clear();
    s_renamed_held = -1;
    s_next_rename = win_set_rename(seen_rename);
    const int r = io_jpeg_save(tvx.c_str(), out.c_str(), nullptr, 90);
    win_set_rename(s_next_rename);
    win_hold_release(hold);
    ASSERT_EQ(r, 0);
    EXPECT_TRUE(std::regex_match(s_renamed, std::regex(".*/tvw\\d{5}\\.tmp"))) << s_renamed;
    EXPECT_EQ(s_renamed_held, 1);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_FALSE(fs::exists(s_renamed));
    // the export is the user's file, no longer held
    const int after = win_hold_file(out.c_str(), 0);
    EXPECT_GE(after, 0);
    win_hold_release(after);
}

} // namespace
