// The blot standards panel's OK: the cells assigned become active
// standards of the blot standards list, the list takes the curve of the
// entry chosen (Log or Linear), every cell's concentration follows from it,
// and the entry comes back at the next opening.

#include "tests/calibration/ui/std_fixture.h"

#include "calibration/std_int.h"
#include "calibration/std_sort.h"
#include "calibration/ui/std_blt.h"
#include "core/kx_mem.h"

#include <cmath>

namespace {

enum { BLT_CURVE = 3, BLT_OK = 4 };

class StdBlot : public StdPanels {
  protected:
    // grid: one row of cells with the volumes given.
    void grid(const std::vector<double>& volumes) {
        info->blot_hdr->num_rows = 1;
        info->blot_hdr->num_cols = (int)volumes.size();
        kx_free(info->blot_grid);
        info->blot_grid = (BLOT_CELL*)kx_alloc_msg((long)(volumes.size() * sizeof(BLOT_CELL)));
        for (size_t i = 0; i < volumes.size(); i++)
            info->blot_grid[i].ii = volumes[i];
    }
    // assign: a standard cell of volume ii and concentration value.
    void assign(double ii, double value) {
        MARKER m = marker(0, ii, value, 0, MARKER_ASSIGNED | MARKER_SELECTED);
        ASSERT_EQ(std_set_marker(info->assign_stds, &m), 1);
    }
};

TEST_F(StdBlot, OkMergesTheCellsAndComputesTheConcentrations) {
    struct Case {
        int entry, method;
        double middle; // the cell halfway between the two standards
    } cases[] = {
        {1, STD_LINEAR, 20.0},
        {0, STD_LOG, std::sqrt(10.0 * 30.0)}, // straight on the logarithm of the value
    };
    for (const Case& c : cases) {
        std_release_holder(&info->blot_cstdp);
        info->blot_cstdp = (STDLIST**)kx_alloc_msg(sizeof(STDLIST*));
        grid({1.0, 2.0, 3.0, 0.0001});
        assign(1.0, 10.0);
        assign(3.0, 30.0);
        info->img_edited = 0;
        zo_std_blot_asgn_activate(nullptr, 1);
        zo_set_state(ASSIGN_STDS);
        ND_WIDGET w = zo_std_blot_asgn_window();
        ndtest_choose(ndres_child(w, BLT_CURVE), c.entry);
        g_tesk.clear();
        ndtest_press_child(w, BLT_OK);

        STDLIST* list = info->blot_cstdp[0];
        ASSERT_NE(list, nullptr) << c.entry;
        EXPECT_EQ(list->int_method, c.method);
        ASSERT_EQ(list->num_points, 2);
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(list->markers[i].flags, MARKER_ACTIVE | MARKER_ASSIGNED) << i;
        const BLOT_CELL* cells = info->blot_grid;
        EXPECT_NEAR(cells[0].conc, 10.0, 1e-9) << c.entry;
        EXPECT_NEAR(cells[1].conc, c.middle, 1e-9) << c.entry;
        EXPECT_NEAR(cells[2].conc, 30.0, 1e-9) << c.entry;
        EXPECT_EQ(cells[3].conc, 0.0) << c.entry; // nothing measured
        EXPECT_EQ(info->assign_stds->num_points, 0);
        EXPECT_EQ(info->img_edited, 1);
        EXPECT_TRUE(ndtest_alerts().empty());
        EXPECT_EQ(zo_std_blot_asgn_window(), nullptr);
        EXPECT_EQ(zo_get_state(), SELECTING);
        EXPECT_EQ(g_tesk, std::vector<std::string>{"Blot Assign stds"});

        // the next opening shows the curve of this OK
        zo_std_blot_asgn_activate(nullptr, 0);
        EXPECT_EQ(ndtkit_option_get_index(ndres_child(zo_std_blot_asgn_window(), BLT_CURVE)),
                  c.entry);
        zo_std_blot_asgn_deactivate();
    }
}

} // namespace
