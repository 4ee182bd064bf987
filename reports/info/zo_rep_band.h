// zo_rep_band.h - the band report: the bands of the 1-D analysis, lane by
// lane and top to bottom, as a text report, a table or a CSV export with
// its XML twin.
#pragma once

struct ZO_INFO;
struct SPOT;

// zo_report_bands: writes the band report of info into a new pair of
// temporary files (zo_rep_open_pair) whose names go to *text_name and
// *xml_name for the caller to free. export_format 0 writes a text report
// (the XML file stays empty), 1 a table (table_format 1: "," and decimal
// points) or a CSV export with the XML rows; selected_only 1 writes only
// the selected bands. Recomputes the bands' standard values first when
// info->recalc_stds is set (and clears it). image_path is for the trace.
// 0, or -1 when a report file cannot be made or opened.
int zo_report_bands(const char* image_path, char** text_name, char** xml_name, ZO_INFO* info,
                    int export_format, int table_format, int selected_only);

// zo_band_columns: sets the 14 column widths of the band report; for a
// text report (export_format 0) also writes the title line and the rule
// line into the report file.
void zo_band_columns(int export_format);

// zo_band_sum: sets the lane volume s_dLaneVol to the sum of ii over the
// count bands of the array, or over its selected ones when only_selected
// is 1. A band whose quantification failed (SPOT_QT_FAILED) adds nothing:
// the volume it keeps is not one of the image as it is; s_bLaneVolKnown is
// 0 when every band summed over failed.
void zo_band_sum(SPOT* const* bands, int count, int only_selected);

// zo_print_band_info: writes the row of band (its place i in the lane's
// sorted array; first_in_lane 1 for the first written band of the lane)
// into the report file and, for a table or CSV, its dataRow into the XML
// file. Reads the lane, lane volume, normalisation and lookup of the
// format state. A band whose quantification failed shows "*" for its
// volume and its shares of the lane and of the normalising band, as the
// lane volume does when no band of the lane was measured.
void zo_print_band_info(int i, int first_in_lane, const SPOT* band, int export_format,
                        int table_format);
