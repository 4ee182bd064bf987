// Saving and loading every analysis of an image: a record holding every
// kind of analysis (lanes, bands, spots with their region, colonies on
// plates, a blot grid, three kinds of standards, a background, a comment,
// annotations and its settings) is saved, re-initialised and loaded, and
// comes back equal field by field but for what the load changes on purpose
// (selection bits cleared, bins and counts rebuilt). Then the files' block
// order, the analysis file of an image without analyses, a caller's image
// state, the saves that fail, and lists whose stored counts do not match
// them. Last, an analysis file that failed to read when the image was
// opened: the next save renames it aside before replacing it, and only
// that file. The same for an image-information file that failed to read:
// no save writes the header of zeros left in its place.

#include "assays/info/zo_blot.h"
#include "core/info/zo_init.h"
#include "core/info/zo_state.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui_illus.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "lanes/info/zo_band.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/win/win_file.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_filt.h"
#include "tests/imagefiles/block_samples.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

template <class T> T* copy_of(const T& v) {
    T* p = (T*)kx_alloc_msg((long)sizeof(T));
    *p = v;
    return p;
}

SPOT* colony(int number, int x, int y) {
    SPOT* s = sp_make_spot();
    s->number = number;
    s->x = x;
    s->y = y;
    s->ii = 10.0 * number;
    s->flags2 = 0x4; // selected: never stored
    std::snprintf(s->name, sizeof s->name, "Col %d", number);
    return s;
}

// free_list / free_holder: as the record's own destroyers free them.
void free_list(STDLIST** list) {
    if (*list && !std_free_list(*list)) kx_free(*list);
    *list = nullptr;
}

class ImageStore : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        ASSERT_EQ(zo_info_init(info), 1);
        path = dir.file("gel12.tvx");
        write_file(path, "");
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        info->img_info->width = 1000;
        info->img_info->height = 800;
        info->img_info->bytes = 1;
        info->img_info->device = 7;
    }
    void TearDown() override { unload(); }

    // unload: what an unload does to the record, without a window.
    void unload() {
        zo_band_destroy(info);
        spot_destroy(info);
        zo_blot_destroy(info);
        zo_colony_destroy_all(info);
        zo_misc_destroy(info);
        ASSERT_EQ(zo_info_init(info), 1);
    }

    // fill: every analysis of the samples moves into the record (given
    // keeps nothing of them), with colonies, a comment and annotations.
    void fill(SampleBlocks& given) {
        // blot grid and background
        kx_free(info->blot_hdr);
        info->blot_hdr = copy_of(given.blot_hdr);
        kx_free(info->blot_grid);
        info->blot_grid = (BLOT_CELL*)kx_alloc_msg((long)(6 * sizeof(BLOT_CELL)));
        std::memcpy(info->blot_grid, given.blot_cells.data(), 6 * sizeof(BLOT_CELL));
        info->define_grid_done = 1;
        zo_free_background(&info->img_background);
        info->img_background = copy_of(given.back);
        info->img_background->values = (int32_t*)kx_alloc_msg(64 * (long)sizeof(int32_t));
        std::memcpy(info->img_background->values, given.back_values, sizeof given.back_values);
        // the spot region and the spots
        zo_free_region_chain(info->spot_region_hdr);
        info->spot_region_hdr = given.spot_regions->next;
        given.spot_regions->next = nullptr;
        kx_free(info->spot_hdr);
        info->spot_hdr = copy_of(given.spots_hdr);
        info->spot_bin = given.spots;
        given.spots = nullptr;
        info->num_spots = 3;
        info->find_spots_done = 1;
        // plates and their colonies
        zo_free_region_chain(info->regions);
        info->regions = given.plates;
        given.plates = nullptr;
        kx_free(info->region_hdr);
        info->region_hdr = copy_of(given.plate_hdr);
        info->num_colony_regions = 2;
        ASSERT_EQ(spb_bin_create(&info->colonies, 1000, 800), 1);
        for (int i = 1; i <= 4; i++)
            spb_add_spot(info->colonies, colony(i, 300 + 10 * i, 310 + 7 * i));
        // standards
        free_list(&info->band_stdp[0]);
        info->band_stdp[0] = given.std_lists[0];
        info->mw = given.std_lists[1];
        info->pi = given.std_lists[2];
        free_list(&info->blot_cstdp[0]);
        info->blot_cstdp[0] = given.std_lists[3];
        for (STDLIST*& l : given.std_lists)
            l = nullptr;
        // lanes and bands
        ln_free_lanes(info->lanes);
        info->lanes = given.lanes;
        given.lanes = nullptr;
        kx_free(info->lane_hdr);
        info->lane_hdr = copy_of(given.lane_hdr);
        sp_free_list(info->bands);
        info->bands = given.bands;
        given.bands = nullptr;
        kx_free(info->band_hdr);
        info->band_hdr = copy_of(given.bands_hdr);
        info->find_bands_done = 1;
        // the comment, the annotations and some settings
        zo_set_comments("Loaded 5 ul per lane.\nRun at 120 V.", 1);
        IH_IMAGE* img = info->img_ptr;
        CM_OBJ* text = ui_illus_pub_obj_create(img, COMM_TEXT, 0, 2, 10, 20);
        auto* t = (CM_TEXT*)text->shape;
        t->text = (char*)kx_alloc_msg(6);
        std::memcpy(t->text, "Lane1", 6);
        t->length = 5;
        CM_OBJ* box = ui_illus_pub_obj_create(img, COMM_BOX, 2, 4, 30, 40);
        *(CM_BOX*)box->shape = {30, 40, 130, 90};
        img->cm_changed = 1;
        info->show_band_labels = 1;
        info->color_lanes = 4;
        info->decimals = 5;
        info->analysis_mode = ZO_COLONIES;
    }

    TempDir dir;
    std::string path;
    ZO_INFO* info = nullptr;
};

// binned: the spots of a bin by number.
std::map<int, SPOT*> binned(SPB_BIN* bin) {
    std::map<int, SPOT*> by_number;
    SPOT* chain = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(bin, &chain, &cursor) == 1)
        for (SPOT* s = chain; s; s = s->next)
            by_number[s->number] = s;
    return by_number;
}

TEST_F(ImageStore, EveryAnalysisComesBack) {
    SampleBlocks given, want;
    fill(given);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(info->busy, 0);
    // the save changes nothing in the record
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_EQ(info->img_ptr->cm_changed, 1);
    EXPECT_EQ(info->lanes->next_lane->f & LANE_SELECTED, LANE_SELECTED);

    unload();
    EXPECT_EQ(info->find_bands_done, 0);
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info);
    zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
    EXPECT_EQ(info->busy, 0);

    // the image header
    EXPECT_EQ(info->img_info->width, 1000);
    EXPECT_EQ(info->img_info->height, 800);
    EXPECT_EQ(info->img_info->device, 7);
    // blot grid and background
    ASSERT_EQ(info->define_grid_done, 1);
    BLOT_HDR wh = want.blot_hdr;
    wh.version = 1;
    EXPECT_EQ(std::memcmp(info->blot_hdr, &wh, sizeof wh), 0);
    for (int i = 0; i < 6; i++) {
        BLOT_CELL wc = want.blot_cells[(size_t)i];
        wc.flags &= ~CELL_SELECTED;
        EXPECT_EQ(std::memcmp(&info->blot_grid[i], &wc, sizeof wc), 0) << "cell " << i;
    }
    ASSERT_NE(info->img_background, nullptr);
    EXPECT_EQ(info->img_background->rows_per_cell, want.back.rows_per_cell);
    EXPECT_EQ(std::memcmp(info->img_background->values, want.back_values, 64 * 4), 0);
    // the spot region, and the spots rebuilt into a bin of the image's size
    EXPECT_EQ(info->spot_region_done, 1);
    expect_same_region(info->spot_region_hdr, want.spot_regions->next);
    EXPECT_EQ(info->spot_region_hdr->next, nullptr);
    ASSERT_EQ(info->find_spots_done, 1);
    EXPECT_EQ(info->num_spots, 3);
    EXPECT_EQ(info->spot_hdr->nrec, 3);
    EXPECT_EQ(info->spot_hdr->sens_level, want.spots_hdr.sens_level);
    int count = 0, max_x = 0, max_y = 0;
    spb_get_stats(info->spot_bin, &count, &max_x, &max_y, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(max_x, 999); // a bin over the image's size
    EXPECT_EQ(max_y, 799);
    std::map<int, SPOT*> spots = binned(info->spot_bin);
    std::map<int, SPOT*> wanted = binned(want.spots);
    ASSERT_EQ(spots.size(), 3u);
    for (auto& [n, s] : wanted)
        expect_same_spot(spots[n], s);
    // the plates, counted as read, and their colonies
    ASSERT_EQ(info->num_colony_regions, 2);
    EXPECT_EQ(info->region_hdr->num_regions, 2);
    const SPOT_REGION* got = info->regions->next;
    for (const SPOT_REGION* w = want.plates->next; w; w = w->next, got = got->next)
        expect_same_region(got, w);
    std::map<int, SPOT*> colonies = binned(info->colonies);
    ASSERT_EQ(colonies.size(), 4u);
    for (int i = 1; i <= 4; i++) {
        SPOT* c = colony(i, 300 + 10 * i, 310 + 7 * i);
        expect_same_spot(colonies[i], c);
        sp_free_spot(c);
    }
    EXPECT_EQ(info->colony_hdr->nrec, 4);
    // standards, unselected, and the 2-D networks rebuilt from them
    ASSERT_NE(info->band_stdp, nullptr);
    expect_same_std_list(info->band_stdp[0], want.std_lists[0]);
    for (int j = 0; j < info->band_stdp[0]->num_points; j++)
        EXPECT_EQ(info->band_stdp[0]->markers[j].flags & MARKER_SELECTED, 0u);
    expect_same_std_list(info->mw, want.std_lists[1]);
    expect_same_std_list(info->pi, want.std_lists[2]);
    ASSERT_NE(info->blot_cstdp, nullptr);
    expect_same_std_list(info->blot_cstdp[0], want.std_lists[3]);
    // lanes (unselected) and bands
    ASSERT_EQ(info->find_bands_done, 1);
    const LANE* lane = info->lanes->next_lane;
    for (const LANE* w = want.lanes->next_lane; w; w = w->next_lane, lane = lane->next_lane) {
        expect_same_lane(lane, w);
        EXPECT_EQ(lane->f & LANE_SELECTED, 0u);
    }
    EXPECT_EQ(lane, nullptr);
    EXPECT_EQ(info->lane_hdr->num_tiers, want.lane_hdr.num_tiers);
    expect_same_band(info->bands->next, want.bands->next);
    expect_same_band(info->bands->next->next, want.bands->next->next);
    EXPECT_EQ(info->bands->next->next->next, nullptr);
    // the comment comes back without marking the image edited
    ASSERT_NE(info->img_comments, nullptr);
    EXPECT_STREQ(info->img_comments, "Loaded 5 ul per lane.\nRun at 120 V.");
    EXPECT_EQ(info->img_edited, 0);
    // the annotations, with the tail found
    IH_IMAGE* img = info->img_ptr;
    ASSERT_NE(img->cm_obj_list_head, nullptr);
    const CM_OBJ* a = img->cm_obj_list_head->next;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, COMM_TEXT);
    EXPECT_STREQ(((const CM_TEXT*)a->shape)->text, "Lane1");
    ASSERT_NE(a->next, nullptr);
    EXPECT_EQ(a->next->type, COMM_BOX);
    EXPECT_EQ(((const CM_BOX*)a->next->shape)->x2, 130);
    EXPECT_EQ(img->cm_obj_list_tail, a->next);
    EXPECT_EQ(img->cm_changed, 0);
    // the settings of the image
    EXPECT_EQ(info->show_band_labels, 1);
    EXPECT_EQ(info->color_lanes, 4);
    EXPECT_EQ(info->decimals, 5);
    EXPECT_EQ(info->analysis_mode, ZO_COLONIES);

    // a second cycle leaves nothing behind either
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), img, info, nullptr), 0);
    unload();
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info);
    zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
    EXPECT_EQ(info->num_spots, 3);
}

TEST_F(ImageStore, TheFilesHoldTheBlocksInTheirOrder) {
    SampleBlocks given;
    fill(given);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    std::vector<ANALYSIS_ITEM*> items = read_zo(dir.file("gel12.zo"));
    std::vector<int> types;
    for (const ANALYSIS_ITEM* it : items)
        types.push_back(it->analysis_type);
    EXPECT_EQ(types, (std::vector<int>{39, 36, 44, 41, 40, 34, 35, 31, 32, 33, 45, 38, 30, 507}));
    free_items(items);
    // the independent reader of the layouts finds every binary block whole
    // (the analysis blocks it knows; it checks the commentary and the state
    // without listing them)
    std::istringstream lines(python_blocks(dir.file("gel12.zo")));
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);)
        seen.push_back(line.substr(0, line.find(' ', 6)));
    EXPECT_EQ(seen, (std::vector<std::string>{"block 36", "block 44", "block 41", "block 40",
                                              "block 34", "block 35", "block 31", "block 32",
                                              "block 33", "block 45", "block 38"}));
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(path.c_str(), &list);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0]->analysis_type, 1);
    EXPECT_EQ(list[1]->analysis_type, 2);
    io_free_item_list(list, n);
}

TEST_F(ImageStore, AnImageWithoutAnalysesGetsItsStateAlone) {
    write_file(dir.file("gel12.cmt"), "an old comment");
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    std::vector<ANALYSIS_ITEM*> items = read_zo(dir.file("gel12.zo"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->analysis_type, 30);
    free_items(items);
    EXPECT_EQ(read_file(dir.file("gel12.cmt")), "");
}

TEST_F(ImageStore, ACallersImageStateIsWrittenAndKept) {
    ZO_IMG_STATE* state = (ZO_IMG_STATE*)kx_alloc_msg((long)sizeof(ZO_IMG_STATE));
    zo_state_retrieve(info, state);
    state->head.analysis_mode = ZO_BLOTS;
    ASSERT_EQ(zo_prepare_and_write("Tesk", path.c_str(), info->img_ptr, info, state), 0);
    EXPECT_EQ(state->head.analysis_mode, ZO_BLOTS); // still the caller's, still alive
    kx_free(state);
    zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
    EXPECT_EQ(info->analysis_mode, ZO_BLOTS);
}

TEST_F(ImageStore, FailedSavesSayWhichAndAreTold) {
    // the analysis file cannot be made; the ".tvi" is still written
    std::filesystem::create_directory(dir.file("gel12.zo"));
    ndtest_answer_alert(MH_OK);
    EXPECT_NE(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    char told[4096];
    std::snprintf(told, sizeof told, zo_msg(ZO_MSG_SAVE_NOT_WRITTEN), dir.file("gel12.zo").c_str());
    EXPECT_EQ(ndtest_alerts()[0].text, told);
    EXPECT_TRUE(std::filesystem::exists(dir.file("gel12.tvi")));
    EXPECT_EQ(info->busy, 0);
    // no memory for the image state: the analysis file is not written
    std::filesystem::remove(dir.file("gel12.zo"));
    mh_set_suppress(1, 0);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr),
              IO_NO_MEMORY);
    ndcore_fail_alloc_after(-1);
    mh_set_suppress(0, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gel12.zo")));
    EXPECT_EQ(ndtest_pending(), 0);
}

TEST_F(ImageStore, CountsComeFromTheListsRead) {
    SampleBlocks given;
    fill(given);
    // the stored counts disagree with the lists: a plate too many in the
    // header and a spot count beyond the spots
    info->num_colony_regions = 5;
    info->num_spots = 40;
    // two colonies at the same centre: the bin keeps the first only
    spb_bin_destroy(&info->colonies);
    ASSERT_EQ(spb_bin_create(&info->colonies, 1000, 800), 1);
    spb_add_spot(info->colonies, colony(1, 50, 50));
    SPOT* twin = colony(2, 50, 50);
    SPOT* other = colony(3, 90, 50);
    spb_add_spot(info->colonies, other);
    // put the twin into other's chain by hand, as a damaged file would
    other->next = twin;
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    other->next = nullptr;
    sp_free_spot(twin);
    unload();
    zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info);
    zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
    EXPECT_EQ(info->num_colony_regions, 2);
    EXPECT_EQ(info->region_hdr->num_regions, 2);
    EXPECT_EQ(info->num_spots, 3);
    EXPECT_EQ(binned(info->colonies).size(), 2u);
    EXPECT_EQ(info->colony_hdr->nrec, 2);
}

TEST_F(ImageStore, SpotsNeedTheImageSize) {
    SampleBlocks given;
    fill(given);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    unload();
    // no ".tvi" read: no image size for the bins
    info->img_info->width = 0;
    zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
    EXPECT_EQ(info->spot_bin, nullptr);
    EXPECT_EQ(info->find_spots_done, 0);
    EXPECT_EQ(info->num_spots, 0);
    EXPECT_EQ(info->colonies, nullptr);
    EXPECT_EQ(info->find_bands_done, 1); // the rest is there
}

// An embryo list saved before embryo sizes were kept in mm^2 (areas in
// whole pixels, ratios over them, the plate's area and ratio limits set
// against them, no mark) comes back in mm^2 by the pixel size of the
// ".tvi", its limits with it, and saved again stays so. A list saved in
// mm^2, marked or by a build that left no mark (its areas not whole
// pixels), and a colony list (no embryo head, unmarked as colony lists
// always are) come back as saved; so does an embryo added by hand, which
// every build measured in mm^2.
TEST_F(ImageStore, EmbryoSizesSavedInPixelsComeBackInSquareMillimetres) {
    const double mm_x = 0.042, mm_y = 0.085, pixel = mm_x * mm_y;
    const struct Case {
        const char* what;
        uint32_t head; // the embryo finder's head bit, or none
        int32_t mark;  // the colony header's res_a as saved
        double unit;   // of the areas saved, in mm^2
        bool converted;
    } cases[] = {
        {"embryos saved in pixels", FILT_EMBRYO_HEAD, 0, 1.0, true},
        {"embryos saved in mm^2", FILT_EMBRYO_HEAD, ZO_EMBRYO_AREAS_MM2, pixel, false},
        {"embryos saved in mm^2 without a mark", FILT_EMBRYO_HEAD, 0, pixel, false},
        {"colonies", 0, 0, pixel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info->img_info->width = 1000;
        info->img_info->height = 800;
        info->img_info->x_resolution = 42;
        info->img_info->x_scale = -3;
        info->img_info->y_resolution = 85;
        info->img_info->y_scale = -3;
        SPOT_REGION* plate = zo_colony_add_region(info);
        ASSERT_NE(plate, nullptr);
        plate->f |= COL_PLATE_FIND_DONE;
        plate->min_area = 40 * c.unit;
        plate->max_area = -1; // no limit
        plate->min_ii = 100 * c.unit;
        plate->max_ii = 0;
        ASSERT_EQ(spb_bin_create(&info->colonies, 1000, 800), 1);
        // a head and a candidate beside it, of 48 and 2 pixels, and an
        // embryo added by hand
        const struct Object {
            uint32_t flags;
            double area;
            int32_t width, height;
        } objects[] = {
            {c.head, 48 * c.unit, 10, 6}, {0, 2 * c.unit, 2, 2}, {FILT_ADDED, 0.5, 8, 8}};
        for (int i = 0; i < 3; i++) {
            SPOT* s = colony(i + 1, 100 + 50 * i, 100);
            s->flags = objects[i].flags;
            s->area = objects[i].area;
            s->width = objects[i].width;
            s->height = objects[i].height;
            s->ii = s->area / (M_PI * s->width / 2 * mm_x * s->height / 2 * mm_y);
            spb_add_spot(info->colonies, s);
        }
        ASSERT_NE(info->colony_hdr, nullptr);
        info->colony_hdr->res_a = c.mark;
        ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
        for (int cycle = 0; cycle < 2; cycle++) {
            SCOPED_TRACE(cycle);
            unload();
            std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
            zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info);
            zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
            EXPECT_EQ(info->img_edited, 0);
            std::map<int, SPOT*> got = binned(info->colonies);
            ASSERT_EQ(got.size(), 3u);
            const double k = c.converted ? pixel : 1.0;
            for (int i = 0; i < 3; i++) {
                const Object& o = objects[i];
                const double area = o.area * (o.flags & FILT_ADDED ? 1.0 : k);
                EXPECT_DOUBLE_EQ(got[i + 1]->area, area) << i;
                EXPECT_DOUBLE_EQ(got[i + 1]->ii,
                                 area / (M_PI * o.width / 2 * mm_x * o.height / 2 * mm_y))
                    << i;
            }
            const SPOT_REGION* p = info->regions->next;
            ASSERT_NE(p, nullptr);
            EXPECT_DOUBLE_EQ(p->min_area, 40 * c.unit * k);
            EXPECT_EQ(p->max_area, -1.0);
            EXPECT_DOUBLE_EQ(p->min_ii, 100 * c.unit * k);
            EXPECT_EQ(p->max_ii, 0.0);
            EXPECT_EQ(info->colony_hdr->res_a, c.converted ? ZO_EMBRYO_AREAS_MM2 : c.mark);
            // saved as it came back, the next opening finds it so
            ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
        }
        unload();
    }
}

// Unreadable: an image whose saved analysis has one damaged block.
class Unreadable : public ImageStore {
  protected:
    void SetUp() override {
        ImageStore::SetUp();
        zo = dir.file("gel12.zo");
        cmt = dir.file("gel12.cmt");
    }
    // How a saved analysis file is damaged: its blot grid claims more rows
    // than its block holds; its block count is 0 with every block still
    // after the header.
    enum Damage { GRID_ROWS, COUNT_ZERO };
    // damage: saves every sample analysis with a comment, unloads, and
    // damages the analysis file as how says.
    void damage(Damage how = GRID_ROWS) {
        SampleBlocks given;
        fill(given);
        ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
        unload();
        std::string bytes = read_file(zo);
        auto u32 = [&](size_t at) {
            uint32_t v = 0;
            for (int k = 3; k >= 0; k--)
                v = v << 8 | (unsigned char)bytes[at + (size_t)k];
            return v;
        };
        if (how == COUNT_ZERO) put_u32(zo, 8, 0);
        for (uint32_t i = 0; how == GRID_ROWS && i < u32(8); i++)
            if (u32(28 + 20 * i) == AT_BLOT_GRID)
                put_u32(zo, (long)u32(28 + 20 * i + 4) + 20, 1000);
        old_zo = read_file(zo);
        old_cmt = read_file(cmt);
        ASSERT_NE(old_zo, bytes);
    }
    // open: the analyses read back as the image loader reads them; the
    // damaged file is refused with the container's alert.
    void open(bool refused = true) {
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        if (refused) ndtest_answer_alert(MH_OK);
        zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info);
        zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
        ASSERT_EQ(ndtest_pending(), 0);
        ndtest_clear_alerts();
    }
    // kept_text: the alert of a save that set the analysis aside.
    std::string kept_text() const {
        char text[MH_TEXT_SIZE];
        std::string names = zo + ".unreadable\n" + cmt + ".unreadable";
        std::snprintf(text, sizeof text, zo_msg(ZO_MSG_KEPT_UNREADABLE), names.c_str());
        return text;
    }
    bool exists(const std::string& p) const { return std::filesystem::exists(p); }

    std::string zo, cmt, old_zo, old_cmt;
};

TEST_F(Unreadable, TheNextSaveKeepsTheOldFileAside) {
    SlogReset();
    write_file(dir.file("slgmtch.txt"), "0-7 zo_*\n");
    SlogIni(dir.path().c_str());
    damage();
    write_file(zo + ".unreadable", "an aside file of an earlier run");
    open();
    EXPECT_EQ(info->define_grid_done, 0); // refused whole: nothing installed
    EXPECT_EQ(info->img_comments, nullptr);
    EXPECT_EQ(info->find_bands_done, 0);

    // the save: the old bytes go aside, the user is told where
    zo_set_comments("Second look.", 1);
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, kept_text());
    EXPECT_NE(ndtest_alerts()[0].text.find(zo + ".unreadable"), std::string::npos);
    EXPECT_EQ(read_file(zo + ".unreadable"), old_zo);
    EXPECT_EQ(read_file(cmt + ".unreadable"), old_cmt);
    std::string trace = read_file(dir.file("slglog.txt"));
    EXPECT_NE(trace.find("kept as <" + zo + ".unreadable>"), std::string::npos);
    EXPECT_NE(trace.find("kept as <" + cmt + ".unreadable>"), std::string::npos);
    SlogReset();

    // the new file reads back
    unload();
    open(false);
    ASSERT_NE(info->img_comments, nullptr);
    EXPECT_STREQ(info->img_comments, "Second look.");
    // and is replaced as any other by the next save; the aside file stays
    ndtest_clear_alerts();
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(read_file(zo + ".unreadable"), old_zo);
    EXPECT_EQ(read_file(cmt + ".unreadable"), old_cmt);
}

// A block count of 0 with the blocks still after the header is a damaged
// file even beside a comment part with text (as every strip composite
// has): refused with the alert, not opened as a comment alone, and set
// aside whole by the save rather than replaced by the few blocks the
// record then holds.
TEST_F(Unreadable, AZeroCountBeforeItsBlocksIsDamagedWhateverTheCommentHolds) {
    damage(COUNT_ZERO);
    ASSERT_NE(read_file(cmt), "");
    std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
    ndtest_answer_alert(MH_OK);
    zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info);
    zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_NE(ndtest_alerts()[0].text.find("\"" + zo + "\""), std::string::npos);
    ndtest_clear_alerts();
    EXPECT_EQ(info->img_comments, nullptr);
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, kept_text());
    EXPECT_EQ(read_file(zo + ".unreadable"), old_zo);
    EXPECT_EQ(read_file(cmt + ".unreadable"), old_cmt);
}

TEST_F(Unreadable, OnlyAFileThatFailedToReadIsSetAside) {
    // a file that read, none at all, and a damaged one never opened are
    // replaced as always
    SampleBlocks given;
    fill(given);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    unload();
    open(false);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    std::filesystem::remove(zo);
    std::filesystem::remove(cmt);
    open(false);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    unload();
    damage();
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_FALSE(exists(zo + ".unreadable"));
    EXPECT_FALSE(exists(cmt + ".unreadable"));
    // an empty comment part beside a damaged file holds nothing to keep
    damage();
    write_file(cmt, "");
    open();
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_EQ(read_file(zo + ".unreadable"), old_zo);
    EXPECT_FALSE(exists(cmt + ".unreadable"));
}

// fail_commit: the rename that would put a new analysis file in place fails.
std::string s_commit_target;
int fail_commit(const char* from, const char* to) {
    std::string f = from;
    bool aside = f.size() > 11 && f.compare(f.size() - 11, 11, ".unreadable") == 0;
    if (to == s_commit_target && !aside) {
        errno = EACCES;
        return -1;
    }
    return std::rename(from, to);
}

TEST_F(Unreadable, WhatCannotBeSetAsideIsNotReplaced) {
    // the aside name is taken by a folder: the damaged file stays, unwritten
    damage();
    std::filesystem::create_directory(zo + ".unreadable");
    open();
    ndtest_answer_alert(MH_OK);
    EXPECT_NE(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    char told[4096];
    std::snprintf(told, sizeof told, zo_msg(ZO_MSG_SAVE_NOT_WRITTEN), zo.c_str());
    EXPECT_EQ(ndtest_alerts()[0].text, told);
    EXPECT_EQ(read_file(zo), old_zo);
    EXPECT_EQ(read_file(cmt), old_cmt);
    EXPECT_FALSE(exists(cmt + ".unreadable")); // the part moved first came back
    std::filesystem::remove(zo + ".unreadable");

    // a write that fails after the aside puts the file back, still
    // remembered: the next save sets it aside
    s_commit_target = zo;
    WIN_RENAME old = win_set_rename(fail_commit);
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK); // the save's one alert, naming the file
    EXPECT_NE(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    win_set_rename(old);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, told);
    EXPECT_EQ(read_file(zo), old_zo);
    EXPECT_EQ(read_file(cmt), old_cmt);
    EXPECT_FALSE(exists(zo + ".unreadable"));
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_EQ(ndtest_alerts().back().text, kept_text());
    EXPECT_EQ(read_file(zo + ".unreadable"), old_zo);
    EXPECT_EQ(ndtest_pending(), 0);
}

// UnreadInfo: an image whose ".tvi" is cut short when it is opened again.
class UnreadInfo : public ImageStore {
  protected:
    void SetUp() override {
        ImageStore::SetUp();
        tvi = dir.file("gel12.tvi");
        info->img_info->x_resolution = info->img_info->y_resolution = 85;
        info->img_info->x_scale = info->img_info->y_scale = -3;
        ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
        unload();
        old_tvi = read_file(tvi);
        old_tvi.resize(old_tvi.size() - 8);
        write_file(tvi, old_tvi);
    }
    void TearDown() override {
        // a ".tvi" that reads ends what this test left remembered
        IMG_INFO ii{};
        ii.width = 1;
        ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
        ANALYSIS_ITEM* list[] = {&item};
        const std::string clean = dir.file("clean.tvx");
        ASSERT_EQ(io_write_inf(clean.c_str(), list, 1), 0);
        EXPECT_EQ(zo_read_and_prepare_inf(clean.c_str(), info->img_ptr, info), 0);
        ImageStore::TearDown();
    }
    // open: the files read back as the image loader reads them; want the
    // result of the ".tvi" (the container tells of a damaged one).
    void open(int want) {
        if (want != 0 && std::filesystem::exists(tvi)) ndtest_answer_alert(MH_OK);
        EXPECT_EQ(zo_read_and_prepare_inf(path.c_str(), info->img_ptr, info), want);
        zo_read_and_prepare_app(path.c_str(), info->img_ptr, info);
        EXPECT_EQ(ndtest_pending(), 0);
        ndtest_clear_alerts();
    }
    std::string said(int n, const std::string& arg) const {
        char text[MH_TEXT_SIZE];
        std::snprintf(text, sizeof text, zo_msg(n), arg.c_str());
        return text;
    }
    std::string tvi, old_tvi;
};

TEST_F(UnreadInfo, ASaveKeepsTheOldFileAndSaysSo) {
    open(-1);
    EXPECT_EQ(info->img_info->width, 0); // nothing of it installed
    zo_set_comments("Second look.", 1);
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, said(ZO_MSG_INFO_NOT_SAVED, tvi));
    EXPECT_EQ(read_file(tvi), old_tvi);
    EXPECT_FALSE(std::filesystem::exists(tvi + ".unreadable"));
    // the analysis itself was saved
    unload();
    open(-1);
    ASSERT_NE(info->img_comments, nullptr);
    EXPECT_STREQ(info->img_comments, "Second look.");

    // a missing one is not made from zeros either
    std::filesystem::remove(tvi);
    unload();
    open(-1);
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_EQ(ndtest_alerts().back().text, said(ZO_MSG_INFO_NOT_SAVED, tvi));
    EXPECT_FALSE(std::filesystem::exists(tvi));
}

TEST_F(UnreadInfo, NewInformationFromTheUserSetsTheOldFileAside) {
    open(-1);
    // the user gives the image a pixel size: that is saved, the old bytes
    // go aside first
    info->img_info->x_resolution = 42;
    ndtest_answer_alert(MH_OK);
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, said(ZO_MSG_INFO_KEPT, tvi + ".unreadable"));
    EXPECT_EQ(read_file(tvi + ".unreadable"), old_tvi);
    unload();
    open(0);
    EXPECT_EQ(info->img_info->x_resolution, 42);
    // the next save replaces the new file as any other
    ndtest_clear_alerts();
    ASSERT_EQ(zo_prepare_and_write("Save", path.c_str(), info->img_ptr, info, nullptr), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(read_file(tvi + ".unreadable"), old_tvi);
}

} // namespace
