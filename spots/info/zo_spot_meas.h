// zo_spot_meas.h - the measures of the record's 2-D spots and colonies
// taken as a whole: their backgrounds from the image's cell table (made
// once per image and kept in the record's img_background), the ranges
// of their measures that the filters start from, and the unit of their
// sizes: mm^2 at the image's pixel size, embryo lists saved in pixels by
// earlier builds converted as they are loaded.
//
// Status texts go through zo_status_text and the busy pointer through
// zo_busy, so these run with or without a window. GUI thread only.
#pragma once

struct ZO_INFO;
struct IMG_INFO;
struct SPOT;
struct SPOT_REGION;

// zo_image_cache: the record's image line cache, made when missing (status
// text 144): 1 when it is there; 0 when it cannot be made (the record
// without one, the status line cleared).
int zo_image_cache(ZO_INFO* info);

// zo_spot_background: the background of every 2-D spot of the record's
// spot bin from the image's cell table, with the busy pointer: a table the
// record holds is used as it is; else the line cache is made when missing,
// the table made (status text 21) and kept in img_background. The status
// line is cleared at the end. When the cache or the table cannot be made,
// no spot changes.
void zo_spot_background(ZO_INFO* info);

// zo_colony_cell_background: the background of one colony or hand-placed
// spot from the image's table (tdb_spot_background); back_dv 0 when the
// image has no table.
void zo_colony_cell_background(ZO_INFO* info, SPOT* object);

// zo_object_scale: the pixel's width and height in mm by which the
// colonies and embryos of the image are measured (resolution x
// 10^scale); each 1.0 where the image gives no usable size (0, negative,
// not finite, no header), so that measures stay in pixels rather than
// vanish.
void zo_object_scale(const IMG_INFO* img, double* mmpp_x, double* mmpp_y);

// ZO_EMBRYO_AREAS_MM2: the mark of a colony list whose embryos' areas and
// ratios are in mm^2 at the image's pixel size (zo_object_scale), kept in
// the list header's res_a, a word the block carries and nothing else
// reads (on disk the bytes "amm2"). Embryo lists saved without it hold
// their areas in pixels and their ratios over those pixel areas; colony
// lists never carry it, their areas were always in mm^2.
constexpr int ZO_EMBRYO_AREAS_MM2 = 0x326D6D61;

// zo_embryo_areas_in_mm: every object of the record's colony index that
// the finder measured in pixels (all but those added by hand, FILT_ADDED,
// which are measured in mm^2 when added) given its area in mm^2 at the
// image's pixel size (zo_object_scale) and its area to pi R^2 ratio in
// that unit (zo_colony_fill_ratio); the colonies' header, made when
// missing, is marked ZO_EMBRYO_AREAS_MM2. Null record or index: nothing.
void zo_embryo_areas_in_mm(ZO_INFO* info);

// zo_embryo_areas_loaded: the sizes of an embryo analysis just loaded, in
// mm^2 whatever build saved it. A list of embryos (an object carries the
// embryo finder's head bit, FILT_EMBRYO_HEAD) whose header lacks
// ZO_EMBRYO_AREAS_MM2 and whose areas are whole pixel counts (those added
// by hand aside) was saved in pixels: its objects are converted by
// zo_embryo_areas_in_mm, and the area and ratio filter limits of every
// plate (those above 0; -1 is no limit) are multiplied by the pixel's
// area as the sizes they limit were. 1 when converted; 0 when there was
// nothing to convert (no record or index, a marked list, a list in mm^2
// saved without the mark, colonies).
int zo_embryo_areas_loaded(ZO_INFO* info);

// zo_plate_area: the area of a colony plate in the unit of its colonies'
// areas: pi x radius^2 x the pixel's area by zo_object_scale, whatever the
// plate was given when it was drawn or read; a plate without a radius has
// the area it holds. 0 without a plate.
double zo_plate_area(const ZO_INFO* info, const SPOT_REGION* plate);

// zo_colony_fill_ratio: the colony's area to pi R^2 ratio, kept in its ii:
// area / (pi x height / 2 x mmpp_y x width / 2 x mmpp_x), 0 when the area
// is 0.0001 mm^2 or less or the ellipse has no area. The scale is the one
// the area was measured in.
void zo_colony_fill_ratio(SPOT* colony, double mmpp_x, double mmpp_y);

// zo_spot_stats: over the 2-D spot bin (b2d set) or the colony bin, every
// object or only the selected ones (flags2 SPOT2_SELECTED), the least and
// largest area (mm^2), intensity (OD of sig_dv - OD of back_dv through the
// image's lookup) and ii. For colonies the ii taken, and stored in the
// colony, is the fill ratio area / (pi x height / 2 x mmpp_y x width / 2 x
// mmpp_x) at the pixel size of zo_object_scale, 0 when the area is 0.0001
// mm^2 or less or the ellipse has no area. With selected_only, every object
// not selected has its add_del cleared (the filters count on it). Returns
// the objects counted; with none all six outputs 0; without a bin all six
// -1 and 0 ("NULL bin ptr, 0"). Null outputs are skipped.
int zo_spot_stats(ZO_INFO* info, int b2d, int selected_only, double* area_min, double* area_max,
                  double* int_min, double* int_max, double* ii_min, double* ii_max);
