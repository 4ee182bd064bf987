// Image processing in place: every operation on numpy-made 8- and 16-bit
// images against the file numpy and scipy compute for it
// (tests/imagefiles/data/imgproc_fixtures.py), with the ".tvi" it must
// leave; then the refusals and failures, which must leave the image, its
// ".tvi" and the files beside it exactly as they were.

#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lookup: a three-point lookup the test owns.
struct Lookup {
    std::vector<double> od{0.05, 0.8, 2.1};
    std::vector<int32_t> dig;
    IMGINTINFO rec{};
    explicit Lookup(int bytes)
        : dig(bytes == 1 ? std::vector<int32_t>{12, 130, 250}
                         : std::vector<int32_t>{500, 30000, 60000}) {
        rec.version = 1;
        rec.interp_type = 1;
        // The range is the span between the end points: 250 - 12 = 238 for 8 bits, 60000 - 500 =
        // 59500 for 16 bits.
        rec.dig_val_range = dig.back() - dig.front();
        rec.wedge_length = 105000;
        rec.wedge_count = 3;
        // The record points into this object's own vectors. The Lookup must therefore outlive
        // every use of rec, and a copied Lookup would still point at the vectors of the first one.
        rec.wedge_values = od.data();
        rec.dig_values = dig.data();
    }
};

// start_head: the ".tvi" header of a test image of bytes per pixel, size
// and range.
IMG_INFO start_head(int bytes, int w, int h, int lo, int hi) {
    IMG_INFO i{};
    i.width = w;
    i.height = h;
    i.bytes = bytes;
    // The x and y values differ in both resolution and scale, so an operation that forgets to swap
    // them, or swaps them wrongly, shows in the comparison.
    i.x_resolution = 847;
    i.x_scale = -4;
    i.y_resolution = 1693;
    i.y_scale = -5;
    i.min_value = lo;
    i.max_value = hi;
    i.flags = IMG_AUTO_CALIBRATED;
    i.device = IDEV_TIFF;
    // The original size is neither 0 nor the image size. A 0 would be read back as the image size
    // and hide a lost value.
    i.original_width = 1000;
    i.original_height = 2000;
    return i;
}

void write_tvi(const std::string& tvx, const IMG_INFO& head, Lookup* lookup) {
    IMG_INFO h = head;
    // The list holds two items either way; without a lookup, the count of 1 passed to the writer
    // leaves the second one out.
    ItemList list({{AT_IMG_INFO, &h}, {AT_IMG_LOOKUP, lookup ? &lookup->rec : nullptr}});
    ASSERT_EQ(io_write_inf(tvx.c_str(), list.get(), lookup ? 2 : 1), 0);
}

// Info: the ".tvi" of an image as read back.
struct Info {
    ANALYSIS_ITEM** list = nullptr;
    int n = 0;
    IMG_INFO head{};
    std::vector<int32_t> dig;
    std::vector<double> od;
    // A failed read gives a negative count, so the loop is skipped and head stays zeroed. The
    // tests then fail on the values they compare instead of reading through a null list.
    explicit Info(const std::string& tvx) {
        n = io_read_inf(tvx.c_str(), &list);
        for (int i = 0; i < n; i++) {
            if (list[i]->analysis_type == AT_IMG_INFO) head = *(IMG_INFO*)list[i]->analysis_ptr;
            if (list[i]->analysis_type == AT_IMG_LOOKUP) {
                auto* l = (IMGINTINFO*)list[i]->analysis_ptr;
                // The values are copied out, so they can be compared without going through the
                // list again.
                dig.assign(l->dig_values, l->dig_values + l->wedge_count);
                od.assign(l->wedge_values, l->wedge_values + l->wedge_count);
            }
        }
    }
    ~Info() {
        // Only a read that returned items has a list to free; after a failure n is -1.
        if (n > 0) io_free_item_list(list, n);
    }
};

std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(dir))
        s.insert(e.path().filename().string());
    return s;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    // An operation such as "border:2:1:1:1:1" becomes six parts, the name first and then its
    // numbers.
    for (std::string p; std::getline(in, p, sep);)
        parts.push_back(p);
    return parts;
}

// run_op: the operation named as in the fixtures' manifest.
int run_op(const std::string& op, const char* path) {
    std::vector<std::string> a = split(op, ':');
    // A missing argument makes at() throw, so a malformed manifest line ends the test instead of
    // running an operation with a made-up number.
    auto arg = [&](size_t i) { return std::atoi(a.at(i).c_str()); };
    if (a[0] == "invert") return io_imgproc_invert(path);
    if (a[0] == "flip_side") return io_imgproc_flip_side(path);
    if (a[0] == "flip_top") return io_imgproc_flip_top(path);
    if (a[0] == "rotate_right") return io_imgproc_rotate_right(path);
    if (a[0] == "rotate_left") return io_imgproc_rotate_left(path);
    if (a[0] == "binary") return io_imgproc_binary(path, (uint16_t)arg(1));
    if (a[0] == "combine") return io_imgproc_combine(arg(1), arg(2), path);
    if (a[0] == "filter") return io_imgproc_filter(path);
    if (a[0] == "border") return io_imgproc_border(path, arg(1), arg(2), arg(3), arg(4), arg(5));
    ADD_FAILURE() << "unknown operation " << op;
    // No case expects 99, so an unknown name cannot pass for a success (0) or an expected refusal
    // (-1).
    return 99;
}

// The flag each operation adds, and its factor on the pixel size.
struct OpEffect {
    int32_t flag;
    // The factor applies to both resolutions: a 2x2 combine makes each pixel stand for twice the
    // length, a 4x4 combine for four times.
    int scale;
    // True for quarter turns, where the x and y resolutions and scales change places.
    bool swaps;
};

OpEffect effect_of(const std::string& op) {
    if (op == "invert") return {IMG_INVERTED, 1, false};
    if (op == "flip_side" || op == "flip_top") return {IMG_FLIPPED, 1, false};
    // rfind with position 0 tests for a prefix, so this covers both turns, and the tests for
    // binary and border match whatever numbers follow the name.
    if (op.rfind("rotate", 0) == 0) return {IMG_ROTATED, 1, true};
    if (op.rfind("binary", 0) == 0) return {IMG_BINARY_FILTERED, 1, false};
    if (op == "filter") return {IMG_MEDIAN_FILTERED, 1, false};
    if (op.rfind("border", 0) == 0) return {IMG_BORDERED, 1, false};
    // The first number selects averaging (1) or summing (0), the second blocks of 2x2 (1) or 4x4
    // (0).
    if (op == "combine:1:1") return {IMG_AVERAGED_2X2, 2, false};
    if (op == "combine:1:0") return {IMG_AVERAGED_4X4, 4, false};
    if (op == "combine:0:1") return {IMG_SUMMED_2X2, 2, false};
    // What is left is combine:0:0. An unknown name does not get this far, because run_op returns
    // 99 for it and the test skips the comparison.
    return {IMG_SUMMED_4X4, 4, false};
}

uint32_t le32(const std::string& b, size_t at) {
    // Each byte goes through uint8_t first; where char is signed, a byte of 0x80 or more would
    // otherwise spread its sign over the higher bits.
    return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 |
           (uint32_t)(uint8_t)b[at + 2] << 16 | (uint32_t)(uint8_t)b[at + 3] << 24;
}

// The script fills a folder with source images, expected results and a manifest. Each operation
// line then runs on a fresh copy in a folder of its own, so no case sees the result of another.
TEST(ImageProcessing, EveryOperationMatchesNumpyWithItsInfoFile) {
    TempDir data;
    const std::string cmd =
        std::string("/usr/bin/python3 ") + TARVEX_TEST_DATA + "/imgproc_fixtures.py " + data.path();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::istringstream manifest(read_file(data.file("manifest.txt")));
    struct Image {
        int bytes, w, h, lo, hi;
    };
    std::map<std::string, Image> images;
    int cases = 0;
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream in(line);
        std::string what, name;
        in >> what >> name;
        // An image line describes a source and must come before the operations on it, since
        // images.at throws for an unknown name. Every other line names an operation, the expected
        // file and the new value range.
        if (what == "image") {
            Image& im = images[name];
            in >> im.bytes >> im.w >> im.h >> im.lo >> im.hi;
            continue;
        }
        std::string op, want;
        int lo = 0, hi = 0;
        in >> op >> want >> lo >> hi;
        SCOPED_TRACE(line);
        const Image& im = images.at(name);
        TempDir work;
        const std::string path = work.file("img.tvx"), tvi = work.file("img.tvi");
        const std::string before = read_file(data.file(name + ".tvx"));
        write_file(path, before);
        write_file(work.file("img.cmt"), "comment");
        Lookup lookup(im.bytes);
        const IMG_INFO head = start_head(im.bytes, im.w, im.h, im.lo, im.hi);
        write_tvi(path, head, &lookup);
        // The information file is kept as bytes too, so that a refused operation can be shown not
        // to have rewritten it, even with equal contents in other places.
        const std::string tvi_before = read_file(tvi);

        const int r = run_op(op, path.c_str());
        cases++;
        EXPECT_EQ(files_in(work.path()), (std::set<std::string>{"img.tvx", "img.tvi", "img.cmt"}))
            << "no temporary file left, no companion deleted";
        EXPECT_EQ(read_file(work.file("img.cmt")), "comment");
        // A dash in place of the expected file marks an operation that must be refused, with image
        // and information file unchanged.
        if (want == "-") {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(read_file(path), before);
            EXPECT_EQ(read_file(tvi), tvi_before);
            continue;
        }
        EXPECT_EQ(r, 0);
        // After a failure there is no result to compare, and going on would only bury the real
        // error under mismatches.
        if (r != 0) continue;
        const std::string expected = read_file(data.file(want));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
        EXPECT_TRUE(read_file(path) == expected) << "pixels differ from numpy's";

        // the ".tvi" follows the pixels
        const OpEffect e = effect_of(op);
        Info got(path);
        EXPECT_EQ(got.n, 2);
        // The size is taken from the expected image's own header: bytes per pixel at offset 2,
        // width at 4 and height at 8, both little-endian.
        EXPECT_EQ(got.head.width, (int32_t)le32(expected, 4));
        EXPECT_EQ(got.head.height, (int32_t)le32(expected, 8));
        EXPECT_EQ(got.head.bytes, (uint8_t)expected[2]);
        EXPECT_EQ(got.head.min_value, lo);
        EXPECT_EQ(got.head.max_value, hi);
        EXPECT_EQ(got.head.flags, IMG_AUTO_CALIBRATED | e.flag);
        // Starting from 847 by 1693, a 4x4 combine must give 3388 by 6772, and a quarter turn 1693
        // by 847. The scales are exchanged by a turn but not multiplied.
        const int32_t xr = head.x_resolution * e.scale, yr = head.y_resolution * e.scale;
        EXPECT_EQ(got.head.x_resolution, e.swaps ? yr : xr);
        EXPECT_EQ(got.head.y_resolution, e.swaps ? xr : yr);
        EXPECT_EQ(got.head.x_scale, e.swaps ? head.y_scale : head.x_scale);
        EXPECT_EQ(got.head.y_scale, e.swaps ? head.x_scale : head.y_scale);
        EXPECT_EQ(got.head.device, head.device);
        EXPECT_EQ(got.head.original_width, head.original_width);
        EXPECT_EQ(got.head.original_height, head.original_height);
        EXPECT_EQ(got.od, lookup.od);
        std::vector<int32_t> dig = lookup.dig;
        if (op == "invert") {
            const int32_t B = im.bytes == 1 ? 255 : 65535;
            // Inverting maps v to B - v, which turns the order round, so the points are also
            // reversed to stay ascending: 12, 130, 250 become 5, 125, 243. The od values keep
            // their order.
            for (size_t i = 0; i < dig.size(); i++)
                dig[i] = B - lookup.dig[dig.size() - 1 - i];
        }
        EXPECT_EQ(got.dig, dig);
    }
    // The fixed total catches a manifest that was cut short, which would otherwise pass with fewer
    // cases. It has to change along with the fixtures.
    EXPECT_EQ(cases, 104);
}

// A folder with one 16-bit 5 x 3 image, its ".tvi" and a comment beside it.
struct Pair {
    // dir must stay declared before tvx and tvi, whose initializers call it; members are
    // initialized in the order of their declaration.
    TempDir dir;
    std::string tvx = dir.file("img.tvx"), tvi = dir.file("img.tvi");
    std::string old_tvx, old_tvi;
    Lookup lookup{2};
    explicit Pair(bool with_tvi = true) {
        // The length is given because the header contains zero bytes, at the first of which a
        // plain C string would end. It holds 2 bytes per pixel, width 5 and height 3.
        std::string b("II\2\0\5\0\0\0\3\0\0\0", 12);
        for (int k = 0; k < 15; k++) {
            // The pixels run from 40000 to 54000, the range given to start_head below. None of
            // them fits a signed 16-bit number, so code that reads them as signed gives wrong
            // results.
            int v = 40000 + 1000 * k;
            b.push_back((char)(v & 0xFF));
            b.push_back((char)(v >> 8));
        }
        write_file(tvx, b);
        write_file(dir.file("img.cmt"), "comment");
        if (with_tvi) write_tvi(tvx, start_head(2, 5, 3, 40000, 54000), &lookup);
        // The reference bytes are taken once all files are written; a test that changes a file on
        // purpose must refresh old_tvx or old_tvi before calling expect_unchanged.
        old_tvx = read_file(tvx);
        old_tvi = with_tvi ? read_file(tvi) : "";
    }
    // unchanged: the image, its ".tvi" and the comment as made, nothing else.
    void expect_unchanged() const {
        EXPECT_EQ(read_file(tvx), old_tvx);
        // An empty old_tvi means that the pair was made without an information file, so none may
        // have appeared either.
        if (old_tvi.empty()) {
            EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"img.tvx", "img.cmt"}));
            return;
        }
        EXPECT_EQ(read_file(tvi), old_tvi);
        EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"img.tvx", "img.tvi", "img.cmt"}));
    }
};

// An unfinished replace of the pair leaves the old image and its ".tvi"
// byte for byte under their own names, with nothing else beside them,
// whichever of its renames are refused: the new ".tvi", the new image, both
// (then the old ".tvi" cannot be moved anywhere), or the new image and
// every rename after it (the old ".tvi" is then put back from its copy).
// With the folder's syncs refused nothing is renamed at all, and nothing is
// said here: the new files are written out by the replace, whose failure
// the command that runs the operation says, naming the image.
TEST(ImageProcessing, FailedRenameLeavesTheOldPairByteIdentical) {
    open_texts();
    using Op = std::function<int(const char*)>;
    const std::vector<std::pair<const char*, Op>> ops = {
        {"rotate", io_imgproc_rotate_right},
        {"combine", [](const char* p) { return io_imgproc_combine(0, 1, p); }},
        {"border", [](const char* p) { return io_imgproc_border(p, 2, 1, 1, 1, 1); }},
    };
    enum Seam { NEW_TVI, NEW_IMAGE, BOTH, IMAGE_AND_AFTER, SYNCS };
    const std::vector<std::pair<const char*, Seam>> seams = {{"new .tvi", NEW_TVI},
                                                             {"new image", NEW_IMAGE},
                                                             {"both renames", BOTH},
                                                             {"image and after", IMAGE_AND_AFTER},
                                                             {"syncs", SYNCS}};
    for (const auto& [op_name, op] : ops)
        for (const auto& [seam_name, seam] : seams) {
            SCOPED_TRACE(std::string(op_name) + ", " + seam_name);
            Pair p;
            int r = 0, refused = 0;
            if (seam == SYNCS) {
                // The refusal lasts as long as this object, and the block ends before the
                // operation is repeated below without it. The same goes for the renames.
                RefusedSyncs syncs(p.dir.path());
                r = op(p.tvx.c_str());
                EXPECT_EQ(alert_shown(), "");
            } else {
                bool image_tried = false;
                int tvi_refused = 0;
                // The callback sees each rename and returns true to refuse it. Which one is
                // refused depends on the destination name, so the names of temporary files do not
                // matter here.
                RefusedRenames renames([&](const std::string&, const std::string& to) {
                    const bool tvi = to == p.tvi, tvx = to == p.tvx;
                    // The state is read before this rename updates it, so after is true only for
                    // renames that follow the first attempt on the image.
                    const bool after = image_tried;
                    image_tried |= tvx;
                    switch (seam) {
                    case NEW_TVI:
                        // Only the first rename onto the information file is refused, so that a
                        // later one that puts the old file back can succeed.
                        return tvi && tvi_refused++ == 0;
                    case NEW_IMAGE:
                        return tvx;
                    case BOTH:
                        return tvi || tvx;
                    default:
                        return tvx || after;
                    }
                });
                r = op(p.tvx.c_str());
                refused = renames.refused();
                EXPECT_EQ(alert_shown(), "");
                // Without this check, a case whose refusal did not match any rename would test
                // nothing.
                EXPECT_GT(refused, 0) << "the refused rename was tried";
            }
            EXPECT_EQ(r, 22);
            p.expect_unchanged();
            // and without the failure the same operation goes through
            ASSERT_EQ(op(p.tvx.c_str()), 0);
            EXPECT_NE(read_file(p.tvx), p.old_tvx);
            // The information file must describe the new image, so its width is compared with the
            // one in the image's own header.
            EXPECT_EQ(Info(p.tvx).head.width, (int32_t)le32(read_file(p.tvx), 4));
        }
}

// The border cases go just past the limit: two edges of 16382 make the width 5 + 32764 = 32769,
// and one edge of 32765 makes the height 3 + 32765 = 32768. A 4x4 block does not fit into a height
// of 3.
TEST(ImageProcessing, RefusalsLeaveEverythingAsItWas) {
    const struct {
        const char* what;
        bool with_tvi;
        std::function<int(const char*)> op;
        // In this test, -1 stands for arguments or an image that cannot be processed, and 22 for
        // an information file that is missing or has no image header.
        int result;
    } cases[] = {
        {"border of 0", true, [](const char* p) { return io_imgproc_border(p, 0, 1, 1, 1, 1); },
         -1},
        {"border on no edge", true,
         [](const char* p) { return io_imgproc_border(p, 4, 0, 0, 0, 0); }, -1},
        {"border beyond 32,767 wide", true,
         [](const char* p) { return io_imgproc_border(p, 16382, 1, 0, 1, 0); }, -1},
        {"border beyond 32,767 high", true,
         [](const char* p) { return io_imgproc_border(p, 32765, 0, 0, 0, 1); }, -1},
        {"4x4 of a 5 x 3 image", true, [](const char* p) { return io_imgproc_combine(1, 0, p); },
         -1},
        {"no .tvi", false, io_imgproc_invert, 22},
        {"no .tvi", false, io_imgproc_filter, 22},
        {"no .tvi", false, io_imgproc_equalize_info_file, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p(c.with_tvi);
        EXPECT_EQ(c.op(p.tvx.c_str()), c.result);
        p.expect_unchanged();
    }
    // a ".tvi" holding only a lookup, and a file that is no image
    Pair p;
    ItemList only_lookup({{AT_IMG_LOOKUP, &p.lookup.rec}});
    ASSERT_EQ(io_write_inf(p.tvx.c_str(), only_lookup.get(), 1), 0);
    // The replaced information file becomes the new reference; otherwise expect_unchanged would
    // report the test's own change.
    p.old_tvi = read_file(p.tvi);
    EXPECT_EQ(io_imgproc_rotate_left(p.tvx.c_str()), 22);
    EXPECT_EQ(io_imgproc_equalize_info_file(p.tvx.c_str()), 22);
    p.expect_unchanged();
    write_file(p.tvx, "not an image");
    p.old_tvx = read_file(p.tvx);
    // The information file still lacks its header here, yet the result is -1 and not 22: the bad
    // image decides the outcome.
    EXPECT_EQ(io_imgproc_flip_top(p.tvx.c_str()), -1);
    p.expect_unchanged();
    // pixels that cannot be read: the half-written new image goes
    for (auto op : {io_imgproc_invert, io_imgproc_rotate_right, io_imgproc_filter}) {
        Pair cut;
        // Dropping two bytes removes one 16-bit pixel. The header still announces 15 pixels while
        // 14 are left, so the image opens and fails only when its pixels are read.
        write_file(cut.tvx, cut.old_tvx.substr(0, cut.old_tvx.size() - 2));
        cut.old_tvx = read_file(cut.tvx);
        EXPECT_EQ(op(cut.tvx.c_str()), -1);
        cut.expect_unchanged();
    }
}

TEST(ImageProcessing, EqualizedFlagJoinsTheInfoFileAlone) {
    Pair p;
    ASSERT_EQ(io_imgproc_equalize_info_file(p.tvx.c_str()), 0);
    EXPECT_EQ(read_file(p.tvx), p.old_tvx);
    Info got(p.tvx);
    IMG_INFO want = start_head(2, 5, 3, 40000, 54000);
    want.flags |= IMG_EQUALIZED;
    // The whole header is compared, so a change to a field other than the flags fails too.
    EXPECT_TRUE(same_head(got.head, want));
    EXPECT_EQ(got.dig, p.lookup.dig);
}

TEST(ImageProcessing, FourClockwiseTurnsGiveTheImageBack) {
    Pair p;
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(io_imgproc_rotate(p.tvx.c_str(), 1), 0);
    EXPECT_EQ(read_file(p.tvx), p.old_tvx);
    Info got(p.tvx);
    // Four turns swap the sizes, resolutions and scales back to where they began. The rotated flag
    // stays, since it is added with OR and does not count turns.
    IMG_INFO want = start_head(2, 5, 3, 40000, 54000);
    want.flags |= IMG_ROTATED;
    EXPECT_TRUE(same_head(got.head, want));
}

} // namespace
