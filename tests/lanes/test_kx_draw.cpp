// Lines and texts drawn on a chart's port in widget pixels, texts measured
// in the port's font, and a text widget saved to a file the user picks:
// the picker's request, replacing only with the user's yes, and a write
// that cannot happen leaving everything as it was.

#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "lanes/kx_draw.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct KxDraw : ::testing::Test {
    TempDir dir;
    ND_WIDGET win = nullptr;
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    }
    void TearDown() override {
        if (win) ndvgm_window_destroy(win);
        EXPECT_EQ(ndtest_pending(), 0);
        ndres_close();
    }
    ND_WIDGET open(const char* module, int child) {
        win = ndvgm_load_window(module, (std::string(module) + "_win").c_str());
        EXPECT_TRUE(win);
        WIN_Init(win);
        ndvgm_window_show(win);
        return ndres_child(win, child);
    }
    std::string text_of(int n, const char* arg) {
        char buf[2048];
        std::snprintf(buf, sizeof buf, ndres_string("ui_msg", "StrL1", n), arg);
        return buf;
    }
};

TEST_F(KxDraw, LinesAndTextsInWidgetPixels) {
    ND_WIDGET chart = open("ln_prf", 1);
    int16_t w1, h1, w2, h2, w0, h0;
    kx_draw_text_size(chart, "8", &w1, &h1);
    kx_draw_text_size(chart, "888888", &w2, &h2);
    kx_draw_text_size(chart, "", &w0, &h0);
    EXPECT_GT(w1, 0);
    EXPECT_GT(h1, 0);
    EXPECT_GT(w2, 4 * w1);
    EXPECT_EQ(h2, h1);
    EXPECT_EQ(w0, 0);

    ASSERT_EQ(ndvgm_draw_begin(chart, nullptr), 1);
    ndvgm_port_set_colors(chart, 0xFF0000, ND_COLOR_NONE);
    kx_draw_line(chart, 20, 30, 120, 30);
    kx_draw_text(chart, 200, 50, 17, "888888");
    ndvgm_draw_end(chart);
    EXPECT_EQ(ndvgm_port_pixel(chart, 20, 30), 0xFF0000u);
    EXPECT_EQ(ndvgm_port_pixel(chart, 70, 30), 0xFF0000u);
    EXPECT_NE(ndvgm_port_pixel(chart, 70, 31), 0xFF0000u);
    int inside = 0, outside = 0;
    for (int y = 40; y < 50 + h2 + 10; y++)
        for (int x = 190; x < 200 + w2 + 10; x++) {
            bool in = x >= 200 && x < 200 + w2 && y >= 50 && y < 50 + h2;
            bool ink = ndvgm_port_pixel(chart, x, y) != 0xFFFFFFu &&
                       ndvgm_port_pixel(chart, x, y) != ND_COLOR_NONE;
            (in ? inside : outside) += ink;
        }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0); // the text lies in the rectangle it was measured to
}

TEST_F(KxDraw, SaveTextAsksAndReplacesWhole) {
    ND_WIDGET text = open("ui_rep", 1);
    ndtkit_text_set(text, "line 1\nline 2\n");
    std::string path = dir.file("report.txt");
    ndtest_answer_files({path});
    EXPECT_EQ(kx_save_text(text, dir.path().c_str()), 1);
    EXPECT_EQ(read_file(path), "line 1\nline 2\n");
    ASSERT_EQ(ndtest_pickers().size(), 1u);
    const NdShownPicker& p = ndtest_pickers()[0];
    EXPECT_EQ(p.title, "File...");
    EXPECT_EQ(p.name, "denstmty.txt");
    EXPECT_EQ(p.filter, "TXT Files (*.txt)");
    EXPECT_EQ(p.default_suffix, ".txt");
    EXPECT_EQ(p.must_exist, 0);

    // an existing file: No keeps it, Yes replaces it
    ndtkit_text_set(text, "new");
    ndtest_clear_alerts();
    ndtest_answer_files({path});
    ndtest_answer_alert(MH_NO);
    EXPECT_EQ(kx_save_text(text, nullptr), 0);
    EXPECT_EQ(read_file(path), "line 1\nline 2\n");
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, text_of(UI_MSG_REPLACE_FILE, path.c_str()));
    ndtest_answer_files({path});
    ndtest_answer_alert(MH_YES);
    EXPECT_EQ(kx_save_text(text, nullptr), 1);
    EXPECT_EQ(read_file(path), "new");

    // cancelled: nothing
    ndtest_answer_files({});
    EXPECT_EQ(kx_save_text(text, nullptr), 0);
    EXPECT_EQ(read_file(path), "new");
}

TEST_F(KxDraw, SaveTextFailuresWriteNothing) {
    ND_WIDGET text = open("ui_rep", 1);
    ndtkit_text_set(text, "report");
    // a folder that does not exist: the write fails, text 243
    std::string path = dir.file("missing/report.txt");
    ndtest_clear_alerts();
    ndtest_answer_files({path});
    ndtest_answer_alert(1);
    EXPECT_EQ(kx_save_text(text, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, ndres_string("ui_msg", "StrL1", UI_MSG_IMAGE_WRITE_FAILED));

    // the text cannot be copied out: text 1, no picker
    ndtest_clear_alerts();
    size_t pickers = ndtest_pickers().size();
    ndtest_answer_alert(1);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(kx_save_text(text, nullptr), 0);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(ndtest_pickers().size(), pickers);
    ASSERT_GE(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts().back().text, ndres_string("ui_msg", "StrL1", UI_MSG_NO_MEMORY));
}

} // namespace
