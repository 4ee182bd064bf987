// fish_grow.h - growing an embryo from its accepted head: the second eye,
// the neighbouring candidates in dark contact, a second chance for a head
// seen from its far end, the spine traced into the head's outline points
// and the candidates along it deleted. Works on the colony tables and the
// scan window of fish_shape; GUI thread only.
#pragma once

#include "lanes/qt_win.h"
#include "lanes/sp_make.h"

enum {
    FISH_MAX_JOINED = 50, // colonies of one embryo, head included
    FISH_JOIN_REACH = 20, // a candidate farther from a member's centre and body point is not tried
    FISH_MAX_SPINE = 18,  // spine points traced at most
};

// Results of fish_nextamal.
enum { FISH_NO_CANDIDATE = 0, FISH_CONTACT = 1, FISH_NO_CONTACT = 2 };

// fish_initamal: empties the join list.
void fish_initamal();
// fish_addamal: appends spot to the join list and clears the no-contact
// mask; a spot that is not an embryo head (is_fish 0) gets its centre as
// its embryo words. 1; 0 when the list holds FISH_MAX_JOINED already.
int fish_addamal(int is_fish, SPOT* spot);
// fish_amal_count, fish_amal: the join list.
int fish_amal_count();
SPOT* fish_amal(int k);

// fish_nextamal: one growth step: the loaded candidate nearest to a member
// (centre or body point within FISH_JOIN_REACH) tested for dark contact
// along the ray from that member. FISH_CONTACT with *next set;
// FISH_NO_CONTACT (candidate masked, *next null); FISH_NO_CANDIDATE.
int fish_nextamal(SPOT** next);

// fish_other_eye: the nearest available candidate within 10 pixels of
// head that passes the embryo test with 20 or more short directions and
// joins head without a gap; null when none.
SPOT* fish_other_eye(SPOT* head);

// fish_second_chance: for a dark candidate that failed the embryo test,
// the point across its dark run; when an embryo head is found there and no
// other colony lies within 4 pixels, the spot moves there (through the
// region's bin) with its embryo words: 1. Otherwise 0, the spot unchanged.
int fish_second_chance(SPOT* spot);

// fish_nearby: the first region colony other than except whose centre
// lies closer than 4 pixels to (x, y), or null.
SPOT* fish_nearby(int x, int y, const SPOT* except);

// fish_follow_spine: traces head's spine from its centre into its outline
// points (at most FISH_MAX_SPINE points, mirrored back, so at most 36);
// *fail_modes set when the spine showed junctions or too many long
// directions. The tail length in pixels; 0 when a window cannot be loaded.
int fish_follow_spine(SPOT* head, int* fail_modes);

// fish_finetune: the body search from direction on window (loaded around
// (x, y)): the body point in *bx, *by and the index 0..24 of the winning
// direction.
int fish_finetune(int direction, const QT_WINDOW* window, int x, int y, int* bx, int* by);

// fish_along_spine: deletes every available loaded candidate other than
// head within min_len of the densified first half of head's outline; the
// number deleted.
int fish_along_spine(SPOT* head);

// fish_available: neither deleted nor an embryo head of the current run.
bool fish_available(const SPOT* s);
// fish_move: moves a colony of the region to (x, y) through the region's
// bin, so that lookups by position keep finding it. 1 moved; 0 when the
// bin refuses (a colony at that very point) or holds no such colony: the
// centre stays.
int fish_move(SPOT* s, int x, int y);
