// kx_ini.h - the ini configuration: every setting of an installation is an
// entry known by a number (INI_CODE 0 to 81; 70 is not assigned). One
// static table gives each entry its key, kind, source and default.
//
// Three files hold the values, each with one section "ZO" + "34":
//   tarvex7.ini  read-only, in the current folder; its six required entries
//                (Company, HelpDir, HomeDir, Splash, Title, WriteDir) are
//                checked and copied into the table once at start;
//   tarvexw.ini  in the writeable folder (WriteDir): writeable entries,
//                read at every call, so a change is seen at the next read;
//   devices.ini  in the writeable folder: camera and scanner entries.
// Folder values end with '/'; a trailing '\' is taken as '/'.
// All code reads settings only through kx_get_inientry, kx_get_deventry and
// kx_put_inientry. GUI thread only.
#pragma once

#include <cstddef>

// INI_CODE: the entry numbers.
enum INI_CODE {
    INI_APPTITLE = 0,
    INI_CHARSPERREPORTLINE = 1,
    INI_COLONYTHRESH = 2,
    INI_COMPANY = 3,
    INI_DBLOCATION = 4,
    INI_DEFAULTDATASOURCE = 5,
    INI_DEFAULTRESOLUTION = 6, // default pixel size of images without one: a mantissa of
    INI_DEFAULTSCALING = 7,    // 10^DefaultScaling mm (85 and -3: 0.085 mm); never dpi
    INI_EQUALIZATIONMAXIMUM = 8,
    INI_EXCELHELPERDIR = 9,
    INI_HELPDIR = 10,
    INI_HOMEDIR = 11,
    INI_LINESPERREPORTPAGE = 12,
    INI_LOCALE = 13,
    INI_PHOTOPRINTER = 14,
    INI_TESKOFFSETS = 15,
    INI_TESKPOLLING = 16,
    INI_REPORTCUSTOM = 17,
    INI_SINGLEMODE = 18,
    INI_SPLASH = 19,
    INI_TITLE = 20,
    INI_TZ_DAYNAME = 21,
    INI_TZ_STDNAME = 22,
    INI_USER = 23,
    INI_WRITEDIR = 24,
    INI_AUTOCALIBRATE = 25,
    INI_AUTOCALTESTIMAGE = 26,
    INI_BITDEPTH = 27,
    INI_CALSTRIPAREA = 28,
    INI_COLORCAPABILITY = 29,
    INI_DATASOURCE = 30,
    INI_CAMERA = 31,
    INI_SCANNER = 32,
    INI_IMAGEAREA = 33,
    INI_IMAGEORIENT = 34,
    INI_MODEL = 35,
    INI_NAME = 36,
    INI_SHOWGUIPARAMS = 37,
    INI_TESTIMAGE = 38,
    INI_TWAINHIDEGUI = 39,
    INI_EZT_COMMENTS = 40,
    INI_EZT_CONFIG = 41,
    INI_EZT_NAME = 42,
    INI_EZT_SOURCE = 43,
    INI_EZT_XRES = 44,
    INI_EZT_YRES = 45,
    INI_POLLINGINITTIMEOUT = 46,
    INI_POLLINGRUNTIMEOUT = 47,
    INI_TESKEXPORTDIR = 48,
    INI_COLONYIMAGER = 49,
    INI_ZEBRABLACK = 50,
    INI_ZEBRAMAXLENGTH = 51,
    INI_ZEBRAMINLENGTH = 52,
    INI_ZEBRAANNOTATION = 53,
    INI_ZEBRADWFILTERWIDTH = 54,
    INI_ZEBRADWMINIMUMWIDTH = 55,
    INI_ZEBRADWMINIMUMSIZE = 56,
    INI_ZEBRADWMINIMUMVALUE = 57,
    INI_ZEBRADWBLACK = 58,
    INI_CALSCANTRANFILE = 59,
    INI_CALSCANREFLFILE = 60,
    INI_ZEBRADEBUG = 61,
    INI_FRACTIONSREPORTINFORMATION = 62,
    INI_FRACTIONSREPORTTITLE = 63,
    INI_DEFAULTLANEBACKGROUND = 64,
    INI_FRACTIONSREPORTLANGUAGE = 65,
    INI_ELISALAYOUTDB = 66,
    INI_ELISAREPORTTITLE = 67,
    INI_DEVELOPER = 68,
    INI_TESKIMAGES = 69,
    // 70 is not assigned
    INI_ELISAHOSTFOLDER = 71,
    INI_ELISANORMALIZEBASE = 72,
    INI_ELISAXMLOUTFOLDER = 73,
    INI_ELISAIMAGESPERPAGE = 74,
    INI_GUILANGUAGE = 75,
    INI_ELISATOONEW = 76,
    INI_ELISATOOOLD = 77,
    INI_ELISAOVERRIDE = 78,
    INI_PRINTPDFEXE = 79,
    INI_ELISAIMAGEOUTFOLDER = 80,
    INI_ELISATEXTOUTFOLDER = 81,
};

// KX_INI_TEXT_SIZE: every ini text fits 255 bytes plus the terminator; the
// text buffer given to the readers must hold this many bytes.
constexpr size_t KX_INI_TEXT_SIZE = 256;
// KX_PATH_SIZE: path texts hold up to 259 bytes plus the terminator.
constexpr size_t KX_PATH_SIZE = 260;

// INI_ENTRY: one row of the table.
struct INI_ENTRY {
    int code;                        // the INI_CODE
    char key[64];                    // key name in the ini file, up to 63 characters
    int IsDevice;                    // 0/1: lives in devices.ini under a device name
    int IsEZT;                       // 0/1: a TWAIN entry that neither reader serves
    int IsInt;                       // 0/1: an integer (read with atoi, written in decimal)
    int IsWriteable;                 // 0/1: read from tarvexw.ini at every call; 0 = from the table
    int changeable;                  // 0/1: kx_put_inientry may write it
    int idefault;                    // integer default (-1 for a text entry)
    char sdefault[KX_INI_TEXT_SIZE]; // text default; the required entries get their value here
};

// g_szWriteablePath: copy of the writeable folder, set by SetupIniFileName.
extern char g_szWriteablePath[KX_PATH_SIZE];

// SetupIniFileName: kx_init_inifiles("ZO", "34", g_szWriteablePath).
// 1 when the ini files are usable, else 0 (the reason is only traced).
int SetupIniFileName();

// kx_init_inifiles: checks the required entries of tarvex7.ini in the
// current folder and copies them into the table; sets the writeable
// folder (also the temporary-file folder) and the paths of tarvexw.ini and
// devices.ini in it; copies the folder into out_folder (size bytes).
// Returns 1, or 0 when the file, its section or a required entry is
// missing, a folder value is shorter than 2 characters, a value does not
// fit 255 bytes with its separator, or WriteDir is too long for the paths
// made from it to fit KX_PATH_SIZE. On 0 nothing is changed but the output
// folder, which is left empty.
int kx_init_inifiles(const char* app, const char* version, char* out_folder, size_t size);

// kx_writeable_path: the writeable folder (WriteDir with its trailing '/');
// "" before kx_init_inifiles.
const char* kx_writeable_path();

// kx_find_inientry: the table row of code, or null.
const INI_ENTRY* kx_find_inientry(int code);

// kx_get_inientry: the value of a table or writeable entry. All outputs are
// cleared first; text must hold KX_INI_TEXT_SIZE bytes. Returns 1 when the
// value came from the file (or the table for read-only entries), 0 when the
// default was given, -1 for an unknown code or a device or TWAIN entry.
// An integer entry gives *is_int 1, the number in *value and text empty; a
// text entry gives *is_int 0, *value 0 and the text.
int kx_get_inientry(int code, int* is_int, int* value, char* text);

// kx_put_inientry: writes a changeable writeable entry into tarvexw.ini
// (the integer in decimal for integer entries, else text). 1 written; -1
// for an unknown, unchangeable, device or TWAIN code, or when the write
// failed (or the ini files were not set up).
int kx_put_inientry(int code, int value, const char* text);

// kx_get_deventry: a device entry of devices.ini. Camera (31) and Scanner
// (32) read their own key; the name, upper-cased, is kept as the camera
// name when is_camera is set, else as the scanner name (integer outputs 0).
// Other device entries read the key "NAME_key" with the kept camera or
// scanner name. Outputs cleared first; text must hold KX_INI_TEXT_SIZE
// bytes. Returns 1 when a non-empty value was read, 0 when the default was
// given, -1 for an unknown code or one that is not a device entry.
int kx_get_deventry(int code, int is_camera, int* is_int, int* value, char* text);
