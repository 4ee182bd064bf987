// The NSF mode's work on the information record: the resolution from the
// installation's DefaultResolution, the "z-level" region, and a finished
// composite handed over without taking any of its source's blocks along.

#include "spots/info/zo_spot.h"

#include "acquisition/tik_kit.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/info/zo_state.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "display/ui_illus.h"
#include "lanes/info/zo_band.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "assays/info/zo_blot.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The installation's default pixel size, the one every other image
// without a resolution gets (start-up sets it from DefaultResolution x
// 10^DefaultScaling mm, 0.085 mm when not set; the Resolution dialog
// changes it); a pixel size of 0 changes nothing, and neither does the
// default given to an image that has it.
TEST(ZoNsfInfo, TheResolutionComesFromTheDefaultResolution) {
    test_app();
    const struct {
        int32_t set_resolution, set_scale;
        int32_t resolution, scale, edited;
    } cases[] = {
        {85, -3, 85, -3, 1},
        {42, -3, 42, -3, 1}, // what 600 dpi typed as the default keeps
        {4233, -5, 4233, -5, 1},
        {0, -3, 7, -3, 0},
        // at the default already, as an NSF picture is imported: not changed
        {7, -3, 7, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set_resolution);
        tik_set_default(c.set_resolution, c.set_scale);
        IMG_INFO header{};
        header.x_resolution = header.y_resolution = 7;
        header.x_scale = header.y_scale = -3;
        ZO_INFO info{};
        info.img_info = &header;
        zo_nsf_setresolution(&info);
        EXPECT_EQ(header.x_resolution, c.resolution);
        EXPECT_EQ(header.y_resolution, c.resolution);
        EXPECT_EQ(header.x_scale, c.scale);
        EXPECT_EQ(header.y_scale, c.scale);
        EXPECT_EQ(info.img_edited, c.edited);
    }
    tik_set_default(85, -3);
    zo_nsf_setresolution(nullptr);
}

TEST(ZoNsfInfo, TheZLevelRegionIsTheImageLessTwoPixels) {
    const struct {
        int32_t w, h;
        bool made;
    } cases[] = {{1024, 768, true}, {5, 5, true}, {4, 100, false}};
    for (const auto& c : cases) {
        IMG_INFO header{};
        header.width = c.w;
        header.height = c.h;
        ZO_INFO info{};
        info.img_info = &header;
        std::unique_ptr<SPOT_REGION, void (*)(SPOT_REGION*)> region(
            sp_make_region(), [](SPOT_REGION* r) { kx_free(r); });
        info.spot_region_hdr = region.get();
        zo_nsf_defineregion(&info);
        const SPOT_REGION* r = region.get();
        EXPECT_EQ(info.spot_region_done, c.made ? 1 : 0);
        if (!c.made) continue;
        EXPECT_EQ(r->x_loc, 2);
        EXPECT_EQ(r->y_loc, 2);
        EXPECT_EQ(r->width, c.w - 4);
        EXPECT_EQ(r->height, c.h - 4);
        EXPECT_EQ(r->region_number, 1);
        EXPECT_EQ(r->region_type, 0);
        EXPECT_STREQ(r->name, "z-level");
    }
    // without the record or its region nothing happens
    zo_nsf_defineregion(nullptr);
    ZO_INFO bare{};
    zo_nsf_defineregion(&bare);
    EXPECT_EQ(bare.spot_region_done, 0);
}

// fill: gives the record a block in every place a composite could share.
void fill(ZO_INFO* info) {
    zo_set_comments("slide 12, left lobe", 0);
    info->img_background = (IMG_BACKGROUND*)kx_alloc_msg(sizeof(IMG_BACKGROUND));
    info->img_background->values = (int32_t*)kx_alloc_msg(64 * sizeof(int32_t));
    ASSERT_EQ(spb_bin_create(&info->spot_bin, 400, 300), 1);
    SPOT* spot = sp_make_spot();
    spot->x = 40;
    spot->y = 50;
    spb_add_spot(info->spot_bin, spot);
    info->find_spots_done = 1;
    info->mw = std_new_list();
    info->pi = std_new_list();
    ASSERT_EQ(spb_bin_create(&info->colonies, 400, 300), 1);
    info->regions->next = sp_make_region();
    info->num_colony_regions = 1;
    info->blot_grid = (BLOT_CELL*)kx_alloc_msg(4 * (long)sizeof(BLOT_CELL));
    info->bands->next = sp_make_spot();
    info->lanes->next_lane = ln_make_lane();
    info->curr_band = info->bands->next;
    ASSERT_NE(ui_illus_pub_obj_create(info->img_ptr, COMM_BOX, 0, 3, 5, 5), nullptr);
}

// destroy: what unloading an image frees, then the blocks zo_info_init
// would replace.
void destroy(ZO_INFO* info) {
    zo_band_destroy(info);
    spot_destroy(info);
    zo_blot_destroy(info);
    zo_colony_destroy_all(info);
    zo_misc_destroy(info);
    kx_free(info->blot_hdr);
    kx_free(info->region_hdr);
    kx_free(info->regions);
    kx_free(info->colony_hdr);
    info->blot_hdr = nullptr;
    info->region_hdr = nullptr;
    info->regions = nullptr;
    info->colony_hdr = nullptr;
}

// A composite that starts as a copy of its source shares every block;
// handed over, it can be destroyed while the source stays whole (the
// address sanitizer would see a block freed twice, or read after it went,
// and the leak checker one left behind), and its state is the source's.
// A composite with list heads of its own keeps them, without the source's
// chains behind them.
TEST(ZoNsfInfo, AFinishedCompositeLeavesItsSourceWhole) {
    test_app();
    for (int own_heads = 0; own_heads < 2; own_heads++) {
        ZO_INFO* source = zo_get_info_ptr();
        zo_info_defaults(source);
        ASSERT_EQ(zo_info_init(source), 1);
        fill(source);
        auto composite = std::make_unique<ZO_INFO>(*source);
        SPOT_REGION* own_regions = nullptr;
        if (own_heads) {
            own_regions = composite->regions = sp_make_region();
            composite->regions->next = source->regions->next;
            composite->bands = sp_make_spot();
            composite->bands->next = source->bands->next;
        }
        ZO_IMG_STATE state{}, expected{};
        zo_nsf_compositefini("test", source, composite.get(), &state);
        zo_state_retrieve(source, &expected);
        EXPECT_EQ(std::memcmp(&state, &expected, sizeof state), 0);
        EXPECT_EQ(composite->img_info, nullptr);
        EXPECT_EQ(composite->spot_bin, nullptr);
        EXPECT_EQ(composite->find_spots_done, 0);
        EXPECT_EQ(composite->regions, own_regions);
        if (own_heads) {
            EXPECT_EQ(composite->regions->next, nullptr);
            EXPECT_EQ(composite->bands->next, nullptr);
        } else {
            EXPECT_EQ(composite->num_colony_regions, 0);
        }
        destroy(composite.get());
        // the source still has all it had
        ASSERT_NE(source->spot_bin, nullptr);
        EXPECT_STREQ(zo_get_comments(), "slide 12, left lobe");
        ASSERT_NE(source->regions->next, nullptr);
        EXPECT_EQ(source->num_colony_regions, 1);
        ASSERT_NE(source->bands->next, nullptr);
        EXPECT_EQ(source->bands->next->next, nullptr);
        ASSERT_NE(source->img_ptr->cm_obj_list_head, nullptr);
        EXPECT_EQ(source->img_ptr->cm_obj_list_head->next->type, COMM_BOX);
        destroy(source);
        ASSERT_EQ(zo_info_init(source), 1);
    }
    // nothing for missing records or a record handed over onto itself
    ZO_IMG_STATE state{};
    ZO_INFO* info = zo_get_info_ptr();
    zo_nsf_compositefini("test", nullptr, info, &state);
    zo_nsf_compositefini("test", info, info, &state);
    EXPECT_NE(info->img_info, nullptr);
}

} // namespace
