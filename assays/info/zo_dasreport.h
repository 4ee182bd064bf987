// zo_dasreport.h - the reports of a strip (DAS) run: the text table of
// each strip's cells, and the result XML the instrument's host files under
// each patient: the job's session and patients echoed, one Blot group per
// strip cell with its axis, type, name, intensity, score and result.
#pragma once

#include <cstdint>

struct BLOT_CELL;
struct ND_FILE;
struct PATIENT_CARD;
struct RAZERIR_PARAM;
struct ZO_INFO;

// g_bMustSaveCompositeReport: the composite report of a strip run is still
// to be written (set when a run's first strip is done, cleared once its
// patients are written).
extern int32_t g_bMustSaveCompositeReport;

enum {
    DASREPORT_NAME_SIZE = 257, // the file names handed out
    DASREPORT_LABEL_SIZE = 64, // a composite row's layout and patient names
};

// The pieces of the result XML, each written into xml (null: nothing).
// Every write is checked; a failed one makes zo_dasreport_failed true
// until the next zo_report_elisa.

// zo_dasreport_sessioninfo: the SessionInfo group with its seven PARAMs.
void zo_dasreport_sessioninfo(ND_FILE* xml);
// zo_dasreport_patientheader: the opening of patient index (its group,
// SourcePosition when given, its card or the empty card group). 1; 0 and
// nothing written for an index outside the job.
int zo_dasreport_patientheader(ND_FILE* xml, int patient);
// zo_write_patientcard: the six card PARAMs of patient.
void zo_write_patientcard(ND_FILE* xml, const PATIENT_CARD* patient);
// zo_write_param: one stored PARAM, full or empty element; id 8 (Name) is
// written with TYPE "String[32]". Attribute values and content escaped.
void zo_write_param(const RAZERIR_PARAM* param, ND_FILE* xml, int id);
// zo_dasreport_assayheader: the opening elements of assay index (strip
// length: the analysed image's width). The index of its layout in the
// layout database (matched without loading it); -1 and nothing written
// when the assay is missing or its layout ID matches no layout.
int zo_dasreport_assayheader(ND_FILE* xml, int assay, int strip_length);
// zo_dasreport_blot: the Blot group of cell, column c of the assay's row;
// a missing cell (CELL_MISSING) is written as a layout error and loses its
// result and score bits in the grid.
void zo_dasreport_blot(ND_FILE* xml, BLOT_CELL* cell, int assay, int layout, int c);
// zo_dasreport_closegroup: "</GROUP>"; tag is for the trace.
void zo_dasreport_closegroup(ND_FILE* xml, const char* tag);
// zo_dasreport_patients: every patient of the job with its assays, row i
// of info's composite grid being assay i; an assay whose layout matches
// none is left out whole; a row at or past the grid's rows gives no Blot
// groups. Clears g_bMustSaveCompositeReport.
void zo_dasreport_patients(ND_FILE* xml, ZO_INFO* info);
// zo_dasreport_reportheader: the text report's head into text, and with
// xml the document's head up to the Instrument group's opening.
void zo_dasreport_reportheader(ND_FILE* text, ND_FILE* xml);
// zo_dasreport_failed: 1 when a write of the running report failed.
int zo_dasreport_failed();
// zo_dasreport_not_written: the file the last zo_report_elisa could not
// write (the XML by its path, not its temporary name); "" when it wrote
// both, or failed for another reason than a write (no grid, no scores).
const char* zo_dasreport_not_written();

// zo_report_layout_data: the layout and patient names of composite row
// row from the composite's comment text ("IMAGEnn", then "LAY:" and
// "PAT:" lines), each cut to DASREPORT_LABEL_SIZE - 1 bytes on a character
// boundary; "Unknown Layout" and "Unknown Patient" where the text says
// nothing. layout and patient hold DASREPORT_LABEL_SIZE bytes.
void zo_report_layout_data(int row, const char* comment, char* layout, char* patient);

// zo_report_elisa: the strip report of info's image at path: the text
// table in a new temporary file and, with xml_flag, the result XML (in a
// batch run at the run's XML output path, else a temporary ".xml" name).
// A single strip is quantified and scored again first; a composite is
// reported as it stands. The XML is written beside its path under another
// name and renamed onto it only once whole, so the path never holds half
// a document. 0 with both names (DASREPORT_NAME_SIZE kx_alloc_msg blocks;
// the XML name null without xml_flag) for the caller to free; -1 with
// both null, no file left behind and whatever was at the XML path
// untouched.
int zo_report_elisa(const char* path, char** text_name, char** xml_name, ZO_INFO* info,
                    int xml_flag, int batch);
