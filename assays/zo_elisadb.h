// zo_elisadb.h - the layout database of strip (ELISA) installations: the
// strip configurations (one per strip maker's algorithm) and the kit
// layouts (one per kit: its blots, their order, its aliases), kept in two
// fixed tables for the whole run; the binary file "layoutDB.bdb" they are
// read from at start and written back to when aliases changed them; and
// the current layout, the one layout the strip finders and reports read.
//
// The tables are built from text sources by zo_dotline.h and are matched
// against RazeRir assays by zo_elisadb_match.h. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ELISA_ALGOR: the strip maker's algorithm of a configuration or layout,
// known by its code word (compared without regard to ASCII case).
enum ELISA_ALGOR {
    ELISA_APD = 0,  // "apddbcrl", AlphaDia
    ELISA_APDA = 1, // "apdadbcrl", AlphaDia
    ELISA_MKG = 2,  // "mkgdbrct", Mikrogen
    ELISA_IMC = 3,  // "imcdbrct", IMMCO
    ELISA_UNKNOWN = 99,
};

// Sizes of the tables and of their fixed text fields (with the NUL).
enum {
    LAY_MAX_CONFIGS = 20,
    LAY_MAX_LAYOUTS = 200,
    LAY_MAX_CONTROLS = 5, // room in a configuration; 1 to 4 are built
    LAY_MAX_BLOTS = 30,
    LAY_MAX_ALIASES = 20,
    LAY_TEXT = 31, // names, words, part numbers: 30 characters
    LAY_NAME = 21, // blot and control names: 20 characters
};

// LAY_CONFIG: one strip configuration.
struct LAY_CONFIG {
    char cAlgorithm[LAY_TEXT];                  // code word of the algorithm
    char cControls[LAY_MAX_CONTROLS][LAY_NAME]; // control blot names, iNumControls used
    char cManufacturer[LAY_TEXT];               // maker's name
    int32_t iLocations[LAY_MAX_BLOTS];          // blot locations along the strip; -1 not given
    int32_t iStripLength;                       // reference strip length, location units
    int32_t iNumBlots;                          // blot locations in use, 0..30
    int32_t iNumControls;                       // control names in use, 0..5
    int32_t iSpacing;                           // blot spacing value
};

// ELISA_LAYOUT: one kit layout.
struct ELISA_LAYOUT {
    char cAlgorithm[LAY_TEXT];                // ties the layout to its configuration
    char cAliases[LAY_MAX_ALIASES][LAY_TEXT]; // other names, iNumAliases used
    char cAssay[LAY_TEXT];                    // assay name of the kit
    char cBlots[LAY_MAX_BLOTS][LAY_NAME];     // blot names in strip order, controls included
    char cLayout[LAY_TEXT];                   // the name RazeRir assays are matched against
    char cPartNumber[LAY_TEXT];               // kit part number
    int32_t iNumAliases;                      // 0..20
    int32_t iNumBlots;                        // 0..30
    LAY_CONFIG* pLayConfig;                   // configuration of its word; null when none
};

// CURR_BLOT, CURR_LAYOUT: the current layout as the strip finders read it.
struct CURR_BLOT {
    char cName[LAY_NAME];
    char cType[LAY_NAME]; // "Antigen" or "Control"
    int32_t iValue;       // 0 on loading
};
struct CURR_LAYOUT {
    char cAssay[LAY_TEXT];
    char cLayout[LAY_TEXT];
    char cManufacturer[LAY_TEXT];
    char cFourth[LAY_TEXT];            // always empty
    int32_t iAlgorithm;                // ELISA_ALGOR
    int32_t iLocations[LAY_MAX_BLOTS]; // location of each blot of the layout
    int32_t iStripLength;
    int32_t iNumBlots; // blots of the layout, controls included
    int32_t iNumControls;
    int32_t iSpacing;
    CURR_BLOT blots[LAY_MAX_BLOTS];
};

// The results of reading and writing the file.
enum {
    ELISADB_OK = 0,
    ELISADB_NO_FILE_OBJECT = -1, // also: cannot open, cannot write, cannot rename
    ELISADB_NO_MEMORY = -2,
    ELISADB_BAD_FILE = -5, // short, a count out of range, no configuration or layout
    ELISADB_SHORT_WRITE = -6,
};

// zo_ElisaDB_filename: the writeable folder followed by ini entry 66
// (ElisaLayoutDB) into buffer; returns buffer.
char* zo_ElisaDB_filename(char* buffer, size_t size);
// zo_ElisaDB_init: start-up in strip mode: reads the database at path
// (empty: zo_ElisaDB_filename), keeping the path for the write-back. 0 when
// there is no such file (the run goes on without layouts), -1 when it
// cannot be read (start-up then ends), else the number of layouts read.
int zo_ElisaDB_init(const char* path);
// zo_ElisaDB_fini: at shut-down, writes the tables back to the kept path
// when aliases changed them. 0 when nothing was to be written or it was
// written; else zo_ElisaDB_write's code (traced; the file is as it was and
// the aliases added are not kept, which the caller says).
int zo_ElisaDB_fini();
// zo_ElisaDB_create: the maintenance command that rebuilds the database
// from its text sources (zo_dotline.cpp).
void zo_ElisaDB_create();
// zo_ElisaDB_aliases: the maintenance command that adds aliases from a
// CSV file the user chooses (zo_dotline.cpp); the lines whose layout was
// found.
int zo_ElisaDB_aliases();

// zo_ElisaDB_read: replaces both tables with the file at path. 0; the file
// error code (ndcore_file_error, positive) when it is missing or cannot be
// opened; -1 no file object; -2 no memory; -5 a damaged file (the tables
// are then as they were). An empty file empties the tables and gives 0.
int zo_ElisaDB_read(const char* path);
// zo_ElisaDB_decode: decodes a whole file's bytes into the caller's tables
// (every count checked against its table and the bytes before use; each
// layout's pLayConfig set into configs). 0, or -5 with the counts 0.
int zo_ElisaDB_decode(const unsigned char* bytes, long long size, LAY_CONFIG* configs,
                      int* num_configs, ELISA_LAYOUT* layouts, int* num_layouts);
// zo_ElisaDB_size: the file's exact length for the given tables.
long long zo_ElisaDB_size(const LAY_CONFIG* configs, int num_configs, const ELISA_LAYOUT* layouts,
                          int num_layouts);
// zo_ElisaDB_write: writes the tables to path: the whole file is built in
// memory, written to a temporary file beside path and renamed over it, so
// a failure leaves the old file as it was. 0; -1 no temporary file or no
// rename; -2 no memory; -6 a short write.
int zo_ElisaDB_write(const char* path);
// zo_ElisaDB_write_tables: the same for the given tables.
int zo_ElisaDB_write_tables(const char* path, const LAY_CONFIG* configs, int num_configs,
                            const ELISA_LAYOUT* layouts, int num_layouts);

// The tables: the array and its count in *count.
LAY_CONFIG* zo_ElisaDB_configs(int* count);
ELISA_LAYOUT* zo_ElisaDB_layouts(int* count);
// zo_ElisaDB_replace: puts built tables in place of both (counts within
// the tables' sizes); every pLayConfig that pointed into configs is set
// again into the module's table. The current layout is left unloaded.
void zo_ElisaDB_replace(const LAY_CONFIG* configs, int num_configs, const ELISA_LAYOUT* layouts,
                        int num_layouts);
// zo_ElisaDB_set_changed / _changed: the flag that makes the shut-down
// write the tables back.
void zo_ElisaDB_set_changed(int changed);
int zo_ElisaDB_changed();
// zo_ElisaDB_path: the database path kept by zo_ElisaDB_init ("" before).
const char* zo_ElisaDB_path();
// zo_ElisaDB_init_error: why the last zo_ElisaDB_init could not read its
// file, in words ("" when it could, or there was no file).
std::string zo_ElisaDB_init_error();
// zo_ElisaDB_reset: empty tables, no path, no current layout loaded, the
// flag clear: the state at start (for tests).
void zo_ElisaDB_reset();

// zo_ElisaDB_slog: trace dump of both tables under caller's name; sets
// every layout's pLayConfig again from its word.
void zo_ElisaDB_slog(const char* caller);

// dotline_algor_code: the ELISA_ALGOR of a code word (99 unknown).
int dotline_algor_code(const char* word);
// dotline_algor_known: 1 when word is one of the four code words.
int dotline_algor_known(const char* word);
// dotline_algor: the ELISA_ALGOR of the first configuration whose word
// equals word (ASCII case ignored), with its index in *index; 99 and -1
// when no configuration has it.
int dotline_algor(const char* word, int* index);
// dotline_algor_in: the same over a given table.
int dotline_algor_in(const LAY_CONFIG* configs, int num_configs, const char* word, int* index);

// dotline_loadcurrent: makes layout the current layout. A layout without a
// configuration, or an AlphaDia layout whose configuration has fewer
// locations than the layout has blots, is refused: -1 and no current
// layout. A null layout is traced and changes nothing (-1). 0 loaded.
int dotline_loadcurrent(const ELISA_LAYOUT* layout);
// zo_ElisaDB_loadable: 1 when dotline_loadcurrent would load layout.
int zo_ElisaDB_loadable(const ELISA_LAYOUT* layout);
// zo_elisa_unload_current: no current layout.
void zo_elisa_unload_current();
// zo_elisa_current_layout: the current layout, or null.
const CURR_LAYOUT* zo_elisa_current_layout();

// zo_type_and_name: the type ("Antigen", "Control", "Unknown" for an
// unknown algorithm) and name of blot blot of layout layout of the table,
// by the rules of loading; both empty for indexes outside the tables.
void zo_type_and_name(int layout, int blot, char* type, size_t type_size, char* name,
                      size_t name_size);
// zo_blot_is_control: 1 when blot i of a layout of num_blots blots is a
// control for algorithm algor with num_controls controls.
int zo_blot_is_control(int algor, int i, int num_blots, int num_controls);

// Current-layout accessors: the algorithm (0 without a current layout);
// blot location n (-1 without one, or n outside its blots); blot name n
// into buffer of length bytes (cut on a character boundary; "" likewise).
// The name accessor returns buffer.
int zo_elisa_racktype();
int zo_elisa_blot_location(int n);
char* zo_elisa_blot_name(int n, char* buffer, size_t length);

// slog_layout: trace dump of a current layout (null: the current one).
void slog_layout(const CURR_LAYOUT* layout);
