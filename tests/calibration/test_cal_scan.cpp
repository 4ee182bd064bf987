// The calibrating scanner's sets and the automatic step-wedge calibration.
// The scanner road runs on strips drawn by data/make_wedge_fixtures.py from
// optical densities alone: the drawn ODs and numpy's box means are the
// oracle. Beside it: the values-file table, FixupValues' cases, the wedge
// row and fudge by resolution, the searches that must find nothing, the
// boxes mapped into a rotated image, a lookup kept whole when memory runs
// out, and the start-up alerts of missing sets.

#include "calibration/cal_scan.h"

#include "calibration/ih_luval.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndtest.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Draws step-wedge strips with a Python script, runs the calibration code on them and compares
// boxes, digital values and optical densities with what was drawn. The script runs once, on the
// first call of fixtures(), and its listing becomes the Strip records the tests read. Tests on the
// Scanner fixture follow one path: load the values file into set 1, search the boxes with
// bounds(), measure them with calibrate(), then map the boxes or copy the result into a lookup.
// The sets and the search state live in the calibration module, not in the fixture, so the
// fixtures forget the sets before and after each test. The remaining tests call the values reader,
// the trend correction and the row search directly.
const std::string kScript = TARVEX_TEST_DATA "/make_wedge_fixtures.py";

// Collects standard output only; a caller that wants error text too puts 2>&1 into the command.
// *status is what pclose returns, so 0 means a normal exit with code 0, and -1 is also set when
// the command could not be started.
std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    *status = pclose(p);
    return out;
}

// What the fixture script drew: one strip image.
struct Step {
    // Rows and columns are inclusive here, while a CAL_BOX ends one past its last pixel. That is
    // why the tests compare x2 - 1 with last_col and y2 - 1 with last_row.
    int first_col, last_col, first_row, last_row;
    double od;
};
struct Patch {
    int x1, y1, x2, y2;
    double od;
    // The digital value the tests feed to the finished lookup, which must give back od to within
    // 0.01.
    uint32_t mean;
};
struct Strip {
    int width = 0, height = 0, bits = 0, white_left = 0;
    std::vector<Step> steps;
    std::vector<Patch> patches;
};

// Fixtures: the script's output in a folder of its own, made once per test
// program run.
struct Fixtures {
    TempDir dir;
    std::map<std::string, Strip> strips;
    // Stays false when the script fails or lists no strip. The tests assert on it, because a
    // constructor cannot stop the test that triggered it.
    bool made = false;

    Fixtures() {
        int status = 0;
        std::string out =
            run("/usr/bin/python3 " + kScript + " '" + dir.path() + "' 2>&1", &status);
        if (status != 0) {
            // The failure is charged to whichever test touched the fixtures first; later tests see
            // made still false.
            ADD_FAILURE() << "the fixture script failed: " << out;
            return;
        }
        std::ifstream in(dir.file("wedge_fixtures.txt"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string kind, name;
            w >> kind >> name;
            // The first line that mentions a name creates its strip, whatever its kind. The number
            // read into k or i is dropped: a step's index is its place among the strip's step
            // lines, so the listing has to be in step order.
            Strip& s = strips[name];
            if (kind == "image") {
                w >> s.width >> s.height >> s.bits >> s.white_left;
            } else if (kind == "step") {
                int k;
                Step st{};
                w >> k >> st.first_col >> st.last_col >> st.first_row >> st.last_row >> st.od;
                s.steps.push_back(st);
            } else if (kind == "patch") {
                int i;
                Patch p{};
                w >> i >> p.x1 >> p.y1 >> p.x2 >> p.y2 >> p.od >> p.mean;
                s.patches.push_back(p);
            }
        }
        made = !strips.empty();
    }
    // root: the image path without its extension.
    std::string root(const std::string& name) const { return dir.file(name); }
    std::string values() const { return dir.file("transmissive.std"); }
};

const Fixtures& fixtures() {
    // A function-local static, so the script runs only when a test asks for it, and the temporary
    // folder lasts until the program ends.
    static Fixtures f;
    return f;
}

// numpy_means: the rounded means numpy reads from the image over boxes.
std::vector<uint32_t> numpy_means(const std::string& image, const std::vector<CAL_BOX>& boxes) {
    TempDir tmp;
    std::ostringstream list;
    // One line per box, in the order of the vector, so that means[k] can be compared with box k.
    // The ends are passed on as they stand, exclusive.
    for (const CAL_BOX& b : boxes)
        list << b.x1 << ' ' << b.y1 << ' ' << b.x2 << ' ' << b.y2 << '\n';
    write_file(tmp.file("boxes.txt"), list.str());
    int status = 0;
    std::string out = run("/usr/bin/python3 " + kScript + " --means '" + image + "' < '" +
                              tmp.file("boxes.txt") + "'",
                          &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<uint32_t> means;
    std::istringstream in(out);
    // Reading stops at the first word that is not a number, so callers check the count before they
    // index the result.
    for (uint32_t v; in >> v;)
        means.push_back(v);
    return means;
}

// Lookup: a lookup record owned by the test.
struct LookupDeleter {
    // Releases the record through lookup_free even when a failed ASSERT leaves the test early.
    void operator()(IMGINTINFO* l) const { lookup_free(l); }
};
using Lookup = std::unique_ptr<IMGINTINFO, LookupDeleter>;
Lookup new_lookup() {
    return Lookup((IMGINTINFO*)kx_alloc_msg(sizeof(IMGINTINFO)));
}

// Scanner: a run with the script's values file as the transmissive set.
class Scanner : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        // Forgetting comes first, so that values or measurements left by an earlier test cannot
        // stand in for the set loaded below. Set 0 stays unloaded, which some tests use as their
        // invalid set.
        cal_sets_forget();
        ASSERT_TRUE(fixtures().made);
        CalData* set = CurrentCalScanSet(1);
        // cal_readValues returns the verdict, and it is stored in bValid here by hand;
        // GetCalScanODSet refuses a set that is not valid.
        set->bValid = cal_readValues(fixtures().values().c_str(), set);
        ASSERT_EQ(set->bValid, 1);
    }
    void TearDown() override { cal_sets_forget(); }

    // bounds: the working lookup of the transmissive set, then the bound
    // search on the named strip.
    int bounds(const std::string& name, int height = -1, int dpi = 300) {
        // A height or dpi other than the strip's own lets a test shrink or rescale the search
        // without drawing another image. The working lookup is refilled on each call, so changes a
        // test made to it do not carry over.
        const Strip& s = fixtures().strips.at(name);
        EXPECT_EQ(GetCalScanODSet(1, work.get()), 1);
        return cal_auto_bounds(fixtures().root(name).c_str(), s.width,
                               height < 0 ? s.height : height, s.bits, dpi, work.get());
    }
    std::vector<CAL_BOX> found() const {
        const CAL_AUTO_STATE* st = cal_auto_state();
        // Copies the boxes found, because cal_auto_state points at shared state that the next
        // search or mapping overwrites.
        return std::vector<CAL_BOX>(st->boxes, st->boxes + st->curr_box);
    }
    // Needs a successful bounds() before it, since it measures the boxes of the last search. The
    // extension is appended in the caller's buffer, hence the writable copy of the path; it is
    // appended even when there are no boxes and the result is 0.
    int calibrate(const std::string& name) {
        char path[512];
        std::snprintf(path, sizeof path, "%s", fixtures().root(name).c_str());
        int r = cal_auto_calibrate(path, sizeof path, 1, 1);
        EXPECT_EQ(std::string(path), fixtures().root(name) + ".tvx");
        return r;
    }

    Lookup work = new_lookup();
};

// ---------------------------------------------------------------------------
// Values files

struct ValuesCase {
    // A set that is well formed but not acceptable, for instance with a repeated OD, still reports
    // its number of steps. A malformed line or a 51st step gives -1 instead.
    const char* name;
    std::string text;
    int valid;
    int steps;     // iNumValues after the read
    int ascending; // checked when valid
};

// rising_lines: data lines of steps from .. to - 1 (OD 0.05 + 0.15 k).
std::string rising_lines(int from, int to, const char* end = "\n") {
    // Step k is written with the number k + 1: k = 0 gives "1, 600, 0.05" and k = 20 gives OD
    // 3.05. The range lets a test put other lines between two parts of one rising series.
    std::string s;
    for (int k = from; k < to; k++) {
        char line[64];
        std::snprintf(line, sizeof line, "%d, 600, %.2f%s", k + 1, 0.05 + 0.15 * k, end);
        s += line;
    }
    return s;
}

// Lines that do not begin with a number are skipped, but one that does must be complete, so "x 2,
// 5, 0.0" is ignored while "2, 5" fails the whole file. The last row keeps each width within 32
// bits, but their sum of 4000000000 exceeds the signed limit of 2147483647.
TEST(ValuesFile, AcceptsStrictlyMonotonicSetsOfTwoToFiftyWellFormedLines) {
    const ValuesCase cases[] = {
        {"21 rising, comments and blanks skipped",
         "# tablet\n\n   ; widths in 10 um\n" + rising_lines(0, 10) + "\n  \t\n" +
             rising_lines(10, 21),
         1, 21, 1},
        {"CRLF line ends", rising_lines(0, 21, "\r\n"), 1, 21, 1},
        {"falling", "1, 5, 3.0\n 2, 5, 2.0\n\t3, 5, 0.1\n", 1, 3, 0},
        {"other lines ignored", "step, width, OD\n1, 5, 0.1\nx 2, 5, 0.0\n2, 5, 0.2\n", 1, 2, 1},
        {"text after the OD", "1, 5, 0.1 lightest\n2, 5, 0.2\n", 1, 2, 1},
        {"50 lines", rising_lines(0, 50), 1, 50, 1},
        {"51 lines", rising_lines(0, 51), 0, -1, 0},
        {"repeated OD", "1, 5, 0.1\n2, 5, 0.2\n3, 5, 0.3\n4, 5, 0.3\n", 0, 4, 0},
        {"turning back", "1, 5, 0.1\n2, 5, 0.2\n3, 5, 0.15\n", 0, 3, 0},
        {"equal first pair", "1, 5, 0.2\n2, 5, 0.2\n3, 5, 0.3\n", 0, 3, 0},
        {"one data line", "# one\n1, 5, 0.2\n", 0, 1, 0},
        {"no data lines", "# none\n", 0, 0, 0},
        {"OD missing", "1, 5, 0.1\n2, 5\n3, 5, 0.3\n", 0, -1, 0},
        {"blank before a comma", "1, 5, 0.1\n2 , 5, 0.2\n", 0, -1, 0},
        {"width not a number", "1, 5, 0.1\n2, w, 0.2\n", 0, -1, 0},
        {"OD not finite", "1, 5, 0.1\n2, 5, inf\n", 0, -1, 0},
        {"width beyond 32 bits", "1, 99999999999, 0.1\n2, 5, 0.2\n", 0, -1, 0},
        {"widths summing beyond 32 bits", "1, 2000000000, 0.1\n2, 2000000000, 0.2\n", 0, 2, 0},
    };
    TempDir tmp;
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(tmp.file("v.std"), c.text);
        CalData set{};
        set.step_width[49] = 7; // a stale value of an earlier file
        EXPECT_EQ(cal_readValues(tmp.file("v.std").c_str(), &set), c.valid);
        EXPECT_EQ(set.iNumValues, c.steps);
        if (c.valid) {
            EXPECT_EQ(set.bAscending, c.ascending);
        }
        // The last slot is filled only by a file of 50 steps. For shorter files and for failed
        // reads, where steps is -1, the stale 7 must have been cleared.
        if (c.steps < 50) {
            EXPECT_EQ(set.step_width[49], 0);
        }
    }
    CalData set{};
    EXPECT_EQ(cal_readValues(tmp.file("missing.std").c_str(), &set), 0);
    EXPECT_EQ(set.iNumValues, -1);
}

TEST(ValuesFile, TheScriptsFileGivesItsStepsInOrder) {
    ASSERT_TRUE(fixtures().made);
    CalData set{};
    ASSERT_EQ(cal_readValues(fixtures().values().c_str(), &set), 1);
    EXPECT_EQ(set.bAscending, 1);
    ASSERT_EQ(set.iNumValues, 21);
    // The total is 1000 for the first step, 19 middle steps of 600 and 800 for the last: 13200,
    // the wedge_length the lookup tests expect.
    EXPECT_EQ(set.iTotalLength, 1000 + 19 * 600 + 800);
    const Strip& s = fixtures().strips.at("wedge16");
    for (int k = 0; k < 21; k++) {
        EXPECT_EQ(set.step_od[k], s.steps[(size_t)k].od) << k;
        EXPECT_EQ(set.step_width[k], k == 0 ? 1000 : k == 20 ? 800 : 600) << k;
    }
}

TEST(ValuesFile, ReadsPointsWhateverTheNumericLocale) {
    TempDir tmp;
    write_file(tmp.file("v.std"), "1, 5, 0.25\n2, 5, 1.5\n");
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // LOCPATH has to be set before setlocale, which looks there for the German locale. That locale
    // writes decimals with a comma, so a reader that followed it would stop at the point in
    // "0.25".
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "./test builds this locale";
    CalData set{};
    int r = cal_readValues(tmp.file("v.std").c_str(), &set);
    // Restored before the checks, so that the German locale does not reach other tests.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(r, 1);
    EXPECT_EQ(set.step_od[0], 0.25);
    EXPECT_EQ(set.step_od[1], 1.5);
}

// ---------------------------------------------------------------------------
// FixupValues

TEST(FixupValues, BridgesValuesAgainstTheTrendAndLeavesUnclearOnes) {
    struct Case {
        // A trend needs a clear majority of rises or falls: three against one is enough, two
        // against one is not. In {10, 21, 12, 50, 60} the 12 breaks the rising trend; the next
        // good value is 50, two places after 21, so the slope is 29 / 2 = 14 and the 12 becomes
        // 35.
        std::vector<int32_t> in, out;
        int changed;
    } cases[] = {
        {{10, 20, 15, 40, 50}, {10, 20, 30, 40, 50}, 1},         // bridged to the next good one
        {{10, 20, 30, 40, 35}, {10, 20, 30, 40, 40}, 1},         // none comes: held
        {{10, 20, 30, 25, 22}, {10, 20, 30, 25, 22}, 0},         // as many rises as falls
        {{10, 5, 20}, {10, 5, 20}, 0},                           // three values, no clear trend
        {{30, 10, 20}, {30, 10, 20}, 0},                         //
        {{90, 80, 85, 60, 50, 40}, {90, 80, 70, 60, 50, 40}, 1}, // falling trend
        {{10, 20, 12, 13, 50, 60}, {10, 20, 30, 40, 50, 60}, 1}, // bridge over two
        {{10, 21, 12, 50, 60}, {10, 21, 35, 50, 60}, 1},         // truncated slope (29 / 2)
        {{10, 21, 12, 50}, {10, 21, 12, 50}, 0},                 // four values, mixed: no trend
        {{5, 5, 5, 6, 5, 5}, {5, 5, 5, 6, 5, 5}, 0},             // equal pairs dominate
        {{10, 20, 20, 30}, {10, 20, 20, 30}, 0},                 // equal steps stay
        {{7}, {7}, 0},
    };
    for (auto& c : cases) {
        // FixupValues works in place, so it gets a copy and c.in remains for the failure message.
        std::vector<int32_t> v = c.in;
        EXPECT_EQ(FixupValues(v.data(), (int)v.size()), c.changed)
            << ::testing::PrintToString(c.in);
        EXPECT_EQ(v, c.out) << ::testing::PrintToString(c.in);
    }
    EXPECT_EQ(FixupValues(nullptr, 5), 0);
}

// ---------------------------------------------------------------------------
// The scanner road

class ScannerRoad : public Scanner, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScannerRoad, MeasuresEveryStepAndTheLookupGivesTheDrawnODs) {
    const std::string name = GetParam();
    const Strip& s = fixtures().strips.at(name);
    ASSERT_EQ(bounds(name), CAL_OK);
    std::vector<CAL_BOX> boxes = found();
    ASSERT_EQ(boxes.size(), 21u);
    for (size_t k = 0; k < boxes.size(); k++) {
        SCOPED_TRACE(k);
        const CAL_BOX& b = boxes[k];
        // Each box must lie wholly inside its drawn step, because a single column of the neighbour
        // would shift the mean.
        EXPECT_GE(b.x1, s.steps[k].first_col);
        EXPECT_LE(b.x2 - 1, s.steps[k].last_col);
        EXPECT_GE(b.y1, s.steps[k].first_row);
        EXPECT_LE(b.y2 - 1, s.steps[k].last_row);
        EXPECT_LT(b.x1, b.x2);
        EXPECT_LT(b.y1, b.y2);
    }
    ASSERT_EQ(calibrate(name), 1);
    const CalData* set = CurrentCalScanSet(1);
    // The means come from numpy over the very boxes found above, so this checks the averaging
    // independently of where the boxes lie.
    std::vector<uint32_t> means = numpy_means(fixtures().root(name) + ".tvx", boxes);
    ASSERT_EQ(means.size(), boxes.size());
    for (size_t k = 0; k < boxes.size(); k++) {
        EXPECT_EQ((uint32_t)set->step_dig[k], means[k]) << k;
        EXPECT_EQ(set->box_x1[k], boxes[k].x1);
        EXPECT_EQ(set->box_y2[k], boxes[k].y2);
    }
    EXPECT_EQ(set->interp_type, 0);
    EXPECT_EQ(set->iNumValues, 21);

    Lookup lookup = new_lookup();
    // The copy replaces the arrays of an initialised record, so lookup_init has to come before
    // cal_auto_setCalData.
    ASSERT_EQ(lookup_init(lookup.get()), 1);
    ASSERT_EQ(cal_auto_setCalData(lookup.get(), 1), 1);
    const IMGINTINFO* l = lookup.get();
    ASSERT_EQ(l->wedge_count, 21);
    EXPECT_EQ(l->interp_type, 0);
    EXPECT_EQ(l->wedge_material, 0);
    EXPECT_EQ(l->bHaveCalib, 1);
    EXPECT_EQ(l->wedge_length, 13200);
    EXPECT_EQ(l->dig_val_range, set->dig_max - set->dig_min);
    for (int k = 0; k < 21; k++) {
        // At a measured step value the lookup has to return that step's OD almost exactly. The
        // patches below test other values, where the looser 0.01 applies.
        EXPECT_NEAR(ih_lookup_val(l, (uint32_t)set->step_dig[k]), s.steps[(size_t)k].od, 1e-9) << k;
        EXPECT_EQ(l->ori_x[k], boxes[(size_t)k].x1);
        EXPECT_EQ(l->ext_x[k], boxes[(size_t)k].x2 - boxes[(size_t)k].x1);
        EXPECT_EQ(l->ext_y[k], boxes[(size_t)k].y2 - boxes[(size_t)k].y1);
    }
    ASSERT_EQ(s.patches.size(), 8u);
    for (const Patch& p : s.patches)
        EXPECT_NEAR(ih_lookup_val(l, p.mean), p.od, 0.01) << p.od;
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, ScannerRoad,
                         ::testing::Values("wedge16", "wedge16_mirror"));

TEST_F(Scanner, EightBitStripGivesNumpysMeans) {
    const Strip& s = fixtures().strips.at("wedge8");
    ASSERT_EQ(bounds("wedge8"), CAL_OK);
    std::vector<CAL_BOX> boxes = found();
    ASSERT_EQ(boxes.size(), 21u);
    for (size_t k = 0; k < boxes.size(); k++) {
        EXPECT_GE(boxes[k].x1, s.steps[k].first_col) << k;
        EXPECT_LE(boxes[k].x2 - 1, s.steps[k].last_col) << k;
    }
    ASSERT_EQ(calibrate("wedge8"), 1);
    std::vector<uint32_t> means = numpy_means(fixtures().root("wedge8") + ".tvx", boxes);
    ASSERT_EQ(means.size(), 21u);
    const CalData* set = CurrentCalScanSet(1);
    for (size_t k = 0; k < 21; k++)
        EXPECT_EQ((uint32_t)set->step_dig[k], means[k]) << k;
    EXPECT_EQ(set->dig_max, 250);
}

TEST_F(Scanner, SaturatedStepsAreCorrectedWithAnAlert) {
    // a strip whose darkest steps read lighter than the ones before them
    ASSERT_EQ(bounds("wedge16"), CAL_OK);
    const Strip& s = fixtures().strips.at("wedge16");
    std::string bytes = read_file(fixtures().root("wedge16") + ".tvx");
    for (int y = 0; y < s.height; y++)
        for (int k = 19; k <= 20; k++)
            for (int x = s.steps[(size_t)k].first_col; x <= s.steps[(size_t)k].last_col; x++) {
                // The code places the pixels from byte 12 on, row after row, two bytes each with
                // the low byte first. In this strip of 1720 columns, row 1 begins at 12 + 2 * 1720
                // = 3452, and the bytes 00 C0 make 0xC000.
                const size_t at = 12 + 2 * ((size_t)y * s.width + x);
                bytes[at] = 0;
                bytes[at + 1] = (char)0xC0; // 49152, below step 18
            }
    TempDir tmp;
    write_file(tmp.file("saturated.tvx"), bytes);
    char path[512];
    std::snprintf(path, sizeof path, "%s", tmp.file("saturated").c_str());
    ndtest_clear_alerts();
    ndtest_answer_alert(NDGW_OK);
    // The boxes still come from the search on the unchanged strip; only the pixels measured come
    // from the altered copy, which has the same size.
    ASSERT_EQ(cal_auto_calibrate(path, sizeof path, 1, 1), 1);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_INFO);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Your calibration data was corrected to make it consistent.\nThis was likely done "
              "to correct for saturation in the\ncalibration image you acquired.");
    const CalData* set = CurrentCalScanSet(1);
    // Both altered steps fall against the rising trend and no good value follows them, so they are
    // held at the value of step 18.
    EXPECT_EQ(set->step_dig[19], set->step_dig[18]);
    EXPECT_EQ(set->step_dig[20], set->step_dig[18]);
    EXPECT_EQ(set->dig_min, set->step_dig[0]);
    // without the message flag nothing is shown
    std::snprintf(path, sizeof path, "%s", tmp.file("saturated").c_str());
    // The path was written again above because the first call had appended the extension. No reply
    // is queued, so an alert would show up in the unchanged count.
    ASSERT_EQ(cal_auto_calibrate(path, sizeof path, 1, 0), 1);
    EXPECT_EQ(ndtest_alerts().size(), 1u);
}

// The resolution rows follow from the widths, which are in units of 10 um, 2540 to the inch. At 5
// dpi a middle step is 600 * 5 / 2540 = 1.18, rounded to 1 pixel, and half of that is a box width
// of 0. At 600 dpi the wedge would take 13200 * 600 / 2540, about 3118 pixels, but the strip has
// 1720.
TEST_F(Scanner, FindsNothingWhereNothingCanBeMeasured) {
    struct Case {
        const char* name;
        const char* strip;
        int height; // -1: the image's
        int dpi;
    } cases[] = {
        {"blank strip", "blank16", -1, 300},
        {"too low for the nine rows at row 35", "wedge16", 36, 300},
        {"boxes reach below the strip", "wedge16", 60, 300},
        {"box rows empty (row 80, box height 33)", "wedge16", -1, 72},
        {"box width 0 (middle step 1.2 pixels)", "wedge16", 40, 5},
        {"edges before the strip's start", "wedge16", -1, 600},
        {"no such file", "missing", -1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good search first, so that the checks below prove the failed one cleared the boxes and
        // did not just leave them empty.
        ASSERT_EQ(bounds("wedge16"), CAL_OK); // boxes of an earlier search
        // The missing file has no Strip record; it borrows the sizes of wedge16, so that the file
        // itself is the only thing wrong.
        const Strip& s = fixtures().strips.count(c.strip) ? fixtures().strips.at(c.strip)
                                                          : fixtures().strips.at("wedge16");
        EXPECT_EQ(cal_auto_bounds(fixtures().root(c.strip).c_str(), s.width,
                                  c.height < 0 ? s.height : c.height, s.bits, c.dpi, work.get()),
                  CAL_NOT_FOUND);
        EXPECT_EQ(cal_auto_state()->curr_box, 0);
        EXPECT_EQ(cal_auto_state()->num_wedges, 0);
        EXPECT_EQ(calibrate("wedge16"), 0); // nothing left to measure
    }
    // working lookups the search cannot use
    const Strip& s = fixtures().strips.at("wedge16");
    const std::string root = fixtures().root("wedge16");
    // The counts just outside the accepted range of 2 to 50 steps.
    for (int count : {1, 51}) {
        ASSERT_EQ(GetCalScanODSet(1, work.get()), 1);
        work->wedge_count = count;
        EXPECT_EQ(cal_auto_bounds(root.c_str(), s.width, s.height, 16, 300, work.get()),
                  CAL_NOT_FOUND)
            << count;
        // The valid count is put back so that the next refusal can come only from bIsNotStouffer.
        work->wedge_count = 21;
    }
    work->bIsNotStouffer = 1;
    EXPECT_EQ(cal_auto_bounds(root.c_str(), s.width, s.height, 16, 300, work.get()), CAL_NOT_FOUND);
    EXPECT_EQ(cal_auto_bounds(root.c_str(), s.width, s.height, 16, 300, nullptr), CAL_NOT_FOUND);
}

TEST_F(Scanner, WedgeRowAndFudgeFollowTheResolution) {
    struct Case {
        int dpi, row, fudge;
    } cases[] = {{100, 8, 3}, {150, 17, 4}, {300, 35, 8}, {200, 80, 16}};
    const int n = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(bounds("wedge16", -1, c.dpi), CAL_OK);
        const CAL_AUTO_STATE* st = cal_auto_state();
        EXPECT_EQ(st->mid_left.y, c.row);
        EXPECT_EQ(st->mid_right.y, c.row);
        // the box of the last middle step lies one step width plus the
        // fudge before the last step, which begins last-width pixels
        // before the dark end
        const int last = (int)std::floor(c.dpi * 800 / 2540.0 + 0.5);
        const int middle = (int)std::floor(c.dpi * 600 / 2540.0 + 0.5);
        const int cell = st->box_width / 2;
        EXPECT_EQ(st->box_width, middle / 2);
        EXPECT_EQ(st->wedge_end[0].x - last - middle - c.fudge + cell, st->boxes[n - 2].x1);
        EXPECT_EQ(st->boxes[n - 1].x1, st->wedge_end[0].x - last + cell);
    }
}

TEST_F(Scanner, MeasuringNeedsRoomForTheExtension) {
    ASSERT_EQ(bounds("wedge16"), CAL_OK);
    const std::string root = fixtures().root("wedge16");
    // Exactly enough room: four characters for ".tvx" and one for the terminating zero. Passing
    // one byte less must leave both the path and the set untouched.
    std::vector<char> path(root.size() + 5);
    std::snprintf(path.data(), path.size(), "%s", root.c_str());
    EXPECT_EQ(cal_auto_calibrate(path.data(), path.size() - 1, 1, 1), 0);
    EXPECT_EQ(std::string(path.data()), root);
    EXPECT_EQ(CurrentCalScanSet(1)->step_dig[0], 0);
    EXPECT_EQ(cal_auto_calibrate(path.data(), path.size(), 1, 1), 1);
    EXPECT_EQ(std::string(path.data()), root + ".tvx");
    EXPECT_EQ(cal_auto_calibrate(nullptr, 100, 1, 1), 0);
    // boxes for another set's step count are not measured into this one
    CalData* reflective = CurrentCalScanSet(0);
    ASSERT_EQ(cal_readValues(fixtures().values().c_str(), reflective), 1);
    // The search left 21 boxes, so a set of 20 steps does not match them and must not be measured.
    reflective->iNumValues = 20;
    std::snprintf(path.data(), path.size(), "%s", root.c_str());
    EXPECT_EQ(cal_auto_calibrate(path.data(), path.size(), 0, 1), 0);
    EXPECT_EQ(reflective->step_dig[0], 0);
}

// ---------------------------------------------------------------------------
// Mapping into the final image

TEST_F(Scanner, BoxesAndMarksAreMappedIntoTheRotatedImage) {
    const int a = 160, b = 1000, c = 1720; // strip height, image height and width
    struct Case {
        // The mark is shown only when the strip lies horizontally. Its row is the middle of the
        // strip: 80 when unturned, and 1000 - 80 = 920 when turned over.
        int rotation;
        int annotate, y;
    } cases[] = {{0, 1, a / 2}, {90, 0, 0}, {180, 1, b - a / 2}, {270, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rotation);
        // Clears the mark left by the case before; otherwise the 90 degree case would start with
        // the annotate flag of the unturned one. The search and the measurement are repeated too,
        // because the mapping changes the boxes in place and would otherwise build on the previous
        // rotation.
        cal_auto_clearAnnotate();
        ASSERT_EQ(bounds("wedge16"), CAL_OK);
        ASSERT_EQ(calibrate("wedge16"), 1);
        // A copy of the whole state, not the pointer, since the mapping below overwrites what the
        // pointer refers to.
        const CAL_AUTO_STATE before = *cal_auto_state();
        cal_auto_setBoxDisplay(k.rotation, a, b, c);
        const CAL_AUTO_STATE* st = cal_auto_state();
        EXPECT_EQ(st->annotate, k.annotate);
        if (k.annotate) {
            EXPECT_EQ(st->annotate_y, k.y);
        }
        const bool mirrored = k.rotation == 180;
        // Only the half turn mirrors the marks; for 90 and 270 degrees their x values stay those
        // of the strip.
        EXPECT_EQ(st->mid_left.x, mirrored ? c - before.mid_left.x : before.mid_left.x);
        EXPECT_EQ(st->mid_right.x, mirrored ? c - before.mid_right.x : before.mid_right.x);
        EXPECT_EQ(st->wedge_end[1].x, mirrored ? c - before.wedge_end[1].x : before.wedge_end[1].x);
        const CalData* set = CurrentCalScanSet(1);
        for (int i = 0; i < 21; i++) {
            const CAL_BOX& o = before.boxes[i];
            CAL_BOX want = o;
            // The corners are mapped one by one and not sorted again. A quarter turn takes (x, y)
            // to (1000 - y, x), so y1 < y2 gives x1 > x2 and the box runs backwards.
            if (k.rotation == 90) want = {b - o.y1, o.x1, b - o.y2, o.x2};
            if (k.rotation == 180) want = {c - o.x1, b - o.y1, c - o.x2, b - o.y2};
            if (k.rotation == 270) want = {o.y1, c - o.x1, o.y2, c - o.x2};
            const CAL_BOX& got = st->boxes[i];
            EXPECT_EQ(std::vector<int>({got.x1, got.y1, got.x2, got.y2}),
                      std::vector<int>({want.x1, want.y1, want.x2, want.y2}))
                << i;
            // the measured set takes the mapped boxes
            EXPECT_EQ(
                std::vector<int>({set->box_x1[i], set->box_y1[i], set->box_x2[i], set->box_y2[i]}),
                std::vector<int>({want.x1, want.y1, want.x2, want.y2}))
                << i;
        }
    }
}

TEST_F(Scanner, MappingBeforeAnyMeasurementLeavesTheSetAlone) {
    ASSERT_EQ(bounds("wedge16"), CAL_OK);
    cal_auto_setBoxDisplay(180, 160, 1000, 1720);
    // The first box starts at column 62 of the strip, so after the half turn it starts at 1720 -
    // 62 = 1658. The search state moves although nothing has been measured; the set keeps its
    // zeros.
    EXPECT_EQ(cal_auto_state()->boxes[0].x1, 1720 - 62);
    const CalData* set = CurrentCalScanSet(1);
    EXPECT_EQ(set->box_x1[0], 0);
    EXPECT_EQ(set->box_x2[20], 0);
    cal_auto_setBoxDisplay(45, 160, 1000, 1720); // not a rotation: nothing moves
    EXPECT_EQ(cal_auto_state()->boxes[0].x1, 1720 - 62);
}

// ---------------------------------------------------------------------------
// The image's lookup

TEST_F(Scanner, AFailingCopyLeavesTheLookupAsItWas) {
    ASSERT_EQ(bounds("wedge16"), CAL_OK);
    ASSERT_EQ(calibrate("wedge16"), 1);
    Lookup lookup = new_lookup();
    ASSERT_EQ(lookup_init(lookup.get()), 1);
    IMGINTINFO* l = lookup.get();
    l->interp_type = 1;
    l->dig_val_range = 255;
    l->wedge_values[1] = 2.3;
    l->dig_values[1] = 255;
    // A copy of the record only, sharing its arrays. The memcmp below thus proves that no pointer
    // or plain field changed, and the lookup of 255 that the old array contents are still in use.
    const IMGINTINFO kept = *l;
    // each of the six arrays in turn cannot be had
    for (int after = 0; after < 6; after++) {
        SCOPED_TRACE(after);
        ndtest_answer_alert(NDGW_OK); // the out-of-memory report
        // The argument is the number of allocations that still succeed, so 0 to 5 makes each of
        // the six arrays fail in turn. -1 switches the failures off again, before the checks run.
        ndcore_fail_alloc_after(after);
        EXPECT_EQ(cal_auto_setCalData(l, 1), 0);
        ndcore_fail_alloc_after(-1);
        EXPECT_EQ(std::memcmp(l, &kept, sizeof kept), 0);
        EXPECT_DOUBLE_EQ(ih_lookup_val(l, 255), 2.3);
    }
    // Each failed copy must have used up its one queued reply; a silent failure would leave one
    // waiting.
    EXPECT_EQ(ndtest_pending(), 0);
    // a set without steps, and no lookup
    CurrentCalScanSet(0)->iNumValues = -1;
    EXPECT_EQ(cal_auto_setCalData(l, 0), 0);
    EXPECT_EQ(std::memcmp(l, &kept, sizeof kept), 0);
    EXPECT_EQ(cal_auto_setCalData(nullptr, 1), 0);
    // then it goes through, the old arrays released (the leak checker sees them)
    ASSERT_EQ(cal_auto_setCalData(l, 1), 1);
    EXPECT_EQ(l->wedge_count, 21);
    EXPECT_EQ(l->interp_type, 0);
    // A second copy on top of the first, so that the arrays released are ones cal_auto_setCalData
    // made itself.
    ASSERT_EQ(cal_auto_setCalData(l, 1), 1);
}

TEST_F(Scanner, ACalibratedTurnedScanIsStoredAndReadBack) {
    // the boxes of a scan turned over run backwards (negative extents):
    // the stored lookup still comes back whole and gives the patch ODs
    ASSERT_EQ(bounds("wedge16"), CAL_OK);
    ASSERT_EQ(calibrate("wedge16"), 1);
    cal_auto_setBoxDisplay(180, 160, 1000, 1720);
    Lookup lookup = new_lookup();
    ASSERT_EQ(lookup_init(lookup.get()), 1);
    ASSERT_EQ(cal_auto_setCalData(lookup.get(), 1), 1);
    TempDir tmp;
    ANALYSIS_ITEM item{AT_IMG_LOOKUP, lookup.get(), nullptr};
    ANALYSIS_ITEM* list[] = {&item};
    // The two calls report success differently: writing returns 0, reading returns the number of
    // items, here 1.
    ASSERT_EQ(io_write_inf(tmp.file("scan.tvi").c_str(), list, 1), 0);
    ANALYSIS_ITEM** back = nullptr;
    ASSERT_EQ(io_read_inf(tmp.file("scan.tvi").c_str(), &back), 1);
    const IMGINTINFO* l = lookup.get();
    const auto* r = (const IMGINTINFO*)back[0]->analysis_ptr;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->wedge_count, 21);
    EXPECT_EQ(r->bHaveCalib, 1);
    EXPECT_EQ(r->interp_type, 0);
    for (int k = 0; k < 21; k++) {
        EXPECT_EQ(r->dig_values[k], l->dig_values[k]) << k;
        EXPECT_EQ(r->wedge_values[k], l->wedge_values[k]) << k;
        EXPECT_EQ(std::vector<int>({r->ori_x[k], r->ori_y[k], r->ext_x[k], r->ext_y[k]}),
                  std::vector<int>({l->ori_x[k], l->ori_y[k], l->ext_x[k], l->ext_y[k]}))
            << k;
    }
    // Confirms that the case is the intended one: the half turn takes x1 to 1720 - x1 and x2 to
    // 1720 - x2, so x2 - x1 changes sign.
    EXPECT_LT(r->ext_x[0], 0);
    for (const Patch& p : fixtures().strips.at("wedge16").patches)
        EXPECT_NEAR(ih_lookup_val(r, p.mean), p.od, 0.01) << p.od;
    io_free_item_list(back, 1);
}

TEST_F(Scanner, WorkingLookupIsSizedForTheSet) {
    Lookup lookup = new_lookup();
    ASSERT_EQ(lookup_init(lookup.get()), 1);
    ASSERT_EQ(GetCalScanODSet(1, lookup.get()), 1);
    const IMGINTINFO* l = lookup.get();
    EXPECT_EQ(l->wedge_count, 21);
    EXPECT_EQ(l->wedge_length, 13200);
    EXPECT_EQ(l->interp_type, 0);
    EXPECT_EQ(l->wedge_material, 0);
    EXPECT_EQ(l->bHaveCalib, 1);
    for (const void* a :
         {(const void*)l->wedge_values, (const void*)l->dig_values, (const void*)l->ori_x,
          (const void*)l->ori_y, (const void*)l->ext_x, (const void*)l->ext_y})
        EXPECT_NE(a, nullptr);
    EXPECT_EQ(l->ext_y[20], 0);
    // an invalid set, no record, no memory: nothing changes
    const IMGINTINFO kept = *l;
    // Set 0 was forgotten in SetUp and never loaded, so it is the invalid set here.
    EXPECT_EQ(GetCalScanODSet(0, lookup.get()), 0);
    EXPECT_EQ(GetCalScanODSet(1, nullptr), 0);
    ndtest_answer_alert(NDGW_OK);
    // Three allocations succeed and the fourth fails, so the arrays already obtained must not have
    // reached the record.
    ndcore_fail_alloc_after(3);
    EXPECT_EQ(GetCalScanODSet(1, lookup.get()), 0);
    ndcore_fail_alloc_after(-1);
    EXPECT_EQ(std::memcmp(l, &kept, sizeof kept), 0);
    // Steps are counted from 1, and 99 stands for the last step whatever the count. 0, a number
    // past the last step and a set without values all give 0.
    EXPECT_EQ(WedgeStepWidth(1, 1), 1000);
    EXPECT_EQ(WedgeStepWidth(1, 2), 600);
    EXPECT_EQ(WedgeStepWidth(1, 99), 800);
    EXPECT_EQ(WedgeStepWidth(1, 0), 0);
    EXPECT_EQ(WedgeStepWidth(1, 22), 0);
    EXPECT_EQ(WedgeStepWidth(0, 99), 0);
}

// ---------------------------------------------------------------------------
// Reading the wedge row

TEST(WedgeRow, DerivativeAndDarkEnd) {
    const unsigned char line[8] = {0, 10, 30, 60, 100, 100, 100, 40};
    int d[8];
    cal_get_derivative(d, line, 1, 8);
    // Each entry is the value n places to the right minus the one n places to the left: with n =
    // 1, entry 2 is 60 - 10 = 50 and entry 6 is 40 - 100 = -60. Entries without both neighbours
    // are 0, one at each end here and two at each end for n = 2.
    EXPECT_EQ(std::vector<int>(d, d + 8), std::vector<int>({0, 30, 50, 70, 40, 0, -60, 0}));
    cal_get_derivative(d, line, 2, 8);
    EXPECT_EQ(std::vector<int>(d, d + 8), std::vector<int>({0, 0, 100, 90, 70, -20, 0, 0}));
    // a row of 16: looking right from 10 for two falls, left from 6 for two rises
    std::vector<int> der(16, 0);
    int pos = 0;
    der[9] = der[10] = -80; // before where the search starts
    EXPECT_EQ(cal_find_DarkEnd(1, 16, 60, der.data(), &pos), 0);
    EXPECT_EQ(pos, -1);
    // Values equal to the threshold count. The position returned is the higher index of the pair,
    // 13 here, and the same holds for the leftward search below, where 2 and 3 give 3.
    der[12] = der[13] = -60;
    EXPECT_EQ(cal_find_DarkEnd(1, 16, 60, der.data(), &pos), 1);
    EXPECT_EQ(pos, 13);
    der.assign(16, 0);
    der[14] = der[15] = -90; // the last pair of the row
    EXPECT_EQ(cal_find_DarkEnd(1, 16, 60, der.data(), &pos), 1);
    EXPECT_EQ(pos, 15);
    der.assign(16, 0);
    der[7] = der[8] = 70; // beyond where the leftward search starts
    EXPECT_EQ(cal_find_DarkEnd(0, 16, 60, der.data(), &pos), 0);
    der[2] = der[3] = 60;
    EXPECT_EQ(cal_find_DarkEnd(0, 16, 60, der.data(), &pos), 1);
    EXPECT_EQ(pos, 3);
    der.assign(16, 0);
    der[0] = der[1] = 99; // i = 0 lies beyond the six pairs looked at
    EXPECT_EQ(cal_find_DarkEnd(0, 16, 60, der.data(), &pos), 0);
}

TEST_F(Scanner, ProfileReadsOnlyInsideTheStrip) {
    const std::string root = fixtures().root("wedge16");
    std::vector<int> der(1720);
    int white_left = -1;
    EXPECT_EQ(cal_auto_ReadSlice(root.c_str(), &white_left, der.data(), 35, 1720, 16), CAL_OK);
    EXPECT_EQ(white_left, 1);
    EXPECT_EQ(cal_auto_ReadSlice((root + "_mirror").c_str(), &white_left, der.data(), 35, 1720, 16),
              CAL_OK);
    EXPECT_EQ(white_left, 0);
    // The nine rows are centred on the row asked for, so row 3 would need row -1, and row 156
    // would need row 160 of a strip whose last row is 159. A refused area gives the same code as a
    // lack of memory; only the absent file gives CAL_NO_HEADER.
    EXPECT_EQ(cal_auto_ReadSlice(root.c_str(), &white_left, der.data(), 3, 1720, 16),
              CAL_NO_MEMORY);
    EXPECT_EQ(cal_auto_ReadSlice(root.c_str(), &white_left, der.data(), 156, 1720, 16),
              CAL_NO_MEMORY);
    std::vector<int> wide(1721);
    EXPECT_EQ(cal_auto_ReadSlice(root.c_str(), &white_left, wide.data(), 35, 1721, 16),
              CAL_NO_MEMORY);
    EXPECT_EQ(cal_auto_ReadSlice((root + "_none").c_str(), &white_left, der.data(), 35, 1720, 16),
              CAL_NO_HEADER);
}

// ---------------------------------------------------------------------------
// Start-up

// StartUp: an installation whose writeable ini names the values files.
class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        cal_sets_forget();
        // Remembered because the working directory belongs to the whole test program; it moves to
        // the folder holding tarvex7.ini before SetupIniFileName runs.
        old_cwd_ = std::filesystem::current_path().string();
        std::filesystem::create_directory(dir_.file("writeable"));
        write_file(dir_.file("tarvex7.ini"),
                   "[ZO34]\nCompany=Example Lab\nHelpDir=help\nHomeDir=home/\n"
                   "Splash=DejaVu Sans,400,300\nTitle=Tarvex Test\nWriteDir=" +
                       dir_.file("writeable") + "/\n");
        write_file(dir_.file("good.std"), rising_lines(0, 21));
        // Two equal ODs: a file that can be read but gives no valid set, unlike missing.std, which
        // does not exist.
        write_file(dir_.file("bad.std"), "1, 5, 0.2\n2, 5, 0.2\n");
        std::filesystem::current_path(dir_.path());
        ASSERT_EQ(SetupIniFileName(), 1);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        // The directory is left before dir_ is destroyed, which happens after TearDown.
        std::filesystem::current_path(old_cwd_);
        cal_sets_forget();
    }
    // name: the two entries ("" leaves one out of the file).
    void name(const std::string& reflective, const std::string& transmissive) {
        // The file is written whole each time, so an entry from an earlier case cannot survive.
        std::string ini = "[ZO34]\n";
        if (!reflective.empty()) ini += "CalscanReflFile=" + dir_.file(reflective) + "\n";
        if (!transmissive.empty()) ini += "CalscanTranFile=" + dir_.file(transmissive) + "\n";
        write_file(dir_.file("writeable/tarvexw.ini"), ini);
    }

    TempDir dir_;
    std::string old_cwd_;
};

TEST_F(StartUp, MissingSetsAreNamedOnceAndAutomaticCalibrationStaysOff) {
    const std::string tail = "\nYou must Exit the program, correct this problem, and Restart.";
    struct Case {
        const char* reflective;
        const char* transmissive;
        int result;
        std::string alert;
    } cases[] = {
        {"good.std", "good.std", 1, ""},
        {"bad.std", "missing.std", 0, "There are no Calibrating Scanner OD Sets." + tail},
        {"good.std", "bad.std", 0,
         "There must be a Transmissive Calibrating Scanner OD Set." + tail},
        {"", "good.std", 0, "There must be a Reflective Calibrating Scanner OD Set." + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reflective) + " / " + c.transmissive);
        // Without this the sets of the previous case would answer, since InitCalandEquData does
        // not read again once it has run.
        cal_sets_forget();
        ndtest_clear_alerts();
        name(c.reflective, c.transmissive);
        if (!c.alert.empty()) ndtest_answer_alert(NDGW_OK);
        EXPECT_EQ(InitCalandEquData(), c.result);
        if (c.alert.empty()) {
            EXPECT_TRUE(ndtest_alerts().empty());
        } else {
            ASSERT_EQ(ndtest_alerts().size(), 1u);
            EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_ERROR);
            EXPECT_EQ(ndtest_alerts()[0].text, c.alert);
        }
        EXPECT_EQ(CurrentCalScanSet(0)->bTransmissive, 0);
        EXPECT_EQ(CurrentCalScanSet(1)->bTransmissive, 1);
        // the start-up stores the answer; later calls read nothing more
        SetAutoCalibrate(c.result);
        // With both entries gone, reading again would report missing sets. The same result and an
        // unchanged alert count show that the first answer was kept.
        name("", "");
        EXPECT_EQ(InitCalandEquData(), c.result);
        EXPECT_EQ(GetAutoCalibrate(), c.result);
        EXPECT_EQ(ndtest_alerts().size(), c.alert.empty() ? 0u : 1u);
    }
}

} // namespace
