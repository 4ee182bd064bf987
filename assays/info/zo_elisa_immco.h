// zo_elisa_immco.h - the steps of IMMCO strips that the spot finder runs
// for rack type 3 once the dots are found: the horizontal profile of the
// strip, the spacers between its sections, the sections and their grid.
#pragma once

struct ZO_INFO;

// zo_elisa_HorizontalSlice: the smoothed horizontal profile of three lines
// around middle_y between left_x and right_x; *darkest90 the value at 90
// percent of its sorted copy. 0 done; 1 when a line cannot be read.
int zo_elisa_HorizontalSlice(ZO_INFO* info, int left_x, int right_x, int middle_y, int is_immco,
                             int* darkest90);
// zo_elisa_IMMCOinit: the section records reset and the spot bin made
// anew. 0 done; 1 on failure.
int zo_elisa_IMMCOinit(ZO_INFO* info);
// zo_elisa_IMMCOspacers: the spacers of the profile between left_end and
// right_edge, lines top..bottom, dark from value on. 0 done; 1 on failure.
int zo_elisa_IMMCOspacers(ZO_INFO* info, int left_end, int right_edge, int top, int bottom,
                          int value);
// zo_elisa_IMMCOsections: the sections between the spacers; their number.
int zo_elisa_IMMCOsections(ZO_INFO* info);
// zo_elisa_IMMCOgrid: the strip's grid of the sections. 0 done; 1 on
// failure.
int zo_elisa_IMMCOgrid(ZO_INFO* info);

struct SPOT;
struct IMMCO_SECTION;

// IMMCOSpacerSetup: spacer made a spacer spot of columns left_x..right_x
// and lines top_y..bottom_y: centre, extent, size, area (mm^2) and its ii
// and variance at OD(230) over it, flagged a spacer, with an outline of
// its box.
void IMMCOSpacerSetup(SPOT* spacer, ZO_INFO* info, int left_x, int right_x, int top_y,
                      int bottom_y);

// Read access to the spacers and sections of the last strip (for the grid
// painters' callers and the tests): spacer i (0..14, null when none) and
// section i (0..13, null outside).
SPOT* zo_elisa_immco_spacer(int i);
int zo_elisa_immco_num_spacers();
const IMMCO_SECTION* zo_elisa_immco_section(int i);
int zo_elisa_immco_num_sections();
