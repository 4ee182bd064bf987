// zo_image.cpp - the current image: choosing and opening it with its lock
// file, image and analysis files; the questions before unsaved work would
// be lost; unloading it and freeing its records; destination names for new
// images; the window title; and the repaint and zoom operations that every
// analysis handler uses.
//
// One image at a time is current; it is loaded while the display record's
// pixmap (icon) is set. This module remembers whether this run made the
// image's lock file: only such a lock is ever removed, so opening an image
// another run holds never takes that run's lock away. A lock of this run
// that could not be deleted (its folder can no longer be changed) is kept
// in mind as this run's own: opening its image again asks nothing, and the
// lock is deleted at the next unload that can, or at the end of the run,
// which says so when it still cannot. The "changed" flags
// (img_edited, cm_changed) are cleared only by a save that succeeded. GUI
// thread only.

#include "mainwin/ui/zo_image.h"

#include "assays/info/zo_blot.h"
#include "assays/ui/zo_dasgrid.h"
#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "calibration/ui/cal_auto.h"
#include "calibration/ui/im_calib.h"
#include "core/info/md5_info.h"
#include "core/info/zo_init.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_lock.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_dib.h"
#include "display/ui/zo_paint.h"
#include "display/ui_illus.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_copy.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tvx.h"
#include "lanes/info/zo_band.h"
#include "lanes/ln_util.h"
#include "lanes/ui/wb_dtool.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndgw.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

int32_t s_bOpenInTesk = 0;

namespace {

// The alert of an image whose change was cut short and cannot be settled
// now: the image, then the mark left beside it.
const char* const kUnsettledText =
    "\"%s\" was not opened: a change to it was cut short (Tarvex or the machine "
    "stopped) and could not be finished or undone now, or another Tarvex is "
    "still changing it.\nLeft beside it: %s\nOpen it again once no other Tarvex "
    "works on it and its folder can be written.";
// kUnknownText: the same, for a mark whose files can no longer be told
// (io_pair_unknown): no later opening settles it.
const char* const kUnknownText =
    "\"%s\" was not opened: a change to it was cut short, and Tarvex can no longer tell "
    "the files the change wrote.\nLeft beside it, with every file it names: %s\nPut the "
    "image right by hand (see the README section \"Sticks, shares and copied folders\"), or "
    "from a backup, then delete that file.";

// The lock this run made for the current image ("" when none).
std::string s_own_lock;

ND_WIDGET child_of(ND_WIDGET window, int index, ND_WIDGET fallback) {
    return window ? ndres_child(window, index) : fallback;
}

// status_clear: the status line emptied (not while an unattended run goes on).
void status_clear(ND_WIDGET status) {
    mh_status_clear(status, 1);
}

// LEFT_LOCK: a lock file this run made that could not be deleted, and the
// time it was last written, by which it is known for the same file.
struct LEFT_LOCK {
    std::string file;
    std::filesystem::file_time_type written;
};
std::vector<LEFT_LOCK> s_left_locks;

// lock_file_of: the lock file of the image at path, made absolute, or ""
// when it cannot be named.
std::string lock_file_of(const char* path) {
    char root[ZO_PATH_SIZE], lock[ZO_PATH_SIZE];
    if (!path || !*path || !io_pathname_root(root, sizeof root, path) ||
        !io_lock_name(lock, sizeof lock, root))
        return "";
    std::error_code e;
    return std::filesystem::absolute(lock, e).lexically_normal().string();
}

// release_lock: removes the current image's lock when this run made it;
// one that cannot be deleted is kept in mind as this run's own.
void release_lock() {
    if (s_own_lock.empty()) return;
    if (io_unlock_files(s_own_lock.c_str()) == 0) {
        SLOG("zo_image", SLOG_DETAIL4, "lock of <%s> removed", s_own_lock.c_str());
    } else {
        std::error_code e;
        LEFT_LOCK left{lock_file_of(s_own_lock.c_str()), {}};
        left.written = std::filesystem::last_write_time(left.file, e);
        if (!left.file.empty() && !e) s_left_locks.push_back(left);
        SLOG("zo_image", SLOG_WARNING, "lock <%s> could not be deleted: kept as this run's",
             left.file.c_str());
    }
    s_own_lock.clear();
}

// take_left_lock: 1 when the lock of the image at path is one this run
// made and could not delete, still the same file: it is this run's lock
// again (forgotten as left). 0 otherwise.
int take_left_lock(const char* path) {
    const std::string lock = lock_file_of(path);
    for (size_t i = 0; i < s_left_locks.size(); i++) {
        if (s_left_locks[i].file != lock) continue;
        std::error_code e;
        const bool same =
            std::filesystem::last_write_time(lock, e) == s_left_locks[i].written && !e;
        s_left_locks.erase(s_left_locks.begin() + (long)i);
        if (same) SLOG("zo_image", SLOG_DETAIL4, "<%s> is this run's own lock", lock.c_str());
        return same ? 1 : 0;
    }
    return 0;
}

// release_image: an image's pixel buffer, then the image.
void release_image(ND_IMAGE* image) {
    if (!*image) return;
    ndvgm_image_free_pixels(*image);
    ndvgm_object_free(*image);
    *image = nullptr;
}

int32_t valid_zoom(int32_t z) {
    if (z == 0 || z == -1) return 1;
    return std::clamp(z, -10, 10);
}

double scale(int32_t z) {
    return z >= 1 ? z : 1.0 / -z;
}

// save: writes the analysis and, when that succeeded, clears the changed
// flags. 1 saved; 0 failed (the user has been told, the flags stay).
int save(const char* reason) {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    ND_WIDGET status = zo_get_status_line();
    mh_status_message(status, 1, ui_msg(UI_MSG_SAVING), info->img_name);
    int r = zo_prepare_and_write(reason, info->img_path, img, info, nullptr);
    if (r == 0) {
        info->img_edited = 0;
        if (img) img->cm_changed = 0;
    }
    status_clear(status);
    SLOG("zo_save_ok_to_continue", SLOG_DETAIL4, "%s: saved <%s>, %d", reason, info->img_path, r);
    return r == 0;
}

// ask_code: the Calibrate and Resolution question of a three-bit code.
int ask_code(int code, const int texts[8], const char* who) {
    int r = 1;
    if (code != 0 && mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(texts[code])) == MH_NO) r = 0;
    SLOG(who, SLOG_EXIT, "code %d, %d", code, r);
    return r;
}

int bands_found(const ZO_INFO* info) {
    return info->find_bands_done == 1 && info->lanes && info->lanes->next_lane;
}

// name_and_file_size: the image record takes the path as its name and the
// file's own width and height (left as they were when it cannot be read).
void name_and_file_size(IH_IMAGE* img, const char* path) {
    ndcore_strlcpy(img->img_name, path, sizeof img->img_name);
    int bits = 0;
    IO_SIZE size{0, 0};
    if (io_query_image(path, &bits, &size)) {
        img->file_width = size.width;
        img->file_height = size.height;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Choosing and opening

// the command line refuses an "-image" path the image path cannot hold
static_assert(sizeof g_cAutoImage == sizeof ZO_INFO::img_path);

int zo_get_image() {
    SLOG("zo_get_image", SLOG_ENTRY, "auto image <%s>", g_cAutoImage);
    ZO_INFO* info = zo_get_info_ptr();
    char path[ZO_PATH_SIZE];
    int r;
    if (g_cAutoImage[0])
        r = io_win32_singletvxNG(path, sizeof path, info->loc_images, g_cAutoImage);
    else
        r = io_win32_singletvx(path, sizeof path, "Select an existing image...", info->loc_images,
                               sizeof info->loc_images, nullptr, 1);
    g_cAutoImage[0] = 0;
    if (r < 1) {
        SLOG("zo_get_image", SLOG_EXIT, "none chosen, 0");
        return 0;
    }
    ndcore_strlcpy(info->img_path, path, sizeof info->img_path);
    io_path_file(path, info->img_name, sizeof info->img_name);
    io_path_dir(path, info->loc_images, sizeof info->loc_images);
    SLOG("zo_get_image", SLOG_EXIT, "<%s> in <%s>, 1", info->img_name, info->loc_images);
    return 1;
}

static int choose_native(void*) {
    return zo_get_image();
}

int zo_open_image(ND_WIDGET main_window) {
    return zo_bring_in_image(main_window, "Open", choose_native, nullptr, 1);
}

int zo_bring_in_image(ND_WIDGET main_window, const char* tag, int (*make)(void*), void* arg,
                      int check_info) {
    SLOG("zo_bring_in_image", SLOG_ENTRY, "window %p, %s", (void*)main_window, tag ? tag : "");
    ZO_INFO* info = zo_get_info_ptr();
    bool loaded = info->img_ptr && info->img_ptr->icon;
    char old_path[ZO_PATH_SIZE] = "";
    if (loaded) {
        if (!zo_save_ok_to_continue(tag)) {
            SLOG("zo_bring_in_image", SLOG_EXIT, "kept, %d", (int)ZO_OPEN_KEPT);
            return ZO_OPEN_KEPT;
        }
        ndcore_strlcpy(old_path, info->img_path, sizeof old_path);
    }
    if (!make || !make(arg)) {
        if (loaded) ndcore_strlcpy(info->img_path, old_path, sizeof info->img_path);
        SLOG("zo_bring_in_image", SLOG_EXIT, "none made, %d", (int)ZO_OPEN_NONE);
        return ZO_OPEN_NONE;
    }
    char new_path[ZO_PATH_SIZE];
    ndcore_strlcpy(new_path, info->img_path, sizeof new_path);
    if (loaded) {
        // the old image goes with its own path (and lock)
        ndcore_strlcpy(info->img_path, old_path, sizeof info->img_path);
        zo_unload_image();
        zo_close_all_panels();
        ndcore_strlcpy(info->img_path, new_path, sizeof info->img_path);
        io_path_file(new_path, info->img_name, sizeof info->img_name);
    }
    if (check_info) {
        char root[ZO_PATH_SIZE * 2], tvi[ZO_PATH_SIZE * 2];
        if (!io_pathname_root(root, sizeof root, new_path) ||
            !io_info_name(tvi, sizeof tvi, root) || !io_file_exists(tvi)) {
            mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_NO_INFO_FILE), tvi);
            info->img_path[0] = info->img_name[0] = 0;
            SLOG("zo_bring_in_image", SLOG_EXIT, "no <%s>, %d", tvi, (int)ZO_OPEN_NO_INFO);
            return ZO_OPEN_NO_INFO;
        }
    }
    zo_close_all_panels();
    zo_load_image(main_window);
    int r = info->img_ptr && info->img_ptr->icon ? ZO_OPEN_DONE : ZO_OPEN_NOT_OPENED;
    SLOG("zo_bring_in_image", SLOG_EXIT, "%d", r);
    return r;
}

// same_path: a and b name one file: the same file through any spelling or
// link, or the same path made absolute while no such file exists.
static bool same_path(const char* a, const char* b) {
    std::error_code e;
    if (std::filesystem::equivalent(a, b, e)) return true;
    return std::filesystem::absolute(a, e).lexically_normal() ==
           std::filesystem::absolute(b, e).lexically_normal();
}

int zo_image_locked_here(const char* path) {
    if (!path || !*path || s_own_lock.empty()) return 0;
    return same_path(path, s_own_lock.c_str()) ? 1 : 0;
}

int zo_settle_image_at(const char* path, const char* tag) {
    ZO_INFO* info = zo_get_info_ptr();
    const bool loaded = info->img_ptr && info->img_ptr->icon;
    if (!path || !*path || !loaded || !same_path(path, info->img_path)) return 1;
    SLOG("zo_settle_image_at", SLOG_ENTRY, "%s: <%s> is the image open", tag ? tag : "", path);
    // its own changes first, as before any replace of it
    if (!zo_save_ok_to_continue(tag)) {
        SLOG("zo_settle_image_at", SLOG_EXIT, "kept, 0");
        return 0;
    }
    // then it goes, so that no save of its record reaches the new files
    zo_unload_image();
    zo_close_all_panels();
    SLOG("zo_settle_image_at", SLOG_EXIT, "unloaded, 1");
    return 1;
}

void zo_load_image(ND_WIDGET main_window) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_load_image", SLOG_ENTRY, "<%s>", info->img_path);
    ND_WIDGET area = child_of(main_window, 2, zo_get_image_area());
    ND_WIDGET status = child_of(main_window, 3, zo_get_status_line());
    IH_IMAGE* img = info->img_ptr;
    // 1. the status line, busy
    mh_status_message(status, 1, zo_msg(ZO_MSG_LOADING), info->img_name);
    zo_busy();
    if (!img) {
        status_clear(status);
        zo_unbusy();
        SLOG("zo_load_image", SLOG_EXIT, "no display record");
        return;
    }
    // 2. the lock: another run's is asked about and left alone; the one
    // this run could not delete before is its own
    s_own_lock.clear();
    if (take_left_lock(info->img_path)) {
        s_own_lock = info->img_path;
    } else if (io_is_locked(info->img_path)) {
        if (mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(ZO_MSG_LOCKED)) == MH_NO) {
            status_clear(status);
            zo_unbusy();
            SLOG("zo_load_image", SLOG_EXIT, "locked, not opened");
            return;
        }
        SLOG("zo_load_image", SLOG_DETAIL4, "locked, opened without a lock of its own");
    } else if (io_lock_files(info->img_path) != 0) {
        mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_LOCK));
        status_clear(status);
        zo_unbusy();
        SLOG("zo_load_image", SLOG_EXIT, "cannot lock, not opened");
        return;
    } else {
        s_own_lock = info->img_path;
    }
    // 3. the displayed image
    if (!img->icon) {
        img->icon = ndvgm_pixmap_new();
        ndvgm_pixmap_set_option(img->icon, 1);
    }
    // 4. the image file; 5. its rendering. Without a working image
    // nothing is loaded.
    int read = io_load_image(img, info->img_info ? info->img_info->device : 0, info->img_path);
    if (read != 0 || !img->memory_image || !ndvgm_pixmap_load(img->icon, img->memory_image)) {
        const std::string left = read != 0 ? io_pair_left(info->img_path) : "";
        if (!left.empty())
            mh_alert(MH_ALERT_ERROR,
                     io_pair_unknown(info->img_path) ? kUnknownText : kUnsettledText,
                     info->img_path, left.c_str());
        else if (read != 0)
            mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_CANNOT_READ), info->img_path);
        else
            mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_IMAGE));
        ndres_pixmap_free(img->icon);
        img->icon = nullptr;
        release_image(&img->memory_image);
        release_lock();
        status_clear(status);
        zo_unbusy();
        SLOG("zo_load_image", SLOG_EXIT, "cannot read <%s>, not opened", info->img_path);
        return;
    }
    // 6. the name and the file's size
    name_and_file_size(img, info->img_path);
    // 7. the title
    zo_set_title();
    zo_busy();
    // 8, 9. the image-information file, then the analysis files
    zo_read_and_prepare_inf(info->img_path, img, info);
    zo_read_and_prepare_app(info->img_path, img, info);
    if (g_bElisa) zo_blot_slog("zo_load_image", info);
    // 10. the display bitmap
    zo_dib_create(info);
    // 11, 12. the zoom that shows it whole (1 for strips), from the origin
    int32_t zoom = 1;
    if (g_bElisa)
        zo_dib_keep_zoom();
    else
        zoom = zo_fullimage_zoom(area);
    img->zoom = img->new_zoom = img->zoom_prev = zoom;
    zo_dib_zoom(area, zoom);
    ND_POINT origin{0, 0};
    ndtkit_sarea_set_origin(area, &origin);
    kx_sarea_fit(area);
    ndvgm_flush();
    ndvgm_redraw(area, 1);
    // 13. the analysis mode (an installation of one mode keeps its own)
    int mode =
        g_SingleMode >= SM_1D && g_SingleMode <= SM_BLOT ? g_SingleMode : info->analysis_mode;
    zo_analysis_set(mode, child_of(child_of(main_window, 0, nullptr), 0, nullptr));
    // 14. done; the watch of the record starts from here
    status_clear(status);
    zo_unbusy();
    for (int block = 0; block < 3; block++)
        md5_update_base(block, info);
    md5_info_check("at bottom of zo_load image", info);
    SLOG("zo_load_image", SLOG_EXIT, "%dx%d zoom %d%s", img->width, img->height, zoom,
         s_own_lock.empty() ? " (not locked by this run)" : "");
}

int zo_load_imageNG(int bHaveIcon) {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    char name[ZO_PATH_SIZE];
    zo_title_imagename(info->img_path, name, sizeof name);
    SLOG("zo_load_imageNG", SLOG_ENTRY, "<%s>, icon %d", info->img_path, bHaveIcon);
    OutLogLog("zo_load_imageNG", "Opening '%s'", name);
    if (!img) {
        OutLogLog("zo_load_imageNG", "Open '%s' failed", name);
        SLOG("zo_load_imageNG", SLOG_EXIT, "no display record, 1");
        return 1;
    }
    // another run's lock: the image is opened only when the plan may
    // overwrite, and then that lock is left as it is
    s_own_lock.clear();
    const int bOverwrite = S_tesk_ptr ? S_tesk_ptr->bOverwrite : 0;
    if (take_left_lock(info->img_path)) {
        s_own_lock = info->img_path;
    } else if (io_is_locked(info->img_path)) {
        if (!bOverwrite) {
            OutLogLog("zo_load_imageNG", "Image '%s' is locked", name);
            SLOG("zo_load_imageNG", SLOG_EXIT, "locked, 1");
            return 1;
        }
    } else if (io_lock_files(info->img_path) != 0) {
        OutLogLog("zo_load_imageNG", "Failed to lock '%s'", name);
        SLOG("zo_load_imageNG", SLOG_EXIT, "cannot lock, 1");
        return 1;
    } else {
        s_own_lock = info->img_path;
    }
    if (io_load_image(img, info->img_info ? info->img_info->device : 0, info->img_path) != 0) {
        release_image(&img->memory_image);
        release_lock();
        const std::string left = io_pair_left(info->img_path);
        if (!left.empty())
            OutLogLog("zo_load_imageNG",
                      "Image '%s' not opened: a change to it that was cut short cannot be "
                      "settled %s ('%s' is left beside it)",
                      name,
                      io_pair_unknown(info->img_path)
                          ? "here: Tarvex can no longer tell the files the change wrote"
                          : "now",
                      left.substr(left.rfind('/') + 1).c_str());
        else
            OutLogLog("zo_load_imageNG", "Failed to io_load '%s'", name);
        SLOG("zo_load_imageNG", SLOG_EXIT, "cannot read, 1");
        return 1;
    }
    // the rendering only where something shows it
    if (bHaveIcon && img->memory_image) {
        if (!img->icon) img->icon = ndvgm_pixmap_new();
        ndvgm_pixmap_load(img->icon, img->memory_image);
    } else {
        ndres_pixmap_free(img->icon);
        img->icon = nullptr;
    }
    if (!img->memory_image) {
        release_lock();
        OutLogLog("zo_load_imageNG", "Open '%s' failed", name);
        SLOG("zo_load_imageNG", SLOG_EXIT, "no working image, 1");
        return 1;
    }
    name_and_file_size(img, info->img_path);
    // without its image information (size, pixel size, lookup) the image is
    // not opened: nothing of it could be measured, and a save would write
    // a header of zeros over the one that failed to read
    if (zo_read_and_prepare_inf(info->img_path, img, info) != 0) {
        ndres_pixmap_free(img->icon);
        img->icon = nullptr;
        release_image(&img->memory_image);
        release_lock();
        OutLogLog("zo_load_imageNG", "Image '%s' not opened: its image information cannot be read",
                  name);
        SLOG("zo_load_imageNG", SLOG_EXIT, "no image information, 1");
        return 1;
    }
    zo_read_and_prepare_app(info->img_path, img, info);
    SLOG("zo_load_imageNG", SLOG_EXIT, "%dx%d%s, 0", img->width, img->height,
         s_own_lock.empty() ? " (not locked by this run)" : "");
    return 0;
}

int zo_release_left_locks() {
    std::vector<LEFT_LOCK> left;
    left.swap(s_left_locks);
    int kept = 0;
    for (const LEFT_LOCK& l : left) {
        std::error_code e;
        // a lock written since is not the one this run made
        if (!std::filesystem::exists(l.file, e) ||
            std::filesystem::last_write_time(l.file, e) != l.written || e)
            continue;
        if (io_delete(l.file.c_str()) == 0) continue;
        kept++;
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_LOCK_LEFT), l.file.c_str());
    }
    SLOG("zo_release_left_locks", SLOG_EXIT, "%d of %d left", kept, (int)left.size());
    return kept;
}

void zo_unload_image() {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_unload_image", SLOG_ENTRY, "<%s>", info->img_path);
    IH_IMAGE* img = info->img_ptr;
    // 1. busy; 2. the displayed image
    zo_busy();
    if (img) {
        ndres_pixmap_free(img->icon);
        img->icon = nullptr;
    }
    // 3. the lock, when this run made it
    release_lock();
    // 4. the working image, the display bitmap, the zoomed image
    if (img) release_image(&img->memory_image);
    zo_dib_free(info);
    zo_dib_keep_zoom(); // no image waits to be fitted
    if (img) release_image(&img->zoom_image);
    // 5. no name, no title
    info->img_name[0] = 0;
    info->img_path[0] = 0;
    if (img) img->img_name[0] = 0;
    zo_set_title();
    // 6. the analyses and the image blocks; the annotation module forgets
    // the image
    ui_illus_reset(img);
    zo_band_destroy(info);
    spot_destroy(info);
    zo_blot_destroy(info);
    zo_colony_destroy_all(info);
    zo_misc_destroy(info);
    // 7. back to the idle state through its only writer, so that the
    // buttons a panel's state made insensitive follow it; fresh blocks
    zo_set_state(SELECTING);
    zo_info_init(info);
    // 8. not busy
    zo_unbusy();
    if (!g_bAutoTesk) {
        status_clear(zo_get_status_line());
        // the pixel read-out names a point of the image that is gone
        if (ND_WIDGET main = zo_get_main_window())
            mh_status_clear(ndres_child(main, ZO_MAIN_READOUT), 1);
    }
    zo_inval_img("zo_unload_image");
    SLOG("zo_unload_image", SLOG_EXIT, "done");
}

// ---------------------------------------------------------------------------
// Questions before work is lost

int zo_save_ok_to_continue(const char* reason) {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    SLOG("zo_save_ok_to_continue", SLOG_ENTRY, "%s: edited %d annotations %d", reason ? reason : "",
         info->img_edited, img ? img->cm_changed : 0);
    // 1. nothing to save
    if (!info->img_edited && !(img && img->cm_changed)) {
        SLOG("zo_save_ok_to_continue", SLOG_EXIT, "nothing changed, 1");
        return 1;
    }
    // 2. an image of a batch run: the plan decides
    if (s_bOpenInTesk && S_tesk_ptr && (info->analysis_mode == ZO_COLONIES || g_bElisa || g_bNSF)) {
        if (S_tesk_ptr->ucDataSave == 0) {
            SLOG("zo_save_ok_to_continue", SLOG_EXIT, "batch plan drops the changes, 1");
            return 1;
        }
        if (S_tesk_ptr->ucDataSave == 1) {
            int r = save("Tesk AutoSave");
            SLOG("zo_save_ok_to_continue", SLOG_EXIT, "batch plan saves, %d", r);
            return r;
        }
    }
    // 3. ask
    int r = 1;
    switch (mh_alert(MH_ALERT_YES_NO_CANCEL, "%s", ui_msg(UI_MSG_SAVE_CHANGES))) {
    case MH_YES:
        r = save("zo_save_ok_to_continue");
        break;
    case MH_CANCEL:
        r = 0;
        break;
    default: // No, or alerts suppressed: go on without saving
        break;
    }
    SLOG("zo_save_ok_to_continue", SLOG_EXIT, "%d", r);
    return r;
}

int zo_could_lose(ZO_INFO* info, int mode) {
    SLOG("zo_could_lose", SLOG_ENTRY, "mode %d", mode);
    int r = 0;
    if (!info) return 0;
    switch (mode) {
    case ZO_BANDS:
        if (!info->find_bands_done || !info->lanes) break;
        for (LANE* lane = info->lanes->next_lane; lane && !r; lane = lane->next_lane) {
            if (!(lane->f & LANE_SELECTED)) continue;
            SPOT** bands = nullptr;
            int n = ln_fdinlane(info->bands, &bands, lane, info->lanes, nullptr);
            for (int i = 0; i < n && !r; i++)
                r = bands[i]->ii > 0;
            kx_free(bands);
        }
        break;
    case ZO_SPOTS: {
        if (!info->find_spots_done || !info->spot_bin) break;
        if (info->mw_net || info->pi_net) {
            r = 1;
            break;
        }
        SPOT* chain = nullptr;
        void* cursor = nullptr;
        while (!r && spb_next_bin(info->spot_bin, &chain, &cursor) == 1)
            for (SPOT* s = chain; s && !r; s = s->next)
                r = s->ii > 0;
        break;
    }
    case ZO_COLONIES: {
        if (!info->colonies || !info->regions) break;
        long sum = 0;
        for (const SPOT_REGION* reg = info->regions->next; reg; reg = reg->next)
            if (reg->f & 1u) sum += reg->num_spots;
        r = sum > 0;
        break;
    }
    case ZO_BLOTS:
        r = info->define_grid_done != 0;
        break;
    default:
        break;
    }
    SLOG("zo_could_lose", SLOG_EXIT, "%d", r);
    return r;
}

int zo_calibrate_ok_to_continue(ZO_INFO* info) {
    SLOG("zo_calibrate_ok_to_continue", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return 1;
    static const int texts[8] = {0, 126, 127, 129, 128, 130, 131, 132};
    int code =
        bands_found(info) | (info->find_spots_done == 1) << 1 | (info->define_grid_done != 0) << 2;
    return ask_code(code, texts, "zo_calibrate_ok_to_continue");
}

int zo_resolution_ok_to_continue(ZO_INFO* info) {
    SLOG("zo_resolution_ok_to_continue", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return 1;
    static const int texts[8] = {0, 148, 149, 151, 150, 152, 153, 154};
    int code = bands_found(info) | (info->find_spots_done == 1) << 1 |
               (colony_regions_find_done(info) > 0) << 2;
    // a blot grid's volumes follow the pixel too; with bands, spots or
    // colonies found as well, their question stands for it
    if (code == 0 && info->define_grid_done && info->blot_hdr && info->blot_grid) {
        static const int grid[8] = {0, ZO_MSG_RESOLUTION_GRID};
        return ask_code(1, grid, "zo_resolution_ok_to_continue");
    }
    return ask_code(code, texts, "zo_resolution_ok_to_continue");
}

// ---------------------------------------------------------------------------
// Destination names

namespace {

// in_images: name + ".tvx" in the images folder (joined with '/'; a path is
// taken as it is), with none known yet in the one the pickers start in,
// never the program's current folder.
std::string in_images(const ZO_INFO* info, const char* name) {
    std::string chosen = name;
    char images[ZO_PATH_SIZE] = "";
    if (!info->loc_images[0]) io_images_folder(images, sizeof images);
    std::string folder = info->loc_images[0] ? info->loc_images : images;
    if (!std::strchr(name, '/') && !folder.empty()) {
        if (folder.back() != '/') folder += '/';
        chosen = folder + chosen;
    }
    return chosen + ".tvx";
}

// fitted: root of chosen + ".tvx" into out (size bytes), 1; or 0 with an
// error alert (message 230) naming it, when it does not fit: cut, it would
// name another image.
int fitted(char* out, size_t size, const std::string& chosen) {
    char root[4096];
    if (io_pathname_root(root, sizeof root, chosen.c_str()) && io_image_name(out, size, root))
        return 1;
    out[0] = 0;
    const std::string named =
        io_pathname_root(root, sizeof root, chosen.c_str()) ? std::string(root) + ".tvx" : chosen;
    mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), named.c_str(), (int)size - 1);
    status_clear(zo_get_status_line());
    SLOG("zo_get_dest_image_name", SLOG_DETAIL4, "<%s> does not fit", named.c_str());
    return 0;
}

} // namespace

int zo_dest_image_name_fits(const char* name) {
    char out[ZO_PATH_SIZE];
    return fitted(out, sizeof out, in_images(zo_get_info_ptr(), name ? name : ""));
}

int zo_get_dest_image_name(char* out, size_t size, const char* start, int overwrite,
                           int no_prompt) {
    SLOG("zo_get_dest_image_name", SLOG_ENTRY, "start <%s> overwrite %d no prompt %d",
         start ? start : "", overwrite, no_prompt);
    if (!out || size == 0) return 0;
    out[0] = 0;
    ZO_INFO* info = zo_get_info_ptr();
    // 1. a name without a dialog: the start name, or the batch plan's
    const char* name = nullptr;
    if (no_prompt)
        name = start ? start : "";
    else if (InTeskBlotColonyNSF(info) && S_tesk_ptr && S_tesk_ptr->bUsingRoot)
        name = S_tesk_ptr->curr_name;
    const bool dialog = name == nullptr;
    for (;;) {
        std::string chosen;
        if (!dialog) {
            chosen = in_images(info, name);
        } else {
            // 2. the dialog (any path a user types fits here; whether it
            // fits an image path is checked below, and said)
            char picked[4096];
            if (!io_win32_singletvx(picked, sizeof picked, "Destination image...", info->loc_images,
                                    sizeof info->loc_images, start && *start ? start : nullptr,
                                    0)) {
                SLOG("zo_get_dest_image_name", SLOG_EXIT, "cancelled, 0");
                return 0;
            }
            chosen = picked;
        }
        // 3. root + ".tvx", refused aloud when it does not fit: cut, it
        // would name another image; the picker is offered again
        if (!fitted(out, size, chosen)) {
            if (dialog) continue;
            SLOG("zo_get_dest_image_name", SLOG_EXIT, "0");
            return 0;
        }
        // 4. a new file
        if (!io_file_exists(out)) {
            SLOG("zo_get_dest_image_name", SLOG_EXIT, "<%s> new, 1", out);
            return 1;
        }
        // 5. never the current image
        if (info->img_path[0] && io_same_file(info->img_path, out)) {
            mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_DEST_IS_CURRENT), out);
            status_clear(zo_get_status_line());
            SLOG("zo_get_dest_image_name", SLOG_DETAIL4, "<%s> is the current image", out);
            if (dialog) continue;
            out[0] = 0;
            SLOG("zo_get_dest_image_name", SLOG_EXIT, "0");
            return 0;
        }
        // 6, 7. an existing file is confirmed, and so is its lock
        if (!overwrite) {
            char root[4096];
            char* others = io_pathname_root(root, sizeof root, out)
                               ? io_query_analysis_files(root, "ZO")
                               : nullptr;
            int a = others && others[0]
                        ? mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_WITH_OTHERS), out, others)
                        : mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), out);
            kx_free(others);
            if (a == MH_YES && io_is_locked(out) &&
                mh_alert(MH_ALERT_YES_NO, "%s", zo_msg(ZO_MSG_LOCKED)) == MH_NO)
                a = MH_NO;
            if (a != MH_YES) {
                if (dialog) continue;
                out[0] = 0;
                SLOG("zo_get_dest_image_name", SLOG_EXIT, "not confirmed, 0");
                return 0;
            }
        }
        // 8. the caller replaces the files once its new ones exist
        SLOG("zo_get_dest_image_name", SLOG_EXIT, "<%s> to be replaced, 1", out);
        return 1;
    }
}

// ---------------------------------------------------------------------------
// Title, repaint, overlays, zoom

void zo_set_title() {
    ZO_INFO* info = zo_get_info_ptr();
    ND_WIDGET window = zo_get_main_window();
    SLOG("zo_set_title", SLOG_ENTRY, "window %p image <%s>", (void*)window, info->img_name);
    if (g_bAutoTesk || !window) {
        SLOG("zo_set_title", SLOG_EXIT, "no title to set");
        return;
    }
    int is_int = 0, value = 0;
    char title[KX_INI_TEXT_SIZE], app[KX_INI_TEXT_SIZE];
    kx_get_inientry(INI_TITLE, &is_int, &value, title);
    if (kx_get_inientry(INI_APPTITLE, &is_int, &value, app) == 1 && app[0])
        ndcore_strlcpy(title, app, sizeof title);
    // the message boxes carry the installation's title as its window does
    ndgw_alert_default_title(title);
    std::string text = title;
    if (info->img_name[0]) {
        char name[ZO_PATH_SIZE];
        zo_title_imagename(info->img_path[0] ? info->img_path : info->img_name, name, sizeof name);
        text += " : ";
        text += name;
    }
    ndvgm_window_set_title(window, text.c_str());
    SLOG("zo_set_title", SLOG_EXIT, "<%s>", text.c_str());
}

void zo_inval_img(const char* reason) {
    SLOG("zo_inval_img", SLOG_ENTRY, "%s", reason ? reason : "");
    ND_WIDGET area = zo_get_image_area();
    // 1. a full repaint
    if (!g_bAutoTesk && area) ndtkit_sarea_repaint(area, 1);
    // 2, 3. the text area: the colonies (or embryos) of every plate
    zo_colony_count_text();
    SLOG("zo_inval_img", SLOG_EXIT, "done");
}

void zo_colony_count_text() {
    ZO_INFO* info = zo_get_info_ptr();
    ND_WIDGET text = zo_get_text_area();
    mh_status_clear(text, 1);
    if (info->analysis_mode == ZO_COLONIES && info->img_ptr && info->img_ptr->icon &&
        info->regions && info->num_colony_regions > 0) {
        long sum = 0;
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            sum += r->num_spots;
        mh_status_message(text, 1, g_bZebra ? "%ld embryos" : "%ld colonies", sum);
    }
}

void zo_redraw_img() {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    ND_WIDGET area = zo_get_image_area();
    SLOG("zo_redraw_img", SLOG_ENTRY, "mode %d state %d all %d", info->analysis_mode,
         info->zo_state, s_bRepaintAll);
    // 1. only over a loaded image
    if (!img || !img->icon || !area) {
        SLOG("zo_redraw_img", SLOG_EXIT, "no image");
        return;
    }
    // 2. the densitometry tool's lane alone
    if (LANE* lane = dtool_get_lane()) {
        zo_lane_paint(area, info, lane);
        return;
    }
    // 3. overlays switched off: only what an interaction needs
    if (info->annot_off) {
        if (info->zo_state == CAL) zo_calib_annotate(area, info);
        if (info->zo_state == DAS_GRID || info->zo_state == MKR_GRID)
            zo_dasgrid_annotate("zo_redraw_img", area, info);
        return;
    }
    // 4. the calibration boxes, then the mode's painter: in full after the
    // image was painted, else what the state shows
    zo_calib_paint(area, info);
    if (g_bSlogOn.load(std::memory_order_relaxed)) cal_auto_Annotate(area, img);
    const bool all = s_bRepaintAll != 0;
    switch (info->analysis_mode) {
    case ZO_BANDS:
        all ? zo_band_annotate(area, info) : zo_band_paint(area);
        break;
    case ZO_SPOTS:
        all ? zo_spot_annotate(area, info) : zo_spot_paint(area);
        break;
    case ZO_COLONIES:
        all ? zo_colony_annotate(area, info) : zo_colony_paint(area);
        break;
    case ZO_BLOTS:
        all ? zo_blot_annotate("zo_redraw_img", area, info) : zo_blot_paint(area);
        if (g_bElisa) all ? zo_spot_annotate(area, info) : zo_spot_paint(area);
        break;
    default:
        break;
    }
    // 5. the annotation objects
    if (info->show_annot == 1 || ui_tools_annotating()) ui_illus_annotate(area, img);
    SLOG("zo_redraw_img", SLOG_EXIT, "done");
}

void zo_apply_zoom() {
    ZO_INFO* info = zo_get_info_ptr();
    IH_IMAGE* img = info->img_ptr;
    ND_WIDGET area = zo_get_image_area();
    if (!img || !img->icon || !area) return;
    // 1. the scales: the command stored the new zoom (as new_zoom, or zoom)
    int32_t from = valid_zoom(img->zoom_prev);
    int32_t to = valid_zoom(img->new_zoom != img->zoom_prev ? img->new_zoom : img->zoom);
    SLOG("zo_apply_zoom", SLOG_ENTRY, "zoom %d to %d", from, to);
    double old_scale = scale(from), new_scale = scale(to);
    // 2. the pointer in content coordinates
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(area, &rec);
    ND_POINT p;
    ndvgm_pointer_pos(area, &p);
    int64_t px = (int64_t)p.x + rec.view.x, py = (int64_t)p.y + rec.view.y;
    s_ptZoomAnchor = ND_POINT{(int32_t)std::clamp<int64_t>(px, INT32_MIN, INT32_MAX),
                              (int32_t)std::clamp<int64_t>(py, INT32_MIN, INT32_MAX)};
    // 3. is it on the visible part of the document?
    ND_RECT visible;
    zo_rect_intersect(&rec.document, &rec.view, &visible);
    s_bZoomAnchor = px >= visible.x && px < (int64_t)visible.x + visible.w && py >= visible.y &&
                    py < (int64_t)visible.y + visible.h;
    // 4. the anchor: the pointer, or the centre of the visible part
    double ax = s_bZoomAnchor ? (double)px : visible.x + visible.w / 2;
    double ay = s_bZoomAnchor ? (double)py : visible.y + visible.h / 2;
    double wx = ax - rec.view.x, wy = ay - rec.view.y; // where it is in the window
    // 5. in image units, then at the new zoom (unrounded)
    double ix = ax / old_scale, iy = ay / old_scale;
    img->new_zoom = to;
    zo_dib_zoom(area, to);
    double nx = ix * new_scale, ny = iy * new_scale;
    // 6. the view moves so the anchor is where it was in the window
    ND_POINT origin{(int32_t)std::clamp<double>(std::floor(nx - wx + 0.5), 0, INT32_MAX),
                    (int32_t)std::clamp<double>(std::floor(ny - wy + 0.5), 0, INT32_MAX)};
    ndtkit_sarea_set_origin(area, &origin);
    zo_dib_keep_zoom();
    ndtkit_sarea_repaint(area, 1);
    // 7. the zoom in force
    img->zoom_prev = img->zoom = img->new_zoom = to;
    SLOG("zo_apply_zoom", SLOG_EXIT, "anchor (%.1f,%.1f)%s, origin (%d,%d)", ix, iy,
         s_bZoomAnchor ? " under the pointer" : " at the centre", origin.x, origin.y);
}

void zo_rect_intersect(const ND_RECT* a, const ND_RECT* b, ND_RECT* out) {
    if (!out) return;
    *out = ND_RECT{0, 0, 0, 0};
    if (!a || !b) return;
    int64_t x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
    int64_t x1 = std::min((int64_t)a->x + a->w, (int64_t)b->x + b->w);
    int64_t y1 = std::min((int64_t)a->y + a->h, (int64_t)b->y + b->h);
    *out = ND_RECT{(int32_t)x0, (int32_t)y0, (int32_t)std::clamp<int64_t>(x1 - x0, 0, INT32_MAX),
                   (int32_t)std::clamp<int64_t>(y1 - y0, 0, INT32_MAX)};
}

void zo_strip_suffix(const char* path, const char* suffix, char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = 0;
    if (!path) return;
    char copy[256];
    ndcore_strlcpy(copy, path, sizeof copy); // at most 255 characters
    size_t n = std::strlen(copy), k = suffix ? std::strlen(suffix) : 0;
    bool ends = k > 0 && n > k;
    for (size_t i = 0; ends && i < k; i++)
        ends =
            std::tolower((unsigned char)copy[n - k + i]) == std::tolower((unsigned char)suffix[i]);
    if (ends) copy[n - k] = 0;
    ndcore_strlcpy(out, copy, size);
}
