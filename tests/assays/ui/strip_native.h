// strip_native.h - a strip installation's main window with the native
// strips of data/make_strips.py --native (made once per test program), a
// strip opened and its layout made current, and the automatic grid run on
// it step by step as the strip workflow runs it. The spot finder's strip
// work (a fresh bin, the detector over the spot region, the strip's right
// edge, the background and the quantification) is done here the way the
// 2-D finder does it, so the strip steps are tested on what the detector
// really bins. Everything the run produced is written as one JSON file
// that strip_check.py compares with strip_oracle.py, the strip's truth and
// blot_oracle.py.
#pragma once

#include "assays/bl_coord.h"
#include "assays/bl_quant.h"
#include "assays/info/zo_elisa_grid.h"
#include "assays/ui/zo_elisa_spots.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cand.h"
#include "assays/zo_elisa_ref.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/td_find.h"
#include "spots/tq_quant.h"
#include "spots/ui/zo_spot_cmd.h"
#include "tests/assays/strip_install.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace strip_native {

const std::string PYTHON = "/usr/bin/python3 ";
const std::string TESTS = TARVEX_SOURCE_DIR "/tests/assays/";

// folder: the native strips, written once.
inline const std::string& folder() {
    static TempDir dir;
    static std::string made = [] {
        int status = -1;
        shell(PYTHON + TESTS + "data/make_strips.py '" + dir.path() + "' --native", &status);
        return status == 0 ? dir.path() : std::string();
    }();
    return made;
}

// made: the fixtures of a script of data/ that takes only its output
// folder (make_mikrogen.py, make_immco.py), written once per script and
// test program; empty when the script failed.
inline const std::string& made(const std::string& script) {
    static std::map<std::string, std::unique_ptr<TempDir>> dirs;
    static std::map<std::string, std::string> paths;
    if (!dirs.count(script)) {
        dirs[script] = std::make_unique<TempDir>();
        int status = -1;
        shell(PYTHON + TESTS + "data/" + script + " '" + dirs[script]->path() + "'", &status);
        paths[script] = status == 0 ? dirs[script]->path() : std::string();
    }
    return paths[script];
}

// strip_find: the finder's work on a strip (the 2-D finder with the
// strip's rack type): the spots of the region binned afresh, s_iImgWid
// the strip's right edge, their background and quantification. 0, or -1
// when the bin cannot be made.
inline int strip_find(ZO_INFO* info, const SPOT_FIND_SETTINGS& s) {
    spb_bin_destroy(&info->spot_bin);
    if (spb_bin_create(&info->spot_bin, info->img_info->width, info->img_info->height) != SPB_DONE)
        return -1;
    double mx, my;
    tq_mm_per_pixel(info->img_info, &mx, &my);
    SPOT_REGION* r = info->spot_region_hdr;
    const TDF_BOX box{r->x_loc, r->y_loc, r->x_loc + r->width, r->y_loc + r->height};
    int right = info->img_info->width - 1;
    r->num_spots =
        tdf_find_spots(info->img_info, info->img_cache, info->spot_bin, mx, my, &box, s.min_size,
                       s.min_intensity, s.filter_width, s.min_width, 1, s.rack_type, &right);
    s_iImgWid = s.rack_type != ELISA_IMC ? right : info->img_info->width;
    if (r->num_spots > 0) {
        zo_spot_background(info);
        if (s.quantify) zo_spot_quantify(info, 0);
    }
    return r->num_spots < 0 ? -1 : 0;
}

struct Steps {
    int spots = -2;    // zo_elisa_spots's result
    int positive = -1; // zo_elisa_positive's
    int created = -1;  // zo_elisa_create's
    int quant = -1;    // bl_quant_blots's
    std::string json;  // the run, for strip_check.py
};

inline std::string spot_json(const SPOT* s) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d, \"ii\": %.17g, \"ii2\": "
                  "%.17g, \"area\": %.17g, \"back_dv\": %d, \"sig_dv\": %d, \"bx\": [",
                  s->x, s->y, s->width, s->height, s->ii, s->ii2, s->area, s->back_dv, s->sig_dv);
    std::string out = buf;
    for (int k = 0; k < 36; k++)
        out += (k ? ", " : "") + std::to_string(s->bnd_x[k]);
    out += "], \"by\": [";
    for (int k = 0; k < 36; k++)
        out += (k ? ", " : "") + std::to_string(s->bnd_y[k]);
    return out + "]}";
}

inline std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// run: the automatic grid on info's strip (its truth the native strip
// variant's unless given), as the workflow runs it, then
// the cells quantified as a strip's; every step's result and the run in
// JSON (the oracle's input and ours).
inline Steps run(ZO_INFO* info, const std::string& variant, std::string truth = "") {
    if (truth.empty()) truth = folder() + "/" + variant + ".json";
    Steps st;
    int binned = 0;
    SPOT_FIND_SETTINGS settings{};
    int search = 0;
    std::string cands = "[]";
    if (zo_elisa_spots_prepare("test", info, &settings, &search) < 0) {
        st.spots = -1;
    } else {
        const int found = search ? strip_find(info, settings) : 0;
        // what the finder binned, in chain order
        cands = "[";
        void* cursor = nullptr;
        SPOT* head = nullptr;
        bool first = true;
        binned = 0;
        while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next) {
                cands += (first ? "" : ", ") + spot_json(s);
                first = false;
                binned++;
            }
        cands += "]";
        st.spots = zo_elisa_spots_finish(info, found);
    }
    const CURR_LAYOUT* layout = zo_elisa_current_layout();
    std::string j = "{\"variant\": \"" + variant + "\", \"truth\": \"" + truth +
                    "\", \"spots\": " + std::to_string(st.spots);
    j += ", \"input\": {\"image\": \"" + std::string(info->img_path) +
         "\", \"width\": " + std::to_string(info->img_info->width) +
         ", \"height\": " + std::to_string(info->img_info->height) +
         ", \"strip_height\": " + std::to_string(s_iImgHgt) +
         ", \"img_wid\": " + std::to_string(s_iImgWid) +
         ", \"rack\": " + std::to_string(s_iRackType) +
         ", \"dots\": " + std::to_string(s_iElisaDots) +
         ", \"strip_length\": " + std::to_string(layout ? layout->iStripLength : 0) +
         ", \"locations\": [";
    for (int i = 0; layout && i < layout->iNumBlots; i++)
        j += (i ? ", " : "") + std::to_string(zo_elisa_blot_location(i));
    j += "], \"candidates\": " + cands + "}";
    if (st.spots < 0) return st.json = j + "}", st;

    zo_elisa_filter(info);
    j += ", \"merged\": " +
         std::to_string(std::min(binned, (int)ELISA_MAX_SPOTS) - s_iNumElisaSpots);
    j += ", \"spot_size\": " + std::to_string(s_iSpotWid) + ", \"candidates\": [";
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        const SPOT* s = s_pElisaSpots[i];
        j += std::string(i ? ", " : "") + "{\"x\": " + std::to_string(s->x) +
             ", \"y\": " + std::to_string(s->y) +
             ", \"status\": " + std::to_string(elisa_status(s)) +
             ", \"radius\": " + num(s->norm_od) + ", \"variance\": " + num(s->ii2) +
             ", \"ii\": " + num(s->ii) + "}";
    }
    j += "]";
    st.positive = zo_elisa_positive(1, info);
    j += ", \"positive_found\": " + std::to_string(st.positive) +
         ", \"positive\": " + std::to_string(s_iIdxPositive);
    if (st.positive) {
        zo_elisa_delete_left();
        j += ", \"statuses\": [";
        for (int i = 0; i < s_iNumElisaSpots; i++)
            j += (i ? ", " : "") + std::to_string(elisa_status(s_pElisaSpots[i]));
        j += "]";
        st.created = zo_elisa_MKGIgG() && zo_elisa_MKGcutoff() ? zo_elisa_create(info) : 0;
    }
    j += ", \"created\": " + std::to_string(st.created);
    if (st.created == 1) {
        st.quant = bl_quant_blots(info->img_path, info->blot_hdr, info->blot_grid,
                                  info->img_int_info, info->img_info, 1);
        std::map<const SPOT*, int> index;
        for (int i = 0; i < s_iNumElisaSpots; i++)
            index[s_pElisaSpots[i]] = i;
        j += ", \"quant\": " + std::to_string(st.quant) + ", \"positions\": [";
        for (int i = 0; i < BLOT_POSITIONS; i++)
            j += (i ? ", " : "") + std::to_string(BlotSpacingGet(i));
        j += "], \"cells\": [";
        for (int i = 0; i < s_iElisaDots; i++) {
            const BLOT_CELL& c = info->blot_grid[i];
            const DAS_SPOT& d = s_sDasSpot[i];
            j += std::string(i ? ", " : "") + "{\"x\": " + std::to_string(d.x) +
                 ", \"y\": " + std::to_string(d.y) +
                 ", \"spot\": " + std::to_string(d.spot ? index[d.spot] : -1) + ", \"box\": [" +
                 std::to_string(c.uleft_x) + ", " + std::to_string(c.uleft_y) + ", " +
                 std::to_string(c.lright_x) + ", " + std::to_string(c.lright_y) +
                 "], \"corners\": [" + std::to_string(c.uleft_x) + ", " +
                 std::to_string(c.uleft_y) + ", " + std::to_string(c.uright_x) + ", " +
                 std::to_string(c.uright_y) + ", " + std::to_string(c.lright_x) + ", " +
                 std::to_string(c.lright_y) + ", " + std::to_string(c.lleft_x) + ", " +
                 std::to_string(c.lleft_y) +
                 "], \"missing\": " + ((c.flags & CELL_MISSING) ? "true" : "false") +
                 ", \"name\": \"" + c.name + "\", \"volume\": " + num(c.ii) + "}";
        }
        j += "]";
    }
    return st.json = j + "}", st;
}

// StripNative: a strip installation's window with the native strips'
// layout database loaded.
class StripNative : public MainWindow {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder().empty()) << "make_strips.py --native failed";
        open(SM_BLOT, 1);
        info = zo_get_info_ptr();
        zo_elisa_reset();
        zo_ElisaDB_reset();
        ASSERT_GT(zo_ElisaDB_init((folder() + "/layoutDB.bdb").c_str()), 0);
    }
    void TearDown() override {
        if (info && info->img_ptr && info->img_ptr->icon) {
            info->img_edited = 0;
            zo_unload_image();
        }
        zo_elisa_reset();
        zo_ElisaDB_reset();
        s_iElisaDots = 0;
        MainWindow::TearDown();
    }
    // open_strip: the native strip at path opened, layout current.
    void open_strip(const std::string& path, const char* layout) {
        ndtest_answer_files({path});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_EQ(std::string(info->img_path), path);
        ASSERT_GE(zo_elisa_matchlayout(layout, 1), 0) << layout;
        s_iElisaDots = zo_elisa_current_layout()->iNumBlots; // as the layout choice sets it
        ndtest_clear_alerts();
    }
    // check: strip_check.py on the run; "OK" or its faults.
    std::string check(const Steps& st) {
        const std::string file = install->file("run.json");
        write_file(file, st.json);
        int status = -1;
        std::string out = shell(PYTHON + TESTS + "ui/strip_check.py '" + file + "' 2>&1", &status);
        return out;
    }
    ZO_INFO* info = nullptr;
};

} // namespace strip_native
