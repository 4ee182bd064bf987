// zo_rep_band.cpp - the band report.
//
// One row per band: lane, lane volume, band number, intensity and
// background (OD through the image's lookup), area, volume, share of the
// lane's volume, normalised volume, size from the band standards, Rf and
// the standard / user-added marks, and the band's name. Text reports cut
// text cells to fixed widths (counted in characters) and widen a cell for
// a number that does not fit, so no digit is ever lost; table and CSV rows quote texts (doubling
// their quotes) and any number that holds the row's delimiter, so that every row splits into its 14
// cells; the XML twin carries the same values as typed elements. Each row is assembled in the line
// buffer and written with one write per file, so the cost is one formatting pass per cell.

#include "reports/info/zo_rep_band.h"

#include "calibration/ih_luval.h"
#include "calibration/std_lane.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_msg.h"
#include "core/sl_code.h"
#include "lanes/ln_util.h"
#include "reports/info/zo_report.h"
#include "reports/ui_cr.h"
#include "reports/zo_rfmt.h"

#include <cstdio>
#include <string>

namespace {

// Column slots of the band report.
enum {
    COL_LANE = 0,
    COL_LANE_VOL,
    COL_BAND,
    COL_INT,
    COL_BKGD,
    COL_AREA,
    COL_VOL,
    COL_PCT,
    COL_NORM,
    COL_SIZE,
    COL_RF,
    COL_STD,
    COL_ADD,
    COL_NAME
};

const int kWidths[REP_COLS] = {6, 9, 6, 6, 6, 6, 9, 6, 12, 9, 4, 3, 3, 21};
const char* const kTextTitles[REP_COLS] = {"Lane #", "Lane Vol.", "Band #", "Int.",         "Bkgd.",
                                           "Area",   "Vol.",      "% Vol.", "% Norm. Vol.", "Size",
                                           "Rf",     "Std",       "Add",    "Band Name"};
// XML element and type of each slot; null: the column has no element.
const struct {
    const char* tag;
    int type;
} kElements[REP_COLS] = {
    {nullptr, XML_STRING},         {"laneVol", XML_FLOAT},        {"bandNumber", XML_INTEGER},
    {"bandIntensity", XML_FLOAT},  {"bandBackground", XML_FLOAT}, {"bandArea", XML_FLOAT},
    {"bandVol", XML_FLOAT},        {"bandVolPct", XML_FLOAT},     {"bandNormVol", XML_FLOAT},
    {"bandSize", XML_FLOAT},       {"bandRf", XML_FLOAT},         {"bandStandardBand", XML_STRING},
    {"bandUserAdded", XML_STRING}, {"bandName", XML_STRING},
};

double od_of(int32_t dv) {
    return ih_lookup_val(zo_rep_format()->s_pLookup, static_cast<uint32_t>(dv));
}

// failed: the band's last quantification failed; the volume it keeps is
// from before (another lookup, background or outline), so no cell shows it
// as measured.
bool failed(const SPOT* band) {
    return (band->flags & SPOT_QT_FAILED) != 0;
}

} // namespace

void zo_band_columns(int export_format) {
    REPORT_FORMAT* f = zo_rep_format();
    for (int i = 0; i < REP_COLS; i++)
        f->s_iColWidth[i] = kWidths[i];
    f->s_iColWidth[COL_NAME] = export_format == 1 || f->s_bTextBandName ? 21 : 0;
    if (export_format != 0) return;
    std::string line;
    for (int i = 0; i < REP_COLS; i++) {
        if (i == COL_NORM && !f->s_bNormalized) continue;
        line += zo_text_cell(kTextTitles[i], f->s_iColWidth[i]);
    }
    line += '\n';
    zo_rep_write(f->s_pRepFile, line);
    for (int i = 0; i < REP_COLS; i++) {
        if (i == COL_NORM && !f->s_bNormalized) continue;
        if (i == COL_NAME && !f->s_bTextBandName) continue;
        zo_write_rule(f->s_iColWidth[i]);
    }
    zo_rep_write(f->s_pRepFile, "\n");
}

void zo_band_sum(SPOT* const* bands, int count, int only_selected) {
    double sum = 0.0;
    int measured = 0, not_measured = 0;
    for (int i = 0; i < count && bands; i++) {
        if (only_selected == 1 && !(bands[i]->flags2 & SPOT2_SELECTED)) continue;
        if (failed(bands[i])) {
            not_measured++;
            continue;
        }
        sum += bands[i]->ii;
        measured++;
    }
    zo_rep_format()->s_dLaneVol = sum;
    zo_rep_format()->s_bLaneVolKnown = measured > 0 || not_measured == 0;
}

void zo_print_band_info(int i, int first, const SPOT* band, int export_format, int table_format) {
    REPORT_FORMAT* f = zo_rep_format();
    const bool text = export_format == 0;
    const char delim = zo_cell_delimiter(table_format);
    // kept between rows, so that a report allocates while its first rows grow them
    static std::string row;  // the row of the report file
    static std::string xml;  // the dataRow of the XML file
    static std::string elem; // one element line
    row.clear();
    xml.clear();
    if (!text) xml = "    <dataRow>\n";

    for (int slot = 0; slot < REP_COLS; slot++) {
        if (text && slot == COL_NORM && !f->s_bNormalized) continue;
        std::string& v = f->s_cVal;
        int type = kElements[slot].type;
        bool element = kElements[slot].tag != nullptr;
        // a cell without a value: "*", a string in the XML
        auto no_value = [&] {
            v = text ? "*" : "\"*\"";
            type = XML_STRING;
        };
        switch (slot) {
        case COL_LANE: {
            const char* name = f->s_pLane ? f->s_pLane->lane_name : "";
            v = text ? (first ? name : "") : zo_csv_text(name);
            break;
        }
        case COL_LANE_VOL:
            if (text && !first)
                v = "";
            else if (!f->s_bLaneVolKnown)
                no_value();
            else
                v = zo_number_cell(3, f->s_dLaneVol, table_format);
            break;
        case COL_BAND: {
            char n[24];
            std::snprintf(n, sizeof n, "%ld", static_cast<long>(i) + 1);
            v = n;
            break;
        }
        case COL_INT: {
            double d = od_of(band->sig_dv) - od_of(band->back_dv);
            v = zo_number_cell(2, d < 0 ? 0.0 : d, table_format);
            break;
        }
        case COL_BKGD: {
            double d = od_of(band->back_dv);
            v = zo_number_cell(2, d < 0 ? 0.0 : d, table_format);
            break;
        }
        case COL_AREA:
            v = zo_number_cell(2, band->area, table_format);
            break;
        case COL_VOL:
            if (failed(band))
                no_value();
            else
                v = zo_number_cell(3, band->ii, table_format);
            break;
        case COL_PCT:
            if (failed(band))
                no_value();
            else
                v = zo_number_cell(2,
                                   f->s_dLaneVol > 0.0001 ? 100.0 * band->ii / f->s_dLaneVol : 0.0,
                                   table_format);
            break;
        case COL_NORM:
            if (f->s_bNormalized && failed(band)) {
                no_value();
            } else if (f->s_bNormalized) {
                double nv = f->s_dNormBandII > 0.00001 ? 100.0 * band->ii / f->s_dNormBandII : 0.0;
                v = zo_number_cell(2, nv, table_format);
            } else {
                v = "\"\"";
                element = false;
            }
            break;
        case COL_SIZE:
            if (band->value < 0.00001) {
                no_value();
            } else {
                v = zo_number_cell(f->s_iSizeDecimals, band->value, table_format);
            }
            break;
        case COL_RF:
            v = zo_number_cell(2, ui_cr_rel_pos(band->y, f->s_pLane), table_format);
            break;
        case COL_STD: {
            const char* yn = band->flags2 & SPOT2_STANDARD ? "Y" : "N";
            v = text ? yn : zo_csv_text(yn);
            break;
        }
        case COL_ADD: {
            const char* yn = band->flags & SPOT_ADDED ? "Y" : "N";
            v = text ? yn : zo_csv_text(yn);
            break;
        }
        case COL_NAME:
            v = text ? std::string(band->name) : zo_csv_text(band->name);
            break;
        }
        if (text) {
            // names are cut to their column; a number is never cut
            const bool number = type == XML_FLOAT || type == XML_INTEGER;
            row += number ? zo_number_field(v, f->s_iColWidth[slot])
                          : zo_text_cell(v, f->s_iColWidth[slot]);
            continue;
        }
        if (slot > 0) row += delim;
        // a number holding the delimiter (a decimal comma under ",") is quoted
        row += type == XML_FLOAT || type == XML_INTEGER ? zo_csv_number(v, delim) : v;
        if (element) {
            zo_xml_tag(elem, kElements[slot].tag, type, 4, v.c_str());
            xml += elem;
            xml += '\n';
        }
    }
    row += '\n';
    zo_rep_write(f->s_pRepFile, row);
    if (!text) {
        xml += "    </dataRow>\n";
        zo_rep_write(f->s_pXmlFile, xml);
    }
}

int zo_report_bands(const char* image_path, char** text_name, char** xml_name, ZO_INFO* info,
                    int export_format, int table_format, int selected_only) {
    SLOG("zo_report_bands", SLOG_ENTRY, "%s, kind %d %d %d", image_path ? image_path : "",
         export_format, table_format, selected_only);
    if (!info) return -1;
    REPORT_FORMAT* f = zo_rep_format();
    f->s_bNormalized = 0;
    if (info->band_hdr && info->band_hdr->norm_band_ii > 0.00001) {
        f->s_dNormBandII = info->band_hdr->norm_band_ii;
        f->s_bNormalized = 1;
    }
    if (zo_rep_open_pair(text_name, xml_name) != 0) return -1;

    if (info->recalc_stds) {
        std_lane_spots_calc(info->img_info, info->lanes, info->bands, info->band_stdp, 1);
        info->recalc_stds = 0;
    }
    const STDLIST* stds = info->band_stdp ? info->band_stdp[0] : nullptr;
    if (stds) {
        f->s_iIntMethod = stds->int_method;
        f->s_iExtrapMethod = stds->extrap_method;
        f->s_iSizeDecimals = stds->precision;
    }
    f->s_pLookup = info->img_int_info;

    if (export_format == 0) {
        zo_display_header(f->s_pRepFile, ZO_MSG_BAND_REPORT, ZO_BANDS, info, -1, -1);
        zo_band_columns(0);
    } else {
        zo_band_columns(1);
        if (!f->s_bNoColHeadings) zo_column_header(f->s_pRepFile, 0);
        zo_xml_header(f->s_pXmlFile, ZO_MSG_BAND_REPORT, ZO_BANDS, info, 0, 0, 0, 1);
    }

    for (LANE* lane = info->lanes ? info->lanes->next_lane : nullptr; lane;
         lane = lane->next_lane) {
        SPOT** bands = nullptr;
        int n = info->bands ? ln_fdinlane(info->bands, &bands, lane, nullptr, nullptr) : 0;
        if (n < 0) n = 0;
        f->s_pLane = lane;
        zo_band_sum(bands, n, 0);
        int first = 1;
        for (int i = 0; i < n; i++) {
            if (selected_only && !(bands[i]->flags2 & SPOT2_SELECTED)) continue;
            zo_print_band_info(i, first, bands[i], export_format, table_format);
            first = 0;
        }
        kx_free(bands);
    }
    f->s_pLane = nullptr;
    if (export_format != 0) zo_xml_footer(0, 1);
    f->s_pLookup = nullptr;
    return zo_rep_close_pair() == 0 ? 0 : -1;
}
