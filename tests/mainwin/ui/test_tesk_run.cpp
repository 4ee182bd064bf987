// The unattended run ("-tesk"): the built program started without any
// display in a colony installation whose plan needs nobody (images opened
// by a root name, plates defined automatically, 20 colonies reported,
// "go on at once" between images), on native images made by the Python
// fixture tools. Each case states the whole out-log, in order, and the
// exit status; the analysis files are read back by the independent
// container reader, and the files of an image another run holds, or whose
// image information cannot be read, are compared byte for byte. One series
// starts with an image whose analysis was saved from another folder.
//
// Every image opened gets its automatic plate inside the dish's rim and
// its colonies counted as the independent reference counts them.

#include "core/info/zo_init.h"
#include "core/info/zo_prefs.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_rdinf.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/fish_screen.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_filt.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// run: the built program started in the installation with args, no
// display at all; its exit status (86 for a sanitizer report).
int run(const TestInstall& inst, const std::string& args) {
    std::string cmd = "cd '" + inst.path() + "' && ASAN_OPTIONS=\"${ASAN_OPTIONS}:exitcode=86\" " +
                      "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME='" + inst.path() +
                      "' timeout 120 '" TARVEX_BINARY_DIR "/app/tarvex' " + args +
                      " > output.txt 2>&1; echo $? > status.txt";
    std::system(cmd.c_str());
    return std::atoi(read_file(inst.file("status.txt")).c_str());
}

// make_plates: the colony plates of tests/spots/data/make_plates.py (8-bit
// native images with their image information, 260 x 260 pixels, a dish of
// inner radius 110 around the middle) under the names given: a name of a
// fixture (plate01 .. plate03) is that plate, any other name plate01; the
// plate's truth beside it (.json).
void make_plates(const std::string& folder, const std::vector<std::string>& names) {
    fs::create_directories(folder);
    const std::string made = folder + ".made";
    const std::string cmd = "/usr/bin/python3 '" TARVEX_SOURCE_DIR
                            "/tests/spots/data/make_plates.py' '" +
                            made + "' plate01 plate02 plate03 > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const std::string& n : names) {
        const std::string from = n.rfind("plate0", 0) == 0 ? n : "plate01";
        for (const char* ext : {".tvx", ".tvi", ".json"})
            fs::copy_file(made + "/" + from + ext, folder + "/" + n + ext,
                          fs::copy_options::overwrite_existing);
    }
    fs::remove_all(made);
}

// counted_log: the out-log of an image opened and counted: the finder's
// status texts as the run logs them, then the plate's count.
std::string counted_log(const std::string& name, int colonies) {
    return "Opening '" + name +
           "'\n"
           "Finding colonies...\n"
           "Reading the image for the analysis...\n"
           "Finding colonies...\n"
           "Measuring the background of the image...\n" +
           std::to_string(colonies) + " colonies found.\n";
}

// truth_count: the colonies the plate's truth (make_plates.py's .json)
// expects to be counted: every one inside the automatic plate (radius 100
// around the middle).
int truth_count(const std::string& json) {
    const std::string out = json + ".count";
    std::system(("/usr/bin/python3 -c 'import json, sys; print(sum(c[\"expected\"] for c in "
                 "json.load(open(sys.argv[1]))[\"colonies\"]))' '" +
                 json + "' > '" + out + "'")
                    .c_str());
    return std::atoi(read_file(out).c_str());
}

// The colonies a plan with the count limit exports of each plate: fewer
// than the six flat discs that each plate has below its domes, which the
// plate's own sort (by falling number) lists first.
const int kExported = 5;

// plate_lines: the plate and colony lines the independent reader gives
// for an analysis file, sorted.
std::vector<std::string> plate_lines(const std::string& zo) {
    const std::string out = zo + ".objects";
    std::system(("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                 "/tests/imagefiles/container_check.py' --objects '" +
                 zo + "' > '" + out + "'")
                    .c_str());
    std::vector<std::string> v;
    std::istringstream in(read_file(out));
    for (std::string l; std::getline(in, l);)
        if (l.rfind("plate ", 0) == 0 || l.rfind("colony ", 0) == 0) v.push_back(l);
    return v;
}

// reference_centres: "count N" and the centres "X Y" the reference finds on
// the plate of truth json inside its circle, sorted.
std::vector<std::string> reference_centres(const std::string& json) {
    const std::string out = json + ".ref";
    std::system(("/usr/bin/python3 '" TARVEX_SOURCE_DIR "/tests/spots/colony_reference.py' find '" +
                 json + "' > '" + out + "'")
                    .c_str());
    std::vector<std::string> v;
    std::istringstream in(read_file(out));
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::string kind;
        int a = 0, x = 0, y = 0;
        w >> kind >> a >> x >> y;
        if (kind == "count") v.push_back("count " + std::to_string(a));
        if (kind == "colony") v.push_back(std::to_string(x) + " " + std::to_string(y));
    }
    std::sort(v.begin(), v.end());
    return v;
}

// The layout of an analysis file as the independent reader sees it.
std::string container_layout(const std::string& path) {
    std::string cmd = "/usr/bin/python3 '" TARVEX_SOURCE_DIR
                      "/tests/imagefiles/container_check.py' '" +
                      path + "' > '" + path + ".check' 2>&1; echo $? >> '" + path + ".check'";
    std::system(cmd.c_str());
    return read_file(path + ".check");
}

// plate_plan: the colony plan of a record just given its defaults, over
// the images plate01 .. of folder: each opened, its plate made
// automatically define_size pixels across, found with the finder words
// size_word and intensity_word, at most 20 colonies a report.
TESK_PLAN* plate_plan(ZO_INFO* info, const std::string& folder, int images, int define_size,
                      int32_t size_word, int32_t intensity_word) {
    zo_info_defaults(info);
    TESK_PLAN* plan = &info->tesk_plans[3];
    std::memset(plan, 0, sizeof *plan);
    plan->How_obtain = 1; // Open
    std::strcpy(plan->root_name, "plate");
    plan->iNumImages = images;
    plan->ucDelay = 2;
    plan->bDefineAuto = 1;
    plan->iDefineSize = define_size;
    info->filt_prefs[3].count = 20;
    info->col_det_size_saved = size_word;
    info->col_det_intensity_saved = intensity_word;
    std::strcpy(info->loc_images, folder.c_str());
    return plan;
}

class TeskRun : public ::testing::Test {
  protected:
    // an installation whose colony plan needs nobody, changed by change
    void SetUp() override { inst = new TestInstall("SingleMode=colony"); }
    void TearDown() override { delete inst; }
    void write_plan(const std::function<void(TESK_PLAN*)>& change = nullptr) {
        ASSERT_TRUE(inst->enter());
        ZO_INFO* info = zo_get_info_ptr();
        // 200 pixels across: inside the dish's rim; minimum size 6, filter
        // width 4; minimum intensity 40 %, width 6
        TESK_PLAN* plan = plate_plan(info, images(), 3, 200, 6 | 4 << 16, 40 | 6 << 16);
        if (change) change(plan);
        ASSERT_EQ(zo_prep_prefs_and_write((inst->writeable() + "zo_initC.prf").c_str(), info), 1);
    }
    std::string images() const { return inst->path() + "/images/"; }
    // counted: the out-log of the image name, counted as its truth says
    std::string counted(const std::string& name) const {
        return counted_log(name, truth_count(images() + name + ".json"));
    }
    std::string out_log() const { return read_file(inst->file("out.txt")); }
    int tesk(const std::string& extra = "") {
        return run(*inst, "-tesk -log '" + inst->file("out.txt") + "'" + extra);
    }
    // saved: the image's analysis files were written and read back whole
    void expect_saved(const std::string& name) {
        for (const char* ext : {".tvi", ".zo"}) {
            std::string layout = container_layout(images() + name + ext);
            EXPECT_NE(layout.find("file "), std::string::npos) << name << ext << ": " << layout;
            EXPECT_EQ(layout.substr(layout.size() - 2), "0\n") << name << ext << ": " << layout;
        }
        EXPECT_FALSE(fs::exists(images() + name + ".lck")) << name;
    }
    std::string report() const {
        return out_log() + "--- program output:\n" + read_file(inst->file("output.txt"));
    }
    TestInstall* inst = nullptr;
};

TEST_F(TeskRun, EveryPlateIsOpenedSavedAndUnlocked) {
    // each plate's first colonies in the plate's own sort (a plan without
    // a filter step does not take the preferences' sort, only their count
    // limit), fewer than it has, marked picked and exported as CSV to the
    // installation's export folder
    const std::string exports = inst->path() + "/exports/";
    fs::create_directories(exports);
    write_file(inst->file("writeable/tarvexw.ini"),
               "[ZO34]\nSingleMode=colony\nTeskExportDir=" + exports + "\n");
    write_plan([](TESK_PLAN* p) {
        p->Report_type = 3;
        p->MarkPicked = 1;
        p->bUsingRoot = 1;
    });
    FILT_PREFS* prefs = &zo_get_info_ptr()->filt_prefs[3];
    prefs->bInitialized = 1;
    prefs->variable = 1; // area
    prefs->bAscending = 0;
    prefs->bUseCount = 1;
    prefs->count = kExported;
    ASSERT_EQ(
        zo_prep_prefs_and_write((inst->writeable() + "zo_initC.prf").c_str(), zo_get_info_ptr()),
        1);
    make_plates(images(), {"plate01", "plate02", "plate03"});
    std::vector<std::string> csv_verdicts, sort_args;
    EXPECT_EQ(tesk(), 0) << report();
    const std::string wrote = "Writing the colony report...\n";
    EXPECT_EQ(out_log(),
              counted("plate01") + wrote + counted("plate02") + wrote + counted("plate03") + wrote)
        << report();
    for (const char* n : {"plate01", "plate02", "plate03"}) {
        SCOPED_TRACE(n);
        expect_saved(n);
        // one plate, found, with the reference's count and centres
        std::vector<std::string> saved, centres;
        int plates = 0;
        unsigned plate_flags = 0;
        std::vector<std::string> picked, exported;
        for (const std::string& l : plate_lines(images() + n + ".zo")) {
            std::istringstream w(l);
            std::string kind;
            int number = 0, x = 0, y = 0, radius = 0, count = 0;
            unsigned f = 0;
            w >> kind >> number >> x >> y;
            if (kind == "plate") {
                plates++;
                w >> radius >> count >> std::hex >> f;
                EXPECT_EQ(radius, 100);
                EXPECT_TRUE(f & 2u) << l; // find done
                plate_flags = f;
                saved.push_back("count " + std::to_string(count));
            } else {
                saved.push_back(std::to_string(x) + " " + std::to_string(y));
                w >> std::hex >> f;
                if (f & FILT_PICKED) picked.push_back(saved.back());
            }
        }
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(plates, 1);
        EXPECT_EQ(saved, reference_centres(images() + n + ".json"));
        const std::string check = exports + n + ".check";
        // the plate's own sort (no filter step): key bits 2 to 4, ascending 0x400
        sort_args.push_back(std::to_string(plate_flags >> 2 & 7) + " " +
                            (plate_flags & 0x400 ? "1" : "0"));
        std::system(("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                     "/tests/spots/check_colony_export.py' '" +
                     exports + n + ".csv' '" + images() + n + ".json' " +
                     std::to_string(kExported) + " " + sort_args.back() + " > '" + check + "' 2>&1")
                        .c_str());
        const std::string verdict = read_file(check);
        EXPECT_NE(verdict.find("\nok\n"), std::string::npos) << verdict;
        // the analysis saved has exactly the exported colonies picked
        std::istringstream rows(verdict);
        for (std::string x, y, rest; rows >> x && x != "ok" && x != "failed";) {
            rows >> y;
            std::getline(rows, rest);
            exported.push_back(x + " " + y);
            // each row a disc, so that its area was held to the drawn one
            EXPECT_TRUE(rest.size() > 5 && rest.substr(rest.size() - 5) == " disc")
                << x << " " << y << rest;
        }
        EXPECT_EQ(exported.size(), size_t(kExported));
        std::sort(picked.begin(), picked.end());
        std::sort(exported.begin(), exported.end());
        EXPECT_EQ(picked, exported);
        csv_verdicts.push_back(verdict);
    }
    // the same run exporting XML: each file passes xmllint with the same rows
    zo_get_info_ptr()->tesk_plans[3].Report_type = 4;
    ASSERT_EQ(
        zo_prep_prefs_and_write((inst->writeable() + "zo_initC.prf").c_str(), zo_get_info_ptr()),
        1);
    for (const char* n : {"plate01", "plate02", "plate03"})
        fs::remove(images() + n + ".zo");
    EXPECT_EQ(tesk(), 0) << report();
    for (size_t k = 0; k < csv_verdicts.size(); k++) {
        const std::string n = "plate0" + std::to_string(k + 1);
        std::system(
            ("/usr/bin/python3 '" TARVEX_SOURCE_DIR "/tests/spots/check_colony_export.py' '" +
             exports + n + ".xml' '" + images() + n + ".json' " + std::to_string(kExported) + " " +
             sort_args[k] + " > '" + exports + n + ".xcheck' 2>&1")
                .c_str());
        EXPECT_EQ(read_file(exports + n + ".xcheck"), csv_verdicts[k]) << n;
    }
}

// Where a plate's CSV report goes without an export folder or a report
// folder: the writeable folder, not the folder the program starts from,
// which an installed program may not write in. A report that cannot be
// written is said once, by the file's name, and fails the run.
TEST_F(TeskRun, AReportGoesToTheWriteableFolderOrIsSaidByItsName) {
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    const std::string wrote = "Writing the colony report...\n";
    for (bool export_folder : {true, false}) {
        SCOPED_TRACE(export_folder ? "the export folder read-only"
                                   : "no folder, a read-only start");
        ReadOnlyFolder sealed;
        if (!sealed.ok()) GTEST_SKIP() << sealed.why();
        write_file(inst->file("writeable/tarvexw.ini"),
                   "[ZO34]\nSingleMode=colony\n" +
                       (export_folder ? "TeskExportDir=" + sealed.path() + "/\n" : std::string()));
        write_plan([](TESK_PLAN* p) {
            p->iNumImages = 1;
            p->Report_type = 3;
            p->bUsingRoot = 1;
        });
        ASSERT_EQ(zo_get_info_ptr()->loc_repdir[0], 0);
        make_plates(images(), {"plate01"});
        // the program starts from a copy of the installation's folder that
        // cannot be changed
        for (const char* f : {"tarvex7.ini", "zo.dat"})
            fs::copy_file(inst->file(f), sealed.file(f));
        ASSERT_TRUE(sealed.seal());
        const std::string cmd = "cd '" + sealed.path() +
                                "' && ASAN_OPTIONS=\"${ASAN_OPTIONS}:exitcode=86\" env -u DISPLAY "
                                "-u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME='" +
                                inst->path() +
                                "' timeout 120 '" TARVEX_BINARY_DIR "/app/tarvex' -tesk -log '" +
                                inst->file("out.txt") + "' > '" + inst->file("output.txt") +
                                "' 2>&1; echo $? > '" + inst->file("status.txt") + "'";
        std::system(cmd.c_str());
        const int status = std::atoi(read_file(inst->file("status.txt")).c_str());
        if (export_folder) {
            const std::string csv = sealed.file("plate01.csv");
            EXPECT_EQ(status, ZO_EXIT_RUN_FAILED) << report();
            EXPECT_EQ(out_log(), counted("plate01") + wrote + csv + ":\n" +
                                     ui_msg(UI_MSG_IMAGE_WRITE_FAILED) + "\n")
                << report();
        } else {
            EXPECT_EQ(status, 0) << report();
            EXPECT_EQ(out_log(), counted("plate01") + wrote) << report();
            EXPECT_NE(read_file(inst->writeable() + "plate01.csv"), "");
        }
        expect_saved("plate01");
        for (const std::string& f : {inst->file("out.txt"), images() + "plate01.zo"})
            fs::remove(f);
    }
}

// A filter width the detector refuses fails every find: no plate is
// called empty or counted, and the run ends with status 2.
TEST_F(TeskRun, AFindThatCannotRunIsNoCount) {
    write_plan();
    ZO_INFO* info = zo_get_info_ptr();
    info->col_det_size_saved = 6 | 20 << 16;
    ASSERT_EQ(zo_prep_prefs_and_write((inst->writeable() + "zo_initC.prf").c_str(), info), 1);
    make_plates(images(), {"plate01", "plate02", "plate03"});
    EXPECT_EQ(tesk(), ZO_EXIT_RUN_FAILED) << report();
    std::string want;
    for (const char* n : {"plate01", "plate02", "plate03"})
        want += std::string("Opening '") + n +
                "'\n"
                "Finding colonies...\n"
                "Reading the image for the analysis...\n"
                "Finding colonies...\n"
                "No colonies detected on '" +
                n + "'\n";
    EXPECT_EQ(out_log(), want) << report();
}

TEST_F(TeskRun, APlanThatNeedsAUserOpensNothing) {
    write_plan([](TESK_PLAN* p) { p->Comments = 1; });
    make_plates(images(), {"plate01"});
    EXPECT_EQ(tesk(), ZO_EXIT_SETUP) << report();
    EXPECT_EQ(out_log(), "Colony Tesk preferences require manual intervention. Cannot continue.\n")
        << report();
    EXPECT_FALSE(fs::exists(images() + "plate01.zo"));
    EXPECT_FALSE(fs::exists(images() + "plate01.lck"));
}

TEST_F(TeskRun, AMissingImageEndsTheRunAfterTheImagesBeforeIt) {
    write_plan();
    make_plates(images(), {"plate01", "plate03"});
    EXPECT_EQ(tesk(), ZO_EXIT_RUN_FAILED) << report();
    EXPECT_EQ(out_log(), counted("plate01") + "Image 'plate02' does not exist. Cannot continue\n")
        << report();
    expect_saved("plate01");
    EXPECT_FALSE(fs::exists(images() + "plate03.zo"));
}

TEST_F(TeskRun, AnImageAnotherRunHoldsIsLeftAsItWas) {
    write_plan();
    make_plates(images(), {"plate01", "plate02", "plate03"});
    // the other run's lock and analyses
    const char* kHeld[][2] = {{".lck", "held by run 7\n"},
                              {".zo", "another run's analysis"},
                              {".tvi", "another run's image information"}};
    for (auto& f : kHeld)
        write_file(images() + "plate02" + f[0], f[1]);
    EXPECT_EQ(tesk(), ZO_EXIT_RUN_FAILED) << report();
    EXPECT_EQ(out_log(), counted("plate01") +
                             "Opening 'plate02'\n"
                             "Image 'plate02' is locked\n" +
                             counted("plate03"))
        << report();
    for (auto& f : kHeld)
        EXPECT_EQ(read_file(images() + "plate02" + f[0]), f[1]) << f[0];
    expect_saved("plate01");
    expect_saved("plate03");
}

TEST_F(TeskRun, TheRunKeepsItsFolderWhateverAnImagesAnalysisNames) {
    // plate01's analysis was saved while the images folder was another,
    // which holds images of the same names: opening plate01 brings that
    // folder back, and the run still takes plate02 and plate03 from its own
    write_plan();
    const std::string other = inst->path() + "/elsewhere/";
    make_plates(other, {"plate02", "plate03"});
    ZO_INFO* info = zo_get_info_ptr();
    std::strcpy(info->loc_images, other.c_str());
    fs::create_directories(images());
    ASSERT_EQ(zo_prepare_and_write("elsewhere", (images() + "plate01.tvx").c_str(), nullptr, info,
                                   nullptr),
              0);
    make_plates(images(), {"plate01", "plate02", "plate03"});
    EXPECT_EQ(tesk(), 0) << report();
    EXPECT_EQ(out_log(), counted("plate01") + counted("plate02") + counted("plate03")) << report();
    for (const char* n : {"plate01", "plate02", "plate03"})
        expect_saved(n);
    for (const char* n : {"plate02", "plate03"})
        EXPECT_FALSE(fs::exists(other + n + ".zo")) << n;
}

TEST_F(TeskRun, AnImageWithoutItsImageInformationIsNotOpened) {
    // plate02's ".tvi" is cut short, plate03 has none: neither is opened,
    // saved or given a ".tvi" of zeros; the cut file stays byte for byte
    write_plan();
    make_plates(images(), {"plate01", "plate02", "plate03"});
    std::string cut = read_file(images() + "plate02.tvi");
    cut.resize(cut.size() - 10);
    write_file(images() + "plate02.tvi", cut);
    fs::remove(images() + "plate03.tvi");
    EXPECT_EQ(tesk(), ZO_EXIT_RUN_FAILED) << report();
    EXPECT_EQ(out_log(), counted("plate01") +
                             "Opening 'plate02'\n"
                             "\"" +
                             images() +
                             "plate02.tvi\" is damaged or holds data this program "
                             "cannot read.\n"
                             "Image 'plate02' not opened: its image information cannot be read\n"
                             "Opening 'plate03'\n"
                             "Image 'plate03' not opened: its image information cannot be read\n")
        << report();
    expect_saved("plate01");
    EXPECT_EQ(read_file(images() + "plate02.tvi"), cut);
    EXPECT_FALSE(fs::exists(images() + "plate03.tvi"));
    for (const char* n : {"plate02", "plate03"}) {
        EXPECT_FALSE(fs::exists(images() + n + ".zo")) << n;
        EXPECT_FALSE(fs::exists(images() + n + ".lck")) << n;
    }
}

TEST_F(TeskRun, WithoutARootNameTheImageOfTheCommandLineIsTheOnlyOne) {
    write_plan([](TESK_PLAN* p) { p->root_name[0] = 0; });
    make_plates(images(), {"dish07", "plate01"});
    EXPECT_EQ(tesk(" -image '" + images() + "dish07.tvx'"), 0) << report();
    EXPECT_EQ(out_log(), counted("dish07")) << report();
    expect_saved("dish07");
    EXPECT_FALSE(fs::exists(images() + "plate01.zo"));
}

TEST_F(TeskRun, ABadDelayEndsTheRunWithTheEnginesTexts) {
    write_plan([](TESK_PLAN* p) { p->ucDelay = 0; }); // nobody waits in this run
    make_plates(images(), {"plate01", "plate02", "plate03"});
    EXPECT_EQ(tesk(), ZO_EXIT_RUN_FAILED) << report();
    EXPECT_EQ(out_log(), counted("plate01") +
                             "Tesk Results canceled due to Delay error.\n"
                             "TeskResult Colony Count canceled while processing 1 of 3 images\n")
        << report();
    expect_saved("plate01");
    EXPECT_FALSE(fs::exists(images() + "plate02.zo"));
}

TEST_F(TeskRun, AnOutLogThatCannotBeWrittenFailsARunThatDidEverything) {
    // the out-log's name is a folder: every line goes to standard error, and
    // a run whose operator's record is lost does not end as a success
    write_plan([](TESK_PLAN* p) { p->iNumImages = 1; });
    make_plates(images(), {"plate01"});
    fs::create_directories(inst->file("out.txt"));
    EXPECT_EQ(tesk(), ZO_EXIT_RUN_FAILED) << report();
    EXPECT_NE(read_file(inst->file("output.txt")).find(counted("plate01")), std::string::npos)
        << report();
    expect_saved("plate01");
}

TEST_F(TeskRun, AnOutLogPathTooLongIsRefusedAndFailsTheRun) {
    // a path the out-log cannot take, whether the command line or the
    // out-log refuses it: said on standard error, with the run's lines,
    // and a run that did everything else still ends with status 2
    write_plan([](TESK_PLAN* p) { p->iNumImages = 1; });
    for (size_t length : {258u, 300u}) {
        SCOPED_TRACE(length);
        fs::remove_all(images());
        make_plates(images(), {"plate01"});
        const std::string head = inst->path() + "/";
        const std::string log = head + std::string(length - head.size(), 'n');
        EXPECT_EQ(run(*inst, "-tesk -log '" + log + "'"), ZO_EXIT_RUN_FAILED) << report();
        const std::string said = read_file(inst->file("output.txt"));
        EXPECT_NE(said.find("tarvex: the out-log " + log + " is refused"), std::string::npos)
            << said;
        EXPECT_NE(said.find(counted("plate01")), std::string::npos) << said;
        expect_saved("plate01");
    }
}

// invert_pixels: the 8-bit native image at path with every pixel v made
// 255 - v (its header as it was); its bytes before.
std::string invert_pixels(const std::string& path) {
    const std::string old = read_file(path);
    std::string inverted = old;
    for (size_t i = 12; i < inverted.size(); i++)
        inverted[i] = (char)(255 - (unsigned char)inverted[i]);
    write_file(path, inverted);
    return old;
}

TEST_F(TeskRun, ThePlansInversionIsDoneBeforeTheCount) {
    // light colonies on a dark plate: plate01 with its pixels inverted; the
    // plan inverts each image before its plate is made, and the count is
    // that of the inverted image, as plate01's truth gives it
    write_plan([](TESK_PLAN* p) {
        p->Invert = 1;
        p->iNumImages = 1;
        p->bUsingRoot = 1;
    });
    make_plates(images(), {"plate01"});
    const std::string tvx = images() + "plate01.tvx";
    const std::string light = invert_pixels(tvx);
    const std::string dark = read_file(tvx);
    EXPECT_EQ(tesk(), 0) << report();
    // opened, then opened again with its new pixels
    EXPECT_EQ(out_log(), "Opening 'plate01'\n" + counted("plate01")) << report();
    const std::string now = read_file(tvx);
    ASSERT_EQ(now.size(), dark.size());
    EXPECT_NE(now, dark);
    EXPECT_EQ(now.substr(0, 12), dark.substr(0, 12));
    size_t wrong = 0;
    for (size_t i = 12; i < now.size(); i++)
        wrong += (unsigned char)now[i] != 255 - (unsigned char)dark[i];
    EXPECT_EQ(wrong, 0u) << "every pixel is 255 - its old value";
    EXPECT_EQ(now, light);
    expect_saved("plate01");
}

// header: the image header of the native image at tvx, from its ".tvi".
IMG_INFO header(const std::string& tvx) {
    ANALYSIS_ITEM** items = nullptr;
    IMG_INFO h{};
    const int n = io_read_inf(tvx.c_str(), &items);
    for (int i = 0; i < n; i++)
        if (items[i]->analysis_type == AT_IMG_INFO && items[i]->analysis_ptr)
            h = *(const IMG_INFO*)items[i]->analysis_ptr;
    if (n > 0) io_free_item_list(items, n);
    return h;
}

// expect_inverted_once: the 8-bit native image at tvx is its bytes before
// with every pixel v made 255 - v, its header saying "Inverted".
void expect_inverted_once(const std::string& tvx, const std::string& before) {
    const std::string now = read_file(tvx);
    ASSERT_EQ(now.size(), before.size()) << tvx;
    EXPECT_EQ(now.substr(0, 12), before.substr(0, 12)) << tvx;
    size_t wrong = 0;
    for (size_t i = 12; i < now.size(); i++)
        wrong += (unsigned char)now[i] != 255 - (unsigned char)before[i];
    EXPECT_EQ(wrong, 0u) << tvx << ": every pixel is 255 - its value before";
    EXPECT_TRUE(header(tvx).flags & IMG_INVERTED) << tvx;
}

// again_log: the out-log of an image that a run opens, finds inverted
// already and counts as its truth says. The background of an image whose
// analysis was saved (saved_before) comes with it and is not measured again.
std::string again_log(const std::string& name, int colonies, bool saved_before) {
    const std::string opening = "Opening '" + name + "'\n";
    std::string log = counted_log(name, colonies).substr(opening.size());
    const std::string measuring = "Measuring the background of the image...\n";
    if (saved_before) log.erase(log.find(measuring), measuring.size());
    return opening + "Invert not done on '" + name + "': it is already \"Inverted\"\n" + log;
}

TEST_F(TeskRun, ASeriesRunAgainIsInvertedOnceAndCountedAsOnce) {
    // light colonies on dark plates, and a plan that inverts each image: run
    // a second time over the same series (a night run started again), it
    // finds every image "Inverted", leaves its pixels as they are and
    // counts what the first run counted, each plate's truth
    write_plan([](TESK_PLAN* p) {
        p->Invert = 1;
        p->bUsingRoot = 1;
    });
    const std::vector<std::string> names = {"plate01", "plate02", "plate03"};
    make_plates(images(), names);
    std::vector<std::string> light;
    std::string first, again;
    for (const std::string& n : names) {
        invert_pixels(images() + n + ".tvx");
        light.push_back(read_file(images() + n + ".tvx"));
        first += "Opening '" + n + "'\n" + counted(n);
        again += again_log(n, truth_count(images() + n + ".json"), true);
    }
    for (int run = 1; run <= 2; run++) {
        SCOPED_TRACE(run);
        fs::remove(inst->file("out.txt"));
        EXPECT_EQ(tesk(), 0) << report();
        EXPECT_EQ(out_log(), run == 1 ? first : again) << report();
        for (size_t k = 0; k < names.size(); k++) {
            expect_inverted_once(images() + names[k] + ".tvx", light[k]);
            expect_saved(names[k]);
        }
    }
}

// The rename that would put a processed image in place fails.
int no_image_rename(const char* from, const char* to) {
    const std::string t = to;
    if (t.size() > 4 && t.compare(t.size() - 4, 4, ".tvx") == 0) {
        errno = EACCES;
        return -1;
    }
    return std::rename(from, to);
}

TEST(TeskRunImageOps, AnOperationThatFailsFailsItsImageAndTheRun) {
    // in this process, so that the inversion can be made to fail: the
    // image stays as it was, its plate is neither made nor counted, the
    // out-log says which operation failed and the run fails (status 2)
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    const std::string images = inst.path() + "/images/";
    make_plates(images, {"plate01", "plate02"});
    g_SingleMode = SM_COLONY;
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    ASSERT_EQ(zo_info_init(info), 1);
    TESK_PLAN* plan = plate_plan(info, images, 2, 200, 6 | 4 << 16, 40 | 6 << 16);
    S_tesk_ptr = plan;
    plan->bUsingRoot = 1;
    plan->Invert = 1;
    ASSERT_EQ(tesk_auto_ops(13), 0);
    tesk_load_ops(13);
    const std::string before = read_file(images + "plate01.tvx");
    OutLogIni(inst.file("out.txt").c_str());
    mh_set_suppress(1, 1);
    WIN_RENAME old = win_set_rename(no_image_rename);
    EXPECT_EQ(tesk_dispatchNG(), 1);
    win_set_rename(old);
    mh_set_suppress(0, 0);
    const std::string log = read_file(inst.file("out.txt"));
    EXPECT_EQ(log, "Opening 'plate01'\n"
                   "Opening 'plate01'\n"
                   "Invert failed on 'plate01': the image was left as it was\n"
                   "Opening 'plate02'\n"
                   "Opening 'plate02'\n"
                   "Invert failed on 'plate02': the image was left as it was\n");
    EXPECT_EQ(read_file(images + "plate01.tvx"), before);
    EXPECT_FALSE(fs::exists(images + "plate01.lck"));
}

// The waits between images in this process, the engine's sleep counted
// and the alert texts (in the out-log of a real run) collected. With
// s_results set, the polled file comes during the first wait only.
std::vector<int> s_slept;
std::string s_results;
void CountSleep(int ms) {
    s_slept.push_back(ms);
    if (!s_results.empty() && s_slept.size() == 1) write_file(s_results, "done");
}
std::string s_logged;
void KeepLine(const char*, const char* format, ...) {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (std::strstr(line, "canceled")) s_logged += std::string(line) + "\n";
}

TEST(TeskRunWaits, AfterEveryImageTheLastIncludedAsThePlanSays) {
    struct {
        uint8_t delay;
        uint32_t images;
        size_t sleeps; // of 10 s each
        int result;
        const char* logged;
        bool results; // the polled file comes after the first image
    } rows[] = {
        {3, 3, 3, 0, "", false},
        {3, 1, 0, 0, "", false},
        {6, 2, 60, 0, "", false},
        // the polled file never comes: 30 tries after the first image
        {1, 2, 30, 1,
         "Tesk Results canceled due to Polling time-out.\n"
         "TeskResult Colony Count canceled while processing 1 of 2 images\n",
         false},
        // it comes after the first; after the last nothing more is awaited:
        // the run did all its images
        {1, 2, 31, 0, "", true},
        {7, 2, 0, 1,
         "Tesk Results canceled due to Delay error.\n"
         "TeskResult Colony Count canceled while processing 1 of 2 images\n",
         false},
    };
    for (auto& r : rows) {
        TestInstall inst("SingleMode=colony");
        ASSERT_TRUE(inst.enter());
        const std::string images = inst.path() + "/images/";
        make_plates(images, {"plate01", "plate02", "plate03"});
        g_SingleMode = SM_COLONY;
        ZO_INFO* info = zo_get_info_ptr();
        zo_info_defaults(info);
        zo_info_init(info);
        TESK_PLAN* plan = S_tesk_ptr = &info->tesk_plans[3];
        std::memset(plan, 0, sizeof *plan);
        std::strcpy(plan->root_name, "plate");
        plan->bUsingRoot = 1;
        plan->How_obtain = 1;
        plan->iNumImages = r.images;
        plan->ucDelay = r.delay;
        std::strcpy(info->loc_images, images.c_str());
        std::strcpy(g_cTeskPollingFile, inst.file("results.txt").c_str());
        tesk_clear_ops();
        S_ops[0] = TESK_OP_OPEN;
        S_max_op = 1;
        mh_set_suppress(1, 1);
        MH_OUTLOG old_log = mh_set_outlog(KeepLine);
        s_slept.clear();
        s_logged.clear();
        s_results = r.results ? std::string(g_cTeskPollingFile) : "";
        TESK_SLEEPER old = tesk_set_sleeper(CountSleep);
        EXPECT_EQ(tesk_dispatchNG(), r.result) << (int)r.delay;
        tesk_set_sleeper(old);
        mh_set_outlog(old_log);
        mh_set_suppress(0, 0);
        g_cTeskPollingFile[0] = 0;
        s_results.clear();
        EXPECT_EQ(s_slept.size(), r.sleeps) << (int)r.delay;
        for (int ms : s_slept)
            EXPECT_EQ(ms, 10000);
        EXPECT_EQ(s_logged, r.logged) << (int)r.delay;
        EXPECT_EQ(S_tesk_mode, TESK_MODE_NONE);
    }
}

// The report step in this process, with a writer that stands for the
// colony report: the CSV (3) or XML (4) file it leaves is copied as
// curr_name + ".csv" or ".xml" into the export folder, else the report
// folder, replacing an older copy; its temporary files go; any other
// argument writes nothing.
std::vector<std::string> s_written; // the temporary files the writer made
int TestWriter(const char* folder, char** text_name, char** xml_name, ZO_INFO* info, int, int, int,
               int) {
    const std::string base = std::string(folder) + "/tmp" + std::to_string(s_written.size());
    const std::string image = info->img_name;
    char** names[2] = {text_name, xml_name};
    const char* ext[2] = {".txt", ".xmltmp"};
    for (int k = 0; k < 2; k++) {
        std::string path = base + ext[k];
        write_file(path, (k ? "<report image='" : "report of ") + image + (k ? "'/>" : "\n"));
        *names[k] = (char*)kx_alloc_msg(257);
        ndcore_strlcpy(*names[k], path.c_str(), 257);
        s_written.push_back(path);
    }
    return 0;
}

TEST(TeskRunReport, TheReportOfEachImageIsCopiedUnderItsNameAndItsTemporaryFilesGo) {
    struct {
        int arg;
        const char* export_dir; // relative to the installation, "" none
        const char* dest_dir;   // where the copies go
        const char* ext;
    } rows[] = {
        {3, "exports", "exports/", ".csv"}, // joined with one separator
        {3, "exports/", "exports/", ".csv"},
        {4, "", "reports/", ".xml"},
        {1, "exports", "", ""}, // writes nothing
    };
    for (auto& r : rows) {
        TestInstall inst("SingleMode=colony");
        ASSERT_TRUE(inst.enter());
        const std::string images = inst.path() + "/images/";
        make_plates(images, {"plate01", "plate02"});
        fs::create_directories(inst.path() + "/reports");
        fs::create_directories(inst.path() + "/exports");
        const std::string old_copy = inst.path() + "/" + r.dest_dir + "plate02" + r.ext;
        if (r.ext[0]) write_file(old_copy, "an older report");

        g_SingleMode = SM_COLONY;
        ZO_INFO* info = zo_get_info_ptr();
        zo_info_defaults(info);
        zo_info_init(info);
        TESK_PLAN* plan = S_tesk_ptr = &info->tesk_plans[3];
        std::memset(plan, 0, sizeof *plan);
        std::strcpy(plan->root_name, "plate");
        plan->bUsingRoot = 1;
        plan->iNumImages = 2;
        plan->ucDelay = 2;
        std::strcpy(info->loc_images, images.c_str());
        std::strcpy(info->loc_repdir, (inst.path() + "/reports").c_str());
        std::strcpy(g_cTeskExportDir,
                    r.export_dir[0] ? (inst.path() + "/" + r.export_dir).c_str() : "");
        tesk_clear_ops();
        S_ops[0] = TESK_OP_OPEN;
        S_ops[1] = TESK_OP_REPORT;
        S_op_args[1] = r.arg;
        S_max_op = 2;
        mh_set_suppress(1, 0);
        s_written.clear();
        TESK_REPORT_WRITER old = tesk_set_report_writer(TestWriter);
        EXPECT_EQ(tesk_dispatchNG(), 0) << r.arg;
        tesk_set_report_writer(old);
        mh_set_suppress(0, 0);
        g_cTeskExportDir[0] = 0;

        for (const std::string& t : s_written)
            EXPECT_FALSE(fs::exists(t)) << t;
        if (!r.ext[0]) {
            EXPECT_TRUE(s_written.empty());
            EXPECT_TRUE(fs::is_empty(inst.path() + "/exports"));
            continue;
        }
        for (const char* n : {"plate01", "plate02"}) {
            const std::string copy = inst.path() + "/" + r.dest_dir + n + r.ext;
            const std::string want = r.arg == 4 ? std::string("<report image='") + n + ".tvx'/>"
                                                : std::string("report of ") + n + ".tvx\n";
            EXPECT_EQ(read_file(copy), want) << copy;
        }
    }
}

// colony_plan: the colony plan of the record over the plates plate01 ..
// of images, as the command line's run takes it (plate_plan's, with a
// root name), its op list built after change; S_tesk_ptr names it.
TESK_PLAN* colony_plan(const std::string& images, int count,
                       const std::function<void(TESK_PLAN*)>& change) {
    EXPECT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat")); // the status texts
    g_SingleMode = SM_COLONY;
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    EXPECT_EQ(zo_info_init(info), 1);
    TESK_PLAN* plan = plate_plan(info, images, count, 200, 6 | 4 << 16, 40 | 6 << 16);
    // the finder's words as start-up takes them from the preferences
    info->col_det_size = info->col_det_size_saved;
    info->col_det_intensity = info->col_det_intensity_saved;
    S_tesk_ptr = plan;
    plan->bUsingRoot = 1;
    change(plan);
    EXPECT_EQ(tesk_auto_ops(13), 0);
    tesk_load_ops(13);
    return plan;
}

// The report writer of a run that is killed (a power cut, a kill) on the
// image named s_kill_at, once that image was inverted and counted and
// before it is saved; any other image's report is TestWriter's.
std::string s_kill_at;
int KillingWriter(const char* folder, char** text_name, char** xml_name, ZO_INFO* info, int a,
                  int b, int c, int d) {
    if (S_tesk_ptr && s_kill_at == S_tesk_ptr->curr_name) raise(SIGKILL);
    return TestWriter(folder, text_name, xml_name, info, a, b, c, d);
}

TEST(TeskRunInterrupted, ARunKilledAndStartedAgainInvertsEveryImageOnceAndCountsAsOneRun) {
    // light colonies on dark plates, and a plan that inverts each image and
    // reports it. The run (in a process of its own) is killed at plate02
    // after its inversion and count; started again, it finds plate01 and
    // plate02 inverted and leaves them as they are, inverts plate03, and
    // counts what one run counts, each plate's truth. The killed run's lock
    // is still on plate02: the plan may overwrite, so it is opened again.
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    const std::string images = inst.path() + "/images/";
    const std::vector<std::string> names = {"plate01", "plate02", "plate03"};
    make_plates(images, names);
    std::vector<std::string> light;
    std::vector<int> truth;
    for (const std::string& n : names) {
        invert_pixels(images + n + ".tvx");
        light.push_back(read_file(images + n + ".tvx"));
        truth.push_back(truth_count(images + n + ".json"));
    }
    fs::create_directories(inst.path() + "/reports");
    colony_plan(images, 3, [](TESK_PLAN* p) {
        p->Invert = 1;
        p->bOverwrite = 1;
        p->Report_type = 3;
    });
    ndcore_strlcpy(zo_get_info_ptr()->loc_repdir, (inst.path() + "/reports").c_str(),
                   sizeof zo_get_info_ptr()->loc_repdir);
    mh_set_suppress(1, 1);
    TESK_REPORT_WRITER old = tesk_set_report_writer(KillingWriter);
    s_kill_at = "plate02";
    const pid_t child = fork();
    if (child == 0) {
        OutLogIni(inst.file("killed.txt").c_str());
        tesk_dispatchNG();
        _exit(0); // not reached: killed at plate02
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    s_kill_at.clear();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string wrote = "Writing the colony report...\n";
    EXPECT_EQ(read_file(inst.file("killed.txt")),
              "Opening 'plate01'\n" + counted_log("plate01", truth[0]) + wrote +
                  "Opening 'plate02'\n" + counted_log("plate02", truth[1]) + wrote);
    expect_inverted_once(images + "plate01.tvx", light[0]);
    expect_inverted_once(images + "plate02.tvx", light[1]);
    EXPECT_TRUE(fs::exists(images + "plate02.lck"));
    EXPECT_EQ(read_file(images + "plate03.tvx"), light[2]);

    OutLogIni(inst.file("again.txt").c_str());
    EXPECT_EQ(tesk_dispatchNG(), 0);
    tesk_set_report_writer(old);
    mh_set_suppress(0, 0);
    EXPECT_EQ(read_file(inst.file("again.txt")),
              again_log("plate01", truth[0], true) + wrote + again_log("plate02", truth[1], false) +
                  wrote + "Opening 'plate03'\n" + counted_log("plate03", truth[2]) + wrote);
    // (a lock the run did not make, the killed run's, is left as it is)
    for (size_t k = 0; k < names.size(); k++) {
        expect_inverted_once(images + names[k] + ".tvx", light[k]);
        EXPECT_EQ(fs::exists(images + names[k] + ".lck"), names[k] == "plate02") << names[k];
    }
}

TEST(TeskRunInterrupted, ACombinedImageIsNotCombinedAgain) {
    // a plan that averages 2 x 2 pixels, run twice over plate01: the second
    // run finds the image "2x2 Pixels Averaged", leaves its size, pixels and
    // pixel size as the first left them, and counts what the first counted
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    const std::string images = inst.path() + "/images/";
    make_plates(images, {"plate01"});
    const std::string tvx = images + "plate01.tvx";
    const IMG_INFO made = header(tvx);
    // the combined plate is 130 pixels across: its automatic plate 100
    colony_plan(images, 1, [](TESK_PLAN* p) {
        p->Combine = 1;
        p->iDefineSize = 100;
    });
    mh_set_suppress(1, 1);
    std::string logs[2], pixels[2];
    IMG_INFO heads[2];
    for (int run = 0; run < 2; run++) {
        const std::string log = inst.file("run" + std::to_string(run) + ".txt");
        OutLogIni(log.c_str());
        EXPECT_EQ(tesk_dispatchNG(), 0) << run;
        logs[run] = read_file(log);
        pixels[run] = read_file(tvx);
        heads[run] = header(tvx);
    }
    mh_set_suppress(0, 0);
    EXPECT_EQ(heads[0].width, made.width / 2);
    EXPECT_EQ(heads[0].height, made.height / 2);
    EXPECT_EQ(heads[0].x_resolution, made.x_resolution * 2);
    EXPECT_TRUE(heads[0].flags & IMG_AVERAGED_2X2);
    EXPECT_EQ(pixels[0].size(), 12u + (size_t)heads[0].width * heads[0].height);
    EXPECT_EQ(pixels[1], pixels[0]);
    EXPECT_EQ(std::memcmp(&heads[1], &heads[0], sizeof heads[0]), 0);
    const std::string opening = "Opening 'plate01'\n";
    ASSERT_EQ(logs[0].substr(0, 2 * opening.size()), opening + opening) << logs[0];
    EXPECT_NE(logs[0].find(" colonies found.\n"), std::string::npos) << logs[0];
    // the background saved by the first run comes with the image
    std::string counted = logs[0].substr(2 * opening.size());
    const std::string measuring = "Measuring the background of the image...\n";
    ASSERT_NE(counted.find(measuring), std::string::npos) << logs[0];
    counted.erase(counted.find(measuring), measuring.size());
    EXPECT_EQ(logs[1], opening +
                           "Combine not done on 'plate01': it is already \"2x2 Pixels "
                           "Averaged\"\n" +
                           counted);
}

// count_line: the out-log's line of the colonies found.
std::string count_line(const std::string& log) {
    const size_t end = log.find(" colonies found.\n");
    if (end == std::string::npos) return "no count in: " + log;
    return log.substr(log.rfind('\n', end) + 1, end - log.rfind('\n', end) - 1);
}

// the steps of a run, as killed_at_any counts them
std::vector<std::string> s_steps;

// kill_points: the steps (1 = first; killed_at_any) at which a run of
// the plan is killed: before the mark of its image's renames gets its name,
// between the renames, after both, and in the save of its analysis. Each
// stage of the replace, as the next run finds it; the replace's every step
// is killed in PairReplace.
std::vector<int> kill_points(const std::vector<std::string>& steps) {
    std::vector<int> points;
    int marks = 0;
    for (size_t k = 0; k < steps.size(); k++) {
        const std::string& s = steps[k];
        auto onto = [&](const char* name) {
            return s.rfind("rename ", 0) == 0 && s.size() > std::strlen(name) &&
                   s.compare(s.size() - std::strlen(name), std::string::npos, name) == 0;
        };
        if ((onto("/plate01.tvr") && ++marks == 2) || onto("/plate01.tvx") || onto("/plate01.zo"))
            points.push_back((int)k + 1);
        // the folder's sync after the image's rename
        if (k > 0 && s.rfind("sync ", 0) == 0 && steps[k - 1].size() > 12 &&
            steps[k - 1].compare(steps[k - 1].size() - 12, 12, "/plate01.tvx") == 0)
            points.push_back((int)k + 1);
    }
    return points;
}

TEST(TeskRunInterrupted, ARunKilledAtEachStageOfItsImagesReplaceCountsAsOneRunWhenStartedAgain) {
    // the plan's Invert, then its Combine, on plate01, which carries an
    // analysis and a comment: the run (a process of its own) is killed at
    // each stage of the image's replace and in the save after it. Opened
    // next, the image has its old pixels with their analysis, or the new
    // ones without it (the comment stays with the image); run again, it
    // counts what one whole run counts, and leaves the pixels and the
    // header one whole run leaves, and nothing of the killed run but the
    // temporary file of a save cut off, which goes once it is old (another
    // machine's save may still be writing one)
    const struct {
        const char* op;
        std::function<void(TESK_PLAN*)> plan;
    } cases[] = {
        {"Invert", [](TESK_PLAN* p) { p->Invert = 1; }},
        {"Combine",
         [](TESK_PLAN* p) {
             p->Combine = 1;
             p->iDefineSize = 100;
         }},
    };
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    const std::string images = inst.path() + "/images/";
    make_plates(images, {"plate01"});
    const std::string plate_tvx = read_file(images + "plate01.tvx");
    const std::string made_tvi = read_file(images + "plate01.tvi");
    // (what reaches the disk is not looked at: no time goes to syncs)
    const ND_SYNC old_sync = ndcore_set_sync([](const char*) { return 0; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        write_file(images + "plate01.tvx", plate_tvx);
        write_file(images + "plate01.tvi", made_tvi);
        // light colonies on a dark plate for the plan that inverts it
        if (c.op == std::string("Invert")) invert_pixels(images + "plate01.tvx");
        const std::string made_tvx = read_file(images + "plate01.tvx");
        colony_plan(images, 1, [&](TESK_PLAN* p) {
            c.plan(p);
            p->bOverwrite = 1;
        });
        mh_set_suppress(1, 1);
        // the earlier state of the image, which every run starts from
        auto earlier = [&](const std::string& analysis) {
            for (const auto& e : fs::directory_iterator(images))
                if (e.path().extension() != ".json") fs::remove(e.path());
            write_file(images + "plate01.tvx", made_tvx);
            write_file(images + "plate01.tvi", made_tvi);
            if (!analysis.empty()) write_file(images + "plate01.zo", analysis);
            write_file(images + "plate01.cmt", "plate of Tuesday");
        };
        earlier("");
        OutLogIni(inst.file("whole.txt").c_str());
        // the whole run's steps, as killed_at_any counts them
        s_steps.clear();
        const WIN_RENAME old_rename = win_set_rename([](const char* from, const char* to) {
            s_steps.push_back(std::string("rename ") + from + " " + to);
            return std::rename(from, to);
        });
        ndcore_set_sync([](const char* path) {
            s_steps.push_back(std::string("sync ") + path);
            return 0;
        });
        EXPECT_EQ(tesk_dispatchNG(), 0);
        win_set_rename(old_rename);
        ndcore_set_sync([](const char*) { return 0; });
        const std::vector<std::string> steps = s_steps;
        const std::string whole_count = count_line(read_file(inst.file("whole.txt")));
        const std::string whole_pixels = read_file(images + "plate01.tvx");
        const IMG_INFO whole_head = header(images + "plate01.tvx");
        // the analysis the run saved, as an earlier analysis of the image
        const std::string analysis = read_file(images + "plate01.zo");
        ASSERT_FALSE(analysis.empty());
        const std::vector<int> points = kill_points(steps);
        ASSERT_EQ(points.size(), 4u);
        for (int n : points) {
            SCOPED_TRACE("killed at " + steps[(size_t)n - 1]);
            earlier(analysis);
            ASSERT_EQ(killed_at_any(n,
                                    [&] {
                                        OutLogIni(inst.file("killed.txt").c_str());
                                        tesk_dispatchNG();
                                    }),
                      Killed::AT_STEP);
            header(images + "plate01.tvx");
            if (read_file(images + "plate01.tvx") == made_tvx) {
                EXPECT_EQ(read_file(images + "plate01.zo"), analysis);
            } else if (n < points.back()) {
                EXPECT_FALSE(fs::exists(images + "plate01.zo")) << "beside the new pixels";
            }
            EXPECT_EQ(read_file(images + "plate01.cmt"), "plate of Tuesday");
            // the killed run's lock, removed as the README says
            fs::remove(images + "plate01.lck");
            fs::remove(inst.file("again.txt"));
            OutLogIni(inst.file("again.txt").c_str());
            EXPECT_EQ(tesk_dispatchNG(), 0);
            EXPECT_EQ(count_line(read_file(inst.file("again.txt"))), whole_count);
            EXPECT_EQ(read_file(images + "plate01.tvx"), whole_pixels);
            const IMG_INFO head = header(images + "plate01.tvx");
            EXPECT_EQ(std::memcmp(&head, &whole_head, sizeof head), 0)
                << head.width << " x " << head.height << ", flags 0x" << std::hex << head.flags;
            for (const auto& e : fs::directory_iterator(images)) {
                const std::string f = e.path().filename().string();
                if (std::regex_match(f, std::regex("tvw\\d{5}\\.tmp"))) {
                    fs::last_write_time(e.path(),
                                        fs::file_time_type::clock::now() - std::chrono::hours(1));
                    continue;
                }
                EXPECT_TRUE(f.rfind("plate01.", 0) == 0 && f.find(".tvr") == std::string::npos)
                    << f << " left";
            }
            io_temp_sweep_beside((images + "plate01.tvx").c_str());
            for (const auto& e : fs::directory_iterator(images))
                EXPECT_EQ(e.path().filename().string().rfind("plate01.", 0), 0u)
                    << e.path() << " left once old";
        }
        mh_set_suppress(0, 0);
    }
    ndcore_set_sync(old_sync);
}

TEST(TeskRunWithoutHolds, WhereHoldsFailARunCountsAndChangesAsOneWholeRun) {
    // the images folder on a share without its lock service: the plan that
    // inverts each plate gives the counts, pixels and headers of a run where
    // holds work, ends as a success and leaves no mark
    TestInstall inst("SingleMode=colony");
    ASSERT_TRUE(inst.enter());
    const std::vector<std::string> names = {"plate01", "plate02", "plate03"};
    std::string logs[2];
    std::vector<std::string> pixels[2];
    std::vector<IMG_INFO> heads[2];
    for (int holds : {WIN_HOLDS_LOCK, WIN_HOLDS_FAIL}) {
        SCOPED_TRACE(holds);
        const int run = holds == WIN_HOLDS_FAIL;
        const std::string images = inst.path() + "/images" + std::to_string(run) + "/";
        make_plates(images, names);
        for (const std::string& n : names)
            invert_pixels(images + n + ".tvx");
        colony_plan(images, 3, [](TESK_PLAN* p) { p->Invert = 1; });
        mh_set_suppress(1, 1);
        const std::string log = inst.file("run" + std::to_string(run) + ".txt");
        OutLogIni(log.c_str());
        const int before = win_set_holds(holds);
        EXPECT_EQ(tesk_dispatchNG(), 0);
        win_set_holds(before);
        mh_set_suppress(0, 0);
        logs[run] = read_file(log);
        for (const std::string& n : names) {
            pixels[run].push_back(read_file(images + n + ".tvx"));
            heads[run].push_back(header(images + n + ".tvx"));
        }
        for (const auto& e : fs::directory_iterator(images)) {
            const std::string f = e.path().filename().string();
            EXPECT_TRUE(std::regex_match(f, std::regex("plate0[123]\\.(tvx|tvi|zo|cmt|json)")))
                << f;
        }
    }
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_NE(logs[0].find(" colonies found."), std::string::npos) << logs[0];
    for (size_t k = 0; k < names.size(); k++) {
        EXPECT_EQ(pixels[1][k], pixels[0][k]) << names[k];
        EXPECT_EQ(std::memcmp(&heads[1][k], &heads[0][k], sizeof heads[0][k]), 0) << names[k];
        EXPECT_TRUE(heads[0][k].flags & IMG_INVERTED) << names[k];
    }
}

TEST(TeskRunUnsettled, AnImageWhoseChangeCannotBeSettledIsSkippedAndSaid) {
    // plate01 carries the mark of a change cut short that another process
    // holds (it settles it, or still changes the image) for longer than the
    // run waits, or one whose files can no longer be told (a stick that
    // numbers its files anew each time it is plugged in, the mark with no
    // room for the sizes and times of its files): the run does not read the
    // image, says so with the file left, goes on with plate02 and fails
    // (status 2); plate01 is untouched
    for (const bool renumbered : {false, true}) {
        SCOPED_TRACE(renumbered ? "a disk that numbered its files anew" : "a mark held");
        TestInstall inst("SingleMode=colony");
        ASSERT_TRUE(inst.enter());
        const std::string images = inst.path() + "/images/";
        make_plates(images, {"plate01", "plate02"});
        ASSERT_EQ(killed_at(0, "/plate01.tvx",
                            [&] { io_imgproc_invert((images + "plate01.tvx").c_str()); }),
                  Killed::AT_STEP);
        // (such a disk: FAT, exFAT)
        const int ids = win_set_ids(renumbered ? WIN_IDS_ANEW : WIN_IDS_ASK);
        if (renumbered) {
            // each identity (device, number, time of creation) with the
            // other number such a disk gives its file
            const std::regex id(" ([0-9]+):([0-9]+):([0-9]+\\.[0-9]+) ");
            const std::regex stamps("drop [^\n]* plate01\\.stamp [^\n]*\n");
            const std::string mark = read_file(images + "plate01.tvr");
            write_file(images + "plate01.tvr",
                       std::regex_replace(std::regex_replace(mark, stamps, ""), id, " $1:9$2:$3 "));
        }
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(images))
            if (e.path().filename().string().rfind("plate02", 0) != 0)
                before[e.path().filename().string()] = read_file(e.path().string());
        const int hold = renumbered ? -1 : win_hold_file((images + "plate01.tvr").c_str(), 0);
        ASSERT_TRUE(renumbered || hold >= 0);
        colony_plan(images, 2, [](TESK_PLAN*) {});
        mh_set_suppress(1, 1);
        OutLogIni(inst.file("out.txt").c_str());
        const long long wait = io_pair_set_wait_ms(0);
        EXPECT_EQ(tesk_dispatchNG(), 1);
        io_pair_set_wait_ms(wait);
        mh_set_suppress(0, 0);
        win_hold_release(hold);
        win_set_ids(ids);
        EXPECT_EQ(read_file(inst.file("out.txt")),
                  std::string("Opening 'plate01'\n"
                              "Image 'plate01' not opened: a change to it that was cut short "
                              "cannot be settled ") +
                      (renumbered ? "here: Tarvex can no longer tell the files the change wrote"
                                  : "now") +
                      " ('plate01.tvr' is left beside it)\n" +
                      counted_log("plate02", truth_count(images + "plate02.json")));
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(read_file(images + name), bytes) << name;
    }
}

TEST_F(TeskRun, TheCameraPhotographsEachPlateIntoTheImageFolder) {
    // the devices.ini camera is the scanner library's test device
    write_file(inst->writeable() + "devices.ini",
               "[ZO34]\nCamera=TVX910\nTVX910_Name=TestCam\nTVX910_DataSource=test:0\n");
    write_plan([](TESK_PLAN* p) {
        p->How_obtain = 2; // the camera
        p->iNumImages = 2;
    });
    fs::create_directories(images());
    tesk();
    const std::string log = out_log();
    for (const char* n : {"plate01", "plate02"}) {
        EXPECT_NE(log.find(n), std::string::npos) << n << ": " << report();
        const std::string layout = container_layout(images() + n + ".tvi");
        EXPECT_NE(layout.find("head "), std::string::npos) << n << ": " << layout;
        // 236 x 295 pixels of one byte, from the camera (device 26)
        const std::string head = layout.substr(layout.find("head "));
        EXPECT_EQ(head.rfind("head 295 236 1 ", 0), 0u) << head;
        EXPECT_NE(head.find(" 26 "), std::string::npos) << head;
        EXPECT_EQ(read_file(images() + n + ".tvx").size(), 12u + 236 * 295) << n;
    }
    EXPECT_FALSE(fs::exists(images() + "plate03.tvx"));
    // the copies of each frame stay out of the current folder
    EXPECT_FALSE(fs::exists(inst->file("camera.bmp")));
    EXPECT_TRUE(fs::exists(inst->writeable() + "camera.bmp"));
}

TEST_F(TeskRun, APlateWhosePathIsTooLongIsRefusedBeforeTheCamera) {
    // the camera plan into folders as deep as the first plate's path may be
    // (256 characters), and one deeper: that plate is refused before the
    // camera takes anything, nothing is written, and the run ends there (the
    // later plates' names are no shorter)
    write_file(inst->writeable() + "devices.ini",
               "[ZO34]\nCamera=TVX910\nTVX910_Name=TestCam\nTVX910_DataSource=test:0\n");
    write_plan([](TESK_PLAN* p) {
        p->How_obtain = 2; // the camera
        p->iNumImages = 2;
    });
    for (size_t length : {256u, 257u}) {
        SCOPED_TRACE(length);
        const std::string path =
            long_path(inst->path() + "/" + std::to_string(length), length, "plate01.tvx");
        ASSERT_FALSE(path.empty());
        const std::string folder = path.substr(0, path.size() - 12);
        ZO_INFO* info = zo_get_info_ptr();
        std::strcpy(info->loc_images, folder.c_str());
        ASSERT_EQ(zo_prep_prefs_and_write((inst->writeable() + "zo_initC.prf").c_str(), info), 1);
        fs::remove(inst->file("out.txt"));
        fs::remove(inst->writeable() + "camera.bmp");
        const int status = tesk();
        if (length == 256) {
            EXPECT_EQ(read_file(path).size(), 12u + 236 * 295) << report();
            EXPECT_NE(out_log().find("Opening 'plate02'"), std::string::npos) << report();
            EXPECT_EQ(out_log().find("not taken"), std::string::npos) << report();
            continue;
        }
        EXPECT_EQ(status, ZO_EXIT_RUN_FAILED) << report();
        EXPECT_EQ(out_log(), "Image 'plate01' not taken: its path " + path +
                                 " is refused, a path may hold at most 256 characters. Cannot "
                                 "continue\n")
            << report();
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_FALSE(fs::exists(inst->writeable() + "camera.bmp")) << "the camera took nothing";
    }
}

// The zebrafish run: the built program in a zebrafish installation over
// two dishes of embryos (make_embryos.py), each with its automatic plate
// and the embryos detected with the saved settings, ends with status 0;
// the same dishes through the main window, the plate drawn by hand where
// the run put it and found with the same settings, save the same plates
// (but for their number) and colonies (embryo heads, places, first flag
// words).
class TeskZebrafish : public MainWindow {
  protected:
    static constexpr int kSizeWord = 6 | 3 << 16;       // minimum size 6, filter width 3
    static constexpr int kIntensityWord = 20 | 6 << 16; // minimum intensity 20, width 6

    // make_dishes: dish and dish2 as plate01 and plate02 in folder.
    static void make_dishes(const std::string& folder) {
        fs::create_directories(folder);
        const std::string made = folder + ".made";
        ASSERT_EQ(std::system(("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                               "/tests/spots/data/make_embryos.py' '" +
                               made + "' dish dish2 > /dev/null")
                                  .c_str()),
                  0);
        for (const char* ext : {".tvx", ".tvi"}) {
            fs::copy_file(made + "/dish" + ext, folder + "/plate01" + ext);
            fs::copy_file(made + "/dish2" + ext, folder + "/plate02" + ext);
        }
        fs::remove_all(made);
    }
};

// unnumbered: plate lines with the plate's number left out: the automatic
// plate is a copy of the empty drawing set's first entry (number 0), a
// plate drawn by hand is numbered from 1.
std::vector<std::string> unnumbered(std::vector<std::string> lines) {
    for (std::string& l : lines)
        if (l.rfind("plate ", 0) == 0) l = "plate" + l.substr(l.find(' ', 6));
    return lines;
}

TEST_F(TeskZebrafish, TheRunSavesWhatTheWindowSaves) {
    std::vector<std::vector<std::string>> run_lines;
    {
        TestInstall inst("SingleMode=zebra");
        ASSERT_TRUE(inst.enter());
        ZO_INFO* info = zo_get_info_ptr();
        const std::string images = inst.path() + "/images/";
        // 600 pixels across: the dish
        plate_plan(info, images, 2, 600, kSizeWord, kIntensityWord);
        info->filt_prefs[3].too_close = 60;
        ASSERT_EQ(zo_prep_prefs_and_write((inst.writeable() + "zo_initC.prf").c_str(), info), 1);
        make_dishes(images);
        EXPECT_EQ(run(inst, "-tesk -log '" + inst.file("out.txt") + "'"), 0)
            << read_file(inst.file("out.txt")) << read_file(inst.file("output.txt"));
        for (const char* n : {"plate01", "plate02"}) {
            SCOPED_TRACE(n);
            const std::string layout = container_layout(images + n + ".zo");
            EXPECT_EQ(layout.substr(layout.size() - 2), "0\n") << layout;
            run_lines.push_back(plate_lines(images + n + ".zo"));
            EXPECT_GE(run_lines.back().size(), 2u) << "a plate and its embryos";
        }
    }

    open(SM_COLONY, 0, 0, 1);
    ZO_INFO* info = zo_get_info_ptr();
    ND_WIDGET area = zo_get_image_area();
    info->filt_prefs[3].too_close = 60;
    info->col_det_size = info->col_det_size_saved = kSizeWord;
    info->col_det_intensity = info->col_det_intensity_saved = kIntensityWord;
    const std::string images = install->path() + "/window/";
    make_dishes(images);
    fish_reset_darkest(); // one program run: the first head judges both plates
    for (int k = 0; k < 2; k++) {
        const std::string n = "plate0" + std::to_string(k + 1);
        SCOPED_TRACE(n);
        ndtest_answer_files({images + n + ".tvx"});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        // the run's plate: the middle of the image, radius 300
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, 3), 0));
            ndtest_press_child(w, 1);
        });
        ndtest_menu(win, ZO_CMD_DEFINE);
        ndtest_drag(area, {{50, 350}, {350, 350}, {650, 350}}, 1, 0);
        ND_WIDGET block = ndtest_find_window("col_block", "col_block_win");
        ASSERT_NE(block, nullptr);
        ndtest_press_child(block, 5);
        info->selection_mode = ZO_SEL_PLATES;
        ndtest_click(area, {350, 350}, 1, 0);
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 0); });
        ndtest_menu(win, ZO_CMD_FIND);
        ndtest_menu(win, ZO_CMD_SAVE);
        EXPECT_EQ(unnumbered(plate_lines(images + n + ".zo")), unnumbered(run_lines[(size_t)k]));
        info->img_edited = 0;
        zo_unload_image();
    }
    EXPECT_EQ(ndtest_pending(), 0);
    zo_close_all_panels();
}

} // namespace
