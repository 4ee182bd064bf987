// teskhelp.cpp - the Tesk help panel (see teskhelp.h), a panel module of
// the panel framework (zo_panels.h) that sets no interaction state and
// does nothing of its own when it closes. The
// labels lie on top of each other in the resource window, so the window
// keeps its size whichever one shows. The texts of the detect, edit,
// standards, filter, define and comments steps depend on the run and are
// written here; the rest come from the resource file. GUI thread only.

#include "mainwin/ui/teskhelp.h"

#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <string>

namespace {

// Shows the one help text, out of twenty labels, that fits the op a run is about to do.
// teskhelp_activate opens the window through the panel framework, writes the mode-dependent texts
// once and hands over to teskhelp_step, which turns an op into a label with teskhelp_child, hides
// the others and brings the label into view. The functions share s_panel, whose window can die on
// its own, so teskhelp_step and teskhelp_get_win test it before use. A step never rewrites texts,
// so another mode needs a new activation.
ZO_PANEL s_panel{nullptr, "teskhelp"};

// The texts by mode index: 0 1-D, 1 2-D, 2 colony, 3 blot.
const char* const kDefine[4] = {
    "define 'Lanes' in the image which correspond\nto the electrophoresis wells. Be sure your "
    "bands are\ncompletely contained within your lane boundaries.\nFollow the instructions in "
    "the Find Lanes window;\nafter lanes are defined you can adjust their position.",
    "define the 'Region' in the image in which\nthe spots are located. Be sure your spots\nare "
    "completely contained within your region.\nFollow the instructions in the Find Spots "
    "window.",
    "define the 'Region' in the image in which\nthe colonies are located. Be sure your "
    "colonies\nare completely contained within your region.\nFollow the instructions in the "
    "Find Colonies window.",
    "define the 'Grid' in the image in which \nthe cells are located. Be sure your cells\nare "
    "completely contained within your grid.\nFollow the instructions in the Define Grid window.",
};

// The shared tail of the three detect texts. It must stay a string literal, since the compiler
// joins it to the literal before it; a pointer variable could not be joined that way.
#define DETECTED_REST                                                                              \
    "size and intensity characteristics. Adjust the sliders for\noptimal detection results, "      \
    "but don't worry about getting\nit perfect; you can edit your detection results next."
// The blot row needs a real string although it has no detect text: teskhelp_activate writes the
// row of whichever mode runs, and a null pointer cannot be made into a std::string.
const char* const kDetect[4] = {
    "Next bands are 'Detected' in the lanes based on their\n" DETECTED_REST,
    "Next spots are 'Detected' in the region based on their\n" DETECTED_REST,
    "Next colonies are 'Detected' in the region based on their\n" DETECTED_REST,
    "NOT APPLICABLE.",
};
#undef DETECTED_REST

const char* const kEdit[4] = {
    "Now you can use the mouse buttons to fine-tune your\nband detection results, if necessary. "
    "Follow\nthe instructions in the Edit Bands window.",
    "Now you can use the mouse buttons to fine-tune your\nspot detection results, if necessary. "
    "Follow\nthe instructions in the Edit Spots window.",
    "Now you can use the mouse buttons to fine-tune your\ncolony detection results, if "
    "necessary. Follow\nthe instructions in the Edit Colonies window.",
    "Now you can use the mouse buttons to fine-tune \nyour grid cells, if necessary. "
    "Follow\nthe instructions in the Edit Cells window.",
};

// Rows follow mode_index, as in the other four-row tables; a new mode needs a row in each of them.
const char* const kStandards[4] = {
    "Now you assign 'Standards' to the bands in the image,\nso bands from different lanes "
    "and/or images can be\ncompared positionally or quantitatively. Follow the\ninstructions in "
    "the Assign Size Standards window to\nchoose standards parameters and assign size values.",
    "Now you assign 'Standards' to the spots in the image,\nso spots from different images can "
    "be\ncompared positionally or quantitatively. Follow the\ninstructions in the Assign "
    "Standards window to choose\nstandards parameters and assign marker values.",
    "NOT APPLICABLE.",
    "Now you assign 'Standards' to the cells in the image,\nso cells from different images can "
    "be\ncompared quantitatively. Follow the\ninstructions in the Assign Standards window to "
    "choose\nstandards parameters and assign marker values.",
};

const char* const kFilter[4] = {
    "Now you can 'Filter' the bands based on their\n Area, Intensity, or Size.\nReports present "
    "only those bands which satisfy\nall selected filters.",
    "Now you can 'Filter' the spots based on their\n Area, Intensity, or Volume.\nReports "
    "present only those spots which satisfy\nall selected filters.",
    "Now you can 'Filter' the colonies based on their\n Area, Intensity, or the ratio of Area "
    "to (pi R**2).\nYou can specify the maximum number of colonies to report,\nand which filter "
    "to sort on. Reports show only those\ncolonies which satisfy all selected filters.",
    "Now you can 'Filter' the blots based on their\n Intensity or Volume.\nReports present only "
    "those cells which satisfy\nall selected filters.",
};

// Row 0 is the optional wording, row 1 the required one.
const char* const kComments[2] = {
    "Now you can add 'Comments' about this image.\nThese will appear in the header of the data "
    "report.",
    "Your Tesk Preferences REQUIRE you to now\nadd 'Comments' about this image.\nThese will "
    "appear in the header of the data report.",
};

// mode_index: the row of the texts for a TESK_MODE.
int mode_index(int tesk_mode) {
    // Every value not listed falls to row 0, so the result stays within 0 to 3 and can index the
    // four-row tables unchecked.
    switch (tesk_mode) {
    case TESK_MODE_2D:
        return 1;
    case TESK_MODE_COLONY:
        return 2;
    case TESK_MODE_BLOT:
        return 3;
    default:
        return 0;
    }
}

// Looked up from the current window on each call rather than kept, so a reopened panel gets its
// own labels. s_panel.window must be set.
ND_WIDGET label(int child) {
    return ndres_child(s_panel.window, child);
}

void set_text(int child, const std::string& text) {
    ndtkit_label_set_text(label(child), text.c_str());
}

// Returns a copy, so a caller can put words before the text and write it back to the same label.
std::string text_of(int child) {
    char buf[1024];
    ndtkit_widget_text(label(child), buf, sizeof buf);
    return buf;
}

// The window goes by a close of the user's (close box, Escape) or with the
// report window that took it over; the framework forgets it only while it
// is still the panel's window.
const ZO_PANEL_DESC kPanel{.panel = &s_panel, .x_percent = 90, .y_percent = 10};

// keep_in_view: moves the window by the least that brings the shown label
// within the screen.
void keep_in_view(ND_WIDGET shown) {
    ND_RECT screen, win, lab;
    ndvgm_screen_rect(&screen);
    ndvgm_window_get_geometry(s_panel.window, &win);
    ndvgm_window_get_geometry(shown, &lab);
    // The label's position is added to the window's to get screen coordinates, in which the
    // overlap is measured.
    const int32_t left = win.x + lab.x, top = win.y + lab.y;
    int32_t dx = 0, dy = 0;
    // The right edge is corrected first, then the left edge with that shift applied, so the left
    // edge wins when the label is wider than the screen. With a screen from 0 to 1000, a label at
    // 900 of width 300 gives dx -200. One at 100 of width 1100 first gives -200, which would put
    // it at -100, so dx becomes -100 and it starts at 0.
    if (left + lab.w > screen.x + screen.w) dx = screen.x + screen.w - (left + lab.w);
    if (left + dx < screen.x) dx = screen.x - left;
    // The same order vertically: a label too tall for the screen keeps its first lines visible.
    if (top + lab.h > screen.y + screen.h) dy = screen.y + screen.h - (top + lab.h);
    if (top + dy < screen.y) dy = screen.y - top;
    // No move when the label already fits, so the window stays where the user put it.
    if (dx || dy) ndvgm_window_move(s_panel.window, win.x + dx, win.y + dy);
}

} // namespace

int teskhelp_child(int op) {
    switch (op) {
    case TESK_OP_OPEN:
        return 0;
    case TESK_OP_CAMERA:
        return 6;
    case TESK_OP_TWAIN:
        return 1;
    case TESK_OP_CALSCAN:
        return 5;
    case TESK_OP_TIFF:
        return 2;
    case TESK_OP_JPEG:
        return 3;
    case TESK_OP_FUJI:
        return 4;
    case TESK_OP_UNUSED_1:
        return 7;
    case TESK_OP_COMMENTS:
        return TESKHELP_COMMENTS;
    case TESK_OP_DEFINE:
        return TESKHELP_DEFINE;
    case TESK_OP_DETECT:
        return TESKHELP_DETECT;
    case TESK_OP_EDIT:
        return TESKHELP_EDIT;
    case TESK_OP_STANDARDS:
        return TESKHELP_STANDARDS;
    case TESK_OP_FILTER:
        return TESKHELP_FILTER;
    case TESK_OP_REPORT:
        return 17;
    case TESK_OP_EDIT_FILT:
        return g_bPicking ? 16 : 15;
    case TESK_OP_BITMAP:
        return 19;
    // No child has the index -1, so teskhelp_step then hides all the labels.
    default:
        return -1;
    }
}

void teskhelp_activate(int tesk_mode, int bAlreadyOpen, int bCommentsRequired, int iNextOp,
                       ND_WIDGET parent) {
    SLOG("teskhelp_activate", SLOG_ENTRY, "mode %d, already open %d, comments %d, next op %d",
         tesk_mode, bAlreadyOpen, bCommentsRequired, iNextOp);
    // Without a window there are no labels to write to, so this must come before any set_text.
    if (!zo_panel_activate(kPanel, parent)) return;
    const int m = mode_index(tesk_mode);
    if (bAlreadyOpen) {
        set_text(TESKHELP_DEFINE, std::string("First you ") + kDefine[m]);
    } else {
        // Puts the lead before the text the label already holds, so it relies on a freshly loaded
        // window; done twice on one window it would read "Now you Now you".
        set_text(8, "Now you " + text_of(8));
        set_text(9, "Now you " + text_of(9));
        set_text(TESKHELP_DEFINE, std::string("Now you ") + kDefine[m]);
    }
    // Any nonzero flag counts as 1, which keeps the index inside the two-row table.
    set_text(TESKHELP_COMMENTS, kComments[bCommentsRequired ? 1 : 0]);
    set_text(TESKHELP_DETECT, kDetect[m]);
    set_text(TESKHELP_EDIT, kEdit[m]);
    set_text(TESKHELP_STANDARDS, kStandards[m]);
    set_text(TESKHELP_FILTER, kFilter[m]);
    // Comes last, so the label shown already holds the text for this mode.
    teskhelp_step(iNextOp);
}

void teskhelp_step(int op) {
    // A dead window is forgotten here, so later steps stop at the null test until the panel is
    // activated again.
    if (!s_panel.window || !ndvgm_window_is_alive(s_panel.window)) {
        s_panel.window = nullptr;
        return;
    }
    const int shown = teskhelp_child(op);
    SLOG("teskhelp_step", SLOG_DETAIL4, "op %d: label %d", op, shown);
    // The label to be shown is skipped, so a step that repeats the same op does not hide it and
    // show it again.
    for (int c = 0; c < TESKHELP_CHILDREN; c++)
        if (c != shown) ndvgm_hide(label(c));
    // The window stays open without a text, and is not moved.
    if (shown < 0) return;
    ndvgm_show(label(shown));
    keep_in_view(label(shown));
}

void teskhelp_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET teskhelp_get_win() {
    // The query also drops a dead window, so the caller gets null rather than a stale handle.
    if (s_panel.window && !ndvgm_window_is_alive(s_panel.window)) s_panel.window = nullptr;
    return s_panel.window;
}

// Only the pointer is dropped: the window keeps showing its last label, and further steps no
// longer reach it.
void teskhelp_forget() {
    SLOG("teskhelp_forget", SLOG_DETAIL4, "window %p", (void*)s_panel.window);
    s_panel.window = nullptr;
}
