// The acquisition commands over a fake device that leaves a numpy-written
// native image under the temporary root: only the camera names its image
// without a dialog; a scan is turned as numpy's rot90 turns the values,
// and one that cannot be turned is named with the state it is left in;
// in a colony, ELISA blot or NSF batch run the plan's source is used; the
// scanner's settings come back into the record, and a calibrated scan
// marks the image; a cancelled scanner dialog leaves the batch run alone;
// an acquisition over an existing image that cannot be put in place (a
// refused rename, a full disk, another file system) keeps the earlier pair
// byte for byte and names the file, and neither it nor a cancelled
// destination leaves the acquired work files behind; an automatic camera
// image that cannot be written ends the run; and with the acquisition
// layer itself, a cancelled or refused device step changes no open image.

#include "tests/mainwin/ui/mainwin_fixture.h"

#include "calibration/cal_scan.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "imagefiles/io_head.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_cmd_acquire.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string python(const std::string& args) {
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR
                      "/tests/mainwin/data/acquired_image.py " +
                      args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "python3 did not start";
    std::string out;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    pclose(p);
    return out;
}

// The fake device: what it is told to do, and what it was asked.
struct FAKE {
    std::string root;        // the temporary root it hands out
    int result = 1;          // of the acquisition or dialog
    std::string suggested;   // the name a dialog suggests
    int auto_calibrated = 0; // the scanner's report
    int32_t scan_to[8] = {}; // settings the scanner dialog leaves (when set_scan)
    bool set_scan = false;
    int32_t scan_seen[8] = {}; // settings the scanner dialog was given
    std::string selected = "Fake Source";
    std::vector<std::string> sources; // sources acquired from
    int colour_attrib = -1;
    int camera_attribs[4] = {-1, -1, -1, -1};
    int32_t camera_exposure_to = 0;   // exposure the camera dialog leaves (0: as given)
    IMG_INFO* auto_records = nullptr; // the header the camera without a dialog filled
    bool write_fails = false;         // the in-memory image cannot be written
    bool plain = false;               // the image written here: its values do not matter
};
FAKE s_fake;

// leave_image: a 12 x 8 image of numpy values at root (write_image_in's
// when plain), with its header.
bool leave_image(const std::string& root) {
    if (s_fake.plain) {
        const fs::path p(root);
        write_image_in(p.parent_path().string(), p.filename().string(), 12, 8);
        return true;
    }
    if (python("make '" + root + "' 12 8") != "ok\n") return false;
    IMG_INFO ii{};
    ii.width = ii.original_width = 12;
    ii.height = ii.original_height = 8;
    ii.bytes = 1;
    ii.x_resolution = ii.y_resolution = 85;
    ii.x_scale = ii.y_scale = -3;
    ii.max_value = 255;
    ANALYSIS_ITEM item{AT_IMG_INFO, &ii, nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    return io_write_inf((root + ".tvx").c_str(), list, 1) == 0;
}

int fake_twainsel(ND_WIDGET, int, int, int) {
    return s_fake.result;
}
const char* fake_selected() {
    return s_fake.selected.c_str();
}
void fake_set_source(const char*) {}
const char* fake_make_name() {
    return s_fake.root.c_str();
}
int fake_acquire(const char*, const char* source, const char* root, int, int, int) {
    s_fake.sources.push_back(source);
    return s_fake.result == 1 && leave_image(root) ? 1 : 0;
}
int fake_scanner(ND_WIDGET, const char* root, char* suggested, int, int, int, int* calibrate,
                 int* auto_ok, char*, int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                 int32_t* f, int32_t* g, int32_t* h) {
    int32_t* set[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; i++) {
        s_fake.scan_seen[i] = *set[i];
        if (s_fake.set_scan) *set[i] = s_fake.scan_to[i];
    }
    *calibrate = s_fake.auto_calibrated;
    *auto_ok = s_fake.auto_calibrated;
    std::snprintf(suggested, 256, "%s", s_fake.suggested.c_str());
    return s_fake.result && leave_image(root) ? 1 : 0;
}
int fake_camera(ND_WIDGET, const char* root, char* suggested, char*, int, int, int32_t*,
                int32_t* exposure, int32_t*, int*, int*, char*) {
    std::snprintf(suggested, 256, "%s", s_fake.suggested.c_str());
    if (s_fake.camera_exposure_to) *exposure = s_fake.camera_exposure_to;
    return s_fake.result == 1 && leave_image(root) ? 1 : 0;
}
int fake_camera_auto(IMG_INFO* head, IMGINTINFO* lookup, int, const char*) {
    // its own records: never the open image's
    EXPECT_NE(head, zo_get_info_ptr()->img_info);
    EXPECT_NE(lookup, zo_get_info_ptr()->img_int_info);
    s_fake.auto_records = head;
    return s_fake.result == 1 ? 1 : 0;
}
// the in-memory image written as the temporary pair, with the records the
// camera filled
int fake_write_inmemory(const char* root, IMG_INFO* head, IMGINTINFO*) {
    EXPECT_EQ(head, s_fake.auto_records);
    return !s_fake.write_fails && leave_image(root) ? 1 : 0;
}
void fake_camera_attribs(int a, int b, int c, int d) {
    int v[4] = {a, b, c, d};
    for (int i = 0; i < 4; i++)
        s_fake.camera_attribs[i] = v[i];
}
void fake_colour(int c) {
    s_fake.colour_attrib = c;
}

const ZO_ACQUIRE_DEVICE kFake = {fake_twainsel,  fake_selected,      fake_set_source,
                                 fake_make_name, fake_acquire,       fake_scanner,
                                 fake_camera,    fake_camera_auto,   fake_camera_attribs,
                                 fake_colour,    fake_write_inmemory};

class Acquire : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        SlogIni(install->file("SLOG").c_str());
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s/", dir.path().c_str());
        s_fake = FAKE{};
        s_fake.root = tmp.file("acq");
        zo_acquire_set_device(&kFake);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        zo_acquire_set_device(nullptr);
        S_tesk_mode = TESK_MODE_NONE;
        g_bElisa = g_bNSF = 0;
        cal_sets_forget();
        if (open_now()) zo_unload_image();
        EXPECT_EQ(ndtest_pending(), 0);
        MainWindow::TearDown();
    }
    bool open_now() const { return info->img_ptr && info->img_ptr->icon; }
    void clear_trace() { write_file(install->file("SLOG/slglog.txt"), ""); }
    int traced(const std::string& name) const {
        std::istringstream lines(install->trace());
        std::string line;
        int n = 0;
        while (std::getline(lines, line))
            n += line.find(name) != std::string::npos;
        return n;
    }
    // show_old: an image opened the usual way, as the one a command replaces.
    void show_old() {
        const std::string path = write_image(dir, "old", 20, 10);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "old.tvx");
        zo_load_image(win);
        ASSERT_TRUE(open_now());
    }
    bool temp_files_exist() const {
        return fs::exists(s_fake.root + ".tvx") || fs::exists(s_fake.root + ".tvi");
    }
    // automatic_plate: a colony run whose plan photographs its plates, at
    // its plate name, with the old image open.
    void automatic_plate(const std::string& name) {
        show_old();
        S_tesk_mode = TESK_MODE_COLONY;
        S_tesk_ptr = &info->tesk_plans[3];
        S_tesk_ptr->bAutoAcquire = 1;
        S_curr_op = S_max_op = 0;
        std::snprintf(S_tesk_ptr->curr_name, sizeof S_tesk_ptr->curr_name, "%s", name.c_str());
    }

    TempDir dir, tmp;
    ZO_INFO* info = nullptr;
};

TEST_F(Acquire, OnlyTheCameraNamesItsImageWithoutADialog) {
    struct {
        int id;
        bool dialog;
    } rows[] = {
        {ZO_CMD_ACQUIRE_TWAIN, true},
        {ZO_CMD_ACQUIRE_SCANNER, true},
        {ZO_CMD_ACQUIRE_CAMERA, false},
        {ZO_CMD_TWAIN_SOURCE, true},
    };
    int n = 0;
    for (auto& r : rows) {
        SCOPED_TRACE(r.id);
        const std::string name = "image" + std::to_string(n++);
        s_fake.suggested = name;
        const size_t pickers = ndtest_pickers().size();
        if (r.dialog) ndtest_answer_files({dir.file(name + ".tvx")});
        mainNfySelMenuBar(win, r.id);
        EXPECT_EQ(ndtest_pickers().size(), pickers + (r.dialog ? 1 : 0));
        ASSERT_TRUE(open_now());
        EXPECT_EQ(std::string(info->img_path), dir.file(name + ".tvx"));
        EXPECT_EQ(std::string(S_load_img_path), dir.file(name + ".tvx"));
        EXPECT_EQ(std::string(info->img_name), name + ".tvx");
        EXPECT_FALSE(fs::exists(s_fake.root + ".tvx")); // moved
        EXPECT_EQ(python("check '" + s_fake.root + ".npy' '" + info->img_path + "' 0"), "ok\n");
    }
}

TEST_F(Acquire, AScanIsTurnedAsNumpysRot90TurnsItsValues) {
    struct {
        int32_t rotate, code, k; // numpy's k: quarter turns counter-clockwise
    } rows[] = {{1, 0, 0}, {1, 1, -1}, {1, 2, 2}, {1, 3, 1}, {1, 7, 0}, {0, 2, 0}};
    int n = 0;
    for (auto& r : rows) {
        SCOPED_TRACE("rotate " + std::to_string(r.rotate) + " code " + std::to_string(r.code));
        info->SCAN_Rotate = r.rotate;
        info->SCAN_Rot_Deg = r.code;
        const std::string dest = dir.file("scan" + std::to_string(n++) + ".tvx");
        ndtest_answer_files({dest});
        mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
        ASSERT_TRUE(open_now());
        EXPECT_EQ(std::string(info->img_path), dest);
        EXPECT_EQ(python("check '" + s_fake.root + ".npy' '" + dest + "' " + std::to_string(r.k)),
                  "ok\n");
        EXPECT_EQ(info->img_info->width, r.k % 2 ? 8 : 12);
    }
}

// A scan whose turn cannot be written (its folder refuses the rename that
// puts the turned pair in place) is opened as the turns left it, and the
// alert names the image and says in what state it is: as it was scanned,
// or, when a half turn could neither be finished nor undone, turned a
// quarter clockwise.
TEST_F(Acquire, AScanThatCannotBeTurnedIsNamedWithItsState) {
    struct {
        int32_t code;
        std::vector<int> refused; // renames onto the scan's .tvi refused: 1 puts
                                  // the scan in place, 2 on each quarter turn
        int k;                    // numpy's quarter turns of what is left
        int msg;
    } rows[] = {
        {1, {2}, 0, UI_MSG_TURN_UNDONE},
        {2, {3}, 0, UI_MSG_TURN_UNDONE},   // the first quarter turned back
        {2, {3, 4}, -1, UI_MSG_TURN_HALF}, // and that refused too
    };
    int n = 0;
    for (auto& r : rows) {
        SCOPED_TRACE("code " + std::to_string(r.code) + ", " + std::to_string(r.refused.size()));
        info->SCAN_Rotate = 1;
        info->SCAN_Rot_Deg = r.code;
        const std::string dest = dir.file("turn" + std::to_string(n++) + ".tvx");
        const std::string tvi = dest.substr(0, dest.size() - 4) + ".tvi";
        int onto = 0;
        ndtest_clear_alerts();
        ndtest_answer_files({dest});
        ndtest_answer_alert(1);
        {
            RefusedRenames refuse([&](const std::string&, const std::string& to) {
                if (to != tvi) return false;
                return std::find(r.refused.begin(), r.refused.end(), ++onto) != r.refused.end();
            });
            mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
        }
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        char text[1024];
        std::snprintf(text, sizeof text, ui_msg(r.msg), dest.c_str());
        EXPECT_EQ(ndtest_alerts()[0].text, text);
        ASSERT_TRUE(open_now());
        EXPECT_EQ(std::string(info->img_path), dest);
        EXPECT_EQ(python("check '" + s_fake.root + ".npy' '" + dest + "' " + std::to_string(r.k)),
                  "ok\n");
        EXPECT_EQ(info->img_info->width, r.k % 2 ? 8 : 12);
        zo_unload_image();
    }
}

TEST_F(Acquire, ABatchRunOfColoniesElisaBlotsOrNsfUsesThePlansSource) {
    struct {
        int mode, elisa, nsf, run;
        const char* want;
    } rows[] = {
        {ZO_COLONIES, 0, 0, TESK_MODE_COLONY, "Plan Source"},
        {ZO_BLOTS, 1, 0, TESK_MODE_BLOT, "Plan Source"},
        {ZO_SPOTS, 0, 1, TESK_MODE_2D, "Plan Source"},
        {ZO_BLOTS, 0, 0, TESK_MODE_BLOT, "Fake Source"},
        {ZO_BANDS, 0, 0, TESK_MODE_1D, "Fake Source"},
        {ZO_COLONIES, 0, 0, TESK_MODE_NONE, "Fake Source"},
    };
    // nothing acquired: the run ends, the step is handed on; without a run
    // nothing ends (a finished strip or NSF run keeps its panel)
    s_fake.result = 0;
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + " run " + std::to_string(r.run));
        info->analysis_mode = r.mode;
        g_bElisa = r.elisa;
        g_bNSF = r.nsf;
        S_tesk_mode = r.run;
        S_tesk_ptr = &info->tesk_plans[0];
        S_curr_op = S_max_op = 0; // a run with no more ops
        std::snprintf(S_tesk_ptr->twain_source, sizeof S_tesk_ptr->twain_source, "Plan Source");
        s_fake.sources.clear();
        clear_trace();
        if (r.run) ndtest_answer_alert(1); // the run's end is told
        zo_cmd_acquire(win, ZO_CMD_ACQUIRE_TWAIN, 0);
        EXPECT_EQ(s_fake.sources, std::vector<std::string>{r.want});
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
        EXPECT_EQ(traced("tesk_cancel"), r.run ? 1 : 0);
        EXPECT_EQ(traced("<Acquire TWAIN>"), 1);
    }
    // no source: nothing happens at all
    S_tesk_mode = TESK_MODE_NONE;
    s_fake.selected = "";
    s_fake.sources.clear();
    clear_trace();
    zo_cmd_acquire(win, ZO_CMD_ACQUIRE_TWAIN, 0);
    EXPECT_TRUE(s_fake.sources.empty());
    EXPECT_EQ(traced("tesk_cancel") + traced("tesk_dispatch"), 0);
}

TEST_F(Acquire, TheScannersSettingsComeBackAndACalibratedScanIsMarked) {
    CalData* set = CurrentCalScanSet(1);
    set->iNumValues = 3;
    for (int i = 0; i < 3; i++) {
        set->step_width[i] = 600;
        set->step_od[i] = 0.1 + 0.5 * i;
        set->step_dig[i] = 200 - 80 * i;
    }
    set->iTotalLength = 1800;
    set->dig_max = 200;
    set->dig_min = 40;
    struct {
        int app_flag, scanner_ok;
        bool marked;
    } rows[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    int n = 0;
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.app_flag) + "/" + std::to_string(r.scanner_ok));
        if (open_now()) { // the marked scan before is not saved
            info->img_edited = 0;
            zo_unload_image();
        }
        SetAutoCalibrate(r.app_flag);
        s_fake.auto_calibrated = r.scanner_ok;
        s_fake.set_scan = true;
        const int32_t to[8] = {5 + n, 600, 1, 0, 2, 19, 24, 3 + n};
        std::copy(to, to + 8, s_fake.scan_to);
        const int32_t before[8] = {info->SCAN_Bright, info->SCAN_DPI,     info->SCAN_Trans,
                                   info->SCAN_Rotate, info->SCAN_Rot_Deg, info->SCAN_Width,
                                   info->SCAN_Length, info->SCAN_Color};
        ndtest_answer_files({dir.file("cal" + std::to_string(n++) + ".tvx")});
        mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
        ASSERT_TRUE(open_now());
        EXPECT_TRUE(std::equal(before, before + 8, s_fake.scan_seen));
        const int32_t after[8] = {info->SCAN_Bright, info->SCAN_DPI,     info->SCAN_Trans,
                                  info->SCAN_Rotate, info->SCAN_Rot_Deg, info->SCAN_Width,
                                  info->SCAN_Length, info->SCAN_Color};
        EXPECT_TRUE(std::equal(to, to + 8, after));
        EXPECT_EQ(s_fake.colour_attrib, to[7]);
        const int32_t bits = 0x4000 | 0x400 | 0x800;
        EXPECT_EQ(info->img_info->flags & bits, r.marked ? bits : 0);
        EXPECT_EQ(info->img_edited, r.marked ? 1 : 0);
        if (r.marked) {
            EXPECT_EQ(info->img_int_info->wedge_count, 3);
        }
    }
}

TEST_F(Acquire, ACancelledScannerDialogLeavesTheRunAndTheImage) {
    show_old();
    S_tesk_mode = TESK_MODE_1D;
    s_fake.result = 0;
    clear_trace();
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_SCANNER);
    EXPECT_EQ(traced("tesk_cancel") + traced("tesk_dispatch"), 0);
    ASSERT_TRUE(open_now());
    EXPECT_EQ(std::string(info->img_name), "old.tvx");
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

std::string not_written(const std::string& file) {
    return file + ":\n" + ui_msg(UI_MSG_IMAGE_WRITE_FAILED);
}

// The camera's image over plate01, an image of its own in the images
// folder, whose files cannot all be written: the earlier pair stays byte
// for byte, the alert names the file of plate01 not written, and neither
// the acquired work files nor a temporary file are left.
TEST_F(Acquire, AnImageThatCannotBePutInPlaceKeepsTheEarlierOne) {
    // the work image the fake leaves: a 12-byte header and 12 x 8 pixels
    const long long image_bytes = 12 + 12 * 8;
    struct {
        const char* name;
        Disk disk;
        long long room;      // bytes the folder still takes (-1: it is not full)
        const char* refused; // the file of plate01 a rename onto is refused
        bool across;         // the work files cannot be renamed out of the writeable
                             // folder, as from another file system: they are copied
        const char* named;   // the file the alert names ("": none fails)
    } rows[] = {
        {"nothing in the way", Disk::SEAM, -1, "", false, ""},
        {"nothing in the way, copied", Disk::SEAM, -1, "", true, ""},
        {"the header's rename refused", Disk::SEAM, -1, ".tvi", false, ".tvi"},
        {"the image's rename refused", Disk::SEAM, -1, ".tvx", false, ".tvx"},
        {"a full disk", Disk::SEAM, 0, "", true, ".tvx"},
        {"room for the image only", Disk::SEAM, image_bytes, "", true, ".tvi"},
        // renamed, the image needs no room of its own
        {"room for the image only, renamed", Disk::SEAM, image_bytes, "", false, ""},
        {"a full disk on another file system", Disk::MOUNTED, 0, "", false, ".tvx"},
    };
    s_fake.plain = true;
    TempDir ref;
    write_image(ref, "new", 12, 8);
    const std::string acquired = read_file(ref.file("new.tvx"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        FullDisk disk(r.disk, r.room);
        if (!disk.ok()) {
            std::printf("skipped <%s>: %s\n", r.name, disk.why().c_str());
            continue;
        }
        const std::string root = disk.file("plate01");
        std::string folder = disk.path();
        folder.pop_back();
        write_image_in(folder, "plate01", 20, 10);
        const std::string tvx = read_file(root + ".tvx"), tvi = read_file(root + ".tvi");
        if (r.room >= 0) disk.fill();
        std::optional<RefusedRenames> refuse;
        if (*r.refused || r.across)
            refuse.emplace([&](const std::string& from, const std::string& to) {
                return (*r.refused && to == root + r.refused) ||
                       (r.across && from.rfind(s_fake.root, 0) == 0);
            });
        std::snprintf(info->loc_images, sizeof info->loc_images, "%s", disk.path().c_str());
        s_fake.suggested = "plate01";
        ndtest_clear_alerts();
        ndtest_answer_alert(MH_YES); // replace plate01
        if (*r.named) ndtest_answer_alert(1);
        mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
        refuse.reset();
        EXPECT_FALSE(temp_files_exist()) << "the work files are gone";
        if (!*r.named) {
            ASSERT_TRUE(open_now());
            EXPECT_EQ(read_file(root + ".tvx"), acquired);
            EXPECT_EQ(info->img_info->width, 12);
            zo_unload_image();
        } else {
            EXPECT_FALSE(open_now());
            EXPECT_EQ(read_file(root + ".tvx"), tvx);
            EXPECT_EQ(read_file(root + ".tvi"), tvi);
            ASSERT_EQ(ndtest_alerts().size(), 2u);
            EXPECT_EQ(ndtest_alerts()[1].text, not_written(root + r.named));
        }
        std::vector<std::string> left = {"plate01.tvi", "plate01.tvx"};
        if (r.disk == Disk::MOUNTED) left.insert(left.begin(), FullDisk::filler());
        EXPECT_EQ(names_in(disk.path()), left) << "no temporary file";
    }
}

// A destination that is not chosen (its picker cancelled, or an existing
// name not to be replaced) leaves the open image and no work files.
TEST_F(Acquire, ACancelledDestinationLeavesNoWorkFiles) {
    write_image(dir, "plate01", 20, 10);
    show_old();
    s_fake.plain = true;
    for (int id : {ZO_CMD_TWAIN_SOURCE, ZO_CMD_ACQUIRE_TWAIN, ZO_CMD_ACQUIRE_SCANNER,
                   ZO_CMD_ACQUIRE_CAMERA}) {
        SCOPED_TRACE(id);
        s_fake.suggested = "plate01";
        if (id == ZO_CMD_ACQUIRE_CAMERA)
            ndtest_answer_alert(MH_NO); // plate01 is not to be replaced
        else
            ndtest_answer_files({});
        mainNfySelMenuBar(win, id);
        EXPECT_FALSE(temp_files_exist());
        ASSERT_TRUE(open_now());
        EXPECT_EQ(std::string(info->img_name), "old.tvx");
    }
}

TEST_F(Acquire, AFailedMoveIsReportedByTheFileAndLeavesNoWorkFiles) {
    show_old();
    S_tesk_mode = TESK_MODE_1D;
    S_tesk_ptr = &info->tesk_plans[0];
    S_tesk_ptr->bAutoAcquire = 0;
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "dialog");
        S_tesk_ptr->bAutoAcquire = automatic;
        std::snprintf(S_tesk_ptr->curr_name, sizeof S_tesk_ptr->curr_name, "%s",
                      "no/such/folder/cam");
        s_fake.suggested = "no/such/folder/cam"; // the destination's folder is missing
        clear_trace();
        ndtest_clear_alerts();
        ndtest_answer_alert(1);
        mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text, not_written("no/such/folder/cam.tvx"));
        EXPECT_FALSE(open_now());
        EXPECT_FALSE(temp_files_exist());
        EXPECT_EQ(traced("tesk_cancel"), 0);
        EXPECT_EQ(traced("<Acquire Camera>"), 1);
    }
}

TEST_F(Acquire, AnAutomaticCameraImageThatCannotBeWrittenEndsTheRun) {
    automatic_plate("plate01");
    s_fake.write_fails = true;
    clear_trace();
    ndtest_answer_alert(1); // the image
    ndtest_answer_alert(1); // the run's end
    const size_t pickers = ndtest_pickers().size();
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
    ASSERT_FALSE(ndtest_alerts().empty());
    EXPECT_EQ(ndtest_alerts()[0].text, "Unable to create image file.");
    EXPECT_EQ(ndtest_pickers().size(), pickers);
    ASSERT_TRUE(open_now());
    EXPECT_EQ(std::string(info->img_name), "old.tvx");
    EXPECT_FALSE(fs::exists(dir.file("plate01.tvx")));
    EXPECT_EQ(traced("tesk_cancel"), 1);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
}

// A plate whose name in the images folder makes a path longer than an
// image path may be: refused before the camera is driven, said once, and
// the run ends with the image open as it was.
TEST_F(Acquire, AnAutomaticCameraImageWhosePathIsTooLongIsRefusedBeforeTheCamera) {
    const std::string name(ZO_PATH_SIZE - std::strlen(info->loc_images) - 4, 'p');
    automatic_plate(name);
    clear_trace();
    ndtest_answer_alert(1); // the name
    ndtest_answer_alert(1); // the run's end
    mainNfySelMenuBar(win, ZO_CMD_ACQUIRE_CAMERA);
    EXPECT_EQ(s_fake.auto_records, nullptr) << "the camera was driven";
    ASSERT_FALSE(ndtest_alerts().empty());
    EXPECT_NE(ndtest_alerts()[0].text.find(name + ".tvx"), std::string::npos)
        << ndtest_alerts()[0].text;
    ASSERT_TRUE(open_now());
    EXPECT_EQ(std::string(info->img_name), "old.tvx");
    EXPECT_FALSE(temp_files_exist());
    EXPECT_EQ(traced("tesk_cancel"), 1);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
}

TEST_F(Acquire, WithTheAcquisitionLayerNothingCancelledChangesTheImage) {
    zo_acquire_set_device(nullptr);
    show_old();
    const std::string path = info->img_path;
    for (int id : {ZO_CMD_TWAIN_SOURCE, ZO_CMD_ACQUIRE_TWAIN, ZO_CMD_ACQUIRE_SCANNER,
                   ZO_CMD_ACQUIRE_CAMERA}) {
        SCOPED_TRACE(id);
        // the source dialog is cancelled; no source is chosen for 1012;
        // no scanner or camera is configured
        if (id == ZO_CMD_TWAIN_SOURCE) ndtest_answer_modal_result(0);
        if (id == ZO_CMD_ACQUIRE_SCANNER || id == ZO_CMD_ACQUIRE_CAMERA) ndtest_answer_alert(1);
        mainNfySelMenuBar(win, id);
        ASSERT_TRUE(open_now());
        EXPECT_EQ(std::string(info->img_path), path);
        EXPECT_EQ(info->img_edited, 0);
    }
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Unknown scanner '': fix 'devices.ini' and re-start program");
    EXPECT_EQ(ndtest_alerts()[1].text, "Unknown camera ''. Fix 'devices.ini' and restart program.");
}

} // namespace
