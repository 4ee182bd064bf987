// cam_live.h - the camera's device work: one acquisition (open the source,
// set it, acquire, close it) and the live view, which repeats acquisitions
// on a thread of its own and hands each new frame to the GUI thread.
//
// The live view is the program's only second thread. While it runs the
// TWAIN wrapper is the thread's: the GUI thread makes no TWAIN call until
// it has joined the thread. The thread touches no widget, no alert and no
// bitmap but its own frames: it shares with the GUI thread only the atomic
// words of CAM_LIVE (live, done, failed, exposure) and one frame slot
// under CAM_LIVE's own mutex. Each new frame replaces a frame the GUI
// thread has not taken yet (that one is freed); when the slot was empty
// the thread asks the GUI thread to take it (the notify callback, which
// must only queue the request, for example with ndvgm_post). A frame that
// fails ends the view: the thread keeps the failure and its reason, clears
// live, notifies and ends. Stopping: clear live (cam_live_stop), wait until
// done (handling events), join (cam_live_join); the frame being acquired
// is finished first, never cut short.
#pragma once

#include "platform/toolkit/ndtypes.h"
#include "platform/twain/eztw.h"
#include "platform/win/win_global.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

// CAM_SHOT: what one acquisition of the camera needs.
struct CAM_SHOT {
    int actual;                       // 1 the camera through TWAIN; 0 its test image
    char data_source[EZTW_NAME_SIZE]; // the TWAIN source
    char test_image[EZTW_NAME_SIZE];  // the test image's .bmp file (test camera)
    int bit_depth;                    // the camera's: 8 bits asked below 9, else 16
    ND_WIDGET parent;                 // the window of the transfer
};

// CAM_SHOT_RESULT: why an acquisition gave no bitmap.
enum CAM_SHOT_RESULT {
    CAM_SHOT_OK = 0,
    CAM_SHOT_NOT_OPENED = 1, // the source did not open
    CAM_SHOT_NOT_SET = 2,    // the exposure could not be set: the image was dropped
    CAM_SHOT_NO_IMAGE = 3,   // the transfer (or the test image) gave none
};

// cam_shot: one acquisition with exposure_s seconds. Through TWAIN: hide-UI
// on, open, reset the scan area, grey pixels, 8 or 16 bits, the lamp on,
// the exposure; a native transfer; the source closed and hide-UI off
// again (also when it did not open). The test camera reads its test image
// instead. The bitmap (the caller's, freed with eztw_free_native), or null
// with *status and the wrapper's reason copied into reason (size bytes;
// "" when it gave none). Safe on the live view's thread while that owns
// the wrapper.
WIN_HGLOBAL cam_shot(const CAM_SHOT* shot, double exposure_s, int* status, char* reason,
                     size_t size);

// CAM_LIVE: one live view. Zero state (= {}) before the first start; the
// GUI thread owns the record, starts, stops and joins it.
struct CAM_LIVE {
    std::atomic<int> live{0};        // the thread goes on acquiring while set
    std::atomic<int> done{1};        // the thread has finished (or never started)
    std::atomic<int> failed{0};      // the CAM_SHOT_RESULT of the frame that ended the view
    std::atomic<int> exposure_ms{0}; // each frame's exposure, written by the GUI thread
    std::atomic<long> frames{0};     // frames delivered into the slot since the start
    std::mutex mutex;                // guards slot and reason
    WIN_HGLOBAL slot = nullptr;      // the newest frame not taken yet
    char reason[256] = "";           // the failed frame's reason
    CAM_SHOT shot{};                 // the thread's copy, not written while it runs
    void (*notify)(void* data) = nullptr;
    void* notify_data = nullptr;
    EZTW_IDLE_HOOK idle = nullptr; // the wrapper's repaint hook, put back at the join
    std::thread thread;
};

// cam_live_start: starts the view's thread acquiring with shot (copied)
// at exposure_ms; notify(data) is called on the thread when a frame waits
// in an empty slot and when a frame fails. The wrapper's repaint hook is
// off until the join (it repaints windows, which only the GUI thread may
// do). 1 started; 0 when a thread is still there (not joined) or cannot be
// made.
int cam_live_start(CAM_LIVE* lv, const CAM_SHOT* shot, int exposure_ms, void (*notify)(void*),
                   void* data);
// CameraLiveMode: the thread's body: while live, one acquisition after the
// other into the slot; then done. Returns 0.
int CameraLiveMode(void* live_view);
// cam_live_take: the frame waiting in the slot (now the caller's), or null.
WIN_HGLOBAL cam_live_take(CAM_LIVE* lv);
// cam_live_stop: asks the thread to end after the frame it is acquiring.
void cam_live_stop(CAM_LIVE* lv);
// cam_live_join: waits for the thread's end (call once done is set: the
// GUI thread handles its events until then), forgets it and puts the
// wrapper's repaint hook back. A frame left in the slot stays for
// cam_live_take. Nothing without a thread.
void cam_live_join(CAM_LIVE* lv);
// cam_live_failure: the failure that ended the view (a CAM_SHOT_RESULT, 0
// none) with its reason into reason (size bytes), and forgets it, so that
// it is reported once.
int cam_live_failure(CAM_LIVE* lv, char* reason, size_t size);
// cam_live_discard: frees a frame left in the slot (after the join).
void cam_live_discard(CAM_LIVE* lv);
