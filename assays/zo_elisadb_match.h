// zo_elisadb_match.h - a strip's kit layout found by its RazeRir name, and
// the small questions the strip finders and reports ask about the current
// layout and strip: a cell's name, the strip's labels, the current assay's
// layout name, the alert of a missing control; and the sorted list of
// layouts the alternate-layout panel offers, with its lines. GUI thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>

// zo_elisa_matchlayout: the index of the first layout whose name, or else
// one of whose aliases, equals name (at most 127 characters, ASCII case
// ignored), layout by layout in table order; -1 when none does. With load
// the match becomes the current layout; no match, or a layout that cannot
// be loaded, leaves no current layout (and gives -1).
int zo_elisa_matchlayout(const char* name, int load);

// zo_elisa_cell_number: the number of cell n as cell names show it: n + 1
// as "0%d" below 10, "%2d" from 10 on.
char* zo_elisa_cell_number(char* buffer, size_t size, int n);
// zo_elisa_cell_name: the name of cell n of the strip grid: on a composite
// image the name the caller gives (its number when none is given); on a
// single strip blot n of the current layout, else the cell number.
char* zo_elisa_cell_name(char* buffer, size_t size, int n, const char* composite_name,
                         int composite);
// zo_elisa_layout_data: the strip's labels: with a current assay its
// assay ID and its patient's ID, and its dot count (s_iElisaDots while
// that is 0); without one the current layout's name and blots, or
// "Unknown Layout" and 0, and the unknown patient's text.
int zo_elisa_layout_data(char* layout, size_t layout_size, char* patient, size_t patient_size);
// zo_elisa_curr_assay_id: the current assay's layout ID ("" without one).
const char* zo_elisa_curr_assay_id();
// zo_elisa_control_missing_msg: the alert of a strip whose control was
// not found, worded by the current layout's algorithm (on Mikrogen strips
// by what is missing: 1 the Reaktions, 2 the IgG, 3 the cut-off band);
// continuing chooses its last sentence. The alert's answer.
int zo_elisa_control_missing_msg(int missing, int continuing);

// LAYOUT_CHOICE: one entry of the alternate-layout list.
struct LAYOUT_CHOICE {
    int32_t iLayout;   // index in the layout table
    int32_t iAntigens; // its blots less its configuration's controls
    char cLayout[31];
    char cAssay[31];
    char cText[258]; // the list line
};
enum { LAYOUT_CHOICE_TEXT = 256 };

// zo_layout_choice_compare: antigens ascending, then names with ASCII case
// ignored; <0, 0, >0.
int zo_layout_choice_compare(const LAYOUT_CHOICE* a, const LAYOUT_CHOICE* b);
// zo_layout_choice_text: the list line of a layout: its antigens, its name
// cut to 20 characters and its assay, in columns.
char* zo_layout_choice_text(int antigens, const char* layout, const char* assay, char* out,
                            size_t size);
// zo_layout_choices: the list, built from the layout table the first time
// it is asked for in a run and kept (layouts without a configuration are
// left out): the entries in display order and their number in *count.
LAYOUT_CHOICE* const* zo_layout_choices(int* count);
// zo_layout_choice_tables: the records behind the list (for the panel's
// guard against stray writes): the entries and the pointers, with sizes.
void zo_layout_choice_tables(const void** choices, size_t* choices_size, const void** pointers,
                             size_t* pointers_size);
// zo_layout_choices_reset: the list is built again when next asked for.
void zo_layout_choices_reset();
