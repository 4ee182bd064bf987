// The acquisition kit: bitmaps built byte by byte become image pairs that
// an independent reader (kit_readback.py: numpy and struct, with
// container_check.py for the .tvi) reads back as the layouts say; refused
// bitmaps write nothing; writes that fail half way leave no pair, and
// over an earlier pair keep it byte for byte; the in-memory image reuses or replaces its buffer;
// and the plain TWAIN acquisition, over a transfer that hands it made-up bitmaps, refuses what it
// must and says why.

#include "acquisition/tik_kit.h"
#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "core/ui_msg.h"
#include "imagefiles/io_head.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "platform/win/win_profile.h"
#include "tests/acquisition/acq_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits on runs of white space, so an empty line gives an empty vector. The tests therefore
// assert the 16 words of the head line before they index it. Word 0 is the label "head", which
// puts the height at index 1.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

// FileLimit: files of this process cannot grow past n bytes while it lives
// (a disk that fills up).
class FileLimit {
  public:
    // The limit holds for the whole process, so every file opened while the object lives is
    // subject to it. Tests that must read a pair back or write another one keep the object in an
    // inner block.
    explicit FileLimit(rlim_t n) {
        // A write past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored the write fails with an error instead, which is the path under test. The
        // signal stays ignored after the object is gone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        // Lowers the soft limit alone. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        l.rlim_cur = n;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

  private:
    rlimit old_;
};

class Kit : public ::testing::Test {
  protected:
    void SetUp() override {
        open_texts();
        ndtest_clear_alerts();
        // A path without an extension: the writers add .tvx for the image and .tvi for its
        // information file.
        root = inst.writeable() + "acq";
    }
    // Each queued alert answer must have been used by the end of a test, so a test has to queue
    // exactly as many as the alerts it provokes.
    void TearDown() override { EXPECT_EQ(ndtest_pending(), 0); }
    // pair_exists: any file of a pair, or a temporary file, left in the
    // writeable folder
    bool pair_exists() const {
        // The profile tarvexw.ini lives in the same folder and does not count. Any other name
        // does, which also catches a temporary file left under a name the test does not know.
        for (const auto& e : fs::directory_iterator(inst.writeable()))
            if (e.path().filename() != "tarvexw.ini") return true;
        return false;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> t;
        for (const auto& a : ndtest_alerts())
            t.push_back(a.text);
        return t;
    }
    KitInstall inst;
    std::string root;
};

// ---------------------------------------------------------------------------
// Pairs

struct PAIR_CASE {
    const char* name;
    DIB_SPEC spec;
    // Gives the sample at x, y and colour component. y counts from the top row whichever way the
    // bitmap stores its rows: the bottom-up case has its 200 at (0, 0), and it comes back as the
    // first stored pixel.
    std::function<uint32_t(int, int, int)> value;
    const char* pixels;        // stored, rows top first
    const char* range;         // smallest and largest stored value
    // The pixel size in micrometres when the scale is -3. It is cut, not rounded: 1000000 / 11811
    // is 84.67 and gives 84, 1000000 / 2953 is 338.6 and gives 338. A bitmap without a resolution
    // gets the default 85.
    int32_t resolution, scale; // of the header
    const char* lookup;        // kit_readback.py's lookup line
};

// Stored values are inverted against the full range of the depth: 200 becomes 255 - 200 = 55 at 8
// bits, and 300 becomes 65535 - 300 = 65235 at 16 bits. The widths 5 and 3 make bitmap rows with
// padding at their end, which must not show up among the pixels. The largest density in the lookup
// line follows the depth, 2.3 for 8 bits and 5 for 16.
const PAIR_CASE kPairs[] = {
    {"8-bit of width 5, bottom-up, no resolution",
     {8, 5, 2},
     [](int x, int y, int) { return x == 0 && y == 0 ? 200u : (uint32_t)(10 * x + y); },
     "55 245 235 225 215 254 244 234 224 214",
     "55 254",
     85,
     -3,
     "lookup 0 256 2 0 2.3 55 254"},
    {"16-bit without a palette, top-down, 11811 per metre",
     {16, 3, -2, 11811},
     [](int x, int y, int) { return (uint32_t)(1000 * x + 7 * y + 300); },
     "65235 64235 63235 65228 64228 63228",
     "63228 65235",
     84,
     -3,
     "lookup 0 256 2 0 5 63228 65235"},
    {"8-bit with 16 colours",
     {8, 4, 1, 2953, 16},
     [](int x, int, int) { return (uint32_t)(x * 5); },
     "255 250 245 240",
     "240 255",
     338,
     -3,
     "lookup 0 256 2 0 2.3 240 255"},
};

TEST_F(Kit, BitmapsBecomePairsAsTheLayoutsSay) {
    for (const PAIR_CASE& c : kPairs) {
        SCOPED_TRACE(c.name);
        WIN_HGLOBAL dib = make_dib(c.spec, c.value);
        ASSERT_EQ(tik_write_DIB_to_file(root.c_str(), dib, 0, 1, 1, 0), 1);
        // the bitmap, turned top-down in place, says so
        const auto* h = (const uint8_t*)win_global_lock(dib);
        // The height is the little-endian 32-bit field at byte 8 of the bitmap header; a negative
        // one means rows stored top first. The top byte is widened to unsigned before the shift so
        // that it can reach the sign bit.
        EXPECT_EQ((int32_t)(h[8] | h[9] << 8 | h[10] << 16 | (uint32_t)h[11] << 24),
                  -std::abs(c.spec.height));
        // The writer changes the bitmap but does not free it; it stays the caller's whether the
        // write succeeds or is refused.
        win_global_free(dib);
        const auto lines = readback(root);
        EXPECT_EQ(line_of(lines, "tvx"), "tvx " + std::to_string(c.spec.bits / 8) + " " +
                                             std::to_string(c.spec.width) + " " +
                                             std::to_string(std::abs(c.spec.height)));
        EXPECT_EQ(line_of(lines, "pixels"), std::string("pixels ") + c.pixels);
        EXPECT_EQ(line_of(lines, "range"), std::string("range ") + c.range);
        EXPECT_EQ(line_of(lines, "lookup"), c.lookup);
        // head: height width bytes xres xscale yres yscale min max flags device ...
        const auto head = words(line_of(lines, "head"));
        ASSERT_EQ(head.size(), 16u);
        EXPECT_EQ(head[4], std::to_string(c.resolution));
        EXPECT_EQ(head[5], std::to_string(c.scale));
        // Bitmaps here have square pixels, so the vertical resolution must repeat the horizontal
        // one.
        EXPECT_EQ(head[6], head[4]);
        EXPECT_EQ(head[8] + " " + head[9], c.range) << "the stored values' range";
        EXPECT_EQ(head[11], "21") << "the device before any is set";
        EXPECT_EQ(head[14] + " " + head[15], head[1] + " " + head[2]) << "original size";
    }
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(Kit, TheDefaultSizeGoesOnlyWithTheDefaultResolution) {
    tik_set_default(85, -4);
    // 0 means the bitmap states no resolution, and then both numbers of the default are taken.
    // With 11811 neither is: mixing the computed 84 with the default scale -4 would make the
    // pixels ten times too small.
    for (int32_t ppm : {0, 11811}) {
        SCOPED_TRACE(ppm);
        WIN_HGLOBAL dib = make_dib({8, 2, 2, ppm}, [](int, int, int) { return 9u; });
        ASSERT_EQ(tik_write_DIB_to_file(root.c_str(), dib, 0, 1, 1, 0), 1);
        win_global_free(dib);
        const auto head = words(line_of(readback(root), "head"));
        ASSERT_EQ(head.size(), 16u);
        // 84 micrometres stay micrometres whatever the default scale
        EXPECT_EQ(head[4] + " " + head[5], ppm ? "84 -3" : "85 -4");
    }
}

TEST_F(Kit, TheDeviceSettingsGoIntoTheHeader) {
    // These settings are kept by the kit and picked up by the next header written, so they have to
    // be made before the write.
    tik_set_tvi_device_attrib(26);
    tik_set_tvi_camera_attribs(130, 1, 0, 2);
    WIN_HGLOBAL dib = make_dib({8, 2, 1}, [](int, int, int) { return 1u; });
    ASSERT_EQ(tik_write_DIB_to_file(root.c_str(), dib, 1, 1, 1, 0), 1);
    win_global_free(dib);
    const auto lines = readback(root);
    const auto head = words(line_of(lines, "head"));
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ(head[11], "26");
    // the device word: exposure in bits 1..22, the flags 23 and 24, the colour 25..27
    const uint32_t word = std::stoul(head[13], nullptr, 16);
    // The word is read as hexadecimal. Exposure 130, first flag 1 and colour 2 give 0x104 +
    // 0x800000 + 0x4000000 = 0x4800104. The mask 0x3FFFFF keeps the 22 exposure bits once bit 0 is
    // shifted out.
    EXPECT_EQ((word >> 1) & 0x3FFFFF, 130u);
    EXPECT_EQ((word >> 23) & 1, 1u);
    EXPECT_EQ((word >> 25) & 7, 2u);
    // The first number of the lookup line is the third argument of the write, 1 here and 0 in the
    // other tests. The nine characters compared end just after it.
    EXPECT_EQ(line_of(lines, "lookup").substr(0, 9), "lookup 1 ");
}

// ---------------------------------------------------------------------------
// Refusals and failures

TEST_F(Kit, RefusedBitmapsWriteNothing) {
    const std::string invalid = "Invalid bitmap type";
    // In the short-block rows the last number of the spec is how many bytes the block lacks at its
    // end. An 8-bit bitmap of 1 x 1 needs 40 bytes of header, 1024 of palette and 4 for its padded
    // row; 1024 + 4 + 1 fewer leave 39, one less than the header. The 16-bit row lacks a single
    // byte of its last line, the tightest case of pixels that run out.
    struct {
        const char* name;
        DIB_SPEC spec;
        std::string alert;
    } rows[] = {
        {"compressed",
         {8, 4, 2, 0, 0, -1, 1},
         "The acquired image is compressed and cannot be stored."},
        {"24 bits",
         {24, 4, 2},
         "An acquired image of 24 bits per pixel cannot be stored.\nOnly 8- and 16-bit gray-scale "
         "images can be."},
        {"a palette beyond the block", {8, 4, 2, 0, 200, -1, 0, 4 * 200 - 1}, invalid},
        {"rows beyond the block", {16, 3, -4, 0, 0, -1, 0, 1}, invalid},
        {"more than 256 colours", {8, 4, 2, 0, 300}, invalid},
        {"no width", {8, 0, 2}, invalid},
        {"wider than 32767", {8, 32768, 1}, invalid},
        {"a header cut short", {8, 1, 1, 0, 0, -1, 0, 1024 + 4 + 1}, invalid},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ndtest_clear_alerts();
        // One answer for one alert: a refusal that spoke twice or not at all would show in the
        // comparison of the alerts or as an answer still pending at the end.
        ndtest_answer_alert(1);
        WIN_HGLOBAL dib = make_dib(r.spec, [](int, int, int) { return 3u; });
        EXPECT_EQ(tik_write_DIB_to_file(root.c_str(), dib, 0, 1, 1, 0), 0);
        win_global_free(dib);
        EXPECT_EQ(alerts(), std::vector<std::string>{r.alert});
        EXPECT_FALSE(pair_exists());
    }
    ndtest_clear_alerts();
    // A null bitmap is refused without an alert, unlike the bad bitmaps above, so no answer is
    // queued for these two calls.
    EXPECT_EQ(tik_write_tvx(root.c_str(), nullptr), 0);
    EXPECT_EQ(tik_write_tvi(root.c_str(), nullptr, 0, 1, 0), 0);
    EXPECT_TRUE(ndtest_alerts().empty()) << "no bitmap, nothing to say";
}

TEST_F(Kit, AWriteThatFailsHalfWayLeavesNoPair) {
    // the image cannot be written whole
    WIN_HGLOBAL big = make_dib({8, 200, 100}, [](int x, int, int) { return (uint32_t)x; });
    {
        // The image takes 200 x 100 bytes of pixels, so the limit of 4096 stops it in the middle
        // of the pixels, after its header has been written.
        FileLimit limit(4096);
        ndtest_answer_alert(1);
        EXPECT_EQ(tik_write_DIB_to_file(root.c_str(), big, 0, 1, 1, 0), 0);
    }
    EXPECT_EQ(alerts(), std::vector<std::string>{"error writing image data"});
    EXPECT_FALSE(pair_exists());
    // the image is written, its information file is not: the image goes again
    ndtest_clear_alerts();
    WIN_HGLOBAL small = make_dib({8, 5, 2}, [](int x, int, int) { return (uint32_t)x; });
    {
        // The image file has 12 + 5 x 2 = 22 bytes and fits under 100; the information file is
        // longer and does not. The failure thus comes when the image is already complete, and it
        // has to be removed as well.
        FileLimit limit(100);
        ndtest_answer_alert(1); // the information file's writer
        ndtest_answer_alert(1); // the kit's
        EXPECT_EQ(tik_write_DIB_to_file(root.c_str(), small, 0, 1, 1, 0), 0);
    }
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[1].text, "error writing .TVI file");
    EXPECT_FALSE(pair_exists());
    win_global_free(big);
    win_global_free(small);
}

// The kit's pair written over an earlier one (the unattended camera
// photographs each plate under its own name), by both of its writers:
// whatever of the new pair cannot be written or put in place, the earlier
// pair stays byte for byte, the alert names the user's file, never a
// temporary one, and nothing of the new pair is left.
TEST_F(Kit, APairThatCannotBeWrittenKeepsTheEarlierOne) {
    // Builds the expected alert from the program's own message table, the message being a printf
    // format that takes the file name.
    auto text = [](int msg, const std::string& file) {
        char t[4096];
        std::snprintf(t, sizeof t, ui_msg(msg), file.c_str());
        return std::string(t);
    };
    auto named = [](const std::string& file) {
        return file + ":\n" + ui_msg(UI_MSG_IMAGE_WRITE_FAILED);
    };
    // the new image: a 12-byte header and 5 x 2 pixels
    const long long image_bytes = 12 + 5 * 2;
    struct {
        const char* name;
        Disk disk;
        long long room;      // bytes the folder still takes (-1: it is not full)
        const char* refused; // the file of the pair a rename onto is refused
        std::function<std::string(const std::string& root)> alert; // the first one
        int kit_alerts; // the DIB writer's own alerts after it
    } rows[] = {
        {"the header finds the disk full", Disk::SEAM, image_bytes, "",
         [&](const std::string& root) { return text(UI_MSG_WRITE_FAILED, root + ".tvi"); }, 1},
        {"the header's rename refused", Disk::SEAM, -1, ".tvi",
         [&](const std::string& root) { return named(root + ".tvi"); }, 0},
        {"the image's rename refused", Disk::SEAM, -1, ".tvx",
         [&](const std::string& root) { return named(root + ".tvx"); }, 0},
        {"the image finds the disk full", Disk::MOUNTED, 0, "",
         [](const std::string&) { return std::string("error writing image data"); }, 0},
    };
    auto value = [](int x, int y, int) { return (uint32_t)(7 * x + y); };
    for (const bool in_memory : {false, true}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (in_memory ? ", in memory" : ", bitmap"));
            // A fresh disk for every row and both writers, so that nothing left by one case can
            // hide a failure in the next.
            FullDisk disk(r.disk, r.room);
            // Some disks cannot be set up on every machine. The case is then skipped with its
            // reason, before any bitmap is made or answer queued, so there is nothing to undo.
            if (!disk.ok()) {
                std::printf("skipped <%s>: %s\n", r.name, disk.why().c_str());
                continue;
            }
            const std::string plate = disk.file("plate01");
            // The earlier image is 3 x 3 and the new one 5 x 2, so a file of the new pair in place
            // of an earlier one would differ in its bytes.
            WIN_HGLOBAL earlier = make_dib({8, 3, 3}, value);
            ASSERT_EQ(tik_write_DIB_to_file(plate.c_str(), earlier, 0, 1, 1, 0), 1);
            win_global_free(earlier);
            const std::string tvx = read_file(plate + ".tvx"), tvi = read_file(plate + ".tvi");
            WIN_HGLOBAL dib = make_dib({8, 5, 2}, value);
            IMG_INFO head{};
            auto* lookup = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
            if (in_memory) {
                // The in-memory image is taken while the disk still has room and renames still
                // work, so what fails later is the writing alone.
                ASSERT_EQ(tik_inmemory(&head, lookup, dib, 26), 1);
            }
            // Filling comes after the earlier pair is stored; done sooner, there would be no
            // earlier pair to keep.
            if (r.room >= 0) disk.fill();
            std::optional<RefusedRenames> refuse;
            if (*r.refused)
                refuse.emplace([&](const std::string&, const std::string& to) {
                    // Compares the full target name, so only the rename onto the user's own file
                    // is refused. Renames to other names go through, and with them whatever the
                    // writer does to put things back.
                    return to == plate + r.refused;
                });
            ndtest_clear_alerts();
            // The in-memory writer gives one alert in every row. The bitmap writer adds its own in
            // the first row, which makes two there.
            const int alerts_due = 1 + (in_memory ? 0 : r.kit_alerts);
            for (int i = 0; i < alerts_due; i++)
                ndtest_answer_alert(1);
            const int written = in_memory ? tik_write_inmemory(plate.c_str(), &head, lookup)
                                          : tik_write_DIB_to_file(plate.c_str(), dib, 0, 1, 1, 0);
            // Ends the refusal before the results are looked at and before the next round stores
            // its earlier pair.
            refuse.reset();
            win_global_free(dib);
            lookup_free(lookup);
            EXPECT_EQ(written, 0);
            EXPECT_EQ(read_file(plate + ".tvx"), tvx);
            EXPECT_EQ(read_file(plate + ".tvi"), tvi);
            ASSERT_EQ(ndtest_alerts().size(), (size_t)alerts_due);
            EXPECT_EQ(ndtest_alerts()[0].text, r.alert(plate));
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(disk.path()))
                left.push_back(e.path().filename().string());
            // A directory is listed in no particular order, so the names are sorted to be
            // compared. The mounted disk also holds the file that fills it, whose name is expected
            // to sort before plate01.
            std::sort(left.begin(), left.end());
            std::vector<std::string> want = {"plate01.tvi", "plate01.tvx"};
            if (r.disk == Disk::MOUNTED) want.insert(want.begin(), FullDisk::filler());
            EXPECT_EQ(left, want) << "nothing of the new pair";
        }
    }
}

// ---------------------------------------------------------------------------
// The in-memory image

TEST_F(Kit, TheInMemoryImageReusesItsBufferOnlyForTheSameSize) {
    IMG_INFO head{};
    // Sizes that belong to none of the bitmaps below, so that they can be recognised when the kit
    // moves them into the original size.
    head.height = 7;
    head.width = 9;
    auto* lookup = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    auto value = [](int x, int y, int) { return (uint32_t)(10 * y + x); };
    WIN_HGLOBAL a = make_dib({8, 3, 2, 11811}, value);
    ASSERT_EQ(tik_inmemory(&head, lookup, a, 26), 1);
    const unsigned char* first = tik_inmemory_image();
    EXPECT_EQ(tik_inmemory_bytes(), 1);
    // inverted, top first, no padding
    EXPECT_EQ(std::vector<int>(first, first + 6), (std::vector<int>{255, 254, 253, 245, 244, 243}));
    EXPECT_EQ(head.original_height, 7) << "the record's previous size";
    EXPECT_EQ(head.original_width, 9);
    EXPECT_EQ(head.height, 2);
    EXPECT_EQ(head.device, 26);
    EXPECT_EQ(head.x_resolution, 84);
    EXPECT_EQ(head.min_value, 243);
    EXPECT_EQ(head.max_value, 255);
    EXPECT_EQ(lookup->wedge_count, 2);
    EXPECT_DOUBLE_EQ(lookup->wedge_values[1], 2.3);
    // The same 3 x 2 pixels at 8 bits but stored top-down: the sign of the height must not count
    // as another size.
    WIN_HGLOBAL b = make_dib({8, 3, -2}, value);
    ASSERT_EQ(tik_inmemory(&head, lookup, b, 26), 1);
    EXPECT_EQ(tik_inmemory_image(), first) << "the same size keeps the buffer";
    EXPECT_EQ(head.original_height, 2);
    WIN_HGLOBAL c = make_dib({16, 3, 4}, value);
    ASSERT_EQ(tik_inmemory(&head, lookup, c, 26), 1);
    EXPECT_EQ(tik_inmemory_bytes(), 2);
    const auto* taller = (const uint16_t*)tik_inmemory_image();
    // Row 3, column 2 is the last of 12 pixels; its value 10 * 3 + 2 = 32 is stored as 65535 - 32
    // = 65503. Reading it shows that the buffer grew both in rows and in bytes per pixel.
    EXPECT_EQ(taller[3 * 3 + 2], 65535 - 32) << "the last pixel of a taller image";
    // no memory for another size: no in-memory image at all
    WIN_HGLOBAL d = make_dib({8, 5, 5}, value);
    ndtest_answer_alert(1); // the out-of-memory report
    // 0 makes the next allocation fail and -1 ends that. The bitmap is made before it, otherwise
    // the failure would strike there and not in the kit.
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(tik_inmemory(&head, lookup, d, 26), 0);
    ndcore_fail_alloc_after(-1);
    // The previous image is given up too, not kept, so a pointer fetched earlier must not be used
    // after a call that changes the size.
    EXPECT_EQ(tik_inmemory_image(), nullptr);
    EXPECT_EQ(tik_inmemory_bytes(), 0);
    for (WIN_HGLOBAL dib : {a, b, c, d})
        win_global_free(dib);
    lookup_free(lookup);
}

// ---------------------------------------------------------------------------
// Names and the default source

TEST_F(Kit, FileNamesAndTheDefaultSource) {
    EXPECT_EQ(std::string(TikMakeFileName()), inst.writeable() + "~~kx$$$");
    // The number after the colon of the source name goes behind the given stem, then the
    // extension; a null extension adds nothing.
    EXPECT_EQ(std::string(TwainMakeFileName("test:0", "~autocalwedge", nullptr)),
              inst.writeable() + "~autocalwedge0");
    EXPECT_EQ(std::string(TwainMakeFileName("test:0", "acquire", ".bmp")),
              inst.writeable() + "acquire0.bmp");
    EXPECT_EQ(tik_source_selected(), 0);
    tik_set_source("test:1");
    char got[64];
    // Reads the profile file itself, which shows that the choice is stored on disk and not just
    // remembered by the kit.
    win_profile_get((inst.writeable() + "tarvexw.ini").c_str(), "TWAIN", "Default Source", "", got,
                    sizeof got);
    EXPECT_STREQ(got, "test:1");
    EXPECT_EQ(tik_source_selected(), 1);
}

// ---------------------------------------------------------------------------
// The plain TWAIN acquisition over made-up bitmaps

WIN_HGLOBAL s_next = nullptr;
std::string s_asked;
// Hands each bitmap over once: s_next is cleared, so a second request gets null instead of a block
// already given away. The tests do not free what they hand over. The source and the kind of
// transfer asked for are noted in s_asked.
WIN_HGLOBAL hand_over(const char* source, int native) {
    s_asked = std::string(source) + (native ? " native" : " memory");
    WIN_HGLOBAL d = s_next;
    s_next = nullptr;
    return d;
}
int s_prompted = 0;
// Stands in for the user: notes what kind of image the question is about and answers with the
// third component.
int answer_red(int kind) {
    s_prompted = kind;
    return 3;
}

class Acquire : public Kit {
  protected:
    void SetUp() override {
        Kit::SetUp();
        tik_set_transfer(hand_over);
    }
    void TearDown() override {
        // Both hooks are removed before the base class checks for pending answers, so no later
        // test runs with this transfer or this prompt.
        tik_set_transfer(nullptr);
        tik_set_color_prompt(nullptr);
        Kit::TearDown();
    }
    int acquire(int colour) {
        // Colour 0 leaves the choice to the prompt; 1 to 3 name a component, and the tests of grey
        // bitmaps also pass 4.
        return tik_device_acquire("test", "made up", root.c_str(), 0, colour, 1);
    }
};

TEST_F(Acquire, ColourBitmapsBecomeTheChosenComponent) {
    // Each component has values of its own, so a wrong pick shows. The third gives 255 - 100 = 155
    // and 255 - 101 = 154 in both rows; the second would give 205 and 204, the first 248
    // throughout.
    auto rgb = [](int x, int y, int c) {
        return (uint32_t)(c == 2 ? 100 + x : c == 1 ? 50 + y : 7);
    };
    // no colour choice and no one to ask: cancelled, nothing written
    s_next = make_dib({24, 2, 2}, rgb);
    EXPECT_EQ(acquire(0), 0);
    EXPECT_FALSE(pair_exists());
    EXPECT_TRUE(ndtest_alerts().empty());
    // the user picks the third (red) component
    tik_set_color_prompt(answer_red);
    s_next = make_dib({24, 2, 2, 2953}, rgb);
    EXPECT_EQ(acquire(0), 1);
    EXPECT_EQ(s_prompted, 2) << "asked about a TWAIN image";
    EXPECT_EQ(s_asked, "made up native");
    auto lines = readback(root);
    EXPECT_EQ(line_of(lines, "pixels"), "pixels 155 154 155 154");
    auto head = words(line_of(lines, "head"));
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ((std::stoul(head[13], nullptr, 16) >> 25) & 7, 3u) << "the colour chosen";
    EXPECT_EQ(head[4] + " " + head[6], "338 338") << "the colour bitmap's pixel size";
    // a grey bitmap keeps its values and records colour 4
    s_next = make_dib({16, 2, 1}, [](int x, int, int) { return (uint32_t)(x + 1); });
    // The component asked for, 2, has no meaning for a grey bitmap: the values 1 and 2 are stored
    // inverted at 16 bits, and the header gets 4 instead of 2.
    EXPECT_EQ(acquire(2), 1);
    lines = readback(root);
    EXPECT_EQ(line_of(lines, "pixels"), "pixels 65534 65533");
    head = words(line_of(lines, "head"));
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ((std::stoul(head[13], nullptr, 16) >> 25) & 7, 4u);
}

TEST_F(Acquire, WhatCannotBeStoredIsRefusedWithItsReason) {
    struct {
        const char* name;
        DIB_SPEC spec; // bits 0: no bitmap at all
        std::string alert;
    } rows[] = {
        {"no bitmap", {0, 0, 0}, "Null pointer from DIB - TWAIN acquire failed."},
        {"an image size of 0",
         {8, 4, 2, 0, 0, 0},
         "Inconsistent results returned by the selected TWAIN Data Source.\nPlease contact the "
         "manufacturer of the selected TWAIN Data Source\nfor technical support\n \nThis could "
         "be a problem in acquiring 16-bit grayscale images.\nTry acquiring 8-bit grayscale "
         "images as a possible solution."},
        {"32 bits", {32, 2, 2}, "Invalid pixel depth (32), Twain acquisition failed."},
        {"rows beyond the block", {8, 4, 3, 0, 0, -1, 0, 2}, "Invalid bitmap type"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ndtest_clear_alerts();
        ndtest_answer_alert(1);
        // A null bitmap is what a failed transfer returns, so the first row tests the
        // acquisition's own check before any bitmap is looked at.
        s_next = r.spec.bits ? make_dib(r.spec, [](int, int, int) { return 1u; }) : nullptr;
        EXPECT_EQ(acquire(4), 0);
        EXPECT_EQ(alerts(), std::vector<std::string>{r.alert});
        EXPECT_FALSE(pair_exists());
    }
}

TEST_F(Acquire, AFailedWriteIsNoAcquisition) {
    s_next = make_dib({8, 200, 100}, [](int x, int, int) { return (uint32_t)x; });
    // Set after the bitmap is made and kept to the end of the test, since what follows only lists
    // the folder.
    FileLimit limit(4096);
    // Two answers: the writer reports the failed image data, then the acquisition reports that
    // there is no image file.
    ndtest_answer_alert(1);
    ndtest_answer_alert(1);
    EXPECT_EQ(acquire(4), 0);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"error writing image data",
                                                  "Unable to create image file."}));
    EXPECT_FALSE(pair_exists());
}

} // namespace
