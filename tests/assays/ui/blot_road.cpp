// A dot blot quantified by hand in the main window through the test driver,
// on the blots of data/make_blots.py (3 x 4 Gaussian dots of known volume
// on a sloped background, and the same blot turned by 4 degrees): Define,
// three clicks at the grid's corners; a cell named, row B the
// normalisation, a cell deleted, two standards through the standards
// panel; the text, table and CSV reports, the CSV and its XML twin read
// back by blot_road_check.py against blot_oracle.py and the drawn volumes;
// a manual background rectangle; saved and reopened, everything comes back.
// A new resolution given to a quantified blot: the report's volumes and
// normalised volumes are those of the blot quantified anew at it.

#include "tests/assays/ui/blot_window.h"
#include "calibration/std_list.h"
#include "core/zo_msg.h"
#include "tests/mainwin/ui/resolution_steps.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace blot_fixture;

namespace {

struct CORNERS {
    int v[6]; // upper-left, upper-right, lower-right as x, y
};

CORNERS corners_of(const std::string& name) {
    CORNERS c{};
    const std::vector<double> v = truth(name, "corners");
    for (size_t i = 0; i < 6 && i < v.size(); i++)
        c.v[i] = (int)v[i];
    return c;
}

class BlotRoad : public BlotWindow {
  public:
    // centre: the image point in the middle of cell index.
    ND_POINT centre(int index) const {
        int c[8];
        bl_get_coords(info->blot_hdr, info->blot_grid, index, &c[0], &c[1], &c[2], &c[3], &c[4],
                      &c[5], &c[6], &c[7]);
        return {(c[0] + c[2] + c[4] + c[6]) / 4, (c[1] + c[3] + c[5] + c[7]) / 4};
    }
    void click_cell(int index, bool shift = false) {
        const ND_POINT p = centre(index);
        click(p.x, p.y, 1, shift);
    }
    void define_grid(const CORNERS& k, bool manual = false) {
        define("3", "4", manual);
        click(k.v[0], k.v[1]);
        click(k.v[2], k.v[3]);
        click(k.v[4], k.v[5]);
    }
    // oracle_lines: blot_oracle.py on the grid as the header holds it,
    // written to a file; the file's path.
    std::string oracle_file(const std::string& name, const char* bg = "null") {
        const BLOT_HDR* h = info->blot_hdr;
        char spec[512];
        std::snprintf(spec, sizeof spec,
                      "{\"rows\":%d,\"cols\":%d,\"ul\":[%d,%d],\"ur\":[%d,%d],\"ll\":[%d,%d],"
                      "\"bg\":%s}",
                      h->num_rows, h->num_cols, h->uleft_x, h->uleft_y, h->uright_x, h->uright_y,
                      h->lleft_x, h->lleft_y, bg);
        std::string out;
        EXPECT_EQ(run(PYTHON + TESTS + "blot_oracle.py '" + folder() + "/" + name + ".json' '" +
                          spec + "'",
                      &out),
                  0);
        const std::string path = keep.file(name + ".oracle");
        write_file(path, out);
        return path;
    }
    // export_to: report 151 into dest (filter 1 CSV, 2 XML).
    void export_to(const std::string& dest, int filter) {
        ndtest_answer_files({dest}, filter);
        ndtest_menu(win, ZO_CMD_EXPORT_ALL);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    TempDir keep;
};

} // namespace

TEST_F(BlotRoad, DotBlotQuantified) {
    open_blot("dots16");
    const CORNERS k = corners_of("dots16");
    define_grid(k);
    ASSERT_NE(info->blot_grid, nullptr);
    ASSERT_EQ(info->zo_state, SELECTING);
    EXPECT_EQ(std::string(ndres_string("zo_msg", "StrL1", 59)).empty(), false);

    // a name for cell 0
    click_cell(0);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "Alpha");
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_NAME);
    EXPECT_STREQ(info->blot_grid[0].name, "Alpha");
    // row B the normalisation, cell 10 deleted
    click_cell(5);
    ndtest_menu(win, ZO_CMD_NORM_ROW);
    EXPECT_EQ(info->blot_hdr->norm_row_idx, 5);
    click_cell(10);
    ndtest_menu(win, ZO_CMD_DELETE);
    EXPECT_TRUE(info->blot_grid[10].flags & CELL_DELETED);
    // two standards, accepted with OK
    ndtest_menu(win, ZO_CMD_SEL_STANDARDS);
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_EQ(info->zo_state, ASSIGN_STDS);
    value("1");
    click_cell(1);
    value("2");
    click_cell(2);
    ND_WIDGET panel = ndtest_find_window("std_blt", "std_blt_win");
    ASSERT_NE(panel, nullptr);
    ndtest_press_child(panel, 4);
    ASSERT_NE(info->blot_cstdp[0], nullptr);
    EXPECT_EQ(info->blot_cstdp[0]->num_points, 2);
    EXPECT_TRUE(info->blot_grid[1].flags & CELL_STANDARD);
    EXPECT_TRUE(info->blot_grid[2].flags & CELL_STANDARD);
    ndtest_menu(win, ZO_CMD_SEL_OBJECTS);

    // the text report: four value lines per row
    ndtest_menu(win, ZO_CMD_TEXT_REPORT);
    ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win");
    ASSERT_NE(rep, nullptr);
    const std::string text = ndtest_text_area(ndres_child(rep, 1));
    EXPECT_NE(text.find("Normalized to Row B"), std::string::npos);
    for (const char* row : {"\n   A  ", "\n   B  ", "\n   C  "})
        EXPECT_NE(text.find(row), std::string::npos) << row;
    // the table report in the spreadsheet: a title row and 12 cells
    ndtest_menu(win, ZO_CMD_TABLE_REPORT);
    ND_WIDGET sheet = ndtest_find_window("ui_ssht", "ui_ssht_win");
    ASSERT_NE(sheet, nullptr);
    long cols = 0, rows = 0;
    ndtkit_sheet_get_size(ndres_child(sheet, 1), &cols, &rows);
    EXPECT_GE(rows, 13);
    // the CSV export and its XML twin against the oracle and the drawing
    const std::string csv = keep.file("dots16.csv"), xml = keep.file("dots16.xml");
    export_to(csv, 1);
    export_to(xml, 2);
    std::string out;
    EXPECT_EQ(run(PYTHON + TESTS + "ui/blot_road_check.py '" + csv + "' '" + xml + "' '" +
                      oracle_file("dots16") + "' '" + folder() + "/dots16.json' 10 1",
                  &out),
              0)
        << out;
    EXPECT_EQ(out, "OK\n");

    // saved and reopened: grid, values, names and standards come back
    const double ii3 = info->blot_grid[3].ii;
    ndtest_menu(win, ZO_CMD_SAVE);
    EXPECT_EQ(info->img_edited, 0);
    std::string zo = path.substr(0, path.size() - 4) + ".zo";
    EXPECT_EQ(
        run(PYTHON + TARVEX_SOURCE_DIR "/tests/imagefiles/container_check.py '" + zo + "'", &out),
        0)
        << out;
    EXPECT_NE(out.find("block 44 blot 3x4 version 1"), std::string::npos) << out;
    ndtest_menu(win, ZO_CMD_CLOSE);
    ndtest_answer_files({path});
    ndtest_menu(win, ZO_CMD_OPEN);
    ASSERT_TRUE(info->define_grid_done);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_rows, 3);
    EXPECT_EQ(info->blot_grid[3].ii, ii3);
    EXPECT_STREQ(info->blot_grid[0].name, "Alpha");
    EXPECT_TRUE(info->blot_grid[10].flags & CELL_DELETED);
    EXPECT_EQ(info->blot_hdr->norm_row_idx, 5);
    ASSERT_NE(info->blot_cstdp, nullptr);
    ASSERT_NE(info->blot_cstdp[0], nullptr);
    EXPECT_EQ(info->blot_cstdp[0]->num_points, 2);
}

TEST_F(BlotRoad, ManualBackgroundIsTheRectanglesMean) {
    open_blot("dots16");
    const CORNERS k = corners_of("dots16");
    define_grid(k, true);
    ASSERT_EQ(info->zo_state, DEFINING_GRID_BG);
    ndtest_drag(area, {{40, 280}, {20, 270}, {10, 262}});
    ASSERT_NE(info->blot_grid, nullptr);
    std::ifstream oracle(oracle_file("dots16", "[40,280,10,262]"));
    double ii;
    int bg;
    for (int i = 0; i < 12 && oracle >> ii >> bg; i++) {
        EXPECT_EQ(info->blot_grid[i].back_dv, bg) << i;
        EXPECT_NEAR(info->blot_grid[i].ii, ii, 1e-9 * std::max(1.0, ii)) << i;
    }
}

TEST_F(BlotRoad, TurnedBlotGivesTheSameVolumes) {
    open_blot("dots16_rot");
    const CORNERS k = corners_of("dots16_rot");
    define_grid(k);
    ASSERT_NE(info->blot_grid, nullptr);
    const std::vector<double> drawn = truth("dots16_rot", "volumes");
    ASSERT_EQ(drawn.size(), 12u);
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(info->blot_grid[i].ii, drawn[i], 0.02 * drawn[i]) << i;
}

// value_lines: line (0 Volume .. 3 Normalized Vol.) of each row of the
// text table, its values cut from their 12-character columns after the
// 4-character row letter, blanks trimmed ("" for a deleted cell).
std::vector<std::vector<std::string>> value_lines(const std::string& text, int line) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        all.push_back(l);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i + 3 < all.size(); i++) {
        if (all[i].size() < 5 || all[i].compare(0, 3, "   ") != 0 || !std::isupper(all[i][3]))
            continue;
        const std::string& l = all[i + (size_t)line];
        std::vector<std::string> cells;
        for (size_t at = 4; at < l.size(); at += 12) {
            std::string v = l.substr(at, 12);
            v.erase(0, v.find_first_not_of(' '));
            cells.push_back(v);
        }
        rows.push_back(cells);
    }
    return rows;
}

// A blot quantified at 0.1 mm a pixel, a cell named, one deleted and one
// the normalisation, then given 508 dpi (0.05 mm): every volume and
// normalised volume of the report is that of the same grid defined and
// quantified anew at 508 dpi (and a quarter of the drawn dots' volumes),
// also once saved and reopened; the name and the deletion stay.
TEST_F(BlotRoad, ANewResolutionGivesTheVolumesOfANewQuantification) {
    open_blot("dots16");
    const CORNERS k = corners_of("dots16");
    auto edit = [&] {
        click_cell(0);
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), "Alpha");
            ndtest_press_child(w, 1);
        });
        ndtest_menu(win, ZO_CMD_NAME);
        click_cell(6);
        ndtest_menu(win, ZO_CMD_NORM_SELECTION);
        click_cell(10);
        ndtest_menu(win, ZO_CMD_DELETE);
        ASSERT_EQ(info->blot_hdr->sel_norm_idx, 6);
        ASSERT_TRUE(info->blot_grid[10].flags & CELL_DELETED);
    };
    define_grid(k);
    ASSERT_NE(info->blot_grid, nullptr);
    ASSERT_NO_FATAL_FAILURE(edit());
    const std::string before = text_report(win);

    // No to the question changes nothing
    give_resolution(win, MH_NO, nullptr);
    ASSERT_EQ(alerts_with(ZO_MSG_RESOLUTION_GRID), 1);
    EXPECT_EQ(report_from(text_report(win), "Normalized to"), report_from(before, "Normalized to"));

    give_resolution(win, MH_YES, "508");
    ASSERT_EQ(info->img_info->x_resolution, 50000);
    EXPECT_EQ(info->img_edited, 1);
    const std::string rescaled = report_from(text_report(win), "Normalized to");
    EXPECT_STREQ(info->blot_grid[0].name, "Alpha");
    EXPECT_TRUE(info->blot_grid[10].flags & CELL_DELETED);
    // the drawn dots at a quarter of the pixel's area
    const std::vector<double> drawn = truth("dots16", "volumes");
    ASSERT_EQ(drawn.size(), 12u);
    const auto volumes = value_lines(rescaled, 0);
    ASSERT_EQ(volumes.size(), 3u);
    for (int i = 0; i < 12; i++) {
        const double want = drawn[(size_t)i];
        ASSERT_EQ(volumes[(size_t)i / 4].size(), 4u);
        const std::string& got = volumes[(size_t)i / 4][(size_t)i % 4];
        if (i == 10) {
            EXPECT_EQ(got, ""); // deleted
            continue;
        }
        EXPECT_NEAR(std::atof(got.c_str()), want / 4, 0.02 * want / 4) << i;
    }

    // saved and reopened: the same report
    ndtest_menu(win, ZO_CMD_SAVE);
    ndtest_menu(win, ZO_CMD_CLOSE);
    ndtest_answer_files({path});
    ndtest_menu(win, ZO_CMD_OPEN);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(report_from(text_report(win), "Normalized to"), rescaled);

    // the same grid quantified anew at 508 dpi, edited alike
    ndtest_answer_alert(MH_YES); // the grid is defined anew
    define_grid(k);
    ASSERT_NE(info->blot_grid, nullptr);
    ASSERT_NO_FATAL_FAILURE(edit());
    const std::string fresh = report_from(text_report(win), "Normalized to");
    EXPECT_EQ(rescaled, fresh);
    EXPECT_EQ(value_lines(rescaled, 3), value_lines(fresh, 3));
    EXPECT_NE(rescaled, report_from(before, "Normalized to"));
}
