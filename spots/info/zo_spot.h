// zo_spot.h - the 2-D spot analysis of the information record as a whole:
// its region, header, bins, standards lists and networks.
#pragma once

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
// spot-finding region.
void zo_nsf_defineregion(ZO_INFO* info);

// zo_spot_std_networks: rebuilds the molecular-weight and pI triangle
// networks of the 2-D standards (mw_net, pi_net) from the mw and pi lists.
void zo_spot_std_networks(ZO_INFO* info);

// zo_nsf_setresolution: gives the image of info the resolution of the
// installation's default (an NSF composite carries none of its own).
void zo_nsf_setresolution(ZO_INFO* info);
