// Colonies found on the synthetic plates of data/make_plates.py, headless:
// the record's plate found with zo_colony_find and every colony printed in
// the index's order as the independent reference (colony_reference.py
// find) prints its own run: the lines must be equal. Our lines are then
// checked against the plate's truth and a plain labelling (colony_reference
// truth): every colony counted, centres within a pixel, nothing on agar or
// rim, the overlapping pair split. Also the gridded plate's quantification
// (dropped colonies in no count, filtered out, areas against the truth's
// discs), equal colonies on uneven agar, a rack of plates found in turn,
// and the faults a find must not have: a failed detection called "no
// colonies", a find after the records were destroyed, hand-added colonies
// that the count does not follow, colonies without their area to pi R^2
// ratio until a filtering.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndres.h"
#include "reports/info/zo_rep_colony.h"
#include "reports/zo_rfmt.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_colony_find.h"
#include "spots/info/zo_filt.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"
#include "tests/spots/plate_fixture.h"
#include "tests/spots/colony_records.h"
#include "tests/spots/spot_image.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <map>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PlateCase {
    const char* name;
    int x, y, radius, settings[4], gridded;
};

class PlateFinds : public Plates, public ::testing::WithParamInterface<PlateCase> {};

// Each plate against the reference run exactly and against its truth.
TEST_P(PlateFinds, WhatTheReferenceAndTheTruthFind) {
    const PlateCase& c = GetParam();
    {
        open(c.name);
        SPOT_REGION* plate = add_plate(c.x, c.y, c.radius);
        ASSERT_EQ(zo_colony_find(info, plate, c.settings[0], c.settings[1], c.settings[2],
                                 c.settings[3], c.gridded, 0),
                  0);
        const std::vector<std::string> ours = lines(plate);
        EXPECT_EQ(ours, reference(c.name, 0));
        EXPECT_EQ(truth(c.name, ours, 0), "ok\n");
        // the plate, its header and the numbering after the find
        EXPECT_TRUE(plate->f & COL_PLATE_FIND_DONE);
        EXPECT_EQ(info->colony_hdr->nrec, plate->num_spots);
        EXPECT_EQ(plate->next_spot_num, plate->num_spots);
        EXPECT_EQ(plate->filter_width, c.settings[2]);
        int passing = -1, manual = -1;
        EXPECT_EQ(zo_colony_counts(info->colonies, &passing, &manual), plate->num_spots);
        EXPECT_EQ(passing, plate->num_spots);
        EXPECT_EQ(manual, 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Each, PlateFinds,
                         ::testing::Values(PlateCase{"uneven8", 180, 180, 157, {6, 40, 4, 6}, 0},
                                           PlateCase{"uneven16", 180, 180, 157, {6, 40, 4, 6}, 0},
                                           PlateCase{"grid8", 160, 160, 145, {6, 5, 5, 6}, 1},
                                           PlateCase{"plate01", 130, 130, 100, {6, 40, 4, 6}, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// The gridded quantification drops the faint and the holed colony: they
// stay in the index, filtered out, in no count; every kept colony's area
// lies between the truth's discs of r - 1 and r + 1.
TEST_F(Plates, GriddedColoniesDroppedAreInNoCountAndKeptOnesHaveTheirDiscsArea) {
    open("grid8");
    SPOT_REGION* plate = add_plate(160, 160, 145);
    ASSERT_EQ(zo_colony_find(info, plate, 6, 5, 5, 6, 1, 0), 0);
    double mmx = 0, mmy = 0;
    tq_mm_per_pixel(info->img_info, &mmx, &mmy);
    const double mm2 = mmx * mmy;
    auto disc = [](int r) {
        int n = 0;
        for (int y = -r; y <= r; y++)
            for (int x = -r; x <= r; x++)
                n += x * x + y * y <= r * r;
        return n;
    };
    int dropped = 0, kept = 0;
    for (const SPOT* s : bin_spots(info->colonies)) {
        if ((s->flags & FILT_ADD_DEL) == FILT_DELETED) {
            dropped++;
            EXPECT_TRUE(s->flags2 & FILT_FILTERED) << s->x << " " << s->y;
            // the faint colony (row 2, column 3) and the holed one (5, 8)
            EXPECT_TRUE((std::abs(s->x - 115) <= 1 && s->y == 133) ||
                        (std::abs(s->x - 205) <= 1 && s->y == 187))
                << s->x << " " << s->y;
            continue;
        }
        kept++;
        const double pixels = s->area / mm2;
        EXPECT_GE(pixels, disc(3) - 0.5) << s->x << " " << s->y;
        EXPECT_LE(pixels, disc(5) + 0.5) << s->x << " " << s->y;
    }
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(kept, 94);
    EXPECT_EQ(plate->num_spots, 94);
    EXPECT_EQ(info->colony_hdr->nrec, 94);
    int passing = 0;
    EXPECT_EQ(zo_colony_counts(info->colonies, &passing, nullptr), 94);
    EXPECT_EQ(passing, 94);
    // a filtering starts again from every colony but the dropped ones
    Filt_InitSpotBin(info, 1, 0);
    for (const SPOT* s : bin_spots(info->colonies)) {
        if ((s->flags & FILT_ADD_DEL) == FILT_DELETED) {
            EXPECT_EQ(s->flags2 & (FILT_FILTERED | FILT_PASSES), FILT_FILTERED);
        }
    }
}

// Equal colonies on the low and the high side of uneven agar: net
// intensities within a few noise deviations plus one bin of the cell
// table, in 8 and 16 bits.
TEST_F(Plates, EqualColoniesOnUnevenAgarGetEqualNetIntensities) {
    for (const auto& [name, bin] : {std::pair{"uneven8", 1}, std::pair{"uneven16", 8}}) {
        SCOPED_TRACE(name);
        open(name);
        SPOT_REGION* plate = add_plate(180, 180, 157);
        ASSERT_EQ(zo_colony_find(info, plate, 6, 40, 4, 6, 0, 0), 0);
        const int scale = info->img_info->bytes == 2 ? 256 : 1;
        SPOT *low = nullptr, *high = nullptr;
        SPB_BIN* b = info->colonies;
        ASSERT_EQ(spb_find_spot(b, &low, 120, 60, nullptr), SPB_DONE);
        ASSERT_EQ(spb_find_spot(b, &high, 240, 140, nullptr), SPB_DONE);
        const double net_low = low->sig_dv - low->back_dv, net_high = high->sig_dv - high->back_dv;
        EXPECT_NEAR(net_low, 100.0 * scale, 6.0 * scale + bin);
        EXPECT_NEAR(net_low, net_high, 4.0 * scale + bin);
        TearDown();
        SetUp();
    }
}

// A rack of six plates found in turn: each plate its own count and
// find-done; the index holds the last plate's colonies only.
TEST_F(Plates, ARackFoundPlateByPlateKeepsEachPlatesCount) {
    open("rack8");
    const int centres[6][2] = {{70, 75}, {210, 80}, {350, 70}, {72, 225}, {212, 222}, {348, 228}};
    std::vector<SPOT_REGION*> plates;
    for (const auto& c : centres)
        plates.push_back(add_plate(c[0], c[1], 56));
    ASSERT_EQ(zo_colony_sort_regions(info), 1);
    for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        ASSERT_EQ(plates[k]->region_number, k + 1);
        ASSERT_EQ(zo_colony_find(info, plates[k], 6, 40, 4, 6, 0, 0), 0);
        if (k == 0 || k == 5) {
            EXPECT_EQ(lines(plates[k]), reference("rack8", k));
        }
    }
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(plates[k]->num_spots, 2 + k);
        EXPECT_TRUE(plates[k]->f & COL_PLATE_FIND_DONE);
    }
    EXPECT_EQ(zo_colony_counts(info->colonies, nullptr, nullptr), 7);
    EXPECT_EQ(colony_regions_find_done(info), 6);
}

// The mends of a find: a detection that fails is a failure, not "no
// colonies"; a find after the colony records were destroyed and made again
// has a header to count into; a colony added by hand is counted, numbered
// after the found ones, and a second one at its point refused.
TEST_F(Plates, FailuresAndHandAddedColonies) {
    open("plate01");
    SPOT_REGION* plate = add_plate(130, 130, 100);
    // a filter width outside 1..16 fails the detection
    EXPECT_EQ(zo_colony_find(info, plate, 6, 40, 20, 6, 0, 0), COL_FIND_FAILED);
    EXPECT_FALSE(plate->f & COL_PLATE_FIND_DONE);
    EXPECT_EQ(plate->num_spots, 0);
    EXPECT_EQ(plate->filter_width, 20); // the settings tried are kept

    // destroyed and made again, then found: nrec has somewhere to go
    zo_colony_destroy_all(info);
    EXPECT_EQ(info->colony_hdr, nullptr);
    zo_colony_reinit(info);
    EXPECT_EQ(zo_colony_region(info), nullptr);
    plate = add_plate(130, 130, 100);
    ASSERT_EQ(zo_colony_find(info, plate, 6, 40, 4, 6, 0, 0), 0);
    ASSERT_NE(info->colony_hdr, nullptr);
    const int found = plate->num_spots;
    EXPECT_EQ("count " + std::to_string(found), reference("plate01", 0).front());
    EXPECT_EQ(info->colony_hdr->nrec, found);

    // added by hand on bare agar: numbered after the found ones and counted
    info->img_edited = 0;
    SPOT* added = zo_colony_add_at(info, 60, 200, plate);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->number, found + 1);
    EXPECT_TRUE(added->flags & FILT_ADDED);
    EXPECT_EQ(plate->num_spots, found + 1);
    EXPECT_EQ(info->colony_hdr->nrec, found + 1);
    EXPECT_EQ(info->img_edited, 1);
    // a second one at the same point: refused, nothing counted, the number
    // used up all the same
    EXPECT_EQ(zo_colony_add_at(info, 60, 200, plate), nullptr);
    EXPECT_EQ(plate->num_spots, found + 1);
    EXPECT_EQ(plate->next_spot_num, found + 2);
    EXPECT_EQ(zo_colony_counts(info->colonies, nullptr, nullptr), found + 1);
}

// After a find, before any filtering, every colony (found or added by
// hand) carries its area to pi R^2 ratio, the value the filters'
// statistics give it; the colony report's "Area/piR**2" cells show it, not
// 0.000.
TEST_F(Plates, AFindGivesEveryColonyItsFillRatioAndTheReportShowsIt) {
    open("plate01");
    SPOT_REGION* plate = add_plate(130, 130, 100);
    ASSERT_EQ(zo_colony_find(info, plate, 6, 40, 4, 6, 0, 0), 0);
    ASSERT_NE(zo_colony_add_at(info, 60, 200, plate), nullptr);
    std::map<int, double> found;
    for (const SPOT* s : bin_spots(info->colonies)) {
        EXPECT_GT(s->ii, 0.0) << s->number;
        found[s->number] = s->ii;
    }
    ASSERT_GT(Filt_InitSpotBin(info, 0, 0), 0); // the statistics compute them again
    for (const SPOT* s : bin_spots(info->colonies))
        EXPECT_EQ(s->ii, found[s->number]) << s->number;

    zo_rep_format_reset();
    char* t = nullptr;
    char* x = nullptr;
    ASSERT_EQ(zo_report_colonies(dir->path().c_str(), &t, &x, info, 1, 1, 0, 1), 0);
    std::istringstream rows(read_file(t));
    std::remove(t);
    std::remove(x);
    kx_free(t);
    kx_free(x);
    size_t seen = 0;
    for (std::string row; std::getline(rows, row);) {
        if (row.empty() || !std::isdigit((unsigned char)row[0])) continue; // the titles
        std::vector<std::string> cells;
        std::istringstream in(row);
        for (std::string c; std::getline(in, c, ',');)
            cells.push_back(c);
        ASSERT_GE(cells.size(), 7u) << row;
        char want[32];
        std::snprintf(want, sizeof want, "%.3f", found[std::atoi(cells[0].c_str())]);
        EXPECT_EQ(cells[6], want) << row;
        seen++;
    }
    EXPECT_EQ(seen, found.size());
}

// By hand: a 40 x 40 8-bit plate with three 5 x 5 pyramids (peak 200 on
// agar 20): one inside the plate circle, one outside it, one too faint
// (peak 60 below the minimum intensity 40 % of 0..255, i.e. 102). With
// filter width 3 the inside pyramid filters to 2 x 200 - 2 x 20 = 360 at
// its peak, its centroid is its peak; one colony, numbered 1.
TEST(ColonyByHand, OnePyramidInsideThePlate) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    mh_set_suppress(1, 0);
    SpotImage img(40, 40, 1, 20);
    auto pyramid = [&](int cx, int cy, int peak) {
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++) {
                const int ring = std::max(std::abs(dx), std::abs(dy));
                img.at(cx + dx, cy + dy) = 20 + (peak - 20) * (3 - ring) / 3;
            }
    };
    pyramid(12, 12, 200); // inside
    pyramid(30, 30, 200); // outside the circle of radius 12 around (14, 14)
    pyramid(14, 22, 60);  // too faint
    img.at(0, 0) = 0;
    img.at(39, 39) = 255; // the value range 0..255
    TempDir dir;
    const std::string path = dir.file("hand.tvx");
    img.write(path);
    ZO_INFO* info = zo_get_info_ptr();
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    info->img_info = (IMG_INFO*)kx_alloc_msg((long)sizeof(IMG_INFO));
    *info->img_info = img.info();
    zo_colony_reinit(info);
    SPOT_REGION* plate = zo_colony_add_region(info);
    plate->x_loc = plate->y_loc = 14;
    plate->radius = 12;
    ASSERT_EQ(zo_colony_find(info, plate, 6, 40, 3, 6, 0, 0), 0);
    const std::vector<SPOT*> found = bin_spots(info->colonies);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->x, 12);
    EXPECT_EQ(found[0]->y, 12);
    EXPECT_EQ(found[0]->number, 1);
    EXPECT_EQ(found[0]->sig_dv, 200);
    EXPECT_TRUE(plate->f & COL_PLATE_FIND_DONE);
    EXPECT_EQ(plate->num_spots, 1);
    EXPECT_EQ(info->colony_hdr->nrec, 1);
    EXPECT_EQ(plate->next_spot_num, 1);
    free_colony_records(info);
    zo_free_background(&info->img_background);
    tdi_destroy(&info->img_cache);
    kx_free(info->img_info);
    info->img_info = nullptr;
    mh_set_suppress(0, 0);
}

} // namespace

namespace {

// Plate names read as numbers: digits only, within an int, else 0; names
// from 1000 on are destination wells.
TEST(ColonyNames, NumbersStartingPlateNamesAreReadChecked) {
    const struct {
        const char* name;
        int number, well;
    } rows[] = {
        {"1003", 1003, 1},
        {"12 agar", 12, 0},
        {"plate 7", 0, 0},
        {"", 0, 0},
        {"2147483647", INT_MAX, 1},
        {"2147483648", 0, 0},
        {"99999999999999999999", 0, 0},
        {"999", 999, 0},
        {"-5", -5, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(zo_colony_name_number(r.name), r.number) << r.name;
        EXPECT_EQ(zo_destwell_init(r.name), r.well) << r.name;
    }
    EXPECT_EQ(zo_colony_name_number(nullptr), 0);
    EXPECT_EQ(zo_destwell_init(nullptr), 0);
}

// A colony sampled outside the image gets signal 0 and reads nothing.
TEST(ColonySample, OutsideTheImageTheSignalIs0) {
    ZO_INFO* info = zo_get_info_ptr();
    SpotImage img(20, 10, 2, 700);
    TempDir dir;
    img.write(dir.file("s.tvx"));
    std::snprintf(info->img_path, sizeof info->img_path, "%s", dir.file("s.tvx").c_str());
    IMG_INFO header = img.info();
    info->img_info = &header;
    SPOT* s = sp_make_spot();
    for (auto [x, y, want] : {std::tuple{3, 4, 700}, {-1, 4, 0}, {20, 4, 0}, {3, 10, 0}}) {
        s->sig_dv = 5;
        zo_colony_sample_signal(info, x, y, s);
        EXPECT_EQ(s->sig_dv, want) << x << " " << y;
    }
    zo_colony_sample_signal(info, 3, 4, nullptr);
    sp_free_spot(s);
    tdi_destroy(&info->img_cache);
    info->img_info = nullptr;
}

} // namespace
