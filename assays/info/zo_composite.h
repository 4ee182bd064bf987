// zo_composite.h - the composite grid of a strip run as the run builds
// it: started when the job is opened, one row added per strip image,
// finished after the last strip or when the run stops.
#pragma once

#include <cstdint>

struct BLOT_CELL;
struct BLOT_HDR;
struct IH_IMAGE;
struct ZO_INFO;
struct ZO_IMG_STATE;

// Limits of a composite: a job holds at most 50 assays.
enum : int {
    ELISA_COMPOSITE_MAX_ROWS = 50,
    ELISA_COMPOSITE_NAME = 30, // layout and patient names in the comment, bytes
};

// COMPOSITE_ROW: one strip image of the composite.
struct COMPOSITE_ROW {
    int32_t loaded;       // 1 once the strip was added
    char layout[100];     // layout name of the strip
    char patient[100];    // "<Patient>: <name>"
    int32_t start_row;    // first image row of the strip's band (its top pad)
    int32_t strip_row;    // start_row + 25: first row of the strip itself
    int32_t end_row;      // strip_row + the strip's own height
    int32_t labelled;     // 1 once its labels and comment lines are written
    int32_t not_analysed; // ELISA_NOT_ANALYSED: why it has no results (0: it has, or not added)
};

// zo_elisa_compositeini: starts the composite of a run of images strip
// images (1..50): images x 31 cells, every one not quantified and absent,
// the header a composite without normalisation. A grid of an earlier run
// that was never finished is freed first. 1 started; 0 for a count outside
// 1..50 (trace) or when the cells cannot be allocated (alert).
int zo_elisa_compositeini(int images);
// zo_elisa_compositeadd: adds info's strip grid (one row) as row n of the
// composite. The first add of a row takes the next band of the composite
// image (25 rows of pad, the strip, 40 rows of pad) and writes the row's
// labels and comment lines from the current assay; a strip without a grid
// only takes its band and labels. The cells are copied with their y moved
// to the band and their results, at most 30 of them. A strip gridded
// again (by hand, or automatically after a cancelled drawing or a failed
// try) keeps the band and labels of its first add and takes its new cells,
// also once the composite is finished (into the finished record's grid,
// for the caller to finish and write again). info is the run's own record:
// its image state and settings are held for the finish. Nothing for n
// outside the rows or no composite.
void zo_elisa_compositeadd(ZO_INFO* info, int n);
// zo_elisa_composite_not_analysed: row n, added without cells, has no
// results for why (ELISA_NOT_ANALYSED): kept with the row and in its info
// cell, for the reports. Nothing for a row that holds results, for n
// outside the rows or no composite.
void zo_elisa_composite_not_analysed(int n, int why);
// zo_elisa_composite_why: why row n has no results (ELISA_NOT_ANALYSED),
// before and after the finish; ELISA_ANALYSED for a row with results, a
// row not added yet and n outside the rows.
int zo_elisa_composite_why(int n);

// zo_elisa_compositefini: finishes the composite: composite takes three
// settings of the run's record, the comment lines, the grid-defined switch
// and the composite header and cells, which it owns from then on (the
// module forgets them); the labels (the job's date, each row's layout and
// patient) are made on the module's own annotation list
// (zo_elisa_composite_labels); state gets the run's image state. info, when
// given, is the run's own record (its last strip) and is held as an add
// holds it; null takes what the run's adds held, so that a finish while
// another image is open takes nothing of that image and changes nothing
// of it. A second finish into the same record (rows added since) takes the
// comment, the labels and the state again and keeps the header and cells
// it holds. A finish without a start does nothing; so do a null composite
// or state, and info being the composite (trace).
void zo_elisa_compositefini(const char* tag, ZO_INFO* info, ZO_INFO* composite,
                            ZO_IMG_STATE* composite_state);
// zo_elisa_composite_info / zo_elisa_composite_state: the composite's
// information record and the image state saved with it, from a start that
// succeeded until the next start; null while no composite exists.
ZO_INFO* zo_elisa_composite_info();
ZO_IMG_STATE* zo_elisa_composite_state();
// zo_elisa_composite_labels: the annotation list (an image record holding
// only that) with the labels the last finish made, to be written with the
// composite's analysis; null while no composite exists.
IH_IMAGE* zo_elisa_composite_labels();

// zo_elisa_composite_set_written / zo_elisa_composite_written: whether the
// composite the run finished was written whole, its image and its
// analysis: -1 not finished since the run started, 0 not written (the user
// was told what), 1 written. Only a composite written whole is the run's
// to report. file names the file that was not written (null: none).
void zo_elisa_composite_set_written(int written, const char* file);
int zo_elisa_composite_written();
// zo_elisa_composite_not_written: the file of the composite that was not
// written, its image or its analysis; "" while none is known.
const char* zo_elisa_composite_not_written();

// Read access for the tests and the finish.
const BLOT_HDR* zo_elisa_composite_hdr();
BLOT_CELL* zo_elisa_composite_cells();              // null when none is owned
const COMPOSITE_ROW* zo_elisa_composite_row(int n); // also after the finish
const char* zo_elisa_composite_comment();
int zo_elisa_composite_next_row(); // next free image row of the composite image

// zo_elisa_slog_infoblots: traces every row's info cell of info's grid.
void zo_elisa_slog_infoblots(const char* title, const ZO_INFO* info);
