// The batch engine's camera acquisition, without a dialog, on the scanner
// library's test device configured as the devices.ini camera: a colour
// frame becomes the 8-bit in-memory image of device 26 holding 255 - the
// weighted sum scanimage's colour frame gives (kit_readback.py on the pair
// tik_write_inmemory writes), which the line cache reads without a file;
// an absent source gives nothing and writes nothing; the pair is written
// only whole.

#include "acquisition/cam_unattended.h"
#include "acquisition/tik_kit.h"
#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "platform/toolkit/ndtest.h"
#include "spots/td_img.h"
#include "tests/acquisition/acq_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

struct LookupFree {
    void operator()(IMGINTINFO* l) const { lookup_free(l); }
};

class Unattended : public ::testing::Test {
  protected:
    void SetUp() override {
        open_texts();
        ndtest_clear_alerts();
        fs::create_directories(inst.path() + "/SLOG");
        write_file(inst.path() + "/SLOG/slgmtch.txt", "0-7 *\n");
        SlogIni((inst.path() + "/SLOG").c_str());
        lookup.reset((IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO)));
    }
    void camera(const char* source) {
        ASSERT_EQ(configure_devices(inst.writeable(), std::string("[ZO34]\nCamera=TVX910\n"
                                                                  "TVX910_Name=TestCam\n"
                                                                  "TVX910_DataSource=") +
                                                          source + "\n"),
                  0);
    }
    std::string trace() const { return read_file(inst.path() + "/SLOG/slglog.txt"); }
    KitInstall inst;
    IMG_INFO head{};
    std::unique_ptr<IMGINTINFO, LookupFree> lookup;
};

TEST_F(Unattended, AColourFrameBecomesTheEightBitImageInMemory) {
    camera("test:0");
    ASSERT_EQ(ui_acquire_cameraNG(&head, lookup.get(), 130, "plate"), 1);
    EXPECT_NE(trace().find("exposure 0.13 s"), std::string::npos);
    EXPECT_EQ(head.bytes, 1);
    EXPECT_EQ(head.device, 26);
    EXPECT_EQ(tik_inmemory_bytes(), 1);
    // the copies go to the writeable folder, not the current one
    for (const char* copy : {"camera.bmp", "grayscale.bmp"}) {
        EXPECT_TRUE(fs::exists(inst.writeable() + copy)) << copy;
        EXPECT_FALSE(fs::exists(inst.path() + "/" + copy)) << copy;
    }
    const std::string root = inst.path() + "/plate01";
    ASSERT_EQ(tik_write_inmemory(root.c_str(), &head, lookup.get()), 1);
    const std::string pnm = inst.path() + "/oracle.pnm";
    ASSERT_TRUE(scanimage_to(pnm, "--mode Color --depth 8"));
    const auto lines = readback(root, pnm, 4);
    EXPECT_EQ(line_of(lines, "tvx"), "tvx 1 236 295");
    EXPECT_EQ(line_of(lines, "oracle"), "oracle equal");
    const std::string h = line_of(lines, "head");
    EXPECT_NE(h.find(" 26 "), std::string::npos) << h;
    // the line cache of a record without a path reads the image in memory
    IMG_CACHE* cache = nullptr;
    ASSERT_EQ(tdi_init(&cache, nullptr, &head), TDI_OK);
    const unsigned char* rows = tik_inmemory_image();
    for (int y : {0, 147, 294}) {
        const unsigned char* line = tdi_get_line(cache, y, 0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(std::memcmp(line, rows + 236 * y, 236), 0) << "line " << y;
    }
    tdi_destroy(&cache);
    ReleaseDib(1);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(Unattended, AnAbsentSourceOrRecordGivesNothingAndWritesNothing) {
    camera("test:7");
    EXPECT_EQ(ui_acquire_cameraNG(&head, lookup.get(), 100, "plate"), 0);
    EXPECT_NE(trace().find("could not open Twain datasource, FALSE"), std::string::npos);
    EXPECT_FALSE(fs::exists(inst.writeable() + "camera.bmp"));
    EXPECT_EQ(tik_inmemory_image(), nullptr);
    EXPECT_EQ(ui_acquire_cameraNG(nullptr, lookup.get(), 100, "plate"), 0);
    EXPECT_EQ(ui_acquire_cameraNG(&head, nullptr, 100, "plate"), 0);
    EXPECT_NE(trace().find("TROUBLE: NULL input ptrs, FALSE"), std::string::npos);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(Unattended, TheImageInMemoryIsWrittenOnlyWhole) {
    const std::string root = inst.path() + "/plate02";
    EXPECT_EQ(tik_write_inmemory(root.c_str(), &head, lookup.get()), 0) << "no image yet";
    camera("test:0");
    ASSERT_EQ(ui_acquire_cameraNG(&head, lookup.get(), 100, "plate"), 1);
    IMG_INFO other = head;
    other.width--;
    EXPECT_EQ(tik_write_inmemory(root.c_str(), &other, lookup.get()), 0) << "not its header";
    EXPECT_FALSE(fs::exists(root + ".tvx"));
    // a folder that is a file: nothing can be made in it
    write_file(inst.path() + "/file", "x");
    ndtest_answer_alert(1);
    EXPECT_EQ(tik_write_inmemory((inst.path() + "/file/plate02").c_str(), &head, lookup.get()), 0);
    // an information file that cannot be replaced: the new image goes again
    fs::create_directories(root + ".tvi");
    ndtest_answer_alert(1);
    EXPECT_EQ(tik_write_inmemory(root.c_str(), &head, lookup.get()), 0);
    EXPECT_FALSE(fs::exists(root + ".tvx"));
    EXPECT_EQ(ndtest_pending(), 0);
    ReleaseDib(1);
}

} // namespace
