// Bands whose lane's pixels cannot be read are marked failed. On an 8-bit
// gel at 0.085 mm a pixel with two lanes 35 pixels wide, bands drawn 10
// rows high across the lane (a ridge of 187..199 on a ground of 30):
// the bands are found and measured, then the image file is cut short or
// removed. Quantify and the background's re-quantification then mark every
// band failed with its volume, area, outline and state kept, draw it so at
// once and say how many failed; the band report shows no volume for them. A re-find that
// quantifies there keeps its new bands' areas in mm^2, as drawn; a band
// added by a click is marked failed too, and a band that failed is not
// taken as the reference the others are normalised to.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/ui/zo_band_mouse.h"
#include "lanes/vy_quant.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "reports/info/zo_rep_band.h"
#include "reports/zo_rfmt.h"
#include "tests/lanes/lane_build.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 200, H = 200, HALF = 17;
constexpr double kPixelMm = 0.085; // write_image_in's pixel size

struct Drawn {
    int x;      // the lane's centre column
    int bottom; // the lane's last row
    std::vector<int> tops;
};
// lane 1 and lane 2, each band rows top..top + 9
const Drawn kLanes[] = {{60, 110, {40, 80}}, {140, 190, {40, 80, 150}}};
constexpr int kBandRows = 10;
// the drawn area of a band, mm^2
constexpr double kDrawnMm2 = kBandRows * (2 * HALF + 1) * kPixelMm * kPixelMm;

uint8_t pixel(int x, int y) {
    for (const Drawn& l : kLanes)
        if (std::abs(x - l.x) <= HALF)
            for (int top : l.tops)
                if (y >= top && y < top + kBandRows)
                    return (uint8_t)(200 - 3 * std::abs(2 * (y - top) - (kBandRows - 1)) / 2);
    return 30;
}

class UnreadLane : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        path = write_image_in(install->path(), "blocks", W, H, false, pixel);
        whole = read_file(path);
        info->analysis_mode = ZO_BANDS;
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        LANE* tail = info->lanes;
        for (int i = 0; i < 2; i++) {
            LANE* l =
                lane_build::lane({{kLanes[i].x, 10}, {kLanes[i].x, kLanes[i].bottom}}, HALF, HALF);
            l->bckgrnd_type = 1;
            lane_build::fill(l->base_ptrs, {{0, 30}});
            l->f |= LANE_SELECTED;
            l->lane_number = i + 1;
            std::snprintf(l->lane_name, sizeof l->lane_name, "%d", i + 1);
            tail->next_lane = l;
            tail = l;
            lanes[i] = l;
        }
        info->num_sel_lanes = 2;
        ASSERT_EQ(ln_load_data_values(path.c_str(), lanes, 2, 50), 1);
        // the bands found and measured
        zo_band_do_find(info, 5, 10, 0, 1);
        info->find_bands_done = 1;
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(bands_of(lanes[i]).size(), kLanes[i].tops.size());
        for (SPOT* b = info->bands->next; b; b = b->next)
            ASSERT_EQ(b->flags & SPOT_STATE_MASK, SPOT_STATE_FOUND);
        ASSERT_TRUE(ndtest_alerts().empty());
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        unload_unsaved();
        MainWindow::TearDown();
    }

    std::vector<SPOT*> bands_of(LANE* lane) const {
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(info->bands, &in_lane, lane, nullptr, nullptr);
        std::vector<SPOT*> v(in_lane, in_lane + (n > 0 ? n : 0));
        kx_free(in_lane);
        return v;
    }
    // cut: the image file ends after row 160, shorter than its header says
    void cut() const { write_file(path, whole.substr(0, 10 + (size_t)W * 160)); }
    void removed() const { std::filesystem::remove(path); }
    void restore() const { write_file(path, whole); }
    static std::string not_measured(int n) {
        char text[256];
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_BANDS_NOT_MEASURED), n);
        return text;
    }
    // shown: the image area's pixels as it shows them now
    static std::vector<ND_COLOR> shown() {
        std::vector<ND_COLOR> px;
        int w = 0, h = 0;
        EXPECT_EQ(ndtest_widget_pixels(zo_get_image_area(), &px, &w, &h), 1);
        return px;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
    // csv_rows: the band report's CSV rows (no title line, "|" between
    // cells, decimal points), split into cells
    std::vector<std::vector<std::string>> csv_rows() const {
        zo_set_report_format(1, 3, 0, 1);
        char* t = nullptr;
        char* x = nullptr;
        EXPECT_EQ(zo_report_bands(path.c_str(), &t, &x, info, 1, 0, 0), 0);
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(t ? read_file(t) : "");
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> cells;
            std::istringstream in(line);
            for (std::string c; std::getline(in, c, '|');)
                cells.push_back(c);
            rows.push_back(cells);
        }
        for (char* name : {t, x})
            if (name) std::remove(name);
        kx_free(t);
        kx_free(x);
        zo_set_report_format(0, 0, 0, 0);
        return rows;
    }

    ZO_INFO* info = nullptr;
    LANE* lanes[2] = {};
    std::string path, whole;
};

// What a band was before the command.
struct Kept {
    uint32_t flags;
    double ii, area;
    std::vector<int32_t> outline;
    explicit Kept(const SPOT* b)
        : flags(b->flags), ii(b->ii), area(b->area), outline(b->bnd_x, b->bnd_x + 36) {
        outline.insert(outline.end(), b->bnd_y, b->bnd_y + 36);
    }
};

TEST_F(UnreadLane, QuantifyAndRequantificationMarkTheUnreadLanesBandsFailed) {
    // the file cut short, or removed
    const struct {
        const char* name;
        bool cut;
    } files[] = {{"cut short", true}, {"removed", false}};
    const struct {
        const char* name;
        void (*run)(ZO_INFO*, ND_WIDGET);
    } commands[] = {
        {"Quantify of the selected lanes",
         [](ZO_INFO* i, ND_WIDGET w) {
             i->selection_mode = ZO_SEL_LANES;
             ndtest_menu(w, ZO_CMD_QUANTIFY);
         }},
        {"background re-quantification",
         [](ZO_INFO* i, ND_WIDGET) { zo_band_requant_lanes(i, i->lanes, i->bands); }},
    };
    for (const auto& file : files)
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", the image file " + file.name);
            // every band measured from the whole file
            restore();
            ndtest_clear_alerts();
            info->selection_mode = ZO_SEL_LANES;
            ndtest_menu(win, ZO_CMD_QUANTIFY);
            ASSERT_TRUE(alerts().empty());
            std::map<const SPOT*, Kept> before;
            for (SPOT* b = info->bands->next; b; b = b->next) {
                ASSERT_EQ(b->flags & SPOT_QT_FAILED, 0u);
                ASSERT_GT(b->ii, 0);
                before.emplace(b, Kept(b));
            }
            const std::vector<ND_COLOR> measured = shown();

            if (file.cut)
                cut();
            else
                removed();
            ndtest_answer_alert(MH_OK);
            command.run(info, win);
            EXPECT_EQ(alerts(), std::vector<std::string>{not_measured((int)before.size())});
            // drawn as failed: what the image area shows is a fresh painting
            const std::vector<ND_COLOR> after = shown();
            zo_inval_img("test");
            EXPECT_TRUE(after == shown()) << "the measured outlines are still shown";
            EXPECT_TRUE(after != measured) << "nothing drawn differs";
            for (auto& [b, k] : before) {
                SCOPED_TRACE("band at (" + std::to_string(b->x) + ", " + std::to_string(b->y) +
                             ")");
                const Kept now(b);
                EXPECT_EQ(now.flags, k.flags | SPOT_QT_FAILED);
                EXPECT_EQ(b->qt_status, QT_WINDOW_NOT_LOADED);
                EXPECT_EQ(now.ii, k.ii);
                EXPECT_EQ(now.area, k.area);
                EXPECT_EQ(now.outline, k.outline);
            }

            // the report shows neither their volumes nor their lanes'
            const auto rows = csv_rows();
            ASSERT_EQ(rows.size(), before.size());
            for (const auto& r : rows) {
                ASSERT_EQ(r.size(), 14u);
                SCOPED_TRACE("report row of lane " + r[0] + ", band " + r[2]);
                for (int cell : {1, 6, 7})
                    EXPECT_EQ(r[(size_t)cell], "\"*\"") << cell;
            }
        }
}

// expect_drawn_areas: every band of the record has the area of its drawn band
// in mm^2, within the rows the finder's bounds add or lose (2 of 10).
void expect_drawn_areas(const ZO_INFO* info) {
    for (SPOT* b = info->bands->next; b; b = b->next) {
        SCOPED_TRACE("band at (" + std::to_string(b->x) + ", " + std::to_string(b->y) + ")");
        EXPECT_NEAR(b->area, kDrawnMm2, 0.2 * kDrawnMm2);
    }
}

TEST_F(UnreadLane, ARefindThatQuantifiesKeepsItsNewBandsAreasInMm2) {
    // measured from the whole file (the areas of their outlines)
    expect_drawn_areas(info);
    // found again with the file cut short: none measured, the areas those
    // of the bands the finder gives, in mm^2 all the same
    cut();
    ndtest_answer_alert(MH_OK);
    zo_band_do_find(info, 5, 10, 0, 1);
    int n = 0;
    for (SPOT* b = info->bands->next; b; b = b->next, n++)
        EXPECT_EQ(b->flags & SPOT_STATE_MASK, (uint32_t)SPOT_QT_FAILED);
    EXPECT_EQ(n, (int)(kLanes[0].tops.size() + kLanes[1].tops.size()));
    EXPECT_EQ(alerts(), std::vector<std::string>{not_measured(n)});
    expect_drawn_areas(info);
}

TEST_F(UnreadLane, ABandAddedByAClickIsMarkedFailedToo) {
    removed();
    ndtest_answer_alert(MH_OK);
    SPOT* b = zo_band_add_quant(info, 120, lanes[1]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags & SPOT_STATE_MASK, (uint32_t)SPOT_QT_FAILED);
    EXPECT_EQ(b->qt_status, QT_WINDOW_NOT_LOADED);
    EXPECT_EQ(alerts(), std::vector<std::string>{not_measured(1)});
}

// Normalising to a band whose last quantification failed would make the
// volume it keeps from before every band's 100 %: refused with the reason,
// the normalisation as it was. Named with the quantity it holds, the band
// is taken: that quantity is the reference, not its volume.
TEST_F(UnreadLane, ABandThatFailedIsNoReferenceUnlessNamedWithItsQuantity) {
    // every band failed, then lane 1 measured again on the gel scanned
    // anew, its bands half as dark: lane 2 keeps volumes of the old scan
    SPOT* measured = bands_of(lanes[0])[0];
    SPOT* failed = bands_of(lanes[1])[0];
    const double old_volume = failed->ii;
    cut();
    ndtest_answer_alert(MH_OK);
    info->selection_mode = ZO_SEL_LANES;
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    std::string fainter = whole;
    for (size_t i = 12; i < fainter.size(); i++) // after the 12-byte header
        fainter[i] = (char)(30 + ((uint8_t)fainter[i] - 30) / 2);
    write_file(path, fainter);
    lanes[1]->f &= ~(uint32_t)LANE_SELECTED;
    info->num_sel_lanes = 1;
    ndtest_menu(win, ZO_CMD_QUANTIFY);
    ASSERT_EQ(measured->flags & SPOT_QT_FAILED, 0u);
    ASSERT_NE(failed->flags & SPOT_QT_FAILED, 0u);
    ASSERT_EQ(failed->ii, old_volume);
    ASSERT_LT(measured->ii, 0.8 * old_volume);
    ndtest_clear_alerts();
    info->selection_mode = ZO_SEL_OBJECTS;
    auto normalise_to = [&](SPOT* band) {
        for (SPOT* b = info->bands->next; b; b = b->next)
            b->flags2 &= ~(uint32_t)SPOT2_SELECTED;
        band->flags2 |= SPOT2_SELECTED;
        info->num_sel_bands = 1;
        ndtest_menu(win, ZO_CMD_NORM_SELECTION);
    };
    const std::string refused = zo_msg(ZO_MSG_NORM_BAND_FAILED);
    ASSERT_NE(refused.find("Quantify"), std::string::npos) << refused;

    const struct {
        const char* what;
        SPOT* before; // normalised to before, none: not normalised
        const char* name;
        double reference; // 0: refused, the one before kept
    } cases[] = {
        {"normalised before", measured, "", 0},
        {"not normalised before", nullptr, "", 0},
        {"named with its quantity", measured, "50 kDa", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        info->band_hdr->norm_band_ii = 0;
        if (c.before) normalise_to(c.before);
        const double before = info->band_hdr->norm_band_ii;
        ASSERT_EQ(before, c.before ? c.before->ii : 0.0);
        std::snprintf(failed->name, sizeof failed->name, "%s", c.name);
        info->img_edited = 0;
        if (!c.reference) ndtest_answer_alert(MH_OK);
        normalise_to(failed);
        if (c.reference) {
            EXPECT_TRUE(alerts().empty());
            EXPECT_EQ(info->band_hdr->norm_band_ii, c.reference);
            EXPECT_EQ(info->img_edited, 1);
        } else {
            EXPECT_EQ(alerts(), std::vector<std::string>{refused});
            EXPECT_EQ(info->band_hdr->norm_band_ii, before);
            EXPECT_EQ(info->img_edited, 0);
        }
        // lane 1's "% Norm. Vol." against the reference kept or taken
        const double ref = c.reference ? c.reference : before;
        const auto rows = csv_rows();
        const auto in_lane_1 = bands_of(lanes[0]);
        for (size_t i = 0; i < in_lane_1.size(); i++) {
            char want[64] = "\"\"";
            if (ref > 0) std::snprintf(want, sizeof want, "%.2f", 100 * in_lane_1[i]->ii / ref);
            EXPECT_EQ(rows.at(i).at(8), want) << "band " << i + 1;
        }
        ndtest_clear_alerts();
    }
}

} // namespace
