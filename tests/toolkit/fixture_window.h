// fixture_window.h - the tests' own fixture window ("tst_win" of the tests'
// resource file), shown, with its canvas (child 3) and scrolled area
// (child 6) at hand.
#pragma once

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

class FixtureWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        win = ndvgm_load_window("tst", "tst_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        ndvgm_window_show(win);
        canvas = ndres_child(win, 3);
        area = ndres_child(win, 6);
    }
    void TearDown() override { ndvgm_window_destroy(win); }
    ND_WIDGET win = nullptr, canvas = nullptr, area = nullptr;
};
