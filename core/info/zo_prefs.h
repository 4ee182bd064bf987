// zo_prefs.h - the preferences file of the installation mode and its
// zebrafish XML copy.
//
// The preferences file is a misc file of the analysis-file container with
// one preferences block (type 55, imagefiles/io_zost): start-up reads it
// into the information record before zo_info_init; closing the main window
// writes it back. The file is replaced whole or not at all (io_write_misc
// writes a temporary file beside it and renames it over the old one). In
// zebrafish mode every write also makes a write-only XML copy of a few
// settings beside it, for an outside program. GUI thread only; one XML
// writer at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ZO_INFO;

// zo_read_and_prep_prefs: reads the preferences file path into info
// (zo_prf_init). A missing or unreadable file leaves info as it is (a
// damaged one is reported by the container). Remembers path and installs
// the out-of-memory writer of the information record (zo_set_prefs_writer)
// so that an end for lack of memory saves the preferences there.
void zo_read_and_prep_prefs(const char* path, ZO_INFO* info);

// zo_prep_prefs_and_write: writes the preferences of info to path (and, in
// zebrafish mode, the XML copy first). Every failure, of the copy too,
// shows the one error alert of zo_msg text ZO_MSG_SAVE_FAILED; the
// preferences file is written even when the copy failed. 1 when the
// preferences file was written, else 0.
int zo_prep_prefs_and_write(const char* path, ZO_INFO* info);

// zo_prf_xml_path: the XML copy's path for the preferences file path: its
// folder and its name with the extension ".xml", in out (size bytes). 1, or
// 0 with out empty when it does not fit.
int zo_prf_xml_path(const char* path, char* out, size_t size);

// zo_prf_writexml: writes the XML copy of info beside the preferences file
// path. The copy is made under a temporary name and replaces an older one
// only when every line was written. 1 when the copy was written, else 0.
int zo_prf_writexml(const char* path, ZO_INFO* info);

// zo_prf_offset_line: one line of the Tesk offsets file (ini TeskOffsets)
// as the XML copy takes it: "1, x, y", the plate's move on image 1, read
// as the colony plate reads that file (col_offsets_parse_line: leading
// blanks skipped, each number within 32 bits, text after the third number
// ignored). 1 with *x and *y set; 0, both untouched, for any other line (a
// comment, another image, a number beyond 32 bits, fewer than three
// numbers) and for null arguments.
int zo_prf_offset_line(const char* line, int32_t* x, int32_t* y);

// ZO_PRF_OFFSET: one region offset of the XML copy, pixels.
struct ZO_PRF_OFFSET {
    int32_t x, y;
};
// zo_prf_read_offsets: the offsets of every line of the offsets file at
// path that zo_prf_offset_line takes, in file order (lines longer than 511
// bytes are cut there). 1 when the file was read, 0 when it cannot be
// opened (out then empty).
int zo_prf_read_offsets(const char* path, std::vector<ZO_PRF_OFFSET>* out);

// The XML writer. Every line is written as soon as it is complete; values
// and names are escaped ('&', '<', '>'; and '"' in the attribute). A
// string value loses one leading and one trailing double quote when it has
// them. zo_xml_opensection remembers the section's name and the blanks
// before its lines (section_spaces) and before its elements (tag_spaces).
void zo_xml_begin_element(const char* tag);
void zo_xml_end_element();
void zo_xml_boolean(const char* tag, int value); // "true" for non-zero, else "false"
void zo_xml_integer(const char* tag, int value);
void zo_xml_string(const char* tag, const char* value);
void zo_xml_date(const char* tag, const char* value);
void zo_xml_time(const char* tag, const char* value);
void zo_xml_opensection(const char* name, int section_spaces, int tag_spaces);
void zo_xml_closesection();
// zo_prf_xml_header: "<preferences>" and the header section.
void zo_prf_xml_header();
// zo_xml_close_prefs: "</preferences>".
void zo_xml_close_prefs();
