// zo_rep_colony.h - the colony report: the colonies on the image (those of
// the colony index; with several plates, of the plate found last) that
// passed the filters, sorted and limited by the settings the first plate
// keeps, as a text report, a table or a CSV export with its XML twin; or
// their summary alone.
#pragma once

struct ZO_INFO;
struct SPOT;

// zo_report_colonies: writes the colony report of info into a new pair of
// files in folder (null or empty: the temporary folder) whose names go to
// *text_name and *xml_name for the caller to free (either may come back
// null). export_format, table and selected_only as for the band report;
// individual non-zero lists the colonies, 0 writes the summary only. The
// counts of the header are those of the colonies on the image, its area
// that of the plates they lie in (zo_colony_index_area).
// Outside a batch run the plate's filter count (bit 8 of its flag word)
// limits the rows; in a batch run (zo_tesk_running) the colony filter
// preferences' count does, and the colony plan's MarkPicked marks every
// written colony picked (the image is then changed). With rows asked for
// and none written the status line says "No colonies in report". 0; -1
// with no files when there is no plate, -1 when a report file cannot be
// made or written.
int zo_report_colonies(const char* folder, char** text_name, char** xml_name, ZO_INFO* info,
                       int export_format, int table, int selected_only, int individual);

// zo_colony_columns: sets the 10 column widths of the colony report; for a
// text report (export_format 0) with individual rows also writes the title
// and rule lines (slots 0 to 8: the last slot has no cell).
void zo_colony_columns(int export_format, int individual);

// zo_print_colony_info: writes the row of colony into the report file and,
// for a table or CSV, its dataRow into the XML file. Null: nothing.
void zo_print_colony_info(int export_format, int table_format, const SPOT* colony);
