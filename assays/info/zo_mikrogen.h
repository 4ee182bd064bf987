// zo_mikrogen.h - the Mikrogen step of the strip grid that reads the
// image: each cell's top and bottom fitted to the strip's edges.
#pragma once

struct ZO_INFO;

// zo_elisa_MKGedges: the top and bottom of every cell of info's strip grid
// from the strip's edges beside it.
void zo_elisa_MKGedges(ZO_INFO* info);
