// zo_main.cpp - the start-up sequence and the end of the process.
//
// The order of start-up is binding: the ini files come before the mode,
// the ini mode before the command line may override it, the writeable
// folder before the preferences file, and the preferences before the
// information record is initialised. An unattended Tesk run ("-tesk")
// creates no window and never runs the event loop; every other start
// builds the main window and runs the loop until the window is closed.
// Everything runs on the one GUI thread.
//
// The scanner library's session ends here too, once the run or the event
// loop is over: ending it from an exit handler would run the system
// backends' exit code after their own statics are gone.
//
// Exit statuses: 0 after the event loop or a completed unattended run;
// 1 when the installation cannot start (no usable ini files, an unreadable
// layout database in strip mode, colony settings that need a user in an
// unattended run; the trace or the out-log says why); 2 when an unattended
// run ended early, or was not started because an image or job path on the
// command line was refused.

#include "mainwin/ui/zo_main.h"

#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "assays/zo_elisadb.h"
#include "calibration/ui/cal_auto.h"
#include "core/info/zo_init.h"
#include "core/info/zo_prefs.h"
#include "core/io_lock.h"
#include "core/io_sweep.h"
#include "core/io_temp.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ui/ui_print.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_menu.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "platform/twain/eztw.h"
#include "reports/ui/ui_rep.h"
#include "spots/lda.h"

#include <cstdio>
#include <string>

char g_cTeskOffsetsFile[ZO_START_PATH_SIZE];
char g_cTeskPollingFile[ZO_START_PATH_SIZE];
char g_cTeskExportDir[ZO_START_PATH_SIZE];
int g_bZebraDebug = 0;
int g_bDeveloper = 0;
int g_bCamIsColor = 0;
int s_bDevIniConfigError = 0;
int s_bAutoCalibrate = 0;

// The text of an ini entry (empty when it has none); its reader's result.
static int ini_text(int code, char* out) {
    int is_int = 0, value = 0;
    int r = kx_get_inientry(code, &is_int, &value, out);
    if (is_int) std::snprintf(out, KX_INI_TEXT_SIZE, "%d", value);
    return r;
}

static int ini_int(int code) {
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE];
    kx_get_inientry(code, &is_int, &value, text);
    return is_int ? value : (int)ndcore_str_to_int(text);
}

int GetIniFileMode(int* mode, int* zebra, int* elisa, int* nsf, int* pipe) {
    SLOG("GetIniFileMode", SLOG_ENTRY, "start");
    char word[KX_INI_TEXT_SIZE], imager[KX_INI_TEXT_SIZE];
    ini_text(INI_SINGLEMODE, word);
    ini_text(INI_COLONYIMAGER, imager);
    *pipe = 0;
    if (ndcore_str_cmp_nocase(imager, "true") == 0) *pipe = 1;
    if (ndcore_str_cmp_nocase(imager, "false") == 0) *pipe = -1;
    *mode = SM_NONE;
    *zebra = *elisa = *nsf = 0;
    auto is = [&](const char* w) { return ndcore_str_cmp_nocase(word, w) == 0; };
    if (is("1d")) {
        *mode = SM_1D;
    } else if (is("elisa")) {
        *mode = SM_BLOT;
        *elisa = 1;
    } else if (is("nsf")) {
        *mode = SM_2D;
        *nsf = 1;
    } else if (is("2d")) {
        *mode = SM_2D;
    } else if (is("colony")) {
        *mode = SM_COLONY;
    } else if (is("zebra")) {
        *mode = SM_COLONY;
        *zebra = 1;
    } else if (is("blot")) {
        *mode = SM_BLOT;
    }
    int found = *mode != SM_NONE;
    SLOG("GetIniFileMode", SLOG_EXIT, "<%s>: mode %d zebra %d elisa %d nsf %d pipe %d, %d", word,
         *mode, *zebra, *elisa, *nsf, *pipe, found);
    return found;
}

const char* SetupPrfFileName(int single_mode) {
    switch (single_mode) {
    case SM_1D:
        return "_init1.prf";
    case SM_2D:
        return "_init2.prf";
    case SM_COLONY:
        return "_initC.prf";
    case SM_BLOT:
        return "_initB.prf";
    default:
        return "_init.prf";
    }
}

int GetLocaleForPageSetup() {
    char locale[KX_INI_TEXT_SIZE];
    ini_text(INI_LOCALE, locale);
    int us = ndcore_str_cmp_nocase(locale, "US") == 0;
    SLOG("GetLocaleForPageSetup", SLOG_EXIT, "<%s>, %d", locale, us);
    return us;
}

char* zo_prefs_path(char* out, size_t size) {
    char folder[KX_INI_TEXT_SIZE], two[4];
    ini_text(INI_WRITEDIR, folder);
    if (!folder[0]) ndcore_strlcpy(folder, kx_writeable_path(), sizeof folder);
    ndcore_sprintf(out, size, "%s%s%s", folder, tvx_app_2letter(two, sizeof two, 0),
                   SetupPrfFileName(g_SingleMode));
    return out;
}

// The remaining ini entries: Tesk files, debug switches, default resolution.
static void apply_ini_entries() {
    char text[KX_INI_TEXT_SIZE];
    ini_text(INI_TESKOFFSETS, text);
    ndcore_strlcpy(g_cTeskOffsetsFile, text, sizeof g_cTeskOffsetsFile);
    ini_text(INI_TESKPOLLING, text);
    ndcore_strlcpy(g_cTeskPollingFile, text, sizeof g_cTeskPollingFile);
    g_cTeskExportDir[0] = 0;
    if (ini_text(INI_TESKEXPORTDIR, text) == 1)
        ndcore_strlcpy(g_cTeskExportDir, text, sizeof g_cTeskExportDir);
    ini_text(INI_ZEBRADEBUG, text);
    if (ndcore_str_cmp_nocase(text, "yes") == 0) g_bZebraDebug = 1;
    ini_text(INI_DEVELOPER, text);
    if (ndcore_str_cmp_nocase(text, "yes") == 0) g_bDeveloper = 1;
    tik_set_default(ini_int(INI_DEFAULTRESOLUTION), ini_int(INI_DEFAULTSCALING));
    SLOG("zo_main", SLOG_DETAIL4, "offsets <%s>, polling <%s>, export <%s>, developer %d",
         g_cTeskOffsetsFile, g_cTeskPollingFile, g_cTeskExportDir, g_bDeveloper);
}

// end_scanner_library: the scanner library's session ends with the
// program's work, never later from an exit handler.
static void end_scanner_library() {
    SLOG("zo_main", SLOG_DETAIL4, "scanner library ended %d", eztw_shutdown());
}

// The unattended road: the colony plan runs without any window. An image
// or job named on the command line and refused runs nothing: the run would
// otherwise take images the operator did not name.
static int unattended_run(ZO_INFO* info) {
    const char *option, *path;
    int limit;
    if (zo_argv_refused(0, &option, &path, &limit)) {
        OutLogLog("zo_main", "The %s path %s is refused: a path may hold at most %d characters.",
                  option, path, limit);
        SLOG("zo_main", SLOG_EXIT, "%s path refused, nothing run", option);
        return ZO_EXIT_RUN_FAILED;
    }
    S_tesk_ptr = &info->tesk_plans[3];
    SLOG("zo_main", SLOG_DETAIL4, "Tesk Auto Run");
    if (tesk_auto_ops(13) != 0) {
        OutLogLog("zo_main",
                  "Colony Tesk preferences require manual intervention. Cannot continue.");
        SLOG("zo_main", SLOG_EXIT, "tesk prefs require intervention");
        return ZO_EXIT_SETUP;
    }
    mh_set_suppress(1, 1);
    // no window: the status texts go to the trace and the out-log
    zo_set_run_state_hook(zo_run_state_hook);
    tesk_load_ops(13);
    int failed = tesk_dispatchNG();
    zo_release_left_locks();
    // a run whose out-log lost lines has not told its operator everything
    const int log_lost = OutLogFailed();
    SLOG("zo_main", SLOG_EXIT, "done with tesk auto run, %d, out-log lost lines %d", failed,
         log_lost);
    return failed || log_lost ? ZO_EXIT_RUN_FAILED : ZO_EXIT_OK;
}

// The window road: the main window in the configured mode, then the loop.
static int window_road(ZO_INFO* info, int want_autocal) {
    ND_WIDGET win = zo_main_activate(g_SingleMode);
    if (!win) {
        std::fprintf(stderr, "tarvex: the resource file has no main window\n");
        SLOG("zo_main", SLOG_EXIT, "no main window, 1");
        return ZO_EXIT_SETUP;
    }
    zo_set_title();
    s_bAutoCalibrate = want_autocal ? InitCalandEquData() : 0;
    SetAutoCalibrate(s_bAutoCalibrate);
    if (g_bMaximize) ndvgm_window_maximize(win);
    ndvgm_window_show(win);

    // the mode button of the installation's mode (all modes start in 1-D)
    static const int kButton[4] = {0, 1, 3, 2};
    int mode = g_SingleMode >= SM_1D && g_SingleMode <= SM_BLOT ? g_SingleMode : ZO_BANDS;
    zo_analysis_set(mode, ndres_child(ndres_child(win, ZO_MAIN_MODES), kButton[mode]));
    zo_menu_config(win, info);

    int count = 0;
    char** list = MakeTwainDevList(&count);
    ReleaseTwainDevList(list, count);
    SLOG("zo_main", SLOG_DETAIL4, "#Twain Devs %d", count);

    // an image or job named and refused is said before the window is used
    const char *option, *path;
    int limit;
    for (int n = 0; zo_argv_refused(n, &option, &path, &limit); n++)
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), path, limit);
    if (g_cAutoImage[0]) mainNfySelMenuBar(win, ZO_CMD_OPEN);
    ndvgm_main_loop();
    end_scanner_library();
    ndgw_exit();
    SLOG("zo_main", SLOG_EXIT, "event loop ended, 0");
    return ZO_EXIT_OK;
}

// The head of the toolkit's error-trap chain, where printing links its frames.
static ND_ERR_FRAME** s_err_chain = nullptr;

int zo_main(int argc, char** argv) {
    s_err_chain = ndcore_err_chain();
    ndcore_init();
    ndgw_init();
    ndgw_init_dialogs();
    if (!ndres_open("zo", "zo.dat")) {
        std::fprintf(stderr,
                     "tarvex: cannot read the resource file zo.dat in the current folder\n");
        return ZO_EXIT_SETUP;
    }
    char trace_folder[KX_PATH_SIZE];
    SlogIni(slog_default_folder(trace_folder, sizeof trace_folder));
    SLOG("zo_main", SLOG_ENTRY, "argc %d", argc);
    SLOG("zo_main", SLOG_DETAIL4, "error chain at %p", (void*)s_err_chain);

    if (!SetupIniFileName()) {
        SLOG("zo_main", SLOG_EXIT, "cannot read ini file");
        std::fprintf(stderr,
                     "tarvex: cannot read the ini file tarvex7.ini in the current folder\n");
        return ZO_EXIT_SETUP;
    }
    int mode, zebra, elisa, nsf, pipe;
    if (GetIniFileMode(&mode, &zebra, &elisa, &nsf, &pipe) && g_SingleMode == SM_ALL) {
        g_SingleMode = mode;
        g_bZebra = zebra;
        g_bElisa = elisa;
        g_bNSF = nsf;
        if (g_bPipe == 0 && pipe == 1) g_bPipe = 1;
    }
    ui_lang_init();
    ui_rep_set_elisa(g_bElisa);
    if (g_bNSF) SLOG("zo_main", SLOG_DETAIL4, "lda_main %d", lda_main());
    int want_autocal = 0;
    if (p11ReadDevicesIni(&want_autocal, &g_bCamIsColor) != 0) s_bDevIniConfigError = 1;

    zo_parse_argv(argc, argv);
    // an unattended run must never wait on a message box, not even before the run
    if (g_bAutoTesk) mh_set_suppress(1, 1);
    // "-mode elisa" on the command line gets strip report windows too
    ui_rep_set_elisa(g_bElisa);
    if (g_bElisa) {
        if (zo_ElisaDB_init("") < 0) {
            // no window yet: the trace and the standard error say which file and why
            const std::string why = zo_ElisaDB_init_error();
            SLOG("zo_main", SLOG_EXIT, "LayoutDB init error: <%s> %s", zo_ElisaDB_path(),
                 why.c_str());
            std::fprintf(stderr, "tarvex: cannot read the layout database %s: %s\n",
                         zo_ElisaDB_path(), why.c_str());
            return ZO_EXIT_SETUP;
        }
        io_ignore_locks(1);
    }

    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    char writeable[KX_PATH_SIZE];
    ndcore_strlcpy(writeable, kx_writeable_path(), sizeof writeable);
    SetWriteableDIBPath(writeable);
    // the report files that windows killed in earlier runs left go; a
    // sweep that cannot run leaves them, never the start
    io_temp_sweep_left();

    char prefs[KX_PATH_SIZE];
    zo_prefs_path(prefs, sizeof prefs);
    SLOG("zo_main", SLOG_DETAIL4, "preferences <%s>", prefs);
    zo_read_and_prep_prefs(prefs, info);
    zo_info_init(info);
    ui_print_pagesetup(GetLocaleForPageSetup());
    apply_ini_entries();

    if (g_bAutoTesk) {
        const int status = unattended_run(info);
        // a camera run used the scanner library: it ends with the work
        end_scanner_library();
        return status;
    }
    return window_road(info, want_autocal);
}
