// The preferences file and its zebrafish XML copy: a filled record through
// the file (and through the image-state block of an analysis file) into a
// fresh one, the first start without a file, older files, a write that
// fails part-way, and the XML copy checked by xmllint and by Python's own
// XML reader.

#include "core/info/zo_prefs.h"
#include "core/info/zo_state.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_wrapp.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "tests/core/info/state_util.h"
#include "tests/core/installation.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets the installation's mode for one scope. The member initialisers save the old values before
// the constructor body overwrites them, and the destructor restores them even when a failed ASSERT
// leaves the test early. It must be declared before new_info and fill_info, since the kind of each
// plan follows from the mode.
struct Mode {
    int old_mode = g_SingleMode, old_zebra = g_bZebra;
    Mode(int mode, int zebra) {
        g_SingleMode = mode;
        g_bZebra = zebra;
    }
    ~Mode() {
        g_SingleMode = old_mode;
        g_bZebra = old_zebra;
    }
};

// token_of: the first token of a container file.
analysis_token token_of(const std::string& path) {
    // The header has to be read first: it leaves the file at the token and supplies the swap flag
    // that the token is read with. EXPECT is used so that the file record is still freed after a
    // failed check.
    analysis_token t{};
    ND_FILE* f = FILE_New(path.c_str());
    analysis_hdr hdr{};
    int swap = 0;
    EXPECT_TRUE(f && FILE_TryOpen(f, ND_READ, ND_BINARY));
    EXPECT_EQ(read_analysis_hdr(f, &hdr, &swap), 1);
    EXPECT_EQ(read_analysis_token(swap, &t, f), 1);
    ndcore_file_free(f);
    return t;
}

// run: the output of a command and its exit status.
std::string run(const std::string& cmd, int* status) {
    // Error output is merged into the text, so a failing tool's message can be shown in the test.
    // If the command cannot be started, *status is left alone; callers preset it to -1 for that
    // reason. Otherwise it is the raw result of pclose, where 0 means a normal exit with status 0.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    std::string out;
    if (!p) return out;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    *status = pclose(p);
    return out;
}

// xml_elements: "section/tag type=value" of every element of the copy, as
// Python's XML reader sees them.
std::vector<std::string> xml_elements(const std::string& path) {
    // Using another XML reader means that a mistake shared by this program's writer and a reader
    // of its own would not go unseen. An element without text prints an empty value, and the
    // assert on the root tag turns a wrong root into a nonzero status.
    std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == 'preferences'\n"
        "for s in root:\n"
        "    for e in s:\n"
        "        print('%s/%s %s=%s' % (s.tag, e.tag, e.get('type'), e.text or ''))\n";
    // The script goes beside the XML file, in the test's own folder. Both paths are put in single
    // quotes for the shell, so they may contain blanks but not a single quote.
    std::string script_path = fs::path(path).parent_path() / "elements.py";
    write_file(script_path, script);
    int status = -1;
    std::string out = run("/usr/bin/python3 '" + script_path + "' '" + path + "'", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    size_t at = 0;
    // A last line without a line feed is taken too: for "a\nb" the second search finds nothing,
    // substr takes "b" to the end, and at moves to the size, which ends the loop.
    while (at < out.size()) {
        size_t nl = out.find('\n', at);
        lines.push_back(out.substr(at, nl - at));
        at = nl == std::string::npos ? out.size() : nl + 1;
    }
    return lines;
}

// The texts of alerts need the resource file open. A failed ASSERT returns from this function
// only, not from the test that called it.
void open_texts() {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
}

// Looks only at lines written since outlog_capture_start, so a test has to call that first.
bool logged(const std::string& what) {
    for (const std::string& line : outlog_lines())
        if (line.find(what) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(Preferences, FirstStartGivesTheDefaultsAndTheFirstCloseWritesVersion5) {
    TempDir dir;
    std::string path = dir.file("zo_init.prf");
    auto info = new_info();
    zo_read_and_prep_prefs(path.c_str(), info.get());
    auto defaults = new_info();
    expect_prefs_kept(*info, *defaults);
    // Reading must not create the file; only the write at close does.
    EXPECT_FALSE(fs::exists(path));

    ASSERT_EQ(zo_prep_prefs_and_write(path.c_str(), info.get()), 1);
    analysis_token t = token_of(path);
    EXPECT_EQ(t.analysis_type, AT_PRF_STATE);
    EXPECT_EQ(t.version, 5u);
    EXPECT_EQ(t.analysis_length, 6344u);
    // 6392 bytes in all: the body length given by the token plus 48 bytes in front of it, so
    // nothing else is in the file.
    EXPECT_EQ(fs::file_size(path), 28u + 20u + 6344u);
    EXPECT_FALSE(fs::exists(dir.file("zo_init.xml"))) << "the copy is only made for zebrafish";

    // the 2-D and colony plans of a first start find spots with the values
    // their first file gives back; the other plans keep no finder values
    auto back = std::make_unique<ZO_INFO>();
    // back is a plain zero record and not new_info(), so nothing but this read can have put values
    // into it.
    zo_read_and_prep_prefs(path.c_str(), back.get());
    // The first read, which found no file, has to put the finder values into the record itself;
    // otherwise the first session would work with other values than the second.
    for (int i : {1, 3}) {
        const TESK_PLAN& p = info->tesk_plans[i];
        EXPECT_EQ(p.filter_width, 4) << i;
        EXPECT_EQ(p.min_width, 6) << i;
        EXPECT_EQ(p.size, 10) << i;
        EXPECT_EQ(p.intens, 30) << i;
        EXPECT_TRUE(same_plan(back->tesk_plans[i], p)) << i;
    }
    EXPECT_EQ(info->tesk_plans[0].filter_width, 0);
    EXPECT_EQ(info->tesk_plans[2].intens, 0);
}

TEST(Preferences, FilledRecordRoundTripsThroughTheFile) {
    // The mode decides which kind each plan is filled for, so the round trip is repeated for three
    // modes, each with a folder of its own.
    for (int mode : {5, 1, 2}) {
        Mode m(mode, 0);
        TempDir dir;
        std::string path = dir.file("zo_init.prf");
        auto info = new_info();
        fill_info(info.get());
        ASSERT_EQ(zo_prep_prefs_and_write(path.c_str(), info.get()), 1);
        // The receiving record holds the defaults, from which fill_info's values differ, so a
        // field the file does not carry shows up as a difference.
        auto back = new_info();
        zo_read_and_prep_prefs(path.c_str(), back.get());
        expect_prefs_kept(*back, *info);
        // In this mode the four filter sets are also compared with their neighbours, to see that
        // they came back as separate sets and not as one set repeated.
        if (mode == 2) {
            for (int i = 1; i < 4; i++)
                EXPECT_FALSE(same_filter(back->filt_prefs[i], back->filt_prefs[i - 1])) << i;
        }
    }
}

TEST(Preferences, FilledRecordRoundTripsThroughTheImageState) {
    TempDir dir;
    auto info = new_info();
    fill_info(info.get());
    // The state is handed to the list item below and not freed on its own; io_free_item_list
    // releases it with the list.
    ZO_IMG_STATE* st = (ZO_IMG_STATE*)kx_alloc_msg(sizeof(ZO_IMG_STATE));
    zo_state_retrieve(info.get(), st);
    ANALYSIS_ITEM** list = io_alloc_item_list(1);
    list[0] = io_alloc_item();
    list[0]->analysis_type = AT_IMG_STATE;
    list[0]->analysis_ptr = st;
    // The two calls report differently: io_write_app returns 0 on success, io_read_app the number
    // of items it found.
    ASSERT_EQ(io_write_app(dir.file("gel.tvx").c_str(), list, 1, 409), 0);
    io_free_item_list(list, 1);

    ANALYSIS_ITEM** got = nullptr;
    int n = io_read_app(dir.file("gel.tvx").c_str(), 409, &got);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(got[0]->analysis_type, AT_IMG_STATE);
    auto back = new_info();
    // The state has to be taken over before the list that holds it is freed. Comparing after the
    // free also means that back may not keep pointers into the freed state.
    zo_state_init(back.get(), (ZO_IMG_STATE*)got[0]->analysis_ptr);
    io_free_item_list(got, n);
    expect_image_kept(*back, *info);
}

TEST(Preferences, Version2FileReadsWithEmptyPlansAndFilterRanges) {
    auto info = new_info();
    zo_read_and_prep_prefs(TARVEX_SOURCE_DIR "/tests/imagefiles/data/prefs_v2.prf", info.get());
    // These two checks come first because a fixture that was not found would leave a record of
    // defaults, and the checks below could then pass without showing anything.
    EXPECT_EQ(info->analysis_mode, 1) << "the fixture was read";
    EXPECT_EQ(info->dtool_value, 42);
    EXPECT_STREQ(info->loc_repdir, "");
    // Covers what the older file lacks: filter ranges are marked unset with -1.0 at either end,
    // not with 0, and plans come back empty.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(info->filt_prefs[i].bInitialized, 0);
        EXPECT_EQ(info->filt_prefs[i].measure[5].min, -1.0);
        EXPECT_EQ(info->filt_prefs[i].measure[0].max, -1.0);
        EXPECT_STREQ(info->tesk_plans[i].twain_source, "");
        EXPECT_EQ(info->tesk_plans[i].How_obtain, 0);
    }
    // the 2-D and colony plans take their finder defaults
    EXPECT_EQ(info->tesk_plans[3].filter_width, 4);
    EXPECT_EQ(info->tesk_plans[0].filter_width, 0);
}

TEST(Preferences, AFailedWriteKeepsTheOldFile) {
    open_texts();
    mh_set_suppress(1, 1);
    outlog_capture_start();
    TempDir dir;
    std::string path = dir.file("zo_init.prf");
    auto info = new_info();
    ASSERT_EQ(zo_prep_prefs_and_write(path.c_str(), info.get()), 1);
    // Two reference contents are made before anything fails: the old file, and the file a complete
    // write of the filled record gives. The second is written under another name and removed
    // again, so that the folder holds a single file when the loop counts.
    const std::string old_bytes = read_file(path);
    fill_info(info.get());
    ASSERT_EQ(zo_prep_prefs_and_write(dir.file("new.prf").c_str(), info.get()), 1);
    const std::string new_bytes = read_file(dir.file("new.prf"));
    fs::remove(dir.file("new.prf"));

    int failures = 0;
    // Each round fails one allocation later, up to the first write that succeeds. After each the
    // file must be entirely old or entirely new, as the return value says, never a mixture.
    for (int n = 0; n < 40; n++) {
        write_file(path, old_bytes);
        ndcore_fail_alloc_after(n);
        int r = zo_prep_prefs_and_write(path.c_str(), info.get());
        // Switched off before the file is read back, as reading and listing allocate as well.
        ndcore_fail_alloc_after(-1);
        EXPECT_EQ(read_file(path), r ? new_bytes : old_bytes) << n;
        size_t files = 0;
        for (auto it = fs::directory_iterator(dir.path()); it != fs::directory_iterator(); ++it)
            files++;
        EXPECT_EQ(files, 1u) << "no temporary file is left, " << n;
        if (!r) failures++;
        if (r) break;
    }
    // At least two rounds must really have failed, otherwise the loop would have shown only a good
    // write.
    EXPECT_GE(failures, 2);
    EXPECT_TRUE(logged("could not be saved"));
    mh_set_suppress(0, 0);
}

TEST(Preferences, OutOfMemoryEndWritesTheFileStartUpRead) {
    TempDir dir;
    std::string path = dir.file("zo_init2.prf");
    auto info = new_info();
    zo_read_and_prep_prefs(path.c_str(), info.get());
    // zo_read_and_prep_prefs has installed a writer for the out-of-memory end. Setting null
    // returns the previous hook, which is how the test gets hold of it.
    ZO_PREFS_WRITER writer = zo_set_prefs_writer(nullptr);
    ASSERT_NE(writer, nullptr);
    info->SCAN_Width = 7;
    // The writer receives only the record, so the path must have been remembered from the read.
    // The unusual name zo_init2.prf shows that it is not a fixed default.
    writer(info.get());
    auto back = new_info();
    zo_read_and_prep_prefs(path.c_str(), back.get());
    EXPECT_EQ(back->SCAN_Width, 7);
    // The read just above installed the writer again, and the path it remembers is in a folder
    // that disappears with this test.
    zo_set_prefs_writer(nullptr);
}

TEST(PreferencesXml, NameBesideThePreferencesFile) {
    char out[KX_PATH_SIZE];
    // Only the extension changes; the folder and the letter C at the end of the name stay.
    ASSERT_EQ(zo_prf_xml_path("/data/tarvex/zo_initC.prf", out, sizeof out), 1);
    EXPECT_STREQ(out, "/data/tarvex/zo_initC.xml");
    ASSERT_EQ(zo_prf_xml_path("zo_init.prf", out, sizeof out), 1);
    EXPECT_STREQ(out, "zo_init.xml");
    // "/data/zo_init.xml" needs 18 bytes with its closing zero and 8 are offered. The result is 0
    // and an empty text, not a shortened path that might name another file.
    EXPECT_EQ(zo_prf_xml_path("/data/zo_init.prf", out, 8), 0);
    EXPECT_STREQ(out, "");
}

TEST(PreferencesXml, CopyIsWellFormedAndHoldsTheRecord) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    write_file(inst.file("offsets.csv"), "# x and y of the plate\n1, 10, -5\n  0, 3, 3\nx, 1, 1\n"
                                         "1, 4\n");
    // The numbers differ from one another, so a value written under the wrong element shows up in
    // the comparison below.
    write_file(inst.writeable() + "tarvexw.ini",
               "[ZO34]\nColonyThresh=5\nZebraMinLength=7\nZebraMaxLength=55\nZebraBlack=120\n"
               "ZebraDWBlack=121\nZebraDWFilterWidth=9\nZebraDWMinimumWidth=10\n"
               "ZebraDWMinimumSize=21\nZebraDWMinimumValue=41\nDefaultResolution=90\n"
               "DefaultScaling=-4\nTeskOffsets=" +
                   inst.file("offsets.csv") + "\n");
    // The zebrafish flag is what makes zo_prep_prefs_and_write produce the XML copy as well.
    Mode m(2, 1);
    auto info = new_info();
    fill_info(info.get());
    // The folder name has surrounding quotes, which the copy leaves out, and the three characters
    // &, < and >, which XML text needs escaped.
    const char* folder = "\"/data/R&D <plates> reports\"";
    std::snprintf(info->loc_repdir, sizeof info->loc_repdir, "%s", folder);
    TESK_PLAN* plan = &info->tesk_plans[3];
    // Plan 3 is the one the copy is made from. With bUseOffset set, the two offset elements
    // appear; colour choice 3 comes out as "Blue".
    plan->bUseOffset = 1;
    plan->color_choice = 3;
    std::string path = inst.writeable() + "zo_initC.prf";
    ASSERT_EQ(zo_prep_prefs_and_write(path.c_str(), info.get()), 1);
    std::string xml = inst.writeable() + "zo_initC.xml";
    ASSERT_TRUE(fs::exists(xml));
    EXPECT_STREQ(info->loc_repdir, folder) << "the record keeps its quotes";

    int status = -1;
    std::string lint = run("xmllint --noout '" + xml + "'", &status);
    EXPECT_EQ(status, 0) << lint;

    std::vector<std::string> got = xml_elements(xml);
    // Stops the test here if there are too few elements, as entries 2 and 3 are read next.
    ASSERT_GE(got.size(), 4u);
    EXPECT_TRUE(std::regex_match(got[2], std::regex("header/date date=\\d\\d-[A-Z]{3}-\\d\\d")))
        << got[2];
    EXPECT_TRUE(std::regex_match(got[3], std::regex("header/time time=\\d\\d:\\d\\d"))) << got[3];
    // The date and time change from run to run, so they were checked by their form alone and are
    // taken out before the exact comparison.
    got.erase(got.begin() + 2, got.begin() + 4);
    auto b = [](int v) { return std::string(v ? "true" : "false"); };
    auto i = [](long v) { return std::to_string(v); };
    // Compared as a whole, so a missing, additional or reordered element fails. Literal numbers
    // come from the ini file and the offsets file, the rest from the record.
    const std::vector<std::string> want = {
        "header/program string=Tarvex Densoria",
        "header/application string=Vizuvuzez Eziduva",
        "output/OutputFolder string=/data/R&D <plates> reports",
        "output/DecimalsHaveComma boolean=true",
        "camera/ExposureTimeX1000 integer=" + i(info->CAM_Exposure),
        "camera/AutoExposure boolean=" + b(info->CAM_AutoExpo),
        "camera/ShortExposure boolean=" + b(info->CAM_ShortExp),
        "camera/Resolution integer=90",
        "camera/Scale integer=-4",
        "camera/ColorInput string=Blue",
        "camera/Invert boolean=" + b(plan->Invert),
        "region/Diameter integer=" + i(plan->iDefineSize),
        "region/DiameterInMM boolean=" + b(plan->bSizeInMM),
        "region/DisplayAll boolean=false",
        "region/UseRegionOffset boolean=true",
        "region/RegionXOffset integer=10",
        "region/RegionYOffset integer=-5",
        "featureDetection/FilterWidth integer=" + i(plan->filter_width),
        "featureDetection/MinimumWidth integer=" + i(plan->min_width),
        "featureDetection/MinimumSize integer=" + i(plan->size),
        "featureDetection/MinimumValue integer=" + i(plan->intens),
        "featureDetection/ExcludeTooClose integer=" + i(info->filt_prefs[3].too_close),
        "featureDetection/ZebraMinimumLength integer=7",
        "featureDetection/ZebraMaximumLength integer=55",
        "featureDetection/ZebraDarkerIsBlack integer=120",
        "featureDetection/DestWellZebraDarkerIsBlack integer=121",
        "featureDetection/DestWellFilterWidth integer=9",
        "featureDetection/DestWellMinimumWidth integer=10",
        "featureDetection/DestWellMinimumSize integer=21",
        "featureDetection/DestWellMinimumValue integer=41",
        "featureDetection/SpotThresh integer=5",
    };
    EXPECT_EQ(got, want);
    // the form of the lines the outside program reads
    std::string text = read_file(xml);
    // The 30 characters are the first two lines and the indent of the third, 14 + 11 + 5. The file
    // thus starts with the root element, without an XML declaration before it.
    EXPECT_EQ(text.compare(0, 30, "<preferences>\n  <header>\n    <"), 0) << text;
    // Checked in the raw text, because the XML reader has already turned the escapes back into
    // plain characters.
    EXPECT_NE(text.find("    <OutputFolder type=\"string\">/data/R&amp;D &lt;plates&gt; "
                        "reports</OutputFolder>\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), "</preferences>\n");
}

TEST(PreferencesXml, OffsetLinesAreReadAsThePlateReadsThem) {
    // one grammar with the colony plate's offsets, image 1 only; a number
    // beyond 32 bits is no number (it was scanned into whatever "%d" made
    // of it)
    const struct {
        // Blanks before the image number, a leading zero and text after the second number are
        // accepted; a blank before the first comma is not. The largest and smallest 32-bit values
        // pass, and 2147483648, one more than the largest, is refused.
        const char* line;
        int taken;
        int32_t x, y;
    } rows[] = {
        {"1, 10, -5", 1, 10, -5},
        {"  1,-4,9 and a note", 1, -4, 9},
        {"01, 2147483647, -2147483648", 1, 2147483647, INT32_MIN},
        {"0, 3, 3", 0, 0, 0},
        {"2, 3, 3", 0, 0, 0},
        {"1, 4", 0, 0, 0},
        {"1 , 4, 5", 0, 0, 0},
        {"x, 1, 1", 0, 0, 0},
        {"# 1, 1, 1", 0, 0, 0},
        {"1, 99999999999, 0", 0, 0, 0},
        {"1, 0, 2147483648", 0, 0, 0},
    };
    for (const auto& r : rows) {
        // 77 appears in no row, so finding it afterwards proves that a refused line writes neither
        // value.
        int32_t x = 77, y = 77;
        EXPECT_EQ(zo_prf_offset_line(r.line, &x, &y), r.taken) << r.line;
        EXPECT_EQ(x, r.taken ? r.x : 77) << r.line;
        EXPECT_EQ(y, r.taken ? r.y : 77) << r.line;
    }
    TempDir dir;
    // Mixes line ends: the first line ends in CR LF and the last has no line end at all. The
    // second is dropped for its number, the third because it is for image 0, which leaves two.
    write_file(dir.file("offsets.csv"), "1, 10, -5\r\n1, 99999999999, 0\n0, 1, 1\n1, 3, 4");
    std::vector<ZO_PRF_OFFSET> got;
    ASSERT_EQ(zo_prf_read_offsets(dir.file("offsets.csv").c_str(), &got), 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, -5);
    EXPECT_EQ(got[1].x, 3);
    EXPECT_EQ(got[1].y, 4);
    EXPECT_EQ(zo_prf_read_offsets(dir.file("none.csv").c_str(), &got), 0);
    // got still held two entries from the read above, so a failed read has to empty the list.
    EXPECT_TRUE(got.empty());
}

TEST(PreferencesXml, OptionalLinesFollowTheRecord) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    Mode m(2, 1);
    auto info = new_info();
    // A decimal-point setting of 0 leaves out the DecimalsHaveComma element, and clearing
    // bUseOffset leaves out the offsets.
    info->iCSVDecPt = 0;
    info->tesk_plans[3].bUseOffset = 0;
    std::string path = inst.writeable() + "zo_initC.prf";
    ASSERT_EQ(zo_prf_writexml(path.c_str(), info.get()), 1);
    std::vector<std::string> got = xml_elements(inst.writeable() + "zo_initC.xml");
    int output = 0, offsets = 0;
    std::string thresh;
    for (const std::string& e : got) {
        // compare gives 0 when the text starts with the prefix, so each match adds 1 to the count.
        output += e.compare(0, 7, "output/") == 0;
        offsets += e.find("RegionXOffset") != std::string::npos;
        if (e.compare(0, 27, "featureDetection/SpotThresh") == 0) thresh = e;
    }
    EXPECT_EQ(output, 1) << "only OutputFolder";
    EXPECT_EQ(offsets, 0);
    // the fixture's ColonyThresh is empty: as good as not there
    EXPECT_EQ(thresh, "featureDetection/SpotThresh integer=1");
    // A folder that does not exist makes the write fail with 0, which the caller can tell from the
    // 1 of a finished copy.
    EXPECT_EQ(zo_prf_writexml((inst.path() + "/no such folder/zo.prf").c_str(), info.get()), 0);
}
