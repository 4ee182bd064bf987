// The strip grid definition's roads and outcomes on the fixture strips
// (data/make_strips.py --native, make_mikrogen.py, make_immco.py) and
// their layout databases: interactive, in a run with the job's layout
// found, and in a run without it. Each row reads the outcome the engine
// was told from the trace, the alerts, and the strip's composite row: a
// failed try in a run gives the strip its band, its labels and why it has
// no results, and no cells, so that its assay reaches the host without
// results rather than as negative.

#include "tests/assays/ui/strip_native.h"

#include "assays/info/zo_blot.h"
#include "assays/info/zo_composite.h"
#include "assays/ui/zo_blot_cmd.h"
#include "assays/ui/zo_dasgrid.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/zo_composite.h"
#include "core/mh_alert.h"
#include "core/ui_lang.h"
#include "mainwin/ui/tesk_step.h"
#include "platform/toolkit/ndres.h"

#include <filesystem>

using namespace strip_native;

namespace {

// A road: the strip (a script's folder, the image's name), the job's
// assay ID in a run ("" interactive: the layout chosen is the list's
// first), and what the definition ends with.
struct Road {
    const char* what;
    const char* script; // "" the native strips
    const char* strip;
    const char* assay; // the job's assay ID; nullptr: not in a run
    bool stale_grid;   // a grid of an earlier try is still on the strip
    bool manual;       // Manual was pressed: the grid is drawn by hand
    int result;
    const char* outcome; // told to the engine; "" nothing
    std::vector<std::string> alerts;
    int row; // the composite row: -1 not added, else its cells
    int why; // ELISA_NOT_ANALYSED of the row
};

const char* const kNoPositive = "Cannot find Positive dot. Advancing to next strip.";

class StripRoads : public StripNative {
  protected:
    // folder_of: the road's fixture folder, its layout database loaded.
    std::string folder_of(const Road& r) {
        const std::string dir = r.script[0] ? made(r.script) : folder();
        zo_ElisaDB_reset();
        EXPECT_GT(zo_ElisaDB_init((dir + "/layoutDB.bdb").c_str()), 0) << r.what;
        return dir;
    }
    // job: a one-strip run of assay ID id made current, as the run does
    // before each strip.
    void job(const std::string& id) {
        const std::string file = install->file("RazeRir0815.xml");
        write_file(file, "<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\" TYPE=\"LayoutSet\">"
                         "<GROUP TYPE=\"Instrument\" ID=\"RZ\"><GROUP TYPE=\"Patient\" ID=\"P\">"
                         "<GROUP TYPE=\"Assay\" ID=\"" +
                             id +
                             "\"><GROUP TYPE=\"Results\" ID=\"R1\"><GROUP>"
                             "<PARAM ID=\"Position\" TYPE=\"Long\">1</PARAM>"
                             "<PARAM ID=\"ImgBlotStripPath\" TYPE=\"String\">C:\\s.jpg</PARAM>"
                             "</GROUP></GROUP></GROUP></GROUP></GROUP></GROUP>");
        ASSERT_EQ(xml_parseRazeRir(file.c_str()), 0);
        char path[RAZERIR_PATH_SIZE], name[RAZERIR_PATH_SIZE];
        int dots = 0;
        zo_razerir_imagepath("test", 0, path, sizeof path, name, sizeof name, &dots);
        s_iElisaDots = dots;
    }
    // outcome: the last strip outcome the engine was told since at.
    std::string outcome(size_t at) const {
        const std::string t = install->trace().substr(at);
        const size_t k = t.rfind("after <DAS ");
        return k == std::string::npos ? "" : t.substr(k + 7, t.find('>', k) - k - 7);
    }
    // row_cells: the cells composite row 0 holds; -1 when the strip was
    // not added (its band not taken).
    static int row_cells() {
        if (zo_elisa_composite_next_row() == 0) return -1;
        const BLOT_HDR* h = zo_elisa_composite_hdr();
        int n = 0;
        for (int c = 0; c < h->num_cols; c++)
            n += !(zo_elisa_composite_cells()[c].flags & CELL_ABSENT);
        return n;
    }
};

TEST_F(StripRoads, EachRoadTellsTheEngineItsOutcomeAndKeepsTheRowSound) {
    char format[UI_LANG_TEXT_SIZE], no_layout[UI_LANG_TEXT_SIZE];
    ui_lang_string(13, "", format, sizeof format);
    std::snprintf(no_layout, sizeof no_layout, format, "Nothing Known");
    const Road roads[] = {
        {"interactive, the layout chosen",
         "",
         "base",
         nullptr,
         false,
         false,
         1,
         "DAS Grid Defined",
         {},
         -1,
         ELISA_ANALYSED},
        {"interactive, no dots",
         "",
         "black",
         nullptr,
         false,
         false,
         0,
         "DAS Grid failed #1",
         {"Cannot find Positive dot. Cannot continue."},
         -1,
         ELISA_ANALYSED},
        {"run, layout found",
         "",
         "base",
         "ANA-12",
         false,
         false,
         1,
         "DAS Grid Defined",
         {},
         -1,
         ELISA_ANALYSED},
        {"run, layout found, drawn by hand",
         "",
         "base",
         "ANA-12",
         true,
         true,
         1,
         "DAS Grid after dasgrid_activate",
         {},
         -1,
         ELISA_ANALYSED},
        {"run, layout found, no dots",
         "",
         "black",
         "ANA-12",
         false,
         false,
         0,
         "DAS Grid failed #3",
         {kNoPositive},
         0,
         ELISA_NO_POSITIVE},
        {"run, no layout: chosen, no dots",
         "",
         "black",
         "Nothing Known",
         false,
         false,
         0,
         "DAS Grid failed #2",
         {no_layout, kNoPositive},
         0,
         ELISA_NO_POSITIVE},
        {"Mikrogen with its IgG band",
         "make_mikrogen.py",
         "bands",
         "MKG-8",
         false,
         false,
         1,
         "DAS Grid Defined",
         {},
         -1,
         ELISA_ANALYSED},
        {"Mikrogen without IgG band",
         "make_mikrogen.py",
         "noigg",
         "MKG-8",
         false,
         false,
         0,
         "DAS Grid failed #5",
         {"Cannot find IgG band. Advancing to next strip."},
         0,
         ELISA_NO_IGG},
        {"IMMCO, no dots, a grid of an earlier try",
         "make_immco.py",
         "narrow5",
         "IMMCO-25",
         true,
         false,
         0,
         "DAS Grid failed #3",
         {"Cannot find Conjugate and/or Serum control. Advancing to next strip."},
         0,
         ELISA_NO_POSITIVE},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const std::string dir = folder_of(r);
        const std::string tvx = dir + "/" + r.strip + ".tvx";
        // the IMMCO strips without a lookup take the kinds strip's
        if (!std::filesystem::exists(dir + "/" + r.strip + ".tvi"))
            std::filesystem::copy_file(dir + "/kinds.tvi", dir + "/" + r.strip + ".tvi");
        ndtest_answer_files({tvx});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_EQ(std::string(info->img_path), tvx);
        const int in_run = r.assay != nullptr;
        if (in_run) job(r.assay);
        ASSERT_EQ(zo_elisa_compositeini(1), 1);
        if (r.stale_grid) {
            // the grid an earlier try left: the strip's full width, one row
            info->blot_hdr->num_rows = 1;
            info->blot_hdr->num_cols = 25;
            info->blot_hdr->uleft_x = info->blot_hdr->lleft_x = 10;
            info->blot_hdr->uright_x = info->img_info->width - 10;
            info->blot_hdr->uleft_y = info->blot_hdr->uright_y = 30;
            info->blot_hdr->lleft_y = 80;
            zo_blot_create_grid(info, 1, "test");
            info->define_grid_done = 1;
            ASSERT_NE(info->blot_grid, nullptr);
        }
        ndtest_clear_alerts();
        for (size_t k = 0; k < r.alerts.size(); k++)
            ndtest_answer_alert(MH_OK);
        if (!in_run || !zo_elisa_layout_found())
            ndtest_answer_modal([](ND_WIDGET w) {
                ndtest_choose(ndres_child(w, 0), 0);
                ndtest_press_child(w, 1);
            });
        const size_t at = install->trace().size();
        s_bManual = r.manual;
        EXPECT_EQ(zo_elisa_define_grid_control(win, in_run, info), r.result);
        EXPECT_EQ(ndtest_pending(), 0);
        EXPECT_EQ(outcome(at), r.outcome);
        if (r.manual) {
            // the run waits while the grid is drawn, with the old grid gone;
            // the panel's Cancel lets it go on
            ASSERT_NE(zo_dasgrid_window(), nullptr);
            EXPECT_EQ(s_bTeskPause, 1);
            EXPECT_EQ(info->blot_hdr->f & BLOT_MANUAL_STRIP, BLOT_MANUAL_STRIP);
            ndtest_press_child(zo_dasgrid_window(), 1);
            EXPECT_EQ(zo_dasgrid_window(), nullptr);
            EXPECT_EQ(s_bTeskPause, 0);
            s_bManual = 0;
        }
        ASSERT_EQ(ndtest_alerts().size(), r.alerts.size());
        for (size_t k = 0; k < r.alerts.size(); k++) {
            EXPECT_EQ(ndtest_alerts()[k].text, r.alerts[k]) << k;
        }
        EXPECT_EQ(row_cells(), r.row);
        EXPECT_EQ(zo_elisa_composite_why(0), r.why);
        if (r.row == 0) {
            // the failed strip's row is named as every strip's is
            EXPECT_STREQ(zo_elisa_composite_row(0)->layout, r.assay);
            EXPECT_STREQ(zo_elisa_composite_row(0)->patient, "Patient: P");
        }
        if (r.result == 1 && !r.manual) {
            EXPECT_EQ(info->define_grid_done, 1);
            EXPECT_EQ(info->blot_hdr->num_cols, s_iElisaDots);
        }
        info->img_edited = 0;
        zo_unload_image();
        zo_razerir_reset();
        zo_elisa_reset();
    }
}

} // namespace
