// ui_print.cpp - everything the program prints goes through ui_print,
// which hands a widget (or a rectangle of it) and its page settings to
// the toolkit's print document and job and runs the print dialog. A print
// to a file writes the file named in the dialog; only when the dialog
// named none is the file asked for with the picker.
//
// The image area printed whole (Print Image, the photo pages) prints the
// whole image: for the time of the print it is painted at zoom 1 over a
// document that is exactly the image, so one image pixel is one pixel of
// the picture and the overlays land where they mark; the user's zoom and
// scroll position come back afterwards. A rectangle of it (Print view)
// prints what the area shows.
//
// A toolkit failure while printing is caught by an error frame linked at
// the head of the toolkit's error-trap chain for the duration of the
// print; nothing jumps: the frame is tested after each step, the document
// and job are freed and the default settings restored on every path. A
// print that fails says so. Settings records always start as a copy of the
// toolkit's defaults. GUI thread only.

#include "display/ui/ui_print.h"

#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_pick.h"
#include "core/io_temp.h"
#include "core/kx_ini.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/info/zo_init.h"
#include "display/ih_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <array>
#include <cstring>

enum { PRINT_PATH_SIZE = 260 };
static char s_cPrintFile[PRINT_PATH_SIZE]; // the last chosen print file

// The photo page: 4 x 6 inches, with the margins of the two printers.
enum { PHOTO_SHEET = 0, PHOTO_ROLL = 1 };
static const double kPhotoWidth = 288, kPhotoHeight = 432;

namespace {

// ShownView: the image area's view as the user left it, kept while the
// whole image is printed.
struct ShownView {
    bool kept = false;
    SAREA_SCROLL scroll{};
    int32_t zoom = 1, new_zoom = 1, zoom_prev = 1;
    int32_t view[8] = {}; // the view words of the display record, as view_words lists them
};

// view_words: the display record's words of the view last displayed.
std::array<int32_t*, 8> view_words(IH_IMAGE* img) {
    return {&img->view_x, &img->view_x_prev, &img->view_y, &img->view_y_prev,
            &img->view_h, &img->view_h_prev, &img->view_w, &img->view_w_prev};
}

// whole_image_begin: when widget is the image area, printed whole with an
// image shown, makes it show the whole image at zoom 1 (its document
// exactly the image, from the origin) and keeps its view in *kept.
void whole_image_begin(ND_WIDGET widget, const ND_RECT* rect, ShownView* kept) {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    if (rect || !widget || widget != zo_get_image_area() || !img || !img->icon || img->width <= 0 ||
        img->height <= 0)
        return;
    kept->kept = true;
    ndtkit_sarea_get_scroll(widget, &kept->scroll);
    kept->zoom = img->zoom;
    kept->new_zoom = img->new_zoom;
    kept->zoom_prev = img->zoom_prev;
    std::array<int32_t*, 8> v = view_words(img);
    for (size_t i = 0; i < v.size(); i++)
        kept->view[i] = *v[i];
    SAREA_SCROLL whole = kept->scroll;
    whole.extent = whole.document = ND_RECT{0, 0, img->width, img->height};
    whole.view.x = whole.view.y = 0;
    ndtkit_sarea_set_extent(widget, &whole);
    img->zoom = img->new_zoom = 1;
    SLOG("ui_print", SLOG_DETAIL4, "the whole image, %dx%d at zoom 1 (shown at %d)", img->width,
         img->height, kept->new_zoom);
}

// whole_image_end: the view kept by whole_image_begin back, repainted.
void whole_image_end(ND_WIDGET widget, const ShownView& kept) {
    if (!kept.kept) return;
    ndtkit_sarea_set_extent(widget, &kept.scroll);
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    if (img) {
        img->zoom = kept.zoom;
        img->new_zoom = kept.new_zoom;
        img->zoom_prev = kept.zoom_prev;
        std::array<int32_t*, 8> v = view_words(img);
        for (size_t i = 0; i < v.size(); i++)
            *v[i] = kept.view[i];
        // the zoomed part the pixmap route keeps was made for the print
        img->redisplay = 1;
    }
    ndtkit_sarea_repaint(widget, 1);
}

// say_failed: the alert of a print that failed (toolkit code); path is the
// print file, or null for a printer.
void say_failed(int code, const char* path) {
    switch (code) {
    case ND_PRINT_NO_GHOSTSCRIPT:
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_PRINT_NO_GHOSTSCRIPT), path ? path : "");
        break;
    case ND_PRINT_GHOSTSCRIPT_FAILED:
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_PRINT_CONVERT_FAILED), path ? path : "");
        break;
    case ND_PRINT_WRITE_FAILED:
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_WRITE_FAILED), path ? path : "");
        break;
    case ND_PRINT_WORK_FAILED: {
        // the destination's disk is not at fault: the work folder is named
        char work[1024];
        ndvgm_print_work_folder(work, sizeof work);
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_PRINT_WORK_FAILED), work);
        break;
    }
    default:
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_PRINT_FAILED));
        break;
    }
}

} // namespace

void ui_print(ND_WIDGET widget, const char* folder, const ND_RECT* rect,
              const ND_PRINT_SETTINGS* settings) {
    ND_ERR_FRAME frame{};
    ndcore_err_link(&frame, "ui_print");
    SLOG("ui_print", SLOG_ENTRY, "wgt %p, print_rect %p, page_info %p", (void*)widget,
         (const void*)rect, (const void*)settings);
    SLOG("ui_print", SLOG_DETAIL4, "strDir %s", folder ? folder : "(none)");
    if (settings) SLOG("ui_print", SLOG_DETAIL4, "orient %d", settings->orient);

    ND_PRINT_SETTINGS saved;
    ndvgm_print_get_defaults(&saved);
    char dir[PRINT_PATH_SIZE];
    ndcore_strlcpy(dir, folder ? folder : "", sizeof dir);

    ND_PRINT_DOC doc = nullptr;
    ND_PRINT_JOB job = nullptr;
    int failed = ND_PRINT_OK;
    char failed_file[sizeof(ND_PRINT_DEST::path)] = "";
    char part[4096] = ""; // the temporary file of a print to a file
    bool placed = false;  // and renamed over the file
    do {
        doc = ndvgm_print_doc_new();
        if (!doc || frame.caught) break;
        if (settings) ndvgm_print_doc_set_page(doc, settings);
        if (rect)
            ndvgm_print_doc_add_area(doc, widget, rect);
        else
            ndvgm_print_doc_add_widget(doc, widget);
        job = ndvgm_print_job_new(doc);
        if (!job || frame.caught) break;
        if (!ndvgm_print_dialog(job) || frame.caught) {
            SLOG("ui_print", SLOG_DETAIL4, "can't display print dialog, goto err_catch...");
            break;
        }
        ND_PRINT_DEST dest;
        ndvgm_print_job_get_dest(job, &dest);
        if (dest.kind == ND_DEST_FILE) {
            SLOG("ui_print", SLOG_DETAIL4, "printing to file <%s>...", dest.path);
            // the file named in the print dialog (which asked before
            // replacing one) is the one written; only a dialog that named
            // none leaves the question to the file picker
            if (!dest.path[0]) {
                const char* path = ui_get_filename(folder ? dir : nullptr);
                if (!path) break;
                ndcore_strlcpy(dest.path, path, sizeof dest.path);
            }
            dest.reserved2 = 0;
            // written as a held temporary file beside it (its folder first
            // swept of what killed prints and other writes left there),
            // renamed over it once whole
            if (!io_temp_name_beside(part, sizeof part, dest.path)) {
                failed = ND_PRINT_WRITE_FAILED;
                ndcore_strlcpy(failed_file, dest.path, sizeof failed_file);
                break;
            }
            ndvgm_print_job_set_part(job, part);
        }
        ndvgm_print_job_set_dest(job, &dest);
        ShownView shown;
        whole_image_begin(widget, rect, &shown);
        failed = ndvgm_print_job_run(job);
        whole_image_end(widget, shown);
        placed = failed == ND_PRINT_OK;
        if (failed != ND_PRINT_OK && dest.kind == ND_DEST_FILE)
            ndcore_strlcpy(failed_file, dest.path, sizeof failed_file);
        SLOG("ui_print", SLOG_DETAIL4, "done, %d", failed);
    } while (false);

    // clean-up, on every path
    if (part[0] && !placed) io_delete(part);
    io_temp_let_go(part);
    ndvgm_print_job_free(job);
    ndvgm_print_doc_free(doc);
    ndvgm_print_set_defaults(&saved);
    if (frame.caught) {
        ndcore_err_end_catch(&frame);
        SLOG("ui_print", SLOG_EXIT, "at bottom of error catch, code %d", frame.code);
    } else {
        ndcore_err_unlink(&frame);
        SLOG("ui_print", SLOG_EXIT, "done");
    }
    // nothing was printed: the user hears why
    if (failed != ND_PRINT_OK) say_failed(failed, failed_file[0] ? failed_file : nullptr);
}

const char* ui_get_filename(const char* folder) {
    const char* dir = folder ? folder : ".";
    SLOG("ui_get_filename", SLOG_ENTRY, "strDirArg <%s>", dir);
    char path[PRINT_PATH_SIZE];
    if (!io_win32_singlefile(path, sizeof path, "File...", dir, "lanes.ps",
                             "PostScript Files (*.ps)", ".ps", 1, 0)) {
        SLOG("ui_get_filename", SLOG_EXIT, "no file selected, NULL");
        return nullptr;
    }
    // an existing file is kept until the new one is written over it
    if (io_file_exists(path) &&
        mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), path) != MH_YES) {
        SLOG("ui_get_filename", SLOG_EXIT, "user says 'no' to overwrite");
        return nullptr;
    }
    ndcore_strlcpy(s_cPrintFile, path, sizeof s_cPrintFile);
    SLOG("ui_get_filename", SLOG_EXIT, "s_cPrintFile <%s>", s_cPrintFile);
    return s_cPrintFile;
}

void ui_print_window(ND_WIDGET window, const char* folder) {
    SLOG("ui_print_window", SLOG_ENTRY, "window %p", (void*)window);
    int was_maximized = ndvgm_window_is_maximized(window);
    ND_PRINT_SETTINGS settings;
    ndvgm_print_get_defaults(&settings);
    settings.orient = 1;
    settings.scale_mode = 2;
    if (!was_maximized) ndvgm_window_maximize(window);
    ndvgm_flush();
    ND_RECT own;
    ndvgm_window_get_geometry(window, &own);
    own.x = own.y = 0;
    ui_print(window, folder, &own, &settings);
    if (!was_maximized) ndvgm_window_restore(window);
    SLOG("ui_print_window", SLOG_EXIT, "maximised before %d", was_maximized);
}

void ui_print_pagesetup(int us) {
    SLOG("ui_print_pagesetup", SLOG_ENTRY, "bUS %d", us);
    ND_PRINT_SETTINGS settings;
    ndvgm_print_get_defaults(&settings);
    SLOG("ui_print_pagesetup", SLOG_DETAIL4, "PaperType starts %d", settings.paper_type);
    settings.paper_type = us ? 1 : 15;
    ndvgm_print_set_defaults(&settings);
    SLOG("ui_print_pagesetup", SLOG_EXIT, "PaperType ends %d", settings.paper_type);
}

void zo_print_photo_activate() {
    SLOG("zo_print_photo_activate", SLOG_ENTRY, "start");
    int is_int = 0, flag = 0;
    char value[KX_INI_TEXT_SIZE];
    int found = kx_get_inientry(INI_PHOTOPRINTER, &is_int, &flag, value);
    SLOG("zo_print_photo_activate", SLOG_DETAIL4, "bFound %d, cGetBuff <%s>", found, value);
    if (found != 1) {
        mh_info_box("PhotoPrinter must be set to \"sheet\", \"roll\", or \"none\".");
        SLOG("zo_print_photo_activate", SLOG_EXIT, "bad photoprinter");
        return;
    }
    int mode;
    if (ndcore_str_cmp_nocase(value, "sheet") == 0) {
        mode = PHOTO_SHEET;
    } else if (ndcore_str_cmp_nocase(value, "roll") == 0) {
        mode = PHOTO_ROLL;
    } else if (ndcore_str_cmp_nocase(value, "none") == 0) {
        SLOG("zo_print_photo_activate", SLOG_EXIT, "bad photo printer");
        return;
    } else {
        mode = flag; // a text entry's flag is 0: printed as for a sheet printer
    }
    // the photo window of the resource file is not shown; it goes after the print
    ND_WIDGET photo = ndvgm_load_window("zo_print_photo", "WinPrintPhoto");
    zo_print_photo_page(mode, 0);
    if (photo) ndvgm_window_destroy(photo);
    SLOG("zo_print_photo_activate", SLOG_EXIT, "mode %d", mode);
}

void zo_print_photo_page(int mode, int orientation) {
    SLOG("zo_print_photo_page", SLOG_ENTRY, "mode %d, orientation %d", mode, orientation);
    ND_PRINT_SETTINGS s;
    ndvgm_print_get_defaults(&s);
    s.paper_type = 0;
    s.orient = orientation;
    s.page_w = kPhotoWidth;
    s.page_h = kPhotoHeight;
    s.margin[0] = 18;
    s.margin[1] = 18;
    // a sheet printer reaches past the paper's right edge (negative): the
    // image still fits inside the paper
    s.margin[2] = mode == PHOTO_ROLL ? 72 : -108;
    s.margin[3] = 18;
    s.scale_mode = 2;
    ui_print(zo_get_image_area(), nullptr, nullptr, &s);
    SLOG("zo_print_photo_page", SLOG_EXIT, "done");
}
