// zo_elisa_mkg.h - the band steps of Mikrogen strips that the spot finder
// runs for rack type 2: the dark ends of a line across the strip, the
// density profile of a range of lines, the bands of its peaks and the band
// spots made from them.
#pragma once

struct ZO_INFO;

// zo_elisa_MKGdark: the dark run of the line between columns left_x and
// right_x: its left and right end in *dark_left, *dark_right. 0 done; 1
// when the line cannot be read.
int zo_elisa_MKGdark(ZO_INFO* info, int left_x, int right_x, int line, int* dark_left,
                     int* dark_right);
// zo_elisa_Densitometry: the density profile of columns left_x..right_x
// over lines top..bottom and its peak profile. 0 done; 1 when a line
// cannot be read.
int zo_elisa_Densitometry(ZO_INFO* info, int left_x, int right_x, int top, int bottom);
// zo_elisa_MKGbands: the bands of the peak profile; their number.
int zo_elisa_MKGbands(int left_x, int right_x, int top, int height);
// zo_elisa_MKGspots: a spot of the record's bin for every band; their
// number.
int zo_elisa_MKGspots(ZO_INFO* info);
