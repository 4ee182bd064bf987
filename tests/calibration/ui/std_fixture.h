// std_fixture.h - what the standards panels' tests share: the program's
// resource file, a fresh information record, standard set files in a
// temporary folder, and a recorder of what the panels hand to the Tesk
// engine (each hand-over as its step text, a cancel as "cancel").
#pragma once

#include "calibration/std_list.h"
#include "calibration/ui/std_asgn.h"
#include "core/info/zo_init.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// What the panels handed to the Tesk engine, in order.
inline std::vector<std::string> g_tesk;
// A step a test runs when a panel hands on (the next step of a run).
inline std::function<void()> g_next_step;

inline void record_dispatch(const char* last_op) {
    g_tesk.push_back(last_op ? last_op : "");
    if (g_next_step) g_next_step();
}
inline void record_cancel() {
    g_tesk.push_back("cancel");
}

class StdPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        ASSERT_EQ(zo_info_init(info), 1);
        g_tesk.clear();
        g_next_step = nullptr;
        zo_std_set_tesk(record_dispatch, record_cancel);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        g_next_step = nullptr;
        zo_close_all_panels();
        zo_std_set_tesk(nullptr, nullptr);
        EXPECT_EQ(ndtest_pending(), 0);
    }

    // set_file: a standard set file of the given lines; its path.
    std::string set_file(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        write_file(dir.file(name), text);
        return dir.file(name);
    }
    // remember: the path the record keeps for a panel's next opening.
    static void remember(char* field, const std::string& path) {
        std::strncpy(field, path.c_str(), ZO_FILE_SIZE - 1);
        field[ZO_FILE_SIZE - 1] = 0;
    }
    // text: the text of a label, button or toggle.
    static std::string text(ND_WIDGET w) {
        char out[256];
        ndtkit_widget_text(w, out, sizeof out);
        return out;
    }
    // marker: a standard at (x, y) of value in lane.
    static MARKER marker(double x, double y, double value, int lane, uint32_t flags) {
        MARKER m{};
        m.x = x;
        m.y = y;
        m.value = value;
        m.lane_num = lane;
        m.flags = flags;
        m.ix = (int)x;
        m.iy = (int)y;
        return m;
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
};
