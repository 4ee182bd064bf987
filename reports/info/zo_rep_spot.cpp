// zo_rep_spot.cpp - the 2-D spot report.
//
// One row per spot: number, position, net intensity and background (OD
// through the image's lookup), area, volume, pI and Mw from the 2-D
// standards ("*" when unknown), the standard and user-added marks, and the
// name. The rows come from the sorted array of every spot of the bin, of
// which the first "reported" are written, so that after a filtering with a
// count the spots that passed come first. Text cells are cut to their
// widths, numbers never; table and CSV rows quote texts and any number
// holding the delimiter.

#include "reports/info/zo_rep_spot.h"

#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "reports/info/zo_rep_row.h"
#include "reports/info/zo_report.h"
#include "reports/zo_rep_sort.h"
#include "reports/zo_rfmt.h"

#include <algorithm>
#include <string>

namespace {

enum { SPOT_COLS = 12 };
// the region's flag bit that says its filter count holds
constexpr uint32_t REGION_FILTER_COUNT = 0x100;

const int kWidths[SPOT_COLS] = {6, 6, 6, 6, 6, 6, 9, 12, 12, 3, 3, 21};
const char* const kTitles[SPOT_COLS] = {"Spot #",  "Spot x", "Spot y", "Int.",
                                        "Bkgd.",   "Area",   "Vol.",   "pI     ",
                                        "Mw     ", "Std",    "Add",    "Spot Name"};

// decimals: a precision read from the record, held to what a cell can show.
int decimals(int32_t precision) {
    return std::clamp<int32_t>(precision, 0, 10);
}

// unknown: a standard value the networks could not give.
bool unknown(double v) {
    return v <= -STD_BIG_FLOAT;
}

} // namespace

void zo_spot_columns(int export_format) {
    std::copy(kWidths, kWidths + SPOT_COLS, zo_rep_format()->s_iColWidth);
    if (export_format == 0) zo_rep_titles(kTitles, kWidths, SPOT_COLS);
}

void zo_print_spot_info(const ZO_INFO* info, const SPOT* s, int export_format, int table_format) {
    const REPORT_FORMAT* f = zo_rep_format();
    const int* w = f->s_iColWidth;
    REP_ROW row(export_format, table_format);
    static const char* const kTags[6] = {"spotNumber",    "spotX",          "spotY",
                                         "spotIntensity", "spotBackground", "spotArea"};
    zo_rep_object_cells(row, w, f->s_pLookup, s, kTags);
    row.number(w[6], zo_number_cell(3, s->ii, table_format), XML_FLOAT, "spotVol");
    if (unknown(s->value2))
        row.star(w[7], "spotpI");
    else
        row.number(w[7], zo_number_cell(decimals(info->pi_precision), s->value2, table_format),
                   XML_FLOAT, "spotpI");
    if (unknown(s->value))
        row.star(w[8], "spotMw");
    else
        row.number(w[8], zo_number_cell(decimals(info->mw_precision), s->value, table_format),
                   XML_FLOAT, "spotMw");
    // a spot whose pI or Mw is kept, not computed, is a standard
    row.word(w[9], s->flags & (SPOT_KEEP_VALUE | SPOT_KEEP_VALUE2) ? "Y" : "N", "spotStandardSpot");
    row.word(w[10], s->flags & SPOT_ADDED ? "Y" : "N", "spotUserAdded");
    row.word(w[11], s->name, "spotName");
    row.finish();
}

int zo_report_spots(const char* image_path, char** text_name, char** xml_name, ZO_INFO* info,
                    int export_format, int table_format, int selected_only) {
    SLOG("zo_report_spots", SLOG_ENTRY, "%s, kind %d %d %d", image_path ? image_path : "",
         export_format, table_format, selected_only);
    if (!info || !info->spot_region_hdr) {
        SLOG("zo_report_spots", SLOG_ERROR, "no spot region, -1");
        return -1;
    }
    if (zo_rep_open_pair(text_name, xml_name) != 0) return -1;
    REPORT_FORMAT* f = zo_rep_format();
    const SPOT_REGION* region = info->spot_region_hdr;

    const int count = std::max<int32_t>(region->num_spots, 0);
    SPOT** list = nullptr;
    const int filled = zo_spot_list_sorted(count, info->spot_bin, &list);
    if (filled < 0) {
        SLOG("zo_report_spots", SLOG_ERROR, "spot_list NULL, -1");
        zo_rep_close_pair();
        return -1;
    }
    int reported = region->f & REGION_FILTER_COUNT ? region->filter_count : count;
    // the array holds only what the bin gave: never a row past its end
    reported = std::clamp(reported, 0, filled);

    f->s_pLookup = info->img_int_info;
    if (export_format == 0) {
        zo_display_header(f->s_pRepFile, ZO_MSG_SPOT_REPORT, ZO_SPOTS, info, -1, -1);
        zo_spot_columns(0);
    } else {
        zo_spot_columns(1);
        if (!f->s_bNoColHeadings) zo_column_header(f->s_pRepFile, 1);
        zo_xml_header(f->s_pXmlFile, ZO_MSG_SPOT_REPORT, ZO_SPOTS, info, count, count, reported, 1);
    }
    for (int i = 0; i < reported; i++)
        if (!selected_only || (list[i]->flags2 & SPOT2_SELECTED))
            zo_print_spot_info(info, list[i], export_format, table_format);
    if (export_format != 0) zo_xml_footer(reported, 1);
    f->s_pLookup = nullptr;
    kx_free(list);
    return zo_rep_close_pair() == 0 ? 0 : -1;
}
