// zo_cmd_report.cpp - the Report menu: the object reports of the analysis
// mode as text (the report window), as a table (the spreadsheet window) or
// as an export file the user (or the batch plan) names, the image
// information report, and the CSV preferences.
//
// A report writer hands back two temporary files, the report (text or CSV)
// and its XML twin. This module owns their names and deletes the files
// unless a window took the report over (the windows delete their files when
// they close, the developer's strip result document with its report), so
// no report is ever left in the temporary folder. An export
// copies the chosen file over the destination (io_fmgr_copy_file replaces
// it through a temporary file), so a failed copy keeps the old export.
//
// A writer that could not write its files whole (a full disk, a folder
// that cannot be written) has left them empty or cut: such a report is
// never shown nor copied anywhere. The user is told (ui_msg 243), the
// temporary files go, and in a batch run the step has failed: the run is
// cancelled rather than going on as if the report were there.

#include "mainwin/ui/zo_cmd.h"

#include "assays/info/zo_composite.h"
#include "assays/info/zo_dasreport.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/zo_composite.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/teskhelp.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndcore.h"
#include "reports/info/zo_rep_band.h"
#include "reports/info/zo_rep_blot.h"
#include "reports/info/zo_rep_colony.h"
#include "reports/info/zo_rep_spot.h"
#include "reports/info/zo_report.h"
#include "display/ih_image.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_head.h"
#include "reports/ui/ui_rep.h"
#include "reports/zo_rfmt.h"
#include "spots/info/zo_colony.h"
#include "spots/ui/csv_prefs.h"

#include <string>

namespace {

enum { EXPORT_FILTER_CSV = 1, EXPORT_FILTER_XML = 2 };
enum { REPORT_TYPE_XML = 4 }; // the plan's Report_type of an XML export
enum { COLONY_PLAN = 3 };     // the colony slot of the record's plans

// REPORT_PAIR: the two names a writer hands back (kx_alloc_msg blocks);
// the files go with the object unless a window took the report.
struct REPORT_PAIR {
    char* report = nullptr;
    char* xml = nullptr;
    bool xml_shown = false; // the XML goes with the report to its window
    REPORT_PAIR() = default;
    REPORT_PAIR(const REPORT_PAIR&) = delete;
    REPORT_PAIR& operator=(const REPORT_PAIR&) = delete;
    ~REPORT_PAIR() {
        drop(report);
        drop(xml);
    }
    static void drop(char*& name) {
        if (name && *name && io_file_exists(name)) io_delete(name);
        kx_free(name);
        name = nullptr;
    }
    // hand_over: the report (and the XML shown with it) now belongs to a
    // window; only the names go
    void hand_over() {
        kx_free(report);
        report = nullptr;
        if (xml_shown) {
            kx_free(xml);
            xml = nullptr;
        }
    }
};

int bands_found(const ZO_INFO* info) {
    return info->find_bands_done == 1 && info->lanes && info->lanes->next_lane;
}

bool has_name(const char* name) {
    return name && *name;
}

// report_failed: a report that was not written whole, or not copied to its
// destination file (named when given): the user is told, and a batch run
// cannot go on with it.
void report_failed(const char* why, const char* file = nullptr) {
    SLOG("zo_cmd_report", SLOG_ERROR, "%s", why);
    if (file)
        mh_alert_not_written(file);
    else
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
    if (S_tesk_mode != TESK_MODE_NONE) tesk_cancel();
}

// is_composite: the open image is a strip run's composite.
bool is_composite(const ZO_INFO* info) {
    return info->img_info && (info->img_info->flags & IMG_COMPOSITE) != 0;
}

// add_strip: the strip's row of the run's composite, once per strip (a
// strip processed again keeps the row of its first pass, unless that pass
// left it without results: drawn by hand since, it takes its row); a strip
// whose report failed is added as a failed try (its band, no cells), so
// its assay reaches the host without results rather than as negative. The
// last strip finishes the composite and writes it; a strip added once it
// is finished writes it again.
void add_strip(ZO_INFO* info, int reported) {
    const TESK_PLAN* p = S_tesk_ptr;
    if (!s_bCompositeOK || !p || is_composite(info)) return;
    const int n = (int)p->iCurrImage;
    if (zo_elisa_dasalready(n) && zo_elisa_composite_why(n) == ELISA_ANALYSED) return;
    if (reported) {
        zo_elisa_compositeadd(info, n);
    } else {
        BLOT_HDR* hdr = info->blot_hdr;
        BLOT_CELL* cells = info->blot_grid;
        info->blot_hdr = nullptr;
        info->blot_grid = nullptr;
        zo_elisa_compositeadd(info, n);
        info->blot_hdr = hdr;
        info->blot_grid = cells;
        zo_elisa_composite_not_analysed(n, ELISA_NOT_REPORTED);
    }
    if (p->iCurrImage + 1 == p->iNumImages)
        zo_elisa_composite_finish("main loop", info, COMPOSITE_END);
    else if (zo_elisa_composite_written() != -1)
        zo_elisa_composite_finish("main loop", info, COMPOSITE_AGAIN);
}

// strip_report: the strip report of the open strip or composite; false when
// nothing is to be shown.
bool strip_report(ZO_INFO* info, REPORT_PAIR* pair) {
    const bool composite = is_composite(info);
    const int in_run = S_tesk_mode != TESK_MODE_NONE;
    const int xml = composite || (!in_run && g_bDeveloper);
    ui_rep_set_composite(composite);
    const int written =
        zo_report_elisa(info->img_path, &pair->report, &pair->xml, info, xml, in_run);
    if (written != 0) {
        SLOG("zo_cmd_report", SLOG_WARNING, "the strip report failed");
        // a file not written is said by its name; the run's result cannot
        // be reported without it, but is once the file can be written
        const char* file = zo_dasreport_not_written();
        if (file[0] && composite && in_run)
            zo_elisa_report_unwritten(file);
        else if (file[0])
            mh_alert_not_written(file);
        else if (composite && in_run)
            tesk_cancel();
    }
    add_strip(info, written == 0);
    if (written != 0) return false;
    // a run's result XML is the host's to keep; the developer's (a
    // temporary file) is there while its report window is
    if (composite && in_run) {
        kx_free(pair->xml);
        pair->xml = nullptr;
    } else if (pair->xml) {
        pair->xml_shown = true;
    }
    if (composite && in_run && S_bDASReportBoth) {
        // a failed save (said there) leaves the composite marked changed
        const int saved =
            zo_prepare_and_write("DAS Report Both", info->img_path, info->img_ptr, info, nullptr);
        if (saved == 0) {
            info->img_edited = 0;
            if (info->img_ptr) info->img_ptr->cm_changed = 0;
        }
        mainNfySelMenuBar(zo_get_main_window(), 107);
    }
    return true;
}

// write_report: the writer of the analysis mode; false when the mode's
// objects are not there (nothing is written then), or when the writer
// failed (the user has been told; the pair deletes what it left).
bool write_report(ZO_INFO* info, int export_format, int table, int selected, REPORT_PAIR* pair) {
    ND_WIDGET status = zo_get_status_line();
    int written = 0; // the writer's result: 0, or -1 when its files are not whole
    switch (zo_analysis_mode()) {
    case ZO_BANDS:
        if (!bands_found(info)) return false;
        zo_busy();
        mh_status_message(status, 1, "%s", zo_msg(ZO_MSG_WRITING_BANDS));
        written = zo_report_bands(info->img_path, &pair->report, &pair->xml, info, export_format,
                                  table, selected);
        break;
    case ZO_BLOTS:
        if (!info->define_grid_done || !info->blot_hdr || !info->blot_grid) return false;
        zo_busy();
        mh_status_message(status, 1, "%s", zo_msg(ZO_MSG_WRITING_BLOTS));
        if (g_bElisa) {
            const bool shown = strip_report(info, pair);
            zo_unbusy();
            mh_status_clear(status, 1);
            return shown;
        }
        written = zo_report_blots(info->img_path, &pair->report, &pair->xml, info, export_format,
                                  table, selected, 0);
        break;
    case ZO_SPOTS:
        if (!info->find_spots_done) return false;
        zo_busy();
        mh_status_message(status, 1, "%s", zo_msg(ZO_MSG_WRITING_SPOTS));
        written = zo_report_spots(info->img_path, &pair->report, &pair->xml, info, export_format,
                                  table, selected);
        break;
    case ZO_COLONIES: {
        if (colony_regions_find_done(info) < 1) return false;
        zo_busy();
        mh_status_message(status, 1, "%s", zo_msg(ZO_MSG_WRITING_COLONIES));
        // the pair is made where an export goes, so a batch run's copy stays
        // on one disk
        const char* folder = g_cTeskExportDir[0] ? g_cTeskExportDir : info->loc_repdir;
        const int individual = info->tesk_plans[COLONY_PLAN].report_switch == 0;
        written = zo_report_colonies(folder, &pair->report, &pair->xml, info, export_format, table,
                                     selected, individual);
        break;
    }
    default:
        return false;
    }
    zo_unbusy();
    mh_status_clear(status, 1);
    if (written != 0) {
        report_failed("the report writer failed");
        return false;
    }
    return true;
}

// show_report: the report goes to its window, which deletes it on close.
void show_report(ND_WIDGET widget, ZO_INFO* info, int table, REPORT_PAIR* pair) {
    if (!has_name(pair->report)) return;
    zo_busy();
    // the report window takes the help window of a batch run with it
    const char* also = pair->xml_shown ? pair->xml : nullptr;
    if (table)
        ui_ssht_activate(widget, pair->report, info->img_path, nullptr, teskhelp_get_win(), also);
    else
        ui_rep_activate(widget, pair->report, info->img_path, nullptr, teskhelp_get_win(), also);
    // a run's composite report is also the run's text result; one that
    // cannot be written (the old one kept) is said, and ends the report
    // run, to be reported again
    if (!table && g_bElisa && is_composite(info) && S_tesk_mode != TESK_MODE_NONE) {
        char path[RAZERIR_PATH_SIZE];
        zo_razerir_txtpath(path, sizeof path);
        if (path[0] && io_fmgr_copy_file(pair->report, path) != 0) {
            SLOG("zo_cmd_report", SLOG_ERROR, "the text result <%s> was not written", path);
            zo_elisa_report_unwritten(path);
        }
    }
    teskhelp_forget();
    pair->hand_over();
    zo_unbusy();
}

// pick_destination: the file the user picks (empty when cancelled) and
// the filter chosen in the picker.
std::string pick_destination(const std::string& folder, const std::string& suggested,
                             const char* filter, int* chosen) {
    char** list = nullptr;
    int n = io_win32_filelist(&list, "Export...", folder.c_str(), suggested.c_str(), filter, 1, 1,
                              0, 0, chosen);
    std::string dest = n > 0 && list && list[0] ? list[0] : "";
    kx_freelist_msg(list, n);
    return dest;
}

void export_report(ND_WIDGET, ZO_INFO* info, int bOverwrite, REPORT_PAIR* pair) {
    // a writer that named one file only has nothing to export
    if (!pair->report || !pair->xml) return;
    zo_busy();
    const TESK_PLAN* plan = S_tesk_ptr;
    const bool xml_plan = plan && plan->Report_type == REPORT_TYPE_XML;
    // where the picker starts and a batch run's named export goes: the
    // folder the unattended run writes its reports to
    const std::string folder = tesk_report_folder(info);
    char root[ZO_PATH_SIZE];
    io_pathname_root(root, sizeof root, info->img_name);
    const std::string suggested = folder + root + (xml_plan ? ".xml" : ".csv");

    std::string dest;
    int filter = EXPORT_FILTER_CSV;
    if (S_tesk_mode == TESK_MODE_NONE) {
        int chosen = 0;
        dest = pick_destination(folder, suggested, "CSV Files (*.csv)", &chosen);
        if (chosen == EXPORT_FILTER_XML) filter = EXPORT_FILTER_XML;
    } else {
        // in a batch run the plan says CSV or XML, whichever road is taken
        filter = xml_plan ? EXPORT_FILTER_XML : EXPORT_FILTER_CSV;
        if (plan && plan->bUsingRoot) {
            dest = suggested;
        } else {
            int chosen = 0;
            dest = pick_destination(folder, suggested,
                                    xml_plan ? "XML Files (*.xml)" : "CSV Files (*.csv)", &chosen);
        }
    }
    if (dest.empty()) {
        SLOG("zo_cmd_report", SLOG_EXIT, "no export file chosen");
        zo_unbusy();
        return;
    }
    // a name longer than the record's path fields is refused whole: cut, it
    // would lose its extension and leave the next export no folder
    char dest_root[ZO_PATH_SIZE];
    char dir[sizeof info->loc_repdir];
    bool fits = io_pathname_root(dest_root, sizeof dest_root, dest.c_str()) != 0;
    if (fits && dest == dest_root) dest += filter == EXPORT_FILTER_XML ? ".xml" : ".csv";
    fits = fits && dest.size() < ZO_PATH_SIZE && io_path_dir(dest.c_str(), dir, sizeof dir);
    if (!fits) {
        zo_unbusy();
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), dest.c_str(), ZO_PATH_SIZE - 1);
        SLOG("zo_cmd_report", SLOG_EXIT, "name of %d bytes refused", (int)dest.size());
        if (S_tesk_mode != TESK_MODE_NONE) tesk_cancel();
        return;
    }
    std::string repdir = dir;
    if (!repdir.empty() && repdir.back() != '/') repdir += '/';
    ndcore_strlcpy(info->loc_repdir, repdir.c_str(), sizeof info->loc_repdir);

    const char* source = filter == EXPORT_FILTER_XML ? pair->xml : pair->report;
    if (dest != source) {
        if (io_file_exists(dest.c_str()) && !bOverwrite &&
            mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), dest.c_str()) != MH_YES) {
            SLOG("zo_cmd_report", SLOG_EXIT, "user keeps <%s>", dest.c_str());
            zo_unbusy();
            return;
        }
        // the copy replaces the old export only once it is complete
        if (io_fmgr_copy_file(source, dest.c_str()) != 0) {
            zo_unbusy();
            report_failed("the copy to the export failed", dest.c_str());
            return;
        }
    }
    SLOG("zo_cmd_report", SLOG_EXIT, "exported to <%s>", dest.c_str());
    zo_unbusy();
    // the user sees where the export went
    mh_status_message(zo_get_status_line(), 1, ui_msg(UI_MSG_EXPORT_WRITTEN), dest.c_str());
}

void image_information(ND_WIDGET widget, ZO_INFO* info) {
    ND_WIDGET status = zo_get_status_line();
    zo_busy();
    mh_status_message(status, 1, "%s", ui_msg(UI_MSG_WRITING_IMAGE_INFO));
    REPORT_PAIR pair;
    const int written = zo_rep_img_info(&pair.report, info);
    mh_status_clear(status, 1);
    zo_unbusy();
    if (written != 0) {
        // the pair deletes what was made
        report_failed("the image information was not written");
        return;
    }
    zo_busy();
    ui_rep_activate(widget, pair.report, info->img_path, nullptr, nullptr);
    pair.hand_over();
    zo_unbusy();
}

} // namespace

void zo_cmd_report(ND_WIDGET widget, int id, int bOverwrite) {
    SLOG("zo_cmd_report", SLOG_ENTRY, "id %d", id);
    ZO_INFO* info = zo_get_info_ptr();
    switch (id) {
    case 150:
    case 151:
    case 1111:
    case 1112:
    case 1114:
    case 1115: {
        const int export_format = ReportIsExportFormat(id);
        const int text = ReportIsTextFormat(id);
        const int table = ReportIsTableFormat(id);
        const int selected = ReportIsSelectedOnly(id);
        zo_set_report_format(info->bCSVNoCol, info->iCSVColDelim, info->iCSVDecPt,
                             info->bTextBandName);
        REPORT_PAIR pair;
        if (!write_report(info, export_format, table, selected, &pair)) return;
        if (text || table)
            show_report(widget, info, table, &pair);
        else
            export_report(widget, info, bOverwrite, &pair);
        break;
    }
    case 157:
        image_information(widget, info);
        break;
    case 1120:
        zo_csv_prefs_activate(widget, info);
        break;
    default:
        break;
    }
}
