// tesk_ops.cpp - the Tesk op lists: which op obtains a plan's images, and
// the judgement whether the colony plan of an unattended run ("-tesk") can
// go without anybody at the screen. GUI thread only.

#include "mainwin/ui/tesk_ops.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"

int32_t S_tesk_mode = TESK_MODE_NONE;

int tesk_obtain_op(int how_obtain) {
    static const int kFirstOp[] = {
        TESK_OP_ALREADY, TESK_OP_OPEN, TESK_OP_CAMERA, TESK_OP_TWAIN,   TESK_OP_CALSCAN,
        TESK_OP_TIFF,    TESK_OP_JPEG, TESK_OP_BITMAP, TESK_OP_RAZERIR, TESK_OP_NSF_FOLDER};
    if (how_obtain < 0 || how_obtain > 9) return -1;
    return kFirstOp[how_obtain];
}

int tesk_auto_ops(int uiWhich) {
    SLOG("tesk_auto_ops", SLOG_ENTRY, "uiWhich %d", uiWhich);
    TESK_PLAN* p = S_tesk_ptr;
    if (uiWhich != 13 || !p) {
        SLOG("tesk_auto_ops", SLOG_EXIT, "not the colony plan, 1");
        return 1;
    }
    p->iCurrImage = 1;
    p->root_name[sizeof p->root_name - 1] = 0;
    if (p->root_name[0]) {
        p->bUsingRoot = 1;
        ndcore_sprintf(p->curr_name, sizeof p->curr_name, "%s01", p->root_name);
    } else {
        p->bUsingRoot = 0;
    }

    // the first rule can clear the need for a user, every later one set it again
    int need = 1;
    int first = tesk_obtain_op(p->How_obtain);
    if ((first == TESK_OP_OPEN || first == TESK_OP_CAMERA) && (g_cAutoImage[0] || p->root_name[0]))
        need = 0;
    const char* why = need ? "images need the user" : "";
    if ((p->Rotate || p->Flip) && !p->bOverwrite) need = 1, why = "rotate or flip";
    if (p->Comments) need = 1, why = "comments";
    if (!p->bDefineAuto) need = 1, why = "manual define";
    if (p->Detect) need = 1, why = "detect";
    if (p->EditObjs) need = 1, why = "edit";
    if (p->Filter || p->bEditFiltered) need = 1, why = "filter";
    if (zo_get_info_ptr()->filt_prefs[3].count == 0) need = 1, why = "no colonies to report";
    SLOG("tesk_auto_ops", SLOG_EXIT, "%d %s", need, why);
    return need;
}
