// ln_clone.h - a deep copy of a lane record, so that a tool can change a
// lane's profile, features and widths without touching the image's own
// lanes.
#pragma once

#include "lanes/ln_lane.h"

// ln_clone_lane: a new lane owning copies of everything of lane that the
// analysis reads: name (at most 21 characters, terminated), number, the
// four feature lists (every node its own block, in the same order), the
// widths and scalar settings, the centre line, the profile and baseline
// values (none for a count of 0 or a missing array), the characteristic
// entries (label and value of each), allele count, report flag,
// normalisation value and curve method. The older characteristic texts and
// the reserved block are not copied; next_lane is null. When one of the
// characteristic entries cannot be allocated the copy has none
// (num_lane_chars and num_labeled_chars 0); when anything else cannot be,
// what was made is freed and the result is null. Null for a null lane.
LANE* ln_clone_lane(const LANE* lane);
