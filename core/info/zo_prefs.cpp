// zo_prefs.cpp - the preferences file and its zebrafish XML copy.
//
// The XML copy, line by line (sections indented by 2 blanks, elements by
// 4, each element <tag type="word">value</tag>):
//
//   <preferences>
//     header:   program, application (string), date (date), time (time)
//     output:   OutputFolder (loc_repdir); DecimalsHaveComma "true" only
//               when iCSVDecPt is 1
//     camera:   ExposureTimeX1000, AutoExposure, ShortExposure, Resolution
//               and Scale (ini), ColorInput and Invert of the colony plan
//     region:   Diameter, DiameterInMM of the colony plan, DisplayAll
//               "false", then UseRegionOffset, RegionXOffset, RegionYOffset
//               for each "1, x, y" line of the offsets file when the colony
//               plan moves its plate by it
//     featureDetection: FW, MinW, MinS, MinV of the colony plan, the colony
//               filter set's too-close distance, the zebrafish and
//               destination-well ini entries and SpotThresh
//   </preferences>
//
// Lines end with "\n". The outside reader parses it as XML, so every value
// is escaped.

#include "core/info/zo_prefs.h"

#include "core/info/zo_init.h"
#include "core/info/zo_state.h"
#include "core/io_name.h"
#include "core/kx_date.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdmsc.h"
#include "imagefiles/io_wrmsc.h"
#include "platform/toolkit/ndcore.h"
#include "spots/col_auto.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The preferences file start-up read: the out-of-memory end writes there.
char s_prefs_path[KX_PATH_SIZE];

void write_remembered(ZO_INFO* info) {
    if (s_prefs_path[0]) zo_prep_prefs_and_write(s_prefs_path, info);
}

void save_failed() {
    mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_SAVE_FAILED));
}

// ---------------------------------------------------------------------------
// The XML writer's state: one copy is written at a time.

struct XmlWriter {
    IO_REPLACEMENT* file = nullptr;
    int failed = 0;         // a line could not be written
    std::string line;       // the line being built
    std::string section;    // the open section
    int section_spaces = 0; // iSectionSpaces
    int tag_spaces = 0;     // iTagSpaces
    std::string tag;        // the element being written
};
XmlWriter s_xml;

// escape: text with '&', '<' and '>' (and '"' when in_attribute) as
// character references.
std::string escape(const char* text, int in_attribute) {
    std::string out;
    for (const char* p = text ? text : ""; *p; p++) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (in_attribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default:
            out += *p;
        }
    }
    return out;
}

void put_line() {
    if (s_xml.file && s_xml.file->file) {
        long n = (long)s_xml.line.size();
        if (ndcore_file_write(s_xml.file->file, s_xml.line.data(), n) != n) s_xml.failed = 1;
    }
    s_xml.line.clear();
}

void element(const char* tag, const char* type, const std::string& value) {
    zo_xml_begin_element(tag);
    s_xml.line += escape(type, 1) + "\">" + value;
    zo_xml_end_element();
}

int ini_int(int code) {
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE];
    kx_get_inientry(code, &is_int, &value, text);
    return is_int ? value : (int)ndcore_str_to_int(text);
}

// offsets: the UseRegionOffset trios of the offsets file (ini TeskOffsets):
// one for each line "1, x, y"; lines of other kinds are skipped.
void offsets() {
    int is_int = 0, value = 0;
    char name[KX_INI_TEXT_SIZE];
    kx_get_inientry(INI_TESKOFFSETS, &is_int, &value, name);
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "using offset file <%s>", name);
    std::vector<ZO_PRF_OFFSET> found;
    if (!zo_prf_read_offsets(name, &found)) {
        SLOG("zo_prf_writexml", SLOG_DETAIL4, "Offsets file cannot be opened");
        return;
    }
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "file can be opened, %d offsets", (int)found.size());
    for (const ZO_PRF_OFFSET& o : found) {
        zo_xml_boolean("UseRegionOffset", 1);
        zo_xml_integer("RegionXOffset", o.x);
        zo_xml_integer("RegionYOffset", o.y);
    }
}

const char* color_input(int channel) {
    static const char* const names[4] = {"Gray", "Red", "Green", "Blue"};
    return channel >= 0 && channel < 4 ? names[channel] : "Gray";
}

} // namespace

// ---------------------------------------------------------------------------
// The offsets file

int zo_prf_offset_line(const char* line, int32_t* x, int32_t* y) {
    if (!line || !x || !y) return 0;
    // one grammar for the file: the colony plate's, image 1 only
    COL_OFFSETS one;
    col_offsets_clear(&one);
    int32_t dx = 0, dy = 0;
    if (col_offsets_parse_line(line, &one) != 1 || !col_offset_lookup(&one, 1, &dx, &dy)) return 0;
    *x = dx;
    *y = dy;
    return 1;
}

int zo_prf_read_offsets(const char* path, std::vector<ZO_PRF_OFFSET>* out) {
    if (out) out->clear();
    ND_FILE* f = path && *path ? FILE_New(path) : nullptr;
    if (!out || !f || !FILE_TryOpen(f, ND_READ, ND_LINES)) {
        ndcore_file_free(f);
        return 0;
    }
    char line[512];
    while (ndcore_file_read_line(f, line, sizeof line) >= 0) {
        ZO_PRF_OFFSET o{};
        if (!zo_prf_offset_line(line, &o.x, &o.y)) continue;
        SLOG("zo_prf_writexml", SLOG_DETAIL4, "<%s>", line);
        out->push_back(o);
    }
    ndcore_file_free(f);
    return 1;
}

// ---------------------------------------------------------------------------
// The XML writer

void zo_xml_begin_element(const char* tag) {
    s_xml.tag = escape(tag, 0);
    s_xml.line = std::string((size_t)s_xml.tag_spaces, ' ') + "<" + s_xml.tag + " type=\"";
}

void zo_xml_end_element() {
    s_xml.line += "</" + s_xml.tag + ">\n";
    put_line();
}

void zo_xml_boolean(const char* tag, int value) {
    element(tag, "boolean", value ? "true" : "false");
}

void zo_xml_integer(const char* tag, int value) {
    element(tag, "integer", std::to_string(value));
}

void zo_xml_string(const char* tag, const char* value) {
    std::string v = value ? value : "";
    // one pair of surrounding quotes is the outside program's to add
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    if (!v.empty() && v.back() == '"') v.pop_back();
    element(tag, "string", escape(v.c_str(), 0));
}

void zo_xml_date(const char* tag, const char* value) {
    element(tag, "date", escape(value, 0));
}

void zo_xml_time(const char* tag, const char* value) {
    element(tag, "time", escape(value, 0));
}

void zo_xml_opensection(const char* name, int section_spaces, int tag_spaces) {
    s_xml.section = escape(name, 0);
    s_xml.section_spaces = section_spaces < 0 ? 0 : section_spaces;
    s_xml.tag_spaces = tag_spaces < 0 ? 0 : tag_spaces;
    s_xml.line = std::string((size_t)s_xml.section_spaces, ' ') + "<" + s_xml.section + ">\n";
    put_line();
}

void zo_xml_closesection() {
    s_xml.line = std::string((size_t)s_xml.section_spaces, ' ') + "</" + s_xml.section + ">\n";
    put_line();
}

void zo_prf_xml_header() {
    s_xml.line = "<preferences>\n";
    put_line();
    zo_xml_opensection("header", 2, 4);
    zo_xml_string("program", "Tarvex Densoria");
    zo_xml_string("application", "Vizuvuzez Eziduva");
    zo_xml_date("date", kx_date());
    char time[KX_TIME_SIZE];
    zo_xml_time("time", kx_time(time));
    zo_xml_closesection();
}

void zo_xml_close_prefs() {
    s_xml.line = "</preferences>\n";
    put_line();
}

// ---------------------------------------------------------------------------
// The XML copy

int zo_prf_xml_path(const char* path, char* out, size_t size) {
    char dir[KX_PATH_SIZE], file[KX_PATH_SIZE], root[KX_PATH_SIZE], xml[KX_PATH_SIZE];
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!io_path_dir(path, dir, sizeof dir) || !io_path_file(path, file, sizeof file) ||
        !io_pathname_root(root, sizeof root, file) || !io_xml_name(xml, sizeof xml, root))
        return 0;
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "cWriteDir <%s>", dir);
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "cFileName <%s>", file);
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "cTempName <%s>", root);
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "cXMLName <%s>", xml);
    int n = std::snprintf(out, size, "%s%s", dir, xml);
    if (n < 0 || (size_t)n >= size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int zo_prf_writexml(const char* path, ZO_INFO* info) {
    SLOG("zo_prf_writexml", SLOG_ENTRY, "pFullPath <%s>", path ? path : "");
    char xml_path[KX_PATH_SIZE];
    if (!info || !path || !zo_prf_xml_path(path, xml_path, sizeof xml_path)) {
        SLOG("zo_prf_writexml", SLOG_EXIT, "no XML path, FALSE");
        return 0;
    }
    SLOG("zo_prf_writexml", SLOG_DETAIL4, "Full XML Path <%s>", xml_path);
    IO_REPLACEMENT file;
    if (!io_replacement_open(&file, xml_path, ND_TEXT)) {
        SLOG("zo_prf_writexml", SLOG_EXIT, "TryOpen XML failed, FALSE");
        return 0;
    }
    s_xml = XmlWriter{};
    s_xml.file = &file;
    const TESK_PLAN* plan = &info->tesk_plans[3];

    zo_prf_xml_header();

    zo_xml_opensection("output", 2, 4);
    zo_xml_string("OutputFolder", info->loc_repdir);
    if (info->iCSVDecPt == 1) zo_xml_boolean("DecimalsHaveComma", 1);
    zo_xml_closesection();

    zo_xml_opensection("camera", 2, 4);
    zo_xml_integer("ExposureTimeX1000", info->CAM_Exposure);
    zo_xml_boolean("AutoExposure", info->CAM_AutoExpo);
    zo_xml_boolean("ShortExposure", info->CAM_ShortExp);
    zo_xml_integer("Resolution", ini_int(INI_DEFAULTRESOLUTION));
    zo_xml_integer("Scale", ini_int(INI_DEFAULTSCALING));
    zo_xml_string("ColorInput", color_input(plan->color_choice));
    zo_xml_boolean("Invert", plan->Invert);
    zo_xml_closesection();

    zo_xml_opensection("region", 2, 4);
    zo_xml_integer("Diameter", (int)plan->iDefineSize);
    zo_xml_boolean("DiameterInMM", plan->bSizeInMM);
    zo_xml_boolean("DisplayAll", 0);
    if (plan->bUseOffset) offsets();
    zo_xml_closesection();

    zo_xml_opensection("featureDetection", 2, 4);
    zo_xml_integer("FilterWidth", plan->filter_width);
    zo_xml_integer("MinimumWidth", plan->min_width);
    zo_xml_integer("MinimumSize", plan->size);
    zo_xml_integer("MinimumValue", plan->intens);
    zo_xml_integer("ExcludeTooClose", info->filt_prefs[3].too_close);
    zo_xml_integer("ZebraMinimumLength", ini_int(INI_ZEBRAMINLENGTH));
    zo_xml_integer("ZebraMaximumLength", ini_int(INI_ZEBRAMAXLENGTH));
    zo_xml_integer("ZebraDarkerIsBlack", ini_int(INI_ZEBRABLACK));
    zo_xml_integer("DestWellZebraDarkerIsBlack", ini_int(INI_ZEBRADWBLACK));
    zo_xml_integer("DestWellFilterWidth", ini_int(INI_ZEBRADWFILTERWIDTH));
    zo_xml_integer("DestWellMinimumWidth", ini_int(INI_ZEBRADWMINIMUMWIDTH));
    zo_xml_integer("DestWellMinimumSize", ini_int(INI_ZEBRADWMINIMUMSIZE));
    zo_xml_integer("DestWellMinimumValue", ini_int(INI_ZEBRADWMINIMUMVALUE));
    int is_int = 0, thresh = 0;
    char text[KX_INI_TEXT_SIZE];
    // the threshold counts only when the installation sets it
    if (kx_get_inientry(INI_COLONYTHRESH, &is_int, &thresh, text) != 1) thresh = 1;
    zo_xml_integer("SpotThresh", thresh);
    zo_xml_closesection();

    zo_xml_close_prefs();

    int ok = !s_xml.failed && io_replacement_close(&file) && io_replacement_commit(&file);
    io_replacement_end(&file);
    s_xml = XmlWriter{};
    SLOG("zo_prf_writexml", SLOG_EXIT, "%s", ok ? "OK" : "write failed, FALSE");
    return ok;
}

// ---------------------------------------------------------------------------
// The preferences file

void zo_read_and_prep_prefs(const char* path, ZO_INFO* info) {
    SLOG("zo_read_and_prep_prefs", SLOG_ENTRY, "file_name <%s>", path ? path : "");
    if (path && std::strlen(path) < sizeof s_prefs_path) {
        std::memcpy(s_prefs_path, path, std::strlen(path) + 1);
        zo_set_prefs_writer(write_remembered);
    }
    ANALYSIS_ITEM** list = nullptr;
    if (!info || io_read_misc(path, &list) != 1) {
        SLOG("zo_read_and_prep_prefs", SLOG_EXIT, "no preferences read, defaults kept");
        return;
    }
    ANALYSIS_ITEM* item = list[0];
    // another misc file in the preferences' place holds no preferences
    if (item && item->analysis_type == AT_PRF_STATE && item->analysis_ptr)
        zo_prf_init(info, (ZO_PRF_STATE*)item->analysis_ptr);
    else
        SLOG("zo_read_and_prep_prefs", SLOG_WARNING, "block of type %d is no preferences",
             item ? item->analysis_type : 0);
    io_free_item_list(list, 1);
    SLOG("zo_read_and_prep_prefs", SLOG_EXIT, "done");
}

int zo_prep_prefs_and_write(const char* path, ZO_INFO* info) {
    SLOG("zo_prep_prefs_and_write", SLOG_ENTRY, "file_name <%s>", path ? path : "");
    ANALYSIS_ITEM** list = io_alloc_item_list(1);
    if (list) list[0] = io_alloc_item();
    ZO_PRF_STATE* prf =
        list && list[0] ? (ZO_PRF_STATE*)kx_alloc_msg(sizeof(ZO_PRF_STATE)) : nullptr;
    if (!prf) {
        io_free_item_list(list, 1);
        save_failed();
        SLOG("zo_prep_prefs_and_write", SLOG_EXIT, "alloc of ZO_PRF_STATE failed");
        return 0;
    }
    list[0]->analysis_type = AT_PRF_STATE;
    int written = 0;
    int r = zo_prf_retrieve(info, prf);
    SLOG("zo_prep_prefs_and_write", SLOG_DETAIL4, "zo_prf_retreive ret %d", r);
    if (!r) {
        kx_free(prf);
        save_failed();
    } else {
        if (g_bZebra) {
            int x = zo_prf_writexml(path, info);
            SLOG("zo_prep_prefs_and_write", SLOG_DETAIL4, "zo_prf_xml ret %d", x);
            if (!x) save_failed();
        }
        list[0]->analysis_ptr = prf;
        written = io_write_misc(path, list) == 0;
        if (!written) save_failed();
    }
    io_free_item_list(list, 1);
    SLOG("zo_prep_prefs_and_write", SLOG_EXIT, "written %d", written);
    return written;
}
