// The Quantify command of the 2-D mode in the main window: a synthetic gel
// of data/make_gels2d.py opened through Open, the spot bin filled with the
// spots and backgrounds of the independent reference (spots_reference.py),
// some selected, and command 1073 chosen: the selected spots are measured
// as the reference measures them, the others untouched, the outlines shown
// and the image marked changed. An image whose pixels cannot be read ends
// the command with nothing changed.

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/sp_bin.h"
#include "spots/tq_win.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SPOT_TESTS = TARVEX_SOURCE_DIR "/tests/spots/";

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

std::string status_line() {
    char text[512] = "";
    ndtkit_widget_text(zo_get_status_line(), text, sizeof text);
    return text;
}

class SpotQuantifyCommand : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        const std::string gels = install->file("gels");
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + SPOT_TESTS + "data/make_gels2d.py' '" + gels +
                               "' > /dev/null")
                                  .c_str()),
                  0);
        const std::string ref = install->file("ref.txt");
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + SPOT_TESTS + "spots_reference.py' '" + gels +
                               "/plane8_lin.json' > '" + ref + "'")
                                  .c_str()),
                  0);
        std::istringstream in(read_file(ref));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> w = words_of(line);
            if (w.size() > 2 &&
                (w[0] == "spot" || w[0] == "back" || w[0] == "quant" || w[0] == "bounds"))
                lines[w[0]][std::atoi(w[1].c_str())] = w;
        }
        ASSERT_GT(lines["spot"].size(), 10u);
        image = gels + "/plane8_lin.tvx";
        info->analysis_mode = ZO_SPOTS;
        ndtest_answer_files({image});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        info->analysis_mode = ZO_SPOTS;
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_clear_alerts();
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        tq_release_windows(info->img_cache);
        unload_unsaved();
        MainWindow::TearDown();
    }

    // fill: the reference's spots with their backgrounds in the record's
    // bin, every third one selected, as the finder and a selection leave
    // them.
    void fill() {
        if (!info->spot_bin) {
            ASSERT_EQ(
                spb_bin_create(&info->spot_bin, info->img_info->width, info->img_info->height),
                SPB_DONE);
        }
        int selected = 0;
        for (const auto& [number, w] : lines["spot"]) {
            SPOT* s = sp_make_spot();
            s->number = number;
            s->x = std::atoi(w[2].c_str());
            s->y = std::atoi(w[3].c_str());
            s->width = std::atoi(w[4].c_str());
            s->height = std::atoi(w[5].c_str());
            s->area = std::atof(w[6].c_str());
            s->sig_dv = std::atoi(w[7].c_str());
            s->back_dv = std::atoi(lines["back"][number][2].c_str());
            if (number % 3 == 1) {
                s->flags2 |= SPOT2_SELECTED;
                selected++;
            }
            ASSERT_EQ(spb_add_spot(info->spot_bin, s), SPB_DONE);
            spots[number] = s;
        }
        info->find_spots_done = 1;
        info->num_spots = (int32_t)spots.size();
        info->num_sel_spots = selected;
        if (info->spot_region_hdr) info->spot_region_hdr->num_spots = info->num_spots;
        info->show_spot_bounds = 0;
        info->img_edited = 0;
    }

    ZO_INFO* info = nullptr;
    std::string image;
    std::map<std::string, std::map<int, std::vector<std::string>>> lines;
    std::map<int, SPOT*> spots;
};

// The selected spots take the reference's measures and bounds; the others
// stay as they were found; outlines on, the image changed.
TEST_F(SpotQuantifyCommand, SelectedSpotsMeasuredAsTheReferenceDoes) {
    fill();
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    EXPECT_EQ(info->show_spot_bounds, 1);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->busy, 0);
    int measured = 0;
    for (const auto& [number, s] : spots) {
        SCOPED_TRACE(number);
        EXPECT_EQ(s->result, nullptr);
        if (!(s->flags2 & SPOT2_SELECTED)) {
            EXPECT_EQ(s->flags & SPOT_STATE_MASK, 0u);
            EXPECT_EQ(s->ii, 0);
            EXPECT_EQ(s->bnd_x[0], -1);
            continue;
        }
        const std::vector<std::string>& q = lines["quant"][number];
        ASSERT_EQ(q.size(), 16u);
        const int ok = std::atoi(q[2].c_str());
        EXPECT_EQ((int)(s->flags & SPOT_STATE_MASK), std::atoi(q[6].c_str()));
        EXPECT_EQ(s->left_ext, std::atoi(q[4].c_str()));
        EXPECT_EQ(s->right_ext, std::atoi(q[5].c_str()));
        EXPECT_EQ(s->width, std::atoi(q[7].c_str()));
        EXPECT_EQ(s->height, std::atoi(q[8].c_str()));
        EXPECT_EQ(s->num_pixels, std::atoi(q[9].c_str()));
        EXPECT_EQ(s->num_faint, std::atoi(q[10].c_str()));
        EXPECT_EQ(s->num_back, std::atoi(q[11].c_str()));
        for (int k : {13, 14, 15}) {
            const double want = std::atof(q[(size_t)k].c_str());
            const double got = k == 13 ? s->ii : k == 14 ? s->ii2 : s->area;
            EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << "field " << k;
        }
        if (!ok) continue;
        measured++;
        const std::vector<std::string>& b = lines["bounds"][number];
        ASSERT_EQ(b.size(), 74u);
        for (int i = 0; i < 36; i++) {
            EXPECT_EQ(s->bnd_x[i], std::atoi(b[2 + 2 * (size_t)i].c_str())) << i;
            EXPECT_EQ(s->bnd_y[i], std::atoi(b[3 + 2 * (size_t)i].c_str())) << i;
        }
    }
    EXPECT_GT(measured, 3);
    EXPECT_EQ(status_line(), zo_msg(ZO_MSG_SPOTS_QUANTIFIED));
}

// The pixels cannot be read (the image file went away): the command ends
// with nothing measured, the outline switch and the changed mark as they
// were, the status line empty and the busy pointer off.
TEST_F(SpotQuantifyCommand, UnreadablePixelsChangeNothing) {
    fill();
    ASSERT_EQ(info->img_cache, nullptr);
    std::filesystem::rename(image, image + ".gone");
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    std::filesystem::rename(image + ".gone", image);
    EXPECT_EQ(info->img_cache, nullptr);
    EXPECT_EQ(info->show_spot_bounds, 0);
    EXPECT_EQ(info->img_edited, 0);
    EXPECT_EQ(info->busy, 0);
    EXPECT_EQ(zo_status_in_use(), 0);
    for (const auto& [number, s] : spots) {
        EXPECT_EQ(s->flags & SPOT_STATE_MASK, 0u) << number;
        EXPECT_EQ(s->ii, 0) << number;
    }
}

} // namespace
