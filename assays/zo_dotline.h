// zo_dotline.h - the text sources of the layout database and its building:
// "dotlineconfig.ini" (one strip configuration a line), "dotlineCSV.csv"
// (a header, then one kit layout a line) and alias CSV files (a layout
// name, then aliases to add to it), all read from the writeable folder
// but the aliases. The maintenance commands Create ElisaDB and Add Aliases
// (zo_elisadb.h) are built here.
//
// Common rules: lines are read as text; leading blanks are skipped; a line
// then empty or beginning with ';' or '#' is ignored; fields are separated
// by commas, a run of commas counting as one (an empty field does not
// exist); fields are trimmed of blanks, CSV fields also of double quotes;
// line numbers count every line from 1. Every refusal shows its alert.
//
// Building reads and joins into working tables: the database (tables and
// file) changes only when both files were read and every layout joined.
#pragma once

#include "assays/zo_elisadb.h"

// dotlineconfig_usable: reads the configuration file (path; null the
// writeable folder's "dotlineconfig.ini") into the working configurations:
// their number, 0 after a refusal, -1 for an empty file.
int dotlineconfig_usable(const char* path = nullptr);
// dotlinecsv_usable: reads the layout file (null: "dotlineCSV.csv") into
// the working layouts: their number, 0 after a refusal, -1 for an empty
// file.
int dotlinecsv_usable(const char* path = nullptr);
// elisa_dots: the number of dots of a layout line's dot count text: the
// second number in it; -1 when it holds fewer than two.
int elisa_dots(const char* text);
// dotlineDB_combine: joins every working layout with the control blots of
// its configuration (Mikrogen and IMMCO: all controls first; AlphaDia: the
// first control first and the last one last). 1 when all were joined, 0
// when one could not be (its alert shown).
int dotlineDB_combine();
// dotline_built: the working tables as read and joined.
const LAY_CONFIG* dotline_built_configs(int* count);
const ELISA_LAYOUT* dotline_built_layouts(int* count);

// zo_ElisaDB_build: Create ElisaDB on the given files (null: the
// writeable folder's two sources and zo_ElisaDB_filename): reads both,
// joins, writes the database file and puts the tables in place. 1 when
// all of it was done; 0 (the file and the tables as they were) otherwise.
int zo_ElisaDB_build(const char* config_path, const char* csv_path, const char* db_path);

// dotline_alias_process: adds the aliases of the file at path to the
// layouts (each line's first field matched as a RazeRir name is); the
// number of lines whose layout was found (the database is then marked for
// the shut-down's write), 0 when the file cannot be used, -1 when empty.
int dotline_alias_process(const char* path);
