// tesk_plan.cpp - the Tesk plan record. The plan is packed into the
// preferences by explicit shifts, never by its memory layout; these checks
// only keep the text fields at the widths the preferences and menus expect.

#include "mainwin/tesk_plan.h"

static_assert(sizeof(TESK_PLAN{}.twain_source) == 256);
static_assert(sizeof(TESK_PLAN{}.root_name) == 21);
static_assert(sizeof(TESK_PLAN{}.curr_name) == 259);
static_assert(sizeof(TESK_PLAN{}.stdset_name2) == 31);
