// ndprint.h - printing: a document of widgets (or rectangles of them), a
// job with a destination (a printer, or a PostScript or PDF file), the
// print and page-setup dialogs, and the default page settings.
//
// A print to a file writes real PostScript (PDF for a name ending in
// ".pdf") into a temporary file beside the destination, which then
// replaces it; an existing file is replaced only when the new one was
// written, and a failed print leaves no file behind. Any file name will
// do. Text (a text area or a sheet printed whole) is written as PostScript
// text in Courier; a picture is rendered through Qt's PDF output and
// converted with Ghostscript's ps2write ("gs" on the PATH). Failures are
// plain return codes; nothing jumps across Qt or C++ frames.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>

// ND_PRINT_SETTINGS: the page settings record.
struct ND_PRINT_SETTINGS {
    int32_t paper_type; // 1 US letter, 15 A4, 0 a page of page_w x page_h
    int32_t orient;     // 0 as the page comes, 1 landscape
    int32_t reserved2, reserved3;
    double page_w, page_h; // points (1/72 inch), for paper type 0
    double margin[4];      // left, top, right, bottom in points; a negative one (a
                           // printer that reaches past the paper) is no margin
    int32_t scale_mode;    // 2: fit the widget to the printable area keeping its aspect
};

enum { ND_DEST_PRINTER = 0, ND_DEST_FILE = 1 };
enum { ND_PRINT_MAX_COPIES = 999 };

// What a print job's run returns.
enum {
    ND_PRINT_OK = 0,
    ND_PRINT_FAILED = -1,             // nothing to print, or the printer refused the page
    ND_PRINT_NO_GHOSTSCRIPT = -2,     // a print to a file found no Ghostscript to run
    ND_PRINT_GHOSTSCRIPT_FAILED = -3, // Ghostscript could not make the PostScript file
    ND_PRINT_WRITE_FAILED = -4,       // the file could not be written in its folder
    ND_PRINT_WORK_FAILED = -5,        // the picture could not be made in the work folder
                                      // (ndvgm_print_work_folder), where a print to a file is
                                      // rendered first
};

// ND_PRINT_DEST: where a job goes.
struct ND_PRINT_DEST {
    int32_t kind; // ND_DEST_PRINTER or ND_DEST_FILE
    int32_t reserved1;
    int32_t reserved2;
    char path[260]; // the file of a file destination (PDF when named ".pdf", else PostScript)
};

// Handles (ndtypes.h); a job keeps the handle of its document, a document
// that of its widget, so either may be gone by the time the job runs.
struct NdPrintDocRef;
using ND_PRINT_DOC = NdPrintDocRef*;
struct NdPrintJobRef;
using ND_PRINT_JOB = NdPrintJobRef*;

void ndvgm_print_get_defaults(ND_PRINT_SETTINGS* out);
void ndvgm_print_set_defaults(const ND_PRINT_SETTINGS* settings);
ND_PRINT_DOC ndvgm_print_doc_new();
void ndvgm_print_doc_set_page(ND_PRINT_DOC doc, const ND_PRINT_SETTINGS* settings);
// ndvgm_print_doc_add_widget / _add_area: what the document prints (the
// last one added): a whole widget, or a rectangle of it (widget coordinates;
// only what lies in the widget as shown). A text area printed whole is its
// whole text, and a sheet all its cells with their row and column numbers
// (asked of its program, message 212): text in a fixed-pitch font sized
// to fit the longest line across the page (the page turned when the text
// would be too small to read otherwise), on as many pages as it takes, a
// sheet's column numbers and heading rows (ndtkit_sheet_set_heading_rows)
// repeated at the top of each. A
// scrolled area printed whole is its whole document: while the job runs,
// the program paints it as a view showing all of it
// (ndtkit_sarea_get_scroll and the port say so; the screen is repainted
// afterwards). Any other widget prints as it shows, on one page.
void ndvgm_print_doc_add_widget(ND_PRINT_DOC doc, ND_WIDGET widget);
void ndvgm_print_doc_add_area(ND_PRINT_DOC doc, ND_WIDGET widget, const ND_RECT* rect);
void ndvgm_print_doc_free(ND_PRINT_DOC doc);
ND_PRINT_JOB ndvgm_print_job_new(ND_PRINT_DOC doc);
void ndvgm_print_job_free(ND_PRINT_JOB job);
// ndvgm_print_dialog: lets the user choose a printer or a file, the number
// of copies and the orientation (it opens on the document's page, over the
// active window); the job prints as chosen. A file named in the dialog is
// the job's destination path (empty when it named none, or one too long to
// keep). 1 to go on, 0 when cancelled. Under the test driver the answer
// comes from its queue.
int ndvgm_print_dialog(ND_PRINT_JOB job);
void ndvgm_print_job_get_dest(ND_PRINT_JOB job, ND_PRINT_DEST* out);
void ndvgm_print_job_set_dest(ND_PRINT_JOB job, const ND_PRINT_DEST* dest);
// ndvgm_print_job_set_part: the temporary file (path, made by the caller
// in the destination's folder, null or "" for none) in which a print to a
// file is written and that is renamed over the destination once whole; a
// print that fails leaves it, for the caller to delete. Without one the
// job makes its own there (".print-XXXXXX.ps").
void ndvgm_print_job_set_part(ND_PRINT_JOB job, const char* path);
// ndvgm_print_job_run: prints; ND_PRINT_OK, or one of the failures above
// (also raised on the error-trap chain), after which nothing was printed
// and an existing destination file is untouched.
int ndvgm_print_job_run(ND_PRINT_JOB job);
// ndvgm_print_work_folder: the work folder (the temporary folder) in which
// a print to a file is rendered before it goes beside its destination,
// into out (size bytes).
void ndvgm_print_work_folder(char* out, size_t size);
// ndvgm_is_printing: 1 while a job renders its widgets.
int ndvgm_is_printing();
// ndvgm_page_setup_dialog: lets the user change the default page; 1 changed.
int ndvgm_page_setup_dialog(int flags);
