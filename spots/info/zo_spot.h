// zo_spot.h - the 2-D spot analysis of the information record as a whole:
// its region, header, bins, standards lists and networks.
#pragma once

struct ZO_IMG_STATE;
struct ZO_INFO;

// spot_destroy: frees the 2-D part of info and sets each field to null:
// the spot header, the spot-finding region, the spot bins with their
// spots, the molecular-weight and pI standards lists, their two triangle
// networks and the two lists of an assignment in progress. Null accepted.
void spot_destroy(ZO_INFO* info);

// zo_spot_reinit: makes the emptied 2-D part of info again (after
// spot_destroy): an empty header, bins and lists, nothing found.
void zo_spot_reinit(ZO_INFO* info);
// zo_nsf_defineregion: the whole image less a 2-pixel border becomes the
// spot-finding region "z-level" (number 1, type 0) and the region is
// marked defined. Nothing without info, its region or its image header,
// or for an image of 4 pixels or less on a side. (The spot Define command
// tells a running batch "Spots Define region done".)
void zo_nsf_defineregion(ZO_INFO* info);

// zo_spot_std_networks: rebuilds the molecular-weight and pI triangle
// networks of the 2-D standards (mw_net, pi_net) from the mw and pi lists.
void zo_spot_std_networks(ZO_INFO* info);

// zo_nsf_setresolution: gives the image of info the resolution of the
// installation's default (an NSF composite carries none of its own):
// DefaultResolution dpi (2500 when the entry is absent) as a pixel of
// trunc(25.4 / dpi x 10^6) x 10^-6 mm, and marks the image changed. A
// resolution of 0 or less changes nothing.
void zo_nsf_setresolution(ZO_INFO* info);

// zo_nsf_compositefini: hands over the record of a finished NSF composite
// (the caller's name is traced): the composite keeps the source's 2-D
// standards settings, and every block the composite still shares with the
// source record is cleared in the composite (the counts of what went with
// them too), so that destroying the composite leaves the source whole;
// then the source's image state goes into *state (zo_state_retrieve).
// Nothing for null records or the same record twice.
void zo_nsf_compositefini(const char* caller, ZO_INFO* source, ZO_INFO* composite,
                          ZO_IMG_STATE* state);
