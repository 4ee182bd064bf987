// zo_rep_colony.cpp - the colony report and the colony list it shares with
// the colony edit panel.
//
// The list holds the colonies of the index that passed the filters (second
// flag word without FILT_FILTERED; a colony the gridded quantification
// dropped is in no list, as in no count), sorted by the colony filter
// preferences or by the plate's own sort bits. The report writes the first
// "reported" of them: the list cut by the count limit. Its header counts
// the same colonies, those of the index; the first plate only keeps the
// report's settings (sort, count limit), and its own count and area are
// of other colonies once another plate was found after it. In a batch run
// the written colonies can be marked picked, an edit of the image like
// any other.

#include "reports/info/zo_rep_colony.h"

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "reports/info/zo_rep_row.h"
#include "reports/info/zo_report.h"
#include "reports/zo_rep_sort.h"
#include "reports/zo_rfmt.h"
#include "spots/col_filter.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"

#include <algorithm>
#include <string>

namespace {

enum { COLONY_COLS = 10, COLONY_CELLS = 9 };
enum { COLONY_SET = 3 }; // the colony slot of the record's plans and filter sets

// Bits of the plate's flag word that the report reads.
constexpr uint32_t REGION_FILTER_COUNT = 0x100; // filter_count holds
constexpr uint32_t REGION_USE_PREFS = 0x200;    // the filter preferences sort
constexpr uint32_t REGION_ASCENDING = 0x400;    // the plate's own sort ascends
constexpr int REGION_KEY_SHIFT = 2;             // the plate's sort key, bits 2 to 4
constexpr uint32_t REGION_KEY_MASK = 0x7;

const int kWidths[COLONY_COLS] = {8, 8, 8, 6, 6, 6, 11, 3, 21, 16};
const char* const kTitles[COLONY_CELLS] = {"Colony #",    "Colony x", "Colony y",
                                           "Int.",        "Bkgd.",    "Area",
                                           "Area/piR**2", "Add",      "Colony Name"};
// the text report's titles where the objects are zebrafish embryos
const char* const kEmbryoTitles[COLONY_CELLS] = {"Embryo #",    "Embryo x", "Embryo y",
                                                 "Int.",        "Bkgd.",    "Area",
                                                 "Area/piR**2", "Add",      "Embryo Name"};

// column_titles: the title line of a table or CSV report: one title over
// each of the row's nine cells, each cell under its own name (the ratio
// column is "Area/piR**2", as in the text report), quoted without padding
// and split by the rows' own delimiter.
void column_titles(ND_FILE* file, int table_format) {
    const char delim = zo_cell_delimiter(table_format);
    std::string line;
    for (int i = 0; i < COLONY_CELLS; i++) {
        if (i > 0) line += delim;
        line += zo_csv_text(kTitles[i]);
    }
    zo_rep_write(file, line + "\n");
}

bool dropped(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

bool passes(const SPOT* s) {
    return !dropped(s) && !(s->flags2 & FILT_FILTERED);
}

} // namespace

int zo_process_colony_bin(ZO_INFO* info, SPOT*** list, double* area_sum) {
    *list = nullptr;
    *area_sum = 0.0;
    if (!info) {
        SLOG("zo_process_colony_bin", SLOG_ERROR, "NULL info_ptr, 0");
        return 0;
    }
    const SPOT_REGION* region = zo_colony_region(info);
    if (!info->colonies) {
        SLOG("zo_process_colony_bin", SLOG_ERROR, "NULL colony_bin, 0");
        return 0;
    }
    if (!region) {
        SLOG("zo_process_colony_bin", SLOG_ERROR, "NULL curr_region, 0");
        return 0;
    }
    // the area of every colony, filtered or not, even when none passes: the
    // header's "% Area" reads it
    int n = 0;
    double sum = 0.0;
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (const SPOT* s = head; s; s = s->next) {
            if (dropped(s)) continue;
            sum += s->area;
            n += passes(s);
        }
    *area_sum = sum;
    if (n == 0) {
        SLOG("zo_process_colony_bin", SLOG_DETAIL1, "no colonies after filtering, 0");
        return 0;
    }
    SPOT** out = static_cast<SPOT**>(kx_alloc_msg(long(n) * long(sizeof(SPOT*))));
    if (!out) {
        SLOG("zo_process_colony_bin", SLOG_ERROR, "cannot alloc colony list, 0");
        return 0;
    }
    int filled = 0;
    cursor = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s && filled < n; s = s->next)
            if (passes(s)) out[filled++] = s;

    int key, ascending;
    const TESK_PLAN& plan = info->tesk_plans[COLONY_SET];
    if ((region->f & REGION_USE_PREFS) || (zo_tesk_running() && plan.Filter == 1)) {
        SLOG("zo_process_colony_bin", SLOG_DETAIL1, "using Filter Prefs");
        key = info->filt_prefs[COLONY_SET].variable;
        ascending = info->filt_prefs[COLONY_SET].bAscending;
    } else {
        SLOG("zo_process_colony_bin", SLOG_DETAIL1, "using image-specific filters");
        key = int((region->f >> REGION_KEY_SHIFT) & REGION_KEY_MASK);
        ascending = (region->f & REGION_ASCENDING) != 0;
    }
    zo_set_sort_choices(key, ascending);
    std::stable_sort(out, out + filled,
                     [](SPOT* const& a, SPOT* const& b) { return zo_report_compare(&a, &b) < 0; });
    *list = out;
    return filled;
}

void zo_colony_columns(int export_format, int individual) {
    std::copy(kWidths, kWidths + COLONY_COLS, zo_rep_format()->s_iColWidth);
    // the last slot has no cell: no title and no rule
    if (export_format == 0 && individual)
        zo_rep_titles(g_bZebra ? kEmbryoTitles : kTitles, kWidths, COLONY_CELLS);
}

void zo_print_colony_info(int export_format, int table_format, const SPOT* c) {
    if (!c) return;
    const REPORT_FORMAT* f = zo_rep_format();
    const int* w = f->s_iColWidth;
    REP_ROW row(export_format, table_format);
    static const char* const kTags[6] = {"colonyNumber",    "colonyX",          "colonyY",
                                         "colonyIntensity", "colonyBackground", "colonyArea"};
    zo_rep_object_cells(row, w, f->s_pLookup, c, kTags);
    // a colony keeps its area to pi R^2 ratio where a spot keeps its volume
    row.number(w[6], zo_number_cell(3, c->ii, table_format), XML_FLOAT, "colonyRatioAreaOverPiRSq");
    row.word(w[7], c->flags & FILT_ADDED ? "Y" : "N", "colonyUserAdded");
    row.word(w[8], c->name, "colonyName");
    row.finish();
}

int zo_report_colonies(const char* folder, char** text_name, char** xml_name, ZO_INFO* info,
                       int export_format, int table, int selected_only, int individual) {
    SLOG("zo_report_colonies", SLOG_ENTRY, "folder <%s>, kind %d %d %d, individual %d",
         folder ? folder : "", export_format, table, selected_only, individual);
    const SPOT_REGION* region = info ? zo_colony_region(info) : nullptr;
    if (!region) {
        SLOG("zo_report_colonies", SLOG_ERROR, "no colony region, -1");
        return -1;
    }
    if (zo_rep_open_pair(text_name, xml_name, folder) != 0) return -1;
    REPORT_FORMAT* f = zo_rep_format();

    // the colonies on the image, those the rows are drawn from (with
    // several plates, the first plate's count may be of other colonies)
    const long total = zo_colony_counts(info->colonies, nullptr, nullptr);
    int limit = -1;
    int mark = 0;
    if (!zo_tesk_running()) {
        if (region->f & REGION_FILTER_COUNT) limit = region->filter_count;
    } else {
        mark = info->tesk_plans[COLONY_SET].MarkPicked;
        limit = col_filter_limit(&info->filt_prefs[COLONY_SET]);
    }

    SPOT** list = nullptr;
    const int n = zo_process_colony_bin(info, &list, &f->s_dColonyAreaSum);
    // the header's average is over these colonies alone
    f->s_dColonyPassedSum = 0.0;
    for (int i = 0; i < n; i++)
        f->s_dColonyPassedSum += list[i]->area;
    long reported = n;
    if (limit != -1 && limit < reported) reported = std::max(limit, 0);
    if (total < reported) reported = std::max(total, 0L);

    f->s_pLookup = info->img_int_info;
    if (export_format == 0) {
        zo_display_header(f->s_pRepFile, ZO_MSG_COLONY_REPORT, ZO_COLONIES, info, reported, n);
        zo_colony_columns(0, individual);
    } else {
        zo_colony_columns(1, individual);
        if (!f->s_bNoColHeadings) column_titles(f->s_pRepFile, table);
        zo_xml_header(f->s_pXmlFile, ZO_MSG_COLONY_REPORT, ZO_COLONIES, info, total, n, reported,
                      individual);
    }
    long rows = 0;
    if (individual)
        for (int i = 0; i < n && rows < reported; i++) {
            SPOT* c = list[i];
            if (selected_only && !(c->flags2 & FILT_SELECTED)) continue;
            if (mark) {
                c->flags |= FILT_PICKED;
                info->img_edited = 1; // a pick is an edit: saving must keep it
            }
            zo_print_colony_info(export_format, table, c);
            rows++;
        }
    if (export_format != 0) zo_xml_footer(reported, individual);
    if (individual && rows == 0)
        zo_status_text(g_bZebra ? "No embryos in report" : "No colonies in report");
    f->s_pLookup = nullptr;
    kx_free(list);
    SLOG("zo_report_colonies", SLOG_EXIT, "%ld total, %d pass, %ld reported, %ld rows", total, n,
         reported, rows);
    return zo_rep_close_pair() == 0 ? 0 : -1;
}
