// A Mikrogen strip (data/make_mikrogen.py) and an IMMCO strip
// (data/make_immco.py, 'kinds') with known positive and blank antigens go
// through the strip finding chain, the strip quantification and the scores
// with cut-off code 0: every drawn positive is Pos, every blank Neg, and
// volumes and scores equal blot_oracle.py's and strip_score_oracle.py's on
// our boxes (ui/strip_kinds_check.py).

#include "tests/assays/ui/strip_native.h"

#include "assays/info/zo_elisa_cutoff.h"
#include "assays/zo_elisa_metrics.h"
#include "spots/ui/zo_spot_find.h"

using namespace strip_native;

namespace {

class StripKinds : public StripNative {
  protected:
    // grid: the strip name of script's folder opened under layout and
    // gridded, quantified and scored as the strip workflow does it; the
    // run for strip_kinds_check.py. false when a step failed.
    bool grid(const std::string& script, const std::string& name, const char* layout,
              std::string* json) {
        const std::string dir = made(script);
        if (dir.empty()) return false;
        zo_ElisaDB_reset();
        if (zo_ElisaDB_init((dir + "/layoutDB.bdb").c_str()) <= 0) return false;
        open_strip(dir + "/" + name + ".tvx", layout);
        SPOT_FIND_SETTINGS settings{};
        int search = 0;
        if (zo_elisa_spots_prepare("test", info, &settings, &search) < 0) return false;
        const int found = zo_spot_find(info, &settings);
        EXPECT_EQ(found, 0) << name;
        if (zo_elisa_spots_finish(info, found) < 0) return false;
        zo_elisa_filter(info);
        EXPECT_EQ(zo_elisa_positive(1, info), 1) << name;
        zo_elisa_delete_left();
        EXPECT_EQ(zo_elisa_MKGIgG(), 1) << name;
        EXPECT_EQ(zo_elisa_MKGcutoff(), 1) << name;
        EXPECT_EQ(zo_elisa_create(info), 1) << name;
        if (!info->blot_grid) return false;
        EXPECT_EQ(bl_quant_blots(info->img_path, info->blot_hdr, info->blot_grid,
                                 info->img_int_info, info->img_info, 1),
                  0);
        const int cols = info->blot_hdr->num_cols;
        const std::vector<BLOT_CELL> before(info->blot_grid, info->blot_grid + cols);
        const int rack = s_iRackType;
        const int cutoff = zo_elisa_cutoff(info, rack);
        EXPECT_EQ(cutoff, 100); // code 0
        EXPECT_EQ(zo_elisa_metrics(rack, cutoff, info->blot_hdr, info->blot_grid), 1);
        *json = "{\"fixture\": \"" + dir + "/" + name +
                ".json\", \"rack\": " + std::to_string(rack) +
                ", \"cutoff\": " + std::to_string(cutoff) +
                ", \"norm\": " + std::to_string(info->blot_hdr->sel_norm_idx) + ", \"cells\": [";
        for (int i = 0; i < cols; i++) {
            const BLOT_CELL& b = before[(size_t)i];
            const BLOT_CELL& c = info->blot_grid[i];
            *json += std::string(i ? ", " : "") + "{\"corners\": [" + std::to_string(b.uleft_x) +
                     ", " + std::to_string(b.uleft_y) + ", " + std::to_string(b.uright_x) + ", " +
                     std::to_string(b.uright_y) + ", " + std::to_string(b.lright_x) + ", " +
                     std::to_string(b.lright_y) + ", " + std::to_string(b.lleft_x) + ", " +
                     std::to_string(b.lleft_y) + "], \"flags_in\": " + std::to_string(b.flags) +
                     ", \"volume\": " + num(b.ii) + ", \"flags\": " + std::to_string(c.flags) +
                     ", \"ii\": " + num(c.ii) + "}";
        }
        *json += "]}";
        return true;
    }
    std::string check_scores(const std::string& json) {
        const std::string file = install->file("kinds.json");
        write_file(file, json);
        int status = -1;
        return shell(PYTHON + TESTS + "ui/strip_kinds_check.py '" + file + "' 2>&1", &status);
    }
    static int result(const BLOT_CELL& c) { return (int)((c.flags & CELL_RESULT) >> 8); }
};

} // namespace

TEST_F(StripKinds, MikrogenPositivesArePosAndBlanksNeg) {
    std::string json;
    ASSERT_TRUE(grid("make_mikrogen.py", "bands", "MKG-8", &json));
    // make_mikrogen.py's darkness of each band; cell 2 the cut-off band,
    // the negative control
    const int darkness[] = {200, 170, 150, 190, 0, 180, 0, 200, 170, 0, 190};
    ASSERT_EQ(info->blot_hdr->num_cols, 11);
    for (int i = 2; i < 11; i++) {
        const BLOT_CELL& c = info->blot_grid[i];
        EXPECT_EQ(result(c), i > 2 && darkness[i] ? ELISA_RESULT_POS : ELISA_RESULT_NEG) << i;
    }
    EXPECT_EQ(info->blot_grid[2].flags & CELL_SCORE, 0u);
    EXPECT_EQ(check_scores(json), "OK\n") << json;
}

TEST_F(StripKinds, ImmcoPositivesArePosAndBlanksNeg) {
    std::string json;
    ASSERT_TRUE(grid("make_immco.py", "kinds", "IMMCO-25", &json));
    // make_immco.py's KINDS: each cell's dot darkness, cell 2 the negative
    const int darkness[] = {150, 150, 60,  0, 150, 0,   0, 150, 150, 0, 150, 0, 150,
                            0,   0,   150, 0, 150, 150, 0, 0,   150, 0, 150, 0};
    ASSERT_EQ(info->blot_hdr->num_cols, 25);
    for (int i = 0; i < 25; i++) {
        const BLOT_CELL& c = info->blot_grid[i];
        EXPECT_EQ(result(c), i != 2 && darkness[i] ? ELISA_RESULT_POS : ELISA_RESULT_NEG) << i;
    }
    EXPECT_EQ(check_scores(json), "OK\n") << json;
}
