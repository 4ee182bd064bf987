// An NSF installation started in this process as the program starts,
// every name traced: the discriminant analysis of start-up writes the
// built-in table, the determinant, both matrices and the projections of
// the 13/5 grouping to the trace, and they agree with lda_reference.py's
// exact arithmetic. Then the 2-D run over a folder of JPEG files written
// by Pillow (data/make_nsf_folder.py): every image imported in the
// listing's order with its whole-image region, and Stop after the last one
// writes the average and maximum composites, pixel for pixel those of the
// script's own composition of Pillow's decoding.

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_time.h"
#include "spots/lda.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The exact results, flattened: det, then the covariance, the inverse and
// the projections, one line each.
std::vector<std::vector<double>> exact() {
    std::string out;
    run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/spots/lda_reference.py --exact | "
                "/usr/bin/python3 -c \"import json, sys\nd = json.load(sys.stdin)\n"
                "print(d['det'])\nfor k in ('covariance', 'inverse'):\n"
                "    print(*[x for r in d[k] for x in r])\nprint(*d['proj'])\"",
                &out);
    std::vector<std::vector<double>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        lines.emplace_back();
        for (double x; l >> x;)
            lines.back().push_back(x);
    }
    return lines;
}

// The numbers of the n trace lines that follow the first line holding
// after: each line's text after its level ("4:"), from its "] " on where it
// has one (the table's and the matrices' row labels).
std::vector<std::vector<double>> traced(const std::string& trace, const std::string& after, int n) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(trace);
    bool on = false;
    for (std::string line; std::getline(in, line) && (int)rows.size() < n;) {
        if (!on) {
            on = line.find(after) != std::string::npos;
            continue;
        }
        size_t at = line.find("] ");
        at = at == std::string::npos ? line.find(':') + 1 : at + 2;
        std::istringstream l(line.substr(at));
        rows.emplace_back();
        for (double x; l >> x;)
            rows.back().push_back(x);
    }
    return rows;
}

TEST(NsfStartUp, TheDiscriminantAnalysisIsTraced) {
    const auto ref = exact();
    ASSERT_EQ(ref.size(), 4u) << "lda_reference.py failed";
    TestInstall inst("SingleMode=nsf");
    inst.enter(false);
    ndtest_at_main_loop([] { ndtest_close(zo_get_main_window()); });
    char arg0[] = "tarvex";
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(zo_main(1, argv), ZO_EXIT_OK);
    EXPECT_EQ(g_bNSF, 1);
    const std::string trace = inst.trace();

    // the 18 rows of the table: group and 16 values (first and last shown)
    const auto table = traced(trace, "lda_main: ", 18);
    ASSERT_EQ(table.size(), 18u);
    for (size_t i = 0; i < 18; i++) {
        ASSERT_EQ(table[i].size(), 17u) << i;
        EXPECT_EQ(table[i][0], i < 7 ? 1 : 2) << i;
    }
    EXPECT_EQ(table[0][1], 3.0);
    EXPECT_EQ(table[17][16], 72.7);
    // the determinant, %12.6f
    std::smatch d;
    ASSERT_TRUE(std::regex_search(trace, d, std::regex(R"(\n\s*4:\s+D\s+(-?[0-9.]+)\n)")));
    const double D = std::stod(d[1].str());
    EXPECT_NEAR(D, ref[0][0], 1e-6 * ref[0][0]);
    // both matrices, 16 rows of 16 values each, to the 4 decimals printed
    const auto cov = traced(trace, "Variance/Covariance Matrix", 16);
    const auto inv = traced(trace, "Inverse Var/Cov Matrix", 16);
    ASSERT_EQ(cov.size(), 16u);
    ASSERT_EQ(inv.size(), 16u);
    for (size_t k = 0; k < 16; k++) {
        ASSERT_EQ(cov[k].size(), 16u);
        ASSERT_EQ(inv[k].size(), 16u);
        for (size_t l = 0; l < 16; l++) {
            const double c = ref[1][k * 16 + l], v = ref[2][k * 16 + l];
            EXPECT_NEAR(cov[k][l], c, 5.01e-5 + 1e-9 * std::fabs(c)) << k << ", " << l;
            EXPECT_NEAR(inv[k][l], v, 5.01e-5 + 1e-6 * std::fabs(v)) << k << ", " << l;
        }
    }
    // 18 projection lines (observation, projection to 4 decimals); the
    // projections themselves within 1e-6 relative
    const auto proj = traced(trace, " ------  --------", 18);
    ASSERT_EQ(proj.size(), 18u);
    for (size_t i = 0; i < 18; i++) {
        ASSERT_EQ(proj[i].size(), 2u);
        EXPECT_EQ(proj[i][0], (double)i);
        EXPECT_NEAR(proj[i][1], ref[3][i], 5.01e-5) << i;
        EXPECT_NEAR(lda_data()->proj[i], ref[3][i], 1e-6 * std::fabs(ref[3][i])) << i;
    }
    EXPECT_NE(trace.find("iErr 0"), std::string::npos);
    EXPECT_NE(trace.find("lda_main 0"), std::string::npos);
}

// The clock of the run: 5 March 2026, so the composites are 20260305Avg
// and 20260305Max.
void fixed_clock(WIN_SYSTEMTIME* out) {
    *out = WIN_SYSTEMTIME{2026, 3, 4, 5, 10, 30, 0, 0};
}

// exit_text: the text of the first exit line of name in trace from *at on
// ("<<name: time: text"), *at moved past it; "" when there is none.
std::string exit_text(const std::string& trace, const std::string& name, size_t* at) {
    const size_t line = trace.find("<<" + name + ": ", *at);
    if (line == std::string::npos) return "";
    const size_t from = trace.find(": ", line + name.size() + 4) + 2;
    *at = trace.find('\n', from);
    return trace.substr(from, *at - from);
}

// The pixels of an 8-bit native image of width x height: its 12-byte
// header ("II", depth, width, height) checked; "" when it is not that image.
std::string pixels_of(const std::string& path, int width, int height) {
    const std::string bytes = read_file(path);
    auto word = [&](size_t at) {
        return (int)((unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8);
    };
    if (bytes.size() != 12 + (size_t)width * height || bytes.compare(0, 2, "II") != 0 ||
        word(2) != 1 || word(4) != width || word(8) != height)
        return "";
    return bytes.substr(12);
}

// The run twice, started by its key (F8) and then from the Tesk menu:
// either way the DAS panel's Next and Stop are on the screen through the
// run, the folder chooser says what it is for, Stop's status line names
// the folder the composites went to, and the images folder the user's
// imports start in is the one they had before the runs.
TEST(NsfStartUp, TheTwoDRunComposesTheFolderAndStopWritesTheComposites) {
    TempDir folder;
    std::string listing;
    ASSERT_EQ(run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR
                          "/tests/spots/data/make_nsf_folder.py '" +
                              folder.path() + "'",
                          &listing),
              0);
    std::vector<std::string> names;
    std::istringstream in(listing);
    for (std::string n; std::getline(in, n);)
        names.push_back(n);
    ASSERT_EQ(names.size(), 4u);
    constexpr int W = 96, H = 64;

    TestInstall inst("SingleMode=nsf");
    inst.enter(false);
    const std::string base = inst.path() + "/Tarvex/NSF/";
    WIN_CLOCK old_clock = win_set_clock(fixed_clock);
    struct Imported {
        std::string path;
        int region[4];
        int mode, next_shown, stop_shown;
    };
    std::vector<Imported> seen;
    std::vector<std::string> statuses;
    std::string images_before, images_after;
    ndtest_at_main_loop([&] {
        ND_WIDGET win = zo_get_main_window();
        ZO_INFO* info = zo_get_info_ptr();
        // the 2-D plan as a lab sets it for NSF series: detection without a
        // panel, no edit, filter or report, the next image on Next; the
        // finder values are those of a new installation
        TESK_PLAN& plan = info->tesk_plans[1];
        plan.Detect = 0;
        plan.EditObjs = 0;
        plan.Filter = 0;
        plan.Report_type = 0;
        plan.ucDelay = 0;
        images_before = info->loc_images;
        ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
        ND_WIDGET status = ndres_child(win, ZO_MAIN_STATUS);
        for (int by_key : {1, 0}) {
            ndtest_answer_dir(folder.path().c_str());
            if (by_key)
                ndtest_window_key(win, NDKEY_F1 + 7); // F8
            else
                ndtest_menu(win, ZO_CMD_TESK_2D);
            // each image done: the run waits for Next, after the last it is
            // over; a button counts as shown when a user can see and read it
            for (int i = 0; i < 4; i++) {
                const SPOT_REGION* r = info->spot_region_hdr;
                Imported done{info->img_path,
                              {-1, -1, -1, -1},
                              S_tesk_mode,
                              ndtest_text_shown(ndres_child(das, 1)),
                              ndtest_text_shown(ndres_child(das, 2))};
                if (r && info->spot_region_done) {
                    done.region[0] = r->x_loc;
                    done.region[1] = r->y_loc;
                    done.region[2] = r->width;
                    done.region[3] = r->height;
                }
                seen.push_back(done);
                if (S_tesk_mode == TESK_MODE_NONE) break;
                ndtest_press_child(das, 1); // Next
            }
            ndtest_press_child(das, 2); // Stop
            char said[512] = "";
            ndtkit_widget_text(status, said, sizeof said);
            statuses.push_back(said);
        }
        images_after = info->loc_images;
        ndtest_close(win);
    });
    char arg0[] = "tarvex";
    char* argv[] = {arg0, nullptr};
    const int exit_code = zo_main(1, argv);
    win_set_clock(old_clock);
    ASSERT_EQ(exit_code, ZO_EXIT_OK);
    EXPECT_TRUE(ndtest_alerts().empty()) << ndtest_alerts()[0].text;
    EXPECT_EQ(ndtest_dir_titles(),
              std::vector<std::string>(2, "Select the folder of NSF JPG images..."));
    EXPECT_EQ(statuses, std::vector<std::string>(2, "NSF composites written in " + base));
    EXPECT_EQ(images_after, images_before);
    EXPECT_NE(images_after, base);

    // every image in the listing's order to its native path, each given
    // the whole-image region once imported (the run halves each image, a
    // 2 x 2 average, before the region)
    const std::string trace = inst.trace();
    const size_t second_run = trace.find("run of mode", trace.find("run of mode") + 1);
    ASSERT_NE(second_run, std::string::npos);
    ASSERT_EQ(seen.size(), 8u);
    for (size_t run = 0; run < 2; run++) {
        const std::string part = run ? trace.substr(second_run) : trace.substr(0, second_run);
        size_t at = 0;
        for (size_t i = 0; i < 4; i++) {
            const Imported& done = seen[run * 4 + i];
            const std::string what = std::to_string(run) + ", " + std::to_string(i);
            const std::string image = base + names[i].substr(0, names[i].rfind('.')) + ".tvx";
            EXPECT_EQ(done.path, image) << what;
            EXPECT_TRUE(std::filesystem::exists(image)) << what;
            EXPECT_EQ(exit_text(part, "zo_get_jpeg", &at), "<" + image + ">, 1") << what;
            EXPECT_EQ(exit_text(part, "zo_nsf_defineregion", &at),
                      "(2, 2) " + std::to_string(W / 2 - 4) + " x " + std::to_string(H / 2 - 4))
                << what;
            const int want[4] = {2, 2, W / 2 - 4, H / 2 - 4};
            for (int c = 0; c < 4; c++)
                EXPECT_EQ(done.region[c], want[c]) << what << ", " << c;
            // Next until the last image; Stop all along, and after the run
            EXPECT_EQ(done.mode, i < 3 ? TESK_MODE_2D : TESK_MODE_NONE) << what;
            EXPECT_EQ(done.next_shown, i < 3 ? 1 : 0) << what;
            EXPECT_EQ(done.stop_shown, 1) << what;
        }
        EXPECT_EQ(exit_text(part, "zo_get_jpeg", &at), ""); // the text file is left out
    }

    // the composites, named after the day, beside the native images
    for (const char* kind : {"Avg", "Max"}) {
        const std::string image = base + "20260305" + kind + ".tvx";
        ASSERT_TRUE(std::filesystem::exists(image)) << kind;
        const std::string want = read_file(
            folder.file(std::string("expected_") + (kind[0] == 'A' ? "avg" : "max") + ".raw"));
        ASSERT_EQ(want.size(), (size_t)W * H);
        const std::string got = pixels_of(image, W, H);
        ASSERT_EQ(got.size(), want.size()) << kind;
        int differ = 0;
        for (size_t k = 0; k < want.size(); k++)
            differ += got[k] != want[k];
        EXPECT_EQ(differ, 0) << kind;
        EXPECT_TRUE(std::filesystem::exists(base + "20260305" + kind + ".tvi")) << kind;
    }
}

} // namespace
