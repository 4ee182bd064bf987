// kx_ini.cpp - the ini table and its readers and writer.
//
// The table is static and filled at build time, in code order; only the
// text defaults of the six required rows change, once, when kx_init_inifiles
// copies the read-only file's values into them. Writeable entries are read
// from tarvexw.ini at every call and never cached. The profile files are
// read and written by the platform's private-profile layer.
//
// Limits: every value is read into KX_INI_TEXT_SIZE bytes (255 and the
// terminator); path texts are KX_PATH_SIZE bytes (259 and the terminator).

#include "core/kx_ini.h"

#include "core/io_temp.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns numbered settings into values by looking up a row of s_table and letting the row's flags
// choose the source. kx_init_inifiles has to succeed first: it fills the required rows and sets
// the section name and the two file paths that the other calls share. After that kx_get_inientry
// answers from the table or through read_value, kx_put_inientry writes the few rows marked
// changeable, and kx_get_deventry builds its keys from a camera or scanner name remembered from an
// earlier call. Results are 1 for a value found or written, 0 for a default and -1 for a refusal.
char g_szWriteablePath[KX_PATH_SIZE];

namespace {

// Kinds and sources of the rows, spelled out so that the table reads like
// its description: I integer, T text; W writeable file, R table, D device
// file, E TWAIN entry served by neither reader.
enum { T = 0, I = 1 };
// R sets none of the three source flags in row(), so a table entry is recognised by IsDevice,
// IsEZT and IsWriteable all being 0.
enum { W, R, D, E };
enum { NO = 0, CHG = 1 };

// Being constexpr, it lets the whole table be built before any code runs, so a lookup during
// static initialisation already finds its rows.
constexpr INI_ENTRY row(int code, const char* key, int kind, int src, int chg, int idef,
                        const char* sdef) {
    // Zeroing the row first is what terminates key and sdefault: the loops below copy no
    // terminator and stop one byte short of each array.
    INI_ENTRY e{};
    e.code = code;
    for (int i = 0; key[i] && i < 63; i++)
        e.key[i] = key[i];
    e.IsDevice = src == D;
    e.IsEZT = src == E;
    e.IsInt = kind == I;
    e.IsWriteable = src == W;
    e.changeable = chg;
    e.idefault = idef;
    for (int i = 0; sdef[i] && i < (int)KX_INI_TEXT_SIZE - 1; i++)
        e.sdefault[i] = sdef[i];
    return e;
}

// Installation defaults of the strip-assay host folders: the host software
// keeps its jobs and our results inside its own data folder.
#define HOST_JOBS "/var/lib/razerir/data/jobs/"
#define HOST_RESULTS "/var/lib/razerir/data/results/"

// Rows are found by their code, not by their position: 70 has no row, so code 71 sits at index 70.
// The array is not const because kx_init_inifiles writes the values of the required rows into it.
INI_ENTRY s_table[] = {
    row(0, "AppTitle", T, W, NO, -1, ""),
    row(1, "CharsPerReportLine", I, W, CHG, 76, ""),
    row(2, "ColonyThresh", I, W, NO, 2, ""),
    row(3, "Company", T, R, NO, -1, ""),
    row(4, "DBLocation", T, W, NO, -1, ""),
    row(5, "DefaultDataSource", T, W, NO, -1, ""),
    row(6, "DefaultResolution", I, W, CHG, 85, ""),
    row(7, "DefaultScaling", I, W, CHG, -3, ""),
    row(8, "EqualizationMaximum", I, W, NO, 20, ""),
    row(9, "ExcelHelperDir", T, W, NO, -1, ""),
    row(10, "HelpDir", T, R, NO, -1, ""),
    row(11, "HomeDir", T, R, NO, -1, ""),
    row(12, "LinesPerReportPage", I, W, CHG, 63, ""),
    row(13, "Locale", T, W, NO, -1, "US"),
    row(14, "PhotoPrinter", T, W, CHG, -1, "sheet"),
    row(15, "TeskOffsets", T, W, NO, -1, "tesk_offsets.csv"),
    row(16, "TeskPolling", T, W, NO, -1, "tesk_polling.txt"),
    row(17, "ReportCustom", T, W, NO, -1, ""),
    row(18, "SingleMode", T, W, NO, -1, ""),
    row(19, "Splash", T, R, NO, -1, ""),
    row(20, "Title", T, R, NO, -1, ""),
    row(21, "TZ_DayName", T, W, NO, -1, ""),
    row(22, "TZ_StdName", T, W, NO, -1, ""),
    row(23, "User", T, R, NO, -1, ""),
    row(24, "WriteDir", T, R, NO, -1, ""),
    row(25, "AutoCalibrate", T, D, NO, -1, ""),
    row(26, "AutoCalTestImage", T, D, NO, -1, ""),
    row(27, "BitDepth", I, D, NO, 8, ""),
    row(28, "CalStripArea", T, D, NO, -1, ""),
    row(29, "ColorCapability", T, D, NO, -1, ""),
    row(30, "DataSource", T, D, NO, -1, ""),
    row(31, "Camera", T, D, NO, -1, ""),
    row(32, "Scanner", T, D, NO, -1, ""),
    row(33, "ImageArea", T, D, NO, -1, ""),
    row(34, "ImageOrient", T, D, NO, -1, ""),
    row(35, "Model", T, D, NO, -1, ""),
    row(36, "Name", T, D, NO, -1, ""),
    row(37, "ShowGUIParams", T, D, NO, -1, ""),
    row(38, "TestImage", T, D, NO, -1, ""),
    row(39, "TwainHideGUI", T, D, NO, -1, ""),
    row(40, "Comments", T, E, CHG, -1, ""),
    row(41, "Config", I, E, CHG, 0, ""),
    row(42, "Name", T, E, CHG, -1, ""),
    row(43, "Source", T, E, CHG, -1, ""),
    row(44, "XRes", I, E, CHG, 100, ""),
    row(45, "YRes", I, E, CHG, 100, ""),
    row(46, "PollingInitTimeout", I, W, NO, 120, ""),
    row(47, "PollingRunTimeout", I, W, NO, 60, ""),
    row(48, "TeskExportDir", T, W, NO, -1, ""),
    row(49, "ColonyImager", T, W, NO, -1, "notset"),
    row(50, "ZebraBlack", I, W, CHG, 130, ""),
    row(51, "ZebraMaxLength", I, W, CHG, 50, ""),
    row(52, "ZebraMinLength", I, W, CHG, 6, ""),
    row(53, "ZebraAnnotation", T, W, NO, -1, "nondeleted"),
    row(54, "ZebraDWFilterWidth", I, W, CHG, 8, ""),
    row(55, "ZebraDWMinimumWidth", I, W, CHG, 8, ""),
    row(56, "ZebraDWMinimumSize", I, W, CHG, 20, ""),
    row(57, "ZebraDWMinimumValue", I, W, CHG, 40, ""),
    row(58, "ZebraDWBlack", I, W, CHG, 130, ""),
    row(59, "CalscanTranFile", T, W, NO, -1, "transmissive.std"),
    row(60, "CalscanReflFile", T, W, NO, -1, "reflective.std"),
    row(61, "ZebraDebug", T, W, NO, -1, ""),
    row(62, "FractionsReportInformation", T, W, CHG, -1, ""),
    row(63, "FractionsReportTitle", T, W, CHG, -1, ""),
    row(64, "DefaultLaneBackground", I, W, NO, 30, ""),
    row(65, "FractionsReportLanguage", T, W, CHG, -1, "english"),
    row(66, "ElisaLayoutDB", T, W, NO, -1, "layoutDB.bdb"),
    row(67, "ElisaReportTitle", T, W, NO, -1, "Strip Assay Results"),
    row(68, "Developer", T, W, NO, -1, ""),
    row(69, "TeskImages", I, W, NO, 0, ""),
    row(71, "ElisaHostFolder", T, W, NO, -1, HOST_JOBS),
    row(72, "ElisaNormalizeBase", I, W, NO, 100, ""),
    row(73, "ElisaXMLOutFolder", T, W, NO, -1, HOST_RESULTS),
    row(74, "ElisaImagesPerPage", I, W, NO, 12, ""),
    row(75, "GUILanguage", T, W, NO, -1, "English"),
    row(76, "ElisaTooNew", I, W, NO, 10, ""),
    row(77, "ElisaTooOld", I, W, NO, 120, ""),
    row(78, "ElisaOverride", T, W, NO, -1, "no"),
    row(79, "PrintPDFexe", T, W, NO, -1, "PDFFromTextFile.exe"),
    row(80, "ElisaImageOutFolder", T, W, NO, -1, HOST_RESULTS),
    row(81, "ElisaTextOutFolder", T, W, NO, -1, HOST_RESULTS),
};

// The required entries of the read-only file, in checking order.
const int s_required[] = {INI_COMPANY, INI_HELPDIR, INI_HOMEDIR,
                          INI_SPLASH,  INI_TITLE,   INI_WRITEDIR};

// The read-only file, in the current folder.
const char* const READONLY_INI = "tarvex7.ini";
const char* const WRITEABLE_INI = "tarvexw.ini";
const char* const DEVICES_INI = "devices.ini";
// The longest name any part of the system puts in the writeable folder
// ("tarvexw.ini", "devices.ini", "images", "zo_initC.prf", "tvw12345.tmp"):
// a WriteDir that leaves no room for it is refused.
const size_t LONGEST_NAME_IN_WRITEDIR = 12;

char s_app[32];
char s_version[16];
// Section name used for both tarvexw.ini and devices.ini; "ZO" and "34" give "ZO34".
char s_section[48];
char s_writeable[KX_PATH_SIZE];
char s_devices_path[KX_PATH_SIZE];
// Stays empty until kx_init_inifiles succeeds, and kx_put_inientry uses that as its sign that no
// file is set up.
char s_ini_path[KX_PATH_SIZE];
// Upper-cased device names kept between calls of kx_get_deventry; they are the prefixes of the
// keys of the other device entries.
char s_camera[KX_INI_TEXT_SIZE];
char s_scanner[KX_INI_TEXT_SIZE];

// These values get file names appended directly, as in "%s%s", so kx_init_inifiles must give them
// a closing '/'.
bool is_folder_entry(int code) {
    return code == INI_HELPDIR || code == INI_HOMEDIR || code == INI_WRITEDIR;
}

// Each output may be null. The readers call this before any check, so a refused code leaves zeros
// and an empty text rather than old contents.
void clear_outputs(int* is_int, int* value, char* text) {
    if (is_int) *is_int = 0;
    if (value) *value = 0;
    if (text) text[0] = 0;
}

// to_int: atoi of the text, kept within int.
int to_int(const char* text) {
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

// read_value: key from section of the file at path into text; the value
// as for a writeable entry, by the row's kind. Returns 1 when the file held
// a non-empty value, else 0 (the row's default given).
int read_value(const INI_ENTRY* e, const char* path, const char* key, int* is_int, int* value,
               char* text) {
    char got[KX_INI_TEXT_SIZE];
    win_profile_get(path, s_section, key, "", got, sizeof got);
    // A key that is present but empty counts as missing, so an empty ZebraBlack gives the default
    // 130 and the result 0.
    int found = got[0] != 0;
    if (e->IsInt) {
        if (is_int) *is_int = 1;
        // The default replaces only a missing value, not a malformed one: "abc" is found, so it
        // gives 0 and the result 1.
        if (value) *value = found ? to_int(got) : e->idefault;
    } else if (text) {
        // For a text row *is_int and *value are not touched here; they hold the zeros from
        // clear_outputs, which therefore has to run first.
        ndcore_strlcpy(text, found ? got : e->sdefault, KX_INI_TEXT_SIZE);
    }
    return found;
}

// Changes only the bytes a to z, so the result does not depend on the locale and other bytes of a
// name stay as they are.
void upper_ascii(char* s) {
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z') *s = (char)(*s - 'a' + 'A');
}

} // namespace

int SetupIniFileName() {
    SLOG("SetupIniFileName", SLOG_ENTRY, "ZO 34");
    int ok = kx_init_inifiles("ZO", "34", g_szWriteablePath, sizeof g_szWriteablePath);
    if (ok)
        SLOG("SetupIniFileName", SLOG_EXIT, "Ini File OK");
    else
        SLOG("SetupIniFileName", SLOG_EXIT, "trouble with ini file");
    return ok;
}

// Works in two passes: the first reads and checks all required values into a local array, the
// second copies them into the table and derives the paths. Each refusal returns from the first
// pass, so after a failed repeat call kx_writeable_path still gives the folder of the earlier
// success.
int kx_init_inifiles(const char* app, const char* version, char* out_folder, size_t size) {
    SLOG("kx_init_inifiles", SLOG_ENTRY, "app <%s> version <%s>", app ? app : "",
         version ? version : "");
    if (out_folder && size) out_folder[0] = 0;
    char section[sizeof s_section];
    ndcore_sprintf(section, sizeof section, "%s%s", app ? app : "", version ? version : "");

    // Read and check every required value before anything is kept, so a
    // failed start leaves the table as it was.
    char values[sizeof s_required / sizeof s_required[0]][KX_INI_TEXT_SIZE];
    for (size_t r = 0; r < sizeof s_required / sizeof s_required[0]; r++) {
        int code = s_required[r];
        const INI_ENTRY* e = kx_find_inientry(code);
        // Larger than the 256 bytes a table text can hold, so that a value of 256 to 259
        // characters is seen as too long instead of being cut to fit unnoticed.
        char got[KX_PATH_SIZE];
        long len = win_profile_get(READONLY_INI, section, e->key, "", got, sizeof got);
        if (len <= 0) {
            SLOG("kx_init_inifiles", SLOG_ERROR, "cannot find required entry [%d] %d <%s>", (int)r,
                 code, e->key);
            return 0;
        }
        std::string v(got);
        if (is_folder_entry(code)) {
            if (v.size() < 2) {
                SLOG("kx_init_inifiles", SLOG_ERROR, "Dir buff too short (%d) <%s>", (int)v.size(),
                     got);
                return 0;
            }
            // Only the last character is changed; backslashes inside the path stay, so "a\b\"
            // becomes "a\b/".
            if (v.back() == '\\')
                v.back() = '/';
            else if (v.back() != '/')
                v += '/';
        }
        // Tested after the separator is added: a folder of 255 characters passes if it already
        // ends in one, but without it grows to 256 and is refused.
        if ((size_t)len >= sizeof got || v.size() >= KX_INI_TEXT_SIZE) {
            SLOG("kx_init_inifiles", SLOG_ERROR, "value too long for [%d] %d <%s>", (int)r, code,
                 e->key);
            return 0;
        }
        // The longest WriteDir accepted has 247 characters: 247 + 12 is 259, which with the
        // terminator just fills KX_PATH_SIZE. At 248 the sum reaches 260 and the start fails.
        if (code == INI_WRITEDIR && v.size() + LONGEST_NAME_IN_WRITEDIR >= KX_PATH_SIZE) {
            SLOG("kx_init_inifiles", SLOG_ERROR, "WriteDir too long (%d) <%s>", (int)v.size(),
                 v.c_str());
            return 0;
        }
        ndcore_strlcpy(values[r], v.c_str(), KX_INI_TEXT_SIZE);
    }

    // From here on nothing can return 0; a new check belongs above this line, or a failure would
    // leave the settings half replaced.
    ndcore_strlcpy(s_app, app ? app : "", sizeof s_app);
    ndcore_strlcpy(s_version, version ? version : "", sizeof s_version);
    ndcore_strlcpy(s_section, section, sizeof s_section);
    for (size_t r = 0; r < sizeof s_required / sizeof s_required[0]; r++) {
        // The cast is valid because s_table itself is not const, and the lookup cannot give null
        // since each code in s_required has a row.
        INI_ENTRY* e = const_cast<INI_ENTRY*>(kx_find_inientry(s_required[r]));
        if (e->IsInt) e->idefault = to_int(values[r]);
        ndcore_strlcpy(e->sdefault, values[r], sizeof e->sdefault);
    }
    const char* folder = kx_find_inientry(INI_WRITEDIR)->sdefault;
    ndcore_strlcpy(s_writeable, folder, sizeof s_writeable);
    // Temporary files go to the same folder, which is why their names count towards
    // LONGEST_NAME_IN_WRITEDIR.
    io_set_temp_dir(s_writeable);
    ndcore_sprintf(s_devices_path, sizeof s_devices_path, "%s%s", s_writeable, DEVICES_INI);
    ndcore_sprintf(s_ini_path, sizeof s_ini_path, "%s%s", s_writeable, WRITEABLE_INI);
    if (out_folder && size) ndcore_strlcpy(out_folder, s_writeable, size);
    SLOG("kx_init_inifiles", SLOG_EXIT, "folder <%s>, OK", s_writeable);
    return 1;
}

const char* kx_writeable_path() {
    return s_writeable;
}

// The pointer goes into the static table, so it stays valid for the whole run and must not be
// freed; the sdefault of a required row changes under it when kx_init_inifiles succeeds.
const INI_ENTRY* kx_find_inientry(int code) {
    for (const INI_ENTRY& e : s_table)
        if (e.code == code) return &e;
    return nullptr;
}

int kx_get_inientry(int code, int* is_int, int* value, char* text) {
    SLOG("kx_get_inientry", SLOG_ENTRY, "code %d", code);
    clear_outputs(is_int, value, text);
    const INI_ENTRY* e = kx_find_inientry(code);
    if (!e) {
        SLOG("kx_get_inientry", SLOG_EXIT, "invalid entry, %d", code);
        return -1;
    }
    // Device rows are refused because their key needs a device name in front, which only
    // kx_get_deventry adds.
    if (e->IsDevice || e->IsEZT) {
        SLOG("kx_get_inientry", SLOG_EXIT, "want device or EZT, not allowed here, %d", code);
        return -1;
    }
    // A table row gives 1 whether or not its text was ever replaced from the read-only file.
    if (!e->IsWriteable) {
        if (is_int) *is_int = e->IsInt;
        if (value) *value = e->idefault;
        if (text) ndcore_strlcpy(text, e->sdefault, KX_INI_TEXT_SIZE);
        SLOG("kx_get_inientry", SLOG_EXIT, "table <%s>, 1", e->sdefault);
        return 1;
    }
    int found = read_value(e, s_ini_path, e->key, is_int, value, text);
    SLOG("kx_get_inientry", SLOG_EXIT, "%s, %d", e->key, found);
    return found;
}

int kx_put_inientry(int code, int value, const char* text) {
    SLOG("kx_put_inientry", SLOG_ENTRY, "code %d value %d", code, value);
    const INI_ENTRY* e = kx_find_inientry(code);
    if (!e) {
        SLOG("kx_put_inientry", SLOG_EXIT, "invalid entry, %d", code);
        return -1;
    }
    if (!e->changeable) {
        SLOG("kx_put_inientry", SLOG_EXIT, "cannot change entry, %d", code);
        return -1;
    }
    // Needed besides the test above: the TWAIN rows are marked CHG and would otherwise be written
    // to tarvexw.ini, where no reader looks for them.
    if (e->IsDevice || e->IsEZT) {
        SLOG("kx_put_inientry", SLOG_EXIT, "cannot put dev/EZT entry, %d", code);
        return -1;
    }
    if (!s_ini_path[0]) {
        SLOG("kx_put_inientry", SLOG_EXIT, "ini files not set up, -1");
        return -1;
    }
    char number[16];
    if (e->IsInt) ndcore_sprintf(number, sizeof number, "%d", value);
    // A null text is passed on as an empty one, which read_value treats as no value, so the next
    // read of the entry gives its default.
    if (!win_profile_put(s_ini_path, s_section, e->key, e->IsInt ? number : (text ? text : ""))) {
        SLOG("kx_put_inientry", SLOG_EXIT, "write of %s to <%s> failed, -1", e->key, s_ini_path);
        return -1;
    }
    SLOG("kx_put_inientry", SLOG_EXIT, "%s, 1", e->key);
    return 1;
}

// Order of calls matters: the Camera or Scanner entry must be read first with the same is_camera,
// because the other entries take their key prefix from the name it stored.
int kx_get_deventry(int code, int is_camera, int* is_int, int* value, char* text) {
    SLOG("kx_get_deventry", SLOG_ENTRY, "code %d camera %d", code, is_camera);
    clear_outputs(is_int, value, text);
    const INI_ENTRY* e = kx_find_inientry(code);
    if (!e) {
        SLOG("kx_get_deventry", SLOG_EXIT, "invalid entry, %d", code);
        return -1;
    }
    if (!e->IsDevice) {
        SLOG("kx_get_deventry", SLOG_EXIT, "not a Device entry");
        return -1;
    }
    if (code == INI_CAMERA || code == INI_SCANNER) {
        char name[KX_INI_TEXT_SIZE];
        win_profile_get(s_devices_path, s_section, e->key, "", name, sizeof name);
        int found = name[0] != 0;
        if (!found) ndcore_strlcpy(name, e->sdefault, sizeof name);
        upper_ascii(name);
        // is_camera picks the slot, not the code. The name is stored even when the file held none,
        // so the row's default then replaces the name kept before.
        ndcore_strlcpy(is_camera ? s_camera : s_scanner, name, KX_INI_TEXT_SIZE);
        if (text) ndcore_strlcpy(text, name, KX_INI_TEXT_SIZE);
        SLOG("kx_get_deventry", SLOG_EXIT, "%s <%s>, %d", e->key, name, found);
        return found;
    }
    // Fits the longest case exactly: a name of 255, the '_', a key of 63 and the terminator make
    // 320 bytes.
    char key[KX_INI_TEXT_SIZE + 64];
    // With a camera name read as "cam1", the Model entry is looked up as "CAM1_Model".
    ndcore_sprintf(key, sizeof key, "%s_%s", is_camera ? s_camera : s_scanner, e->key);
    int found = read_value(e, s_devices_path, key, is_int, value, text);
    SLOG("kx_get_deventry", SLOG_EXIT, "%s, %d", key, found);
    return found;
}
