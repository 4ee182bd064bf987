// A replace of an image and its ".tvi" interrupted at each of its steps
// (the operation run in a child process killed there, as a kill -9 or a
// power cut stops it): the next reading of the ".tvi" finds the old pair
// with the old analysis or the whole new one without it, never the header
// of one over the pixels of the other, and nothing the replace wrote is
// left beside the image. What the mark of the replace names is acted on
// only when it provably is the replace's.

#include "core/io_del.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/io_wrinf.h"
#include "mainwin/zo_replace.h"
#include "platform/win/win_file.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Plate: a folder with an 8-bit 4 x 4 image, its ".tvi", a comment, its
// analysis and the lock of the run that has it open.
struct Plate {
    TempDir dir;
    std::string tvx = dir.file("img.tvx"), tvi = dir.file("img.tvi");
    std::string old_tvx, old_tvi;
    Plate() {
        std::string b("II\1\0\4\0\0\0\4\0\0\0", 12);
        for (int k = 0; k < 16; k++)
            b.push_back((char)(10 + 15 * k));
        write_file(tvx, b);
        write_file(dir.file("img.cmt"), "comment");
        write_file(dir.file("img.zo"), "analysis");
        write_file(dir.file("img.lck"), "");
        IMG_INFO h{};
        h.width = h.height = 4;
        h.bytes = 1;
        h.min_value = 10;
        h.max_value = 235;
        h.x_resolution = h.y_resolution = 847;
        h.x_scale = h.y_scale = -4;
        ItemList list({{AT_IMG_INFO, &h}});
        EXPECT_EQ(io_write_inf(tvx.c_str(), list.get(), 1), 0);
        old_tvx = read_file(tvx);
        old_tvi = read_file(tvi);
    }
    std::set<std::string> files() const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(dir.path()))
            s.insert(e.path().filename().string());
        return s;
    }
    // head: the ".tvi" header as a reader reads it
    IMG_INFO head() const {
        ANALYSIS_ITEM** list = nullptr;
        IMG_INFO h{};
        const int n = io_read_inf(tvx.c_str(), &list);
        for (int i = 0; i < n; i++)
            if (list[i]->analysis_type == AT_IMG_INFO) h = *(IMG_INFO*)list[i]->analysis_ptr;
        if (n > 0) io_free_item_list(list, n);
        return h;
    }
    std::string mark() const { return dir.file("img.tvr"); }
};

const std::set<std::string> kAlone = {"img.tvx", "img.tvi", "img.cmt", "img.zo", "img.lck"};

TEST(PairReplace, AReplaceKilledAtAnyStepIsFinishedOrUndoneAtTheNextReading) {
    // Invert as the Image menu runs it (the analysis files go in its
    // replace, the comment stays with the image), and a new pair put in
    // place as Save As, the imports and the acquisitions put theirs (the
    // comment goes too). The lock is the open image's: no recovery takes it.
    Plate whole;
    ASSERT_EQ(io_imgproc_invert(whole.tvx.c_str()), 0);
    const std::string new_tvx = read_file(whole.tvx), new_tvi = read_file(whole.tvi);
    const IMG_INFO new_head = whole.head();
    const struct {
        const char* op;
        std::function<void(const Plate&)> run;
        bool comment_goes;
    } ops[] = {
        {"Invert",
         [](const Plate& p) {
             IO_TVX_DROPPING analysis(p.tvx.c_str(), io_analysis_exts());
             io_imgproc_invert(p.tvx.c_str());
         },
         false},
        {"a new pair put in place",
         [&](const Plate& p) {
             write_file(p.dir.file("new.tmp"), new_tvx);
             write_file(p.dir.file("new.tvi"), new_tvi);
             zo_replace_image(p.dir.file("new.tmp").c_str(), p.tvx.c_str());
         },
         true},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.op);
        int n = 1, old_pairs = 0, new_pairs = 0;
        for (;; n++) {
            SCOPED_TRACE("killed at step " + std::to_string(n));
            Plate p;
            const Killed k = killed_at(n, "/img.tvx", [&] { op.run(p); });
            if (k == Killed::PAST) break;
            ASSERT_EQ(k, Killed::AT_STEP);
            const IMG_INFO head = p.head();
            const std::string pixels = read_file(p.tvx);
            std::set<std::string> want = kAlone;
            if (pixels == p.old_tvx) {
                old_pairs++;
                EXPECT_EQ(read_file(p.tvi), p.old_tvi);
                EXPECT_EQ(read_file(p.dir.file("img.zo")), "analysis");
                EXPECT_EQ(read_file(p.dir.file("img.cmt")), "comment");
            } else {
                new_pairs++;
                EXPECT_EQ(pixels, new_tvx);
                EXPECT_EQ(std::memcmp(&head, &new_head, sizeof head), 0);
                want.erase("img.zo");
                if (op.comment_goes) want.erase("img.cmt");
            }
            // (a new pair the caller made itself and discards is left whole)
            std::set<std::string> left = p.files();
            if (left.erase("new.tmp")) {
                EXPECT_EQ(read_file(p.dir.file("new.tmp")), new_tvx);
            }
            if (left.erase("new.tvi")) {
                EXPECT_EQ(read_file(p.dir.file("new.tvi")), new_tvi);
            }
            EXPECT_EQ(left, want);
        }
        // the pair's two renames and the steps before them were kill points
        EXPECT_GE(old_pairs, 2);
        EXPECT_EQ(new_pairs, 1) << "after both renames, before anything was cleaned up";
    }
}

// between: the plate p after a replace killed between its two renames (the
// new ".tvi" in place over the old pixels), nothing read since.
void between(const Plate& p) {
    ASSERT_EQ(killed_at(0, "/img.tvx", [&] { io_imgproc_invert(p.tvx.c_str()); }), Killed::AT_STEP);
    ASSERT_NE(read_file(p.tvi), p.old_tvi);
    ASSERT_EQ(read_file(p.tvx), p.old_tvx);
}

// mark_word: word number word of the mark's line that begins with key.
std::string mark_word(const Plate& p, const std::string& key, size_t word) {
    std::istringstream in(read_file(p.mark()));
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::vector<std::string> v;
        for (std::string s; w >> s;)
            v.push_back(s);
        if (!v.empty() && v[0] == key && word < v.size()) return v[word];
    }
    return "";
}

TEST(PairReplace, OnlyWhatTheMarkProvablyNamesIsTouched) {
    {
        SCOPED_TRACE("a replace still running (its mark held)");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        const std::set<std::string> left = p.files();
        const std::string tvi = read_file(p.tvi);
        const int hold = win_hold_file(p.mark().c_str(), 0);
        ASSERT_GE(hold, 0);
        p.head();
        EXPECT_EQ(p.files(), left);
        EXPECT_EQ(read_file(p.tvi), tvi);
        win_hold_release(hold);
        EXPECT_EQ(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(p.files(), kAlone);
    }
    {
        SCOPED_TRACE("another run's file under the name of the new image");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        const std::string image = mark_word(p, "image", 2);
        ASSERT_EQ(image.size(), 12u) << read_file(p.mark());
        fs::remove(p.dir.file(image));
        write_file(p.dir.file(image), "another run's");
        p.head();
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.dir.file(image)), "another run's");
        std::set<std::string> want = kAlone;
        want.insert(image);
        EXPECT_EQ(p.files(), want);
    }
    {
        SCOPED_TRACE("an analysis written since under a name the mark drops");
        Plate p, q;
        ASSERT_EQ(io_imgproc_invert(q.tvx.c_str()), 0);
        write_file(p.dir.file("new.tmp"), read_file(q.tvx));
        write_file(p.dir.file("new.tvi"), read_file(q.tvi));
        ASSERT_EQ(
            killed_at(-1, "/img.tvx",
                      [&] { zo_replace_image(p.dir.file("new.tmp").c_str(), p.tvx.c_str()); }),
            Killed::AT_STEP);
        ASSERT_EQ(mark_word(p, "drop", 2), "img.cmt") << read_file(p.mark());
        fs::remove(p.dir.file("img.zo"));
        write_file(p.dir.file("img.zo"), "the new image's");
        p.head();
        EXPECT_EQ(read_file(p.dir.file("img.zo")), "the new image's");
        EXPECT_FALSE(fs::exists(p.dir.file("img.cmt")));
        EXPECT_FALSE(fs::exists(p.mark()));
    }
    {
        SCOPED_TRACE("a mark that names files elsewhere");
        Plate p;
        write_file(p.dir.file("tvx12345.tmp"), "kept");
        write_file(p.mark(), "tarvex pair replace 1\ntarget img.tvx\nstate renaming\n"
                             "image 1:1 ../img.tvx\nheader - ../img.tvi\n"
                             "kept 1:2 tvx12345.tmp\nend\n");
        EXPECT_EQ(p.head().width, 4);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.dir.file("tvx12345.tmp")), "kept");
        EXPECT_FALSE(fs::exists(p.mark()));
    }
}

} // namespace
