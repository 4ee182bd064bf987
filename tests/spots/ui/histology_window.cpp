// A section measured in the main window: Histology Metrics (1530) on an
// opened section of data/make_sections.py, the panel answered with the
// cut-off 100; the histogram window shows the reference's counts, areas
// and white share in its title and the reference's histogram, binned by
// the histogram window's own rule, in its chart; the image carries the red
// row outline and the blue column outline through the reference's edges.

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "display/hist_bins.h"
#include "display/ui_illus.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/spots/section_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace sf = section_fixture;

namespace {

// Runs one measurement from file to result: the reference figures are computed first, the section
// is opened and measured through menu commands with queued answers, and then the histogram window
// and the image's outlines are compared with the reference. The fixture's outline reads a polygon
// off the open image, while want_outline builds the expected one from the reference's edge arrays
// in the same point order, so same can compare them point by point. Teardown removes the windows
// and the image that the command leaves behind.
class HistologyWindow : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_2D);
        info = zo_get_info_ptr();
    }
    void TearDown() override {
        zo_close_all_panels();
        // Each pass destroys the window just found, so the loop ends when the search finds none.
        while (ND_WIDGET h = ndtest_find_window("ui_hist", "ui_hist_win"))
            ndvgm_window_destroy(h);
        if (info && info->img_ptr && info->img_ptr->icon) {
            // Clearing the edited mark first lets the image be unloaded without its changes
            // counting as unsaved.
            info->img_edited = 0;
            zo_unload_image();
        }
        MainWindow::TearDown();
    }
    // outline: the points of the image's histology polygon of colour.
    std::vector<ND_POINT> outline(int color) const {
        std::vector<ND_POINT> p;
        const CM_OBJ* head = info->img_ptr->cm_obj_list_head;
        // The list's head carries no object of its own, so the walk starts at the one after it.
        for (const CM_OBJ* o = head ? head->next : nullptr; o; o = o->next) {
            if (o->type != COMM_POLY_HISTO || o->color != color) continue;
            const auto* poly = (const CM_POLY*)o->shape;
            // Replaces earlier points, so with several matches the last polygon counts; with none
            // the result stays empty.
            p.assign(poly->points, poly->points + poly->count);
        }
        return p;
    }
    ZO_INFO* info = nullptr;
};

// want_outline: the polygon through the reference's final edges.
std::vector<ND_POINT> want_outline(const sf::REFERENCE& ref, bool rows) {
    const std::vector<long>& near_edges = ref.arrays.at(rows ? "12 row_beg" : "12 col_beg");
    const std::vector<long>& far_edges = ref.arrays.at(rows ? "12 row_end" : "12 col_end");
    std::vector<ND_POINT> p;
    // An edge of -1 means the row or column has none and adds no point. For rows the edge is x and
    // the index y; for columns they swap.
    auto add = [&](size_t j, long e) {
        if (e != -1)
            p.push_back(rows ? ND_POINT{(int32_t)e, (int32_t)j} : ND_POINT{(int32_t)j, (int32_t)e});
    };
    for (size_t j = 0; j < near_edges.size(); j++)
        add(j, near_edges[j]);
    // Going back along the far edges closes the shape without crossing it. Row begins 5, -1, 7 and
    // ends 9, -1, 8 give (5,0), (7,2), (8,2), (9,0).
    for (size_t j = far_edges.size(); j-- > 0;)
        add(j, far_edges[j]);
    return p;
}

bool same(const std::vector<ND_POINT>& a, const std::vector<ND_POINT>& b) {
    // Equal sizes are settled first, since the loop indexes b by a's length.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

TEST_F(HistologyWindow, ASectionShowsTheReferenceFiguresAndOutlines) {
    const std::string path = sf::image("sect8");
    ASSERT_FALSE(path.empty()) << "make_sections.py failed";
    // The cut-off 100 here must match the one typed into the panel and the one passed to the bins
    // and title below.
    const sf::REFERENCE ref = sf::reference("sect8", 100);
    ASSERT_TRUE(ref.ok) << "histology_reference.py failed";

    ndtest_answer_files({path});
    ndtest_menu(win, ZO_CMD_OPEN);
    ASSERT_NE(info->img_ptr->icon, nullptr);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 3), "100");
        ndtest_key(ndres_child(w, 3), NDKEY_ENTER);
        ndtest_press_child(w, 4);
    });
    ndtest_menu(win, ZO_CMD_HISTOLOGY);
    // Nothing pending shows that both the file answer and the panel answer were used.
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_EQ(info->iHM_RedCutoff, 100);

    ND_WIDGET hist = ndtest_find_window("ui_hist", "ui_hist_win");
    ASSERT_NE(hist, nullptr);
    ND_WIDGET chart = ndres_child(hist, 1);
    uint32_t levels[256];
    for (int i = 0; i < 256; i++)
        levels[i] = (uint32_t)ref.hist[(size_t)i];
    UI_HIST_LEVELS bins{};
    ASSERT_EQ(ui_hist_levels_bins(levels, 100, &bins), 0);
    char want[320];
    ui_hist_levels_title(want, sizeof want, ref.total, ref.area, ref.white, ref.white_area, 100,
                         bins.width);
    char title[320] = "";
    ndtkit_chart_get_title(chart, title, sizeof title);
    EXPECT_STREQ(title, want);
    // the figures themselves, in the title's words
    char share[32];
    // Built without the title helper, so a mistake shared by both titles would still show. White
    // 250 of total 1000 gives "(25.0% of Total)".
    std::snprintf(share, sizeof share, "(%.1f%% of Total)", 100.0 * ref.white / ref.total);
    EXPECT_NE(std::string(title).find("Total cell pixels " + std::to_string(ref.total)),
              std::string::npos);
    EXPECT_NE(std::string(title).find(share), std::string::npos) << title;
    // The count has to match before the memory comparison, which reads bins.count pairs of two
    // 4-byte integers, 8 bytes each, from the chart.
    ASSERT_EQ(ndtkit_chart_get_point_count(chart), bins.count);
    ASSERT_EQ(ndtkit_chart_get_series_count(chart), 2);
    const auto* pairs = (const int32_t*)ndtkit_chart_get_values(chart);
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(std::memcmp(pairs, bins.pairs, (size_t)bins.count * 8), 0);

    EXPECT_TRUE(same(outline(0), want_outline(ref, true)));
    EXPECT_TRUE(same(outline(3), want_outline(ref, false)));
    // Mantissa and power of ten: 653595 with scale -9 is 0.000653595.
    EXPECT_EQ(info->img_info->x_resolution, 653595);
    EXPECT_EQ(info->img_info->x_scale, -9);
}

} // namespace
