// zo_razerir.cpp - the run of a RazeRir job around its parse: the output
// folders named in the ini file, the job's img folder (where the strip
// images lie), the run name and output paths, the check that the strip
// images were made when the job says, the cut of the run to TeskImages,
// and the strip bookkeeping while the run steps through its strips.
//
// Paths from the ini file and from the job come from the host's Windows
// world: every one is split at '\' or '/' into parts, each part trimmed of
// blanks and double quotes, and joined again with '/' (an absolute path
// keeps its leading '/'); a file name is the text after the last
// separator of either kind.

#include "assays/zo_razerir.h"

#include "acquisition/p11_dev.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "core/io_file.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_time.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Keeps the state of one RazeRir job in file-scope variables: its folders, run name, output paths,
// execution time and current strip. zo_razerir_set_job fills the folder, the run name and the
// paths, zo_execution_time supplies the time that zo_elisa_check_filedates measures the strip
// images against, and zo_razerir_imagepath then makes one strip current and looks up its layout.
// The assay records are reached through zo_XML_assay, and the load bookkeeping is written into
// them. A caller can set the whole state aside with zo_razerir_keep and later restore or discard
// it.
int s_iElisaDots = 0;

namespace {

char s_cRazeRirFolder[RAZERIR_PATH_SIZE] = "";
// Larger than the other paths because "/img/" is appended to the job folder: at most
// RAZERIR_PATH_SIZE - 1 characters, five more and the terminator need RAZERIR_PATH_SIZE + 5 bytes.
char s_cImgRoot[RAZERIR_PATH_SIZE + 7] = "";
char s_cRunName[RAZERIR_PATH_SIZE] = "";
char s_cTvxPath[RAZERIR_PATH_SIZE] = "";
char s_cTxtPath[RAZERIR_PATH_SIZE] = "";
char s_cXmlPath[RAZERIR_PATH_SIZE] = "";
// the output path of the last job refused for its length
std::string s_too_long;
// Minutes on the scale of zo_minutes. 0 is also a real time there, 1 January 2015 00:00, so
// s_bExecutionTime and not this value tells whether a time was read.
int32_t s_lExecutionTime = 0;
int s_bExecutionTime = 0; // the job's Execution text was read
// Points into the assay records and owns nothing; null from zo_razerir_set_job or zo_razerir_reset
// until zo_razerir_imagepath selects a strip.
ELISA_ASSAY* s_pCurrAssay = nullptr;
int s_bLayoutFound = 0;

// A null text counts as empty, and a null out or a size of 0 makes the call do nothing, so the
// functions below can hand on optional buffers unchecked. Text that is too long is cut and still
// terminated.
void copy(char* out, size_t size, const char* text) {
    if (out && size) ndcore_strlcpy(out, text ? text : "", size);
}

// parts: text split at '\' or '/', each part trimmed of blanks and double
// quotes; empty parts dropped but a leading one, which marks an absolute
// path.
std::vector<std::string> parts(const char* text) {
    std::vector<std::string> out;
    const std::string t = text ? text : "";
    // Blanks and quotes are skipped before looking for the leading separator, so a quoted absolute
    // path is recognised too. The marker has to be pushed here because the loop below drops empty
    // parts.
    const size_t first = t.find_first_not_of(" \t\"");
    if (first != std::string::npos && (t[first] == '/' || t[first] == '\\')) out.push_back("");
    size_t start = 0;
    for (size_t i = 0; i <= t.size(); i++) {
        // The loop runs one step past the last character; that step acts as a closing separator,
        // so the last part is stored as well.
        if (i < t.size() && t[i] != '\\' && t[i] != '/') continue;
        std::vector<char> buf(t.begin() + (long)start, t.begin() + (long)i);
        buf.push_back(0);
        // Blanks are trimmed twice: the first pass uncovers quotes that have blanks outside them,
        // the last removes blanks that stood inside the quotes.
        p11TrimWhiteSpace(buf.data());
        p11TrimQuotes(buf.data());
        p11TrimWhiteSpace(buf.data());
        if (buf[0]) out.push_back(buf.data());
        start = i + 1;
    }
    return out;
}

// drive: a Windows drive part ("D:"), which is never made.
bool drive(const std::string& p) {
    return p.size() == 2 && p[1] == ':';
}

// found, which may be null, is set to 1 only when the lookup returns 1; it lets a caller tell an
// entry of 0 from one that was not found.
int ini_int(int code, int* found) {
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE];
    const int r = kx_get_inientry(code, &is_int, &value, text);
    if (found) *found = r == 1;
    return value;
}

// the strip image of an assay: the img folder and its file name
std::string strip_image(const ELISA_ASSAY* a) {
    // Only the file name of the host's path is used: "D:\Host\s01.jpg" with the img root "D:/img/"
    // gives "D:/img/s01.jpg". Without a file name the result is empty rather than the bare folder,
    // and zo_elisa_check_filedates takes that as a missing image.
    char name[RAZERIR_PATH_SIZE];
    zo_razerir_file_name(a->cImgBlotStripPath, name, sizeof name);
    return name[0] ? std::string(s_cImgRoot) + name : std::string();
}

// Common guard of the zo_elisa_dasalready functions. The range tested is the record limit, not the
// number of assays in the job, so an index within the limit can still have no record; both cases
// are logged under the caller's name and give null.
ELISA_ASSAY* bookkept(const char* caller, int n) {
    if (n < 0 || n >= RAZERIR_MAX_ASSAYS) {
        SLOG(caller, SLOG_WARNING, "strip %d: need to start over?", n);
        return nullptr;
    }
    ELISA_ASSAY* a = zo_XML_assay(n);
    if (!a) SLOG(caller, SLOG_WARNING, "BIG TROUBLE: Assay %d NULL", n);
    return a;
}

} // namespace

// Returns 0 with an empty text for success and for a cancelled job, which need no message, and 1
// with a text for every other code, unknown ones included.
int zo_elisa_error_text(int code, char* out, size_t size) {
    copy(out, size, "");
    const char* text = nullptr;
    // lang and img are declared outside the switch because text may point into either until the
    // final copy.
    char lang[UI_LANG_TEXT_SIZE];
    std::string img;
    switch (code) {
    case ELISA_OK:
    case ELISA_CANCELLED:
        return 0;
    case ELISA_NO_WRITEABLE:
        text = "Cannot determine the Tarvex Writeable Folder";
        break;
    case ELISA_NO_IMG_FOLDER:
        // the folder looked for, so that the user knows where the strips belong
        img = "Cannot find the 'img' Folder";
        if (s_cImgRoot[0]) img += std::string(" <") + s_cImgRoot + ">";
        text = img.c_str();
        break;
    case ELISA_XML_UNREADABLE:
        text = "Cannot read the XML file";
        break;
    case ELISA_XML_NULL_NODE:
        text = "A required node of the XML file is NULL";
        break;
    case ELISA_NOT_RAZERIR:
        text = "The file selected is not a Razerir.XML file";
        break;
    case ELISA_NOT_LAYOUT:
        text = "The file selected is not a Layout.XML file";
        break;
    case ELISA_NO_MEMORY:
        text = "Not enough memory for struct allocation";
        break;
    case ELISA_TOO_MANY_PATIENTS:
        text = "The file has too many Patients. Maximum 50";
        break;
    case ELISA_TOO_MANY_SESSIONS:
        text = "The file has too many SessionInfo nodes";
        break;
    case ELISA_NO_STRIPS:
        text = ui_lang_string(UI_LANG_NO_STRIPS,
                              "The file has no assays with image strips.\nPlease ensure you have "
                              "loaded the correct RazeRir.xml file.",
                              lang, sizeof lang);
        break;
    case ELISA_OUT_FOLDER:
        text = "Cannot create part of the output folder";
        break;
    case ELISA_NO_JPEG:
        text = "The specified folder has no JPG files";
        break;
    case ELISA_TOO_MANY_ASSAYS:
        text = "The file has too many assays. Maximum 50";
        break;
    case ELISA_NAME_TOO_LONG:
        // the path the job would have written, as every picker names one
        img.resize(s_too_long.size() + 512);
        // The message takes the refused path and the longest length allowed. The string was sized
        // to the path plus 512 characters for the wording, and snprintf cuts anything beyond that.
        std::snprintf(img.data(), img.size(), zo_msg(ZO_MSG_NAME_TOO_LONG), s_too_long.c_str(),
                      RAZERIR_PATH_SIZE - 1);
        // Drops the unused bytes after the terminator, so that the string ends where the message
        // ends.
        img.resize(std::strlen(img.c_str()));
        text = img.c_str();
        break;
    default:
        text = "Unknown DAS-Elisa system error";
        break;
    }
    copy(out, size, text);
    return 1;
}

// The start of the name moves behind each separator met, so a path ending in a separator gives an
// empty name.
void zo_razerir_file_name(const char* path, char* out, size_t size) {
    const char* name = path ? path : "";
    for (const char* c = name; *c; c++)
        if (*c == '\\' || *c == '/') name = c + 1;
    copy(out, size, name);
}

// Makes the missing folders one level at a time: "D:\Reports\Elisa" tries "D:/Reports/" and then
// "D:/Reports/Elisa/". folder must hold RAZERIR_PATH_SIZE bytes; it ends in '/' on success, is
// empty for an entry without parts (still ELISA_OK) and is empty on failure. Folders made before a
// failure stay on the disk.
int zo_elisa_getOutPath(int ini_entry, char* folder) {
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE];
    kx_get_inientry(ini_entry, &is_int, &value, text);
    std::string path;
    int made = 0;
    const std::vector<std::string> p = parts(text);
    for (size_t i = 0; i < p.size(); i++) {
        path += p[i] + "/";
        // The root marker and a drive stay in the path but are never made; folders that exist are
        // passed over.
        if (p[i].empty() || drive(p[i]) || io_is_folder(path.c_str())) continue;
        // A failed make counts as an error only if the folder is still absent, since something
        // else may have made it between the two tests.
        if (!io_make_folder(path.c_str()) && !io_is_folder(path.c_str())) {
            SLOG("zo_elisa_getOutPath", SLOG_ERROR, "entry %d: cannot make <%s>", ini_entry,
                 path.c_str());
            copy(folder, RAZERIR_PATH_SIZE, "");
            return ELISA_OUT_FOLDER;
        }
        made++;
    }
    copy(folder, RAZERIR_PATH_SIZE, path.c_str());
    SLOG("zo_elisa_getOutPath", SLOG_DETAIL4, "entry %d <%s>, %d made", ini_entry, folder, made);
    return ELISA_OK;
}

// Grows the path part by part and stops at the first folder that does not exist: for
// "/data/runs/x" with only "/data" present the result is "/data/". It is empty when not even the
// first named folder exists. Nothing is created.
void zo_razerir_longest_folder(const char* text, char* out, size_t size) {
    std::string path, longest;
    for (const std::string& p : parts(text)) {
        path += p + "/";
        if (p.empty()) continue; // the root of an absolute path is no folder of its own
        if (!io_is_folder(path.c_str())) break;
        longest = path;
    }
    copy(out, size, longest.c_str());
}

// Keeps the folders before the first one named Host or Out, in any letter case, and puts img
// beside it: "D:/Lab/Host/Out/" gives "D:/Lab/img/". With neither name in the path, img is
// expected inside the job folder itself.
void zo_razerir_img_walk(const char* job_folder, char* out, size_t size) {
    std::string walk;
    const std::vector<std::string> p = parts(job_folder);
    for (size_t i = 0; i < p.size(); i++) {
        if (ndcore_str_cmp_nocase(p[i].c_str(), "Host") == 0) break;
        if (ndcore_str_cmp_nocase(p[i].c_str(), "Out") == 0) break;
        walk += (i ? "/" : "") + p[i];
    }
    const bool absolute = !p.empty() && p[0].empty();
    // An empty walk has two meanings: a relative path that starts with Host or Out needs "img/",
    // while an absolute one such as "/Host" needs "/img/" to stay at the root.
    walk += walk.empty() && !absolute ? "img/" : "/img/";
    copy(out, size, walk.c_str());
}

// Drops the first seven characters and the four of the extension: "Razerir_0412.xml" gives
// "_0412". A name shorter than seven characters gives an empty run name.
void zo_razerir_run_name(const char* file_name, char* out, size_t size) {
    const std::string name = file_name ? file_name : "";
    std::string run;
    if (name.size() >= 7) {
        run = name.substr(7);
        // The extension can begin within the seven characters already dropped: "abcd.xml" leaves
        // just "l", so a remainder under four characters becomes empty instead of being cut by a
        // negative length.
        if (name.find(".xml") != std::string::npos)
            run = run.size() >= 4 ? run.substr(0, run.size() - 4) : "";
    }
    copy(out, size, run.c_str());
}

// Returns ELISA_OK only when the img folder exists and all three output paths fit. The output
// folders are joined to the names as they are, so they must end in a separator, as those from
// zo_elisa_getOutPath do.
int zo_razerir_set_job(const char* path, const char* xml_folder, const char* text_folder,
                       const char* image_folder) {
    char name[RAZERIR_PATH_SIZE];
    zo_razerir_file_name(path, name, sizeof name);
    std::string folder;
    const std::vector<std::string> p = parts(path);
    // The last part is the file name and is left out of the folder.
    for (size_t i = 0; i + 1 < p.size(); i++)
        folder += p[i] + "/";
    copy(s_cRazeRirFolder, sizeof s_cRazeRirFolder, folder.c_str());
    zo_razerir_img_walk(folder.c_str(), s_cImgRoot, sizeof s_cImgRoot);
    // Cleared before the first possible refusal, so a refused job cannot leave the previous job's
    // output paths in force. s_cImgRoot stays set, because zo_elisa_error_text names it when the
    // folder is not found.
    s_cRunName[0] = s_cTvxPath[0] = s_cTxtPath[0] = s_cXmlPath[0] = 0;
    s_pCurrAssay = nullptr;
    s_bLayoutFound = 0;
    if (!io_is_folder(s_cImgRoot)) {
        SLOG("zo_razerir_set_job", SLOG_EXIT, "no img folder <%s>, 3", s_cImgRoot);
        return ELISA_NO_IMG_FOLDER;
    }
    zo_razerir_run_name(name, s_cRunName, sizeof s_cRunName);
    // the composite image, the text and the host's document; one that does
    // not fit is refused whole: cut, it would name another file
    const std::string tvx = std::string(image_folder ? image_folder : "") + s_cRunName + ".tvx";
    const std::string txt = std::string(text_folder ? text_folder : "") + s_cRunName + ".txt";
    const std::string xml = std::string(xml_folder ? xml_folder : "") + "zo" + s_cRunName + ".xml";
    // All three lengths are tested before any path is stored, so the paths are set together or not
    // at all. A length equal to RAZERIR_PATH_SIZE is refused too, as the terminator needs a byte.
    // The first path that fails is kept for the error text.
    for (const std::string* p : {&tvx, &txt, &xml}) {
        if (p->size() < RAZERIR_PATH_SIZE) continue;
        s_too_long = *p;
        SLOG("zo_razerir_set_job", SLOG_EXIT, "<%s> too long, %d", p->c_str(), ELISA_NAME_TOO_LONG);
        return ELISA_NAME_TOO_LONG;
    }
    copy(s_cTvxPath, sizeof s_cTvxPath, tvx.c_str());
    copy(s_cTxtPath, sizeof s_cTxtPath, txt.c_str());
    copy(s_cXmlPath, sizeof s_cXmlPath, xml.c_str());
    SLOG("zo_razerir_set_job", SLOG_EXIT, "run <%s>: img <%s>, <%s> <%s> <%s>", s_cRunName,
         s_cImgRoot, s_cTvxPath, s_cTxtPath, s_cXmlPath);
    return ELISA_OK;
}

const char* zo_razerir_folder() {
    return s_cRazeRirFolder;
}
const char* zo_razerir_imgroot() {
    return s_cImgRoot;
}
void zo_razerir_tvxpath(char* out, size_t size) {
    copy(out, size, s_cTvxPath);
}
void zo_razerir_txtpath(char* out, size_t size) {
    copy(out, size, s_cTxtPath);
}
void zo_razerir_xmlpath(char* out, size_t size) {
    copy(out, size, s_cXmlPath);
}

// Counts minutes from 1 January 2015 00:00. For 1 March 2016 00:10: 525600 for 2015, 44640 for
// January, 41760 for a February of 29 days, 0 for the day and 10 minutes make 612010.
int32_t zo_minutes(int year, int month, int day, int hour, int minute) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long m = 0;
    for (int y = 2015; y < year; y++)
        m += y % 4 == 0 ? 527040 : 525600;
    for (int k = 1; k < month && k <= 12; k++)
        m += (kDays[k - 1] + (k == 2 && year % 4 == 0)) * 1440LL;
    m += (day - 1) * 1440LL + hour * 60LL + minute;
    // The sum is made in 64 bits and then limited: zo_execution_time admits years up to 9999, and
    // about 8000 years of some 526000 minutes each exceed what an int32_t holds.
    return m > INT32_MAX ? INT32_MAX : m < INT32_MIN ? INT32_MIN : (int32_t)m;
}

// Expects day/month/year hour:minute; "1/3/2016 0:10" is 1 March and gives 612010. All five
// numbers must be present and in range, otherwise the time becomes 0 and the flag 0, which also
// discards the time of an earlier job.
int zo_execution_time(const char* text) {
    int d = 0, mo = 0, y = 0, h = 0, mi = 0;
    s_bExecutionTime = text && std::sscanf(text, "%d/%d/%d %d:%d", &d, &mo, &y, &h, &mi) == 5 &&
                       d >= 1 && d <= 31 && mo >= 1 && mo <= 12 && y >= 0 && y <= 9999 && h >= 0 &&
                       h <= 23 && mi >= 0 && mi <= 59;
    s_lExecutionTime = s_bExecutionTime ? zo_minutes(y, mo, d, h, mi) : 0;
    SLOG("zo_execution_time", SLOG_DETAIL4, "<%s>: %d (%s)", text ? text : "", s_lExecutionTime,
         s_bExecutionTime ? "read" : "none");
    return s_bExecutionTime;
}

// Returns 1 when the run may go on and 0 when it may not. Without an execution time there is
// nothing to compare with, so the images are not even looked for. Otherwise the first image whose
// write time cannot be read ends the check, and each one read has its time stored in its assay.
int zo_elisa_check_filedates() {
    SLOG("zo_elisa_check_filedates", SLOG_ENTRY, "execution %d", s_lExecutionTime);
    if (!s_bExecutionTime) {
        SLOG("zo_elisa_check_filedates", SLOG_EXIT, "no execution time <%s>: not checked, 1",
             g_cXMLDateTime);
        return 1;
    }
    // Both tolerances are added to or taken from times of zo_minutes, so they are in minutes.
    const int too_new = ini_int(INI_ELISATOONEW, nullptr);
    const int too_old = ini_int(INI_ELISATOOOLD, nullptr);
    int is_int = 0, value = 0;
    char over[KX_INI_TEXT_SIZE];
    kx_get_inientry(INI_ELISAOVERRIDE, &is_int, &value, over);
    const bool override_on = ndcore_str_cmp_nocase(over, "yes") == 0;
    bool newer = false, older = false;
    for (int i = 0; i < zo_XML_assays(); i++) {
        ELISA_ASSAY* a = zo_XML_assay(i);
        if (!a) continue;
        const std::string image = strip_image(a);
        WIN_SYSTEMTIME t{};
        if (image.empty() || win_file_write_time(image.c_str(), &t) != 0) {
            // an unattended run's operator learns from the out-log why it did not start
            char line[RAZERIR_PATH_SIZE + 64];
            ndcore_sprintf(line, sizeof line, "Image '%s' does not exist. Cannot continue",
                           image.c_str());
            mh_outlog(line);
            SLOG("zo_elisa_check_filedates", SLOG_EXIT, "<%s> missing, 0", image.c_str());
            return 0;
        }
        a->iImageTime = zo_minutes(t.year, t.month, t.day, t.hour, t.minute);
        // The limits themselves still fit: with an execution time of 612010, 60 for too_new and
        // 1440 for too_old, images from 610570 to 612070 pass. The comparison is made in 64 bits
        // because an execution time at the int32_t limit would overflow when too_new is added.
        if ((long long)a->iImageTime > (long long)s_lExecutionTime + too_new) newer = true;
        if ((long long)a->iImageTime < (long long)s_lExecutionTime - too_old) older = true;
        SLOG("zo_elisa_check_filedates", SLOG_DETAIL4, "<%s> %d", image.c_str(), a->iImageTime);
    }
    if (!newer && !older) {
        SLOG("zo_elisa_check_filedates", SLOG_EXIT, "dates fit, 1");
        return 1;
    }
    char text[UI_LANG_TEXT_SIZE];
    if (newer && older)
        ui_lang_string(UI_LANG_STRIPS_NEWER_OLDER,
                       "Some image strips are newer than the RazeRir.xml file.\nSome image strips "
                       "are older than the RazeRir.xml file.\nPlease ensure you have loaded the "
                       "correct RazeRir.xml file.",
                       text, sizeof text);
    else if (newer)
        ui_lang_string(UI_LANG_STRIPS_NEWER,
                       "Some image strips are newer than the RazeRir.xml file.\nPlease ensure you "
                       "have loaded the correct RazeRir.xml file.",
                       text, sizeof text);
    else
        ui_lang_string(UI_LANG_STRIPS_OLDER,
                       "Some image strips are older than the RazeRir.xml file.\nPlease ensure you "
                       "have loaded the correct RazeRir.xml file.",
                       text, sizeof text);
    mh_alert(MH_ALERT_INFO, "%s", text);
    // The warning has been shown either way; only an override entry of "yes" gives the user the
    // choice to continue.
    if (!override_on) {
        SLOG("zo_elisa_check_filedates", SLOG_EXIT, "new %d old %d, 0", newer, older);
        return 0;
    }
    ui_lang_string(UI_LANG_CONTINUE_FILE, "Continue processing this file?", text, sizeof text);
    const int r = mh_alert(MH_ALERT_CONTINUE_CANCEL, "%s", text) == MH_CONTINUE;
    SLOG("zo_elisa_check_filedates", SLOG_EXIT, "override: %d", r);
    return r;
}

// Cuts the run only for an entry from 1 to one less than the number of assays: with 8 assays, 3
// leaves 3, while 0, 8 or no entry leaves 8. The cut is made in the assay records as well as
// returned.
int zo_razerir_numimages() {
    int found = 0;
    const int v = ini_int(INI_TESKIMAGES, &found);
    const int n = zo_XML_assays();
    if (found && v > 0 && v < n) {
        zo_XML_limit_assays(v);
        SLOG("zo_razerir_numimages", SLOG_DETAIL4, "TeskImages %d of %d", v, n);
        return v;
    }
    return n;
}

// Besides filling the outputs, makes the strip current for zo_razerir_curr_assay and records
// whether its layout was found. path and name stay blank for a strip without a file name, and dots
// stays 0 without a layout.
void zo_razerir_imagepath(const char* caller, int index, char* path, size_t path_size, char* name,
                          size_t name_size, int* dots) {
    copy(path, path_size, "");
    copy(name, name_size, "");
    if (dots) *dots = 0;
    const int n = zo_XML_assays();
    // Index 0 is accepted with no assays loaded, so that a strip can be handled without a job. A
    // refused index returns before the current assay and the layout flag are touched.
    if (!((index >= 0 && index < n) || (n == 0 && index == 0))) {
        SLOG("zo_razerir_imagepath", SLOG_WARNING, "%s: bad iWhichStrip %d, blank",
             caller ? caller : "", index);
        return;
    }
    s_pCurrAssay = zo_XML_assay(index);
    // An index without a record falls back to record 0 after zo_XML_single; the lines below use
    // that record without a further test.
    if (!s_pCurrAssay) {
        zo_XML_single();
        s_pCurrAssay = zo_XML_assay(0);
    }
    char file[RAZERIR_PATH_SIZE];
    zo_razerir_file_name(s_pCurrAssay->cImgBlotStripPath, file, sizeof file);
    if (file[0]) {
        ndcore_sprintf(path, path_size, "%s%s", s_cImgRoot, file);
        copy(name, name_size, file);
    }
    const int found = zo_elisa_matchlayout(s_pCurrAssay->cID, 1);
    s_bLayoutFound = found >= 0;
    if (!s_bLayoutFound) {
        SLOG("zo_razerir_imagepath", SLOG_DETAIL4, "<%s> Can't find layout in DB",
             s_pCurrAssay->cID);
    } else if (dots) {
        const CURR_LAYOUT* c = zo_elisa_current_layout();
        *dots = c ? c->iNumBlots : 0;
    }
    SLOG("zo_razerir_imagepath", SLOG_EXIT, "%s: strip %d <%s>, layout %d", caller ? caller : "",
         index, path ? path : "", found);
}

ELISA_ASSAY* zo_razerir_curr_assay() {
    return s_pCurrAssay;
}

int zo_elisa_layout_found() {
    return s_bLayoutFound;
}

// True from the second counted load on; a strip loaded once does not qualify. An index without a
// record gives 0.
int zo_elisa_dasalready(int n) {
    ELISA_ASSAY* a = bookkept("zo_elisa_dasalready", n);
    return a && a->iLoadCount > 1;
}

void zo_elisa_dasalready_bump(int n) {
    if (ELISA_ASSAY* a = bookkept("zo_elisa_dasalready_bump", n)) a->iLoadCount++;
}

// Counts the load itself, so calling zo_elisa_dasalready_bump for the same load would count it
// twice.
void zo_elisa_dasalready_save(int n, const char* path, const char* name) {
    ELISA_ASSAY* a = bookkept("zo_elisa_dasalready_save", n);
    if (!a) return;
    a->iLoadCount++;
    copy(a->cImagePath, sizeof a->cImagePath, path);
    copy(a->cImageName, sizeof a->cImageName, name);
}

// Answers from the first counted load on, one load earlier than zo_elisa_dasalready. The outputs
// are cleared first, so they are blank whenever 0 is returned.
int zo_elisa_dasalready_info(int n, char* path, size_t path_size, char* name, size_t name_size,
                             int* dots) {
    copy(path, path_size, "");
    copy(name, name_size, "");
    if (dots) *dots = 0;
    ELISA_ASSAY* a = bookkept("zo_elisa_dasalready_info", n);
    if (!a || a->iLoadCount == 0) return 0;
    copy(path, path_size, a->cImagePath);
    copy(name, name_size, a->cImageName);
    if (dots) *dots = a->iDots;
    return 1;
}

void zo_elisa_dasalready_savedots(int n, int dots) {
    if (ELISA_ASSAY* a = bookkept("zo_elisa_dasalready_savedots", n)) a->iDots = dots;
}

void zo_razerir_reset() {
    xml_walkRazeRir(nullptr);
    s_cRazeRirFolder[0] = s_cImgRoot[0] = s_cRunName[0] = 0;
    s_cTvxPath[0] = s_cTxtPath[0] = s_cXmlPath[0] = 0;
    s_pCurrAssay = nullptr;
    s_bLayoutFound = 0;
    s_iElisaDots = 0;
}

// The arrays must keep the sizes of the variables they mirror, because the copies in both
// directions take their length from those variables. A new job variable needs a field here and a
// line in both zo_razerir_keep and zo_razerir_put_back.
struct RAZERIR_KEPT {
    RAZERIR_RECORDS_KEPT* records;
    char folder[RAZERIR_PATH_SIZE], img_root[RAZERIR_PATH_SIZE + 7], run_name[RAZERIR_PATH_SIZE];
    char tvx[RAZERIR_PATH_SIZE], txt[RAZERIR_PATH_SIZE], xml[RAZERIR_PATH_SIZE];
    std::string too_long;
    int32_t execution_time;
    int has_execution_time;
    ELISA_ASSAY* curr_assay; // into the records, which go back to their places
    int layout_found;
    int dots;
};

// Returns null, with nothing allocated here left behind, when memory is short or the records
// cannot be kept. The caller holds the result until it passes it once to zo_razerir_put_back or
// zo_razerir_forget. The variables of this module keep their values.
RAZERIR_KEPT* zo_razerir_keep() {
    auto* k = new (std::nothrow) RAZERIR_KEPT;
    if (!k) return nullptr;
    k->records = zo_XML_keep();
    if (!k->records) {
        delete k;
        return nullptr;
    }
    std::memcpy(k->folder, s_cRazeRirFolder, sizeof s_cRazeRirFolder);
    std::memcpy(k->img_root, s_cImgRoot, sizeof s_cImgRoot);
    std::memcpy(k->run_name, s_cRunName, sizeof s_cRunName);
    std::memcpy(k->tvx, s_cTvxPath, sizeof s_cTvxPath);
    std::memcpy(k->txt, s_cTxtPath, sizeof s_cTxtPath);
    std::memcpy(k->xml, s_cXmlPath, sizeof s_cXmlPath);
    k->too_long = s_too_long;
    k->execution_time = s_lExecutionTime;
    k->has_execution_time = s_bExecutionTime;
    k->curr_assay = s_pCurrAssay;
    k->layout_found = s_bLayoutFound;
    k->dots = s_iElisaDots;
    SLOG("zo_razerir_keep", SLOG_DETAIL4, "run <%s> set aside", s_cRunName);
    return k;
}

// Overwrites the current job with the kept one and deletes k, which must not be used again; null
// does nothing. The records go back along with the rest because curr_assay points into them.
void zo_razerir_put_back(RAZERIR_KEPT* k) {
    if (!k) return;
    zo_XML_put_back(k->records);
    std::memcpy(s_cRazeRirFolder, k->folder, sizeof s_cRazeRirFolder);
    std::memcpy(s_cImgRoot, k->img_root, sizeof s_cImgRoot);
    std::memcpy(s_cRunName, k->run_name, sizeof s_cRunName);
    std::memcpy(s_cTvxPath, k->tvx, sizeof s_cTvxPath);
    std::memcpy(s_cTxtPath, k->txt, sizeof s_cTxtPath);
    std::memcpy(s_cXmlPath, k->xml, sizeof s_cXmlPath);
    s_too_long = std::move(k->too_long);
    s_lExecutionTime = k->execution_time;
    s_bExecutionTime = k->has_execution_time;
    s_pCurrAssay = k->curr_assay;
    s_bLayoutFound = k->layout_found;
    s_iElisaDots = k->dots;
    delete k;
    SLOG("zo_razerir_put_back", SLOG_DETAIL4, "run <%s> back", s_cRunName);
}

// Releases the kept records and the copy without touching the current job; k is invalid
// afterwards.
void zo_razerir_forget(RAZERIR_KEPT* k) {
    if (!k) return;
    zo_XML_forget(k->records);
    delete k;
}
