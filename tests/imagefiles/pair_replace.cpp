// A replace of an image and its ".tvi" interrupted at each of its steps
// (the operation run in a child process killed there, as a kill -9 or a
// power cut stops it): the next reading of the ".tvi" finds the old pair
// with the old analysis or the whole new one without it, never the header
// of one over the pixels of the other, and nothing the replace wrote is
// left beside the image, on a disk whose holds work and on a share whose
// holds fail. What the mark of the replace names is acted on only when it
// provably is the replace's, only once its writer is gone (a process of
// this machine) or has left it unchanged for longer than any replace (one
// of another machine), and a mark that cannot be settled is never read
// past. The replace's own failure road touches only the files it wrote, and
// it syncs only what its crash safety needs.

#include "core/io_del.h"
#include "core/io_temp.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/io_wrinf.h"
#include "mainwin/zo_replace.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Plate: a folder (a fresh one, or the one given) with an 8-bit 4 x 4
// image, its ".tvi", a comment, its analysis and the lock of the run that
// has it open.
struct Plate {
    TempDir own;
    std::string folder;
    std::string tvx, tvi;
    std::string old_tvx, old_tvi;
    explicit Plate(const std::string& in = "")
        : folder(in.empty() ? own.path() : in), tvx(file("img.tvx")), tvi(file("img.tvi")) {
        std::string b("II\1\0\4\0\0\0\4\0\0\0", 12);
        for (int k = 0; k < 16; k++)
            b.push_back((char)(10 + 15 * k));
        write_file(tvx, b);
        write_file(file("img.cmt"), "comment");
        write_file(file("img.zo"), "analysis");
        write_file(file("img.lck"), "");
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
    std::string file(const std::string& name) const { return folder + "/" + name; }
    std::set<std::string> files() const {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(folder))
            s.insert(e.path().filename().string());
        return s;
    }
    // head: the ".tvi" header as a reader reads it (all zero when it is
    // not read)
    IMG_INFO head() const {
        ANALYSIS_ITEM** list = nullptr;
        IMG_INFO h{};
        const int n = io_read_inf(tvx.c_str(), &list);
        for (int i = 0; i < n; i++)
            if (list[i]->analysis_type == AT_IMG_INFO) h = *(IMG_INFO*)list[i]->analysis_ptr;
        if (n > 0) io_free_item_list(list, n);
        return h;
    }
    std::string mark() const { return file("img.tvr"); }
};

const std::set<std::string> kAlone = {"img.tvx", "img.tvi", "img.cmt", "img.zo", "img.lck"};

// Holds: holds behave as on the file system named while one lives.
struct Holds {
    int before;
    explicit Holds(int mode) : before(win_set_holds(mode)) {}
    ~Holds() { win_set_holds(before); }
};

// Ids: file identities last across mounts or not, as named, while one
// lives (win_set_ids).
struct Ids {
    int before;
    explicit Ids(int ids) : before(win_set_ids(ids)) {}
    ~Ids() { win_set_ids(before); }
};

// Wait: readers wait at most ms for a busy mark while one lives.
struct Wait {
    long long before;
    explicit Wait(long long ms) : before(io_pair_set_wait_ms(ms)) {}
    ~Wait() { io_pair_set_wait_ms(before); }
};

// new_pair: a new pair beside the plate p as Save As, the imports and the
// acquisitions make one (a temporary file named in p's mark), holding the
// pixels and header given; its temporary file's path.
std::string new_pair(const Plate& p, const std::string& pixels, const std::string& header) {
    char tmp[4096];
    EXPECT_EQ(zo_replace_temp(tmp, sizeof tmp, p.tvx.c_str()), 1);
    write_file(tmp, pixels);
    write_file(fs::path(tmp).replace_extension(".tvi").string(), header);
    return tmp;
}

TEST(PairReplace, AReplaceKilledAtAnyStepIsFinishedOrUndoneAtTheNextReading) {
    // Invert as the Image menu runs it (the analysis files go in its
    // replace, the comment stays with the image), and a new pair put in
    // place as Save As, the imports and the acquisitions put theirs (the
    // comment goes too), killed before each rename and each sync. The lock
    // is the open image's: no recovery takes it. Where holds fail the
    // marks are written and settled all the same.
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
             const std::string tmp = new_pair(p, new_tvx, new_tvi);
             if (!zo_replace_image(tmp.c_str(), p.tvx.c_str())) zo_replace_discard(tmp.c_str());
         },
         true},
    };
    for (int holds : {WIN_HOLDS_LOCK, WIN_HOLDS_FAIL}) {
        SCOPED_TRACE(holds == WIN_HOLDS_LOCK ? "holds that lock" : "holds that fail");
        Holds h(holds);
        for (const auto& op : ops) {
            SCOPED_TRACE(op.op);
            int n = 1, old_pairs = 0, new_pairs = 0;
            for (;; n++) {
                Plate p;
                std::string step;
                const Killed k = killed_at_any(
                    n, [&] { op.run(p); }, &step);
                SCOPED_TRACE("killed at " + step);
                if (k == Killed::DONE) break;
                const IMG_INFO head = p.head();
                const std::string pixels = read_file(p.tvx);
                std::set<std::string> want = kAlone;
                if (pixels == p.old_tvx) {
                    old_pairs++;
                    EXPECT_EQ(read_file(p.tvi), p.old_tvi);
                    EXPECT_EQ(read_file(p.file("img.zo")), "analysis");
                    EXPECT_EQ(read_file(p.file("img.cmt")), "comment");
                } else {
                    new_pairs++;
                    EXPECT_EQ(pixels, new_tvx);
                    EXPECT_EQ(std::memcmp(&head, &new_head, sizeof head), 0);
                    want.erase("img.zo");
                    if (op.comment_goes) want.erase("img.cmt");
                }
                EXPECT_EQ(p.files(), want);
            }
            // the steps before the pair's renames and the sync after them
            EXPECT_GE(old_pairs, 4);
            EXPECT_EQ(new_pairs, 1) << "after both renames, before anything was cleaned up";
        }
    }
}

// swept: the temporary files of writes cut off in the plate p's folder
// once old enough for the sweep (the killed process holds none).
void swept(const Plate& p) {
    for (const auto& e : fs::directory_iterator(p.folder))
        if (e.path().filename().string().rfind("tvw", 0) == 0)
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    io_temp_sweep_beside(p.tvx.c_str());
}

// every_companion: the extensions of an image's comment and analysis files.
std::vector<std::string> every_companion() {
    std::vector<std::string> exts = io_analysis_exts();
    exts.insert(exts.begin(), ".cmt");
    return exts;
}

TEST(PairReplace, ACopyWithItsAnalysisKilledAtAnyRenameIsWholeOrUndoneAtTheNextReading) {
    // Save As's copy of src (beside the image, with its comment and
    // analysis files) onto img, which has analyses of its own, killed
    // before each of its renames and once they are all made: once the
    // image is next read and what a write cut off left is old, img is as it
    // was, byte for byte, or the copy with all of src's files in the place
    // of img's, and nothing else is there. With a comment and every
    // analysis kind on both sides the mark cannot name them all: nothing of
    // the pair is renamed, and every kill leaves img as it was.
    const struct {
        const char* what;
        std::vector<std::string> src; // src's companions
        std::vector<std::string> img; // img's, besides its comment and ".zo"
        bool made;
    } cases[] = {
        {"another program's analysis that the copy has not", {".cmt", ".zo", ".rq"}, {".pm"}, true},
        {"a comment and every analysis kind on both sides", every_companion(), every_companion(),
         false},
    };
    // files: the folder of p, each file with its bytes
    auto files = [](const Plate& p) {
        std::map<std::string, std::string> all;
        for (const std::string& f : p.files())
            all[f] = read_file(p.file(f));
        return all;
    };
    auto save_as = [](const Plate& p) {
        zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> src = {{".tvx", "src pixels"}, {".tvi", "src header"}};
        for (const std::string& ext : c.src)
            src[ext] = "src" + ext;
        std::map<std::string, std::string> copy;
        for (const auto& [ext, bytes] : src)
            copy["src" + ext] = copy["img" + ext] = bytes;
        auto start = [&](const Plate& p) {
            fs::remove(p.file("img.lck"));
            for (const std::string& ext : c.img)
                if (!fs::exists(p.file("img" + ext))) write_file(p.file("img" + ext), "img" + ext);
            for (const auto& [ext, bytes] : src)
                write_file(p.file("src" + ext), bytes);
            return files(p);
        };
        std::vector<std::string> steps;
        {
            Plate whole;
            const auto before = start(whole);
            steps = steps_of([&] { save_as(whole); });
            EXPECT_EQ(files(whole), c.made ? copy : before);
        }
        int old_pairs = 0, copies = 0;
        for (int n : rename_points(steps)) {
            SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
            Plate p;
            const auto before = start(p);
            ASSERT_EQ(killed_at_any(n, [&] { save_as(p); }), Killed::AT_STEP);
            // (what reading the image does first)
            EXPECT_NE(io_pair_ready(p.tvx.c_str()), IO_PAIR_STUCK);
            swept(p);
            const auto after = files(p);
            if (after == before) {
                old_pairs++;
            } else {
                copies++;
                EXPECT_EQ(after, copy);
            }
        }
        EXPECT_GE(old_pairs, 3);
        if (c.made)
            EXPECT_GE(copies, 3) << "killed at the renames of its analysis, after the image's";
        else
            EXPECT_EQ(copies, 0);
    }
}

// A Save As of an image with its comment and an analysis of every kind
// onto one that has all of them but one: the mark names every companion
// dropped and brought, as many as it can hold, and the copy takes the
// image's place with all of them. Onto one that has them all the mark
// would need a line more than a reader takes: the copy is refused, before
// anything is renamed, and the image there stays as it was.
TEST(PairReplace, ACopyWithEveryCompanionIsMadeWhileItsMarkCanNameThemAll) {
    const std::vector<std::string> exts = every_companion();
    ASSERT_EQ((int)exts.size() * 2, io_pair_mark_room() + 1);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "onto an image with every companion" : "onto one with all but one");
        Plate p;
        fs::remove(p.file("img.lck"));
        for (const std::string& ext : exts) {
            write_file(p.file("img" + ext), "img" + ext);
            write_file(p.file("src" + ext), "src" + ext);
        }
        if (!all) fs::remove(p.file("img.vy"));
        for (const std::string ext : {".tvx", ".tvi"})
            write_file(p.file("src" + ext), read_file(p.file("img" + ext)) + "src");
        ASSERT_EQ(zo_replace_copy_companions(p.file("src.tvx").c_str(), p.tvx.c_str()),
                  io_pair_mark_room() + (all ? 1 : 0));
        std::map<std::string, std::string> before;
        for (const std::string& f : p.files())
            before[f] = read_file(p.file(f));
        std::string not_written;
        const int made =
            zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str(), &not_written);
        if (all) {
            EXPECT_EQ(made, 0);
            EXPECT_EQ(not_written, p.tvx);
            std::map<std::string, std::string> after;
            for (const std::string& f : p.files())
                after[f] = read_file(p.file(f));
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_EQ(made, 1) << not_written;
        std::set<std::string> names;
        for (const std::string& ext : exts) {
            EXPECT_EQ(read_file(p.file("img" + ext)), "src" + ext);
            names.insert("img" + ext);
            names.insert("src" + ext);
        }
        for (const std::string ext : {".tvx", ".tvi"}) {
            EXPECT_EQ(read_file(p.file("img" + ext)), read_file(p.file("src" + ext))) << ext;
            names.insert("img" + ext);
            names.insert("src" + ext);
        }
        EXPECT_EQ(p.files(), names);
    }
}

TEST(PairReplace, ATemporaryFileMadeBeforeItsMarkGoesOnceOld) {
    // killed after the new image's temporary file was made, before its
    // mark was there (here: the mark could not be written): the file goes
    // by the sweep's rule, as a write's cut off
    Plate p;
    ASSERT_EQ(killed_at_any(1,
                            [&] {
                                fs::create_directory(p.file("img.tvr.new"));
                                char tmp[4096];
                                if (zo_replace_temp(tmp, sizeof tmp, p.tvx.c_str())) raise(SIGKILL);
                            }),
              Killed::AT_STEP);
    fs::remove(p.file("img.tvr.new"));
    ASSERT_GT(p.files().size(), kAlone.size());
    EXPECT_EQ(p.head().width, 4);
    swept(p);
    EXPECT_EQ(p.files(), kAlone);
}

// between: the plate p after a replace killed between its two renames (the
// new ".tvi" in place over the old pixels), nothing read since.
void between(const Plate& p) {
    ASSERT_EQ(killed_at(0, "/img.tvx", [&] { io_imgproc_invert(p.tvx.c_str()); }), Killed::AT_STEP);
    ASSERT_NE(read_file(p.tvi), p.old_tvi);
    ASSERT_EQ(read_file(p.tvx), p.old_tvx);
}

// mark_lines: the mark's lines that begin with key, the writer's left out.
std::vector<std::vector<std::string>> mark_lines(const Plate& p, const std::string& key) {
    std::vector<std::vector<std::string>> found;
    std::istringstream in(read_file(p.mark()));
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::vector<std::string> v;
        for (std::string s; w >> s;)
            v.push_back(s);
        if (!v.empty() && v[0] == key && v.back() != "img.owner") found.push_back(v);
    }
    return found;
}

// mark_word: word number word of the mark's first line that begins with key.
std::string mark_word(const Plate& p, const std::string& key, size_t word) {
    const auto lines = mark_lines(p, key);
    return lines.empty() || word >= lines[0].size() ? "" : lines[0][word];
}

// id: the file's identity.
std::string id(const std::string& file) {
    std::string i;
    win_file_id(file.c_str(), &i);
    return i;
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
        {
            Wait none(0);
            EXPECT_EQ(p.head().width, 0) << "not read as whole";
        }
        EXPECT_EQ(p.files(), left);
        EXPECT_EQ(read_file(p.tvi), tvi);
        win_hold_release(hold);
        EXPECT_EQ(p.head().width, 4);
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
        fs::remove(p.file(image));
        write_file(p.file(image), "another run's");
        p.head();
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.file(image)), "another run's");
        std::set<std::string> want = kAlone;
        want.insert(image);
        EXPECT_EQ(p.files(), want);
    }
    {
        SCOPED_TRACE("an analysis written since under a name the mark drops");
        Plate p, q;
        ASSERT_EQ(io_imgproc_invert(q.tvx.c_str()), 0);
        const std::string tmp = new_pair(p, read_file(q.tvx), read_file(q.tvi));
        ASSERT_EQ(killed_at(-1, "/img.tvx", [&] { zo_replace_image(tmp.c_str(), p.tvx.c_str()); }),
                  Killed::AT_STEP);
        ASSERT_EQ(mark_word(p, "drop", 2), "img.cmt") << read_file(p.mark());
        fs::remove(p.file("img.zo"));
        write_file(p.file("img.zo"), "the new image's");
        p.head();
        EXPECT_EQ(read_file(p.file("img.zo")), "the new image's");
        EXPECT_FALSE(fs::exists(p.file("img.cmt")));
        EXPECT_FALSE(fs::exists(p.mark()));
    }
    {
        // a copy's analysis is brought over nothing, or over the old
        // image's the mark drops: never over one written since
        SCOPED_TRACE("an analysis written since where a copy's goes");
        Plate p;
        fs::remove(p.file("img.lck"));
        for (const char* ext : {".tvx", ".tvi", ".zo", ".cmt"})
            write_file(p.file(std::string("src") + ext), std::string("src") + ext);
        ASSERT_EQ(
            killed_at(-1, "/img.tvx",
                      [&] { zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str()); }),
            Killed::AT_STEP);
        fs::remove(p.file("img.zo"));
        write_file(p.file("img.zo"), "the new image's");
        EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_SETTLED);
        EXPECT_EQ(read_file(p.file("img.zo")), "the new image's");
        EXPECT_EQ(read_file(p.file("img.cmt")), "src.cmt");
        EXPECT_EQ(p.files(), (std::set<std::string>{"img.tvx", "img.tvi", "img.zo", "img.cmt",
                                                    "src.tvx", "src.tvi", "src.zo", "src.cmt"}));
    }
    {
        SCOPED_TRACE("a mark that names files elsewhere");
        Plate p;
        write_file(p.file("tvx12345.tmp"), "kept");
        write_file(p.mark(), "tarvex pair replace 1\ntarget img.tvx\nstate renaming\n"
                             "image 1:1 ../img.tvx\nheader - ../img.tvi\n"
                             "kept 1:2 tvx12345.tmp\nend\n");
        EXPECT_EQ(p.head().width, 4);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.file("tvx12345.tmp")), "kept");
        EXPECT_FALSE(fs::exists(p.mark()));
    }
    {
        // another image's pair under its true identities, as a replace's
        // new pair, or as the kept header over the new one in place
        SCOPED_TRACE("a mark that names another image's files");
        Plate p;
        write_file(p.file("plate02.tvx"), "plate02's pixels");
        write_file(p.file("plate02.tvi"), "plate02's header");
        write_file(p.file("tvx11111.tmp"), "a run's own");
        const std::string other = "tarvex pair replace 1\ntarget img.tvx\nstate renaming\n";
        for (const std::string& mark :
             {other + "image " + id(p.file("plate02.tvx")) + " plate02.tvx\nheader " +
                  id(p.file("plate02.tvi")) + " plate02.tvi\nkept - -\nend\n",
              other + "image " + id(p.file("tvx11111.tmp")) + " tvx11111.tmp\nheader " + id(p.tvi) +
                  " tvx11111.tvi\nkept " + id(p.file("plate02.tvi")) + " plate02.tvi\nend\n"}) {
            write_file(p.mark(), mark);
            EXPECT_EQ(p.head().width, 4);
            EXPECT_EQ(read_file(p.tvi), p.old_tvi);
            EXPECT_EQ(read_file(p.file("plate02.tvx")), "plate02's pixels");
            EXPECT_EQ(read_file(p.file("plate02.tvi")), "plate02's header");
            EXPECT_EQ(read_file(p.file("tvx11111.tmp")), "a run's own");
            EXPECT_FALSE(fs::exists(p.mark()));
        }
    }
    {
        // the user put a pair from a backup in place after the kill: it is
        // not the replace's, and keeps its own header
        SCOPED_TRACE("a pair put back by hand");
        Plate p, backup;
        ASSERT_EQ(io_imgproc_invert(backup.tvx.c_str()), 0); // (another header)
        ASSERT_NO_FATAL_FAILURE(between(p));
        fs::remove(p.tvx);
        fs::remove(p.tvi);
        write_file(p.tvx, p.old_tvx);
        write_file(p.tvi, read_file(backup.tvi));
        p.head();
        EXPECT_EQ(read_file(p.tvi), read_file(backup.tvi));
        EXPECT_EQ(read_file(p.tvx), p.old_tvx);
        EXPECT_EQ(p.files(), kAlone);
    }
}

// A mark as the replace of img.tvx writes it: its writer (this process),
// the new image tvw12345.tmp with its ".tvi" and the old one kept, the
// analysis to drop, and the size and last write of each.
const char* const kMark =
    "tarvex pair replace 1\n"
    "target img.tvx\n"
    "state renaming\n"
    "image 2049:100 tvw12345.tmp\n"
    "header 2049:101 tvw12345.tvi\n"
    "kept 2049:102 tvw12345.tvk\n"
    "drop 1:2:3:4:5 img.owner\n"
    "drop 2049:103 img.zo\n"
    "drop 16:1700000000.123456789:60:1700000000.000000001 img.stamp image header\n"
    "drop 60:1700000000.000000002:8:0.999999999 img.stamp kept zo\n"
    "end\n";

// with_line: kMark with its line that begins with from (the first one)
// made to (or taken out, to empty).
std::string with_line(const std::string& from, const std::string& to) {
    std::string text = kMark;
    const size_t at = text.find("\n" + from) + 1;
    if (at == 0) return "no line " + from;
    const size_t end = text.find('\n', at) + 1;
    text.replace(at, end - at, to.empty() ? "" : to + "\n");
    return text;
}

TEST(PairReplace, AMarkIsReadOnlyAsTheProgramWritesIt) {
    // every number with its range, the image's own ".tvx" as the target,
    // the kept header under the new image's root (or an older Tarvex's
    // copy, in a mark without its writer), only the image's companions to
    // drop, each file stamped once
    const std::string older = with_line("drop 1:2:3:4:5", "");
    // brings: kMark with the lines given after its drop (a copy's companions)
    auto brings = [](const std::string& lines) {
        return with_line("drop 2049:103", "drop 2049:103 img.zo\n" + lines);
    };
    std::string tvx_image = brings("drop 2049:105 img.cmt from tvx12345");
    for (size_t at; (at = tvx_image.find("tvw12345")) != std::string::npos;)
        tvx_image.replace(at, 8, "tvx12345");
    const struct {
        std::string text;
        bool reads;
    } cases[] = {
        {kMark, true},
        // the target by the image's own name, exactly: in other letters
        // it names another file
        {with_line("target", "target img.TVX"), false},
        {with_line("target", "target img.tVx"), false},
        // as today's Tarvex writes it: without the stamps
        {with_line("drop 16:", ""), true},
        {with_line("drop 60:", ""), true},
        {with_line("kept", "kept 2049:102 tvx22222.tmp"), false},
        {std::string(older).replace(older.find("tvw12345.tvk"), 12, "tvx22222.tmp"), true},
        {std::string(older).replace(older.find("tvw12345.tvk"), 12, "tvw22222.tmp"), false},
        {with_line("kept", "kept 2049:102 tvw12345.tmp"), false},
        {with_line("kept", "kept 2049:102 img.tvi"), false},
        {with_line("kept", "kept 2049:102 tvw54321.tvk"), false},
        // the writer's numbers
        {with_line("drop 1:2", "drop 18446744073709551615:2:3:4:5 img.owner"), true},
        {with_line("drop 1:2", "drop 18446744073709551616:2:3:4:5 img.owner"), false},
        {with_line("drop 1:2", "drop 99999999999999999999:2:3:4:5 img.owner"), false},
        {with_line("drop 1:2", "drop 1:2:2147483647:4:9223372036854775807 img.owner"), true},
        {with_line("drop 1:2", "drop 1:2:2147483648:4:5 img.owner"), false},
        {with_line("drop 1:2", "drop 1:2:3:4:9223372036854775808 img.owner"), false},
        {with_line("drop 1:2", "drop 1:2:3:18446744073709551616:5 img.owner"), false},
        {with_line("drop 1:2", "drop 1:2:3:4 img.owner"), false},
        {with_line("drop 1:2", "drop 1:2:3:4:5:6 img.owner"), false},
        {with_line("drop 1:2", "drop 1::3:4:5 img.owner"), false},
        {with_line("drop 1:2", "drop 1:2:3:4: img.owner"), false},
        {with_line("drop 1:2", "drop 1.5:2:3:4:5 img.owner"), false},
        {with_line("drop 2049:103", "drop 1:2:3:4:5 img.owner"), false},
        // the stamps' numbers and files
        {with_line("drop 16:", "drop 18446744073709551615:9223372036854775807.999999999 img.stamp "
                               "image"),
         true},
        {with_line("drop 16:", "drop 18446744073709551616:1.000000000 img.stamp image"), false},
        {with_line("drop 16:", "drop 16:9223372036854775808.000000000 img.stamp image"), false},
        {with_line("drop 16:", "drop 16:1700000000.12345678 img.stamp image"), false},
        {with_line("drop 16:", "drop 16:1700000000.1234567890 img.stamp image"), false},
        {with_line("drop 16:", "drop 16:1700000000 img.stamp image"), false},
        {with_line("drop 16:", "drop 16:1.000000000:60 img.stamp image header"), false},
        {with_line("drop 16:", "drop 16:1.000000000:60:1.000000000 img.stamp image"), false},
        {with_line("drop 16:", "drop 16:1.000000000:6:1.000000000:7:1.000000000 img.stamp image "
                               "header cmt"),
         false},
        {with_line("drop 16:", "drop 16:1.000000000:60:1.000000000 img.stamp image kept"), false},
        {with_line("drop 16:", "drop 16:1.000000000:60:1.000000000 img.stamp image cmt"), false},
        {with_line("drop 16:", "drop 16:1.000000000:60:1.000000000 img.stamp image  header"),
         false},
        {with_line("kept", "kept - -"), false},
        // the target
        {with_line("target", "target img.zo"), false},
        {with_line("target", "target img.cmt"), false},
        {with_line("target", "target img.\xa5tvx"), false},
        {with_line("target", "target img.tvx.tvx"), false},
        {with_line("target", "target other.tvx"), false},
        // what may be dropped
        {with_line("drop 2049:103", "drop 2049:103 img.tif"), false},
        {with_line("drop 2049:103", "drop 2049:103 img.lck"), false},
        {with_line("drop 2049:103", "drop 2049:103 img.tvr"), false},
        {with_line("drop 2049:103", "drop 2049:103 img.tvx"), false},
        {with_line("drop 2049:103", "drop 2049:103 img.tvi"), false},
        {with_line("drop 2049:103", "drop 2049:103 img.zo\ndrop 2049:104 img.zo"), false},
        {with_line("drop 2049:103", "drop 2049:103 img.zo\ndrop 2049:104 img.cmt"), true},
        // a copy's companions brought: the image's comment or analysis
        // files, each once, made under the new image's root
        {brings("drop 2049:105 img.zo from tvw12345"), true},
        {brings("drop 0:0 img.cmt from tvw12345\ndrop 0:0 img.rq from tvw12345"), true},
        {brings("drop 2049:105 img.zo from tvw12345\ndrop 2049:106 img.zo from tvw12345"), false},
        {brings("drop 2049:105 img.tvi from tvw12345"), false},
        {brings("drop 2049:105 img.tvx from tvw12345"), false},
        {brings("drop 2049:105 img.lck from tvw12345"), false},
        {brings("drop 2049:105 img.tif from tvw12345"), false},
        {brings("drop 2049:105 other.zo from tvw12345"), false},
        {brings("drop 2049:105 img.zo from tvw54321"), false},
        {brings("drop 2049:105 img.zo from tvx12345"), false},
        {brings("drop 2049:105 img.zo from ../tvw12345"), false},
        {brings("drop 2049:105 img.zo from tvw12345.tmp"), false},
        {brings("drop 2049:105 img.zo  from tvw12345"), false},
        {brings("drop 2049:105 img.zo from tvw12345 "), false},
        {brings("drop - img.zo from tvw12345"), false},
        {brings("drop 99999999999999999999999999999 img.zo from tvw12345"), false},
        // ... only by a writer that records itself, of a new "tvw" image
        {std::string(older).insert(older.find("end\n"), "drop 2049:105 img.zo from tvw12345\n"),
         false},
        {tvx_image, false},
        // ... stamped once each, once made
        {brings("drop 2049:105 img.zo from tvw12345\ndrop 6:1.000000000 img.stamp +zo"), true},
        {brings("drop 0:0 img.zo from tvw12345\ndrop 6:1.000000000 img.stamp +zo"), false},
        {brings("drop 6:1.000000000 img.stamp +zo"), false},
        {brings("drop 2049:105 img.zo from tvw12345\ndrop 6:1.000000000 img.stamp +cmt"), false},
        {brings("drop 2049:105 img.zo from tvw12345\ndrop 6:1.000000000 img.stamp +"), false},
        {brings("drop 2049:105 img.zo from tvw12345\ndrop 6:1.000000000:6:1.000000000 img.stamp "
                "+zo +zo"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(io_pair_mark_reads(c.text, "img"), c.reads);
    }
    // an image named "img.TVX" by its user: its replaces name it so
    EXPECT_TRUE(io_pair_mark_reads(with_line("target", "target img.TVX"), "img.TVX"));
    EXPECT_FALSE(io_pair_mark_reads(kMark, "img.TVX"));
}

// owner_line: the writer's line of a mark this process wrote.
std::string owner_line() {
    const WIN_OWNER o = win_owner_self();
    return "drop " + std::to_string(o.host) + ":" + std::to_string(o.boot) + ":" +
           std::to_string(o.pid) + ":" + std::to_string(o.start) + ":" +
           std::to_string(win_time_now()) + " img.owner\n";
}

// snapshot: every name in folder with what it holds (a link: where it
// points).
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> s;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (fs::is_symlink(e.symlink_status()))
            s[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (fs::is_regular_file(e.symlink_status()))
            s[name] = read_file(e.path().string());
        else
            s[name] = "(not a file)";
    }
    return s;
}

TEST(PairReplace, AMarkOfWhatNoReplaceMakesMovesAndDeletesNothing) {
    // hand-made marks that carry the files' true identities, each of which
    // names what no replace of this program writes in a mark: read once,
    // the mark goes (its writer is gone, or it records none) and nothing
    // else is moved or deleted, whatever it names; on a disk that keeps its
    // numbers, and on one that makes them up (settled by names)
    for (const int numbers : {WIN_IDS_ASK, WIN_IDS_BY_NAME}) {
        SCOPED_TRACE(numbers == WIN_IDS_ASK ? "numbers that last" : "numbers by look-up");
        const Ids ids(numbers);
        Plate p;
        TempDir outside;
        write_file(outside.file("outside.txt"), "outside");
        for (const char* name : {"tvw12345.tmp", "tvw77777.tmp", "tvx22222.tmp"})
            write_file(p.file(name), std::string("new pixels of ") + name);
        write_file(p.file("tvw12345.tvk"), "the old header kept");
        fs::create_symlink(outside.file("outside.txt"), p.file("tvw77777.tvk"));
        ASSERT_EQ(mkfifo(p.file("tvw66666.tmp").c_str(), 0600), 0);
        fs::create_symlink(outside.file("outside.txt"), p.file("img.jw"));
        fs::create_symlink(outside.file("outside.txt"), p.file("tvw44444.zo"));
        ASSERT_EQ(mkfifo(p.file("tvw44444.cmt").c_str(), 0600), 0);
        write_file(p.file("tvw33333.zo"), "a copy's analysis");
        const std::string head = "tarvex pair replace 1\n";
        // the new header in place over the old pixels, its image and kept
        // header under the names given
        auto undo = [&](const std::string& target, const std::string& image,
                        const std::string& kept_id, const std::string& kept,
                        const std::string& owner) {
            return head + "target " + target + "\nstate renaming\nimage " + id(p.file(image)) +
                   " " + image + "\nheader " + id(p.tvi) + " " + image.substr(0, 8) +
                   ".tvi\nkept " + kept_id + " " + kept + "\n" + owner + "end\n";
        };
        const std::string self = owner_line();
        const struct {
            const char* what;
            std::string mark;
        } cases[] = {
            {"a writer's number beyond 64 bits",
             undo("img.tvx", "tvw12345.tmp", id(p.file("tvw12345.tvk")), "tvw12345.tvk",
                  "drop 99999999999999999999:1:2:3:4 img.owner\n")},
            {"the analysis as the target",
             undo("img.zo", "tvw12345.tmp", "1:2", "tvw12345.tvk", "")},
            {"a new name as the target",
             undo("img.\xa5tvx", "tvw12345.tmp", "1:2", "tvw12345.tvk", "")},
            {"the comment as the target",
             head + "target img.cmt\nstate renaming\nimage " + id(p.file("img.cmt")) +
                 " tvw12345.tmp\nheader - tvw12345.tvi\nkept - -\ndrop " + id(p.file("img.zo")) +
                 " img.zo\nend\n"},
            {"another temporary file as the kept header",
             undo("img.tvx", "tvw12345.tmp", id(p.file("tvx22222.tmp")), "tvx22222.tmp", self)},
            {"a kept header that links outside the folder",
             undo("img.tvx", "tvw77777.tmp", id(p.file("tvw77777.tvk")), "tvw77777.tvk", self)},
            {"a pipe as the new image",
             head + "target img.tvx\nstate renaming\nimage " + id(p.file("tvw66666.tmp")) +
                 " tvw66666.tmp\nheader - tvw66666.tvi\nkept - -\n" + self + "end\n"},
            // the image replaced (its identity the new image's): a copy's
            // analysis would go over the image's
            {"a brought analysis that links outside the folder",
             head + "target img.tvx\nstate renaming\nimage " + id(p.tvx) +
                 " tvw44444.tmp\nheader - tvw44444.tvi\nkept - -\n" + self + "drop " +
                 id(p.file("img.zo")) + " img.zo\ndrop " + id(p.file("tvw44444.zo")) +
                 " img.zo from tvw44444\nend\n"},
            // the target in other letters, which names no file here (on Linux
            // another file than the image): the image's header put back, or a
            // copy's analysis deleted, by it would be misjudged
            {"the target in other letters, the new header in place",
             undo("img.TVX", "tvw12345.tmp", id(p.file("tvw12345.tvk")), "tvw12345.tvk", self)},
            {"the target in other letters, a copy's analysis brought",
             head + "target img.tVx\nstate renaming\nimage " + id(p.tvx) +
                 " tvw33333.tmp\nheader - tvw33333.tvi\nkept - -\n" + self + "drop " +
                 id(p.file("img.zo")) + " img.zo\ndrop " + id(p.file("tvw33333.zo")) +
                 " img.zo from tvw33333\nend\n"},
            {"a pipe as a brought comment",
             head + "target img.tvx\nstate renaming\nimage " + id(p.tvx) +
                 " tvw44444.tmp\nheader - tvw44444.tvi\nkept - -\n" + self + "drop " +
                 id(p.file("tvw44444.cmt")) + " img.cmt from tvw44444\nend\n"},
        };
        const auto before = snapshot(p.folder);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            write_file(p.mark(), c.mark);
            EXPECT_NO_THROW(io_pair_recover(p.tvx.c_str()));
            auto after = snapshot(p.folder);
            EXPECT_EQ(after.erase("img.tvr"), 0u) << "the mark left";
            EXPECT_EQ(after, before);
            EXPECT_EQ(read_file(outside.file("outside.txt")), "outside");
        }
        {
            // a link among the companions to drop is left as it is, and the rest
            // of the mark is settled: the new image in place, its analysis gone
            SCOPED_TRACE("a link to drop");
            write_file(p.mark(), head + "target img.tvx\nstate renaming\nimage " + id(p.tvx) +
                                     " tvw55555.tmp\nheader - tvw55555.tvi\nkept - -\n" + self +
                                     "drop " + id(p.file("img.jw")) + " img.jw\ndrop " +
                                     id(p.file("img.zo")) + " img.zo\nend\n");
            io_pair_recover(p.tvx.c_str());
            auto after = snapshot(p.folder);
            EXPECT_EQ(after.erase("img.zo"), 0u);
            auto want = before;
            want.erase("img.zo");
            EXPECT_EQ(after, want);
            EXPECT_EQ(read_file(outside.file("outside.txt")), "outside");
        }
    }
}

// cp_over: bytes written into the file that is there, as cp puts a file
// back: its identity stays, and its last write is a second later than it
// was (cp by hand comes seconds after the kill).
void cp_over(const std::string& file, const std::string& bytes) {
    const auto was = fs::last_write_time(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::last_write_time(file, was + std::chrono::seconds(1));
}

// after_both: the plate p after an Invert that drops the analysis, killed
// after both its renames (the new pair in place), before anything went.
void after_both(const Plate& p) {
    ASSERT_EQ(killed_at(-1, "/img.tvx",
                        [&] {
                            IO_TVX_DROPPING analysis(p.tvx.c_str(), io_analysis_exts());
                            io_imgproc_invert(p.tvx.c_str());
                        }),
              Killed::AT_STEP);
    ASSERT_NE(read_file(p.tvx), p.old_tvx);
    ASSERT_EQ(mark_word(p, "drop", 2), "img.zo") << read_file(p.mark());
}

TEST(PairReplace, APairPutBackByHandWithCpIsKept) {
    // another image's pair (same sizes, other bytes) to put back
    Plate other;
    ASSERT_EQ(io_imgproc_invert(other.tvx.c_str()), 0);
    {
        // killed between the two renames (the new header over the old
        // pixels), then other files copied over the image and its ".tvi"
        SCOPED_TRACE("killed between the renames");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        const std::string tvk = mark_word(p, "kept", 2);
        ASSERT_FALSE(tvk.empty()) << read_file(p.mark());
        cp_over(p.tvx, read_file(other.tvx));
        cp_over(p.tvi, read_file(other.tvi));
        EXPECT_NE(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.tvx), read_file(other.tvx));
        EXPECT_EQ(read_file(p.tvi), read_file(other.tvi));
        EXPECT_EQ(p.files(), kAlone);
    }
    {
        // killed after both renames, before the analysis went: the old
        // pair and its analysis copied back from a backup
        SCOPED_TRACE("killed after both renames");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(after_both(p));
        cp_over(p.tvx, p.old_tvx);
        cp_over(p.tvi, p.old_tvi);
        cp_over(p.file("img.zo"), "analysis");
        EXPECT_EQ(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.tvx), p.old_tvx);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.file("img.zo")), "analysis");
        EXPECT_EQ(p.files(), kAlone);
    }
    {
        // the same with only the analysis copied back: the new pair is
        // finished, the analysis put back stays
        SCOPED_TRACE("only the analysis put back");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(after_both(p));
        cp_over(p.file("img.zo"), "analysis");
        EXPECT_NE(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.file("img.zo")), "analysis");
        EXPECT_EQ(p.files(), kAlone);
    }
    // saved_onto: a Save As of src (its pair and the companions exts, each
    // holding its name) onto the plate p, which has those companions too,
    // killed at the step n of killed_at (0: between the renames; -1: after
    // both)
    auto saved_onto = [](const Plate& p, int n, const std::vector<std::string>& exts) {
        fs::remove(p.file("img.lck"));
        for (const std::string ext : {".tvx", ".tvi"})
            write_file(p.file("src" + ext), read_file(p.file("img" + ext)) + "src");
        for (const std::string& ext : exts) {
            write_file(p.file("img" + ext), "img" + ext);
            write_file(p.file("src" + ext), "src" + ext);
        }
        ASSERT_EQ(
            killed_at(n, "/img.tvx",
                      [&] { zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str()); }),
            Killed::AT_STEP);
    };
    // only: the names in p's folder, the source's left out
    auto only = [](const Plate& p) {
        std::set<std::string> names;
        for (const std::string& name : p.files())
            if (name.rfind("src.", 0) != 0) names.insert(name);
        return names;
    };
    {
        // a Save As killed after both renames, before the copy's analysis
        // took its place: the analysis copied back by hand stays, the
        // copy's comment takes its place
        SCOPED_TRACE("a Save As's analysis put back");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(saved_onto(p, -1, {".cmt", ".zo"}));
        cp_over(p.file("img.zo"), "analysis put back");
        EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_SETTLED);
        EXPECT_EQ(read_file(p.tvx), read_file(p.file("src.tvx")));
        EXPECT_EQ(read_file(p.file("img.zo")), "analysis put back");
        EXPECT_EQ(read_file(p.file("img.cmt")), "src.cmt");
        EXPECT_EQ(only(p), (std::set<std::string>{"img.tvx", "img.tvi", "img.cmt", "img.zo"}));
    }
    {
        // the same with only the old ".tvi" copied back: the pixels are the
        // copy's, so the Save As is finished (the old analysis goes, the
        // copy's takes its place) and the ".tvi" stays as put back
        SCOPED_TRACE("a Save As's old .tvi put back");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(saved_onto(p, -1, {".cmt", ".zo"}));
        cp_over(p.tvi, p.old_tvi);
        EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_SETTLED);
        EXPECT_EQ(read_file(p.tvx), read_file(p.file("src.tvx")));
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.file("img.zo")), "src.zo");
        EXPECT_EQ(read_file(p.file("img.cmt")), "src.cmt");
        EXPECT_EQ(only(p), (std::set<std::string>{"img.tvx", "img.tvi", "img.cmt", "img.zo"}));
    }
    {
        // the same with the old pair and its analysis put back: all stays
        // as put back, the copy's companions go
        SCOPED_TRACE("the image a Save As replaced put back");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(saved_onto(p, -1, {".cmt", ".zo"}));
        cp_over(p.tvx, p.old_tvx);
        cp_over(p.tvi, p.old_tvi);
        cp_over(p.file("img.zo"), "img.zo");
        EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_SETTLED);
        EXPECT_EQ(read_file(p.tvx), p.old_tvx);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(read_file(p.file("img.zo")), "img.zo");
        EXPECT_EQ(read_file(p.file("img.cmt")), "img.cmt");
        EXPECT_EQ(only(p), (std::set<std::string>{"img.tvx", "img.tvi", "img.cmt", "img.zo"}));
    }
    {
        // not a copy by hand: the replace itself, its renames refused,
        // copying the old header's bytes over the new one, cut short
        SCOPED_TRACE("the old header's bytes put back, cut short");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        cp_over(p.tvi, p.old_tvi.substr(0, p.old_tvi.size() / 2));
        EXPECT_EQ(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(p.files(), kAlone);
    }
}

TEST(PairReplace, APairPutBackByHandStaysWhereTheMarksFilesAreToldByTheirNames) {
    // the same restores by hand, read once the stick (a disk that numbers
    // its files anew) was out and in, so that the mark is settled by what
    // its names hold: whatever the user put back stays as the user left
    // it, and the mark is settled or kept and said, never acted on over it
    Plate other;
    ASSERT_EQ(io_imgproc_invert(other.tvx.c_str()), 0);
    // cp_p: bytes put in the place of file as cp -p or mv from a backup
    // does: another file, with the backup's last write (an hour ago)
    auto cp_p = [](const std::string& file, const std::string& bytes) {
        fs::remove(file);
        write_file(file, bytes);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    const struct {
        const char* what;
        bool between; // killed between the renames, else after both
        void (*restore)(const Plate& p, const Plate& other,
                        void (*cp_p)(const std::string&, const std::string&));
        int state; // what the reading comes to
    } cases[] = {
        {"another pair copied over, between the renames", true,
         [](const Plate& p, const Plate& o, auto) {
             cp_over(p.tvx, read_file(o.tvx));
             cp_over(p.tvi, read_file(o.tvi));
         },
         IO_PAIR_STUCK},
        {"the old pair from a backup, between the renames", true,
         [](const Plate& p, const Plate&, auto cp) {
             cp(p.tvx, p.old_tvx);
             cp(p.tvi, p.old_tvi);
         },
         IO_PAIR_SETTLED},
        {"the old pair and its analysis copied back, after both", false,
         [](const Plate& p, const Plate&, auto) {
             cp_over(p.tvx, p.old_tvx);
             cp_over(p.tvi, p.old_tvi);
             cp_over(p.file("img.zo"), "analysis");
         },
         IO_PAIR_STUCK},
        {"the old pair from a backup, after both", false,
         [](const Plate& p, const Plate&, auto cp) {
             cp(p.tvx, p.old_tvx);
             cp(p.tvi, p.old_tvi);
         },
         IO_PAIR_STUCK},
        {"only the analysis copied back, after both", false,
         [](const Plate& p, const Plate&, auto) { cp_over(p.file("img.zo"), "analysis"); },
         IO_PAIR_SETTLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plate p;
        if (c.between)
            ASSERT_NO_FATAL_FAILURE(between(p));
        else
            ASSERT_NO_FATAL_FAILURE(after_both(p));
        c.restore(p, other, cp_p);
        std::map<std::string, std::string> put_back;
        for (const std::string f : {"img.tvx", "img.tvi", "img.zo"})
            if (fs::exists(p.file(f))) put_back[f] = read_file(p.file(f));
        const Ids ids(WIN_IDS_ANEW);
        win_ids_mount_again();
        EXPECT_EQ(io_pair_ready(p.tvx.c_str()), c.state);
        EXPECT_EQ(io_pair_unknown(p.tvx.c_str()), c.state == IO_PAIR_STUCK);
        for (const auto& [f, bytes] : put_back)
            EXPECT_EQ(read_file(p.file(f)), bytes) << f;
    }
}

TEST(PairReplace, AnImageNamedInOtherLettersIsSettledByTheMarkOfItsName) {
    // an Invert of "img.TVX" (so named by its user) killed between its
    // renames: its mark names it so, and its next reading puts the old
    // header back
    Plate p;
    const std::string tvx = p.file("img.TVX");
    fs::rename(p.tvx, tvx);
    ASSERT_EQ(killed_at(0, "/img.TVX", [&] { io_imgproc_invert(tvx.c_str()); }), Killed::AT_STEP);
    ASSERT_NE(read_file(p.tvi), p.old_tvi);
    ASSERT_EQ(mark_word(p, "target", 1), "img.TVX") << read_file(p.mark());
    EXPECT_EQ(io_pair_ready(tvx.c_str()), IO_PAIR_SETTLED);
    EXPECT_EQ(read_file(p.tvi), p.old_tvi);
    EXPECT_EQ(read_file(tvx), p.old_tvx);
    std::set<std::string> want = kAlone;
    want.erase("img.tvx");
    want.insert("img.TVX");
    EXPECT_EQ(p.files(), want);
}

// with_src: the plate p, not open, with src beside it (its comment,
// analysis and another program's).
void with_src(const Plate& p) {
    fs::remove(p.file("img.lck"));
    for (const char* ext : {".tvx", ".tvi", ".cmt", ".zo", ".gk"})
        write_file(p.file(std::string("src") + ext), std::string("src") + ext);
}

// kCutOps: the replaces the tests of a disk mounted anew cut short: Invert
// (which drops the image's analysis) and a Save As of src (its comment,
// analysis and another program's) over the plate's image; and a Save As
// of src with a comment and every analysis kind onto an image with all but
// one, whose mark has no room for a stamp. Each with what the plate needs
// before it (the plate not open).
const struct {
    const char* op;
    void (*start)(const Plate&);
    void (*run)(const Plate&);
} kCutOps[] = {
    {"Invert", [](const Plate& p) { with_src(p); },
     [](const Plate& p) {
         IO_TVX_DROPPING analysis(p.tvx.c_str(), io_analysis_exts());
         io_imgproc_invert(p.tvx.c_str());
     }},
    {"Save As", [](const Plate& p) { with_src(p); },
     [](const Plate& p) { zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str()); }},
    {"Save As of every companion",
     [](const Plate& p) {
         with_src(p);
         for (const std::string& ext : every_companion()) {
             write_file(p.file("img" + ext), "img" + ext);
             write_file(p.file("src" + ext), "src" + ext);
         }
         fs::remove(p.file("img.vy"));
     },
     [](const Plate& p) { zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str()); }},
    // two images of one camera have alike headers; the plate's written an
    // hour before
    {"Save As of the same camera",
     [](const Plate& p) {
         with_src(p);
         write_file(p.file("src.tvi"), p.old_tvi);
         const struct timespec an_hour_ago[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
         EXPECT_EQ(utimensat(AT_FDCWD, p.tvi.c_str(), an_hour_ago, 0), 0);
     },
     [](const Plate& p) { zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str()); }},
};

// bytes_of: every file of the folder with its bytes (a file system's own
// folder left out).
std::map<std::string, std::string> bytes_of(const std::string& folder) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != "lost+found")
            all[e.path().filename().string()] = read_file(e.path().string());
    return all;
}
std::map<std::string, std::string> bytes_of(const Plate& p) {
    return bytes_of(p.folder);
}

// Outcomes: what the readings of a replace cut short came to: the old
// image as it was, the new one whole, or the mark kept with every file it
// names and said (the image not read past it, nothing moved or swept).
struct Outcomes {
    int old_pairs = 0, new_pairs = 0, kept = 0;
};

// read_cut: reads the image img.tvx of folder, whose replace was cut short
// (its files then as cut), as an opening does, then sweeps what a write
// cut off left once old, and counts what it came to in *o against the
// image before and after the whole replace: never mixed.
void read_cut(const std::string& folder, const std::map<std::string, std::string>& before,
              const std::map<std::string, std::string>& after,
              const std::map<std::string, std::string>& cut, Outcomes* o) {
    const std::string tvx = folder + "/img.tvx";
    std::string left;
    const int state = io_pair_ready(tvx.c_str(), nullptr, &left);
    // (every file taken as old: exFAT through FUSE does not take a file's
    // time set back)
    const long long stale = io_temp_set_stale_seconds(0);
    io_temp_sweep_beside(tvx.c_str());
    io_temp_set_stale_seconds(stale);
    const auto now = bytes_of(folder);
    if (state == IO_PAIR_STUCK) {
        o->kept++;
        EXPECT_EQ(left, folder + "/img.tvr");
        EXPECT_TRUE(io_pair_unknown(tvx.c_str()));
        EXPECT_EQ(now, cut) << "nothing moved, taken or swept";
        return;
    }
    EXPECT_EQ(state, IO_PAIR_SETTLED);
    if (now == before) {
        o->old_pairs++;
    } else {
        o->new_pairs++;
        EXPECT_EQ(now, after) << "mixed";
    }
}

// remounted: the mark of the plate p as a reading finds it once p's disk
// was mounted anew: each file identity it records (device, number, birth
// time) under another device number; or, with renumbered, as a disk that
// numbers its files anew at each mount recorded them (other numbers). The
// writer's and the stamp lines stay as they are.
void remounted(const Plate& p, bool renumbered) {
    std::istringstream in(read_file(p.mark()));
    std::string text;
    for (std::string l; std::getline(in, l); text += l + "\n") {
        const size_t from = l.find(' '),
                     to = from == std::string::npos ? from : l.find(' ', from + 1);
        if (to == std::string::npos) continue;
        std::vector<std::string> f;
        std::istringstream id(l.substr(from + 1, to - from - 1));
        for (std::string x; std::getline(id, x, ':');)
            f.push_back(x);
        // (an identity: device, number and birth time "seconds.nanoseconds")
        if (f.size() != 3 || f[2].find('.') == std::string::npos ||
            f[1].find('.') != std::string::npos)
            continue;
        const std::string device = std::to_string(std::stoull(f[0]) + 1);
        const std::string number = renumbered ? std::to_string(std::stoull(f[1]) + 100000) : f[1];
        const std::string moved = device + ":" + number + ":" + f[2];
        l = l.substr(0, from + 1) + moved + l.substr(to);
    }
    write_file(p.mark(), text);
}

TEST(PairReplace, AReplaceCutShortIsKnownAgainOnADiskMountedAnew) {
    // Invert and Save As killed at each of their renames, their disk then
    // mounted anew under another device number: the next reading finds
    // the old pair whole or the new one by the files' identities; on a disk
    // that numbers its files anew, whose identities tell nothing after a
    // mount, by what the names of the mark of the renames hold: never one's
    // header or analysis with the other's pixels.
    for (size_t k = 0; k < 2; k++) {
        const auto& op = kCutOps[k];
        SCOPED_TRACE(op.op);
        Plate whole;
        op.start(whole);
        const auto before = bytes_of(whole);
        const std::vector<std::string> steps = steps_of([&] { op.run(whole); });
        const auto after = bytes_of(whole);
        ASSERT_NE(after, before);
        for (const bool renumbered : {false, true}) {
            SCOPED_TRACE(renumbered ? "numbered anew" : "another device number");
            Outcomes o;
            for (int n : rename_points(steps)) {
                SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
                Plate p;
                op.start(p);
                ASSERT_EQ(killed_at_any(n, [&] { op.run(p); }), Killed::AT_STEP);
                if (!fs::exists(p.mark())) continue;
                remounted(p, renumbered);
                // (a disk that numbers its files anew: FAT, exFAT)
                const Ids ids(renumbered ? WIN_IDS_ANEW : WIN_IDS_ASK);
                read_cut(p.folder, before, after, bytes_of(p), &o);
            }
            EXPECT_GE(o.old_pairs, 2);
            EXPECT_GE(o.new_pairs, 1);
            EXPECT_EQ(o.kept, 0) << "settled by the identities, or by the names and stamps";
        }
    }
}

// look_up: every file of folder (or of the plate p's) looked up, in the
// order of their names, as a listing of the folder (ls -l) does once its
// disk is mounted: a disk that numbers its files by look-up gives each its
// number then.
void look_up(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    for (const std::string& f : names) {
        std::string id;
        win_file_id((folder + "/" + f).c_str(), &id);
    }
}
void look_up(const Plate& p) {
    look_up(p.folder);
}

TEST(PairReplace, AReplaceCutShortOnADiskThatNumbersByLookUpIsNeverLeftMixed) {
    // As exFAT through FUSE numbers its files: anew at each mount, by
    // look-up, so that the folder listed in the same order gives each
    // unchanged name its number back and a file renamed onto a name the
    // number of that name; the numbers a mark recorded then name other
    // files. The replaces killed at each rename with the folder listed
    // once the stick is plugged in, and again once it is back: the old
    // image, the whole new one, or the mark kept and said; never mixed,
    // and a mark kept stays kept after the stick is out and in again.
    const Ids ids(WIN_IDS_BY_NAME);
    for (const auto& op : kCutOps) {
        SCOPED_TRACE(op.op);
        Plate whole;
        op.start(whole);
        const auto before = bytes_of(whole);
        const std::vector<std::string> steps = steps_of([&] { op.run(whole); });
        const auto after = bytes_of(whole);
        const bool stamped = std::string(op.op) != "Save As of every companion";
        Outcomes o;
        for (int n : rename_points(steps)) {
            SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
            Plate p;
            op.start(p);
            win_ids_mount_again();
            look_up(p);
            ASSERT_EQ(killed_at_any(n, [&] { op.run(p); }), Killed::AT_STEP);
            const auto cut = bytes_of(p);
            win_ids_mount_again();
            look_up(p);
            const int kept = o.kept;
            read_cut(p.folder, before, after, cut, &o);
            if (o.kept == kept) continue;
            // out and in again, the folder listed: still kept, as it was
            win_ids_mount_again();
            look_up(p);
            EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_STUCK);
            EXPECT_EQ(bytes_of(p), cut);
        }
        EXPECT_GE(o.old_pairs, 2);
        if (stamped) {
            EXPECT_GE(o.new_pairs, 1);
            EXPECT_EQ(o.kept, 0) << "every kill is settled by its names and stamps";
        } else {
            EXPECT_GE(o.kept, 2) << "killed between the renames";
        }
    }
}

TEST(PairReplace, AFolderCopiedAfterAReplaceCutShortIsNeverLeftMixed) {
    // Invert and Save As killed at each rename, then the folder copied
    // (as a lab copies its stick to the server first) with cp -a, which
    // keeps each file's last write, with tar, which keeps its second only,
    // and with cp -r, which gives each the time of the copy; the copy's
    // files are all other files: the copy opens as the old image, the
    // whole new one, or with the mark kept and said, never mixed; and the
    // original still settles by its files' identities
    const struct {
        const char* how;
        const char* command; // copies the folder %1 into the new folder %2
    } copies[] = {
        {"cp -a", "cp -a '%1/.' '%2'"},
        {"tar", "tar -C '%1' -cf - . | tar -C '%2' -xf -"},
        {"cp -r", "cp -r '%1/.' '%2'"},
    };
    const size_t kinds = sizeof copies / sizeof copies[0];
    for (size_t k = 0; k < 2; k++) {
        const auto& op = kCutOps[k];
        SCOPED_TRACE(op.op);
        Plate whole;
        op.start(whole);
        const auto before = bytes_of(whole);
        const std::vector<std::string> steps = steps_of([&] { op.run(whole); });
        const auto after = bytes_of(whole);
        Outcomes on[kinds], original;
        for (int n : rename_points(steps)) {
            SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
            Plate p;
            op.start(p);
            ASSERT_EQ(killed_at_any(n, [&] { op.run(p); }), Killed::AT_STEP);
            const auto cut = bytes_of(p);
            for (size_t c = 0; c < kinds; c++) {
                SCOPED_TRACE(copies[c].how);
                TempDir to;
                std::string command = copies[c].command;
                command.replace(command.find("%1"), 2, p.folder);
                command.replace(command.find("%2"), 2, to.path());
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
                ASSERT_EQ(bytes_of(to.path()), cut);
                read_cut(to.path(), before, after, cut, &on[c]);
            }
            read_cut(p.folder, before, after, cut, &original);
        }
        EXPECT_EQ(original.kept, 0);
        EXPECT_EQ(on[0].old_pairs, original.old_pairs) << "cp -a: settled as the original";
        EXPECT_EQ(on[0].kept, 0);
        for (size_t c = 1; c < kinds; c++) {
            EXPECT_GE(on[c].kept, 1) << copies[c].how << ": no stamp is as recorded";
            EXPECT_EQ(on[c].new_pairs + on[c].kept + on[c].old_pairs,
                      original.new_pairs + original.old_pairs)
                << copies[c].how;
        }
    }
}

// whole_seconds: the folder as a disk that keeps whole seconds (exFAT
// through FUSE) leaves it: each file's last write, and each stamp its mark
// records, cut to its second; and the kept header, now under the name kept
// ("" for none), made kept_after seconds after the new header, in the mark
// as on the disk (kAsWritten: as the replace made it).
const int kAsWritten = INT_MIN;
void whole_seconds(const std::string& folder, const std::string& kept, int kept_after) {
    auto set_second = [](const std::string& file, long long second) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {(time_t)second, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
    };
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st;
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        set_second(e.path().string(), st.st_mtim.tv_sec);
    }
    // a stamp line: "drop <size>:<seconds>.<nanoseconds>[:...] img.stamp <what>[ <what>]"
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(read_file(folder + "/img.tvr"));
    for (std::string l; std::getline(in, l);) {
        std::vector<std::string> words;
        std::istringstream w(l);
        for (std::string word; w >> word;)
            words.push_back(word);
        lines.push_back(words);
    }
    auto stamps = [](const std::vector<std::string>& l) {
        std::vector<std::string> f;
        if (l.size() < 4 || l[0] != "drop" || l[2] != "img.stamp") return f;
        std::istringstream in(l[1]);
        for (std::string x; std::getline(in, x, ':');)
            f.push_back(x);
        return f;
    };
    long long header = -1;
    for (const auto& l : lines)
        for (size_t k = 3, f = 1; k < l.size(); k++, f += 2)
            if (l[k] == "header") header = std::stoll(stamps(l)[f]);
    ASSERT_GE(header, 0) << "no stamp of the new header";
    std::string text;
    for (auto& l : lines) {
        std::vector<std::string> f = stamps(l);
        for (size_t k = 3, n = 1; !f.empty() && k < l.size(); k++, n += 2)
            f[n] = std::to_string(l[k] == "kept" && kept_after != kAsWritten ? header + kept_after
                                                                             : std::stoll(f[n])) +
                   ".000000000";
        for (size_t n = 0; n < f.size(); n++)
            l[1] = (n ? l[1] + ":" : "") + f[n];
        for (size_t k = 0; k < l.size(); k++)
            text += (k ? " " : "") + l[k];
        text += "\n";
    }
    write_file(folder + "/img.tvr", text);
    if (!kept.empty() && kept_after != kAsWritten)
        set_second(folder + "/" + kept, header + kept_after);
}

// killed_past: runs work in a child process killed (as kill -9) right
// after it put a kept header (a ".tvk") back as the file onto, a rename
// onto refused (when given) failing there.
std::string s_onto, s_refused;
Killed killed_past(const std::string& onto, const std::string& refused,
                   const std::function<void()>& work) {
    return killed_at_any(0, [&] {
        s_onto = onto;
        s_refused = refused;
        win_set_rename([](const char* from, const char* to) {
            if (to == s_refused) {
                errno = EIO;
                return -1;
            }
            const int r = std::rename(from, to);
            if (r == 0 && fs::path(from).extension() == ".tvk" && to == s_onto) raise(SIGKILL);
            return r;
        });
        work();
    });
}

TEST(PairReplace, AlikeHeadersAreSettledByNamesWhereAStampTellsWhichIsWhich) {
    // Read by names on a disk that numbers by look-up and keeps whole
    // seconds (exFAT through FUSE). A Save As of an image of the same
    // camera (its ".tvi" the image's own bytes) killed after its image's
    // rename: the image's ".tvi", the new header, has the bytes of the old
    // one kept; or killed as its own undo (its image's rename refused) put
    // the old header back, where the disk gives the new one a second name,
    // and the folder then copied onto a stick: the ".tvi", the old header,
    // has the bytes of the new one. The pair is whole either way: settled
    // where the ".tvi" has the other header's stamp alone (as where the
    // replace copied the old header aside with its own last write, there
    // being no second name); kept where the
    // two were made in one second, since a copy of the one still named
    // over the ".tvi" with its time (cp -p) would look the same. A settling
    // of an Invert (headers of one size, other bytes) killed as it put the
    // old header back is settled where the two were made in other seconds,
    // and kept where in one: no header is left under its name to compare
    // the ".tvi" with.
    enum { AFTER_IMAGE, OWN_UNDO_COPIED, SETTLING_CUT };
    const struct {
        const char* what;
        int road;
        int kept_after; // the old header's second, after the new one's
        char outcome;   // 'o' the old pair, 'n' the new one, 'k' kept
    } cases[] = {
        {"after the image's rename, the old header kept a second later", AFTER_IMAGE, 1, 'n'},
        {"after the image's rename, the old header kept in the same second", AFTER_IMAGE, 0, 'k'},
        // as a replace keeps it where the disk gives no second name: a copy
        // with the old header's own last write, an hour before
        {"after the image's rename, the old header copied as it was written", AFTER_IMAGE,
         kAsWritten, 'n'},
        {"its own undo, the old header a second older, copied", OWN_UNDO_COPIED, -1, 'o'},
        {"its own undo, the old header of the same second, copied", OWN_UNDO_COPIED, 0, 'k'},
        {"an Invert's settling, the old header kept a second later", SETTLING_CUT, 1, 'o'},
        {"an Invert's settling, the old header kept in the same second", SETTLING_CUT, 0, 'k'},
    };
    auto same_camera = [](const Plate& p) {
        with_src(p);
        write_file(p.file("src.tvi"), p.old_tvi);
    };
    auto save_as = [](const Plate& p) {
        zo_replace_with_copy(p.file("src.tvx").c_str(), p.tvx.c_str());
    };
    auto invert = [](const Plate& p) {
        IO_TVX_DROPPING analysis(p.tvx.c_str(), io_analysis_exts());
        io_imgproc_invert(p.tvx.c_str());
    };
    std::map<std::string, std::string> before[2], after[2]; // a Save As's, an Invert's
    for (int k = 0; k < 2; k++) {
        Plate whole;
        same_camera(whole);
        before[k] = bytes_of(whole);
        k == 0 ? save_as(whole) : invert(whole);
        after[k] = bytes_of(whole);
    }
    ASSERT_EQ(after[0].at("img.tvi"), before[0].at("img.tvi"));
    ASSERT_NE(after[1].at("img.tvi"), before[1].at("img.tvi"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plate p;
        same_camera(p);
        if (c.kept_after == kAsWritten) {
            const struct timespec an_hour_ago[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, p.tvi.c_str(), an_hour_ago, 0), 0);
        }
        TempDir stick;
        std::string folder = p.folder;
        if (c.road == OWN_UNDO_COPIED) {
            ASSERT_EQ(killed_past(p.tvi, p.tvx, [&] { save_as(p); }), Killed::AT_STEP);
            folder = stick.path();
            ASSERT_EQ(std::system(("cp -a '" + p.folder + "/.' '" + folder + "'").c_str()), 0);
        }
        const Ids ids(WIN_IDS_BY_NAME);
        win_ids_mount_again();
        look_up(p.folder);
        if (c.road != OWN_UNDO_COPIED) {
            const bool after_image = c.road == AFTER_IMAGE;
            ASSERT_EQ(killed_at(after_image ? -1 : 0, "/img.tvx",
                                [&] { after_image ? save_as(p) : invert(p); }),
                      Killed::AT_STEP);
        }
        const std::string kept = mark_word(p, "kept", 2);
        ASSERT_EQ(fs::exists(p.file(kept)), c.road != OWN_UNDO_COPIED) << read_file(p.mark());
        ASSERT_NO_FATAL_FAILURE(
            whole_seconds(folder, c.road == OWN_UNDO_COPIED ? "img.tvi" : kept, c.kept_after));
        win_ids_mount_again();
        look_up(folder);
        if (c.road == SETTLING_CUT) {
            ASSERT_EQ(killed_past(p.tvi, "", [&] { io_pair_ready(p.tvx.c_str()); }),
                      Killed::AT_STEP);
            win_ids_mount_again();
            look_up(folder);
        }
        const int op = c.road == SETTLING_CUT ? 1 : 0;
        Outcomes o;
        read_cut(folder, before[op], after[op], bytes_of(folder), &o);
        EXPECT_EQ(o.old_pairs, c.outcome == 'o' ? 1 : 0);
        EXPECT_EQ(o.new_pairs, c.outcome == 'n' ? 1 : 0);
        EXPECT_EQ(o.kept, c.outcome == 'k' ? 1 : 0);
    }
}

// Disk: a small file system of the kind given (ext4 through a loop
// device, or exFAT through FUSE, as a stick is) mounted in a folder of its
// own, that a test can mount again through another loop device, as a
// stick plugged in again gets another device number. Only where this
// process may mount (root, loop devices, the tools): ok() says.
class Disk {
  public:
    explicit Disk(const std::string& kind) : kind_(kind) {
        const std::string mkfs = kind == "exfat" ? "mkfs.exfat " : "mkfs.ext4 -q -F ";
        if (geteuid() != 0 ||
            (kind == "exfat" && std::system("command -v mount.exfat-fuse >/dev/null 2>&1") != 0))
            return;
        if (std::system(("truncate -s 32M " + dir_.file("disk") + " && " + mkfs +
                         dir_.file("disk") + " >/dev/null 2>&1")
                            .c_str()) != 0)
            return;
        fs::create_directory(mnt());
        ok_ = mount_on(attach());
    }
    ~Disk() {
        if (!loop_.empty()) std::system(("umount " + mnt() + " 2>/dev/null").c_str());
        detach(loop_);
    }
    bool ok() const { return ok_; }
    std::string mnt() const { return dir_.file("mnt"); }
    // again: unmounted, and mounted through another loop device
    bool again() {
        const std::string next = attach(), was = loop_;
        ok_ = !next.empty() && std::system(("umount " + mnt()).c_str()) == 0 && mount_on(next);
        detach(was);
        return ok_;
    }

  private:
    std::string attach() {
        FILE* f = popen(("losetup -f --show " + dir_.file("disk") + " 2>/dev/null").c_str(), "r");
        char line[256] = {0};
        const bool read = f && fgets(line, sizeof line, f);
        if (f) pclose(f);
        std::string dev = read ? line : "";
        while (!dev.empty() && dev.back() == '\n')
            dev.pop_back();
        return dev;
    }
    void detach(const std::string& dev) {
        if (!dev.empty()) std::system(("losetup -d " + dev + " 2>/dev/null").c_str());
    }
    bool mount_on(const std::string& dev) {
        if (dev.empty()) return false;
        const std::string cmd = kind_ == "exfat" ? "mount.exfat-fuse " : "mount ";
        if (std::system((cmd + dev + " " + mnt() + " >/dev/null 2>&1").c_str()) != 0) {
            detach(dev);
            return false;
        }
        loop_ = dev;
        return true;
    }
    TempDir dir_;
    std::string kind_, loop_;
    bool ok_ = false;
};

TEST(PairReplace, AReplaceCutShortOnAStickPluggedInAgainIsNeverLeftMixed) {
    // img (its comment and analysis) inverted, or saved over by src (its
    // comment, analysis and another program's), killed at each rename, its
    // disk then mounted again under another device number, the folder
    // listed (ls -l) once it is plugged in and again once it is back: on
    // ext4 the next reading finds the old pair or the new one, whole, by
    // the files' identities; on exFAT, whose driver hands out its numbers
    // anew at each mount and keeps whole seconds only, by what the mark's
    // names hold (a mark kept would stay kept after the stick is out and
    // in again): never one's header or analysis with the other's pixels. On exFAT, whose names take
    // either letter case, a Save As cut short between its renames is settled when the image is then
    // opened in other letters.
    for (const char* kind : {"ext4", "exfat"}) {
        SCOPED_TRACE(kind);
        Disk disk(kind);
        if (!disk.ok()) {
            std::printf("no %s disk can be mounted here: left out\n", kind);
            continue;
        }
        const bool exfat = std::string(kind) == "exfat";
        auto clear = [&] {
            for (const auto& e : fs::directory_iterator(disk.mnt()))
                if (e.path().filename() != "lost+found") fs::remove_all(e.path());
        };
        auto listed = [&] {
            ASSERT_EQ(std::system(("ls -l '" + disk.mnt() + "' >/dev/null").c_str()), 0);
        };
        EXPECT_EQ(win_ids_last(disk.mnt().c_str()), exfat ? 0 : 1);
        for (size_t k : {0, 1, 3}) {
            const auto& op = kCutOps[k];
            SCOPED_TRACE(op.op);
            std::map<std::string, std::string> before, after;
            std::vector<std::string> steps;
            {
                clear();
                Plate whole(disk.mnt());
                op.start(whole);
                before = bytes_of(whole);
                steps = steps_of([&] { op.run(whole); });
                after = bytes_of(whole);
                ASSERT_NE(before, after);
            }
            Outcomes o;
            for (int n : rename_points(steps)) {
                SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
                clear();
                Plate p(disk.mnt());
                op.start(p);
                listed();
                ASSERT_EQ(killed_at_any(n, [&] { op.run(p); }), Killed::AT_STEP);
                const auto cut = bytes_of(p);
                ASSERT_TRUE(disk.again());
                listed();
                const int kept = o.kept;
                read_cut(p.folder, before, after, cut, &o);
                if (o.kept == kept) continue;
                ASSERT_TRUE(disk.again());
                listed();
                EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_STUCK);
                EXPECT_EQ(bytes_of(p), cut);
            }
            std::printf("%s, %s: %d old, %d new, %d kept\n", kind, op.op, o.old_pairs, o.new_pairs,
                        o.kept);
            EXPECT_GE(o.old_pairs, 2);
            EXPECT_GE(o.new_pairs, 1);
            EXPECT_EQ(o.kept, 0) << "every kill settled, by identities or by names";
        }
        if (exfat) {
            SCOPED_TRACE("opened in other letters");
            clear();
            Plate p(disk.mnt());
            with_src(p);
            ASSERT_EQ(killed_at(0, "/img.tvx", [&] { kCutOps[1].run(p); }), Killed::AT_STEP);
            ASSERT_NE(read_file(p.tvi), p.old_tvi);
            EXPECT_EQ(io_pair_ready(p.file("IMG.TVX").c_str()), IO_PAIR_SETTLED);
            EXPECT_EQ(read_file(p.tvi), p.old_tvi);
            EXPECT_EQ(read_file(p.tvx), p.old_tvx);
            EXPECT_FALSE(fs::exists(p.mark()));
        }
        clear();
    }
}

TEST(PairReplace, ATargetInOtherLettersIsTheImagesWhereItNamesTheSameFile) {
    // img.tvx inverted as "img.tvx", killed between its renames, then
    // opened as "IMG.TVX": on a folder that names one file in either
    // letter case (here: both names of one file, and of its mark) the
    // mark is the image's, and the old header is put back; where the
    // other letters name another file, the mark is not that file's, and
    // nothing moves until img.tvx is read.
    for (const bool blind : {true, false}) {
        SCOPED_TRACE(blind ? "one file in either letter case" : "letters that name other files");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        const std::string upper = p.file("IMG.TVX"), upper_mark = p.file("IMG.tvr");
        if (blind) {
            fs::create_hard_link(p.tvx, upper);
            fs::create_hard_link(p.mark(), upper_mark);
        } else {
            fs::copy_file(p.tvx, upper);
            fs::copy_file(p.mark(), upper_mark);
        }
        const std::string new_tvi = read_file(p.tvi);
        EXPECT_EQ(io_pair_ready(upper.c_str()), IO_PAIR_SETTLED);
        EXPECT_FALSE(fs::exists(upper_mark));
        EXPECT_EQ(read_file(p.tvx), p.old_tvx);
        if (blind) {
            EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        } else {
            EXPECT_EQ(read_file(p.tvi), new_tvi) << "another image's mark moves nothing";
            EXPECT_EQ(io_pair_ready(p.tvx.c_str()), IO_PAIR_SETTLED);
            EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        }
        fs::remove(upper);
        if (blind) io_pair_ready(p.tvx.c_str()); // (the mark's other name)
        EXPECT_EQ(p.files(), kAlone);
    }
}

TEST(PairReplace, AnImageWhoseTviIsALinkIsPutBackAfterAKill) {
    // the old ".tvi" is kept in a copy (a second name of the link would be
    // a link, which no recovery takes): killed between the renames, the
    // next reading puts the old header back under the image's ".tvi"
    Plate p;
    TempDir elsewhere;
    fs::rename(p.tvi, elsewhere.file("img.tvi"));
    fs::create_symlink(elsewhere.file("img.tvi"), p.tvi);
    ASSERT_NO_FATAL_FAILURE(between(p));
    EXPECT_EQ(p.head().flags & IMG_INVERTED, 0);
    EXPECT_EQ(read_file(p.tvi), p.old_tvi);
    EXPECT_EQ(read_file(elsewhere.file("img.tvi")), p.old_tvi);
    EXPECT_EQ(p.files(), kAlone);
}

TEST(PairReplace, MarksOfEarlierTarvexesAreStillSettled) {
    // a replace of img.tvx killed between its renames, its mark then as
    // the Tarvex before this one wrote it (tests/imagefiles/data/
    // pair_mark_earlier.tvr, its identities filled in: no stamps), and as
    // an older one wrote it (no writer, the old header kept in a copy
    // under a temporary name of its own): the old pair is put back
    const std::string earlier =
        read_file(TARVEX_SOURCE_DIR "/tests/imagefiles/data/pair_mark_earlier.tvr");
    ASSERT_FALSE(earlier.empty());
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older Tarvex's" : "the Tarvex before this one's");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        const std::string image = mark_word(p, "image", 2), kept = mark_word(p, "kept", 2);
        ASSERT_EQ(kept, image.substr(0, 8) + ".tvk") << read_file(p.mark());
        std::string text;
        if (older) {
            fs::rename(p.file(kept), p.file("tvx22222.tmp"));
            text = "tarvex pair replace 1\ntarget img.tvx\nstate renaming\nimage " +
                   id(p.file(image)) + " " + image + "\nheader " + id(p.tvi) + " " +
                   image.substr(0, 8) + ".tvi\nkept " + id(p.file("tvx22222.tmp")) +
                   " tvx22222.tmp\nend\n";
        } else {
            text = earlier;
            const std::string self = owner_line();
            for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                     {"{image}", id(p.file(image)) + " " + image},
                     {"{header}", id(p.tvi) + " " + image.substr(0, 8) + ".tvi"},
                     {"{kept}", id(p.file(kept)) + " " + kept},
                     {"{owner}", self.substr(5, self.find(' ', 5) - 5)}})
                text.replace(text.find(from), from.size(), to);
        }
        write_file(p.mark(), text);
        EXPECT_EQ(p.head().flags & IMG_INVERTED, 0) << text;
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(p.files(), kAlone);
    }
}

// A hook on every rename of the file layer while one lives.
struct RenameHook {
    static std::function<void(const std::string& from, const std::string& to)> s_hook;
    WIN_RENAME before;
    explicit RenameHook(std::function<void(const std::string&, const std::string&)> hook)
        : before(win_set_rename([](const char* from, const char* to) {
              s_hook(from, to);
              return std::rename(from, to);
          })) {
        s_hook = std::move(hook);
    }
    ~RenameHook() { win_set_rename(before); }
};
std::function<void(const std::string&, const std::string&)> RenameHook::s_hook;

TEST(PairReplace, TheFailureRoadTouchesOnlyWhatTheReplaceWrote) {
    // between the two renames another process settles the replace as an
    // older Tarvex on another machine of a share would (its hold is not
    // seen there): the old header back from its kept name, the new image,
    // its header and the mark deleted. The replace's rename of its image
    // then fails; the header now in place is not the one it wrote, so it
    // moves and deletes nothing: the image keeps the header of its pixels
    Plate p;
    bool settled = false;
    int r = 0;
    {
        RenameHook hook([&](const std::string& from, const std::string& to) {
            if (settled || to != p.tvx) return;
            settled = true;
            const std::string kept = mark_word(p, "kept", 2);
            ASSERT_FALSE(kept.empty()) << read_file(p.mark());
            fs::rename(p.file(kept), p.tvi);
            fs::remove(from);
            fs::remove(fs::path(from).replace_extension(".tvi"));
            fs::remove(p.mark());
        });
        r = io_imgproc_invert(p.tvx.c_str());
    }
    ASSERT_TRUE(settled);
    EXPECT_NE(r, 0);
    EXPECT_EQ(read_file(p.tvx), p.old_tvx);
    EXPECT_EQ(read_file(p.tvi), p.old_tvi);
    EXPECT_EQ(p.head().width, 4);
    EXPECT_EQ(p.files(), kAlone);
}

// Paused: a child process that runs work with holds that succeed without
// locking (as a process of a machine whose locks stay on it) and stops
// before the rename onto last, until go().
struct Paused {
    pid_t child = -1;
    int stopped[2] = {-1, -1}, resume[2] = {-1, -1};
    static int s_resume, s_stopped;
    static std::string s_last;
    Paused(const std::string& last, const std::function<void()>& work) {
        if (pipe(stopped) != 0 || pipe(resume) != 0) throw std::runtime_error("pipe");
        std::fflush(nullptr);
        child = fork();
        if (child == 0) {
            s_resume = resume[0];
            s_stopped = stopped[1];
            s_last = last;
            win_set_holds(WIN_HOLDS_UNSHARED);
            win_set_rename([](const char* from, const char* to) {
                if (std::string(to) == s_last) {
                    char c = 0;
                    if (write(s_stopped, "s", 1) != 1 || read(s_resume, &c, 1) != 1) _exit(3);
                }
                return std::rename(from, to);
            });
            work();
            _exit(0);
        }
        char c = 0;
        if (read(stopped[0], &c, 1) != 1) throw std::runtime_error("the child did not stop");
    }
    // go: lets the child go on; its exit status.
    int go() {
        if (write(resume[1], "g", 1) != 1) return -1;
        int status = 0;
        waitpid(child, &status, 0);
        for (int fd : {stopped[0], stopped[1], resume[0], resume[1]})
            close(fd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
int Paused::s_resume = -1, Paused::s_stopped = -1;
std::string Paused::s_last;

// age_all: every file of the plate p, and the times the mark records of its
// writer and of the files it names, an hour older.
void age_all(const Plate& p) {
    std::string text = read_file(p.mark());
    const size_t at = text.find(" img.owner");
    const size_t colon = text.rfind(':', at);
    const long long when = std::stoll(text.substr(colon + 1, at - colon - 1));
    text.replace(colon + 1, at - colon - 1, std::to_string(when - 3600));
    // (a stamp's last write: the seconds before its '.')
    for (size_t dot = text.find('.', text.find(" img.owner")); dot != std::string::npos;
         dot = text.find('.', dot + 1)) {
        const size_t from = text.find_last_of(": ", dot - 1) + 1;
        if (text.find(" img.stamp", dot) > text.find('\n', dot) || from == 0) continue;
        const std::string secs = std::to_string(std::stoll(text.substr(from, dot - from)) - 3600);
        text.replace(from, dot - from, secs);
        dot = from + secs.size();
    }
    write_file(p.mark(), text);
    for (const auto& e : fs::directory_iterator(p.folder))
        fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
}

TEST(PairReplace, AReplaceStillRunningIsLeftToItWhereHoldsAreNotShared) {
    {
        // a process of this machine stopped between its renames: its mark is
        // not held for the reader, but its process runs
        SCOPED_TRACE("this machine's");
        Plate p;
        Paused replace(p.tvx, [&] { _exit(io_imgproc_invert(p.tvx.c_str())); });
        Holds unshared(WIN_HOLDS_UNSHARED);
        const std::set<std::string> left = p.files();
        const std::string tvi = read_file(p.tvi);
        {
            Wait none(0);
            EXPECT_EQ(io_pair_recover(p.tvx.c_str()), IO_PAIR_BUSY);
            EXPECT_EQ(p.head().width, 0) << "the new header over the old pixels, read as whole";
        }
        EXPECT_EQ(p.files(), left);
        EXPECT_EQ(read_file(p.tvi), tvi);
        EXPECT_EQ(replace.go(), 0);
        EXPECT_NE(p.head().flags & IMG_INVERTED, 0);
        EXPECT_NE(read_file(p.tvx), p.old_tvx);
        EXPECT_EQ(p.files(), kAlone);
    }
    {
        // the mark of another machine, left between the renames: left to
        // it while anything of it changed lately, settled once all is old
        SCOPED_TRACE("another machine's");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        std::string text = read_file(p.mark());
        const size_t drop = text.find("drop ");
        ASSERT_NE(drop, std::string::npos) << text;
        text.replace(drop + 5, text.find(':', drop) - drop - 5,
                     std::to_string(win_owner_self().host + 1));
        write_file(p.mark(), text);
        const std::set<std::string> left = p.files();
        {
            Wait none(0);
            EXPECT_EQ(p.head().width, 0);
        }
        EXPECT_EQ(p.files(), left);
        age_all(p);
        EXPECT_EQ(p.head().width, 4);
        EXPECT_EQ(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
        EXPECT_EQ(p.files(), kAlone);
    }
}

TEST(PairReplace, WhereHoldsFailAReplaceIsMarkedWithoutThem) {
    // a share without its lock service: the image operations and a new pair
    // put in place work, and leave no mark of their own
    Holds fail(WIN_HOLDS_FAIL);
    Plate p;
    ASSERT_EQ(io_imgproc_invert(p.tvx.c_str()), 0);
    EXPECT_NE(p.head().flags & IMG_INVERTED, 0);
    EXPECT_NE(read_file(p.tvx), p.old_tvx);
    EXPECT_EQ(p.files(), kAlone);
    Plate q;
    const std::string tmp = new_pair(q, read_file(p.tvx), read_file(p.tvi));
    ASSERT_EQ(zo_replace_image(tmp.c_str(), q.tvx.c_str()), 1);
    EXPECT_EQ(read_file(q.tvx), read_file(p.tvx));
    EXPECT_EQ(q.files(), (std::set<std::string>{"img.tvx", "img.tvi"}));
}

TEST(PairReplace, AMarkThatCannotBeSettledIsNeverReadPast) {
    for (const int numbers : {WIN_IDS_ASK, WIN_IDS_ANEW}) {
        // a mark left before the folder became read-only, settled by the
        // files' identities, or by their names (a stick mounted again): it
        // is not said to be one that can no longer be told
        SCOPED_TRACE(numbers == WIN_IDS_ASK ? "a folder that can only be read"
                                            : "a folder that can only be read, by names");
        ReadOnlyFolder ro;
        if (!ro.ok()) GTEST_SKIP() << ro.why();
        Plate p(ro.path());
        ASSERT_NO_FATAL_FAILURE(between(p));
        const Ids ids(numbers);
        win_ids_mount_again();
        ASSERT_TRUE(ro.seal());
        const std::string tvi = read_file(p.tvi);
        ANALYSIS_ITEM** list = nullptr;
        EXPECT_EQ(io_read_inf(p.tvx.c_str(), &list), -1);
        EXPECT_EQ(io_pair_left(p.tvx.c_str()), p.mark());
        EXPECT_FALSE(io_pair_unknown(p.tvx.c_str()));
        EXPECT_EQ(read_file(p.tvi), tvi);
        ASSERT_TRUE(ro.unseal());
        EXPECT_EQ(p.head().flags & IMG_INVERTED, 0);
        EXPECT_EQ(read_file(p.tvi), p.old_tvi);
    }
    {
        // a mark another reader is settling: waited for, then read settled
        SCOPED_TRACE("a mark being settled");
        Plate p;
        ASSERT_NO_FATAL_FAILURE(between(p));
        const int hold = win_hold_file(p.mark().c_str(), 0);
        ASSERT_GE(hold, 0);
        std::thread settler([hold] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            win_hold_release(hold);
        });
        const IMG_INFO head = p.head();
        settler.join();
        EXPECT_EQ(head.width, 4);
        EXPECT_EQ(head.flags & IMG_INVERTED, 0);
        EXPECT_EQ(p.files(), kAlone);
    }
}

// EVENT: a rename (from, to) or a sync (path) of the file layer, in order.
struct EVENT {
    std::string kind, path, to;
};
std::vector<EVENT> s_events;

TEST(PairReplace, AReplaceSyncsWhatItsCrashSafetyNeedsAndNothingMore) {
    // Invert, whose replace drops the analysis: the new image and its
    // header written out before the mark, the mark before its name, its
    // name before the first rename of the pair, the image's name before the
    // analysis and the mark go; five syncs in all
    Plate p;
    const WIN_RENAME old_rename = win_set_rename([](const char* from, const char* to) {
        s_events.push_back({"rename", from, to});
        return std::rename(from, to);
    });
    const ND_SYNC old_sync = ndcore_set_sync([](const char* path) {
        s_events.push_back({"sync", path, ""});
        return 0;
    });
    s_events.clear();
    {
        IO_TVX_DROPPING analysis(p.tvx.c_str(), io_analysis_exts());
        ASSERT_EQ(io_imgproc_invert(p.tvx.c_str()), 0);
    }
    win_set_rename(old_rename);
    ndcore_set_sync(old_sync);
    const std::vector<EVENT> events = s_events;
    // at: the index of the first event of kind whose path (or target) is
    // file, or events.size()
    auto at = [&](const std::string& kind, const std::string& file, bool onto = false) {
        for (size_t k = 0; k < events.size(); k++)
            if (events[k].kind == kind && (onto ? events[k].to : events[k].path) == file) return k;
        return events.size();
    };
    size_t syncs = 0;
    std::string trail;
    for (const EVENT& e : events) {
        syncs += e.kind == "sync";
        trail += e.kind + " " + fs::path(e.path).filename().string() + " " +
                 fs::path(e.to).filename().string() + "\n";
    }
    SCOPED_TRACE(trail);
    EXPECT_EQ(syncs, 5u);
    const size_t header_rename = at("rename", p.tvi, true),
                 image_rename = at("rename", p.tvx, true);
    ASSERT_LT(image_rename, events.size());
    const std::string new_tvx = events[image_rename].path;
    const std::string new_tvi = fs::path(new_tvx).replace_extension(".tvi").string();
    // the mark of the renames: the last rename onto it before the header's
    size_t mark = events.size();
    for (size_t k = 0; k < header_rename; k++)
        if (events[k].kind == "rename" && events[k].to == p.mark()) mark = k;
    ASSERT_LT(mark, header_rename);
    EXPECT_LT(at("sync", new_tvx), mark);
    EXPECT_LT(at("sync", new_tvi), mark);
    EXPECT_EQ(events[mark - 1].kind + events[mark - 1].path, "sync" + events[mark].path);
    EXPECT_EQ(events[mark + 1].kind + events[mark + 1].path, "sync" + p.folder);
    EXPECT_LT(header_rename, image_rename);
    ASSERT_EQ(image_rename + 2, events.size());
    EXPECT_EQ(events[image_rename + 1].kind + events[image_rename + 1].path, "sync" + p.folder);
    EXPECT_FALSE(fs::exists(p.file("img.zo")));
    EXPECT_EQ(p.files(), (std::set<std::string>{"img.tvx", "img.tvi", "img.cmt", "img.lck"}));
}

} // namespace
