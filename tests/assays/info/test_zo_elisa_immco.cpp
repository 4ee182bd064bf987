// IMMCO spacer strips on numpy-drawn strips (data/make_immco.py): the
// profile's 90 % value, the spacers as drawn (spacer 0 rebuilt when it is
// missing, a narrow 15th accepted), the sections' backgrounds, peaks and
// edges, and every cell's box by the section table, for 25 and 21 wells, a
// layout of 12 dots, a strip of 100 lines and one of 2600 columns; a bar
// too wide or a narrow bar among the others fails.

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/info/zo_elisa_immco.h"
#include "assays/zo_elisa.h"
#include "assays/zo_immco.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"
#include "tests/assays/blot_fixture.h"
#include "tests/assays/strip_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace blot_fixture;

namespace {

// folder: the strips, written once.
const std::string& strips() {
    static TempDir dir;
    static std::string made = [] {
        std::string out;
        return run(PYTHON + TESTS + "data/make_immco.py '" + dir.path() + "'", &out) == 0
                   ? dir.path()
                   : std::string();
    }();
    return made;
}

// TRUTH: a strip's truth file, by fact: "spacer 3" -> its numbers.
struct TRUTH {
    std::map<std::string, std::vector<int>> facts;
    explicit TRUTH(const std::string& path) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            std::vector<int> v;
            for (int x; s >> x;)
                v.push_back(x);
            if (kind == "size" || kind == "darkest90") {
                facts[kind] = v;
            } else if (!v.empty()) {
                facts[kind + " " + std::to_string(v[0])] = std::vector<int>(v.begin() + 1, v.end());
            }
        }
    }
    const std::vector<int>& operator[](const std::string& k) const {
        static const std::vector<int> none;
        auto it = facts.find(k);
        return it == facts.end() ? none : it->second;
    }
};

class ImmcoStrip : public StripState {
  protected:
    void TearDown() override {
        zo_blot_destroy(info.get());
        kx_free(info->blot_hdr);
        kx_free(info->spot_region_hdr);
        spb_bin_destroy(&info->spot_bin);
        tdi_destroy(&info->img_cache);
        StripState::TearDown();
    }
    // open: the strip name with its header, cache and a layout of wells.
    void open(const std::string& name, const TRUTH& t) {
        const int width = t["size"][0], h = t["size"][1];
        head = pixel_header();
        head.width = head.original_width = width;
        head.height = 25 + h + 40;
        head.original_height = h;
        head.bytes = 1;
        head.max_value = 255;
        std::snprintf(info->img_path, sizeof info->img_path, "%s",
                      (strips() + "/" + name + ".tvx").c_str());
        info->img_info = &head;
        info->img_int_info = &lookup.info;
        info->blot_hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
        info->spot_region_hdr = sp_make_region();
        ASSERT_EQ(tdi_init(&info->img_cache, info->img_path, &head), 1);
        ASSERT_EQ(spb_bin_create(&info->spot_bin, width, head.height), SPB_DONE);
        strip_layout_current("imcdbrct", tens(t["size"][2]), 300);
        s_iRackType = ELISA_IMC;
        s_iImgWid = width;
        s_iImgHgt = h;
    }
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    LOOKUP lookup{8};
    IMG_INFO head{};
};

} // namespace

TEST_F(ImmcoStrip, SpacersSectionsAndCellsAsDrawn) {
    ASSERT_FALSE(strips().empty());
    for (const char* name : {"immco", "immco21", "nospacer0", "narrow0", "narrow5", "widebar",
                             "twelve", "tall", "wide"}) {
        SCOPED_TRACE(name);
        TearDown();
        info = std::make_unique<ZO_INFO>();
        StripState::SetUp();
        const TRUTH t(strips() + "/" + name + ".txt");
        open(name, t);
        const int width = t["size"][0], h = t["size"][1], result = t["size"][3];
        int d90 = -1;
        ASSERT_EQ(zo_elisa_HorizontalSlice(info.get(), 100, width - 1, (50 + h + 1) / 2, 1, &d90),
                  0);
        EXPECT_EQ(d90, t["darkest90"][0]);
        ASSERT_EQ(zo_elisa_IMMCOinit(info.get()), 0);
        const int r = zo_elisa_IMMCOspacers(info.get(), 100, width - 1, 25, 25 + h, d90);
        if (result < 0) continue; // only clean
        ASSERT_EQ(r, result);
        if (result) continue;
        ASSERT_EQ(zo_elisa_immco_num_spacers(), IMMCO_SPACERS);
        EXPECT_EQ(info->spot_region_hdr->num_spots, IMMCO_SPACERS);
        for (int i = 0; i < IMMCO_SPACERS; i++) {
            const SPOT* s = zo_elisa_immco_spacer(i);
            ASSERT_NE(s, nullptr) << i;
            EXPECT_EQ(std::vector<int>({s->left_x, s->right_x}), t["spacer " + std::to_string(i)])
                << i;
            EXPECT_TRUE(elisa_spacer(s));
            EXPECT_EQ(s->height, h + 1);
            // area of 0.1 mm pixels, ii at OD 2.30 of the linear lookup; the
            // outline's ends on its left and right columns
            EXPECT_NEAR(s->area, s->height * s->width * 0.01, 1e-9);
            EXPECT_NEAR(s->ii, s->area * 2.30, 1e-9);
            EXPECT_EQ(s->bnd_x[0], s->right_x);
            EXPECT_EQ(s->bnd_x[18], s->left_x);
            EXPECT_EQ(s->bnd_y[0], s->y);
            EXPECT_EQ(s->bnd_y[9], 25 + 2);
            EXPECT_EQ(s->bnd_y[27], 25 + h - 2);
        }
        ASSERT_EQ(zo_elisa_IMMCOsections(info.get()), IMMCO_SECTIONS);
        for (int i = 0; i < IMMCO_SECTIONS; i++) {
            const IMMCO_SECTION* s = zo_elisa_immco_section(i);
            int peaks = 0;
            for (int32_t p : s->peaks)
                peaks += p;
            EXPECT_EQ(std::vector<int>({s->back, peaks, s->top, s->bottom}),
                      t["section " + std::to_string(i)])
                << i;
        }
        ASSERT_EQ(zo_elisa_IMMCOgrid(info.get()), 0);
        ASSERT_NE(info->blot_grid, nullptr);
        EXPECT_EQ(info->blot_hdr->sel_norm_idx, 2);
        const int cells = info->blot_hdr->num_cols;
        EXPECT_EQ(cells, s_iElisaDots);
        for (int i = 0; i < cells; i++) {
            const BLOT_CELL& c = info->blot_grid[i];
            EXPECT_EQ(std::vector<int>({c.uleft_x, c.uright_x, c.uleft_y, c.lleft_y}),
                      t["box " + std::to_string(i)])
                << i;
        }
        // the drawn dots lie inside their boxes: the strip's truth, not our reading
        for (int i = 0; i < cells; i++) {
            const BLOT_CELL& c = info->blot_grid[i];
            const int x = (c.uleft_x + c.uright_x) / 2, y = 25 + h / 2;
            std::vector<int32_t> line((size_t)width);
            ASSERT_EQ(tdi_das_horizontal(&head, info->img_cache, y, 0, 0, line.data()), 1);
            EXPECT_EQ(line[(size_t)x], 120) << i;
        }
    }
}

TEST(ImmcoEdges, TheStripsTopAndBottomInTwoColumns) {
    // columns of IMMCO_COLUMN values, 255 past those given
    auto column = [](std::vector<int32_t> v) {
        v.resize(IMMCO_COLUMN, 255);
        return v;
    };
    std::vector<int32_t> light(57, 20), dark_top = light, low_bottom(80, 20);
    dark_top[5] = 150; // above 1.3 x 20 = 26, at least 50
    low_bottom[70] = 60;
    struct Case {
        int height;
        std::vector<int32_t> left, right;
        int top, bottom;
    } cases[] = {
        {60, column(light), column(light), 3, 57},            // edges where the values end
        {60, column(dark_top), column(light), 7, 57},         // the later top: index 5 + 1, + 1
        {100, column(low_bottom), column(low_bottom), 3, 70}, // 60 > 50: an edge
        // nothing read: both columns 255 from the middle on; top and bottom
        // meet there and are widened by 4 each way
        {100, column({}), column({}), 47, 55},
        {200, column(std::vector<int32_t>(80, 20)), column(std::vector<int32_t>(80, 20)), 3, 223},
        // a strip of 12 lines gives 9 values: 3 and 9 apart, widened
        {12, column(std::vector<int32_t>(9, 20)), column(std::vector<int32_t>(9, 20)), -1, 13},
    };
    for (const Case& c : cases) {
        int top = 0, bottom = 0;
        zo_elisa_immco_slices(c.height, 10, c.left.data(), 20, c.right.data(), &top, &bottom);
        EXPECT_EQ(top, c.top) << c.height;
        EXPECT_EQ(bottom, c.bottom) << c.height;
    }
}
