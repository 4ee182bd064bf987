// The 2-D spots a lab takes away, end to end in the main window: the gel
// of data/make_gels2d.py opened, its region dragged and found and its
// spots quantified through their panels; the table report read from the
// spreadsheet's copy and the CSV export read by Python's csv
// (check_spot_export.py): one row per spot, the drawn spots within a pixel
// of their rows, the volumes of spots of one shape in the proportions they
// were drawn with; the status line then names the file written.

#include "mainwin/ui/zo_mainwin.h"
#include "reports/ui/ui_rep.h"
#include "tests/spots/ui/gel2d_fixture.h"

namespace {

enum { VIS_MIN_WIDTH = 6, VIS_SIZE = 10 };

class Gel2dReports : public Gel2dWindow {
  protected:
    // check: check_spot_export.py's verdict on a table of the install
    // folder, against the gel's truth, for the spots the record holds.
    std::string check(const std::string& table, const std::string& how) {
        const std::string out = install->file(table + ".check");
        std::system(("/usr/bin/python3 '" + SPOT_TESTS + "check_spot_export.py' '" +
                     install->file(table) + "' '" +
                     s_gels->file(std::string(GetParam()) + ".json") + "' " +
                     std::to_string(info->num_spots) + " " + how + " > '" + out + "' 2>&1")
                        .c_str());
        return read_file(out);
    }
};

TEST_P(Gel2dReports, TableAndExportHoldEverySpotWithItsVolume) {
    region({1, 1}, {W + 20, H + 20});
    find_in_region();
    // the find settings the gel was drawn for (its truth's), every spot
    // quantified
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtkit_slider_set_value(ndres_child(w, VIS_SIZE), 6);
        ndtkit_slider_set_value(ndres_child(w, VIS_INTENSITY), 20);
        ndtkit_slider_set_value(ndres_child(w, VIS_FILTER), 3);
        ndtkit_slider_set_value(ndres_child(w, VIS_MIN_WIDTH), 6);
        ndtest_press_child(w, VIS_APPLY);
        ndtkit_toggle_set(ndres_child(w, VIS_QUANTIFY), 1);
        ndtest_press_child(w, VIS_OK);
    });
    ndtest_menu(win, ZO_CMD_FIND);
    ASSERT_GT(info->num_spots, 10);

    ndtest_menu(win, ZO_CMD_TABLE_REPORT);
    ND_WIDGET report = ndtest_find_window("ui_ssht", "ui_ssht_win");
    ASSERT_NE(report, nullptr);
    ND_WIDGET sheet = ndres_child(report, 1);
    long cols = 0, rows = 0;
    ndtkit_sheet_get_size(sheet, &cols, &rows);
    EXPECT_EQ(rows, info->num_spots + 1); // the titles, then a row per spot
    ndtest_sheet_select(sheet, 1, 1, cols, rows);
    ndtest_key(sheet, NDKEY_CHAR, 'c', NDMOD_CTRL);
    write_file(install->file("table.txt"), ndtest_clipboard());
    EXPECT_EQ(check("table.txt", "tab"), "ok\n");
    ndtest_press_child(report, 2);

    ndtest_answer_files({install->file("spots.csv")});
    ndtest_menu(win, ZO_CMD_EXPORT_ALL);
    EXPECT_EQ(check("spots.csv", ""), "ok\n");
    char status[512];
    ndtkit_widget_text(zo_get_status_line(), status, sizeof status);
    EXPECT_EQ(std::string(status), "Report exported to " + install->file("spots.csv"));
}

INSTANTIATE_TEST_SUITE_P(Gels, Gel2dReports, ::testing::Values("plane8_lin"));

} // namespace
