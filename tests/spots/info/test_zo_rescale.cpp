// A new pixel size given to the colonies of the plates of data/make_plates.py
// after they were found, filtered and edited by hand: every colony found
// has the area, fitted volume and area to pi R^2 ratio that a new find at
// that pixel size gives it, the area filter's limits stay and what passes
// them is what passes them after that new find; the colony added by hand
// keeps its pixels (its area follows the pixel's area), the one deleted
// by hand stays deleted. Colonies no filtering has marked stay unmarked.

#include "core/info/zo_init.h"
#include "lanes/sp_make.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_colony_find.h"
#include "spots/info/zo_filt.h"
#include "spots/info/zo_rescale.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "tests/spots/plate_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Measures {
    double area, ratio, volume;
    bool passes;
};

using ByCentre = std::map<std::pair<int, int>, Measures>;

bool dropped(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

class Rescale : public Plates {
  protected:
    void set_pixel(const int32_t p[4]) {
        info->img_info->x_resolution = p[0];
        info->img_info->x_scale = p[1];
        info->img_info->y_resolution = p[2];
        info->img_info->y_scale = p[3];
    }
    // filter_area: the area filter as the Filter panel's OK runs it, its
    // switch and limits kept in the plate.
    void filter_area(SPOT_REGION* plate, double min, double max) {
        plate->min_area = min;
        plate->max_area = max;
        plate->f |= FILT_REGION_USE_AREA;
        Filt_InitSpotBin(info, 0, 0);
        Filt_ApplyFilter(info, FILT_AREA, min, max, 0, 0, 0);
        Filt_SetFilteredFlag(info->colonies, 0, 0);
    }
    ByCentre measures() const {
        ByCentre m;
        for (const SPOT* s : bin_spots(info->colonies))
            if (!dropped(s))
                m[{s->x, s->y}] = {s->area, s->ii, s->ii2, !(s->flags2 & FILT_FILTERED)};
        return m;
    }
};

struct RescaleCase {
    const char* name;
    int x, y, radius, settings[4], gridded;
    int32_t after[4]; // the new pixel: x value, x exponent, y value, y exponent
    double least;     // the area minimum, as a share of the largest area at the new pixel
};

void PrintTo(const RescaleCase& c, std::ostream* os) {
    *os << c.name;
}

class ColoniesRescaled : public Rescale, public ::testing::WithParamInterface<RescaleCase> {};

TEST_P(ColoniesRescaled, AsANewFindAtTheNewPixelSizeGivesThem) {
    const RescaleCase& c = GetParam();
    open(c.name);
    const IMG_INFO before = *info->img_info;
    SPOT_REGION* plate = add_plate(c.x, c.y, c.radius);
    auto find = [&] {
        ASSERT_EQ(zo_colony_find(info, plate, c.settings[0], c.settings[1], c.settings[2],
                                 c.settings[3], c.gridded, 0),
                  0);
    };

    // a new find at the new pixel size, and the area filter with a minimum
    // that fewer of its colonies pass than at the old pixel size
    set_pixel(c.after);
    ASSERT_NO_FATAL_FAILURE(find());
    double largest = 0;
    for (const auto& [at, m] : measures())
        largest = std::max(largest, m.area);
    ASSERT_GE(measures().size(), 8u);
    const double min_area = c.least * largest, max_area = 100 * largest;
    filter_area(plate, min_area, max_area);
    const ByCentre fresh = measures();

    // found at the old pixel size, filtered with the same limits (every
    // colony passes there), one colony deleted and one added by hand
    const int32_t old_pixel[4] = {before.x_resolution, before.x_scale, before.y_resolution,
                                  before.y_scale};
    set_pixel(old_pixel);
    ASSERT_NO_FATAL_FAILURE(find());
    filter_area(plate, min_area, max_area);
    const ByCentre old = measures();
    EXPECT_GT(
        std::count_if(old.begin(), old.end(), [](const auto& e) { return e.second.passes; }),
        std::count_if(fresh.begin(), fresh.end(), [](const auto& e) { return e.second.passes; }));
    const std::pair<int, int> gone = fresh.rbegin()->first;
    SPOT* deleted = nullptr;
    ASSERT_EQ(spb_find_spot(info->colonies, &deleted, gone.first, gone.second, nullptr), SPB_DONE);
    deleted->flags2 |= FILT_SELECTED;
    ASSERT_EQ(zo_colony_remove_selected(info), 1);
    SPOT* added = zo_colony_add_at(info, c.x - 70, c.y + 70, plate);
    ASSERT_NE(added, nullptr);
    const double added_area = added->area;
    const int added_w = added->width, added_h = added->height;

    info->img_edited = 0;
    ASSERT_EQ(zo_set_pixel_size(info, c.after[0], c.after[1], c.after[2], c.after[3]), 0);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->img_info->x_resolution, c.after[0]);
    EXPECT_EQ(info->img_info->y_scale, c.after[3]);
    EXPECT_DOUBLE_EQ(plate->min_area, min_area); // the limits as typed
    EXPECT_DOUBLE_EQ(plate->max_area, max_area);

    double mmx, mmy, old_x, old_y;
    zo_object_scale(info->img_info, &mmx, &mmy);
    zo_object_scale(&before, &old_x, &old_y);
    const ByCentre now = measures();
    ASSERT_EQ(now.size(), fresh.size()); // one deleted, one added
    EXPECT_FALSE(now.count(gone));
    for (const auto& [at, m] : now) {
        SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
        if (at == std::make_pair(added->x, added->y)) {
            // its pixels as they were added
            EXPECT_EQ(added->width, added_w);
            EXPECT_EQ(added->height, added_h);
            EXPECT_NEAR(m.area, added_area * mmx * mmy / (old_x * old_y), 1e-12 * added_area);
            const double ellipse = M_PI * added_w / 2 * mmx * added_h / 2 * mmy;
            EXPECT_NEAR(m.ratio, m.area / ellipse, 1e-12);
            EXPECT_EQ(m.passes, m.area >= min_area && m.area <= max_area);
            continue;
        }
        ASSERT_TRUE(fresh.count(at));
        const Measures& f = fresh.at(at);
        EXPECT_NEAR(m.area, f.area, 1e-12 * f.area);
        EXPECT_NEAR(m.ratio, f.ratio, 1e-12);
        EXPECT_NEAR(m.volume, f.volume, 1e-12 * std::fabs(f.volume));
        EXPECT_EQ(m.passes, f.passes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, ColoniesRescaled,
    ::testing::Values(
        // 600 dpi both ways
        RescaleCase{"plate01", 130, 130, 100, {6, 40, 4, 6}, 0, {42333, -6, 42333, -6}, 0.5},
        // gridded and quantified, discs of one size; a pixel twice as high
        // as wide
        RescaleCase{"grid8", 160, 160, 145, {6, 5, 5, 6}, 1, {30, -3, 60, -3}, 1.5}),
    [](const auto& i) { return std::string(i.param.name); });

// Colonies found since the last filtering carry no filter mark: a new pixel
// size leaves every one of them passing, whatever switches the plate keeps.
TEST_F(Rescale, ColoniesNoFilteringMarkedStayUnfiltered) {
    open("plate01");
    SPOT_REGION* plate = add_plate(130, 130, 100);
    ASSERT_EQ(zo_colony_find(info, plate, 6, 40, 4, 6, 0, 0), 0);
    plate->f |= FILT_REGION_USE_AREA;
    plate->min_area = 1e9;
    plate->max_area = 2e9;
    ASSERT_EQ(zo_set_pixel_size(info, 42333, -6, 42333, -6), 0);
    int passing = 0;
    EXPECT_EQ(zo_colony_counts(info->colonies, &passing, nullptr), plate->num_spots);
    EXPECT_EQ(passing, plate->num_spots);
    EXPECT_EQ(Filt_ApplyRegionFilters(info, 0), -1);
    EXPECT_EQ(zo_set_pixel_size(nullptr, 1, -1, 1, -1), -1);
}

} // namespace
