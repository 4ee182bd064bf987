// zo_filt.h - the filters of 2-D spots and colonies applied to the
// information record's objects as a whole: by area, net intensity, the
// third measure (a spot's integrated intensity, a colony's fill ratio) and
// the too-close rule. Filtering never deletes an object; it marks each as
// passing or filtered out in its flag words (FILT_FLAGS, spots/sp_filt.h).
// The 2-D spots are those of the record's spot bin and spot region, the
// colonies those of the colony index and the first plate.
//
// Nothing here repaints: the window's callers do after a filtering.
// Missing records give 0 and a trace beginning "BIG TROUBLE"; nothing is
// shown to the user. GUI thread only.
#pragma once

#include <cstdint>

struct ZO_INFO;
struct TESK_PLAN;
struct FILT_PREFS;

// FILT_REGION_BITS: the bits of a region's flag word f (the 2-D spot
// region or the first colony plate) in which the Filter panel's OK keeps
// its switches; the limits are the region's min_ and max_ fields, the
// too-close distance its filter_exclude.
enum : uint32_t {
    FILT_REGION_USE_AREA = 1u << 5,   // the area filter is on
    FILT_REGION_USE_INTEN = 1u << 6,  // the intensity filter is on
    FILT_REGION_USE_THIRD = 1u << 7,  // the third measure's filter is on
    FILT_REGION_PREFS = 1u << 9,      // colonies: the preferences filter, not the region
    FILT_REGION_USE_CLOSE = 1u << 14, // colonies: the too-close rule is on
    FILT_REGION_CLOSE_MM = 1u << 15,  // colonies: filter_exclude is in millimetres
};

// Filt_InitSpotBin: every object of the 2-D spot bin (b2d) or the colony
// index starts a filtering: the pass bit set and the filtered-out bit
// cleared, the too-close bit cleared and, with clear_picked, the picked
// and hand-picked bits cleared; a colony the gridded quantification
// dropped (add_del 1) stays filtered out without the pass bit. Then the
// measure ranges are refreshed (zo_spot_stats, which also gives each
// colony its fill ratio). The number of objects; 0 for a missing record or
// bin.
int Filt_InitSpotBin(ZO_INFO* info, int clear_picked, int b2d);

// Filt_ApplyFilter: one filter pass over the objects that still pass (the
// others are not tested): which is a FILT_WHICH. Area and intensity
// (net: the lookup's OD of sig_dv less that of back_dv) pass when
// min <= value <= max x 1.005 for min <= max; with max < min a value from
// max to min fails (the band is cut out). The third measure likewise with
// no widening. The count codes test nothing. Too close: exclude pixels,
// or with exclude_mm millimetres over the mean pixel size (pixels when
// that size is not finite and positive), clamped to 0 .. the larger image
// side and rounded; every two objects at different centres no more than
// that apart (rounded distance) both fail and get the too-close bit,
// whatever the neighbour's own pass bit (a dropped colony is no
// neighbour). The number of objects that still pass; 0 when the bin, the
// image header or the intensity lookup is missing.
int Filt_ApplyFilter(ZO_INFO* info, int which, double min, double max, int exclude, int exclude_mm,
                     int b2d);

// Filt_ApplyPrefFilters: the filters prefs switches on, in the order area,
// intensity, third measure, too close, each only when prefs is initialised
// and its own switch is on; before the first, Filt_InitSpotBin(info, 1,
// b2d). When one ran, the outcome is marked (Filt_SetFilteredFlag with
// mark_picked and mark_selected) and the count of the last pass returned;
// when none ran nothing is marked and the region's num_spots is returned.
// 0 when the bin, the region, the image header, the lookup or prefs is
// missing.
int Filt_ApplyPrefFilters(ZO_INFO* info, const FILT_PREFS* prefs, int mark_picked,
                          int mark_selected, int b2d);

// Filt_ApplyRegionFilters: the objects filtered again as the Filter
// panel's OK left them, for measures that may have changed since (a new
// pixel size): when the objects carry a filtering (an object, a dropped
// colony aside, with FILT_PASSES or FILT_FILTERED) and the region
// (FILT_REGION_BITS) switches a filter on, every filter it switches on runs
// with its limits as stored, in the order area, intensity, third measure,
// too close (colonies), after Filt_InitSpotBin(info, 0, b2d) so that picks
// stay; with a colony plate's FILT_REGION_PREFS the colony preferences'
// filters run instead. The outcome is marked (Filt_SetFilteredFlag, no
// pick, no selection). Returns the objects that pass; -1 when nothing ran
// (no filtering to redo, no filter on, a missing bin, region, image
// header or lookup), the marks then as they were.
int Filt_ApplyRegionFilters(ZO_INFO* info, int b2d);

// Filt_Tesk: the filter step of a Tesk run: when the plan's Filter is 1,
// the objects (the 2-D spots with b2d, else the colonies) that pass the
// preference filters of prefs end up selected and every hand pick is
// cleared; any other Filter value leaves them as they are. Null arguments
// do nothing.
void Filt_Tesk(ZO_INFO* info, TESK_PLAN* plan, FILT_PREFS* prefs, int b2d);
