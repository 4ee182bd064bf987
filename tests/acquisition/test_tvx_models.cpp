// The camera and scanner tables: which names are models, which have
// equipment records (the two lists differ on purpose), what a loaded
// camera gives the next image header, and the scanner rows the dialogs
// will clamp with.

#include "acquisition/tik_kit.h"
#include "acquisition/tvx_models.h"
#include "tests/acquisition/acq_util.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(Models, CamerasAreModelsOrEquipmentOrBoth) {
    struct {
        const char* name;
        int model, colour, device; // device: the header's code after LoadTvxCamera
        bool equipment;
    } rows[] = {
        {"SENSYS", 1, 0, 4, true},   {"TVX910", 1, 1, 26, true}, {"TVX920", 1, 0, 27, false},
        {"TVX930", 1, 0, 28, false}, {"TUCSEN", 0, 0, 0, true},  {"tvx910", 0, 0, 0, false},
        {"", 0, 0, 0, false},
    };
    TempDir dir;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        int colour = -1;
        EXPECT_EQ(IsTvxCamera(r.name, &colour), r.model);
        EXPECT_EQ(colour, r.colour);
        EXPECT_EQ(FindCameraERecord(r.name) != nullptr, r.equipment);
        EXPECT_EQ(LoadTvxCamera(r.name, "source", "short"), r.model);
        if (!r.model) continue;
        EXPECT_STREQ(GetTvxCameraShortName(), "short");
        // the next image records the camera
        WIN_HGLOBAL dib = make_dib({8, 1, 1}, [](int, int, int) { return 0u; });
        ASSERT_EQ(tik_write_DIB_to_file(dir.file("img").c_str(), dib, 0, 1, 1, 0), 1);
        win_global_free(dib);
        std::istringstream head(line_of(readback(dir.file("img")), "head"));
        std::string word;
        for (int i = 0; i < 12; i++)
            head >> word;
        EXPECT_EQ(word, std::to_string(r.device));
    }
    CAM_EREC* cam = FindCameraERecord("TVX910");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->color + cam->invert_default, 2);
    EXPECT_EQ(cam->bit_depth, 8);
    EXPECT_EQ(FindCameraERecord("SENSYS")->bit_depth, 14);
}

TEST(Models, ScannersKeepTheirBedsLimitsAndTexts) {
    struct {
        const char* name;
        double refl_length, trans_length;
        const char* width_text;
    } rows[] = {
        {"MICROTEK", 13.7, 10.0, "21"},
        {"TVX9100", 13.7, 10.0, "21"},
        {"TVX9200", 16.5, 15.7, "29"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(IsTvxScanner(r.name), 1);
        EXPECT_EQ(LoadTvxScanner(r.name, "ignored", "ignored"), 1);
        SCAN_EREC* s = FindScannerERecord(r.name);
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(s->refl_length, r.refl_length);
        EXPECT_DOUBLE_EQ(s->trans_length, r.trans_length);
        // the fields' limits are the smaller beds' for every scanner
        EXPECT_EQ(s->max_refl_width, 21);
        EXPECT_STREQ(s->max_refl_width_text, r.width_text);
        EXPECT_EQ(s->auto_calibrate + s->adapter_known + s->row_order, 3);
        EXPECT_EQ(s->native, 0);
        EXPECT_EQ(s->bit_depth, 16);
        EXPECT_EQ(s->brightness_min, -100);
        EXPECT_STREQ(s->brightness_max_text, "100");
        EXPECT_EQ(s->resolutions[3], 600);
        EXPECT_STREQ(s->short_name, "") << "filled by the scanner command";
    }
    EXPECT_EQ(IsTvxScanner("TVX910"), 0);
    EXPECT_EQ(LoadTvxScanner("EPSON", "", ""), 0);
    EXPECT_EQ(FindScannerERecord(nullptr), nullptr);
}

} // namespace
