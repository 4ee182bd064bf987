// tesk_step.cpp - the Tesk step engine: what a batch run prescribes to the
// commands it runs. The engine's stepping (tesk_dispatch, tesk_cancel) is
// still a stand-in (pending.cpp); a run cannot start yet. GUI thread only.

#include "mainwin/ui/tesk_step.h"

#include "core/sl_code.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_mode.h"

int s_iElisaDots = 0;
int s_bDASTeskSpecialDone = 0;

int tesk_color() {
    if (S_tesk_mode == TESK_MODE_NONE || !S_tesk_ptr) return 0;
    int channel = 0;
    switch (S_tesk_ptr->color_choice) {
    case 1:
    case 2:
    case 3:
        channel = S_tesk_ptr->color_choice;
        break;
    case 0:
        channel = 4;
        break;
    default:
        break;
    }
    SLOG("tesk_color", SLOG_DETAIL4, "color_choice %d: channel %d", S_tesk_ptr->color_choice,
         channel);
    return channel;
}
