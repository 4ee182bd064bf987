// zo_rep_colony.h - the colony report: the plates of a colony image and the
// colonies found in them, as a text report, a table or a CSV export with
// its XML twin.
#pragma once

struct ZO_INFO;

// zo_report_colonies: writes the colony report of info into a new pair of
// temporary files in folder whose names go to *text_name and *xml_name
// for the caller to free (either may come back null). export_format,
// table and selected_only as for the band report; individual 1 lists
// every colony, 0 only the plates' sums. 0, or -1 when a report file
// cannot be made or written.
int zo_report_colonies(const char* folder, char** text_name, char** xml_name, ZO_INFO* info,
                       int export_format, int table, int selected_only, int individual);
