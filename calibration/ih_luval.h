// ih_luval.h - the intensity lookup of an image: the short table that turns
// the digital values of its pixels into optical densities or, after a
// calibration, into the calibrated values, and its block (type 2 of the
// image-information file ".tvi").
//
// Every quantification turns a measured digital value into a result through
// ih_lookup_val. The current image's lookup belongs to the information
// record (`img_int_info`); a record owns its six arrays and lookup_free
// releases them with it.
#pragma once

#include <cstdint>

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

enum { LOOKUP_PATH_SIZE = 256 };

// IMGINTINFO: one lookup. The first six words form the stored header
// (STDHDR).
struct IMGINTINFO {
    int32_t interp_type;    // 0 interpolate in transmittance (OD = -log10 T); 1 linear
    int32_t dig_val_range;  // largest minus smallest digital value behind the table
    int32_t version;        // 0..7 (three bits stored); 1 in every record made here
    int32_t bHaveCalib;     // the four step-box arrays are present
    int32_t bHaveEqual;     // carried as stored
    int32_t bIsNotStouffer; // the wedge is not a standard step wedge
    int32_t wedge_length;   // total length of the calibration wedge; 105000 when fresh
    int32_t wedge_material; // 1 reflective, 0 transmissive
    int32_t reserved3;      // carried as stored
    int32_t wedge_count;    // points n of the table; usable from 2 on
    double* wedge_values;   // n values: OD, or the standard's value
    int32_t* dig_values;    // n digital values, in the direction of wedge_values
    int32_t* ori_x;         // n step-box corners (top-left, image pixels), only
    int32_t* ori_y;         //   with bHaveCalib
    int32_t* ext_x;         // n step-box widths and heights, only with bHaveCalib
    int32_t* ext_y;         //
    char equal_image_path[LOOKUP_PATH_SIZE]; // equalising image; empty when made here
    char calib_image_path[LOOKUP_PATH_SIZE]; // calibration image; empty when made here
};

// LOOKUP_HDR_SIZE: the stored header with the point count, bytes.
constexpr long LOOKUP_HDR_SIZE = 28;

// lookup_init: makes lookup a fresh two-point table: version 1, the three
// flags 0, wedge_length 105000, wedge_material 0, reserved3 0, both paths
// empty, wedge_count 2 and zero-filled arrays for two values and two
// digital values (the caller fills them and sets interp_type and
// dig_val_range); arrays the record held are released first, the box
// arrays end null. 1; 0 for a null lookup, or
// when an array cannot be allocated (both arrays then null, wedge_count 0).
int lookup_init(IMGINTINFO* lookup);
// lookup_free: frees every array of the lookup and the lookup itself
// (kx_free); null is ignored.
void lookup_free(IMGINTINFO* lookup);
// slg_lookup: writes every field and every point of lookup to the trace
// under the caller's name; no other effect.
void slg_lookup(const char* caller, const IMGINTINFO* lookup);

// ih_lookup_val: the value of digital value x through lookup. Without a
// lookup or with fewer than 2 points, x itself. The table ascends when
// wedge_values[1] >= wedge_values[0], else descends. At or beyond an end
// point (digital values compared unsigned) the result is x * V / D of that
// end point (V when D is 0); on a point, its value; between two points
// interpolated linearly (interp_type 1 and any type but 0) or in
// transmittance (interp_type 0).
double ih_lookup_val(const IMGINTINFO* lookup, uint32_t x);
// ih_lookup_dval: ih_lookup_val at a digital value that need not be whole
// (a mean of pixels), on the same table and by the same interpolation; x
// is not negative. ih_lookup_val(l, x) is ih_lookup_dval(l, x).
double ih_lookup_dval(const IMGINTINFO* lookup, double x);

// ih_get_ODcompatability: the OD-compatibility setting; always 0.
int ih_get_ODcompatability();

// io_rd_img_look: reads the block of token (big-endian when swap is 1) into
// a new IMGINTINFO in item->analysis_ptr. The block may end exactly 24
// bytes short in the file (the missing bytes read as 0). Every count is
// checked against the block's length before anything is taken: IO_OK;
// IO_SHORT_READ when the file holds too little, the block is shorter than
// its header or its point count (negative, or arrays and paths running past
// the block) does not fit; IO_NO_MEMORY, with nothing left on the item,
// when an allocation fails; IO_MISSING for a null argument. A two-point
// table whose token version is 0 reads as linear (interp_type 1); a table
// of no points has wedge_length, wedge_material, bHaveCalib and the paths
// cleared. Both paths are always terminated.
int io_rd_img_look(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap);

// io_wr_img_look: writes item's IMGINTINFO as one little-endian block at the
// file's position and sets the token's version 1 and record_count n. The
// boxes are written when bHaveCalib is set and all four box arrays exist
// (bHaveCalib is stored as that), the paths when version is above 0. IO_OK
// (also with nothing written when the item holds no lookup);
// IO_UNKNOWN_TYPE when the lookup claims points it has no arrays for;
// IO_NO_MEMORY; IO_WRITE_FAILED on a short write.
int io_wr_img_look(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token);

// io_release_img_look: frees the lookup an item holds (lookup_free) and
// clears the item's pointers.
void io_release_img_look(ANALYSIS_ITEM* item);
