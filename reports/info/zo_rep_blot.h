// zo_rep_blot.h - the blot report: the cells of the blot grid, row by row,
// with their volume, share of the total volume, background OD and
// normalised volume, as a text report or as a table / CSV export with its
// XML twin.
#pragma once

struct ZO_INFO;

// zo_blot_column_hidden: 1 for the blot columns the report leaves out
// (0 "Cell Name", 4 "Concentration", 5 "Standards cell"), 0 for the shown
// ones (1 "Volume", 2 "% of total Vol.", 3 "Background", 6 "Normalized
// Vol.").
int zo_blot_column_hidden(int number);

// zo_blot_norm_volume: the normalised volume of cell index of info's grid
// by the header's reference: -1.0 with none; divided by the reference
// cell's volume (the header's norm_ii), or by that of the cell of the
// reference row in its column or of the reference column in its row (1.0
// on the reference row or column itself); a reference volume of 0.0001 or
// less leaves it undivided. -1.0 too for a cell outside the grid.
double zo_blot_norm_volume(const ZO_INFO* info, int index);

// zo_report_blots: writes the blot report of info's grid into a new pair
// of temporary files (zo_rep_open_pair) whose names go to *text_name and
// *xml_name for the caller to free. export_format 0: the text table
// (columns in groups of eight, four value lines per row; the XML file
// stays empty); 1: one delimited line and one XML dataRow per cell, with
// table_format 1 "," and decimal points, else the user's delimiter and
// decimal comma (a number holding the delimiter is quoted), each line the
// cell's row letter, column number and name, then its four values, under
// a title line split the same way (titles unpadded); a deleted cell shows
// no values ("---" in the delimited form). Without a normalisation the
// normalised volume is no value: blank in the text table, an empty field
// and no XML element in the delimited form. selected_only 1:
// only selected cells show values (text) or are written (delimited).
// strip goes into the format state's strip switch (the header's form).
// image_path is for the trace. 0, or -1 when a report file cannot be made
// or opened or the grid is missing.
int zo_report_blots(const char* image_path, char** text_name, char** xml_name, ZO_INFO* info,
                    int export_format, int table_format, int selected_only, int strip);
