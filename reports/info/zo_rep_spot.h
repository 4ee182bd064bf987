// zo_rep_spot.h - the 2-D spot report: the spots of the image's spot region,
// in the order of the report's sort choices, as a text report, a table or a
// CSV export with its XML twin.
#pragma once

struct ZO_INFO;
struct SPOT;

// zo_report_spots: writes the spot report of info into a new pair of
// temporary files (zo_rep_open_pair) whose names go to *text_name and
// *xml_name for the caller to free. The spots of info->spot_bin are sorted
// by the sort choices set last (zo_set_sort_choices) and the first
// "reported" of them written: the region's spot count, or its filter count
// when bit 8 of its flag word is set, never more than the bin holds.
// export_format, table_format and selected_only as for the band report.
// image_path is for the trace. 0; -1 when info or its spot region is
// missing (no files), when a report file cannot be made or written, or
// when the sorted array cannot be made (the files are closed, empty).
int zo_report_spots(const char* image_path, char** text_name, char** xml_name, ZO_INFO* info,
                    int export_format, int table_format, int selected_only);

// zo_spot_columns: sets the 12 column widths of the spot report; for a
// text report (export_format 0) also writes the title and rule lines.
void zo_spot_columns(int export_format);

// zo_print_spot_info: writes the row of spot into the report file and, for
// a table or CSV, its dataRow into the XML file. The pI and Mw decimals
// are info's pi_precision and mw_precision, held to 0..10.
void zo_print_spot_info(const ZO_INFO* info, const SPOT* spot, int export_format, int table_format);
