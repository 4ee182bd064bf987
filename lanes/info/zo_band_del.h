// zo_band_del.h - deleting bands from the 1-D analysis of the information
// record so that nothing of the record keeps pointing at them: the band
// selected last, the bands whose bounds or axes are being marked and the
// template of a bounds copy are forgotten with the band, and the count of
// selected bands follows. Every road that deletes bands (the Delete
// command, lanes deleted with their bands, lane bounds found again, bands
// found anew) goes through here, or recounts once it has replaced the list.
//
// The saved bands of a lane-bounds correction (saved_lane_bands) are not
// looked at: that correction deletes them itself, and no other deletion
// can run while it lasts.
#pragma once

struct ZO_INFO;
struct SPOT;

// zo_band_forget: clears each field of info that points at band: curr_band,
// mark_band, axes_band, copy_band. The band itself is not touched. Null
// accepted.
void zo_band_forget(ZO_INFO* info, const SPOT* band);
// zo_band_delete: deletes band from the band list of info: its
// quantification result is released, the record forgets it
// (zo_band_forget), num_sel_bands drops by one when it was selected, and
// it is unlinked and freed. 1; 0 when it is no band of the list (nothing
// changes, the band is not freed).
int zo_band_delete(ZO_INFO* info, SPOT* band);
// zo_band_delete_selected: zo_band_delete of every selected band of the
// list, in one pass. The number deleted.
int zo_band_delete_selected(ZO_INFO* info);
// zo_band_count_selected: sets num_sel_bands to the number of selected
// bands of the list (0 without a list) and clears curr_band when it is no
// selected band of the list. Returns the count.
int zo_band_count_selected(ZO_INFO* info);
