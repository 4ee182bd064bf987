// zo_composite.cpp - the composite grid of a strip run (see zo_composite.h).
//
// One composite is built at a time, on the GUI thread, in module state:
// the header, rows x 31 cells (row r, column c at r x 31 + c; column 30 the
// row's info cell), the next free row of the composite image, the comment
// lines and one record per strip image. The rows and the comment are sized
// for the 50 assays a job may hold, and every append is bounded, so that a
// long run with manual redos never writes past them. The cells belong to
// this module until the finish hands them to the composite record; a start
// frees only a grid it still owns. A strip drawn by hand after the finish
// (one whose automatic grid failed) still reaches its row: the add writes
// into the record's cells, and the caller finishes and writes again.
//
// What the finish takes from the run's own record (its image state and
// three settings) is held as each strip is added, and the rows' labels are
// made on an annotation list of the module's own, never on the image open:
// a finish while another image is open, or a finish tried again, writes
// what the run gave, and leaves that image as it was.

#include "assays/info/zo_composite.h"

#include "assays/bl_coord.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/info/zo_state.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_zost.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int MSG_COMPOSITE_NO_MEMORY = 61;
constexpr int LANG_PATIENT = 33;
// Each strip adds "IMAGEnn\n", "LAY:<30>\n" and "PAT:<30>\n".
constexpr size_t COMMENT_SIZE = ELISA_COMPOSITE_MAX_ROWS * (8 + 2 * (5 + ELISA_COMPOSITE_NAME)) + 1;

struct COMPOSITE_GRID {
    BLOT_HDR hdr;
    BLOT_CELL* cells;               // s_pDasGrid: owned until the finish hands it over
    int32_t next_row;               // s_iWhatRowToWrite
    int32_t width;                  // the composite image's width: its widest strip
    char date[RAZERIR_TEXT64_SIZE]; // the job's date, as the first finish found it
    char comment[COMMENT_SIZE];
    COMPOSITE_ROW rows[ELISA_COMPOSITE_MAX_ROWS];
};

// HELD_RECORD: what the finish takes from the run's own record, held from
// the last strip added (or record given to a finish): its image state in
// s_state and the settings the composite record takes.
struct HELD_RECORD {
    bool held;
    int32_t analysis_mode, selection_mode, elisa_algor;
};

COMPOSITE_GRID s_grid;
// The composite's record and the image state saved with it. From the
// finish on the record owns the header copy, the cells and the comment;
// the next start releases them.
ZO_INFO s_info;
ZO_IMG_STATE s_state;
HELD_RECORD s_held;
// the rows' labels the composite's analysis is written with
IH_IMAGE s_labels;
bool s_exists = false;
// the finished composite of the run written whole: -1 not finished, 0 no, 1 yes
int s_written = -1;
std::string s_not_written; // the composite's file that was not written

constexpr int LABEL_LENGTH = 60;
constexpr int LABEL_COLOR = 3;
constexpr int LABEL_X = 10;          // the layout label; the patient label follows it
constexpr int PATIENT_LABEL_X = 350; // the patient's place after a short layout label
constexpr int LABEL_GAP = 20;        // pixels between two labels of a row
constexpr int LABEL_MARGIN = 10;     // pixels kept free at the image's right edge

// free_labels: the labels' list goes.
void free_labels() {
    ui_illus_list_free(s_labels.cm_obj_list_head);
    s_labels = IH_IMAGE{};
}

// release_record: frees what the composite record of an earlier run owns.
void release_record() {
    kx_huge_free_msg(s_info.blot_grid);
    kx_free(s_info.blot_hdr);
    kx_free(s_info.img_comments);
    s_info = ZO_INFO{};
    s_state = ZO_IMG_STATE{};
    s_held = HELD_RECORD{};
    free_labels();
    s_exists = false;
}

// hold: what the finish takes from the run's own record.
void hold(ZO_INFO* info) {
    s_held.held = true;
    s_held.analysis_mode = info->analysis_mode;
    s_held.selection_mode = info->selection_mode;
    s_held.elisa_algor = info->elisa_algor;
    zo_state_retrieve(info, &s_state);
}

// annotate: the labels made anew from the rows: a row's labels follow one
// another by their measured widths (in image pixels as the composite shows
// at full size), the first row's date stands against the image's right
// edge, and each is cut where the next one, or the image, begins. The
// annotation editor's image stays the one it was.
void annotate() {
    free_labels();
    IH_IMAGE* const editing = ui_illus_image;
    IH_IMAGE* const img = &s_labels;
    const int right = (s_grid.width > 0 ? s_grid.width : s_iImgWid) - LABEL_MARGIN;
    for (int r = 0; r < s_grid.hdr.num_rows; r++) {
        const COMPOSITE_ROW& row = s_grid.rows[r];
        const int y = row.start_row + 5;
        int limit = right;
        if (r == 0) {
            // the date takes at most half the row, so that its names keep room
            char date[16 + RAZERIR_TEXT64_SIZE];
            std::snprintf(date, sizeof date, "Date: %s", s_grid.date);
            const int x = s_grid.date[0]
                              ? ui_illus_das_label_right(img, date, LABEL_LENGTH, right, y,
                                                         (right - LABEL_X) / 2, 1, LABEL_COLOR)
                              : right;
            if (x < right)
                limit = x - LABEL_GAP;
            else
                SLOG("zo_elisa_compositefini", SLOG_WARNING,
                     "TROUBLE: datetime_label string empty");
        }
        if (!row.layout[0])
            SLOG("zo_elisa_compositefini", SLOG_WARNING, "TROUBLE: layout string empty");
        if (!row.patient[0])
            SLOG("zo_elisa_compositefini", SLOG_WARNING, "TROUBLE: patient string empty");
        const char* const texts[] = {row.layout, row.patient};
        const int32_t places[] = {LABEL_X, PATIENT_LABEL_X};
        ui_illus_das_label_row(img, texts, places, 2, LABEL_LENGTH, LABEL_X, y, limit, 1,
                               LABEL_COLOR);
    }
    ui_illus_image = editing;
}

// append: adds text to the comment, cut where the buffer ends.
void append(const char* text) {
    const size_t used = std::strlen(s_grid.comment);
    std::snprintf(s_grid.comment + used, sizeof s_grid.comment - used, "%s", text);
}

// cut_utf8: the length of at most max bytes of s that ends on a character
// boundary.
size_t cut_utf8(const char* s, size_t max) {
    size_t n = std::strlen(s);
    if (n <= max) return n;
    n = max;
    while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80)
        n--;
    return n;
}

// copy_cut: src into dst (size bytes), cut on a character boundary.
void copy_cut(char* dst, size_t size, const char* src) {
    const size_t n = cut_utf8(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// grid_cells: the composite's cells: the module's until the finish, the
// record's after it; null without a composite.
BLOT_CELL* grid_cells() {
    if (s_grid.cells) return s_grid.cells;
    return s_exists ? s_info.blot_grid : nullptr;
}

// copy_cells: strip cells into composite row n of cells, y moved to the
// row's band, with their results; the absent bit is cleared.
void copy_cells(BLOT_CELL* cells, const BLOT_HDR* h, const BLOT_CELL* src, int n) {
    const int count =
        h->num_cols < ELISA_COMPOSITE_INFO_COL ? h->num_cols : ELISA_COMPOSITE_INFO_COL;
    if (h->num_cols > count)
        SLOG("zo_elisa_compositeadd", SLOG_WARNING, "%d strip cells, %d kept", h->num_cols, count);
    const int dy = s_grid.rows[n].start_row;
    for (int c = 0; c < count; c++) {
        const BLOT_CELL& s = src[c];
        BLOT_CELL& d = cells[n * ELISA_COMPOSITE_COLS + c];
        d.uleft_x = s.uleft_x;
        d.uright_x = s.uright_x;
        d.lright_x = s.lright_x;
        d.lleft_x = s.lleft_x;
        d.uleft_y = s.uleft_y + dy;
        d.uright_y = s.uright_y + dy;
        d.lright_y = s.lright_y + dy;
        d.lleft_y = s.lleft_y + dy;
        d.back_dv = s.back_dv;
        d.ii = s.ii;
        d.conc = s.conc;
        std::memcpy(d.name, s.name, sizeof d.name - 1);
        d.name[sizeof d.name - 1] = '\0';
        std::memcpy(d.spare, s.spare, sizeof d.spare);
        d.flags = s.flags & ~(uint32_t)CELL_ABSENT;
    }
    // cells an earlier grid of the strip had beyond this one's are gone
    for (int c = count; c < ELISA_COMPOSITE_INFO_COL; c++) {
        BLOT_CELL& d = cells[n * ELISA_COMPOSITE_COLS + c];
        d = BLOT_CELL{};
        d.flags = CELL_NO_QUANT | CELL_ABSENT;
    }
}

} // namespace

int zo_elisa_compositeini(int images) {
    SLOG("zo_elisa_compositeini", SLOG_ENTRY, "%d images", images);
    // a run stopped before its finish left its grid here; a finished run
    // left it with its record
    kx_huge_free_msg(s_grid.cells);
    s_grid.cells = nullptr;
    release_record();
    s_grid.next_row = 0;
    s_written = -1;
    s_not_written.clear();
    s_grid.width = 0;
    s_grid.date[0] = '\0';
    s_grid.comment[0] = '\0';
    std::memset(s_grid.rows, 0, sizeof s_grid.rows);
    std::memset(&s_grid.hdr, 0, sizeof s_grid.hdr);
    if (images < 1 || images > ELISA_COMPOSITE_MAX_ROWS) {
        SLOG("zo_elisa_compositeini", SLOG_EXIT, "BIG TROUBLE: %d images, 0", images);
        return 0;
    }
    const int num_cells = images * ELISA_COMPOSITE_COLS;
    SLOG("zo_elisa_compositeini", SLOG_DETAIL1, "num_cells %d", num_cells);
    s_grid.cells = (BLOT_CELL*)kx_huge_alloc_msg((long long)num_cells * sizeof(BLOT_CELL));
    if (!s_grid.cells) {
        mh_alert(0, "%s", zo_msg(MSG_COMPOSITE_NO_MEMORY));
        SLOG("zo_elisa_compositeini", SLOG_EXIT, "s_pDasGrid NULL");
        return 0;
    }
    s_grid.hdr.num_rows = images;
    s_grid.hdr.num_cols = ELISA_COMPOSITE_COLS;
    s_grid.hdr.f |= BLOT_COMPOSITE;
    s_grid.hdr.sel_norm_idx = s_grid.hdr.norm_row_idx = s_grid.hdr.norm_col_idx = -1;
    for (int i = 0; i < num_cells; i++)
        s_grid.cells[i].flags |= CELL_NO_QUANT | CELL_ABSENT; // corners stay 0
    s_exists = true;
    SLOG("zo_elisa_compositeini", SLOG_EXIT, "OK");
    return 1;
}

namespace {

// label: the row's labels and comment lines, from the current assay.
void label(COMPOSITE_ROW& row, int n) {
    row.labelled = 1;
    char layout[256] = "", patient[256] = "", word[UI_LANG_TEXT_SIZE] = "";
    zo_elisa_layout_data(layout, sizeof layout, patient, sizeof patient);
    ui_lang_string(LANG_PATIENT, "Patient", word, sizeof word);
    char text[sizeof word + sizeof patient + 2];
    std::snprintf(text, sizeof text, "%s: %s", word, patient);
    copy_cut(row.layout, sizeof row.layout, layout);
    copy_cut(row.patient, sizeof row.patient, text);
    char line[64];
    std::snprintf(line, sizeof line, n + 1 < 10 ? "IMAGE0%d\n" : "IMAGE%2d\n", n + 1);
    append(line);
    std::snprintf(line, sizeof line, "LAY:%.*s\n", (int)cut_utf8(layout, ELISA_COMPOSITE_NAME),
                  layout);
    append(line);
    std::snprintf(line, sizeof line, "PAT:%.*s\n", (int)cut_utf8(patient, ELISA_COMPOSITE_NAME),
                  patient);
    append(line);
}

} // namespace

void zo_elisa_compositeadd(ZO_INFO* info, int n) {
    SLOG("zo_elisa_compositeadd", SLOG_ENTRY, "n %d", n);
    BLOT_CELL* cells = grid_cells();
    if (!info || !cells || n < 0 || n >= s_grid.hdr.num_rows) {
        SLOG("zo_elisa_compositeadd", SLOG_EXIT, "BIG TROUBLE: no composite or row %d of %d", n,
             s_grid.hdr.num_rows);
        return;
    }
    // the record of a strip the run adds is the run's own
    hold(info);
    const BLOT_HDR* h = info->blot_hdr;
    const BLOT_CELL* src = info->blot_grid;
    COMPOSITE_ROW& row = s_grid.rows[n];
    // The composite image holds each strip once, in the band its import
    // added, so the row takes the next band on its first add only (every
    // band ends below its top pad, so a row without one has end row 0). A
    // strip gridded again (drawn by hand, or automatically once a drawing
    // was cancelled, or tried again after a failure) keeps its band: moving
    // it would put this strip's cells and every later strip's on the image
    // of the strip below.
    if (row.end_row == 0) {
        const int height = info->img_info ? info->img_info->original_height : 0;
        if (info->img_info && info->img_info->original_width > s_grid.width)
            s_grid.width = info->img_info->original_width;
        row.start_row = s_grid.next_row;
        row.strip_row = row.start_row + ELISA_COMPOSITE_TOP_PAD;
        s_grid.next_row = row.strip_row + height;
        row.end_row = s_grid.next_row;
        s_grid.next_row += ELISA_COMPOSITE_BOTTOM_PAD;
        SLOG("zo_elisa_compositeadd", SLOG_DETAIL4, "[%2d] %3d %3d %3d", n, row.start_row,
             row.strip_row, row.end_row);
    }
    // every strip of the job is named in the composite and its reports,
    // the one without results too; a strip gridded again keeps its lines
    if (!row.labelled) label(row, n);
    if (!h || !src) {
        SLOG("zo_elisa_compositeadd", SLOG_EXIT, "BIG TROUBLE: hdr or grid NULL");
        return;
    }
    if (h->num_rows != 1) {
        SLOG("zo_elisa_compositeadd", SLOG_EXIT, "BIG TROUBLE: num_rows %d", h->num_rows);
        return;
    }
    if (row.loaded) SLOG("zo_elisa_compositeadd", SLOG_DETAIL4, "row %d gridded again", n);
    row.loaded = 1;
    row.not_analysed = ELISA_ANALYSED;
    // the strip was scored with this grid: its results go with its cells
    copy_cells(cells, h, src, n);
    BLOT_CELL* ic = zo_elisa_infoblot("compositeadd", cells, n, ELISA_COMPOSITE_COLS);
    if (!ic) {
        SLOG("zo_elisa_compositeadd", SLOG_EXIT, "BIG TROUBLE: info_blot  NULL");
        return;
    }
    ic->lleft_x = row.end_row;
    ic->lleft_y = row.end_row + ELISA_COMPOSITE_BOTTOM_PAD;
    ic->uleft_x = (s_iRackType == 2 || s_iRackType == 3) ? 2 : h->num_cols - 1;
    // the strip's own kit, so that a report of the composite marks each row
    // by its rule rather than by the kit of the run's last strip
    ic->uright_x = zo_elisa_racktype() + 1;
    ic->lright_x = ELISA_ANALYSED;
    SLOG("zo_elisa_compositeadd", SLOG_EXIT, "bottom compositeadd");
}

void zo_elisa_composite_not_analysed(int n, int why) {
    BLOT_CELL* cells = grid_cells();
    if (!cells || n < 0 || n >= s_grid.hdr.num_rows || s_grid.rows[n].loaded) {
        SLOG("zo_elisa_composite_not_analysed", SLOG_DETAIL4, "row %d kept", n);
        return;
    }
    SLOG("zo_elisa_composite_not_analysed", SLOG_DETAIL4, "row %d: %s", n,
         zo_elisa_not_analysed_text(why));
    s_grid.rows[n].not_analysed = why;
    BLOT_CELL* ic = zo_elisa_infoblot("not_analysed", cells, n, ELISA_COMPOSITE_COLS);
    if (ic) ic->lright_x = why;
}

int zo_elisa_composite_why(int n) {
    const COMPOSITE_ROW* row = zo_elisa_composite_row(n);
    return row ? row->not_analysed : ELISA_ANALYSED;
}

void zo_elisa_compositefini(const char* tag, ZO_INFO* info, ZO_INFO* composite,
                            ZO_IMG_STATE* state) {
    SLOG("zo_elisa_compositefini", SLOG_ENTRY, "%s, info %p, composite %p", tag ? tag : "",
         (void*)info, (void*)composite);
    const bool again = !s_grid.cells && s_exists && composite == &s_info && s_info.blot_grid;
    if (!s_grid.cells && !again) {
        SLOG("zo_elisa_compositefini", SLOG_EXIT, "no composite grid, nothing done");
        return;
    }
    if (!composite || !state || info == composite) {
        SLOG("zo_elisa_compositefini", SLOG_EXIT, "BIG TROUBLE: null or the same record");
        return;
    }
    if (info) hold(info);
    if (!s_held.held) SLOG("zo_elisa_compositefini", SLOG_WARNING, "no record of the run held");
    if (state != &s_state) *state = s_state;
    if (again) {
        // finished before: the record keeps its header and cells (a row added
        // since is in them) and takes the comment and labels anew
        char* text = (char*)kx_alloc_msg((long)std::strlen(s_grid.comment) + 1);
        if (text) {
            std::strcpy(text, s_grid.comment);
            kx_free(composite->img_comments);
            composite->img_comments = text;
        }
        annotate();
        SLOG("zo_elisa_compositefini", SLOG_EXIT, "finished again");
        return;
    }
    char* text = (char*)kx_alloc_msg((long)std::strlen(s_grid.comment) + 1);
    BLOT_HDR* hdr = (BLOT_HDR*)kx_alloc_msg(sizeof(BLOT_HDR));
    if (!text || !hdr) {
        // the grid stays the module's, so nothing is lost or freed twice
        kx_free(text);
        kx_free(hdr);
        SLOG("zo_elisa_compositefini", SLOG_EXIT, "BIG TROUBLE: no memory, not finished");
        return;
    }
    std::strcpy(text, s_grid.comment);
    *hdr = s_grid.hdr;
    composite->analysis_mode = s_held.analysis_mode;
    composite->selection_mode = s_held.selection_mode;
    composite->elisa_algor = s_held.elisa_algor;
    // the job's date goes with the composite as the run ends
    std::snprintf(s_grid.date, sizeof s_grid.date, "%s", g_cXMLDateTime);
    annotate();
    // blocks a composite would share with its source record belong to the
    // source: the composite only forgets them
    composite->img_int_info = nullptr;
    composite->img_info = nullptr;
    composite->img_background = nullptr;
    composite->img_cache = nullptr;
    composite->spot_hdr = nullptr;
    composite->spot_bin = nullptr;
    composite->find_spots_done = 0;
    composite->colony_hdr = nullptr;
    composite->colonies = nullptr;
    composite->num_colony_regions = 0;
    composite->blot_cstdp = nullptr;
    composite->band_hdr = nullptr;
    composite->lane_hdr = nullptr;
    composite->img_comments = text;
    composite->blot_hdr = hdr;
    composite->blot_grid = s_grid.cells;
    composite->define_grid_done = 1;
    s_grid.cells = nullptr; // the record owns them now
    SLOG("zo_elisa_compositefini", SLOG_EXIT, "done");
}

void zo_elisa_composite_set_written(int written, const char* file) {
    SLOG("zo_elisa_composite_set_written", SLOG_DETAIL1, "%d <%s>", written, file ? file : "");
    s_written = written;
    s_not_written = file && written != 1 ? file : "";
}

const char* zo_elisa_composite_not_written() {
    return s_not_written.c_str();
}

int zo_elisa_composite_written() {
    return s_written;
}

ZO_INFO* zo_elisa_composite_info() {
    return s_exists ? &s_info : nullptr;
}
IH_IMAGE* zo_elisa_composite_labels() {
    return s_exists ? &s_labels : nullptr;
}
ZO_IMG_STATE* zo_elisa_composite_state() {
    return s_exists ? &s_state : nullptr;
}

const BLOT_HDR* zo_elisa_composite_hdr() {
    return &s_grid.hdr;
}
BLOT_CELL* zo_elisa_composite_cells() {
    return s_grid.cells;
}
const COMPOSITE_ROW* zo_elisa_composite_row(int n) {
    return n >= 0 && n < s_grid.hdr.num_rows && grid_cells() ? &s_grid.rows[n] : nullptr;
}
const char* zo_elisa_composite_comment() {
    return s_grid.comment;
}
int zo_elisa_composite_next_row() {
    return s_grid.next_row;
}

void zo_elisa_slog_infoblots(const char* title, const ZO_INFO* info) {
    if (!info || !info->blot_hdr || !info->blot_grid) return;
    SLOG("zo_elisa_slog_infoblots", SLOG_DETAIL4, "%s", title ? title : "");
    for (int r = 0; r < info->blot_hdr->num_rows; r++) {
        const BLOT_CELL* ic =
            zo_elisa_infoblot("slog_infoblots", info->blot_grid, r, info->blot_hdr->num_cols);
        if (ic)
            SLOG("zo_elisa_slog_infoblots", SLOG_DETAIL4,
                 "[%2d] lleft_x %d, lleft_y %d, uleft_x %d", r, ic->lleft_x, ic->lleft_y,
                 ic->uleft_x);
    }
}
