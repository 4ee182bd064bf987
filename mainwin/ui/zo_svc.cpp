// zo_svc.cpp - the main window's small shared services. The short names
// name the ini files and the help documents; the report classes steer the
// report commands; the DAS panel's buttons follow the batch plan's image
// index, and Report stays while a strip run's composite is finished.
// GUI thread only.

#include "mainwin/ui/zo_svc.h"

#include "assays/info/zo_composite.h"
#include "assays/info/zo_dasreport.h"
#include "assays/ui/zo_daspanel.h"
#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/zo_argv.h"
#include "core/zo_panel.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstring>

char* tvx_app_shortname(const char* prefix, char* out, size_t size, int append_version,
                        const char* suffix) {
    if (!out || !size) return out;
    ndcore_sprintf(out, size, "%sZO%s%s", prefix ? prefix : "", append_version ? "34" : "",
                   suffix ? suffix : "");
    return out;
}

char* tvx_app_2letter(char* out, size_t size, int upper_case) {
    if (out && size) ndcore_strlcpy(out, upper_case ? "ZO" : "zo", size);
    return out;
}

int ReportIsTextFormat(int id) {
    return id == 1111 || id == 1114;
}
int ReportIsExportFormat(int id) {
    return !ReportIsTextFormat(id);
}
int ReportIsTableFormat(int id) {
    return id == 1112 || id == 1115;
}
int ReportIsSelectedOnly(int id) {
    return id != 151 && id != 1111 && id != 1112;
}

// das_button: button n of the DAS panel, with its label from built-in text
// text_id (English default dflt) when text_id >= 0; shown.
static ND_WIDGET das_button(int n, int text_id, const char* dflt) {
    ND_WIDGET b = ndres_child(S_daspanel_ptr, n);
    if (text_id >= 0) {
        char label[UI_LANG_TEXT_SIZE];
        ndtkit_button_set_text(b, ui_lang_string(text_id, dflt, label, sizeof label));
    }
    ndvgm_show(b);
    return b;
}

int zo_DasPanelVisible(const char* caller, int next, int stop, int manual, int report) {
    SLOG("zo_DasPanelVisible", SLOG_ENTRY, "%s: next %d stop %d manual %d report %d",
         caller ? caller : "", next, stop, manual, report);
    if (!S_daspanel_ptr) {
        g_bMustSaveCompositeReport = 0;
        SLOG("zo_DasPanelVisible", SLOG_EXIT, "no DAS panel");
        return 0;
    }
    // a plan without images (a job or folder that could not be read, a run
    // stopped) has nothing to step through
    if (!S_tesk_ptr || S_tesk_ptr->iNumImages == 0) {
        for (int i = 0; i < 6; i++)
            ndvgm_hide(ndres_child(S_daspanel_ptr, i));
        g_bMustSaveCompositeReport = 0;
        // a stopped strip or NSF run whose composite could not be written
        // keeps Stop, its only road to what it holds
        if ((g_bElisa || g_bNSF) && S_tesk_ptr && S_tesk_mode == TESK_MODE_NONE &&
            zo_elisa_composite_unwritten()) {
            ndvgm_show(S_daspanel_ptr);
            das_button(2, -1, nullptr);
            SLOG("zo_DasPanelVisible", SLOG_EXIT, "composite not written: Stop alone");
            return 1;
        }
        SLOG("zo_DasPanelVisible", SLOG_EXIT, "no batch plan or no images, buttons hidden");
        return 1;
    }
    // a strip or NSF run shows its panel however it was started (its menu
    // item, its key): the panel is the run's only way on and its only Stop
    if (S_tesk_mode != TESK_MODE_NONE) ndvgm_show(S_daspanel_ptr);
    // once reported, the plan holds the composite alone, not the strips:
    // there is no strip to stop at or to draw by hand (a grid drawn over the
    // composite would overwrite the first strip's picture and results)
    if (tesk_plan_is_dasreport()) stop = manual = 0;
    // a strip run done with its strips (its composite finished) stays
    // reportable whatever command comes between: Report is its only road
    // to the host, and it tries again what could not be written. Stop,
    // which its end took away, stays away: pressed then it would drop the
    // run unreported, the host's results never written
    if (g_bElisa && S_tesk_mode == TESK_MODE_NONE && zo_elisa_composite_written() != -1) {
        report = 1;
        stop = 0;
    }
    uint32_t index = S_tesk_ptr->iCurrImage;
    if (index == 0) g_bMustSaveCompositeReport = 1;
    // the image the buttons step from: the one the run is at, or, while the
    // run waits between two images (its next step its first op), the one
    // just done, as the run already points at the next; Next and Previous
    // then stay as they were after that image, whatever command comes
    uint32_t done = index;
    if (S_tesk_mode != TESK_MODE_NONE && S_curr_op == 0 && done > 0) done--;
    ND_WIDGET b = das_button(1, UI_LANG_NEXT, "Next");
    if (done + 1 >= S_tesk_ptr->iNumImages) ndvgm_hide(b);
    b = das_button(2, -1, nullptr);
    if (!stop) ndvgm_hide(b);
    b = das_button(3, -1, nullptr);
    if (g_bNSF || !manual) ndvgm_hide(b);
    if (g_bElisa) {
        das_button(4, UI_LANG_REPORT, "Report");
        das_button(5, UI_LANG_REPORT_WITH_IMAGE, "Report with Image");
        b = das_button(0, UI_LANG_PREVIOUS, "Previous");
        if (done == 0) ndvgm_hide(b);
    }
    if (!report) {
        ndvgm_hide(ndres_child(S_daspanel_ptr, 4));
        ndvgm_hide(ndres_child(S_daspanel_ptr, 5));
    }
    SLOG("zo_DasPanelVisible", SLOG_EXIT, "image %u of %u", index, S_tesk_ptr->iNumImages);
    return 1;
}

int InTeskBlotColonyNSF(const ZO_INFO* info) {
    if (!info || S_tesk_mode == TESK_MODE_NONE) return 0;
    int mode = info->analysis_mode;
    return mode == ZO_COLONIES || (mode == ZO_BLOTS && g_bElisa) || (mode == ZO_SPOTS && g_bNSF);
}

int zo_tesk_plan_ready(int id, const ZO_INFO* info) {
    if (!info || id < ZO_CMD_TESK_1D || id > ZO_CMD_TESK_COLONY) return 0;
    const TESK_PLAN& plan = info->tesk_plans[id - ZO_CMD_TESK_1D];
    const bool can_start = plan.How_obtain != 0 || (info->img_ptr && info->img_ptr->icon);
    if (g_SingleMode == SM_COLONY) return plan.bInUse && can_start;
    if (id == ZO_CMD_TESK_BLOT || (id == ZO_CMD_TESK_2D && g_bNSF)) return 1;
    return can_start;
}

int tesk_mode_for_analysis(int analysis_mode) {
    switch (analysis_mode) {
    case ZO_BANDS:
        return TESK_MODE_1D;
    case ZO_SPOTS:
        return TESK_MODE_2D;
    case ZO_COLONIES:
        return TESK_MODE_COLONY;
    case ZO_BLOTS:
        return TESK_MODE_BLOT;
    default:
        return analysis_mode;
    }
}

// The About window's children.
enum { INFO_OK = 0, INFO_VERSION = 1, INFO_NOTICE = 2, INFO_TITLE = 5 };

int zo_info_activate() {
    SLOG("zo_info_activate", SLOG_ENTRY, "start");
    ND_WIDGET win = ndvgm_load_window("zo_info", "zo_info_win");
    if (!win) {
        SLOG("zo_info_activate", SLOG_EXIT, "no About window in the resource file, 0");
        return 0;
    }
    ndres_set_callback(win, ModalWinNfy);
    ndres_set_callback(ndres_child(win, INFO_OK), PButOkNfy);
    WIN_Init(win);

    // the title: Title, replaced by AppTitle when the installation has one
    char title[KX_INI_TEXT_SIZE], app[KX_INI_TEXT_SIZE];
    int is_int, value;
    kx_get_inientry(INI_TITLE, &is_int, &value, title);
    if (kx_get_inientry(INI_APPTITLE, &is_int, &value, app) == 1)
        ndcore_strlcpy(title, app, sizeof title);
    ndvgm_window_set_title(win, title);
    ndtkit_label_set_text(ndres_child(win, INFO_TITLE), title);
    ndtkit_label_set_text(ndres_child(win, INFO_VERSION), "Version 3.4.1");
    ndtkit_label_set_text(ndres_child(win, INFO_NOTICE),
                          "Quantitative analysis of images of laboratory samples.");

    zo_panel_place(win, 50, 50, 0);
    int r = ndvgm_window_run_modal(win);
    ndvgm_window_destroy(win);
    SLOG("zo_info_activate", SLOG_EXIT, "%d", r);
    return r;
}
