// save_as.cpp - the Save As and Export commands (see save_as.h).
//
// Save As never replaces an image another run holds (its lock file is
// there): that run still has the old image open and would write its
// analysis beside the new pixels. Such a name is refused with a message.
//
// Save As onto an existing image must never mix two images: the loaded
// image's ".tvx" and ".tvi", its comment and its analysis files are copied
// under temporary names beside the destination and put in place together
// as one replace (zo_replace_with_copy), which also removes what described
// the old image there (its ".tvi", ".cmt", lock and analysis files); a kill
// anywhere in it leaves, after the next opening, the old image with its
// analysis or the copy with the loaded image's. Only then are the current
// analyses written over the copy's. Until the replacement the destination
// is untouched; a failure before it discards the temporary files. A
// replace whose mark could not name every comment and analysis file of
// both images (io_pair_mark_room) is refused before anything is written.
//
// Export writes into a temporary file of the temporary folder; the move to
// the chosen name copies it beside that name and renames it over it, so the
// user's file is replaced only by a whole new one, and a failed move keeps
// it.

#include "imagefiles/ui/save_as.h"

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
#include "core/zo_msg.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_copy.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_tiffw.h"
#include "imagefiles/ui/ui_tifsv.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/zo_replace.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <string>

namespace {

constexpr size_t PATH = 4096;

// root_of: path without its extension ("" when it does not fit).
std::string root_of(const char* path) {
    char root[PATH];
    return io_pathname_root(root, sizeof root, path) ? root : "";
}

std::string folder_of(const char* path) {
    char dir[PATH];
    return io_path_dir(path, dir, sizeof dir) ? dir : "";
}

std::string file_of(const char* path) {
    char file[PATH];
    return io_path_file(path, file, sizeof file) ? file : "";
}

// names_loaded_image: 1 when path names the loaded image's native file:
// the same text but for letter case, or the same file through a link.
int names_loaded_image(const ZO_INFO* info, const char* path) {
    return ndcore_str_cmp_nocase(path, info->img_path) == 0 || io_same_file(info->img_path, path);
}

// Busy: the busy state and a status text for the length of a command.
struct Busy {
    Busy() { zo_busy(); }
    ~Busy() {
        mh_status_clear(zo_get_status_line(), 1);
        zo_unbusy();
    }
};

// put_copy_in_place: the loaded image's ".tvx" and ".tvi", comment and
// analysis files become the image dest (its old files gone). 1, or 0 with
// dest as it was, no temporary file left, *not_written the file of dest
// that could not be written and *not_read the loaded image's file that
// could not be read, when that was why.
int put_copy_in_place(const ZO_INFO* info, const std::string& dest, std::string* not_written,
                      std::string* not_read) {
    if (zo_replace_with_copy(info->img_path, dest.c_str(), not_written, not_read)) return 1;
    SLOG("zo_save_as_activate", SLOG_DETAIL1, "copy into <%s> failed", dest.c_str());
    return 0;
}

int save_as(ZO_INFO* info) {
    // 1. the default name and folder are the loaded image's
    std::string name = file_of(root_of(info->img_name).c_str()) + ".tvx";
    char folder[PATH];
    ndcore_strlcpy(folder, folder_of(info->img_path).c_str(), sizeof folder);
    mh_status_message(zo_get_status_line(), 1, zo_msg(ZO_MSG_SAVING_AS), info->img_name);
    // 2. the new name, no longer than an image path may be: the picker
    // refuses a longer one aloud, before anything is written
    char chosen[ZO_PATH_SIZE];
    if (!io_win32_singletvx(chosen, sizeof chosen, "Save As Tarvex...", folder, sizeof folder,
                            name.c_str(), 0)) {
        mh_status_clear(zo_get_status_line(), 1);
        return 0;
    }
    char dest[ZO_PATH_SIZE];
    std::string root = root_of(chosen);
    if (root.empty() || !io_image_name(dest, sizeof dest, root.c_str())) {
        // a short extension typed ("x.t") gives a longer image name
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NAME_TOO_LONG), (root + ".tvx").c_str(),
                 ZO_PATH_SIZE - 1);
        mh_status_clear(zo_get_status_line(), 1);
        return 0;
    }
    // 3. never onto the loaded image, however it is spelled or linked
    if (names_loaded_image(info, dest)) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_SAVE_AS_ITSELF));
        mh_status_clear(zo_get_status_line(), 1);
        return 0;
    }
    // an image another run holds open is never replaced under it: that run
    // would save its analysis beside these pixels. No lock question here:
    // the name is refused, as an unattended run refuses a locked image.
    if (io_is_locked(dest)) {
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_IMAGE_HELD), dest);
        mh_status_clear(zo_get_status_line(), 1);
        return 0;
    }
    // the copy and the image it replaces change places as one replace only
    // while its mark can name every comment and analysis file of both: one
    // made without it, cut short, could leave the pixels with the other
    // image's analysis. No question: the name is refused as it is.
    const int companions = zo_replace_copy_companions(info->img_path, dest);
    if (companions > io_pair_mark_room()) {
        mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_TOO_MANY_FILES), dest, companions,
                 io_pair_mark_room());
        mh_status_clear(zo_get_status_line(), 1);
        return 0;
    }
    // 4. replacing an image: the question names other programs' analyses
    if (io_file_exists(dest)) {
        char* others = io_query_analysis_files(root.c_str(), nullptr);
        int answer =
            others && *others
                ? mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_WITH_OTHERS), dest, others)
                : mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), dest);
        kx_free(others);
        if (answer != MH_YES) {
            mh_status_clear(zo_get_status_line(), 1);
            return 0;
        }
    }
    Busy busy;
    // 5. the copy
    std::string not_written, not_read;
    if (!put_copy_in_place(info, dest, &not_written, &not_read)) {
        // what failed: reading the loaded image's file, or writing its copy
        if (!not_read.empty())
            mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_NOT_READ), not_read.c_str(),
                     not_written.c_str());
        else
            zo_replace_say_not_written(not_written.c_str(), dest);
        return 0;
    }
    // 6. the current analyses into the copy, under the copy's names
    std::string keep_path = info->img_path, keep_name = info->img_name;
    ndcore_strlcpy(info->img_path, dest, sizeof info->img_path);
    ndcore_strlcpy(info->img_name, file_of(dest).c_str(), sizeof info->img_name);
    int written =
        zo_prepare_and_write("zo_save_as_activate", info->img_path, info->img_ptr, info, nullptr);
    ndcore_strlcpy(info->img_path, keep_path.c_str(), sizeof info->img_path);
    ndcore_strlcpy(info->img_name, keep_name.c_str(), sizeof info->img_name);
    if (written != 0) {
        // the user has been told; the changed analyses stay with the loaded image
        SLOG("zo_save_as_activate", SLOG_DETAIL1, "analyses not written into <%s> (%d)", dest,
             written);
        return 0;
    }
    // 7. the copy becomes the current image
    zo_unload_image();
    ndcore_strlcpy(info->img_path, dest, sizeof info->img_path);
    ndcore_strlcpy(info->img_name, file_of(dest).c_str(), sizeof info->img_name);
    return 1;
}

// export_failure: the alert of an export result that wrote nothing.
void export_failure(int r) {
    int msg = r == IO_EXPORT_TIFF_FAILED   ? ZO_MSG_TIFF_NOT_EXPORTED
              : r == IO_EXPORT_JPEG_FAILED ? ZO_MSG_JPEG_NOT_EXPORTED
                                           : ZO_MSG_NOT_EXPORTED;
    mh_alert(MH_ALERT_ERROR, "%s", zo_msg(msg));
}

int export_image(ZO_INFO* info) {
    Busy busy;
    // 1. the default name and folder are the loaded image's
    std::string name = file_of(root_of(info->img_name).c_str());
    std::string folder = folder_of(info->img_path);
    char tmp[PATH];
    if (!io_temp_name(tmp, sizeof tmp)) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        return 0;
    }
    mh_status_message(zo_get_status_line(), 1, zo_msg(ZO_MSG_EXPORTING), info->img_name);
    // 2. the export dialog, and the file written
    IO_EXPORT_PROMPT before = io_export_set_prompt(ui_export_dialog);
    int r = io_export_save(info->img_path, tmp, info->img_info, 0, 0, 0);
    io_export_set_prompt(before);
    if (r != IO_EXPORT_TIFF && r != IO_EXPORT_JPEG) {
        io_delete(tmp);
        if (r == IO_EXPORT_CANCELLED) return 1;
        export_failure(r);
        return 0;
    }
    // the file waits on the user's choice of a name: held meanwhile, so
    // that no sweep takes it (the writer renamed a file of its own over the
    // name: that one is held now), and let go once it is moved or deleted
    struct Held {
        int hold;
        ~Held() { win_hold_release(hold); }
    } held{io_temp_take_hold(tmp)};
    const bool tiff = r == IO_EXPORT_TIFF;
    const char* ext = tiff ? ".tif" : ".jpg";
    char chosen[PATH];
    if (!io_win32_singlefile(chosen, sizeof chosen, tiff ? "Save as TIFF..." : "Save as JPEG...",
                             folder.c_str(), (name + ext).c_str(),
                             tiff ? "TIFF Files (*.tif)" : "JPEG Files (*.jpg)", ext, 1, 0)) {
        // 3. no name chosen
        io_delete(tmp);
        return 0;
    }
    // the loaded image's own files are not export targets
    std::string tvi = root_of(info->img_path) + ".tvi";
    if (names_loaded_image(info, chosen) || io_same_file(tvi.c_str(), chosen)) {
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_DEST_IS_CURRENT), chosen);
        io_delete(tmp);
        return 0;
    }
    // 4. a file of that name is replaced only on Yes, and only by the move
    if (io_file_exists(chosen) &&
        mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), chosen) != MH_YES) {
        io_delete(tmp);
        return 1;
    }
    // 5. the move, which keeps the chosen file when it fails
    if (ndcore_str_cmp(tmp, chosen) != 0 && io_fmgr_move_file(tmp, chosen) != 0) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        io_delete(tmp);
        return 0;
    }
    return 1;
}

} // namespace

int zo_save_as_activate(int format) {
    SLOG("zo_save_as_activate", SLOG_ENTRY, "format %d", format);
    ZO_INFO* info = zo_get_info_ptr();
    int r = 0;
    if (!info || !info->img_path[0] || !info->img_info)
        SLOG("zo_save_as_activate", SLOG_DETAIL1, "no image loaded");
    else if (format == SAVE_AS_NATIVE && info->img_ptr)
        r = save_as(info);
    else if (format == SAVE_AS_EXPORT)
        r = export_image(info);
    SLOG("zo_save_as_activate", SLOG_EXIT, "%d", r);
    return r;
}
