// ui_rep.cpp - the report window ("ui_rep_win") and the spreadsheet window
// ("ui_ssht_win"). Each window carries a files record (the report file, a
// second file of the report if any, and the image path) as its user word
// and deletes the report's files when it closes, whatever closed it: its
// buttons, its close box, or its owner going at Exit, which destroys it
// without a close. In strip mode the report windows are kept in
// REP_STRIP_SLOTS slots so that the strip workflow can close them together.
// The help window handed over by the last caller lives until the last
// window that may need it closes. GUI thread only.
//
// A window holds its report's files while it lives (the holds their
// writer took as it made them, io_temp_take_hold), so that the start-up
// sweep of the temporary folder (io_temp_sweep_left) can tell the files
// of a window that still shows them, in this process or another, from
// those a killed window left. Where the file system cannot hold a file the
// window works without the hold, and the sweep, which cannot hold the file
// either, leaves it alone.

#include "reports/ui/ui_rep.h"

#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_pick.h"
#include "core/io_temp.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/ui_msg.h"
#include "core/zo_panel.h"
#include "display/ui/ui_print.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/win/win_file.h"
#include "reports/zo_ssht_split.h"

#include <string>
#include <vector>

namespace {

enum { CHILD_PRINT = 0, CHILD_TEXT = 1, CHILD_CLOSE = 2, CHILD_SAVE = 3 };
enum { COPY_LIMIT = 32767 }; // bytes a copy puts on the clipboard at most

// REP_FILES: what a window owns, its user word.
struct REP_FILES {
    std::string report; // the report file, deleted on close
    std::string image;  // the image the report is about
    std::string also;   // a second file of the report, deleted with it ("": none)
    int report_hold = -1, also_hold = -1; // their holds (-1: none)
};

// owned: the files record of a new window, holding its files (the holds
// their writer had since it made them, handed over: never a moment unheld).
REP_FILES* owned(const char* report, const char* image, const char* also) {
    auto* rec = new REP_FILES{report, image ? image : "", also ? also : ""};
    rec->report_hold = io_temp_take_hold(report);
    if (!rec->also.empty()) rec->also_hold = io_temp_take_hold(also);
    return rec;
}

// SSHT_TABLE: a spreadsheet's cells, row-major, attached to its sheet.
struct SSHT_TABLE {
    long cols = 0, rows = 0;
    std::vector<std::string> cells; // cols x rows texts of at most SSHT_CELL_BYTES
};

int s_bElisaReports = 0;   // strip mode: windows kept in the slots
int s_bElisaComposite = 0; // a strip composite is shown: no Save As
int s_bPrintReport = 0;    // set by Print
ND_WIDGET s_slots[REP_STRIP_SLOTS] = {};
std::string s_rep_dir, s_ssht_dir; // where printing and saving start
ND_WIDGET s_rep_help = nullptr, s_ssht_help = nullptr;
long s_ssht_cols = 0; // the column count of the last table

// read_lines: the file's lines (line ends kept); false when it cannot be
// read.
bool read_lines(const char* path, std::vector<std::string>* lines) {
    ND_FILE* f = FILE_New(path);
    if (!f) return false;
    if (!FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        ndcore_file_free(f);
        return false;
    }
    std::string all;
    char buf[8192];
    long n;
    while ((n = ndcore_file_read(f, buf, sizeof buf)) > 0)
        all.append(buf, (size_t)n);
    ndcore_file_free(f);
    if (n < 0) return false;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        end = end == std::string::npos ? all.size() : end + 1;
        lines->push_back(all.substr(start, end - start));
        start = end;
    }
    return true;
}

// drop_report: a report file no window took is deleted, and its second
// file with it.
void drop_report(const char* path, const char* also) {
    for (const char* p : {path, also})
        if (p && *p && io_file_exists(p)) io_delete(p);
}

// file_name: the last part of a path.
std::string file_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void destroy_window(ND_WIDGET& w) {
    ND_WIDGET old = w;
    w = nullptr;
    if (old && ndvgm_window_is_alive(old)) ndvgm_window_destroy(old);
}

int slot_of(ND_WIDGET win) {
    for (int i = 0; i < REP_STRIP_SLOTS; i++)
        if (win && s_slots[i] == win) return i;
    return -1;
}

bool other_slot_held(ND_WIDGET win) {
    for (ND_WIDGET s : s_slots)
        if (s && s != win && ndvgm_window_is_alive(s)) return true;
    return false;
}

// free_files: a closing window's report files go, then its record.
void free_files(ND_WIDGET win) {
    auto* rec = static_cast<REP_FILES*>(ndvgm_get_user(win));
    if (!rec) return;
    ndvgm_set_user(win, nullptr);
    drop_report(rec->report.c_str(), rec->also.c_str());
    win_hold_release(rec->report_hold);
    win_hold_release(rec->also_hold);
    delete rec;
}

const REP_FILES* files_of(ND_WIDGET w) {
    return static_cast<const REP_FILES*>(ndvgm_get_user(ndvgm_window_of(w)));
}

// save_copy: asks for a text file and copies the window's report there.
// A copy that fails is told (ui_msg 243): the window, and with it the only
// copy of the report, stays open for another try.
void save_copy(ND_WIDGET w, const std::string& folder) {
    const REP_FILES* rec = files_of(w);
    if (!rec) return;
    char path[1024];
    if (!io_win32_singlefile(path, sizeof path, "Text File...", folder.c_str(), nullptr,
                             "Text Files (*.txt)", ".txt", 1, 0))
        return;
    if (io_fmgr_copy_file(rec->report.c_str(), path) != 0) {
        SLOG("save_copy", SLOG_WARNING, "copy to <%s> failed", path);
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
    }
}

void print_widget(ND_WIDGET widget, const std::string& folder) {
    ND_PRINT_SETTINGS settings;
    ndvgm_print_get_defaults(&settings);
    ui_print(widget, folder.c_str(), nullptr, &settings);
}

void set_title(ND_WIDGET win, const char* image_path, bool cut_tvx) {
    char own[256];
    ndvgm_window_get_title(win, own, sizeof own);
    std::string name = file_name(image_path ? image_path : "");
    if (cut_tvx) {
        size_t dot = name.find('.');
        if (dot != std::string::npos && ndcore_str_cmp_nocase(name.c_str() + dot, ".tvx") == 0)
            name.erase(dot);
    }
    std::string title = std::string(own) + " : " + name;
    ndvgm_window_set_title(win, title.c_str());
}

void label(ND_WIDGET win, int child, int text, const char* english) {
    char buf[UI_LANG_TEXT_SIZE];
    ndtkit_button_set_text(ndres_child(win, child), ui_lang_string(text, english, buf, sizeof buf));
}

bool is_copy_key() {
    return ndvgm_event_is_key(ndvgm_std_key(ND_STD_KEY_COPY), ND_STD_KEY_COPY) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Report window

int ui_rep_activate(ND_WIDGET parent, const char* report_file, const char* image_path,
                    const char* folder, ND_WIDGET help, const char* also) {
    SLOG("ui_rep_activate", SLOG_ENTRY, "rep_file <%s>", report_file ? report_file : "(null)");
    s_rep_dir = folder ? folder : "";
    if (help) s_rep_help = help;
    if (!report_file) {
        SLOG("ui_rep_activate", SLOG_EXIT, "rep_file NULL, FALSE");
        drop_report(nullptr, also);
        return 0;
    }
    std::vector<std::string> lines;
    if (!read_lines(report_file, &lines)) {
        SLOG("ui_rep_activate", SLOG_EXIT, "cannot read <%s>, FALSE", report_file);
        drop_report(report_file, also);
        return 0;
    }
    int slot = -1;
    if (s_bElisaReports) {
        for (int i = 0; i < REP_STRIP_SLOTS && slot < 0; i++)
            if (!s_slots[i] || !ndvgm_window_is_alive(s_slots[i])) slot = i;
        if (slot < 0) {
            SLOG("ui_rep_activate", SLOG_EXIT, "can't find empty window slot, FALSE");
            drop_report(report_file, also);
            return 0;
        }
    }
    ND_WIDGET win = ndvgm_load_window("ui_rep", "ui_rep_win");
    if (!win) {
        drop_report(report_file, also);
        return 0;
    }
    if (slot >= 0) s_slots[slot] = win;
    ndres_set_callback(win, S_rep_winNfy);
    ndres_set_callback(ndres_child(win, CHILD_PRINT), S_rep_PrintNfy);
    ndres_set_callback(ndres_child(win, CHILD_TEXT), S_rep_TextNfy);
    ndres_set_callback(ndres_child(win, CHILD_CLOSE), S_rep_CloseNfy);
    ndres_set_callback(ndres_child(win, CHILD_SAVE), S_rep_SaveNfy);
    if (parent) ndvgm_window_set_owner(win, parent);
    ndvgm_window_set_auto_dispose(win, 1);
    WIN_Init(win);
    ndvgm_window_set_flag(win, !s_bElisaReports);
    if (s_bElisaComposite)
        ndvgm_hide(ndres_child(win, CHILD_SAVE));
    else
        ndvgm_show(ndres_child(win, CHILD_SAVE));
    label(win, CHILD_PRINT, 7, "Print");
    label(win, CHILD_SAVE, 9, "Save As");
    label(win, CHILD_CLOSE, 10, "Close");
    zo_panel_place(win, 80, 60, 0);
    s_bPrintReport = 0;
    set_title(win, image_path, true);

    ndvgm_set_user(win, owned(report_file, image_path, also));
    ND_WIDGET text = ndres_child(win, CHILD_TEXT);
    ndtkit_text_clear(text);
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += '\n';
        ndtkit_text_append(text, line.c_str());
    }
    ndvgm_window_show(win);
    ndtkit_text_set_caret(text, 0);
    SLOG("ui_rep_activate", SLOG_EXIT, "slot %d", slot);
    return s_bPrintReport;
}

void ui_rep_set_elisa(int flag) {
    s_bElisaReports = flag != 0;
    for (ND_WIDGET& s : s_slots)
        s = nullptr;
}

void ui_rep_set_composite(int flag) {
    s_bElisaComposite = flag != 0;
}

void ui_rep_close_wins() {
    if (!s_bElisaReports) return;
    for (ND_WIDGET& s : s_slots)
        destroy_window(s);
}

void ui_rep_close_helpwin() {
    destroy_window(s_rep_help);
}

int ui_rep_window_count() {
    int n = 0;
    for (ND_WIDGET s : s_slots)
        n += s && ndvgm_window_is_alive(s);
    return n;
}

int S_rep_PrintNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) {
        print_widget(ndres_child(ndvgm_window_of(w), CHILD_TEXT), s_rep_dir);
        s_bPrintReport = 1;
    }
    return ndtkit_button_default(w, message);
}

int S_rep_SaveNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) save_copy(w, s_rep_dir);
    return ndtkit_button_default(w, message);
}

int S_rep_CloseNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) {
        ndtkit_button_default(w, message);
        ND_WIDGET win = ndvgm_window_of(w);
        destroy_window(win);
        return 0;
    }
    return ndtkit_button_default(w, message);
}

int S_rep_TextNfy(ND_WIDGET w, int message) {
    // the text can be copied, never changed
    if (message == NDMSG_TEXT_CHANGED && !is_copy_key()) return 0;
    return ndtkit_text_default(w, message);
}

int S_rep_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        ND_WIDGET win = w;
        destroy_window(win);
        return 0;
    }
    if (message == NDMSG_CLOSE) {
        free_files(w);
        int slot = slot_of(w);
        // the help window stays while another strip window may need it
        if (!(s_bElisaReports && other_slot_held(w))) destroy_window(s_rep_help);
        if (slot >= 0) s_slots[slot] = nullptr;
    }
    if (message == NDMSG_DESTROY) {
        // destroyed without a close (its owner went): its files go all the same
        free_files(w);
        if (int slot = slot_of(w); slot >= 0) s_slots[slot] = nullptr;
    }
    return ndvgm_window_default(w, message);
}

// ---------------------------------------------------------------------------
// Spreadsheet window

int ui_ssht_activate(ND_WIDGET parent, const char* report_file, const char* image_path,
                     const char* folder, ND_WIDGET help, const char* also) {
    SLOG("ui_ssht_activate", SLOG_ENTRY, "rep_file <%s>", report_file ? report_file : "(null)");
    s_ssht_dir = folder ? folder : "";
    if (help) s_ssht_help = help;
    if (!report_file || !image_path) {
        SLOG("ui_ssht_activate", SLOG_EXIT, "rep_file or image_path NULL");
        drop_report(report_file, also);
        return 0;
    }
    std::vector<std::string> lines;
    if (!read_lines(report_file, &lines)) {
        SLOG("ui_ssht_activate", SLOG_EXIT, "cannot read <%s>", report_file);
        drop_report(report_file, also);
        return 0;
    }
    // the columns are those of the last line
    std::vector<std::vector<std::string>> split;
    split.reserve(lines.size());
    for (const std::string& line : lines)
        split.push_back(zo_ssht_split_line(line));
    auto* table = new SSHT_TABLE;
    table->rows = (long)split.size();
    table->cols = split.empty() ? 0 : (long)split.back().size();
    table->cells.resize((size_t)(table->rows * table->cols));
    for (long r = 0; r < table->rows; r++)
        for (long c = 0; c < table->cols && c < (long)split[r].size(); c++)
            table->cells[(size_t)(r * table->cols + c)] = zo_ssht_cut_cell(split[r][c]);
    s_ssht_cols = table->cols;

    ND_WIDGET win = ndvgm_load_window("ui_ssht", "ui_ssht_win");
    if (!win) {
        delete table;
        drop_report(report_file, also);
        return 0;
    }
    ndres_set_callback(win, S_ssht_winNfy);
    ndres_set_callback(ndres_child(win, CHILD_PRINT), S_ssht_PrintNfy);
    ndres_set_callback(ndres_child(win, CHILD_TEXT), S_ssht_TableNfy);
    ndres_set_callback(ndres_child(win, CHILD_CLOSE), S_ssht_CloseNfy);
    ndres_set_callback(ndres_child(win, CHILD_SAVE), S_ssht_SaveNfy);
    if (parent) ndvgm_window_set_owner(win, parent);
    ndvgm_window_set_auto_dispose(win, 1);
    WIN_Init(win);
    zo_panel_place(win, 100, 100, 0);
    set_title(win, image_path, false);
    ndvgm_set_user(win, owned(report_file, image_path, also));
    ND_WIDGET sheet = ndres_child(win, CHILD_TEXT);
    ndvgm_set_user(sheet, table);
    ndtkit_sheet_set_size(sheet, table->cols, table->rows);
    // a printed table repeats its column titles on every page
    ndtkit_sheet_set_heading_rows(sheet, !lines.empty() && zo_ssht_title_line(lines[0]) ? 1 : 0);
    ndvgm_window_show(win);
    SLOG("ui_ssht_activate", SLOG_EXIT, "%ld x %ld", table->cols, table->rows);
    return 1;
}

void ui_ssht_copy(ND_WIDGET window) {
    ND_WIDGET sheet = ndres_child(ndvgm_window_of(window), CHILD_TEXT);
    const auto* table = static_cast<const SSHT_TABLE*>(ndvgm_get_user(sheet));
    long col, row, cols, rows;
    if (!table || !ndtkit_sheet_get_selection(sheet, &col, &row, &cols, &rows)) return;
    // a selection from a header covers the whole row or column
    if (col == 0) {
        col = 1;
        cols = table->cols;
    }
    if (row == 0) {
        row = 1;
        rows = table->rows;
    }
    std::string out;
    bool full = false;
    for (long r = row; r < row + rows && r <= table->rows && !full; r++) {
        std::string line;
        for (long c = col; c < col + cols && c <= table->cols; c++) {
            line += table->cells[(size_t)((r - 1) * table->cols + (c - 1))];
            line += '\t';
        }
        line += '\n';
        if (out.size() + line.size() > COPY_LIMIT) {
            // what fits of the last row, never half a character
            out += zo_ssht_cut_cell(line, COPY_LIMIT - out.size());
            full = true;
        } else {
            out += line;
        }
    }
    ndvgm_clipboard_put(out.c_str());
}

int S_ssht_TableNfy(ND_WIDGET w, int message) {
    auto* table = static_cast<SSHT_TABLE*>(ndvgm_get_user(w));
    switch (message) {
    case NDMSG_CELL_TEXT: {
        long col, row;
        ndtkit_sheet_get_request(w, &col, &row);
        char num[32];
        if (col == 0 || row == 0) {
            snprintf(num, sizeof num, "%ld", col == 0 ? row : col);
            ndtkit_sheet_set_answer(w, num);
        } else if (table && col <= table->cols && row <= table->rows) {
            ndtkit_sheet_set_answer(
                w, table->cells[(size_t)((row - 1) * table->cols + (col - 1))].c_str());
        } else {
            ndtkit_sheet_set_answer(w, "");
        }
        return 0;
    }
    case NDMSG_KEY:
        if (is_copy_key()) ui_ssht_copy(w);
        break;
    case NDMSG_DESTROY:
        ndvgm_set_user(w, nullptr);
        delete table;
        break;
    default:
        break;
    }
    return ndtkit_sheet_default(w, message);
}

int S_ssht_PrintNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE)
        print_widget(ndres_child(ndvgm_window_of(w), CHILD_TEXT), s_ssht_dir);
    return ndtkit_button_default(w, message);
}

int S_ssht_SaveNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) save_copy(w, s_ssht_dir);
    return ndtkit_button_default(w, message);
}

int S_ssht_CloseNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_ACTIVATE) {
        ndtkit_button_default(w, message);
        ND_WIDGET win = ndvgm_window_of(w);
        destroy_window(win);
        return 0;
    }
    return ndtkit_button_default(w, message);
}

int S_ssht_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) {
        ND_WIDGET win = w;
        destroy_window(win);
        return 0;
    }
    if (message == NDMSG_CLOSE) {
        free_files(w);
        destroy_window(s_ssht_help);
    }
    if (message == NDMSG_DESTROY) free_files(w); // its owner went
    return ndvgm_window_default(w, message);
}
