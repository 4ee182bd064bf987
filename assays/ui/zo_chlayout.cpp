// zo_chlayout.cpp - the alternate-layout panel and the layout information
// panel. The list, its order and its lines are built headless
// (assays/zo_elisadb_match.h); these panels show them and act on the
// choice. Digests of the layout table and the list, taken when the list is
// built, are compared at every opening as a guard against stray writes
// (traced only).

#include "assays/ui/zo_chlayout.h"

#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/info/md5_info.h"
#include "core/info/zo_init.h"
#include "core/kx_md5.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <string>

namespace {

// children of chlayout_win
enum { kList = 0, kOk = 1, kCancel = 2, kManual = 3, kInfo = 4 };
// children of layout_info_win
enum {
    kInfoOk = 0,
    // The seven labels are filled in moreinfo_init by their literal numbers 1 to 7, so renumbering
    // the window's children means changing that function too.
    kInfoLayout = 1, // 1..7 the labels
    kSecondColumn = 9,
    kAliasHeading = 10,
    // Blot e sits at child 11 + e and the first alias row at child 41, so the blot rows have
    // children 11 to 40 to themselves: room for 30 blots before the two ranges would meet.
    kBlotRow = 11, // 11 + e, three children each
    kAliasRow = 40 // 40 + i from 1, two children each
};

// Borrowed from the caller for the length of one zo_activate_chlayout call, not copied; a null
// alias is stored as "", so the pointer itself is never null.
const char* s_cAlias = "";
char s_cTitle[UI_LANG_TEXT_SIZE + 64];
// Index into the layout table, not a row of the list; -1 means nothing was selected. It carries
// the result from chlayout_read to zo_activate_chlayout.
int s_iChosen = -1;
int s_bManual = 0;

// Reference digests, written once by choices() and only compared after that.
MD5_CTX s_sDBHash, s_sChoiceHash, s_sPtrHash;
bool s_bHashed = false;

// The layout table is digested over its full capacity of LAY_MAX_LAYOUTS entries, not just those
// in use, so a write past the last used layout also changes the digest. The reference and the
// later digests must both come from here to be comparable.
void digests(MD5_CTX* db, MD5_CTX* choices, MD5_CTX* pointers) {
    const void *c = nullptr, *p = nullptr;
    size_t cs = 0, ps = 0;
    zo_layout_choice_tables(&c, &cs, &p, &ps);
    md5_buffer(zo_ElisaDB_layouts(nullptr), sizeof(ELISA_LAYOUT) * LAY_MAX_LAYOUTS, 0, db);
    md5_buffer(c, cs, 0, choices);
    md5_buffer(p, ps, 0, pointers);
}

// choices: the list, built (and digested) the first time in a run; later
// the digests are checked.
LAYOUT_CHOICE* const* choices(int* count) {
    // The reference digests are taken after zo_layout_choices has run, because that call builds
    // the tables they cover; digesting earlier would make the next opening report a difference.
    if (!s_bHashed) {
        ZO_INFO* info = zo_get_info_ptr();
        md5_info_init(info);
        LAYOUT_CHOICE* const* list = zo_layout_choices(count);
        md5_info_check("zo_activate_chlayout", info);
        digests(&s_sDBHash, &s_sChoiceHash, &s_sPtrHash);
        s_bHashed = true;
        return list;
    }
    MD5_CTX db, c, p;
    digests(&db, &c, &p);
    if (!md5_same(&db, &s_sDBHash))
        SLOG("zo_activate_chlayout", SLOG_WARNING, "BIG TROUBLE: ElisaDB hash different");
    if (!md5_same(&c, &s_sChoiceHash))
        SLOG("zo_activate_chlayout", SLOG_WARNING, "BIG TROUBLE: Struct hash different");
    if (!md5_same(&p, &s_sPtrHash))
        SLOG("zo_activate_chlayout", SLOG_WARNING, "BIG TROUBLE: ptrs hash different");
    // A mismatch is only logged: the list is handed out either way and the reference digests stay
    // as they were, so the same difference is logged again at the next opening.
    return zo_layout_choices(count);
}

// selected: the choice selected in the list of window, or null.
const LAYOUT_CHOICE* selected(ND_WIDGET window) {
    // Goes to zo_layout_choices directly, so looking up the selection does not repeat the digest
    // comparison that choices() makes.
    int count = 0;
    LAYOUT_CHOICE* const* list = zo_layout_choices(&count);
    const int i = ndtkit_option_get_index(ndres_child(window, kList));
    return i >= 0 && i < count ? list[i] : nullptr;
}

// The text already on the widget is passed as the default for the language lookup.
void relabel(ND_WIDGET w, int text) {
    char now[256], lang[UI_LANG_TEXT_SIZE];
    ndtkit_widget_text(w, now, sizeof now);
    ndtkit_label_set_text(w, ui_lang_string(text, now, lang, sizeof lang));
}

void chlayout_init(ND_WIDGET window) {
    if (!ui_lang_is_english()) {
        relabel(ndres_child(window, kOk), UI_LANG_OK);
        relabel(ndres_child(window, kCancel), UI_LANG_CANCEL);
        relabel(ndres_child(window, kInfo), UI_LANG_MORE_INFO);
    }
    // the manual grid is a developer's choice
    ND_WIDGET manual = ndres_child(window, kManual);
    ndvgm_show(manual);
    if (!g_bDeveloper) ndvgm_hide(manual);
    ndvgm_window_set_title(window, s_cTitle);
    ND_WIDGET list = ndres_child(window, kList);
    ndtkit_label_set_font(list, ndres_font("chlayout", "chlayout_list"));
    ndtkit_option_clear(list);
    int count = 0;
    // Rows are appended in list order, so row i stands for all[i]. selected() relies on this when
    // it turns the row index back into a choice; sorting or skipping rows here would make it
    // return the wrong layout.
    LAYOUT_CHOICE* const* all = zo_layout_choices(&count);
    for (int i = 0; i < count; i++)
        ndtkit_option_append(list, all[i]->cText);
    // The first row is preselected, so OK works without a click in the list.
    ndtkit_option_set_index(list, count ? 0 : -1);
}

// Copies the panel's state into the statics, since zo_activate_chlayout looks at the result only
// after the modal call has returned.
void chlayout_read(ND_WIDGET window) {
    const LAYOUT_CHOICE* c = selected(window);
    s_iChosen = c ? c->iLayout : -1;
    s_bManual = ndtkit_toggle_get(ndres_child(window, kManual));
}

// OK ends the panel only with a layout selected
int S_chlayout_OkNfy(ND_WIDGET button, int message) {
    // Returning 0 here keeps the press from PButOkNfy, so the panel stays open; messages other
    // than the press are passed on even with nothing selected.
    if (message == NDMSG_ACTIVATE && !selected(ndvgm_window_of(button))) return 0;
    return PButOkNfy(button, message);
}

// Set only while zo_activate_moreinfo runs: the init callback receives just the window, so the
// layout reaches it through this pointer.
const ELISA_LAYOUT* s_pInfoLayout = nullptr;

void set_label(ND_WIDGET window, int child, const char* text) {
    ndtkit_label_set_text(ndres_child(window, child), text);
}

void moreinfo_init(ND_WIDGET window) {
    const ELISA_LAYOUT* l = s_pInfoLayout;
    char lang[UI_LANG_TEXT_SIZE], now[256], text[320];
    ndvgm_window_get_title(window, now, sizeof now);
    ndvgm_window_set_title(window, ui_lang_string(UI_LANG_LAYOUT_INFO, now, lang, sizeof lang));
    ndtkit_widget_text(ndres_child(window, kInfoOk), now, sizeof now);
    set_label(window, kInfoOk, ui_lang_string(UI_LANG_OK, now, lang, sizeof lang));

    // A layout without a configuration counts as having no controls, so all its blots are then
    // reported as antigens. With 12 blots and 3 controls the antigen line shows 9.
    const int controls = l->pLayConfig ? l->pLayConfig->iNumControls : 0;
    const int algor = dotline_algor_code(l->cAlgorithm);
    ndcore_sprintf(text, sizeof text, "%s:        %s",
                   ui_lang_string(UI_LANG_LAYOUT, "Layout", lang, sizeof lang), l->cLayout);
    set_label(window, 1, text);
    ndcore_sprintf(text, sizeof text, "%s:         %s",
                   ui_lang_string(UI_LANG_ASSAY, "Assay", lang, sizeof lang), l->cAssay);
    set_label(window, 2, text);
    // The maker is derived from the algorithm code alone; any code not listed here shows as
    // Unknown.
    const char* maker = algor == ELISA_APD || algor == ELISA_APDA ? "AlphaDia"
                        : algor == ELISA_MKG                      ? "Mikrogren"
                        : algor == ELISA_IMC                      ? "IMMCO"
                                                                  : "Unknown";
    ndcore_sprintf(text, sizeof text, "%s:  %s",
                   ui_lang_string(UI_LANG_MANUFACTURER, "Manufacturer", lang, sizeof lang), maker);
    set_label(window, 3, text);
    ndcore_sprintf(text, sizeof text, "%s:  %s",
                   ui_lang_string(UI_LANG_PART_NUMBER, "Part Number", lang, sizeof lang),
                   l->cPartNumber);
    set_label(window, 4, text);
    ndcore_sprintf(text, sizeof text, "%s:  %d",
                   ui_lang_string(UI_LANG_NUM_CONTROLS, "# of Controls", lang, sizeof lang),
                   controls);
    set_label(window, 5, text);
    ndcore_sprintf(text, sizeof text, "%s:  %d",
                   ui_lang_string(UI_LANG_NUM_ANTIGENS, "# of Antigens", lang, sizeof lang),
                   l->iNumBlots - controls);
    set_label(window, 6, text);
    ndcore_sprintf(text, sizeof text, "%s:   %d",
                   ui_lang_string(UI_LANG_NUM_ALIASES, "# of Aliases", lang, sizeof lang),
                   l->iNumAliases);
    set_label(window, 7, text);
    set_label(window, kAliasHeading, ui_lang_string(UI_LANG_ALIASES, "Aliases", lang, sizeof lang));
    // With 14 blots this child is hidden, with 15 it stays.
    if (l->iNumBlots < 15) ndvgm_hide(ndres_child(window, kSecondColumn));
    if (l->iNumAliases == 0) ndvgm_hide(ndres_child(window, kAliasHeading));

    char antigen[UI_LANG_TEXT_SIZE];
    ui_lang_string(UI_LANG_ANTIGEN, "Antigen", antigen, sizeof antigen);
    // Runs over every row the window has for blots, not just those in use, so the surplus rows are
    // hidden: 14 blots fill children 11 to 24 and hide the rest.
    for (int e = 0; e < LAY_MAX_BLOTS; e++) {
        ND_WIDGET row = ndres_child(window, kBlotRow + e);
        if (e >= l->iNumBlots) {
            ndvgm_hide(row);
            continue;
        }
        char number[8], name[LAY_NAME];
        set_label(row, 0, zo_elisa_cell_number(number, sizeof number, e));
        // The unknown algorithm is tested first, so zo_blot_is_control is asked only about
        // algorithms that have a code.
        set_label(row, 1,
                  algor == ELISA_UNKNOWN                                 ? "Unknown"
                  : zo_blot_is_control(algor, e, l->iNumBlots, controls) ? "Control"
                                                                         : antigen);
        ndcore_strlcpy(name, l->cBlots[e], sizeof name);
        set_label(row, 2, name);
    }
    // Alias rows count from 1 but the alias array from 0: child 41 shows cAliases[0] with the cell
    // number of index 0.
    for (int i = 1; i <= LAY_MAX_ALIASES; i++) {
        ND_WIDGET row = ndres_child(window, kAliasRow + i);
        if (i > l->iNumAliases) {
            ndvgm_hide(row);
            continue;
        }
        char number[8];
        set_label(row, 0, zo_elisa_cell_number(number, sizeof number, i - 1));
        set_label(row, 1, l->cAliases[i - 1]);
    }
}

} // namespace

int zo_activate_chlayout(ND_WIDGET parent, int batch, const char* alias, int* manual) {
    SLOG("zo_activate_chlayout", SLOG_ENTRY, "batch %d, <%s>", batch, alias ? alias : "");
    // Cleared before anything can fail, so each return of 0 leaves the caller with no manual grid.
    if (manual) *manual = 0;
    s_cAlias = alias ? alias : "";
    char lang[UI_LANG_TEXT_SIZE];
    if (!s_cAlias[0])
        ndcore_sprintf(s_cTitle, sizeof s_cTitle, "%s",
                       ui_lang_string(UI_LANG_SELECT_LAYOUT, "Select an Alternate Layout for %s",
                                      lang, sizeof lang));
    else
        ndcore_sprintf(s_cTitle, sizeof s_cTitle, "%s",
                       ui_lang_string(UI_LANG_SELECT_ALTERNATE, "Select an Alternate Layout for %s",
                                      lang, sizeof lang));
    // the title's one %s takes the alias (user data stays an argument)
    std::string format = s_cTitle;
    // Only the first %s is replaced, and a translation without one is used as it stands. For alias
    // "ABC" the English title ends in "for ABC", for an empty alias in "for this strip"; at + 2
    // skips the two characters of the placeholder.
    const size_t at = format.find("%s");
    std::string title = at == std::string::npos
                            ? format
                            : format.substr(0, at) + (s_cAlias[0] ? s_cAlias : "this strip") +
                                  format.substr(at + 2);
    ndcore_strlcpy(s_cTitle, title.c_str(), sizeof s_cTitle);

    int count = 0;
    // Called for the count and the digest check; the returned list is not needed, as the callbacks
    // fetch it themselves.
    choices(&count);
    if (count == 0) {
        mh_alert(MH_ALERT_INFO, "There are no Layouts defined.");
        SLOG("zo_activate_chlayout", SLOG_EXIT, "no layouts, 0");
        return 0;
    }
    // The statics outlive the panel, so a choice left from an earlier opening must go before this
    // one starts.
    s_iChosen = -1;
    s_bManual = 0;
    static const ZO_PANEL_CHILD kChildren[] = {{kList, CBoxPassNfy},
                                               {kOk, S_chlayout_OkNfy},
                                               {kCancel, PButCancelNfy},
                                               {kManual, PButIgnoreNfy},
                                               {kInfo, chlayout_MoreInfoNfy}};
    // The title must be complete by now, because chlayout_init puts it on the window.
    const int r =
        zo_panel_modal_at(parent, "chlayout", kChildren, chlayout_init, chlayout_read, 50, 50);
    int n = 0;
    ELISA_LAYOUT* layouts = zo_ElisaDB_layouts(&n);
    // The index is checked against the current layout count before it is used on the table.
    if (r != 1 || s_iChosen < 0 || s_iChosen >= n) {
        SLOG("zo_activate_chlayout", SLOG_EXIT, "nothing chosen, 0");
        return 0;
    }
    const ELISA_LAYOUT& l = layouts[s_iChosen];
    // When loading fails, the dot count, the manual flag and the assay names are all left
    // untouched.
    if (dotline_loadcurrent(&l) != 0) return 0;
    s_iElisaDots = l.iNumBlots;
    if (manual) *manual = s_bManual;
    // the later strips of the run that name the same alias match at once
    zo_razerir_rename_assays(s_cAlias, l.cLayout);
    SLOG("zo_activate_chlayout", SLOG_EXIT, "<%s> chosen, manual %d, 1", l.cLayout, s_bManual);
    return 1;
}

int chlayout_MoreInfoNfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ND_WIDGET window = ndvgm_window_of(button);
    const LAYOUT_CHOICE* c = selected(window);
    int n = 0;
    const ELISA_LAYOUT* layouts = zo_ElisaDB_layouts(&n);
    // The information panel opens over the choice panel and changes no selection, so the user
    // returns to the same row.
    if (c && c->iLayout < n) zo_activate_moreinfo(window, &layouts[c->iLayout]);
    return 0;
}

int zo_activate_moreinfo(ND_WIDGET parent, const ELISA_LAYOUT* layout) {
    if (!layout) return 1;
    s_pInfoLayout = layout;
    static const ZO_PANEL_CHILD kChildren[] = {{kInfoOk, PButOkNfy}};
    // No read callback is passed, since this panel has nothing to hand back.
    zo_panel_modal_window(parent, "chlayout", "layout_info_win", kChildren, moreinfo_init, nullptr,
                          50, 30);
    s_pInfoLayout = nullptr;
    return 1;
}
