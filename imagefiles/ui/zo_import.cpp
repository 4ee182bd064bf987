// zo_import.cpp - the import commands and the end of the crop command (see
// zo_import.h).
//
// Every command goes the same way: a source (picked, or named by a batch
// job), the converter's check, a destination (picked, or formed from a
// batch plan's names) with the overwrite and lock questions, then the
// conversion into a temporary image in the destination's folder, which
// zo_replace_image puts in place. The folders the user last used
// (loc_import, loc_images) live in the information record.

#include "imagefiles/ui/zo_import.h"

#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_lock.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "imagefiles/io_bmp.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_tiff.h"
#include "imagefiles/ui/ui_res.h"
#include "imagefiles/ui/ui_tifsv.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "mainwin/zo_replace.h"
#include "platform/toolkit/ndcore.h"
#include "spots/zo_nsf.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

constexpr size_t PATH = 4096;

std::string root_of(const std::string& path) {
    char out[PATH];
    return io_pathname_root(out, sizeof out, path.c_str()) ? out : "";
}
std::string folder_of(const std::string& path) {
    char out[PATH];
    return io_path_dir(path.c_str(), out, sizeof out) ? out : "";
}
std::string file_of(const std::string& path) {
    char out[PATH];
    return io_path_file(path.c_str(), out, sizeof out) ? out : "";
}
// join: folder and name with one '/' between them.
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

void set_text(char* field, size_t size, const std::string& text) {
    ndcore_strlcpy(field, text.c_str(), size);
}

// same_file: a and b name one file (links and other spellings included).
bool same_file(const std::string& a, const std::string& b) {
    std::error_code e;
    if (std::filesystem::equivalent(a, b, e)) return true;
    return std::filesystem::absolute(a, e).lexically_normal() ==
           std::filesystem::absolute(b, e).lexically_normal();
}

// batch_root: the plan names its images after curr_name.
bool batch_root(ZO_INFO* info) {
    return InTeskBlotColonyNSF(info) && S_tesk_ptr && S_tesk_ptr->bUsingRoot;
}

// fits_image_path: true when dest fits an image path; else it is refused
// aloud before anything is written or locked, as every picker refuses a
// path that does not fit: cut, it would name another image (and the new
// image would be written whole under its own name, then not found).
bool fits_image_path(const std::string& dest) {
    if (dest.size() < ZO_PATH_SIZE) return true;
    mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), dest.c_str(), ZO_PATH_SIZE - 1);
    SLOG("zo_import", SLOG_DETAIL1, "destination of %d characters refused", (int)dest.size());
    return false;
}

// confirm_overwrite: the questions before an existing image is replaced.
// True when the import may go on.
bool confirm_overwrite(const std::string& dest, bool overwrite) {
    if (!io_file_exists(dest.c_str())) return true;
    if (!overwrite) {
        char* others = io_query_analysis_files(root_of(dest).c_str(), "Tarvex Densoria");
        int answer = others && *others
                         ? mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_WITH_OTHERS),
                                    dest.c_str(), others)
                         : mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), dest.c_str());
        kx_free(others);
        if (answer != MH_YES) return false;
        // a lock this run made is the image open in this window, not
        // another user's or program's: the question says which it is
        const int text =
            zo_image_locked_here(dest.c_str()) ? ZO_MSG_REPLACE_OPEN_IMAGE : ZO_MSG_LOCKED;
        if (io_is_locked(dest.c_str()) &&
            mh_alert(MH_ALERT_YES_NO, zo_msg(text), dest.c_str()) == MH_NO)
            return false;
    }
    return true;
}

// choose_destination: the destination steps shared by the imports. root is
// the destination's root as the import formed it; ask opens the picker. The
// destination image path into *dest; false when the user cancelled or
// declined. The images folder becomes the destination's, except in a
// strip or NSF run (remember false): their images go where the job puts
// them, and the user's next import still starts in the user's own folder.
bool choose_destination(ZO_INFO* info, const std::string& root, bool ask, bool overwrite,
                        std::string* dest, bool remember = true) {
    std::string chosen = root + ".tvx";
    if (ask) {
        // the picker refuses aloud a path longer than an image path may be
        char out[ZO_PATH_SIZE];
        if (!io_win32_singletvx(out, sizeof out, "Destination image...", info->loc_images,
                                sizeof info->loc_images, file_of(root + ".tvx").c_str(), 0))
            return false;
        chosen = out;
    }
    *dest = root_of(chosen) + ".tvx"; // whatever extension was typed
    if (!fits_image_path(*dest)) return false;
    if (remember) set_text(info->loc_images, sizeof info->loc_images, folder_of(chosen));
    return confirm_overwrite(*dest, overwrite);
}

// temp_beside: a temporary name in dest's folder for the new image.
std::string temp_beside(const std::string& dest) {
    char out[PATH];
    return zo_replace_temp(out, sizeof out, dest.c_str()) ? out : "";
}

// put_in_place: the converted image tmp as dest. True, or false with tmp
// gone and *not_written (when given) the file of dest not written.
bool put_in_place(const std::string& tmp, const std::string& dest,
                  std::string* not_written = nullptr) {
    if (zo_replace_image(tmp.c_str(), dest.c_str(), not_written)) return true;
    zo_replace_discard(tmp.c_str());
    return false;
}

// imported: the new image becomes the record's image.
void imported(ZO_INFO* info, const std::string& dest) {
    set_text(info->img_path, sizeof info->img_path, dest);
    set_text(info->img_name, sizeof info->img_name, file_of(dest));
}

// pick_source: the source file picker. False when cancelled.
bool pick_source(ZO_INFO* info, const char* caption, const char* filter, const char* ext,
                 std::string* source) {
    char out[PATH];
    if (!io_win32_singlefile(out, sizeof out, caption, info->loc_import, "", filter, ext, 1, 1))
        return false;
    *source = out;
    return true;
}

// CONVERT: a converter from a source to a native image path.
using CONVERT = int (*)(const std::string& source, const std::string& tmp, void* data);

// convert_into: runs convert into a temporary image beside dest and puts
// it in place; the status text, busy state and failure alerts around it.
// One alert says a failure: a file of dest that could not be written (the
// new ".tvi", or the pair not put in place) by dest's own name, never the
// temporary one; any other failure by failed_text. 1, or 0 after the alert.
int convert_into(ZO_INFO* info, const std::string& source, const std::string& dest, int status_text,
                 int failed_text, CONVERT convert, void* data) {
    mh_status_message(zo_get_status_line(), 1, ui_msg(status_text), info->img_name);
    zo_busy();
    std::string tmp = temp_beside(dest);
    // (no temporary name: nothing can be made in dest's folder)
    std::string not_written = tmp.empty() ? dest : "";
    int r = 17;
    if (!tmp.empty()) {
        IO_ALERT_AS as(tmp.c_str(), dest.c_str());
        IO_ALERT_HOLD hold;
        r = convert(source, tmp, data);
        if (r != 0 && !hold.paths.empty()) not_written = hold.paths.front();
    }
    bool ok = r == 0 && put_in_place(tmp, dest, &not_written);
    if (!ok) {
        if (r != 0) zo_replace_discard(tmp.c_str());
        if (!not_written.empty() && r != 5)
            zo_replace_say_not_written(not_written.c_str(), dest.c_str());
        else
            mh_alert(MH_ALERT_ERROR, "%s", ui_msg(r == 5 ? UI_MSG_NO_MEMORY : failed_text));
        set_text(info->loc_import, sizeof info->loc_import, folder_of(dest));
    } else {
        imported(info, dest);
    }
    zo_unbusy();
    mh_status_clear(zo_get_status_line(), 1);
    return ok ? 1 : 0;
}

struct TIFF_JOB {
    int interp_mode;
};
int convert_tiff(const std::string& source, const std::string& tmp, void* data) {
    int res = 0;
    return io_tiff_convert(source.c_str(), tmp.c_str(), &res, ((TIFF_JOB*)data)->interp_mode);
}

struct BMP_JOB {
    int colour_flag, channel, x_ppm, y_ppm, interp_mode;
};
int convert_bmp(const std::string& source, const std::string& tmp, void* data) {
    auto* j = (BMP_JOB*)data;
    return io_bmp_convert(source.c_str(), tmp.c_str(), j->colour_flag, j->channel, j->x_ppm,
                          j->y_ppm, j->interp_mode);
}

struct JPEG_JOB {
    int colour_flag, channel, x_density, y_density, special;
};
int convert_jpeg(const std::string& source, const std::string& tmp, void* data) {
    auto* j = (JPEG_JOB*)data;
    return io_jpeg_convert(source.c_str(), tmp.c_str(), j->colour_flag, j->channel, j->x_density,
                           j->y_density, j->special);
}

// import_root: the destination root of an import from source in a batch
// plan that names its images, or the source's own root (then asked).
std::string import_root(ZO_INFO* info, const std::string& source, bool* ask) {
    *ask = !batch_root(info);
    if (!*ask) return join(folder_of(source), S_tesk_ptr->curr_name);
    return root_of(source);
}

void ask_resolution(double* x_dpi, double* y_dpi, int width, int height, int* def) {
    ui_res_activate(nullptr, x_dpi, y_dpi, 1, width, height, 1, def);
}

int ask_channel() {
    return ui_rgbcolor_dialog(UI_RGB_TIFF);
}

} // namespace

void zo_import_set_prompts() {
    io_tiff_set_prompts(IO_TIFF_PROMPTS{ask_resolution, ask_channel});
}

int zo_get_tiff(int bOverwrite) {
    SLOG("zo_get_tiff", SLOG_ENTRY, "overwrite %d", bOverwrite);
    ZO_INFO* info = zo_get_info_ptr();
    zo_import_set_prompts();
    std::string source, dest;
    if (!pick_source(info, "Select a source TIFF image...", "TIFF Files (*.tif)", ".tif", &source))
        return 0;
    int is_colour = 0, colour = 0;
    if (!io_tiff_check(source.c_str(), &is_colour, &colour, tesk_color())) {
        if (colour == 0)
            mh_status_message(zo_get_status_line(), 0, "User cancelled color selection.");
        else
            mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_TIFF_FAILED));
        SLOG("zo_get_tiff", SLOG_EXIT, "check failed, colour %d, 0", colour);
        return 0;
    }
    set_text(info->loc_import, sizeof info->loc_import, folder_of(source));
    bool ask = true;
    std::string root = import_root(info, source, &ask);
    if (!choose_destination(info, root, ask, bOverwrite, &dest)) {
        SLOG("zo_get_tiff", SLOG_EXIT, "no destination, 0");
        return 0;
    }
    TIFF_JOB job{info->interp_mode};
    int r = convert_into(info, source, dest, UI_MSG_TIFF_IMPORTING, UI_MSG_TIFF_FAILED,
                         convert_tiff, &job);
    SLOG("zo_get_tiff", SLOG_EXIT, "<%s>, %d", dest.c_str(), r);
    return r;
}

int zo_get_bitmap(int bOverwrite) {
    SLOG("zo_get_bitmap", SLOG_ENTRY, "overwrite %d", bOverwrite);
    ZO_INFO* info = zo_get_info_ptr();
    std::string source, dest;
    if (!pick_source(info, "Select a source Bitmap image...", "Bitmap Files (*.bmp)", ".bmp",
                     &source))
        return 0;
    int colours = 0, w = 0, h = 0, x_ppm = 0, y_ppm = 0;
    if (!io_bmp_check(source.c_str(), &colours, &w, &x_ppm, &h, &y_ppm)) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_BMP_FAILED));
        SLOG("zo_get_bitmap", SLOG_EXIT, "check failed, 0");
        return 0;
    }
    BMP_JOB job{colours > 1, 4, x_ppm, y_ppm, info->interp_mode};
    if (job.colour_flag) {
        job.channel = tesk_color() ? tesk_color() : ui_rgbcolor_dialog(UI_RGB_BMP);
        if (job.channel == 0) {
            mh_status_clear(zo_get_status_line(), 1);
            SLOG("zo_get_bitmap", SLOG_EXIT, "channel cancelled, 0");
            return 0;
        }
    }
    set_text(info->loc_import, sizeof info->loc_import, folder_of(source));
    bool ask = true;
    std::string root = import_root(info, source, &ask);
    if (!choose_destination(info, root, ask, bOverwrite, &dest)) {
        SLOG("zo_get_bitmap", SLOG_EXIT, "no destination, 0");
        return 0;
    }
    int r = convert_into(info, source, dest, UI_MSG_BMP_IMPORTING, UI_MSG_BMP_FAILED, convert_bmp,
                         &job);
    SLOG("zo_get_bitmap", SLOG_EXIT, "<%s>, %d", dest.c_str(), r);
    return r;
}

int zo_get_jpeg(int bOverwrite, int bInTeskElisa, int bInTeskNSF) {
    SLOG("zo_get_jpeg", SLOG_ENTRY, "overwrite %d, strip %d, NSF %d", bOverwrite, bInTeskElisa,
         bInTeskNSF);
    ZO_INFO* info = zo_get_info_ptr();
    const int current = S_tesk_ptr ? (int)(int32_t)S_tesk_ptr->iCurrImage : -1;
    char path[PATH] = "", other[PATH] = "";
    std::string source, nsf_image, dest;
    if (bInTeskElisa) {
        int dots = 0;
        if (zo_elisa_dasalready_info(current, path, sizeof path, other, sizeof other, &dots)) {
            // the strip of this assay was imported before in this job
            zo_elisa_dasalready_bump(current);
            set_text(info->img_path, sizeof info->img_path, path);
            set_text(info->img_name, sizeof info->img_name, other);
            // its count is kept once its positive control was found (a
            // layout chosen for it included); a strip whose grid never got
            // that far takes its layout's, as its first import did, never
            // none, or its automatic grid would fail for want of dots
            if (dots <= 0) {
                char again[PATH], name[PATH];
                zo_razerir_imagepath("zo_get_jpeg", current, again, sizeof again, name, sizeof name,
                                     &dots);
            }
            s_iElisaDots = dots;
            SLOG("zo_get_jpeg", SLOG_EXIT, "strip already imported, 1");
            return 1;
        }
        if (current < 0 || !S_tesk_ptr) return 0;
        if (current == 0) {
            zo_razerir_tvxpath(path, sizeof path);
            io_jpeg_dasinit((int)S_tesk_ptr->iNumImages, root_of(path).c_str());
        }
        zo_razerir_imagepath("zo_get_jpeg", current, path, sizeof path, other, sizeof other, &dots);
        s_iElisaDots = dots;
        if (!path[0]) return 0;
        source = path;
    } else if (bInTeskNSF) {
        zo_nsf_imagepath("zo_get_jpeg", current, path, sizeof path, other, sizeof other);
        if (!path[0] || !S_tesk_ptr) return 0;
        source = path;
        nsf_image = other;
    } else if (!pick_source(info, "Select a source JPEG image...", "JPEG Files (*.jpg)", ".jpg",
                            &source)) {
        return 0;
    }
    int colours = 0, w = 0, h = 0;
    JPEG_JOB job{0, 4, 0, 0, JPG_PLAIN};
    if (!io_jpeg_check(source.c_str(), &colours, &w, &job.x_density, &h, &job.y_density)) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_JPEG_FAILED));
        SLOG("zo_get_jpeg", SLOG_EXIT, "check failed, 0");
        return 0;
    }
    if (colours > 1) {
        job.colour_flag = 1;
        job.channel = tesk_color() ? tesk_color() : g_bNSF ? 2 : ui_rgbcolor_dialog(UI_RGB_JPEG);
        if (job.channel == 0) {
            mh_status_clear(zo_get_status_line(), 1);
            SLOG("zo_get_jpeg", SLOG_EXIT, "channel cancelled, 0");
            return 0;
        }
    }
    if (bInTeskNSF)
        set_text(info->loc_import, sizeof info->loc_import, folder_of(nsf_image));
    else if (!bInTeskElisa)
        set_text(info->loc_import, sizeof info->loc_import, folder_of(source));
    // the destination root: named by the job, by the plan, or asked
    bool ask = false;
    std::string root;
    if (bInTeskElisa || bInTeskNSF) {
        std::string name = root_of(file_of(source));
        set_text(S_tesk_ptr->curr_name, sizeof S_tesk_ptr->curr_name, name);
        if (bInTeskElisa) {
            root = join(folder_of(source), name);
        } else {
            root = root_of(nsf_image);
            if (current == 0) {
                char date[32];
                zo_nsf_date(date, sizeof date);
                io_jpeg_nsfinit(w, h, date, folder_of(nsf_image).c_str());
            }
        }
    } else {
        root = import_root(info, source, &ask);
    }
    if (!choose_destination(info, root, ask, bOverwrite, &dest, !bInTeskElisa && !bInTeskNSF)) {
        SLOG("zo_get_jpeg", SLOG_EXIT, "no destination, 0");
        return 0;
    }
    job.special = g_bElisa ? JPG_STRIP
                  : g_bNSF ? (bInTeskNSF ? JPG_NSF_RUN : JPG_NSF_ALONE)
                           : JPG_PLAIN;
    // a picture of the user's own joins no composite of a run, nor ends
    // one: a run over or stopped short still has its Stop to write them
    // (the series' average and maximum, a strip composite not finished)
    const bool own = !bInTeskElisa && !bInTeskNSF;
    const int aside = own ? io_jpeg_composites_aside(1) : 0;
    int r = convert_into(info, source, dest, UI_MSG_JPEG_IMPORTING, UI_MSG_JPEG_FAILED,
                         convert_jpeg, &job);
    if (own) io_jpeg_composites_aside(aside);
    if (r && bInTeskElisa) zo_elisa_dasalready_save(current, info->img_path, info->img_name);
    SLOG("zo_get_jpeg", SLOG_EXIT, "<%s>, %d", dest.c_str(), r);
    return r;
}

void zo_crop_image(ND_POINT* first, ND_POINT* second) {
    SLOG("zo_crop_image", SLOG_ENTRY, "%p %p", (void*)first, (void*)second);
    ZO_INFO* info = zo_get_info_ptr();
    if (!first || !second || first->x == second->x || first->y == second->y) return;
    if (!info->img_ptr || !info->img_path[0]) return;
    // the corners, clamped to the image file
    const int32_t W = info->img_ptr->file_width, H = info->img_ptr->file_height;
    for (ND_POINT* p : {first, second}) {
        p->x = std::clamp(p->x, 0, std::max(W, 0));
        p->y = std::clamp(p->y, 0, std::max(H, 0));
    }
    ND_POINT origin{std::min(first->x, second->x), std::min(first->y, second->y)};
    IO_SIZE size{std::abs(second->x - first->x), std::abs(second->y - first->y)};
    if (size.width == 0 || size.height == 0) {
        SLOG("zo_crop_image", SLOG_EXIT, "the box lies outside the image");
        return;
    }
    mh_status_message(zo_get_status_line(), 1, "%s", ui_msg(UI_MSG_CROPPING));
    zo_busy();
    auto done = [](const char* why) {
        mh_status_clear(zo_get_status_line(), 1);
        zo_unbusy();
        SLOG("zo_crop_image", SLOG_EXIT, "%s", why);
    };
    char out[ZO_PATH_SIZE];
    if (!io_win32_singletvx(out, sizeof out, "Destination image...", nullptr, 0, "", 0))
        return done("cancelled");
    std::string dest = root_of(out) + ".tvx";
    if (!fits_image_path(dest)) return done("too long");
    if (same_file(dest, info->img_path)) {
        mh_alert(MH_ALERT_ERROR, "You can't overwrite the loaded image");
        return done("the loaded image");
    }
    if (!confirm_overwrite(dest, false)) return done("declined");
    std::string tmp = temp_beside(dest);
    std::string not_written = tmp.empty() ? dest : "";
    int r = 17;
    if (!tmp.empty()) {
        // (the crop reads the image's own ".tvi" too: its alerts are shown)
        IO_ALERT_AS as(tmp.c_str(), dest.c_str());
        r = io_imgproc_crop(info->img_path, origin, size, tmp.c_str());
    }
    if (r != 0 || !put_in_place(tmp, dest, &not_written)) {
        if (r != 0) zo_replace_discard(tmp.c_str());
        if (!not_written.empty())
            zo_replace_say_not_written(not_written.c_str(), dest.c_str());
        else
            mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        return done("crop failed");
    }
    done("OK");
}
