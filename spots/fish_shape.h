// fish_shape.h - the shape analysis of the embryo finder: its module state
// (thresholds, region, the one scan window, the colony tables), the radial
// dark-run scans around a point, the embryo test with its body and tail
// searches, the mode count and the half cross-section.
//
// Grey levels are those of an 8-bit image in which larger is darker. Every
// scan centres the one 151-pixel window on a point and loads it; the lines
// it takes are given back when the examination ends, so a plate never holds
// more than one window's lines and none once the finder returns. GUI
// thread only; everything here is file-static and not reentrant.
#pragma once

#include "imagefiles/io_head.h"
#include "lanes/qt_win.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <cstdint>
#include <vector>

enum {
    FISH_WIN_SIZE = 151, // the scan window's side
    FISH_WIN_HALF = 75,  // its centre, window coordinates
    FISH_RAY = 50,       // samples of the longest ray
    FISH_DIRS = 36,      // directions of the max-black scan, 10 degrees apart
    FISH_MAX_LEN_MIN = 3,
    FISH_MAX_LEN_MAX = 50, // rays of the maximum length stay in their buffers
};

// FISH_STATE: the finder's module state, set by fish_initfish for each
// region and read by the shape, growing and pipeline steps.
struct FISH_STATE {
    int black_dv = 130; // a clearly dark pixel: background + 100
    int white_dv = 90;  // a scan has reached background: background + 25
    int min_len = 6;    // minimum embryo length, pixels
    int max_len = 50;   // maximum embryo length, pixels (3..50)
    int too_close = 60; // too-close distance, pixels
    int region_x = -1;  // centre and radius of the region being processed
    int region_y = -1;
    int region_radius = -1;
    int well = 0; // number of the region's name; 1000 and above a destination well
    const IMG_INFO* info = nullptr;
    IMG_CACHE* cache = nullptr;
    QT_WINDOW* win = nullptr; // the scan window (FISH_WIN_SIZE)
    int last_win_size = FISH_WIN_SIZE;
    SPB_BIN* bin = nullptr; // the region's colony bin, while fish_filter_fish runs
    // Colony tables, sized to the region's colonies.
    std::vector<SPOT*> original; // every colony of the region
    std::vector<SPOT*> loaded;   // the candidates of the current step
    std::vector<uint8_t> masked; // no-contact mask, one per loaded entry
};

// fish_state: the one instance.
FISH_STATE& fish_state();

// fish_percent: (percent / 100 x value + 0.5) truncated toward zero.
int fish_percent(int value, int percent);
// fish_set_break_level: the level at or below which fish_xsec_break
// reports background.
void fish_set_break_level(int level);
// fish_xsec_break: the break test on sample i of the last ray: 0 go on, 1
// a rise over the running minimum (kept from sample 1 on, between calls),
// 2 a rise after a fall, 3 background reached.
int fish_xsec_break(int i);
// fish_ray: the value buffer the last scan filled (FISH_RAY entries), for
// the break test and the growing steps.
int32_t* fish_ray_values();

// fish_max_black: the 36-direction dark-run scan around the centre of the
// loaded window: the longest run (first direction wins ties), its index in
// *max_idx and the index of the largest sum of squares in *ss_idx (-1 when
// every sum is 0). The run lengths stay in the cross-section table.
int fish_max_black(const QT_WINDOW* win, int* max_idx, int* ss_idx);
// fish_xsec_length: the run length of direction k (0..35) of the last
// max-black scan.
int fish_xsec_length(int k);

// fish_angle: the direction from b to a in whole degrees 0..359, rows
// growing downwards (90 points up); 0 for two equal points.
int fish_angle(const SPOT* a, const SPOT* b);
int fish_angle_xy(int ax, int ay, int bx, int by);

// fish_isfish: 1 when spot is an embryo head: its embryo words then hold
// its body point and tail direction; 0 when not or when its window cannot
// be loaded. *num_short gets the directions of runs at most 2 x min_len.
// The spot's outline points are reset to -1.
int fish_isfish(SPOT* spot, int* num_short);

// fish_num_modes: the number of dark arms (modes) at the spot's centre;
// *num_long the directions whose smoothed run is at least max_len / 2. 0
// when the window cannot be loaded.
int fish_num_modes(SPOT* spot, int* num_long);
// fish_modes_loaded: the same at the centre of the loaded scan window.
int fish_modes_loaded(int* num_long);

// fish_get_halfxsec: over the first 18 of the 19 angles, the longest dark
// run from the loaded window's centre (*black_idx its entry) and the entry
// of the largest sum of squares in *ss_idx (-1 when every sum is 0).
int fish_get_halfxsec(const QT_WINDOW* win, const int* angles, int* black_idx, int* ss_idx);

// fish_body_search: the body search from direction (degrees) on the
// window loaded around image point (px, py): the body point in image
// coordinates and the index 0..24 of the winning direction; *body_dir its
// angle.
int fish_body_search(int direction, const QT_WINDOW* win, int px, int py, int* body_x, int* body_y,
                     int* body_dir);

// fish_load_at: centres the scan window on (x, y) and loads it. 1; 0 when
// there is no window or it cannot be read. A window whose pixels were last
// copied in full at (x, y) of the same image since fish_initfish is not
// read again: it keeps them and holds no image lines (its pixels are its
// own copy, so nothing is lost when they are given back).
int fish_load_at(int x, int y);
// fish_forget_window: the scan window's pixels are read again by the next
// load wherever it is (a new image or region).
void fish_forget_window();
// fish_window_loads: the scan window's loads since the program started,
// those that read the image (where the finder's time goes).
long fish_window_loads();
// fish_release: gives back the lines the scan window holds.
void fish_release();

// FishExam: one examination of spot with the window at (x, y): loads the
// window and hangs the spot's result record on it; the destructor frees
// the record and gives the window's lines back, on every path. ok() is 0
// when the window could not be loaded.
class FishExam {
  public:
    FishExam(SPOT* spot, int x, int y);
    ~FishExam();
    FishExam(const FishExam&) = delete;
    FishExam& operator=(const FishExam&) = delete;
    int ok() const { return ok_; }
    // end: the examination ends now (record freed, lines given back).
    void end();

  private:
    SPOT* spot_;
    int ok_ = 0;
    bool open_ = false;
};

// fish_set_words: the embryo words of spot from a body point (clamped to
// 0..65535) and a tail direction in degrees.
void fish_set_words(SPOT* spot, int body_x, int body_y, int tail_dir);
// fish_body_x, fish_body_y: the body point of spot's embryo words.
inline int fish_body_x(const SPOT* s) {
    return (int)(s->embryo_a & 0xFFFF);
}
inline int fish_body_y(const SPOT* s) {
    return (int)(s->embryo_b & 0xFFFF);
}
// fish_dist: the Euclidean distance of two points rounded to the nearest
// integer, the one distance of the finder.
int fish_dist(int ax, int ay, int bx, int by);
