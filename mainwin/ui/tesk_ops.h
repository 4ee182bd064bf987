// tesk_ops.h - the Tesk op lists: the first op of a plan, whether the
// colony plan can run without a user, building a plan's op list and the
// unattended run that follows it.
#pragma once

#include <cstddef>
#include <cstdint>

// S_tesk_mode: the TESK_MODE of the run that goes on; TESK_MODE_NONE (0)
// when none does.
extern int32_t S_tesk_mode;

// tesk_obtain_op: the first op (TESK_OP) for a plan's How_obtain 0..9:
// Already, Open, camera, Twain, Calscan, TIFF, JPEG, Bitmap, RazeRir, NSF
// Folder; -1 for any other value.
int tesk_obtain_op(int how_obtain);

// tesk_auto_ops: 0 when the colony plan (uiWhich 13; the plan S_tesk_ptr
// points at) can run without a user, 1 when it needs one and for any other
// uiWhich. It needs none only when its images are opened or taken by the
// camera with a name (the "-image" path or a root name), it neither
// rotates nor flips (unless it may overwrite), asks no comment, defines
// its plates automatically, needs no detect, edit or filter step, and the
// colony filter reports a count above 0. Sets the plan's image index to 1
// and, with a root name, bUsingRoot and the first image's name.
int tesk_auto_ops(int uiWhich);

// The op list of the run: TESK_MAX_OPS op codes (TESK_OP, -1 an empty
// slot) with one argument each (-1 none); S_op_args[i] belongs to
// S_ops[i]. S_max_op: ops in the list (0..TESK_MAX_OPS). S_curr_op: the
// next op to run (0 the first; S_max_op: the image's ops are done;
// S_max_op + 1: the rest of the image is skipped). The step engine and the
// unattended run walk it; only the builders below and the engine change it.
enum { TESK_MAX_OPS = 20 };
extern int32_t S_ops[TESK_MAX_OPS];
extern int32_t S_op_args[TESK_MAX_OPS];
extern int32_t S_max_op;
extern int32_t S_curr_op;

// tesk_op_name: the name of op code op for the traces ("Already", "Open",
// "Tvx CCD", ...); "Unknown" outside 0..24.
const char* tesk_op_name(int op);

// tesk_clear_ops: empties the op list: every slot and argument -1,
// S_curr_op and S_max_op 0.
void tesk_clear_ops();

// LoadTeskStructs: makes the plan and the filter set of a Tesk-result menu
// id current (S_tesk_ptr, S_filt_ptr): 10 the 1-D ones, 11 the 2-D ones,
// 12 the blot ones, any other id the colony ones.
void LoadTeskStructs(int uiWhich);

// tesk_image_name: the name of image number n of a root-name run: root
// followed by n with at least two digits ("plate01", "plate10",
// "plate123"), cut to size. Returns out.
char* tesk_image_name(const char* root, unsigned n, char* out, size_t size);

// tesk_load_ops: resumes a paused engine and builds the op list for menu
// id uiWhich by the installation: strips (ELISA in a blot installation):
// RazeRir, Define, Report; NSF (in a 2-D installation): NSF Folder,
// Combine, Define, Detect and the plan's optional ops; a colony
// installation: the colony plan's own list (its first op from How_obtain,
// the optional Combine, Rotate, Flip, Invert, Comments, then Define and
// Detect always, the optional Edit, Filter, Edit Filt, Report); any other:
// Already, Define, Detect (not for the blot plan, and it stores Detect 2
// in the plan), Edit, Filter 2 (the colony plan) or Standards, Report 1.
// The strip, NSF and colony builders also set the plan's image index and
// count and the fields their runs need. Ends with S_max_op = the count and
// S_curr_op 0; returns the count (0 when there is no plan).
int tesk_load_ops(int uiWhich);

// tesk_load_dasreport: prepares a run that opens the composite strip
// image at path and reports it (ops Open and Report 1): resumes the
// engine, puts path into g_cAutoImage and the plan's curr_name, one image
// from index 0. Returns 2, the number of ops; 0 when path does not fit.
int tesk_load_dasreport(const char* path);

// tesk_plan_is_dasreport: the plan is the one tesk_load_dasreport
// prepared (until the next tesk_load_ops): it holds the composite, not the
// strips, so there is no strip to step to or to draw by hand.
bool tesk_plan_is_dasreport();

// tesk_brings_own_images: a run goes on that brings in its images itself
// (a strip run's job, an NSF run's folder), by its own JPEG import: an
// image the user opens, imports or acquires meanwhile is not one of them.
bool tesk_brings_own_images();

// tesk_restart: the strip panel's Manual and Previous buttons: rebuilds
// the blot plan's op list, sets S_tesk_mode to 1 and the plan's image
// index to index. Returns 1.
int tesk_restart(const char* caller, int index);

// tesk_image_op_recorded: the processing that the header of the image at
// path (its ".tvi") already records for the plan's image op (op, arg):
// "Inverted" for Invert; for Combine 1..4 its own combination ("2x2 Pixels
// Averaged", "4x4 Pixels Averaged", "2x2 Pixels Summed", "4x4 Pixels
// Summed"). Null when the header records none of it, cannot be read, and
// for every other op. A run does not do such an op again: a series run a
// second time, or resumed after an interruption, is neither inverted back
// nor combined twice. The header's flags are a history nothing clears, so
// an image inverted by hand counts as inverted (twice by hand as well).
const char* tesk_image_op_recorded(const char* path, int op, int arg);

// tesk_dispatchNG: runs the whole unattended run without a window. 0 when
// every image was done; non-zero when the run ended early (an image not
// found or not opened, a polling time-out, a bad delay).
int tesk_dispatchNG();

struct ZO_INFO;
// TESK_REPORT_WRITER: how the unattended run writes an image's colony
// report (zo_report_colonies's contract). tesk_set_report_writer puts
// another writer in its place (null: zo_report_colonies again) and returns
// the previous one; tests check the copy of the report with it.
using TESK_REPORT_WRITER = int (*)(const char* folder, char** text_name, char** xml_name,
                                   ZO_INFO* info, int export_format, int table, int selected_only,
                                   int individual);
TESK_REPORT_WRITER tesk_set_report_writer(TESK_REPORT_WRITER writer);

// tesk_report_folder: where a batch run's reports go, unattended or in
// the window: the export folder (TeskExportDir), else the record's report
// folder, else the writeable folder; never the folder the program was
// started from, which an installed program may not write in. info may be
// null (no report folder).
const char* tesk_report_folder(const ZO_INFO* info);
