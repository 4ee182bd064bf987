// File > Acquire end to end, in the main window, over the scanner
// library's test device configured for each case: Select TWAIN Source...
// offers the installed sources, the user picks one, answers the colour
// question and the destination, and the image opens holding the pixels
// scanimage (the oracle) gives, stored as acquisition stores them (read
// back by kit_readback.py), with the scan's pixel size and the default
// lookup; TWAIN... then acquires without the dialog. A failing device
// says why and changes nothing. Then the source dialog on its own, and
// devices.ini at start-up with the menus it labels.

#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_profile.h"
#include "tests/acquisition/acq_util.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// use_sane_config: the scanner library of this process reads a folder of
// its own: the test device (two devices drawing the colour pattern at 75
// dpi, with the test.conf lines given), or no device at all, and aliases.
void use_sane_config(const TempDir& dir, const std::string& test_conf, bool devices = true,
                     const std::string& aliases = "") {
    write_file(dir.file("dll.conf"), devices ? "test\n" : "");
    write_file(dir.file("test.conf"),
               "number_of_devices 2\ntest-picture \"Color pattern\"\nresolution 75.0\n" +
                   test_conf);
    if (!aliases.empty()) write_file(dir.file("dll.aliases"), aliases);
    setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
}

// options: the entries of an option menu.
std::vector<std::string> options(ND_WIDGET option) {
    std::vector<std::string> names;
    const int keep = ndtkit_option_get_index(option);
    for (int i = 0; i < ndtkit_option_count(option); i++) {
        ndtkit_option_set_index(option, i);
        char text[300];
        ndtkit_widget_text(option, text, sizeof text);
        names.emplace_back(text);
    }
    ndtkit_option_set_index(option, keep);
    return names;
}

// pick: the source dialog's answer: entry index (checking what it offers
// and which entry it preselected), then OK (1) or Cancel (2).
void pick(int index, int button, std::vector<std::string> offered = {"test:0", "test:1"},
          int preselected = 0) {
    ndtest_answer_modal([=](ND_WIDGET w) {
        EXPECT_STREQ(ndvgm_widget_name(w), "twainsel_win");
        ND_WIDGET option = ndres_child(w, 0);
        EXPECT_EQ(options(option), offered);
        EXPECT_EQ(ndtkit_option_get_index(option), preselected);
        if (index != preselected) ndtest_choose(option, index);
        ndtest_press_child(w, button);
    });
}

// The colour question's answer: button k (1..3 a component, 4 combined).
void answer_colour(int k) {
    ndtest_answer_modal([=](ND_WIDGET w) {
        EXPECT_STREQ(ndvgm_widget_name(w), "rgb_color");
        ndtest_press_child(w, k);
    });
}

std::string default_source(const std::string& writeable) {
    char got[300];
    win_profile_get((writeable + "tarvexw.ini").c_str(), "TWAIN", "Default Source", "", got,
                    sizeof got);
    return got;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) w.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return w;
}

// ---------------------------------------------------------------------------
// Select TWAIN Source... and TWAIN...

struct SOURCE_CASE {
    const char* name;
    const char* conf;    // the device's mode and depth
    int colour;          // the colour answer, 0 for a grey device
    const char* oracle;  // scanimage's options
    int bytes;           // per stored pixel
    const char* density; // the lookup's largest density
};

const SOURCE_CASE kSources[] = {
    {"grey8", "mode Gray\ndepth 8\n", 0, "--mode Gray --depth 8", 1, "2.3"},
    {"grey16", "mode Gray\ndepth 16\n", 0, "--mode Gray --depth 16", 2, "5"},
    {"colour24_first", "mode Color\ndepth 8\n", 1, "--mode Color --depth 8", 1, "2.3"},
    {"colour24_third", "mode Color\ndepth 8\n", 3, "--mode Color --depth 8", 1, "2.3"},
    {"colour48_combined", "mode Color\ndepth 16\n", 4, "--mode Color --depth 16", 2, "5"},
};

void PrintTo(const SOURCE_CASE& c, std::ostream* os) {
    *os << c.name;
}

class AcquireSource : public MainWindow, public ::testing::WithParamInterface<SOURCE_CASE> {
  protected:
    void SetUp() override {
        use_sane_config(sane, GetParam().conf);
        open(SM_ALL);
        info = zo_get_info_ptr();
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s/", images.path().c_str());
        ndtest_clear_alerts();
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    bool no_temporary_pair() const {
        const std::string root = TikMakeFileName();
        return !fs::exists(root + ".tvx") && !fs::exists(root + ".tvi");
    }
    // acquired: checks the open image against the oracle.
    void acquired(const std::string& name) {
        const SOURCE_CASE& c = GetParam();
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon) << "the image is open";
        EXPECT_EQ(std::string(info->img_path), images.file(name + ".tvx"));
        EXPECT_TRUE(no_temporary_pair());
        const std::string pnm = images.file("oracle.pnm");
        ASSERT_TRUE(scanimage_to(pnm, c.oracle));
        const auto lines = readback(images.file(name), pnm, c.colour ? c.colour : 4);
        EXPECT_EQ(line_of(lines, "tvx"), "tvx " + std::to_string(c.bytes) + " 236 295");
        EXPECT_EQ(line_of(lines, "oracle"), "oracle equal");
        // the scan's pixel size: 75 dpi, 2953 pixels per metre, 338 micrometres
        const auto head = words(line_of(lines, "head"));
        ASSERT_EQ(head.size(), 16u);
        EXPECT_EQ(head[4] + " " + head[5] + " " + head[6] + " " + head[7], "338 -3 338 -3");
        const auto range = words(line_of(lines, "range"));
        ASSERT_EQ(range.size(), 3u);
        EXPECT_EQ(line_of(lines, "lookup"), "lookup " + std::to_string(info->interp_mode) +
                                                " 256 2 0 " + c.density + " " + range[1] + " " +
                                                range[2]);
    }
    TempDir sane, images;
    ZO_INFO* info = nullptr;
};

TEST_P(AcquireSource, TheChosenSourcesImageOpensAndTwainAcquiresAgain) {
    const SOURCE_CASE& c = GetParam();
    pick(0, 1);
    if (c.colour) answer_colour(c.colour);
    ndtest_answer_files({images.file("gel.tvx")});
    mainNfySelMenuBar(win, ZO_CMD_TWAIN_SOURCE);
    EXPECT_STREQ(ui_SelectedTWAINSource(), "test:0");
    EXPECT_EQ(default_source(install->writeable()), "test:0");
    acquired("gel");
    // TWAIN... is offered now and acquires from the same source without the dialog
    bool enabled = false;
    for (const auto& item : ndtest_open_submenu(win, 106))
        if (item.id == ZO_CMD_ACQUIRE_TWAIN) enabled = item.enabled;
    EXPECT_TRUE(enabled);
    if (c.colour) answer_colour(c.colour);
    ndtest_answer_files({images.file("again.tvx")});
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_TWAIN);
    acquired("again");
    EXPECT_TRUE(ndtest_alerts().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, AcquireSource, ::testing::ValuesIn(kSources),
                         [](const auto& p) { return std::string(p.param.name); });

class FailingSource : public AcquireSource {};

TEST_P(FailingSource, AFailingDeviceSaysWhyAndLeavesTheOpenImage) {
    const std::string old = write_image(images, "old", 20, 10);
    std::snprintf(info->img_path, sizeof info->img_path, "%s", old.c_str());
    std::snprintf(info->img_name, sizeof info->img_name, "old.tvx");
    zo_load_image(win);
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
    pick(1, 1);
    ndtest_answer_alert(1);
    const size_t pickers = ndtest_pickers().size();
    mainNfySelMenuBar(win, ZO_CMD_TWAIN_SOURCE);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Null pointer from DIB - TWAIN acquire failed.\ntest:1: Error during device I/O");
    EXPECT_EQ(ndtest_pickers().size(), pickers) << "no destination is asked for";
    EXPECT_EQ(std::string(info->img_path), old);
    EXPECT_TRUE(info->img_ptr && info->img_ptr->icon);
    EXPECT_TRUE(no_temporary_pair());
}

INSTANTIATE_TEST_SUITE_P(Devices, FailingSource,
                         ::testing::Values(SOURCE_CASE{
                             "io_error", "read-status-code \"SANE_STATUS_IO_ERROR\"\n", 0, "", 1,
                             ""}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// The source dialog

class SourceDialog : public MainWindow {
  protected:
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    TempDir sane;
};

TEST_F(SourceDialog, LeavesOutOwnSourcesAndRemembersTheLastChoice) {
    use_sane_config(sane, "", true, "alias TarVex:0 test:0\n");
    open(SM_ALL);
    // every source, the first preselected; the second is picked
    pick(1, 1, {"TarVex:0", "test:1"}, 0);
    EXPECT_EQ(ui_twainsel_activate(win, 0, 0, 1), 1);
    EXPECT_STREQ(ui_SelectedTWAINSource(), "test:1");
    EXPECT_EQ(default_source(install->writeable()), "test:1");
    // the program's own left out; the last choice preselected
    pick(0, 2, {"test:1"}, 0);
    EXPECT_EQ(ui_twainsel_activate(win, 0, 1, 1), 0);
    // picked, then cancelled: the pick stays chosen, the default does not change
    pick(0, 2, {"TarVex:0", "test:1"}, 1);
    EXPECT_EQ(ui_twainsel_activate(win, 1, 0, 0), 0);
    EXPECT_STREQ(ui_SelectedTWAINSource(), "TarVex:0");
    EXPECT_EQ(default_source(install->writeable()), "test:1");
    // the chosen source left out: the first is preselected
    pick(0, 1, {"test:1"}, 0);
    EXPECT_EQ(ui_twainsel_activate(win, 0, 1, 1), 1);
    EXPECT_STREQ(ui_SelectedTWAINSource(), "test:1");
    // the options panels' list: the same exclusions, freed by its owner
    char** list = nullptr;
    ASSERT_EQ(ui_twainsel_devices(&list, 0, 1), 1);
    EXPECT_STREQ(list[0], "test:1");
    ReleaseTwainDevList(list, 1);
}

TEST_F(SourceDialog, WithoutSourcesNothingIsShown) {
    use_sane_config(sane, "", false);
    open(SM_ALL);
    EXPECT_EQ(ui_twainsel_activate(win, 0, 0, 1), 0);
    int count = -1;
    EXPECT_EQ(MakeTwainDevList(&count), nullptr);
    EXPECT_EQ(count, 0);
    char** list = (char**)&count;
    EXPECT_EQ(ui_twainsel_devices(&list, 0, 0), 0);
    EXPECT_EQ(list, nullptr);
    // and File > Select TWAIN Source... does nothing
    mainNfySelMenuBar(win, ZO_CMD_TWAIN_SOURCE);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(SourceDialog, WithoutAnySourceTheDevicesAreSaidNotToBeThere) {
    // the scanner library works and finds nothing: the devices.ini scanner
    // and camera are said not to be installed, by their short names
    use_sane_config(sane, "", false);
    open(SM_ALL);
    ASSERT_EQ(configure_devices(install->writeable(),
                                "[ZO34]\nCamera=TVX910\nTVX910_Name=Gel Cam\n"
                                "TVX910_DataSource=test:0\nScanner=TVX9100\nTVX9100_Name=Flat "
                                "Bed\nTVX9100_DataSource=test:1\n"),
              0);
    ndtest_answer_alert(MH_OK);
    ndtest_answer_alert(MH_OK);
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
    std::vector<std::string> said;
    for (const auto& a : ndtest_alerts())
        said.push_back(a.text);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "No scanner is installed: SANE finds no device at all.\nConnect Flat "
                        "Bed, switch it on and try again.",
                        "No camera is installed: SANE finds no device at all.\nConnect Gel Cam, "
                        "switch it on and try again."}));
    EXPECT_EQ(ndtest_count_windows("acquire0905", "scanner_win"), 0);
    EXPECT_EQ(ndtest_count_windows("acquire0905", "sensys_win"), 0);
}

// ---------------------------------------------------------------------------
// devices.ini at start-up

// start: the program started in this process in inst, running steps at its
// event loop; zo_main's result.
int start(TestInstall& inst, const std::string& devices, std::function<void()> steps) {
    write_file(inst.writeable() + "devices.ini", devices);
    inst.enter(false);
    ndtest_at_main_loop(std::move(steps));
    char arg0[] = "tarvex";
    char* argv[] = {arg0, nullptr};
    return zo_main(1, argv);
}

TEST(DevicesAtStartUp, TheConfiguredDevicesNameTheMenusAndTheImages) {
    TestInstall inst;
    std::vector<NDTEST_MENU_ITEM> items;
    const int r = start(inst,
                        "[ZO34]\nCamera=TVX910\nTVX910_Name=Gel Cam\nTVX910_DataSource=test:0\n"
                        "Scanner=TVX9200\nTVX9200_Name=Big Bed\nTVX9200_DataSource=test:1\n",
                        [&] {
                            items = ndtest_open_submenu(zo_get_main_window(), 106);
                            ndtest_close(zo_get_main_window());
                        });
    ASSERT_EQ(r, 0);
    std::vector<std::string> labels;
    for (const auto& i : items)
        labels.push_back(std::to_string(i.id) + " " + i.label + (i.enabled ? "" : " (off)"));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"1011 &Select TWAIN Source...", "1012 &TWAIN... (off)",
                                        "1013 Big Bed Scanner...", "1014 Gel Cam Camera..."}));
    EXPECT_EQ(g_bCamIsColor, 1);
    // a plain acquisition records the camera's device code
    TempDir dir;
    WIN_HGLOBAL dib = make_dib({8, 2, 1}, [](int, int, int) { return 1u; });
    ASSERT_EQ(tik_write_DIB_to_file(dir.file("img").c_str(), dib, 0, 1, 1, 0), 1);
    win_global_free(dib);
    const auto head = words(line_of(readback(dir.file("img")), "head"));
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ(head[11], "26");
}

TEST(DevicesAtStartUp, TwoCamerasAreAConfigurationError) {
    TestInstall inst;
    ndtest_clear_alerts();
    ndtest_answer_alert(1);
    std::vector<NDTEST_MENU_ITEM> items;
    const int r = start(inst, "[ZO34]\nCamera=TVX910,TVX920\n", [&] {
        items = ndtest_open_submenu(zo_get_main_window(), 106);
        ndtest_close(zo_get_main_window());
    });
    ASSERT_EQ(r, 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Device Configuration Error. The scanner cannot autocalibrate.");
    std::vector<int> ids;
    for (const auto& i : items)
        ids.push_back(i.id);
    EXPECT_EQ(ids, (std::vector<int>{1011, 1012})) << "no device configured";
    EXPECT_EQ(g_bCamIsColor, 0);
}

// ---------------------------------------------------------------------------
// The source an earlier run stored, after a restart: TWAIN... is offered
// and acquires from it while it is installed, and not when it is gone.

struct STORED_CASE {
    const char* name;
    const char* stored; // the default source in tarvexw.ini
    bool offered;
};

void PrintTo(const STORED_CASE& c, std::ostream* os) {
    *os << c.name;
}

class StoredSource : public ::testing::TestWithParam<STORED_CASE> {};

TEST_P(StoredSource, TwainIsOfferedAfterARestartWhileTheSourceIsThere) {
    const STORED_CASE& c = GetParam();
    TempDir sane;
    use_sane_config(sane, "mode Gray\ndepth 8\n");
    TestInstall inst;
    ASSERT_EQ(win_profile_put((inst.writeable() + "tarvexw.ini").c_str(), "TWAIN", "Default Source",
                              c.stored),
              1);
    bool enabled = !c.offered;
    std::string selected = "unset";
    const int r = start(inst, "", [&] {
        for (const auto& item : ndtest_open_submenu(zo_get_main_window(), 106))
            if (item.id == ZO_CMD_ACQUIRE_TWAIN) enabled = item.enabled;
        selected = ui_SelectedTWAINSource();
        ndtest_close(zo_get_main_window());
    });
    ASSERT_EQ(r, 0);
    EXPECT_EQ(enabled, c.offered);
    EXPECT_EQ(selected, c.offered ? c.stored : "");
}

INSTANTIATE_TEST_SUITE_P(Sources, StoredSource,
                         ::testing::Values(STORED_CASE{"installed", "test:1", true},
                                           STORED_CASE{"gone", "test:7", false}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
