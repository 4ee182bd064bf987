// The Image menu's commands on the open image, through the menu: the
// question before the file is changed in place (naming other programs'
// analyses, skipped in a run that overwrites), the analysis files gone
// afterwards, the image reopened with the pixel size the user had turned
// or combined as the pixels were; Add border, Equalize, Resolution and
// Calibrate; each batch step handed on as the command ended. An operation
// refused or failing on a full disk or in a folder that cannot be changed
// keeps the image and its analysis, open again under this run's lock, and
// says so naming the image.

#include "acquisition/tik_kit.h"
#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_wrinf.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

uint8_t pattern(int x, int y) {
    return (uint8_t)((x * 37 + y * 101) % 256);
}

// Tvx: a native image file read back.
struct Tvx {
    int bytes = 0, w = 0, h = 0;
    std::string data;
    explicit Tvx(const std::string& path) : data(read_file(path)) {
        if (data.size() < 12) return;
        auto u = [&](size_t at, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; i--)
                v = (v << 8) | (uint8_t)data[at + i];
            return v;
        };
        bytes = (int)u(2, 2);
        w = (int)u(4, 4);
        h = (int)u(8, 4);
    }
    uint32_t at(int x, int y) const {
        size_t i = 12 + ((size_t)y * w + x) * bytes;
        return bytes == 2 ? (uint8_t)data[i] | ((uint32_t)(uint8_t)data[i + 1] << 8)
                          : (uint8_t)data[i];
    }
};

IMG_INFO header_of(const std::string& path) {
    IMG_INFO got{};
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(path.c_str(), &list);
    for (int i = 0; i < n; i++)
        if (list[i] && list[i]->analysis_type == AT_IMG_INFO && list[i]->analysis_ptr)
            got = *(IMG_INFO*)list[i]->analysis_ptr;
    if (n > 0) io_free_item_list(list, n);
    return got;
}

std::string field(ND_WIDGET w) {
    char t[256];
    ndtkit_widget_text(w, t, sizeof t);
    return t;
}

class ImageCommands : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        trace_dir = install->file("SLOG");
        SlogIni(trace_dir.c_str());
        ndtest_clear_alerts();
    }
    void TearDown() override {
        S_tesk_mode = TESK_MODE_NONE;
        if (open_now()) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    // show: gel.tvx of w x h 8-bit pixels in folder (else dir), pixel size
    // 0.085 x 0.120 mm (x_value, y_value x 10^-3), with its analysis,
    // opened.
    void show(int w, int h, int x_value = 85, int y_value = 120, std::string folder = "") {
        if (open_now()) zo_unload_image();
        if (folder.empty()) folder = dir.path();
        path = write_image_in(folder, "gel", w, h, false, pattern);
        IMG_INFO ii = header_of(path);
        ii.x_resolution = x_value;
        ii.y_resolution = y_value;
        ii.x_scale = ii.y_scale = -3;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        ASSERT_EQ(io_write_inf(path.c_str(), list, 1), 0);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
        zo_load_image(win);
        ASSERT_TRUE(open_now());
        ASSERT_EQ(zo_prepare_and_write("show", path.c_str(), info->img_ptr, info, nullptr), 0);
        write_file(trace_dir + "/slglog.txt", "");
        ndtest_clear_alerts();
    }
    bool open_now() const { return info->img_ptr && info->img_ptr->icon; }
    // dispatched: the batch steps handed on since show, by tag.
    std::vector<std::string> dispatched() const {
        std::vector<std::string> tags;
        std::istringstream lines(install->trace());
        std::string line;
        while (std::getline(lines, line)) {
            size_t at = line.find("tesk_dispatch");
            size_t open = line.find('<', at), close = line.find('>', open);
            if (at != std::string::npos && open != std::string::npos && close != std::string::npos)
                tags.push_back(line.substr(open + 1, close - open - 1));
        }
        return tags;
    }
    static std::string format(int n, const char* a, const char* b = "", const char* c = "") {
        char text[2048];
        std::snprintf(text, sizeof text, ui_msg(n), a, b, c);
        return text;
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    std::string path, trace_dir;
};

TEST_F(ImageCommands, TheImageChangesOnlyAfterTheQuestionUnlessARunOverwrites) {
    const std::string nuvelle = io_analysis_product(AP_NUVELLE);
    zo_analysis_set(ZO_BANDS, nullptr); // the 1-D plan is the run's
    ASSERT_NE(S_tesk_ptr, nullptr);
    char cancelled[MH_TEXT_SIZE];
    tesk_cancel_text(cancelled, sizeof cancelled);
    struct Case {
        const char* what;
        bool others;                    // another program's analysis lies beside the image
        int run_save;                   // the run's ucDataSave, -1 without a run
        int answer;                     // to the question, 0 when none is asked
        std::vector<std::string> texts; // the question, and what followed it
    } cases[] = {
        {"alone, No", false, -1, MH_NO, {format(UI_MSG_PROCESS_IMAGE, "gel.tvx")}},
        {"with another program's analysis, Yes",
         true,
         -1,
         MH_YES,
         {format(UI_MSG_PROCESS_OTHERS, "gel.tvx", "gel.tvx", nuvelle.c_str())}},
        {"a run that overwrites", false, 0, 0, {}},
        // the run's step was not done: the run ends, never going on with
        // the pixels its plan did not mean
        {"a run that keeps work, No",
         false,
         2,
         MH_NO,
         {format(UI_MSG_PROCESS_IMAGE, "gel.tvx"), cancelled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(7, 5);
        if (c.others) write_file(dir.file("gel.rq"), "theirs");
        S_tesk_mode = c.run_save < 0 ? TESK_MODE_NONE : TESK_MODE_1D;
        if (c.run_save >= 0) S_tesk_ptr->ucDataSave = (uint8_t)c.run_save;
        const std::string before = read_file(path);
        if (c.answer) ndtest_answer_alert(c.answer);
        if (c.texts.size() > 1) ndtest_answer_alert(MH_OK);
        ndtest_menu(win, ZO_CMD_INVERT);
        std::vector<std::string> texts;
        for (const NdShownAlert& a : ndtest_alerts())
            texts.push_back(a.text);
        EXPECT_EQ(texts, c.texts);
        if (c.texts.size() > 1) {
            EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE) << "the run ended";
        }
        EXPECT_TRUE(open_now());
        bool changed = c.answer != MH_NO;
        EXPECT_EQ(read_file(path) != before, changed);
        EXPECT_EQ(std::filesystem::exists(dir.file("gel.zo")), !changed);
        EXPECT_EQ(std::filesystem::exists(dir.file("gel.rq")), c.others && !changed);
        EXPECT_EQ(dispatched(),
                  changed ? std::vector<std::string>{"Img Proc"} : std::vector<std::string>{});
        if (changed) {
            EXPECT_EQ(Tvx(path).at(0, 0), 255u - pattern(0, 0));
        }
        std::filesystem::remove(dir.file("gel.rq"));
    }
}

TEST_F(ImageCommands, TheReopenedImageKeepsThePixelSizeTurnedOrCombinedAsThePixels) {
    struct Case {
        int id;
        int w, h;                                // the image's size before
        int out_w, out_h;                        // after
        int x_value, y_value;                    // the reopened pixel size, x 10^-3 mm
        int32_t flag;                            // added to the .tvi
        std::function<uint32_t(const Tvx&)> got; // one pixel of the result
        uint32_t want;
    } cases[] = {
        {ZO_CMD_INVERT, 7, 5, 7, 5, 85, 120, IMG_INVERTED, [](const Tvx& t) { return t.at(2, 3); },
         255u - pattern(2, 3)},
        {ZO_CMD_ROTATE_CW, 7, 5, 5, 7, 120, 85, IMG_ROTATED,
         [](const Tvx& t) { return t.at(5 - 1 - 3, 2); }, pattern(2, 3)},
        {ZO_CMD_ROTATE_CCW, 7, 5, 5, 7, 120, 85, IMG_ROTATED,
         [](const Tvx& t) { return t.at(3, 7 - 1 - 2); }, pattern(2, 3)},
        {ZO_CMD_FLIP_TOP, 7, 5, 7, 5, 85, 120, IMG_FLIPPED, [](const Tvx& t) { return t.at(2, 1); },
         pattern(2, 3)},
        {ZO_CMD_FLIP_SIDE, 7, 5, 7, 5, 85, 120, IMG_FLIPPED,
         [](const Tvx& t) { return t.at(4, 3); }, pattern(2, 3)},
        {ZO_CMD_THRESHOLD, 7, 5, 7, 5, 85, 120, IMG_BINARY_FILTERED,
         [](const Tvx& t) { return t.at(6, 0) + t.at(2, 3); }, 255u}, // 222 and 121
        {ZO_CMD_MEDIAN, 7, 5, 7, 5, 85, 120, IMG_MEDIAN_FILTERED,
         [](const Tvx& t) { return t.at(0, 3); }, pattern(0, 3)},
        {ZO_CMD_COMBINE_2_AVG, 7, 5, 3, 2, 170, 240, IMG_AVERAGED_2X2,
         [](const Tvx& t) { return t.at(1, 1); },
         (uint32_t)(pattern(2, 2) + pattern(3, 2) + pattern(2, 3) + pattern(3, 3)) >> 2},
        {ZO_CMD_COMBINE_4_SUM, 9, 5, 2, 1, 340, 480, IMG_SUMMED_4X4,
         [](const Tvx& t) { return t.bytes; }, 2u},
        // an image smaller than the block: refused, nothing changes, the
        // analysis stays
        {ZO_CMD_COMBINE_4_AVG, 3, 3, 3, 3, 85, 120, 0, [](const Tvx& t) { return t.at(1, 1); },
         pattern(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        show(c.w, c.h);
        const int32_t flags = header_of(path).flags;
        ndtest_answer_alert(MH_YES);
        if (!c.flag) ndtest_answer_alert(MH_OK);
        ndtest_menu(win, c.id);
        std::vector<NdShownAlert> shown = ndtest_alerts();
        ASSERT_EQ(shown.size(), c.flag ? 1u : 2u);
        if (!c.flag) {
            char refused[1024];
            std::snprintf(refused, sizeof refused, ui_msg(UI_MSG_TOO_SMALL), path.c_str(), 4, 4);
            EXPECT_EQ(shown[1].text, refused);
        }
        ASSERT_TRUE(open_now());
        Tvx t(path);
        EXPECT_EQ(t.w, c.out_w);
        EXPECT_EQ(t.h, c.out_h);
        EXPECT_EQ(c.got(t), c.want);
        const IMG_INFO* now = info->img_info;
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->width, c.out_w);
        EXPECT_EQ(now->x_resolution, c.x_value);
        EXPECT_EQ(now->y_resolution, c.y_value);
        EXPECT_EQ(now->x_scale, -3);
        EXPECT_EQ(now->y_scale, -3);
        const IMG_INFO file = header_of(path);
        EXPECT_EQ(file.flags, flags | c.flag);
        // the image's file says the same
        EXPECT_EQ(file.x_resolution, c.x_value);
        EXPECT_EQ(file.y_resolution, c.y_value);
        EXPECT_EQ(std::filesystem::exists(dir.file("gel.zo")), !c.flag);
        EXPECT_EQ(dispatched(), std::vector<std::string>{"Img Proc"});
    }
}

TEST_F(ImageCommands, AddBorderAlwaysAsksAndGrowsTheImageWithItsSmallestValue) {
    zo_analysis_set(ZO_BANDS, nullptr);
    S_tesk_mode = TESK_MODE_1D;
    S_tesk_ptr->ucDataSave = 0; // even a run that overwrites
    show(40, 30);
    ndtest_answer_alert(MH_YES);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press_child(w, 7); // right off
        ndtest_press_child(w, 8); // bottom off
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_ADD_BORDER);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, format(UI_MSG_PROCESS_IMAGE, "gel.tvx"));
    ASSERT_TRUE(open_now());
    Tvx t(path);
    EXPECT_EQ(t.w, 44); // 10 % of 40 on the left
    EXPECT_EQ(t.h, 34); // and on top
    EXPECT_EQ(t.at(43, 0), 0u);
    EXPECT_EQ(t.at(0, 33), 0u);
    EXPECT_EQ(t.at(4, 4), pattern(0, 0));
    EXPECT_EQ(t.at(43, 33), pattern(39, 29));
    EXPECT_EQ(info->img_info->width, 44);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gel.zo")));
    EXPECT_TRUE(header_of(path).flags & IMG_BORDERED);
}

// A border the image cannot be given, under one pixel wide or growing it
// past the largest side, is said with that cause, not as a file that could
// not be written; the image stays open as it was, with its analysis.
TEST_F(ImageCommands, AddBorderRefusedSaysWhy) {
    const struct {
        const char* what;
        int w, h, percent;
        int msg;
        int new_w; // the width it would have had
    } cases[] = {
        {"under a pixel", 40, 30, 1, UI_MSG_BORDER_EMPTY, 0},
        {"past the largest side", 16400, 2, 50, UI_MSG_BORDER_TOO_LARGE, 16400 + 2 * 8200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.w, c.h);
        const std::string pixels = read_file(path), analysis = read_file(dir.file("gel.zo"));
        ndtest_answer_alert(MH_YES);
        ndtest_answer_modal([&](ND_WIDGET w) {
            ndtest_slide(ndres_child(w, 11), c.percent);
            ndtest_press_child(w, 1);
        });
        ndtest_answer_alert(MH_OK);
        ndtest_menu(win, ZO_CMD_ADD_BORDER);
        char text[1024];
        std::snprintf(text, sizeof text, ui_msg(c.msg), path.c_str(), c.new_w, c.h + 2 * 8200,
                      32767);
        ASSERT_EQ(ndtest_alerts().size(), 2u);
        EXPECT_EQ(ndtest_alerts()[1].text, text);
        ASSERT_TRUE(open_now());
        EXPECT_EQ(info->img_info->width, c.w);
        EXPECT_EQ(read_file(path), pixels);
        EXPECT_EQ(read_file(dir.file("gel.zo")), analysis);
    }
}

TEST_F(ImageCommands, EqualizeRewritesTheImageWithThePickedLightBox) {
    // No: nothing changes, the step goes on
    show(40, 30);
    const std::string before = read_file(path);
    ndtest_answer_alert(MH_NO);
    ndtest_menu(win, ZO_CMD_EQUALIZE);
    EXPECT_EQ(read_file(path), before);
    EXPECT_TRUE(std::filesystem::exists(dir.file("gel.zo")));
    EXPECT_EQ(dispatched(), std::vector<std::string>{"Equalize"});
    // Yes with a light box of 100 but 200 at (5, 5): that pixel halves
    std::string light = write_image(dir, "light", 40, 30, false,
                                    [](int x, int y) { return x == 5 && y == 5 ? 200 : 100; });
    write_file(trace_dir + "/slglog.txt", "");
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_YES);
    ndtest_answer_files({light});
    ndtest_menu(win, ZO_CMD_EQUALIZE);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_EQUALIZE_ASK));
    EXPECT_EQ(ndtest_pickers().back().title, "Select an equalizing image...");
    ASSERT_TRUE(open_now());
    Tvx t(path);
    EXPECT_EQ(t.at(5, 5), pattern(5, 5) / 2u);
    EXPECT_EQ(t.at(6, 5), pattern(6, 5));
    EXPECT_TRUE(header_of(path).flags & IMG_EQUALIZED);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gel.zo")));
    EXPECT_EQ(std::string(info->equal_file), light);
    EXPECT_EQ(dispatched(), std::vector<std::string>{"Equalize"});
}

// Every command that changes the image file in place.
const int kInPlace[] = {ZO_CMD_INVERT,        ZO_CMD_MEDIAN,        ZO_CMD_ROTATE_CW,
                        ZO_CMD_ROTATE_CCW,    ZO_CMD_FLIP_TOP,      ZO_CMD_FLIP_SIDE,
                        ZO_CMD_THRESHOLD,     ZO_CMD_COMBINE_2_AVG, ZO_CMD_COMBINE_4_AVG,
                        ZO_CMD_COMBINE_2_SUM, ZO_CMD_COMBINE_4_SUM, ZO_CMD_ADD_BORDER};

// A command whose new image cannot be written in the image's folder (a
// full disk, a folder that can no longer be changed) leaves the image and
// its analysis as they were, byte for byte, and opens it again at once
// (Add Border too), under the lock this run made, with no question about
// it; the one alert after the question names the image's file and says so.
class ImageInAFolderThatFails : public ImageCommands {
  protected:
    // expect_kept: command id on gel.tvx shown in folder, after spoil() made
    // the folder fail.
    void expect_kept(int id, const std::string& folder, const std::function<bool()>& spoil) {
        SCOPED_TRACE(id);
        show(40, 30, 85, 120, folder);
        const std::string tvi = folder + "/gel.tvi", zo = folder + "/gel.zo";
        const std::string pixels = read_file(path), header = read_file(tvi),
                          analysis = read_file(zo);
        ASSERT_FALSE(analysis.empty());
        ASSERT_TRUE(spoil());
        ndtest_answer_alert(MH_YES);
        if (id == ZO_CMD_ADD_BORDER)
            ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 1); });
        ndtest_answer_alert(MH_OK);
        ndtest_menu(win, id);
        std::vector<std::string> said;
        for (const NdShownAlert& a : ndtest_alerts())
            said.push_back(a.text);
        EXPECT_EQ(said, (std::vector<std::string>{format(UI_MSG_PROCESS_IMAGE, "gel.tvx"),
                                                  format(UI_MSG_NOT_CHANGED, path.c_str())}));
        ASSERT_TRUE(open_now());
        EXPECT_EQ(zo_image_locked_here(path.c_str()), 1);
        EXPECT_EQ(read_file(path), pixels);
        EXPECT_EQ(read_file(tvi), header);
        EXPECT_EQ(read_file(zo), analysis);
        zo_unload_image();
    }
};

class ImageOnAFullDisk : public ImageInAFolderThatFails,
                         public ::testing::WithParamInterface<Disk> {};

TEST_P(ImageOnAFullDisk, TheImageIsKeptOpenAndTheAlertNamesIt) {
    for (int id : kInPlace) {
        FullDisk disk(GetParam());
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        expect_kept(id, disk.path().substr(0, disk.path().size() - 1), [&] {
            disk.fill();
            return true;
        });
    }
}

// Equalize, refused or failing, keeps the pixels and their analysis too.
TEST_P(ImageOnAFullDisk, AFailedOrRefusedEqualizeKeepsTheAnalysis) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "on a full disk" : "with a light box of another size");
        FullDisk disk(GetParam());
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        show(7, 5, 85, 120, disk.path());
        const std::string light = write_image(dir, "light", full ? 7 : 8, 5);
        const std::string pixels = read_file(path), analysis = read_file(disk.file("gel.zo"));
        ASSERT_FALSE(analysis.empty());
        if (full) disk.fill();
        ndtest_answer_alert(MH_YES);
        ndtest_answer_alert(MH_OK);
        ndtest_answer_files({light});
        ndtest_menu(win, ZO_CMD_EQUALIZE);
        std::vector<std::string> said;
        for (const NdShownAlert& a : ndtest_alerts())
            said.push_back(a.text);
        EXPECT_EQ(said, (std::vector<std::string>{zo_msg(ZO_MSG_EQUALIZE_ASK),
                                                  full ? format(UI_MSG_NOT_CHANGED, path.c_str())
                                                       : std::string(zo_msg(ZO_MSG_EQ_MISMATCH))}));
        ASSERT_TRUE(open_now());
        EXPECT_EQ(read_file(path), pixels);
        EXPECT_EQ(read_file(disk.file("gel.zo")), analysis);
        zo_unload_image();
    }
}

// Another change of the image going on (here its mark, held by this test
// as another Tarvex holds it while it changes the image, longer than a
// command waits): the command is refused for that, not for the disk, the
// alert names the mark, and the image stays open as it was (it is not
// unloaded only to be refused again at its reopening). Once the other
// change is over, the command works.
TEST_F(ImageCommands, ACommandRefusedForAnotherChangeOfTheImageSaysSo) {
    for (int id : {ZO_CMD_INVERT, ZO_CMD_ADD_BORDER}) {
        SCOPED_TRACE(id);
        show(40, 30);
        const std::string tvi = dir.file("gel.tvi"), zo = dir.file("gel.zo");
        const std::string mark = dir.file("gel.tvr");
        const std::string pixels = read_file(path), header = read_file(tvi),
                          analysis = read_file(zo);
        write_file(mark, "a change going on");
        const int hold = win_hold_file(mark.c_str(), 0);
        ASSERT_GE(hold, 0);
        const long long wait = io_pair_set_wait_ms(0);
        ndtest_answer_alert(MH_YES);
        if (id == ZO_CMD_ADD_BORDER)
            ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 1); });
        ndtest_answer_alert(MH_OK); // not changed, and why
        ndtest_menu(win, id);
        io_pair_set_wait_ms(wait);
        win_hold_release(hold);
        ASSERT_EQ(ndtest_alerts().size(), 2u);
        const std::string said = ndtest_alerts()[1].text;
        EXPECT_EQ(said.find("\"" + path + "\" could not be changed: another Tarvex is changing it"),
                  0u)
            << said;
        EXPECT_NE(said.find("Left beside it: " + mark + "\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("disk"), std::string::npos) << said;
        // what the unattended run's out-log names
        if (id == ZO_CMD_INVERT) {
            EXPECT_EQ(zo_imgproc_refused_by(), mark);
        }
        EXPECT_TRUE(open_now());
        EXPECT_EQ(read_file(path), pixels);
        EXPECT_EQ(read_file(tvi), header);
        EXPECT_EQ(read_file(zo), analysis);
        // the other change over (its mark, no mark at all, goes): it works
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_YES);
        if (id == ZO_CMD_ADD_BORDER)
            ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 1); });
        ndtest_menu(win, id);
        EXPECT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_TRUE(open_now());
        EXPECT_NE(read_file(path), pixels);
        EXPECT_FALSE(std::filesystem::exists(mark));
    }
}

// A change of the open image cut short elsewhere whose files can no longer
// be told (here an older Tarvex's mark that records no size or time, in a
// folder copied since): the command is refused saying so, as the opening
// of that image would, and the image stays open as it was.
TEST_F(ImageCommands, ACommandRefusedForAChangeThatCanNoLongerBeToldSaysSo) {
    show(40, 30);
    const std::string mark = dir.file("gel.tvr");
    const std::string pixels = read_file(path);
    write_file(mark, "tarvex pair replace 1\ntarget gel.tvx\nstate renaming\n"
                     "image 1:1 tvw12345.tmp\nheader 1:2 tvw12345.tvi\n"
                     "kept 1:3 tvw12345.tvk\nend\n");
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_INVERT);
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[1].text,
              "\"" + path +
                  "\" could not be changed: a change to it was cut short, and Tarvex can no "
                  "longer tell the files the change wrote.\nLeft beside it, with every file it "
                  "names: " +
                  mark +
                  "\nPut the image right by hand (see the README section \"Sticks, shares and "
                  "copied folders\"), or from a backup, then delete that file. The image was not "
                  "changed, and its analysis was kept.");
    EXPECT_TRUE(open_now());
    EXPECT_EQ(read_file(path), pixels);
    EXPECT_TRUE(std::filesystem::exists(mark));
}

TEST_F(ImageInAFolderThatFails, InAFolderThatCannotBeChangedTheImageIsKeptUnderItsOwnLock) {
    for (int id : kInPlace) {
        ReadOnlyFolder folder;
        if (!folder.ok()) GTEST_SKIP() << folder.why();
        expect_kept(id, folder.path(), [&] { return folder.seal(); });
    }
}

// The lock this run could not delete stays its own: the image opens again
// without a question, and the lock goes as the window closes once its
// folder may be written again; one that still cannot be deleted is said
// then, by its name, since the next run would take it for another user's.
TEST_F(ImageCommands, ALockThisRunCouldNotDeleteIsDeletedAtTheEndOrSaid) {
    ReadOnlyFolder again, still;
    if (!again.ok()) GTEST_SKIP() << again.why();
    show(7, 5, 85, 120, again.path());
    const std::string first = path;
    ASSERT_TRUE(again.seal());
    zo_unload_image();
    ASSERT_TRUE(std::filesystem::exists(again.file("gel.lck")));
    std::snprintf(info->img_path, sizeof info->img_path, "%s", first.c_str());
    std::snprintf(info->img_name, sizeof info->img_name, "gel.tvx");
    zo_load_image(win);
    EXPECT_TRUE(ndtest_alerts().empty());
    ASSERT_TRUE(open_now());
    EXPECT_EQ(zo_image_locked_here(first.c_str()), 1);
    // another image whose folder stays read-only is open as the window closes
    show(7, 5, 85, 120, still.path());
    ASSERT_TRUE(still.seal());
    ASSERT_TRUE(again.unseal());
    ndtest_answer_alert(MH_OK);
    ndtest_close(win);
    EXPECT_FALSE(ndvgm_window_is_alive(win));
    char left[2048];
    std::snprintf(left, sizeof left, zo_msg(ZO_MSG_LOCK_LEFT), still.file("gel.lck").c_str());
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, left);
    EXPECT_FALSE(std::filesystem::exists(again.file("gel.lck")));
    EXPECT_TRUE(std::filesystem::exists(still.file("gel.lck")));
}

TEST_F(ImageCommands, InARunAnOperationThatFailsEndsTheRunInsteadOfHandingItOn) {
    // a run that overwrites (no question), the image's disk full: the
    // failure is told, the image comes back as it was, and the run ends
    // with its cancel text; no step is handed on
    zo_analysis_set(ZO_BANDS, nullptr);
    ASSERT_NE(S_tesk_ptr, nullptr);
    S_tesk_ptr->ucDataSave = 0;
    FullDisk disk(Disk::SEAM);
    show(7, 5, 85, 120, disk.path());
    const std::string pixels = read_file(path);
    S_tesk_mode = TESK_MODE_1D;
    char cancelled[MH_TEXT_SIZE];
    tesk_cancel_text(cancelled, sizeof cancelled);
    disk.fill();
    ndtest_answer_alert(MH_OK);
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_ROTATE_CW);
    std::vector<std::string> said;
    for (const NdShownAlert& a : ndtest_alerts())
        said.push_back(a.text);
    EXPECT_EQ(said,
              (std::vector<std::string>{format(UI_MSG_NOT_CHANGED, path.c_str()), cancelled}));
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    EXPECT_TRUE(dispatched().empty());
    ASSERT_TRUE(open_now());
    EXPECT_EQ(read_file(path), pixels);
    zo_unload_image();
}

INSTANTIATE_TEST_SUITE_P(Disks, ImageOnAFullDisk, ::testing::Values(Disk::SEAM, Disk::MOUNTED),
                         [](const ::testing::TestParamInfo<Disk>& i) {
                             return std::string(disk_name(i.param));
                         });

TEST_F(ImageCommands, ResolutionSetsThePixelSizeOnlyWhenConfirmed) {
    // what a refusal says: the text typed, and for the default the dpi it keeps
    const auto refused_on_image = [](const char* typed) {
        return std::string("The resolution is a number of dots per inch, such as 300 or 150.5, "
                           "written without separators: \"") +
               typed + "\" is not one.\nThe image's resolution is not changed.";
    };
    const auto refused_default = [](const char* typed, int stays) {
        return std::string("The default resolution is a whole number of dots per inch from 1 to "
                           "25,400, such as 300, written without separators: \"") +
               typed + "\" is not one.\nThe default resolution stays " + std::to_string(stays) +
               " dpi.";
    };
    struct Case {
        const char* what;
        int x_value;            // the pixel width before, x 10^-3 mm
        const char* shown;      // the X field as the dialog opens
        const char* typed;      // X and Y typed, or null to cancel
        int32_t x_after, scale; // the pixel width after
        bool refused;           // said, and nothing changed
    } cases[] = {
        {"300 dpi", 85, "299", "300", 84666, -6, false},
        {"blanks around", 85, "299", " 300 ", 84666, -6, false},
        {"cancelled", 85, "299", nullptr, 85, -3, false},
        // 0 dpi given: the dialog offers its starting value
        {"no pixel size", 0, "300", "254", 100000, -6, false},
        // never the leading digits, nor the starting value, in place of a number
        {"thousands separator", 85, "299", "1,200", 85, -3, true},
        {"blank inside", 85, "299", "2 400", 85, -3, true},
        {"letters", 85, "299", "abc", 85, -3, true},
        {"empty", 85, "299", "", 85, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(40, 30, c.x_value, 85);
        info->img_edited = 0;
        ndtest_clear_alerts();
        if (c.refused) ndtest_answer_alert(MH_OK);
        std::string shown;
        ndtest_answer_modal([&](ND_WIDGET w) {
            shown = field(ndres_child(w, 0));
            if (!c.typed) {
                ndtest_press_child(w, 3);
                return;
            }
            ndtest_type(ndres_child(w, 0), c.typed);
            ndtest_type(ndres_child(w, 1), c.typed);
            ndtest_press_child(w, 2);
        });
        ndtest_menu(win, ZO_CMD_RESOLUTION);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(info->img_info->x_resolution, c.x_after);
        EXPECT_EQ(info->img_info->x_scale, c.scale);
        EXPECT_EQ(info->img_info->y_resolution, c.refused ? 85 : c.x_after);
        EXPECT_EQ(info->img_edited, c.typed && !c.refused ? 1 : 0);
        ASSERT_EQ(ndtest_alerts().size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(ndtest_alerts()[0].text, refused_on_image(c.typed));
        }
        EXPECT_EQ(ndtest_pending(), 0);
    }
    // without an image only the default resolution changes: shown and typed
    // in dpi, a whole number from 1 to 25,400 (blanks around it allowed),
    // kept as the default pixel size in whole micrometres (150 dpi is 169.3
    // um), given at once to images without a resolution; any other text is
    // refused whole, said, and the default stays
    zo_unload_image();
    const struct {
        const char* typed;
        const char* shown;
        int kept;
        bool refused;
    } defaults[] = {
        {"150", "299", 169, false},  {"1,200", "150", 169, true}, {"2 400", "150", 169, true},
        {"0", "150", 169, true},     {"-5", "150", 169, true},    {"abc", "150", 169, true},
        {"", "150", 169, true},      {"600.0", "150", 169, true}, {"+600", "150", 169, true},
        {"25401", "150", 169, true}, {"30000", "150", 169, true}, {" 600 ", "150", 42, false},
        {"25400", "605", 1, false},  {"600", "25400", 42, false},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(std::string("\"") + d.typed + "\"");
        std::string shown;
        ndtest_clear_alerts();
        if (d.refused) ndtest_answer_alert(MH_OK);
        ndtest_answer_modal([&](ND_WIDGET w) {
            shown = field(ndres_child(w, 0));
            ndtest_type(ndres_child(w, 0), d.typed);
            ndtest_press_child(w, 2);
        });
        ndtest_menu(win, ZO_CMD_RESOLUTION);
        EXPECT_EQ(shown, d.shown);
        int is_int = 0, value = 0;
        char text[KX_INI_TEXT_SIZE];
        kx_get_inientry(INI_DEFAULTRESOLUTION, &is_int, &value, text);
        EXPECT_EQ(value, d.kept);
        EXPECT_EQ(tik_get_default_res(), d.kept);
        EXPECT_EQ(tik_get_default_scale(), -3);
        ASSERT_EQ(ndtest_alerts().size(), d.refused ? 1u : 0u);
        if (d.refused) {
            EXPECT_EQ(ndtest_alerts()[0].text, refused_default(d.typed, std::stoi(d.shown)));
        }
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

// OK with what the dialog shows (0.085 mm a pixel shows 299 dpi, 0.17 mm
// 149, or the sizes in millimetres) keeps the exact pixel size and leaves
// the image unchanged; an axis typed anew takes the value typed while the
// other keeps its own, even when what is typed is the figure shown (299
// typed is 299 dpi exactly). An axis without a pixel size takes the value
// shown.
TEST_F(ImageCommands, ResolutionConfirmedAsShownChangesNothing) {
    static const char* const SHOWN = "the text shown"; // typed anew as it was
    struct Case {
        const char* what;
        int x_value;                            // the pixel width before, x 10^-3 mm
        bool mm;                                // confirmed in millimetres
        const char *x_typed, *y_typed;          // null: left as shown
        int32_t x_after, x_exp, y_after, y_exp; // the pixel after
    } cases[] = {
        {"dpi as shown", 85, false, nullptr, nullptr, 85, -3, 170, -3},
        {"dpi, X shown typed anew", 85, false, SHOWN, nullptr, 84949, -6, 170, -3},
        {"dpi, both typed anew, blanks around", 85, false, " 299 ", "149 ", 84949, -6, 170469, -6},
        {"dpi, Y typed", 85, false, nullptr, "300", 85, -3, 84666, -6},
        {"dpi, X typed", 85, false, "600", nullptr, 42333, -6, 170, -3},
        {"dpi, no X pixel size", 0, false, nullptr, nullptr, 84666, -6, 170, -3},
        // the millimetre texts are those of the dialog's last run
        {"mm as shown", 85, true, nullptr, nullptr, 85, -3, 170, -3},
        {"mm, X typed", 85, true, "8", nullptr, 200000, -6, 170, -3},
        {"mm, Y typed", 85, true, nullptr, "10", 85, -3, 333333, -6},
        {"mm, shown typed anew", 85, true, SHOWN, SHOWN, 200000, -6, 333333, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(40, 30, c.x_value, 170);
        info->img_edited = 0;
        std::string x_shown, y_shown;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ND_WIDGET unit = ndres_child(w, 5);
            if ((ndtkit_toggle_get(unit) != 0) != c.mm) ndtest_press(unit);
            x_shown = field(ndres_child(w, 0));
            y_shown = field(ndres_child(w, 1));
            if (c.x_typed)
                ndtest_type(ndres_child(w, 0), c.x_typed == SHOWN ? x_shown.c_str() : c.x_typed);
            if (c.y_typed)
                ndtest_type(ndres_child(w, 1), c.y_typed == SHOWN ? y_shown.c_str() : c.y_typed);
            ndtest_press_child(w, 2);
        });
        ndtest_menu(win, ZO_CMD_RESOLUTION);
        if (!c.mm) {
            EXPECT_EQ(x_shown, c.x_value ? "299" : "300");
            EXPECT_EQ(y_shown, "149");
        } else if (c.x_typed == SHOWN) {
            EXPECT_EQ(x_shown, "8");
            EXPECT_EQ(y_shown, "10");
        }
        const IMG_INFO* now = info->img_info;
        // a value typed anew may be a unit off its exact pixel, one kept may not
        EXPECT_NEAR(now->x_resolution, c.x_after, c.x_exp == -6 ? 1 : 0);
        EXPECT_EQ(now->x_scale, c.x_exp);
        EXPECT_NEAR(now->y_resolution, c.y_after, c.y_exp == -6 ? 1 : 0);
        EXPECT_EQ(now->y_scale, c.y_exp);
        const bool changed = c.x_after != c.x_value || c.y_after != 170;
        EXPECT_EQ(info->img_edited, changed ? 1 : 0);
        EXPECT_TRUE(ndtest_alerts().empty());
        EXPECT_EQ(ndtest_pending(), 0);
    }
}

TEST_F(ImageCommands, CalibrateOpensTheRegionsPanelAndHandsTheStepOn) {
    show(40, 30);
    ndtest_menu(win, ZO_CMD_CALIBRATE);
    EXPECT_NE(ndtest_find_window("im_calib", "im_calib_win"), nullptr);
    EXPECT_EQ(zo_get_state(), 16);
    EXPECT_EQ(dispatched(), std::vector<std::string>{"Calibrate"});
    zo_close_all_panels();
}

} // namespace
