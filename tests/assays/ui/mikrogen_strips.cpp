// Mikrogen band strips (data/make_mikrogen.py) through the spot finder
// with rack type 2: the band records equal mikrogen_oracle.py's field for
// field and lie on the drawn bands; a strip dark at both ends gives -1, one
// dark on top is read from its lower half. Then the strip chain places
// every antigen cell on its band and fits it to the strip's edges.

#include "tests/assays/ui/strip_native.h"

#include "assays/zo_mikrogen.h"
#include "spots/ui/zo_spot_find.h"

#include <cmath>
#include <cstdlib>

using namespace strip_native;

namespace {

const std::string& mikrogen_folder() {
    static TempDir dir;
    static std::string made = [] {
        int status = -1;
        shell(PYTHON + TESTS + "data/make_mikrogen.py '" + dir.path() + "'", &status);
        return status == 0 ? dir.path() : std::string();
    }();
    return made;
}

class MikrogenStrips : public StripNative {
  protected:
    void SetUp() override {
        StripNative::SetUp();
        ASSERT_FALSE(mikrogen_folder().empty()) << "make_mikrogen.py failed";
        zo_ElisaDB_reset();
        ASSERT_GT(zo_ElisaDB_init((mikrogen_folder() + "/layoutDB.bdb").c_str()), 0);
    }
    // find: the strip opened and its bands found by the spot finder; the
    // run for the oracle in *json.
    int find(const std::string& name, std::string* json) {
        const std::string path = mikrogen_folder() + "/" + name + ".tvx";
        open_strip(path, "MKG-8");
        SPOT_FIND_SETTINGS settings{};
        int search = 0;
        if (zo_elisa_spots_prepare("test", info, &settings, &search) < 0) return -2;
        EXPECT_EQ(settings.rack_type, 2);
        const SPOT_REGION* r = info->spot_region_hdr;
        const int box[4] = {r->x_loc, r->x_loc + r->width, r->y_loc, r->y_loc + r->height};
        const int found = zo_spot_find(info, &settings);
        zo_elisa_spots_finish(info, found);
        *json = "{\"image\": \"" + path +
                "\", \"width\": " + std::to_string(info->img_info->width) + ", \"box\": [" +
                std::to_string(box[0]) + ", " + std::to_string(box[1]) + ", " +
                std::to_string(box[2]) + ", " + std::to_string(box[3]) +
                "], \"result\": " + std::to_string(found < 0 ? -1 : zo_mkg_num_bands()) +
                ", \"truth\": \"" + mikrogen_folder() + "/" + name + ".json\", \"bands\": [";
        for (int i = 0; found >= 0 && i < zo_mkg_num_bands(); i++) {
            const MKG_BAND& b = zo_mkg_bands()[i];
            *json += std::string(i ? ", " : "") + "[" + std::to_string(b.back) + ", " +
                     std::to_string(b.dv) + ", " + std::to_string(b.height) + ", " +
                     std::to_string(b.width) + ", " + std::to_string(b.x) + ", " +
                     std::to_string(b.y) + ", " + std::to_string(b.left) + ", " +
                     std::to_string(b.right) + "]";
        }
        *json += "]}";
        return found;
    }
    std::string oracle(const std::string& json) {
        const std::string file = install->file("mikrogen.json");
        write_file(file, json);
        int status = -1;
        return shell(PYTHON + TESTS + "mikrogen_oracle.py '" + file + "' 2>&1", &status);
    }
};

} // namespace

TEST_F(MikrogenStrips, BandsEqualTheOracleAndLieOnTheDrawnBands) {
    for (const char* name : {"bands", "topdark", "darkends"}) {
        std::string json;
        const int found = find(name, &json);
        EXPECT_EQ(found, std::string(name) == "darkends" ? -1 : 0) << name;
        EXPECT_EQ(oracle(json), "OK\n") << name << "\n" << json;
        unload_unsaved();
    }
}

TEST_F(MikrogenStrips, TheChainPutsEachAntigenCellOnItsBand) {
    std::string json;
    ASSERT_EQ(find("bands", &json), 0);
    ASSERT_GT(info->spot_region_hdr->num_spots, 0);
    zo_elisa_filter(info);
    ASSERT_EQ(zo_elisa_positive(1, info), 1);
    zo_elisa_delete_left();
    ASSERT_EQ(zo_elisa_MKGIgG(), 1);
    ASSERT_EQ(zo_elisa_MKGcutoff(), 1);
    ASSERT_EQ(zo_elisa_create(info), 1);
    // the drawn centres (make_mikrogen.py): 160 + round(location x 5.5)
    const int locations[] = {0, 10, 30, 50, 70, 90, 110, 130, 150, 170, 190};
    const bool drawn[] = {true, true, true, true, false, true, false, true, true, false, true};
    ASSERT_EQ(info->blot_hdr->num_cols, 11);
    for (int i = 0; i < 11; i++) {
        const BLOT_CELL& c = info->blot_grid[i];
        const int centre = 160 + (int)std::floor(locations[i] * 5.5 + 0.5);
        const int mid = (c.uleft_x + c.uright_x) / 2;
        if (drawn[i]) {
            EXPECT_LE(std::abs(mid - centre), 1) << i << ": " << mid << " " << centre;
        }
        if (i >= 3) {
            // the strip's rows 25 .. 104, fitted from the columns beside it
            EXPECT_LE(std::abs(c.uleft_y - 25), 3) << i;
            EXPECT_LE(std::abs(c.lleft_y - 104), 2) << i;
        }
    }
}
