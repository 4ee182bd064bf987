// zo_report.cpp - the text and XML headers of every report, and the image
// information report.
//
// The headers read the information record (image name, comment, lookup,
// the lists whose counts they print) and the method codes the writers
// keep in the format state; they write through the report line writer, so
// a long image name or comment is written whole and every number keeps
// its decimal point. Divisions that can meet an empty region or an empty
// grid print 0 or leave their line out.

#include "reports/info/zo_report.h"

#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/kx_date.h"
#include "core/kx_ltr.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndcore.h"
#include "reports/ui_cr.h"
#include "reports/zo_rfmt.h"
#include "spots/info/zo_colony.h"

#include <string>

namespace {

constexpr const char* kIndent = "                 "; // 17 blanks under "Comments:        "

// image_title: the image's name as report headers show it.
std::string image_title(const ZO_INFO* info) {
    char name[ZO_PATH_SIZE];
    zo_title_imagename(info ? info->img_name : "", name, sizeof name);
    return name;
}

long count_list(const SPOT* head) {
    long n = 0;
    for (const SPOT* s = head ? head->next : nullptr; s; s = s->next)
        n++;
    return n;
}

void band_lines(ND_FILE* file, const ZO_INFO* info, long reported, long after_filters) {
    REPORT_FORMAT* f = zo_rep_format();
    char text[64] = "";
    std_get_interp_str(f->s_iIntMethod, text, sizeof text, "User");
    zo_rep_printf(file, "Size Interp.:          %s\n", text);
    text[0] = 0;
    ui_cr_marker_mode(f->s_iExtrapMethod, text, sizeof text);
    zo_rep_printf(file, "Size Extrap.:          %s\n", text);
    // without a lookup the values are the digital values themselves
    const IMGINTINFO* lookup = info->img_int_info;
    zo_rep_printf(file, "OD/Intensity Interp.:  %s\n",
                  !lookup || lookup->interp_type ? "Linear" : "Logarithmic");
    zo_rep_printf(file, "%s: %ld\n", "Number of bands", count_list(info->bands));
    if (after_filters != -1)
        zo_rep_printf(file, "%s: %ld\n", "# of Bands after Filters", after_filters);
    if (reported != -1) zo_rep_printf(file, "%s: %ld\n", "# of Reported bands", reported);
}

void spot_lines(ND_FILE* file, const ZO_INFO* info, long reported, long after_filters) {
    char text[64];
    zo_rep_printf(file, "%s:  %s\n", "Mw Interpolation",
                  std_get_interp_str(info->mw_int_method, text, sizeof text, "User"));
    zo_rep_printf(file, "%s:  %s\n", "pI Interpolation",
                  std_get_interp_str(info->pi_int_method, text, sizeof text, "User"));
    long spots = info->spot_region_hdr ? info->spot_region_hdr->num_spots : 0;
    zo_rep_printf(file, "%s:   %ld\n", "Number of spots", spots);
    if (after_filters != -1)
        zo_rep_printf(file, "%s: %ld\n", "# of Spots after Filters", after_filters);
    if (reported != -1) zo_rep_printf(file, "%s: %ld\n", "# of Reported spots", reported);
}

// The words of the colony header: colonies, or zebrafish embryos.
struct COLONY_WORDS {
    const char *number, *after_filters, *reported, *average;
};
const COLONY_WORDS kColonyWords{"Number of colonies", "# of Colonies after Filters",
                                "# of Reported colonies", "Avg. Colony Size"};
const COLONY_WORDS kEmbryoWords{"Number of embryos", "# of Embryos after Filters",
                                "# of Reported embryos", "Avg. Embryo Size"};

void colony_lines(ND_FILE* file, const ZO_INFO* info, long reported, long after_filters) {
    const COLONY_WORDS& w = g_bZebra ? kEmbryoWords : kColonyWords;
    // every line counts the colonies on the image, those the rows are
    // drawn from: with several plates, those of the plate found last, not
    // the first plate's count or area. "% Area" counts every one of them,
    // filtered out or not; the average only those that passed the filters
    const double sum = zo_rep_format()->s_dColonyAreaSum;
    const double passed = zo_rep_format()->s_dColonyPassedSum;
    // their plate in the unit of their areas
    const double area = zo_colony_index_area(info);
    zo_rep_printf(file, "%s: %-ld\n", w.number,
                  (long)zo_colony_counts(info->colonies, nullptr, nullptr));
    if (after_filters != -1) zo_rep_printf(file, "%s: %ld\n", w.after_filters, after_filters);
    if (reported != -1) zo_rep_printf(file, "%s: %ld\n", w.reported, reported);
    zo_rep_printf(file, "%s: %-7.2lf\n", "Area", area);
    // an empty region has no share to show
    zo_rep_printf(file, "%s: %-7.2lf\n", "% Area", area > 0 ? 100.0 * sum / area : 0.0);
    if (after_filters < 1)
        zo_rep_printf(file, "%s: 0.00\n", w.average);
    else
        zo_rep_printf(file, "%s: %-7.2lf\n", w.average, passed / after_filters);
}

// report_title: the title text of a report; a colony report of zebrafish
// embryos is named for them.
const char* report_title(int title_id) {
    if (g_bZebra && title_id == ZO_MSG_COLONY_REPORT) return "Embryo Report";
    return zo_msg(title_id);
}

void blot_lines(ND_FILE* file, const ZO_INFO* info) {
    const int strip = zo_rep_format()->s_bStripReport;
    if (!strip) {
        // a list without two standards has no curve: its method names none
        const STDLIST* list = info->blot_cstdp ? info->blot_cstdp[0] : nullptr;
        if (list && list->num_points < 2) list = nullptr;
        char text[64] = "N/A";
        if (list) std_get_interp_str(list->int_method, text, sizeof text, "User");
        zo_rep_printf(file, "Interp:   %s\n", text);
        std::snprintf(text, sizeof text, "N/A");
        if (list) ui_cr_marker_mode(list->extrap_method, text, sizeof text);
        zo_rep_printf(file, "Extrap:   %s\n", text);
        const BLOT_HDR* hdr = info->blot_hdr;
        // a grid without columns has no cell to name
        if (hdr && hdr->num_cols > 0) {
            char ltr[2];
            const int cols = hdr->num_cols;
            if (hdr->sel_norm_idx != -1) {
                kx_ltr(hdr->sel_norm_idx / cols, ltr);
                zo_rep_printf(file, "Normalized to Cell %s %ld\n", ltr,
                              (long)(hdr->sel_norm_idx % cols + 1));
            } else if (hdr->norm_row_idx != -1) {
                kx_ltr(hdr->norm_row_idx / cols, ltr);
                zo_rep_printf(file, "Normalized to Row %s\n", ltr);
            } else if (hdr->norm_col_idx != -1) {
                zo_rep_printf(file, "Normalized to Column %ld\n",
                              (long)(hdr->norm_col_idx % cols + 1));
            }
        }
        zo_rep_write(file, "\n");
    }
    // the value lines each cell shows, in their order (the name, the
    // concentration and the standard mark are not among them)
    zo_rep_printf(file, "Cell data is: %s\n", "Volume");
    zo_rep_printf(file, "              %s\n", "% of total Vol.");
    zo_rep_printf(file, "              %s\n", "Background");
    zo_rep_printf(file, "              %s", "Normalized Vol.");
}

} // namespace

void zo_display_header(ND_FILE* file, int title_id, int mode, const ZO_INFO* info, long reported,
                       long after_filters) {
    if (!file || !info) return;
    zo_rep_printf(file, "Tarvex %s\n", report_title(title_id));
    zo_rep_write(file, "\n");
    zo_rep_printf(file, "Image:           %s\n", image_title(info).c_str());
    zo_rep_printf(file, "Date:            %s\n", kx_date());
    char now[KX_TIME_SIZE];
    zo_rep_printf(file, "Time:            %s\n", kx_time(now));
    zo_rep_write(file, "Comments:        ");
    std::vector<std::string> pieces = zo_comment_pieces(info->img_comments);
    if (pieces.empty()) {
        zo_rep_write(file, "[none]\n");
    } else {
        for (const std::string& p : pieces)
            zo_rep_printf(file, "%s\n%s", p.c_str(), kIndent);
    }
    zo_rep_write(file, "\n");
    switch (mode) {
    case ZO_BANDS:
        band_lines(file, info, reported, after_filters);
        break;
    case ZO_SPOTS:
        spot_lines(file, info, reported, after_filters);
        break;
    case ZO_COLONIES:
        colony_lines(file, info, reported, after_filters);
        break;
    case ZO_BLOTS:
        blot_lines(file, info);
        break;
    case ZO_REP_IMAGE_INFO:
        break;
    default:
        SLOG("zo_display_header", SLOG_WARNING, "In NO_ANALYSIS");
        break;
    }
    zo_rep_write(file, "\n");
}

void zo_xml_header(ND_FILE* xml, int title_id, int mode, const ZO_INFO* info, long total,
                   long after_filters, long reported, int with_data) {
    if (!xml || !info) return;
    static const char* const apps[] = {"1-D Analysis", "2-D Analysis", "Colony Analysis",
                                       "Blot Analysis"};
    static const char* const counted[] = {"Bands", "Spots", "Colonies", "Blots"};
    zo_rep_write(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    zo_rep_write(xml, "<report>\n  <header>\n");
    zo_rep_write(xml, "    <program type=\"string\">Tarvex Densoria</program>\n");
    if (mode >= 0 && mode <= 3)
        zo_rep_printf(xml, "    <application type=\"string\">%s</application>\n", apps[mode]);
    zo_rep_printf(xml, "    <title type=\"string\">%s</title>\n",
                  zo_xml_escape(report_title(title_id)).c_str());
    zo_rep_printf(xml, "    <image type=\"string\">%s</image>\n",
                  zo_xml_escape(image_title(info).c_str()).c_str());
    zo_rep_printf(xml, "    <date type=\"date\">%s</date>\n", kx_date());
    char now[KX_TIME_SIZE];
    zo_rep_printf(xml, "    <time type=\"time\">%s</time>\n", kx_time(now));
    std::vector<std::string> pieces = zo_comment_pieces(info->img_comments);
    if (pieces.empty()) {
        zo_rep_write(xml, "    <comments type=\"string\">[none]</comments>\n");
    } else {
        zo_rep_write(xml, "    <comments type=\"string\">");
        for (const std::string& p : pieces)
            zo_rep_printf(xml, "%s\n%s", zo_xml_escape(p.c_str()).c_str(), kIndent);
        zo_rep_write(xml, "    </comments>\n");
    }
    if (mode >= 0 && mode <= 3) {
        const char* w = counted[mode];
        zo_rep_printf(xml, "    <total%s type=\"integer\">%ld</total%s>\n", w, total, w);
        zo_rep_printf(xml, "    <afterfiltering%s type=\"integer\">%ld</afterfiltering%s>\n", w,
                      after_filters, w);
        zo_rep_printf(xml, "    <reported%s type=\"integer\">%ld</reported%s>\n", w, reported, w);
    }
    zo_rep_printf(xml, "    <numbersHave type=\"string\">%s</numbersHave>\n",
                  zo_rep_format()->s_iCSVDecimalsHave ? "commas" : "decimal points");
    zo_rep_write(xml, "  </header>\n");
    if (reported > 0 && with_data) zo_rep_write(xml, "  <data>\n");
}

int zo_rep_img_info(char** name, const ZO_INFO* info) {
    if (!name || !info) return -1;
    *name = nullptr;
    ND_FILE* file = zo_rep_open_temp(name, "image information");
    if (!file) {
        SLOG("zo_rep_img_info", SLOG_ERROR, "cannot open report file");
        return -1;
    }
    zo_display_header(file, ZO_MSG_IMAGE_INFO, ZO_REP_IMAGE_INFO, info, -1, -1);
    ui_cr_rlook(file, info->img_info, info->img_int_info);
    int rc = ndcore_file_close(file) == 0 ? 0 : -1;
    ndcore_file_free(file);
    slg_lookup("zo_rep_img_info", info->img_int_info);
    return rc;
}
