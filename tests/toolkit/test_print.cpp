// Printing a widget to a PostScript file, and what a failed print leaves.

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"
#include "tests/toolkit/fixture_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class Print : public FixtureWindow {
  protected:
    void SetUp() override {
        FixtureWindow::SetUp();
        ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
        ndvgm_port_set_colors(canvas, ndvgm_color_red(), ND_COLOR_NONE);
        ND_RECT r{10, 10, 60, 40};
        ndvgm_fill_rect(canvas, &r);
        ndvgm_draw_end(canvas);
    }

    // prints the widget to path through the dialog; returns the job's result
    int print_to(ND_WIDGET w, const std::string& path, const ND_PRINT_SETTINGS* page) {
        ND_PRINT_DOC doc = ndvgm_print_doc_new();
        if (page) ndvgm_print_doc_set_page(doc, page);
        ndvgm_print_doc_add_widget(doc, w);
        ND_PRINT_JOB job = ndvgm_print_job_new(doc);
        ndtest_answer_print(1, ND_DEST_FILE);
        EXPECT_EQ(ndvgm_print_dialog(job), 1);
        ND_PRINT_DEST dest;
        ndvgm_print_job_get_dest(job, &dest);
        EXPECT_EQ(dest.kind, ND_DEST_FILE);
        std::strncpy(dest.path, path.c_str(), sizeof dest.path - 1);
        ndvgm_print_job_set_dest(job, &dest);
        int r = ndvgm_print_job_run(job);
        ndvgm_print_job_free(job);
        ndvgm_print_doc_free(doc);
        return r;
    }
};

TEST_F(Print, ToAFileGivesPostScriptThatGhostscriptRenders) {
    TempDir dir;
    std::string ps = dir.file("lanes.ps");
    write_file(ps, "old");
    ND_PRINT_SETTINGS photo;
    ndvgm_print_get_defaults(&photo);
    photo.paper_type = 0;
    photo.page_w = 288;
    photo.page_h = 432;
    double m[4] = {18, 18, -108, 18}; // a negative margin: drawn from outside the page
    std::memcpy(photo.margin, m, sizeof m);
    ASSERT_EQ(print_to(canvas, ps, &photo), 0);
    std::string bytes = read_file(ps);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.compare(0, 4, "%!PS"), 0);
    std::string cmd =
        "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + ps + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(Print, AFailedPrintLeavesTheFileAndCancelPrintsNothing) {
    TempDir dir;
    std::string ps = dir.file("keep.ps");
    write_file(ps, "old");
    EXPECT_EQ(print_to(nullptr, ps, nullptr), -1); // nothing to print
    EXPECT_EQ(read_file(ps), "old");

    ND_PRINT_SETTINGS before;
    ndvgm_print_get_defaults(&before);
    ND_PRINT_DOC doc = ndvgm_print_doc_new();
    ND_PRINT_JOB job = ndvgm_print_job_new(doc);
    ndtest_answer_print(0, ND_DEST_PRINTER);
    EXPECT_EQ(ndvgm_print_dialog(job), 0);
    ndvgm_print_job_free(job);
    ndvgm_print_doc_free(doc);
    ND_PRINT_SETTINGS after;
    ndvgm_print_get_defaults(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

} // namespace
