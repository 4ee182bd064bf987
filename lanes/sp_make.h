// sp_make.h - the records of found objects and regions, and their lists.
//
// SPOT is the one record of every object the analyses find: a 1-D band, a
// 2-D spot, a colony, an embryo candidate, a strip dot. SPOT_HDR heads a list
// of them, SPOT_REGION is a named region (a plate, a destination well, the
// 2-D spot-finding region). Lists are singly linked through `next` and begin
// with a head record of the same type that carries no data; an empty list is
// a head whose `next` is null. Records come zero-filled from kx_alloc_msg;
// the constructors set only what differs from zero. Coordinates are image
// pixels: x the column from 0 at the left, y the row from 0 at the top.
//
// The records hold their fields in memory order only; the analysis blocks
// write and read them field by field (a SPOT record on disk holds `value`
// before `value2` and has no `qt_status`).
#pragma once

#include <cstdint>

// SP_CHAR: one characteristic entry of a spot, a region or a lane (42 bytes:
// two NUL-terminated texts of up to 20 characters).
struct SP_CHAR {
    char label[21];
    char value[21];
};

// SPOT_STATE and the other bits of SPOT `flags` that the 1-D analysis sets
// or tests; the 2-D filters own further bits (FILT_FLAGS).
enum : uint32_t {
    SPOT_STATE_MASK = 0xF,    // bits 0-3, the quantification state
    SPOT_STATE_NONE = 0,      // not quantified
    SPOT_STATE_FOUND = 2,     // quantified with bounds found by the system
    SPOT_STATE_MARKED = 11,   // bounds marked or copied by the user (kept width)
    SPOT_QT_FAILED = 4,       // inside the state: the last quantification failed
    SPOT_KEEP_VALUE2 = 0x200, // 2-D: value2 is not computed from the standards
    SPOT_KEEP_VALUE = 0x400,  // 2-D: value is not computed from the standards
    SPOT_SPACER = 0x10000,    // strip mode: the dot is a spacer
    SPOT_ADDED = 0x80000000u, // added by hand
};
// Bits of SPOT `flags2`.
enum : uint32_t {
    SPOT2_SELECTED = 0x4, // never stored set
    SPOT2_STANDARD = 0x8, // the band is a standard of its lane
};

// QT_STATUS: the last quantification failure of a SPOT (`qt_status`),
// meaningful only while SPOT_QT_FAILED is set.
enum QT_STATUS : int8_t {
    QT_NO_WINDOW_SIZE = -85,
    QT_WINDOW_NOT_ALLOCATED = -83,
    QT_WINDOW_NOT_LOADED = -41,
    QT_NO_BAND_WIDTH = 84,
    QT_MARKED_WINDOW_TOO_LARGE = 85,
};

// SPOT: one found object.
struct SPOT {
    int32_t number;        // bands 1, 2, ... down their lane (0: split off); 2-D: next number
    double ii;             // integrated intensity, OD x pixel area summed over the object
    double ii2;            // 2-D: fitted peak volume; strip dots: outline variance
    uint32_t flags;        // state and filter bits (SPOT_STATE_MASK, FILT_FLAGS)
    uint32_t flags2;       // second word of bits (SPOT2_SELECTED, ...)
    double area;           // pixels x pixel width x pixel height
    int32_t x;             // centre column
    int32_t y;             // centre row
    int8_t qt_status;      // QT_STATUS of the last failure
    int32_t height;        // rows; a band's thickness along its lane
    int32_t width;         // columns; a band's lane width unless its bounds were marked
    uint8_t band_fw;       // expected band thickness, pixels
    int8_t left_ext;       // bands: columns to the left bound or a failure code;
                           // 2-D: centroid column - window centre (127 outside -127..126)
    int8_t right_ext;      // bands: columns to the right bound; 2-D: centroid row offset
    int32_t marked_word;   // carried by the blocks; 65535 before a marked-bounds
                           // quantification of a 2-D spot, else 0
    double value2;         // second standard value (2-D pI); -STD_BIG_FLOAT when unknown
    double value;          // standard value (MW, Rf, concentration); -STD_BIG_FLOAT unknown
    int32_t sig_dv;        // signal digital value (bands: never below back_dv)
    int32_t back_dv;       // background digital value (0 when the lane has none)
    int32_t num_pixels;    // pixels inside the bounds
    int32_t colony_number; // display number after renumbering; 0 shows `number`
    char name[21];         // NUL-terminated, up to 20 characters
    int32_t num_faint;     // 2-D: pixels above background but below 1.05 x back_dv
    int32_t num_back;      // 2-D: pixels not above background; 1 in a new SPOT
    int32_t num_spot_chars;
    SP_CHAR* spot_chars; // one owned block of num_spot_chars entries
    uint32_t embryo_a;   // embryo finder: x in bits 0-15, tail index in bits 16-23
    uint32_t embryo_b;   // embryo finder: y in bits 0-15
    int32_t bnd_x[36];   // bound points, image coordinates; -1 unset
    int32_t bnd_y[36];
    double norm_od;  // strip dots: mean radius of the outline (never stored)
    int32_t left_x;  // strip spacers: left and right column of the dot (never stored)
    int32_t right_x; //
    void* result;    // owned result: a VY_RESULT for a band, the 2-D result of a spot
    SPOT* next;
};

// SPOT_HDR: the header of a spot list (bands, 2-D spots, colonies). It is
// stored whole, 192 bytes, in this order.
struct SPOT_HDR {
    int32_t version;     // 4 for bands, 5 for 2-D spots when written
    int32_t sens_level;  // band-finding sensitivity copied at band finding
    double norm_band_ii; // ii that band values are normalised to; 0 none
    double res_d[12];    // carried unchanged
    int32_t min_top_band_thick;
    int32_t min_bot_band_thick;
    int32_t res_i[11]; // carried unchanged; band finding clears res_i[2]
    uint32_t hdr_bits; // bit fields, cleared at band finding (SPOT_HDR_NORM_TYPED)
    int32_t reclen;    // 488 when written
    int32_t nrec;      // number of records
    int32_t nadds;     // added by hand
    int32_t ndels;     // deleted by hand
    int32_t res_a;     // carried unchanged
    int32_t res_b;     // reads as 2 when stored as 0
};

// SPOT_HDR_NORM_TYPED: the bit of a band list's hdr_bits set when its
// norm_band_ii is a quantity read from a band's name ("50 ng" gives 50),
// clear when it is a band's volume. A volume follows the pixel when the
// image gets another resolution; a quantity stays as the user typed it.
// Stored with the header; lists saved before the bit was kept have it 0
// (ln_norm_typed recognises their quantities). Bit 3 is a one-bit field
// of the stored word, so a big-endian file's conversion keeps it in place.
constexpr uint32_t SPOT_HDR_NORM_TYPED = 0x8;

// SPOT_REGION: a named region.
struct SPOT_REGION {
    char name[22]; // NUL-terminated (21 characters and a spare byte)
    int32_t region_type;
    int32_t region_number;
    int32_t x_loc; // centre (2-D spot region: top-left corner)
    int32_t y_loc;
    int32_t width;
    int32_t height;
    int32_t radius;
    int32_t num_sel_spots; // selected objects in the region
    int32_t num_spots;
    int32_t min_spot_size;  // finder settings: 6, 20, 3, 6 in a new region
    int32_t min_spot_inten; //
    int32_t filter_width;   //
    int32_t min_width;      //
    int32_t res_1;
    double area; // mm^2
    char old_ss_name[21];
    uint32_t f; // bit 0 selected, bit 1 find done, bits 2-15 filter settings
    int32_t num_img_chars;
    SP_CHAR* img_chars; // one owned block of num_img_chars entries
    int32_t res_2;
    double min_ii; // filter limits; -1.0 = no limit
    double max_ii;
    double min_i;
    double max_i;
    double min_area;
    double max_area;
    int32_t next_spot_num;
    int32_t filter_count;
    int32_t filter_exclude;
    int32_t num_inactive;
    SPOT_REGION* next;
};

// REGION_HDR: the header of a region list (the colony plates), stored at
// the head of the region blocks.
struct REGION_HDR {
    int32_t version;     // 0 as made and as written
    int32_t num_regions; // regions of the list; set to their count before it is written
    int32_t res_1;       // reserved, 0
    int32_t res_2;
    int32_t res_3;
    int32_t res_4;
    int32_t res_5;
};

// SP_FILTER: a test of one object; non-zero accepts it.
using SP_FILTER = int (*)(SPOT* spot);

// sp_make_spot: a zero-filled SPOT with the 36 + 36 bound coordinates -1 and
// num_back 1; also used for list heads. Null when memory runs out.
SPOT* sp_make_spot();
// sp_make_region: a zero-filled SPOT_REGION with the finder settings 6, 20,
// 3, 6 and the six filter limits -1.0. Null when memory runs out.
SPOT_REGION* sp_make_region();
// sp_free_spot: frees the record and its characteristic entries (null
// accepted). Its result must have been released before (vy_free_result or
// the 2-D result's release): a result still attached is left alone.
void sp_free_spot(SPOT* spot);
// sp_free_list: frees every SPOT after head, then head (null accepted).
void sp_free_list(SPOT* head);
// sp_add_spot: puts spot first in the list of head.
void sp_add_spot(SPOT* spot, SPOT* head);
// sp_del_spot: unlinks spot from the list of head and frees it (record
// only, as sp_free_spot). 1 when found; 0 leaves the list unchanged.
int sp_del_spot(SPOT* spot, SPOT* head);

// mt_distance: the Euclidean distance of two points rounded to the nearest
// integer, floor(sqrt(dx^2 + dy^2) + 0.5).
int mt_distance(int x1, int y1, int x2, int y2);
// sp_nearest: the object of the list of head nearest to (x, y) by
// mt_distance among those filter accepts (null filter: all); the first in
// list order on ties. Null when none is accepted, or when limit >= 0 and the
// distance is not below limit.
SPOT* sp_nearest(int x, int y, int limit, SPOT* head, SP_FILTER filter);
