// zo_colony_find.h - finding the colonies (or the embryos) of one plate of
// the current colony image, their backgrounds and, on gridded plates, their
// quantification; colonies added by hand; and the destination-well
// transfer of a zebrafish image.
//
// Every find replaces the record's colony index with a new one for the
// image, so the index holds the colonies of the plate found last; the
// plate keeps its own count (num_spots) and find-done flag, and the
// colonies' header its nrec. Status texts go through zo_status_text, the
// busy pointer through zo_busy and alerts through mh_alert, so these run
// with or without a window; none repaints. GUI thread only.
#pragma once

#include "lanes/sp_make.h"

struct ZO_INFO;

// Results of the finds besides 0.
enum : int {
    COL_FIND_FAILED = -1, // no image cache, no colony index, a failed detection, or the
                          // embryo finder cannot start
};

// zo_colony_name_number: the decimal number at the start of a plate name
// (leading blanks and a sign allowed); 0 for a null or empty name, a name
// that does not start with digits, or a number beyond an int.
int zo_colony_name_number(const char* name);

// zo_colony_find: finds the colonies of plate: the image cache made when
// missing, a new colony index, the four settings stored in the plate, the
// detector run over the plate's box at the image's pixel size (1 x 1 mm
// with unit_scale) with the run threshold of ini entry ColonyThresh (2
// when absent), the colonies outside the plate's circle dropped and the
// rest numbered; the plate marked find-done with num_spots, next_spot_num
// and the colonies' nrec the count. None found: alert (zo_msg 47).
// Otherwise the backgrounds (zo_colony_background) and, with gridded, the
// quantification (zo_colony_quantify), the doubtful colonies dropped and
// the count taken again; status text zo_msg 48 with the count. 0;
// COL_FIND_FAILED when the cache or the index cannot be made or the
// detection fails (the plate then not find-done, count 0, the status line
// cleared). The busy pointer is off at the end.
int zo_colony_find(ZO_INFO* info, SPOT_REGION* plate, int min_size, int min_intensity,
                   int filter_width, int min_width, int gridded, int unit_scale);

// zo_fish_find: finds the embryos of plate of a zebrafish image: candidates
// found as colonies at 1 x 1 mm (the lengths and the run threshold read
// from the ini entries on the first call of the run, the threshold 1
// unless the writeable ini has ColonyThresh), those outside the circle
// dropped, then the embryo finder (fish_initfish, fish_filter_fish), all
// in pixels; then every candidate's area in mm^2 at the image's pixel size
// (zo_object_scale) and its area to pi R^2 ratio in ii, the colonies'
// header marked so (zo_embryo_areas_in_mm); the plate marked
// find-done with num_spots and next_spot_num the embryos, as the colonies'
// nrec. No embryo: alert (zo_msg 183); else the backgrounds
// and status text zo_msg 184 with the count. 0; COL_FIND_FAILED as
// zo_colony_find, or when the embryo finder cannot start (the index keeps
// the candidates).
int zo_fish_find(ZO_INFO* info, int min_size, int min_intensity, int filter_width, int min_width,
                 SPOT_REGION* plate);

// zo_fish_find_reset: forgets the values the embryo find read on its first
// call, so that the next call reads them again (a new run; tests).
void zo_fish_find_reset();

// zo_colony_quantify: quantifies every colony of the index (the 2-D spot
// quantification; the outline taken when it succeeds). A measured colony
// with a pixel at or below its background, or with fewer than 10 times as
// many pixels as weak ones, is dropped: add_del 1 and filtered out at
// once; it stays in the index under its old number. A colony whose
// quantification failed is kept as it is.
void zo_colony_quantify(ZO_INFO* info);

// zo_colony_background: every colony of the index takes its background
// from the image's cell table, the table made first when the record has
// none (status text zo_msg 21; the image marked changed). When the cache
// or the table cannot be made the colonies keep their backgrounds.
void zo_colony_background(ZO_INFO* info);

// zo_destwell_init: 1 when the number starting name is 1000 or more (the
// plates are destination wells), the embryo list of the wells then
// emptied (fish_clean_destwells); else 0.
int zo_destwell_init(const char* name);

// zo_destwell_fini: a new colony index holding one colony made by hand
// (zo_colony_create) for each embryo of the destination-well list, at most
// FISH_MAX_DESTWELL; one at the centre of another is dropped. The number
// of embryos taken; COL_FIND_FAILED when the index cannot be made (the
// status line cleared, busy off).
int zo_destwell_fini(ZO_INFO* info);

// zo_colony_create: a new colony at (x, y), not yet in the index: numbered
// by plate's next_spot_num, raised first (1 without a plate), marked added
// by hand, its signal sampled, its background from the cell table and its
// size estimated (tq_estimate_size, the image cache made when missing).
// Null when memory runs out (the plate's number is used up all the same).
SPOT* zo_colony_create(SPOT_REGION* plate, int x, int y, ZO_INFO* info);

// zo_colony_add_at: the colony added by hand at (x, y) of plate: made, put
// into the index (made when missing) and quantified; the plate's num_spots
// and the colonies' nrec raised, the image marked changed. Null when a
// colony already sits there (alert zo_msg 49, nothing added) or memory
// runs out. The plate's next number is used up either way.
SPOT* zo_colony_add_at(ZO_INFO* info, int x, int y, SPOT_REGION* plate);

// zo_colony_sample_signal: the image pixel at (x, y) (2 bytes on a 2-byte
// image) becomes colony's sig_dv, read through the image cache (made when
// missing, status text zo_msg 144); 0 for a point outside the image or
// an image that cannot be read.
void zo_colony_sample_signal(ZO_INFO* info, int x, int y, SPOT* colony);
