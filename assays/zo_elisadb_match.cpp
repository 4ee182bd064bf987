// zo_elisadb_match.cpp - matching a RazeRir assay's layout name against the
// layout database, the labels and cell names of the current strip, and the
// sorted list of layouts the alternate-layout panel shows.
//
// The list is built once per run: layouts added later in the run (only
// Add Aliases can, and the Create command ends the run) do not appear.

#include "assays/zo_elisadb_match.h"

#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "platform/toolkit/ndcore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

LAYOUT_CHOICE s_sLayoutChoices[LAY_MAX_LAYOUTS];
// The pointers index into s_sLayoutChoices. Sorting reorders the pointers alone, so the records
// stay in table order and a pointer stays tied to its record.
LAYOUT_CHOICE* s_pLayoutChoices[LAY_MAX_LAYOUTS];
int s_iLayoutChoices = 0;
// Kept apart from the count, so that a list that came out empty still counts as built and is not
// built again on the next request.
int s_bLayoutChoicesLoaded = 0;

// A null text is written as an empty string; a null out or a size of 0 leaves everything
// untouched.
void copy(char* out, size_t size, const char* text) {
    if (out && size) ndcore_strlcpy(out, text ? text : "", size);
}

} // namespace

// Both loops stop at the first hit. Since a layout's aliases are tried before the next layout's
// name, an alias can win over a later name: if layout 2 has the alias "X" and layout 5 is called
// "X", the answer is 2.
int zo_elisa_matchlayout(const char* name, int load) {
    char want[128];
    copy(want, sizeof want, name);
    int count = 0;
    ELISA_LAYOUT* layouts = zo_ElisaDB_layouts(&count);
    int found = -1;
    for (int i = 0; i < count && found < 0; i++) {
        const ELISA_LAYOUT& l = layouts[i];
        if (ndcore_str_cmp_nocase(l.cLayout, want) == 0) found = i;
        // The second bound keeps the alias index below LAY_MAX_ALIASES whatever count the record
        // holds.
        for (int a = 0; a < l.iNumAliases && a < LAY_MAX_ALIASES && found < 0; a++)
            if (ndcore_str_cmp_nocase(l.cAliases[a], want) == 0) found = i;
    }
    // Without load this is a pure lookup and the current layout stays as it is. With load a failed
    // dotline_loadcurrent turns the match into -1, so a result of 0 or more means the layout was
    // found and loaded.
    if (load) {
        if (found < 0)
            zo_elisa_unload_current();
        else if (dotline_loadcurrent(&layouts[found]) != 0)
            found = -1;
    }
    SLOG("zo_elisa_matchlayout", SLOG_DETAIL4, "<%s> load %d: %d", want, load, found);
    return found;
}

char* zo_elisa_cell_number(char* buffer, size_t size, int n) {
    // n counts from 0 and the shown number from 1: n = 8 gives "09", n = 9 gives "10".
    ndcore_sprintf(buffer, size, n + 1 < 10 ? "0%d" : "%2d", n + 1);
    return buffer;
}

char* zo_elisa_cell_name(char* buffer, size_t size, int n, const char* composite_name,
                         int composite) {
    if (!buffer || !size) return buffer;
    // On a composite image the current layout is not consulted at all, even when no name is given.
    if (composite) {
        if (composite_name)
            copy(buffer, size, composite_name);
        else
            zo_elisa_cell_number(buffer, size, n);
        return buffer;
    }
    const CURR_LAYOUT* c = zo_elisa_current_layout();
    // The range test guards blots[n]; a cell beyond the layout's blots, or a negative n, falls
    // back to its number.
    if (c && n >= 0 && n < c->iNumBlots)
        copy(buffer, size, c->blots[n].cName);
    else
        zo_elisa_cell_number(buffer, size, n);
    return buffer;
}

int zo_elisa_layout_data(char* layout, size_t layout_size, char* patient, size_t patient_size) {
    const ELISA_ASSAY* a = zo_razerir_curr_assay();
    if (a) {
        copy(layout, layout_size, a->cAssay);
        // An assay may have no patient attached; the label is then empty rather than the
        // unknown-patient text, which is kept for strips without an assay.
        copy(patient, patient_size, a->pPatient ? a->pPatient->cPatientID : "");
        return a->iDots ? a->iDots : s_iElisaDots;
    }
    const CURR_LAYOUT* c = zo_elisa_current_layout();
    copy(layout, layout_size, c ? c->cLayout : "Unknown Layout");
    char unknown[UI_LANG_TEXT_SIZE];
    copy(patient, patient_size,
         ui_lang_string(UI_LANG_UNKNOWN_PATIENT, "Unknown Patient", unknown, sizeof unknown));
    return c ? c->iNumBlots : 0;
}

const char* zo_elisa_curr_assay_id() {
    const ELISA_ASSAY* a = zo_razerir_curr_assay();
    // The result is a pointer and no copy is made here, so copy the text if it is needed after the
    // current assay changes.
    return a ? a->cID : "";
}

// The rack type picks a language code together with an English text; ui_lang_continue builds the
// final wording from both. The argument missing matters on ELISA_MKG strips alone.
int zo_elisa_control_missing_msg(int missing, int continuing) {
    const char* text = "Cannot find Positive dot. Cannot continue.";
    int code = UI_LANG_NO_POSITIVE;
    switch (zo_elisa_racktype()) {
    case ELISA_MKG:
        text = "Cannot find control band. Cannot continue.";
        // A value other than 1, 2 or 3 gets the general missing-bands code; the English text is
        // the same in all four cases.
        code = missing == 1   ? UI_LANG_NO_REAKTIONS
               : missing == 2 ? UI_LANG_NO_IGG
               : missing == 3 ? UI_LANG_NO_CUTOFF
                              : UI_LANG_MISSING_BANDS;
        break;
    case ELISA_IMC:
        text = "Cannot find Conjugate and/or Serum control. Cannot continue.";
        code = UI_LANG_NO_CONJUGATE;
        break;
    default:
        break;
    }
    char out[UI_LANG_TEXT_SIZE];
    ui_lang_continue(code, text, out, sizeof out, continuing);
    // The text goes in as an argument to "%s", so a percent sign in a translated message is not
    // taken for a format.
    return mh_alert(MH_ALERT_INFO, "%s", out);
}

int zo_layout_choice_compare(const LAYOUT_CHOICE* a, const LAYOUT_CHOICE* b) {
    // The count decides before the name: 8 antigens with "Zeta" sorts ahead of 12 with "Alpha".
    // Comparing instead of subtracting avoids overflow.
    if (a->iAntigens != b->iAntigens) return a->iAntigens < b->iAntigens ? -1 : 1;
    return ndcore_str_cmp_nocase(a->cLayout, b->cLayout);
}

char* zo_layout_choice_text(int antigens, const char* layout, const char* assay, char* out,
                            size_t size) {
    // Room for 20 characters and the terminator, matching the %-20s column below; a longer name
    // would push the assay to the right.
    char name[21];
    copy(name, sizeof name, layout);
    // the name's length picks the gap, so that short names line up their
    // assays with the rest
    int gap = 5;
    // From 6 to 12 characters the gap is 31 less twice the length: 6 gives 19, 9 gives 13, 12
    // gives 7. Other lengths keep 5.
    switch (std::strlen(name)) {
    case 6:
        gap = 19;
        break;
    case 7:
        gap = 17;
        break;
    case 8:
        gap = 15;
        break;
    case 9:
        gap = 13;
        break;
    case 10:
        gap = 11;
        break;
    case 11:
        gap = 9;
        break;
    case 12:
        gap = 7;
        break;
    default:
        break;
    }
    char line[512];
    // An empty string printed at width gap makes the spaces between the columns. The assay is
    // padded to 20 but not cut, so its length decides how long the line gets.
    const int n =
        std::snprintf(line, sizeof line, "%s%d   %-20s%*s%-20s", antigens >= 10 ? "   " : "     ",
                      antigens, name, gap, "", assay ? assay : "");
    // snprintf returns the length the full text would need, so this also notices a line that was
    // itself cut. The line is traced and still used, shortened below.
    if (n > LAYOUT_CHOICE_TEXT - 1)
        SLOG("zo_layout_choice_text", SLOG_ERROR, " ERROR!!!!! sprintf overflowed the buffer!!");
    // Limits the line to LAYOUT_CHOICE_TEXT - 1 characters even when the caller's buffer is
    // larger, as cText with its 258 bytes is.
    char cut[LAYOUT_CHOICE_TEXT];
    copy(cut, sizeof cut, line);
    copy(out, size, cut);
    return out;
}

LAYOUT_CHOICE* const* zo_layout_choices(int* count) {
    if (!s_bLayoutChoicesLoaded) {
        std::memset(s_sLayoutChoices, 0, sizeof s_sLayoutChoices);
        std::memset(s_pLayoutChoices, 0, sizeof s_pLayoutChoices);
        int n = 0, used = 0;
        const ELISA_LAYOUT* layouts = zo_ElisaDB_layouts(&n);
        for (int i = 0; i < n; i++) {
            // a layout that cannot be loaded cannot be chosen (without its
            // configuration even its antigens are unknown)
            if (!zo_ElisaDB_loadable(&layouts[i])) continue;
            // used moves on for listed layouts alone, so the entries have no holes, while iLayout
            // keeps the index in the full table.
            LAYOUT_CHOICE& c = s_sLayoutChoices[used];
            c.iLayout = i;
            c.iAntigens = layouts[i].iNumBlots - layouts[i].pLayConfig->iNumControls;
            copy(c.cLayout, sizeof c.cLayout, layouts[i].cLayout);
            copy(c.cAssay, sizeof c.cAssay, layouts[i].cAssay);
            s_pLayoutChoices[used] = &c;
            used++;
        }
        // The lambda turns the three-way comparison into the strict "less than" that the sort
        // requires. Being stable, the sort leaves layouts with equal count and name in table
        // order.
        std::stable_sort(s_pLayoutChoices, s_pLayoutChoices + used,
                         [](const LAYOUT_CHOICE* a, const LAYOUT_CHOICE* b) {
                             return zo_layout_choice_compare(a, b) < 0;
                         });
        for (int i = 0; i < used; i++) {
            LAYOUT_CHOICE* c = s_pLayoutChoices[i];
            zo_layout_choice_text(c->iAntigens, c->cLayout, c->cAssay, c->cText, sizeof c->cText);
        }
        s_iLayoutChoices = used;
        s_bLayoutChoicesLoaded = 1;
        SLOG("zo_layout_choices", SLOG_DETAIL4, "%d of %d layouts listed", used, n);
    }
    if (count) *count = s_iLayoutChoices;
    return s_pLayoutChoices;
}

// The sizes cover the whole arrays, not just the entries in use. All four output pointers must be
// valid.
void zo_layout_choice_tables(const void** choices, size_t* choices_size, const void** pointers,
                             size_t* pointers_size) {
    *choices = s_sLayoutChoices;
    *choices_size = sizeof s_sLayoutChoices;
    *pointers = s_pLayoutChoices;
    *pointers_size = sizeof s_pLayoutChoices;
}

void zo_layout_choices_reset() {
    // The records stay as they are until the next zo_layout_choices call clears and refills them
    // in place, so pointers handed out earlier will then show new contents.
    s_bLayoutChoicesLoaded = 0;
    s_iLayoutChoices = 0;
}
