// The headless pieces of the band commands: the darkness scale of an
// image's value range, calibrated areas, selecting bands and the active
// markers of a standards list with the value lines they form, and the
// reference a band's name gives the normalised values.

#include "calibration/std_list.h"
#include "lanes/ln_bandset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(BandSet, DarknessFactor) {
    struct {
        int lo, hi, r;
    } cases[] = {{0, 255, 2}, {255, 0, 2},     {0, 99, 1},     {10, 60, 1},
                 {0, 0, 1},   {0, 65535, 655}, {1000, 1300, 3}};
    for (const auto& k : cases)
        EXPECT_EQ(ln_dark_factor(k.lo, k.hi), k.r) << k.lo << ".." << k.hi;
}

TEST(BandSet, AreasAndSelection) {
    IMG_INFO info{};
    info.x_resolution = 85;
    info.x_scale = -3;
    info.y_resolution = 2;
    info.y_scale = -1;
    EXPECT_DOUBLE_EQ(ln_pixel_area(&info), 0.085 * 0.2);
    EXPECT_EQ(ln_pixel_area(nullptr), 0.0);

    SPOT* head = sp_make_spot();
    SPOT* bands[3];
    for (int i = 0; i < 3; i++) {
        bands[i] = sp_make_spot();
        bands[i]->width = 11;
        bands[i]->height = 3 + i;
        sp_add_spot(bands[i], head);
    }
    ln_set_areas(head, 0.5);
    EXPECT_DOUBLE_EQ(bands[2]->area, 11 * 5 * 0.5);
    EXPECT_EQ(ln_select_bands(head, 1), 3);
    EXPECT_EQ(ln_count_selected(head), 3);
    bands[1]->flags2 &= ~(uint32_t)SPOT2_SELECTED;
    EXPECT_EQ(ln_count_selected(head), 2);
    EXPECT_EQ(ln_select_bands(head, 0), 3);
    EXPECT_EQ(ln_count_selected(head), 0);
    EXPECT_EQ(ln_band_in_list(head, bands[1]), 1);
    SPOT other{};
    EXPECT_EQ(ln_band_in_list(head, &other), 0);
    EXPECT_EQ(ln_band_in_list(head, nullptr), 0);
    sp_free_list(head);
}

TEST(BandSet, SelectingStandardsCountsValueLines) {
    // four active markers of values 10, 10, 20, 30 and an inactive one:
    // four selected, three value lines
    STDLIST* list = std_new_list();
    const double values[] = {10, 10, 20, 30};
    for (double v : values) {
        MARKER m{};
        m.value = v;
        m.flags = MARKER_ACTIVE;
        ASSERT_EQ(std_add_marker(list, &m), 1);
    }
    MARKER off{};
    off.value = 30;
    ASSERT_EQ(std_add_marker(list, &off), 1);
    EXPECT_EQ(ln_select_markers(list, 1), 4);
    EXPECT_EQ(ln_value_lines(list), 3);
    EXPECT_FALSE(list->markers[4].flags & MARKER_SELECTED);
    EXPECT_TRUE(list->markers[3].flags & MARKER_SELECTED);
    EXPECT_EQ(ln_select_markers(list, 0), 4);
    for (int i = 0; i < 5; i++)
        EXPECT_FALSE(list->markers[i].flags & MARKER_SELECTED);
    EXPECT_EQ(ln_select_markers(nullptr, 1), 0);
    EXPECT_EQ(ln_value_lines(nullptr), 0);
    std_release_list(&list);
    STDLIST* empty = std_new_list();
    EXPECT_EQ(ln_value_lines(empty), 0);
    std_release_list(&empty);
}

TEST(BandSet, NormalisationNames) {
    struct {
        const char* name;
        double want;
    } cases[] = {{"50 kDa", 50}, {"50kDa", 50},    {"25.5 ng", 25.5}, {"0.75", 0.75},
                 {"1.5.2", 1.5}, {"kDa 50", 12.3}, {"", 12.3},        {".", 12.3},
                 {" 50", 12.3},  {"-5", 12.3},     {"007", 7},        {".5x", 0.5}};
    for (const auto& k : cases)
        EXPECT_DOUBLE_EQ(ln_norm_reference(k.name, 12.3), k.want) << "<" << k.name << ">";
    EXPECT_DOUBLE_EQ(ln_norm_reference(nullptr, 4.0), 4.0);
}

// A reference is the user's quantity when it is marked so, or, unmarked
// as in lists saved before the mark, when a band's name begins with
// exactly that number; a volume is neither.
TEST(BandSet, NormalisationTypedOrVolume) {
    SPOT* head = sp_make_spot();
    ASSERT_NE(head, nullptr);
    head->next = sp_make_spot();
    ASSERT_NE(head->next, nullptr);
    head->next->next = sp_make_spot();
    ASSERT_NE(head->next->next, nullptr);
    std::snprintf(head->next->name, sizeof head->next->name, "control");
    std::snprintf(head->next->next->name, sizeof head->next->next->name, "50 ng");
    struct {
        const char* what;
        double reference;
        uint32_t bits;
        int want;
    } cases[] = {
        {"marked", 12.402, SPOT_HDR_NORM_TYPED, 1},
        {"marked among other bits", 12.402, 0x13 | SPOT_HDR_NORM_TYPED, 1},
        {"unmarked, a band's name", 50, 0, 1},
        {"unmarked, other bits", 50, 0x13, 1},
        {"unmarked, a volume", 12.402, 0x13, 0},
        {"unmarked, near a name", 50.000001, 0, 0},
        {"none", 0, SPOT_HDR_NORM_TYPED, 0},
    };
    for (const auto& c : cases) {
        SPOT_HDR h{};
        h.norm_band_ii = c.reference;
        h.hdr_bits = c.bits;
        EXPECT_EQ(ln_norm_typed(&h, head), c.want) << c.what;
    }
    SPOT_HDR h{};
    h.norm_band_ii = 50;
    EXPECT_EQ(ln_norm_typed(&h, nullptr), 0);
    EXPECT_EQ(ln_norm_typed(nullptr, head), 0);
    sp_free_list(head);
}
