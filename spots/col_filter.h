// col_filter.h - which colonies a filtered colony edit shows as passing
// and which of them it reports (or picks): the report limit of the colony
// filter preferences, how many of the passing colonies are marked, the
// marks themselves on the colonies of the colony index, and the status
// line of the filtered edit. Headless: the index, the preferences and the
// sorted list of passing colonies come in; nothing is drawn.
#pragma once

#include "spots/sp_bin.h"

#include <cstddef>
#include <cstdint>

struct FILT_PREFS;

// The marks of a filtered colony edit.
enum : uint32_t {
    COL_REPORTED = 0x8000, // flags: reported, or picked in a pick list
    COL_PASSES = 0x4,      // flags2: passes the filters
};

// col_filter_limit: the most colonies a report may list by prefs: their
// count (never below 0) when the count limit is in use; -1 (no limit) when
// it is not or prefs is null.
int col_filter_limit(const FILT_PREFS* prefs);

// col_filter_to_mark: how many of the n passing colonies are reported: n
// without a limit (limit < 0), else the smaller of limit and n; then at
// most total (the colonies of the index). Never below 0.
int col_filter_to_mark(int n, int limit, int total);

// col_filter_mark: clears COL_REPORTED, COL_PASSES and colony_number on
// every colony of bin (so a colony marked by an earlier set-up is no longer
// reported once it stops passing), then sets COL_PASSES on each of the n
// colonies of sorted and, on the first to_mark of them, COL_REPORTED and
// colony_number 1, 2, ... in list order. Null entries of sorted are
// skipped (they take no number). Returns the number of colonies marked
// reported. A null bin clears nothing; a null list or n <= 0 marks
// nothing. Walks the index with spb_next_bin, so no other chain walk may
// be in progress.
int col_filter_mark(SPB_BIN* bin, SPOT* const* sorted, int n, int to_mark);

// col_filter_status: the status line of a filtered colony edit into out
// (size bytes, always terminated): with a limit (limit >= 0) the counts and
// the limit as the number reported, or picked when picking is non-zero;
// without a limit the three counts only.
void col_filter_status(char* out, size_t size, int total, int passing, int manual, int limit,
                       int picking);
