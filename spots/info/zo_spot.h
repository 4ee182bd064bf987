// zo_spot.h - the 2-D spot analysis of the information record as a whole:
// its region, header, bins, standards lists and networks.
#pragma once

struct ZO_IMG_STATE;
struct ZO_INFO;
struct SPOT;

// spot_destroy: frees the 2-D part of info and sets each field to null:
// the spot header, the spot-finding region, the spot bins with their
// spots, the molecular-weight and pI standards lists, their two triangle
// networks and the two lists of an assignment in progress. Null accepted.
void spot_destroy(ZO_INFO* info);

// zo_spot_reinit: makes the 2-D part of info empty again (after
// spot_destroy, before a new region is drawn): no region defined, no spots
// found, nothing selected, no current spot or spot being marked; a new
// region (sp_make_region, no spots) and a new zero-filled header replace
// the old ones; the spot bin with its spots, the two standards lists and
// their networks are freed and their fields cleared (network sizes 0).
// A record field that cannot be made stays null.
void zo_spot_reinit(ZO_INFO* info);
// zo_nsf_defineregion: the whole image less a 2-pixel border becomes the
// spot-finding region "z-level" (number 1, type 0) and the region is
// marked defined. Nothing without info, its region or its image header,
// or for an image of 4 pixels or less on a side. (The spot Define command
// tells a running batch "Spots Define region done".)
void zo_nsf_defineregion(ZO_INFO* info);

// zo_spot_std_networks: rebuilds the molecular-weight and pI triangle
// networks of the 2-D standards (mw_net, pi_net) from the mw and pi lists,
// with the busy pointer: for each list the old network is freed and a new
// one built over the spots lying exactly on its markers
// (zo_spot_std_spots; td_net_calc_network with 10 degrees, type 2 for the
// molecular weight, 1 for the isoelectric point); its size is kept in
// mw_net_size or pi_net_size, 0 without a network. Run whenever standard
// spots are freed, since a network points at its spots.
void zo_spot_std_networks(ZO_INFO* info);
// zo_spot_std_values: the spot's molecular weight and isoelectric point
// from the record's standards lists and networks (sp_std_spot_values),
// with the busy pointer.
void zo_spot_std_values(SPOT* spot, ZO_INFO* info);
// zo_spot_forget: clears every pointer of the record that may point at a
// 2-D spot (the current spot, the spots whose bounds or axes are marked,
// the copy template), before the spots are freed.
void zo_spot_forget(ZO_INFO* info);

// zo_nsf_setresolution: gives the image of info the installation's default
// pixel size (an NSF image carries none of its own): DefaultResolution x
// 10^DefaultScaling mm (0.085 mm when not set), as start-up gives it to
// every image without a resolution and so to the NSF composites. Marks the
// image changed. A pixel size of 0 or less changes nothing.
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
