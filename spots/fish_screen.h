// fish_screen.h - the steps of the embryo finder's pipeline: the colony
// tables filled from the region's bin, the darkest candidate, closing an
// embryo, the screens that drop doubtful embryos, and the pick. Called by
// fish_filter_fish in a fixed order; declared for their tests.
#pragma once

#include "lanes/sp_make.h"
#include "spots/fish_grow.h"

// EMBRYO_REC: one embryo of the current region.
struct EMBRYO_REC {
    SPOT* pHead;                    // the head colony
    SPOT* pJoined[FISH_MAX_JOINED]; // the other colonies joined, in joining order
    int32_t iNumJoined;             // entries of pJoined in use
};

enum {
    FISH_MAX_PASSES = 200,  // embryos grown per region at most
    FISH_GROWTH_STEPS = 20, // growth steps per embryo
    FISH_NO_NEIGHBOUR = 99999,
    FISH_EXCLUSION_MIN_RADIUS = 200, // smaller regions have no exclusion ring
};

// fish_embryo_count, fish_embryo: the embryos recorded in the current region.
int fish_embryo_count();
const EMBRYO_REC* fish_embryo(int k);

// fish_bin2array: the region table from every colony of bin, each with its
// finder bits cleared. The count.
int fish_bin2array(SPB_BIN* bin);
// fish_loadarray: the loaded table from the region table: every colony not
// deleted and, unless anchors, not an embryo head; the mask cleared. The
// count.
int fish_loadarray(int anchors);
// fish_darkestfish: the available loaded colony of the largest sig_dv
// above 0, or null.
SPOT* fish_darkestfish();
// fish_amalgamate: closes the embryo of the join list: numbers, head and
// record, spine traced, candidates along it deleted.
void fish_amalgamate();

// The screens; each returns the number it deleted, except
// fish_exclusion_zone (the region colonies kept).
int fish_destwell_zone(int x, int y, int radius);
int fish_exclusion_zone();
int fish_double_eyes();
int fish_tooclose();
int fish_toofaint(int darkest);
int fish_is_faint(const SPOT* s, int darkest);
int fish_toosmall();
int fish_overhang();
// fish_distance_matrix: chooses the pick among the m loaded embryos.
void fish_distance_matrix(int m);
// fish_is_destwell: the current region is a destination well.
int fish_is_destwell();

// fish_darkest_dv: the sig_dv of the first head accepted since the program
// started (it judges the faintness of every later plate); the reset is for
// tests only.
int fish_darkest_dv();
void fish_reset_darkest();
