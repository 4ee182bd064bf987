// The record's spots measured as a whole, without a window: the cell table
// made once and reused for the 2-D spots' backgrounds (with its status
// texts and the busy pointer), nothing changed when the image cannot be
// read, a colony's background from the table, and the ranges of the
// measures with and without the selection.

#include "spots/info/zo_spot_meas.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_msg.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndres.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "tests/spots/spot_image.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_texts; // the status texts shown, "" for a clear
std::vector<int> g_busy;          // the busy pointer shown (1) and taken away (0)

void status_hook(const char* text) {
    g_texts.push_back(text ? text : "");
}
void busy_hook(int busy) {
    g_busy.push_back(busy);
}

// Record: the one record over an image of two cell levels (left 40, right
// 100) with three 2-D spots, the hooks installed.
struct Record {
    TempDir dir;
    ZO_INFO* info = zo_get_info_ptr();

    explicit Record(bool readable = true) {
        test_app();
        EXPECT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        SpotImage img(160, 80, 1, 40);
        img.fill(80, 0, 159, 79, 100);
        const std::string path = dir.file("gel.tvx");
        if (readable) img.write(path);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        info->img_info = (IMG_INFO*)kx_alloc_msg((long)sizeof(IMG_INFO));
        *info->img_info = img.info();
        spb_bin_create(&info->spot_bin, 160, 80);
        for (int x : {5, 79, 150}) {
            SPOT* s = sp_make_spot();
            s->x = x;
            s->y = 40;
            s->back_dv = 7;
            spb_add_spot(info->spot_bin, s);
        }
        zo_set_status_hook(status_hook);
        zo_set_busy_pointer(busy_hook);
        g_texts.clear();
        g_busy.clear();
    }
    ~Record() {
        zo_set_status_hook(nullptr);
        zo_set_busy_pointer(nullptr);
        spb_bin_destroy(&info->spot_bin);
        zo_free_background(&info->img_background);
        tdi_destroy(&info->img_cache);
        kx_free(info->img_info);
        info->img_info = nullptr;
    }
    std::vector<int> backs() const {
        std::vector<int> v;
        for (const SPOT* s : bin_spots(info->spot_bin))
            v.push_back(s->back_dv);
        return v;
    }
};

} // namespace

// The first background makes the cache and the table (texts 144 and 21,
// then a clear) with the busy pointer; a second reuses the table as it is.
TEST(SpotBackground, MadeOnceAndReused) {
    Record r;
    zo_spot_background(r.info);
    ASSERT_NE(r.info->img_background, nullptr);
    ASSERT_NE(r.info->img_cache, nullptr);
    EXPECT_EQ(g_texts, (std::vector<std::string>{zo_msg(ZO_MSG_READING_IMAGE),
                                                 zo_msg(ZO_MSG_FINDING_BACKGROUND), ""}));
    EXPECT_FALSE(g_texts[0].empty());
    EXPECT_FALSE(g_texts[1].empty());
    EXPECT_EQ(g_busy, (std::vector<int>{1, 0}));
    EXPECT_EQ(r.info->busy, 0);
    // cells of 20 columns: the spot at 79 lies between the centres at 70
    // (40) and 90 (100), halfway less a pixel
    EXPECT_EQ(r.backs(), (std::vector<int>{40, 67, 100}));

    const BKGD_TABLE* table = r.info->img_background;
    for (int i = 0; i < 64; i++)
        r.info->img_background->values[i] += 5;
    g_texts.clear();
    zo_spot_background(r.info);
    EXPECT_EQ(r.info->img_background, table);
    EXPECT_EQ(r.backs(), (std::vector<int>{45, 72, 105}));
    EXPECT_EQ(g_texts, (std::vector<std::string>{""}));

    SPB_BIN* bin = r.info->spot_bin;
    r.info->spot_bin = nullptr; // no spots: nothing to do, nothing breaks
    zo_spot_background(r.info);
    r.info->spot_bin = bin;
}

// An image whose pixels cannot be read: no cache, no table, no spot
// changed, the status line cleared and the busy pointer off.
TEST(SpotBackground, UnreadableImageChangesNothing) {
    Record r(false);
    zo_spot_background(r.info);
    EXPECT_EQ(r.info->img_cache, nullptr);
    EXPECT_EQ(r.info->img_background, nullptr);
    EXPECT_EQ(r.backs(), (std::vector<int>{7, 7, 7}));
    ASSERT_FALSE(g_texts.empty());
    EXPECT_EQ(g_texts.back(), "");
    EXPECT_EQ(g_busy.back(), 0);
    EXPECT_EQ(r.info->busy, 0);
}

// A colony or a spot placed by hand: the table's background, 0 without one.
TEST(SpotBackground, OneObject) {
    Record r;
    SPOT* s = sp_make_spot();
    s->x = 150;
    s->y = 10;
    s->back_dv = 9;
    zo_colony_cell_background(r.info, s);
    EXPECT_EQ(s->back_dv, 0);
    zo_spot_background(r.info);
    zo_colony_cell_background(r.info, s);
    EXPECT_EQ(s->back_dv, 100);
    zo_colony_cell_background(r.info, nullptr);
    sp_free_spot(s);
}

// The ranges of area, intensity and ii over all spots or the selected
// ones; the unselected lose their add_del mark when only the selected are
// counted; colonies take their fill ratio as ii.
TEST(SpotStats, Ranges) {
    ZO_INFO* info = zo_get_info_ptr();
    double v[6];
    const auto stats = [&](int b2d, int selected) {
        for (double& d : v)
            d = 99;
        return zo_spot_stats(info, b2d, selected, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    };
    EXPECT_EQ(stats(1, 0), 0); // no bin
    for (double d : v)
        EXPECT_EQ(d, -1);

    IMG_INFO header = SpotImage(100, 100).info(); // 0.1 x 0.2 mm pixels
    info->img_info = &header;
    spb_bin_create(&info->spot_bin, 100, 100);
    struct Row {
        int x;
        double area, ii;
        int sig, back;
        bool selected;
    } rows[] = {
        {10, 0.5, 3.0, 90, 40, true}, {40, 0.2, 7.0, 200, 50, false}, {70, 0.9, 1.0, 60, 45, true}};
    std::vector<SPOT*> spots;
    for (const Row& row : rows) {
        SPOT* s = sp_make_spot();
        s->x = row.x;
        s->y = 20;
        s->area = row.area;
        s->ii = row.ii;
        s->sig_dv = row.sig;
        s->back_dv = row.back;
        s->flags = FILT_DELETED;
        if (row.selected) s->flags2 |= SPOT2_SELECTED;
        spb_add_spot(info->spot_bin, s);
        spots.push_back(s);
    }
    EXPECT_EQ(stats(1, 0), 3);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{0.2, 0.9, 15, 150, 1, 7}));
    EXPECT_EQ(spots[1]->flags & FILT_ADD_DEL, FILT_DELETED);
    EXPECT_EQ(stats(1, 1), 2);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{0.5, 0.9, 15, 50, 1, 3}));
    EXPECT_EQ(spots[1]->flags & FILT_ADD_DEL, 0u); // not selected: add_del cleared
    EXPECT_EQ(spots[0]->flags & FILT_ADD_DEL, FILT_DELETED);
    for (SPOT* s : spots)
        s->flags2 = 0;
    EXPECT_EQ(stats(1, 1), 0);
    EXPECT_EQ(std::vector<double>(v, v + 6), std::vector<double>(6, 0));

    // colonies: ii = area / (pi x h / 2 x 0.2 x w / 2 x 0.1)
    info->colonies = info->spot_bin;
    info->spot_bin = nullptr;
    spots[0]->width = 10;
    spots[0]->height = 8;
    spots[1]->area = 0.0001; // too small: 0
    spots[1]->width = spots[1]->height = 4;
    spots[2]->width = 0; // no ellipse: 0, never a division by 0
    spots[2]->height = 6;
    EXPECT_EQ(stats(0, 0), 3);
    EXPECT_DOUBLE_EQ(spots[0]->ii, 0.5 / (M_PI * 8 / 2 * 0.2 * 10 / 2 * 0.1));
    EXPECT_EQ(spots[1]->ii, 0);
    EXPECT_EQ(spots[2]->ii, 0);
    EXPECT_EQ(v[4], 0);
    EXPECT_DOUBLE_EQ(v[5], spots[0]->ii);
    spb_bin_destroy(&info->colonies);
    info->img_info = nullptr;
}

// A plate's area is taken through the image's pixel size, whatever it was
// given when drawn or read (a plate read from a layout file holds none),
// in the unit of its colonies' areas; an image without a usable pixel size
// measures in pixels rather than giving every area and ratio 0.
TEST(SpotStats, PlateAreaAndScaleFollowThePixelSize) {
    ZO_INFO* info = zo_get_info_ptr();
    struct Case {
        int32_t x_res, y_res, radius;
        double stored, mmpp_x, mmpp_y, area;
    } cases[] = {
        {1, 2, 100, 0.0, 0.1, 0.2, M_PI * 1e4 * 0.02},   // read from a layout file
        {1, 2, 100, 999.0, 0.1, 0.2, M_PI * 1e4 * 0.02}, // drawn at another pixel size
        {0, 2, 100, 0.0, 1.0, 0.2, M_PI * 1e4 * 0.2},    // no width: pixels along x
        {-3, 0, 10, 5.0, 1.0, 1.0, M_PI * 100},          // none at all
        {1, 2, 0, 7.5, 0.1, 0.2, 7.5},                   // no radius: the area it holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x_res << " " << c.y_res << " " << c.radius);
        IMG_INFO header = SpotImage(100, 100).info();
        header.x_resolution = c.x_res;
        header.y_resolution = c.y_res;
        info->img_info = &header;
        double x = 0, y = 0;
        zo_object_scale(&header, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.mmpp_x);
        EXPECT_DOUBLE_EQ(y, c.mmpp_y);
        SPOT_REGION* plate = sp_make_region();
        plate->radius = c.radius;
        plate->area = c.stored;
        EXPECT_NEAR(zo_plate_area(info, plate), c.area, 1e-9);
        kx_free(plate);
    }
    EXPECT_EQ(zo_plate_area(info, nullptr), 0.0);

    // a colony of 12 pixels in a 4 x 4 box on an image without a pixel size
    IMG_INFO header = SpotImage(100, 100).info();
    header.x_resolution = header.y_resolution = 0;
    info->img_info = &header;
    spb_bin_create(&info->colonies, 100, 100);
    SPOT* s = sp_make_spot();
    s->x = s->y = 50;
    s->area = 12;
    s->width = s->height = 4;
    spb_add_spot(info->colonies, s);
    EXPECT_EQ(zo_spot_stats(info, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(s->ii, 12 / (M_PI * 4));
    spb_bin_destroy(&info->colonies);
    info->img_info = nullptr;
}
