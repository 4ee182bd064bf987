// cam_live.cpp - the camera's device work and the live view's thread (see
// cam_live.h). The thread reads only its copy of the acquisition's
// settings and the atomic words; the slot and the failure's reason are
// touched under the record's mutex by both threads; everything else of the
// record belongs to the GUI thread, which writes it only while no thread
// runs.

#include "acquisition/cam_live.h"

#include "core/sl_code.h"
#include "imagefiles/io_dib.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

void copy_reason(char* out, size_t size, const char* text) {
    if (out && size > 0) std::snprintf(out, size, "%s", text ? text : "");
}

} // namespace

// The reason is emptied first, so a result that sets none, such as a missing test image, leaves ""
// rather than old text. Every path reaches the single assignment to *status at the end, and the
// bitmap is null whenever that status is not CAM_SHOT_OK.
WIN_HGLOBAL cam_shot(const CAM_SHOT* shot, double exposure_s, int* status, char* reason,
                     size_t size) {
    SLOG("cam_shot", SLOG_ENTRY, "<%s> actual %d exposure %.3f s", shot->data_source, shot->actual,
         exposure_s);
    copy_reason(reason, size, "");
    WIN_HGLOBAL dib = nullptr;
    int result = CAM_SHOT_OK;
    if (!shot->actual) {
        if (OpenDIBFile(shot->test_image, &dib) != DIB_OPENED) dib = nullptr;
        if (!dib) result = CAM_SHOT_NO_IMAGE;
    } else {
        eztw_set_hide_ui(1);
        if (!eztw_open_source(shot->data_source)) {
            result = CAM_SHOT_NOT_OPENED;
            copy_reason(reason, size, eztw_last_error());
        } else {
            eztw_reset_image_layout();
            eztw_set_pixel_type(TWPT_GRAY);
            // A depth of 8 asks for 8 bits; 10, 12 or 16 all ask for 16.
            eztw_set_bit_depth(shot->bit_depth < 9 ? 8 : 16);
            eztw_set_cap_one_value(ICAP_LAMPSTATE, TWTY_BOOL, 1);
            // Of the settings only this result is kept. It is judged after the transfer, so a
            // failed transfer is reported as CAM_SHOT_NO_IMAGE even when the exposure was refused
            // too.
            const int exposed = eztw_set_cap_fix32(ICAP_EXPOSURETIME, exposure_s);
            dib = eztw_acquire_native(shot->parent, 0);
            if (!dib) {
                result = CAM_SHOT_NO_IMAGE;
                copy_reason(reason, size, eztw_last_error());
            } else if (!exposed) {
                eztw_free_native(dib);
                dib = nullptr;
                result = CAM_SHOT_NOT_SET;
            }
            eztw_close_source();
        }
        eztw_set_hide_ui(0);
    }
    *status = result;
    SLOG("cam_shot", SLOG_EXIT, "%d", result);
    return dib;
}

// An ended thread stays joinable until cam_live_join, so a new start needs that call even after
// done is set. The record is filled before the thread exists, and live must already be 1 then, or
// the loop would end without a frame.
int cam_live_start(CAM_LIVE* lv, const CAM_SHOT* shot, int exposure_ms, void (*notify)(void*),
                   void* data) {
    if (lv->thread.joinable()) return 0;
    lv->shot = *shot;
    lv->notify = notify;
    lv->notify_data = data;
    lv->exposure_ms = exposure_ms;
    lv->failed = 0;
    lv->frames = 0;
    lv->done = 0;
    lv->live = 1;
    lv->idle = eztw_set_idle_hook(nullptr);
    try {
        lv->thread = std::thread(CameraLiveMode, lv);
    } catch (...) {
        // No thread exists to do this, so the record is put back to its finished state and the
        // hook returned here.
        lv->live = 0;
        lv->done = 1;
        eztw_set_idle_hook(lv->idle);
        SLOG("cam_live_start", SLOG_ERROR, "no thread");
        return 0;
    }
    return 1;
}

int CameraLiveMode(void* live_view) {
    auto* lv = static_cast<CAM_LIVE*>(live_view);
    SLOG("CameraLiveMode", SLOG_ENTRY, "<%s>", lv->shot.data_source);
    while (lv->live) {
        int status = CAM_SHOT_OK;
        char reason[sizeof lv->reason];
        WIN_HGLOBAL dib =
            cam_shot(&lv->shot, lv->exposure_ms / 1000.0, &status, reason, sizeof reason);
        // A failure always notifies, a frame only when it fills an empty slot. If frame 2 arrives
        // before frame 1 is taken, it replaces it silently, and the one request already queued
        // fetches frame 2.
        bool tell = !dib;
        WIN_HGLOBAL stale = nullptr;
        {
            std::lock_guard<std::mutex> hold(lv->mutex);
            if (dib) {
                stale = lv->slot;
                lv->slot = dib;
                // an empty slot has no request pending for it
                tell = stale == nullptr;
            } else {
                std::memcpy(lv->reason, reason, sizeof reason);
            }
        }
        // a frame the GUI thread did not take in time is replaced
        eztw_free_native(stale);
        if (dib) {
            lv->frames++;
        } else {
            // The reason is stored and failed set before live is cleared and notify called, so
            // whoever reacts to the notification finds both.
            lv->failed = status;
            lv->live = 0;
        }
        if (tell && lv->notify) lv->notify(lv->notify_data);
    }
    SLOG("CameraLiveMode", SLOG_EXIT, "%ld frames, failed %d", lv->frames.load(),
         lv->failed.load());
    // Set last, after the final notify: once done reads 1, the thread makes no more callbacks or
    // wrapper calls.
    lv->done = 1;
    return 0;
}

// Emptying the slot under the lock gives each frame one owner, either this caller or the thread
// that replaces it, and makes the next frame notify again.
WIN_HGLOBAL cam_live_take(CAM_LIVE* lv) {
    std::lock_guard<std::mutex> hold(lv->mutex);
    WIN_HGLOBAL dib = lv->slot;
    lv->slot = nullptr;
    return dib;
}

void cam_live_stop(CAM_LIVE* lv) {
    // The loop tests live only between frames, so one more frame may still reach the slot and
    // notify after this call.
    lv->live = 0;
}

void cam_live_join(CAM_LIVE* lv) {
    if (!lv->thread.joinable()) return;
    lv->thread.join();
    eztw_set_idle_hook(lv->idle);
    lv->idle = nullptr;
}

int cam_live_failure(CAM_LIVE* lv, char* reason, size_t size) {
    // Reading and clearing in one step means a second call returns 0 with an empty reason.
    const int failed = lv->failed.exchange(0);
    std::lock_guard<std::mutex> hold(lv->mutex);
    copy_reason(reason, size, failed ? lv->reason : "");
    lv->reason[0] = 0;
    return failed;
}

void cam_live_discard(CAM_LIVE* lv) {
    eztw_free_native(cam_live_take(lv));
}
