// zo_spot_find.h - finding the 2-D spots of the current image's spot
// region: the finder that replaces the record's spots with those the
// detector finds in the region (their backgrounds set and, on request,
// their quantification), its two forms with the record's settings or with
// given ones, and the trace-table check the finder runs. The spot region
// panel calls zo_spot_finder when Find is pressed outside a batch run; the
// find panel ("vis_spt", zo_spot_cmd.h) calls zo_spot_refind; the strip
// analysis calls zo_spot_find with its rack type.
#pragma once

struct ZO_INFO;
struct SPOT_FIND_SETTINGS;

// zo_spot_find: finds the spots of info's spot region with the settings
// (its rack type TDF_RACK_2D for 2-D gels, a strip rack type for strips)
// into a new spot bin, with the busy pointer and status texts. The old
// spots go first, with the two standards lists and their networks, and
// every pointer of the record at a spot. Then the region is named "region
// 1", remembers the size and intensity settings and gets the number of
// spots found; the record's number of spots follows, nothing is selected
// and the image is marked changed. No spot found: an alert outside strip
// mode (text 24). Spots found: their backgrounds (not for rack type 2),
// the strip steps of rack type 3 in strip mode, and their quantification
// when settings->quantify is set (not for strip rack type 3). The image
// is repainted (not for strip rack type 3).
// 0 found (no spot too); -1 failed: the image's pixels cannot be read
// (nothing changed), no memory for the new bin (the record without a
// bin), the detector failed (a filter width outside 3..16: no spots, the
// region's count 0), or a strip step failed. Every return takes the busy
// pointer away and clears the status line.
int zo_spot_find(ZO_INFO* info, const SPOT_FIND_SETTINGS* settings);

// zo_spot_finder: finds the spots in info's spot region with the record's
// settings words (spt_det_size, spt_det_intensity) and rack type 2-D,
// quantifying them when quantify is 1. The number of spots found (0 or
// more), or -1 when the find failed; sets the record's spots-found flag
// only on success.
int zo_spot_finder(ZO_INFO* info, int quantify);

// zo_spot_refind: the same with the given settings; leaves the
// spots-found flag to the caller. The number of spots, or -1.
int zo_spot_refind(ZO_INFO* info, int min_size, int min_intensity, int filter_width, int min_width,
                   int quantify);

// slog_check: traces text and checks that the trace's match table is the
// one read at start ("BIG TROUBLE: slog different" when it changed). It
// affects the trace only.
void slog_check(const char* text);
