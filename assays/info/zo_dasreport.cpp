// zo_dasreport.cpp - the strip report and the DAS result XML (see
// zo_dasreport.h).
//
// The XML is one line in the job's own GROUP/PARAM dialect, numbers as
// "%d". Texts from the job are escaped ("&", "<", ">" and in attributes
// also '"'): libxml2 unescaped them when the job was read, and a patient
// named "Müller & <Söhne>" written back raw would make a document the host
// cannot parse. Ordinary texts come out byte for byte.
//
// The host watches the output folder and files whatever appears there, so
// the document is written into a temporary file of the same folder (whose
// name does not end in ".xml"), every write and the close checked, and
// renamed onto its path only when whole. A failure leaves whatever was at
// the path as it was.
//
// Composite row i is the strip of assay i of the job, in job order; a row
// at or past the grid's row count (a run stopped early) is never read.
// Each composite row is marked by the rule of its own strip's kit, which
// its info cell records; a composite that did not record it, and a single
// strip, go by the current layout's kit.
// Numbers of the text table are written in the C locale. GUI thread only.

#include "assays/info/zo_dasreport.h"

#include "assays/bl_coord.h"
#include "assays/bl_quant.h"
#include "assays/info/zo_elisa_cutoff.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_metrics.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/kx_date.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "imagefiles/io_head.h"
#include "platform/toolkit/ndcore.h"
#include "reports/zo_rfmt.h"

#include <cstdio>
#include <cstring>
#include <string>

int32_t g_bMustSaveCompositeReport = 0;

namespace {

constexpr const char* kVersion = "3.4.1";
constexpr int kIniReportTitle = 67;
constexpr int kLangAssay = 17;
constexpr int kLangPatient = 33;

int s_bFailed = 0; // a write of the running report failed
// the file the last report could not write ("" when none)
std::string s_not_written;

// failed_in: a write into file failed; the first such file is kept.
void failed_in(ND_FILE* file) {
    if (!s_bFailed) SLOG("zo_dasreport", SLOG_ERROR, "write failed");
    s_bFailed = 1;
    if (s_not_written.empty() && file) s_not_written = ndcore_file_path(file);
}

// put: writes text whole into file; a short or failed write is kept.
void put(ND_FILE* file, const std::string& text) {
    if (!file || text.empty()) return;
    if (ndcore_file_write(file, text.data(), (long)text.size()) != (long)text.size())
        failed_in(file);
}

std::string attr(const char* text) {
    std::string s = zo_xml_escape(text ? text : ""), out;
    out.reserve(s.size());
    for (char ch : s)
        if (ch == '"')
            out += "&quot;";
        else
            out += ch;
    return out;
}

std::string content(const char* text) {
    return zo_xml_escape(text ? text : "");
}

void param_long(ND_FILE* xml, const char* id, int value) {
    put(xml, std::string("<PARAM ID=\"") + id + "\" TYPE=\"Long\">" + std::to_string(value) +
                 "</PARAM>");
}

void param_string(ND_FILE* xml, const char* id, const char* value) {
    put(xml,
        std::string("<PARAM ID=\"") + id + "\" TYPE=\"String\">" + content(value) + "</PARAM>");
}

// copy_label: text up to a line feed or its end, cut to the label buffer
// on a character boundary.
void copy_label(char* out, const char* text) {
    size_t n = 0;
    while (text[n] && text[n] != '\n')
        n++;
    if (n > DASREPORT_LABEL_SIZE - 1) {
        // back to the start of a character; bytes that are no UTF-8 are cut hard
        const size_t limit = DASREPORT_LABEL_SIZE - 1;
        n = limit;
        while (n > limit - 3 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
        if (((unsigned char)text[n] & 0xC0) == 0x80) n = limit;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

std::string lang(int n, const char* fallback) {
    char buf[UI_LANG_TEXT_SIZE];
    return ui_lang_string(n, fallback, buf, sizeof buf);
}

// cell_line: the text table's line of cell c; first is the row's column-0
// cell (the reference of the AlphaDia mark).
std::string cell_line(const BLOT_CELL& cell, const BLOT_CELL& first, int c, int rack, int composite,
                      const ZO_INFO* info) {
    char name[64], buf[160];
    zo_elisa_cell_name(name, sizeof name, c, cell.name, composite);
    std::snprintf(buf, sizeof buf, "%-20.20s ", name);
    std::string line = buf;
    if (cell.flags & CELL_MISSING) {
        std::snprintf(buf, sizeof buf, "%7s %7s  %5s  %3s", "-1", "-1", "  0", "Neg");
        return line + buf + "\n";
    }
    const double od = ih_lookup_val(info->img_int_info, (uint32_t)cell.back_dv);
    char score[16];
    std::snprintf(score, sizeof score, "%3d", (int)((cell.flags & CELL_SCORE) >> CELL_SCORE_SHIFT));
    const int result = (int)((cell.flags & CELL_RESULT) >> CELL_RESULT_SHIFT);
    const char* sign = result == 0 ? "Neg" : result == 1 ? "Dud" : "Pos";
    const bool mark = elisa_is_apd(rack) && c != 0 && first.ii < cell.ii;
    std::snprintf(buf, sizeof buf, "%7s %7s  %5s  %3s  %s", zo_fixed(3, cell.ii).c_str(),
                  zo_fixed(3, od).c_str(), score, sign, mark ? "**" : "  ");
    return line + buf + "\n";
}

// write_row: the lines of row r of the grid; a strip without results
// (why, ELISA_NOT_ANALYSED) says so under its patient, and has no cell lines.
void write_row(ND_FILE* text, const ZO_INFO* info, int r, int rack, int composite,
               const char* layout, const char* patient, int why) {
    const BLOT_HDR* h = info->blot_hdr;
    const BLOT_CELL* row = info->blot_grid + (size_t)r * (size_t)h->num_cols;
    std::string out = "\n";
    out += lang(kLangAssay, "Assay") + ":           " + layout + "\n";
    out += lang(kLangPatient, "Patient") + ":         " + patient + "\n";
    if (why != ELISA_ANALYSED)
        out += std::string("not analysed: ") + zo_elisa_not_analysed_text(why) + "\n";
    out += "        Name            Vol    Back   Score  +/-\n";
    out += "====================  ======  ======  =====  ===\n";
    for (int c = 0; c < h->num_cols; c++)
        if (!(row[c].flags & CELL_ABSENT))
            out += cell_line(row[c], row[0], c, rack, composite, info);
    put(text, out);
}

// open_write: a new file object opened for writing text, or null.
ND_FILE* open_write(const char* path) {
    ND_FILE* f = FILE_New(path);
    if (f && !FILE_TryOpen(f, ND_WRITE, ND_TEXT)) {
        ndcore_file_free(f);
        return nullptr;
    }
    return f;
}

// close_file: closes and frees; a failed close counts as a failed write.
void close_file(ND_FILE*& f) {
    if (f && ndcore_file_close(f) != 0) failed_in(f);
    ndcore_file_free(f);
    f = nullptr;
}

char* alloc_name(const char* text) {
    char* block = static_cast<char*>(kx_alloc_msg(DASREPORT_NAME_SIZE));
    if (block) std::snprintf(block, DASREPORT_NAME_SIZE, "%s", text);
    return block;
}

} // namespace

int zo_dasreport_failed() {
    return s_bFailed;
}

const char* zo_dasreport_not_written() {
    return s_not_written.c_str();
}

void zo_write_param(const RAZERIR_PARAM* param, ND_FILE* xml, int id) {
    if (!param) return;
    const char* type = id == RZ_NAME ? "String[32]" : param->cTypeName;
    std::string s = std::string("<PARAM ID=\"") + attr(param->cIDName) + "\" TYPE=\"" + attr(type) +
                    "\" FILTER=\"" + attr(param->cFilter) + "\"";
    if (param->cContent[0]) {
        s += '>';
        s += content(param->cContent);
        s += "</PARAM>";
    } else {
        s += "/>";
    }
    put(xml, s);
}

void zo_dasreport_sessioninfo(ND_FILE* xml) {
    const SESSION_INFO* s = zo_XML_session();
    if (!s) return;
    put(xml, std::string("<GROUP ID=\"SessionInfo\" FILTER=\"") + attr(s->cFilter) + "\">");
    for (const RAZERIR_PARAM& p : s->params)
        zo_write_param(&p, xml, p.id);
    put(xml, "</GROUP>");
}

void zo_write_patientcard(ND_FILE* xml, const PATIENT_CARD* patient) {
    if (!patient) return;
    for (const RAZERIR_PARAM& p : patient->card)
        zo_write_param(&p, xml, p.id);
}

int zo_dasreport_patientheader(ND_FILE* xml, int patient) {
    const PATIENT_CARD* p = zo_XML_patient(patient);
    if (!p) {
        SLOG("zo_dasreport_patientheader", SLOG_WARNING, "Bad Patient# %d, FALSE", patient);
        return 0;
    }
    put(xml, std::string("<GROUP ID=\"") + attr(p->cPatientID) + "\" TYPE=\"Patient\">");
    if (p->cSourcePosition[0]) param_string(xml, "SourcePosition", p->cSourcePosition);
    if (p->bHavePatientCard) {
        put(xml, "<GROUP ID=\"PatientCard\">");
        zo_write_patientcard(xml, p);
        put(xml, "</GROUP>");
    } else {
        put(xml, "<GROUP ID=\"PatientCard\"> </GROUP>");
    }
    return 1;
}

int zo_dasreport_assayheader(ND_FILE* xml, int assay, int strip_length) {
    const ELISA_ASSAY* a = zo_XML_assay(assay);
    if (!a) {
        SLOG("zo_dasreport_assayheader", SLOG_ERROR, "BIG TROUBLE: CurrAssay NULL, -1");
        return -1;
    }
    const int layout = zo_elisa_matchlayout(a->cID, 0);
    if (layout < 0) {
        SLOG("zo_dasreport_assayheader", SLOG_ERROR, "BIG TROUBLE: iParentAssay -1, -1 <%s>",
             a->cID);
        return -1;
    }
    put(xml, std::string("<GROUP ID=\"") + attr(a->cAssay) + "\" TYPE=\"Assay\">" +
                 "<GROUP ID=\"1\" TYPE=\"Results\"><GROUP>");
    param_long(xml, "Position", a->iPosition);
    param_long(xml, "StripLength", strip_length);
    param_string(xml, "ImgBlotStripPath", a->cImgBlotStripPath);
    param_string(xml, "Remarks", a->cRemarks);
    return layout;
}

void zo_dasreport_blot(ND_FILE* xml, BLOT_CELL* cell, int assay, int layout, int c) {
    if (!cell) return;
    const bool missing = (cell->flags & CELL_MISSING) != 0;
    put(xml, "<GROUP ID=\"" + std::to_string(c + 1) + "\" TYPE=\"Blot\" STATE=\"" +
                 (missing ? "LayoutError" : "Ok") + "\">");
    param_long(xml, "Axis", missing ? -1 : (cell->lright_x + cell->lleft_x) / 2);
    char type[LAY_NAME] = "Unknown", name[LAY_NAME] = "Unknown";
    if (zo_XML_assay(assay)) zo_type_and_name(layout, c, type, sizeof type, name, sizeof name);
    param_string(xml, "Type", type);
    param_string(xml, "Name", name);
    param_long(xml, "Intensity", missing ? -1 : (int)(cell->ii * 100 + 0.5));
    // a cell outside the strip is reported, here and afterwards, as 0 and negative
    if (missing) cell->flags &= ~(CELL_RESULT | CELL_SCORE);
    param_long(xml, "Score", (int)((cell->flags & CELL_SCORE) >> CELL_SCORE_SHIFT));
    const int result = (int)((cell->flags & CELL_RESULT) >> CELL_RESULT_SHIFT);
    param_string(xml, "Result", result == 0 ? "Negative" : result == 1 ? "Dudoso" : "Positive");
    put(xml, "</GROUP>");
}

void zo_dasreport_closegroup(ND_FILE* xml, const char* tag) {
    SLOG("zo_dasreport_closegroup", SLOG_DETAIL0, "%s", tag ? tag : "");
    put(xml, "</GROUP>");
}

void zo_dasreport_patients(ND_FILE* xml, ZO_INFO* info) {
    const BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    BLOT_CELL* cells = info ? info->blot_grid : nullptr;
    const int width = info && info->img_info ? info->img_info->width : 0;
    const int assays = zo_XML_assays();
    int i = 0;
    for (int j = 0; j < zo_XML_patients() && i < assays; j++) {
        char id[RAZERIR_PATIENT_ID_SIZE];
        const int n = zo_XML_patient_assays(j, id, sizeof id);
        if (!zo_dasreport_patientheader(xml, j)) {
            SLOG("zo_dasreport_patients", SLOG_ERROR, "BIG TROUBLE: can't output Patient Header");
            continue;
        }
        for (int k = 0; k < n && i < assays; k++, i++) {
            const int layout = zo_dasreport_assayheader(xml, i, width);
            if (layout < 0) continue; // no opening: the assay is left out whole
            if (h && cells && i < h->num_rows)
                for (int c = 0; c < h->num_cols; c++) {
                    BLOT_CELL* cell = &cells[(size_t)i * (size_t)h->num_cols + (size_t)c];
                    if (!(cell->flags & CELL_ABSENT)) zo_dasreport_blot(xml, cell, i, layout, c);
                }
            zo_dasreport_closegroup(xml, "inner");
            zo_dasreport_closegroup(xml, "Results");
            zo_dasreport_closegroup(xml, "Assay");
        }
        zo_dasreport_closegroup(xml, "Patient");
    }
    g_bMustSaveCompositeReport = 0;
}

void zo_dasreport_reportheader(ND_FILE* text, ND_FILE* xml) {
    int is_int = 0, value = 0;
    char title[KX_INI_TEXT_SIZE];
    kx_get_inientry(kIniReportTitle, &is_int, &value, title);
    char time[KX_TIME_SIZE];
    put(text, std::string("\n") + title + "\nDAS Elisa Blot Report\nDate:            " + kx_date() +
                  ", " + kx_time(time) + "\n");
    if (!xml) return;
    put(xml, std::string("<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\">") +
                 "<GROUP ID=\"SoftwareInfo\">" +
                 "<PARAM ID=\"Name\" TYPE=\"String\">Densoria</PARAM>" +
                 "<PARAM ID=\"Version\" TYPE=\"String\">" + kVersion + "</PARAM></GROUP>");
    zo_dasreport_sessioninfo(xml);
    char instrument[RAZERIR_TEXT64_SIZE];
    zo_razerir_instrument_id(instrument, sizeof instrument);
    put(xml, std::string("<GROUP ID=\"") + attr(instrument) + "\" TYPE=\"Instrument\">");
}

void zo_report_layout_data(int row, const char* comment, char* layout, char* patient) {
    std::snprintf(layout, DASREPORT_LABEL_SIZE, "Unknown Layout");
    std::snprintf(patient, DASREPORT_LABEL_SIZE, "Unknown Patient");
    if (!comment || row < 0) return;
    char tag[24];
    if (row + 1 < 10)
        std::snprintf(tag, sizeof tag, "IMAGE0%d", row + 1);
    else
        std::snprintf(tag, sizeof tag, "IMAGE%2d", row + 1);
    const char* from = std::strstr(comment, tag);
    if (!from) return;
    const char* lay = std::strstr(from, "LAY:");
    if (!lay) return;
    copy_label(layout, lay + 4);
    const char* pat = std::strstr(from, "PAT:");
    if (pat) copy_label(patient, pat + 4);
}

int zo_report_elisa(const char* path, char** text_name, char** xml_name, ZO_INFO* info,
                    int xml_flag, int batch) {
    SLOG("zo_report_elisa", SLOG_ENTRY, "<%s>, xml %d, batch %d", path ? path : "", xml_flag,
         batch);
    *text_name = nullptr;
    *xml_name = nullptr;
    s_bFailed = 0;
    s_not_written.clear();
    if (!info || !info->blot_hdr || !info->blot_grid || !info->img_info) {
        SLOG("zo_report_elisa", SLOG_EXIT, "no strip grid, -1");
        return -1;
    }
    const int rack = zo_elisa_racktype();
    const int composite = (info->img_info->flags & IMG_COMPOSITE) != 0;
    zo_rep_format()->s_bStripReport = 1;

    ND_FILE* text = nullptr;
    ND_FILE* xml = nullptr;
    char xml_path[DASREPORT_NAME_SIZE] = "", xml_temp[DASREPORT_NAME_SIZE] = "";
    bool own_xml_path = false; // a temporary XML name made here
    // fail: both files closed and deleted, the names taken back; the XML
    // path keeps what it held
    auto fail = [&](const char* why) {
        SLOG("zo_report_elisa", SLOG_EXIT, "%s, -1", why);
        close_file(text);
        close_file(xml);
        // the XML is named by the path it was to reach, not its temporary name
        if (xml_temp[0] && s_not_written == xml_temp) s_not_written = xml_path;
        // (each with its hold)
        auto remove = [](const char* f) {
            ndcore_file_delete(f);
            io_temp_let_go(f);
        };
        if (*text_name) remove(*text_name);
        if (xml_temp[0]) remove(xml_temp);
        if (own_xml_path) remove(xml_path);
        kx_free(*text_name);
        kx_free(*xml_name);
        *text_name = *xml_name = nullptr;
        return -1;
    };

    text = zo_rep_open_temp(text_name, "Text/CSV");
    if (!text) {
        if (*text_name) s_not_written = *text_name;
        return fail("TryOpen Text/CSV failed");
    }
    if (xml_flag) {
        if (batch)
            zo_razerir_xmlpath(xml_path, sizeof xml_path);
        else if (io_temp_xml_name(xml_path, sizeof xml_path))
            own_xml_path = true;
        else
            xml_path[0] = '\0';
        if (!xml_path[0]) return fail("no XML name");
        *xml_name = alloc_name(xml_path);
        if (!*xml_name) return fail("no memory for the XML name");
        if (!io_temp_name_beside(xml_temp, sizeof xml_temp, xml_path)) {
            xml_temp[0] = '\0';
            s_not_written = xml_path;
            return fail("no temporary name beside the XML");
        }
        xml = open_write(xml_temp);
        if (!xml) {
            s_not_written = xml_path;
            return fail("TryOpen XML failed");
        }
    }

    BLOT_HDR* h = info->blot_hdr;
    if (!composite) {
        // a single strip is quantified and scored again before it is reported
        if (bl_quant_blots(path, h, info->blot_grid, info->img_int_info, info->img_info, 1) < 0)
            return fail("bl_quant_blots failed");
        if (!zo_elisa_metrics(rack, zo_elisa_cutoff(info, rack), h, info->blot_grid))
            return fail("zo_elisa_metrics failed");
    }
    zo_dasreport_reportheader(text, xml);
    if (composite && xml) zo_dasreport_patients(xml, info);
    for (int r = 0; r < h->num_rows; r++) {
        char layout[DASREPORT_LABEL_SIZE], patient[DASREPORT_LABEL_SIZE];
        if (composite) {
            zo_report_layout_data(r, info->img_comments, layout, patient);
        } else {
            char l[RAZERIR_ID_SIZE], p[RAZERIR_ID_SIZE];
            zo_elisa_layout_data(l, sizeof l, p, sizeof p);
            copy_label(layout, l);
            copy_label(patient, p);
        }
        int row_rack = rack, why = ELISA_ANALYSED;
        if (composite) {
            const BLOT_CELL* ic =
                zo_elisa_infoblot("zo_report_elisa", info->blot_grid, r, info->blot_hdr->num_cols);
            const int kit = zo_elisa_infoblot_algor(ic);
            if (kit >= 0) row_rack = kit;
            why = zo_elisa_infoblot_not_analysed(ic);
        }
        write_row(text, info, r, row_rack, composite, layout, patient, why);
    }
    if (xml) {
        zo_dasreport_closegroup(xml, "Instrument");
        zo_dasreport_closegroup(xml, "RazeRir");
    }
    close_file(text);
    close_file(xml);
    if (s_bFailed) return fail("a write failed");
    if (xml_temp[0] && ndcore_file_move(xml_temp, xml_path) != 0) {
        s_not_written = xml_path;
        return fail("the XML could not be renamed onto its path");
    }
    io_temp_let_go(xml_temp);
    xml_temp[0] = '\0';
    SLOG("zo_report_elisa", SLOG_EXIT, "0");
    return 0;
}
