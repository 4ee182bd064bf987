// zo_report.h - the parts of every report that read the information
// record: the text header, the XML header, and the image information
// report.
#pragma once

struct ND_FILE;
struct ZO_INFO;
struct SPOT;

// Report modes of the header routines: the analysis modes 0 to 3, and the
// image information header.
enum { ZO_REP_IMAGE_INFO = 4 };

// zo_display_header: writes the text header of a report into file: the
// title "Tarvex <zo_msg(title_id)>", the image name, date and time, the
// comment pieces (or "[none]"), the lines of mode (0 bands, 1 spots, 2
// colonies, 3 blots; 4 and any other mode none), and an empty line.
// reported and after_filters are counts; -1 leaves their line out. The
// band lines read the method codes the band report keeps in the format
// state (s_iIntMethod, s_iExtrapMethod); the colony lines count the
// colonies of the colony index (zo_colony_counts), the area is that of the
// plates they lie in (zo_colony_index_area), "% Area" the report's
// s_dColonyAreaSum over that area and the average size s_dColonyPassedSum
// over after_filters.
void zo_display_header(ND_FILE* file, int title_id, int mode, const ZO_INFO* info, long reported,
                       long after_filters);

// zo_xml_header: writes the XML prologue into xml: the report and header
// elements (program, application of mode, title, image, date, time,
// comments, the three counts of mode, the number convention), and the
// opening "  <data>" only when reported > 0 and with_data is non-zero.
// Texts are escaped UTF-8.
void zo_xml_header(ND_FILE* xml, int title_id, int mode, const ZO_INFO* info, long total,
                   long after_filters, long reported, int with_data);

// zo_rep_img_info: writes the image information report (header mode 4,
// then the image information text) into a new temporary file whose name,
// a 257-byte kx_alloc_msg block, goes to *name for the caller to free
// (null when no name could be made). 0, or -1 when the file cannot be
// made or opened (the name block, when made, still goes to the caller).
int zo_rep_img_info(char** name, const ZO_INFO* info);

// zo_process_colony_bin: the number of colonies of the colony region that
// pass the filters, with *list a new array of them in the report's order
// (the caller frees it with kx_free) and *area_sum the area of every
// colony; 0 with *list null when there is nothing to list.
int zo_process_colony_bin(ZO_INFO* info, SPOT*** list, double* area_sum);
