// zo_spot_std.cpp - assigning the 2-D spot standards, undoing and ending
// the assignment (see zo_spot_std.h).
//
// A marker belongs to a spot by position: its x and y rounded are the
// spot's centre. Markers of the 2-D lists have no lane, so merging appends
// them. Done keeps the order the values depend on: the final lists take
// the working markers before the spots are flagged, the networks are built
// only from spots lying exactly on markers, and only then is every spot's
// value computed; a standard spot keeps the value it was given. GUI thread
// only.

#include "spots/ui/zo_spot_std.h"

#include "calibration/std_list.h"
#include "calibration/std_set.h"
#include "calibration/std_sort.h"
#include "calibration/std_tint.h"
#include "calibration/ui/std_vals.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_image.h"
#include "spots/info/zo_spot.h"
#include "spots/sp_bin.h"
#include "spots/sp_stdundo.h"
#include "spots/sp_stdval.h"

#include <cmath>
#include <vector>

namespace {

constexpr int MSG_BAD_VALUE = 55; // a value typed is not a number

bool skipped(double v) {
    return v == STD_VAL_EMPTY;
}

int32_t rounded(double v) {
    return (int32_t)std::floor(v + 0.5);
}

// marker_at: the first marker of list whose position rounds to (x, y).
const MARKER* marker_at(const STDLIST* list, int32_t x, int32_t y) {
    if (!list) return nullptr;
    for (int i = 0; i < list->num_points; i++)
        if (rounded(list->markers[i].x) == x && rounded(list->markers[i].y) == y)
            return &list->markers[i];
    return nullptr;
}

// pair_exists: a marker of mw has exactly the molecular weight and the pi
// marker at its position exactly the isoelectric point.
bool pair_exists(const STDLIST* mw, const STDLIST* pi, double mw_value, double pi_value) {
    if (!mw || !pi) return false;
    for (int i = 0; i < mw->num_points; i++) {
        const MARKER& m = mw->markers[i];
        if (m.value != mw_value) continue;
        const MARKER* p = marker_at(pi, rounded(m.x), rounded(m.y));
        if (p && p->value == pi_value) return true;
    }
    return false;
}

// add_marker: an active marker of value at the spot's centre; 1 when added.
int add_marker(STDLIST* list, const SPOT* spot, double value) {
    MARKER m{};
    m.x = spot->x;
    m.y = spot->y;
    m.ix = spot->x;
    m.iy = spot->y;
    m.value = value;
    m.flags = MARKER_ACTIVE;
    return std_set_marker(list, &m);
}

// WORK: one of the two kinds of standard, with the record's fields that
// hold it.
struct WORK {
    STDLIST* ZO_INFO::*final_list;
    STDLIST* ZO_INFO::*working;
    int32_t ZO_INFO::*int_method;
    int32_t ZO_INFO::*extrap_method;
    int32_t ZO_INFO::*precision;
    uint32_t standard_bit;
    double SPOT::*value;
    const char* name;
};

const WORK kWork[2] = {
    {&ZO_INFO::mw, &ZO_INFO::assign_mw, &ZO_INFO::mw_int_method, &ZO_INFO::mw_extrap_method,
     &ZO_INFO::mw_precision, SPOT_KEEP_VALUE, &SPOT::value, "molecular weight"},
    {&ZO_INFO::pi, &ZO_INFO::assign_pi, &ZO_INFO::pi_int_method, &ZO_INFO::pi_extrap_method,
     &ZO_INFO::pi_precision, SPOT_KEEP_VALUE2, &SPOT::value2, "isoelectric point"},
};

// merge: the working markers of one kind into the final list (made when
// missing), their spots flagged with their values; the working list
// dropped.
void merge(ZO_INFO* info, const WORK& w) {
    STDLIST*& final_list = info->*w.final_list;
    if (!final_list) {
        final_list = std_new_list();
        if (final_list) {
            final_list->extrap_method = info->*w.extrap_method;
            final_list->precision = info->*w.precision;
            final_list->name[0] = 0;
        }
    }
    if (final_list) final_list->int_method = info->*w.int_method;
    STDLIST*& working = info->*w.working;
    if (working && final_list) {
        for (int i = 0; i < working->num_points; i++) {
            MARKER m = working->markers[i];
            m.flags &= ~MARKER_SELECTED;
            if (!std_set_marker(final_list, &m)) {
                SLOG("zo_spot_std_done", SLOG_ERROR, "%s marker at (%g, %g) not merged", w.name,
                     m.x, m.y);
                continue;
            }
            SPOT* s = nullptr;
            if (spb_find_spot(info->spot_bin, &s, (int)m.x, (int)m.y, nullptr) == SPB_DONE && s) {
                s->*w.value = m.value;
                s->flags |= w.standard_bit;
            } else {
                SLOG("zo_spot_std_done", SLOG_WARNING,
                     "%s %g at (%g, %g): its spot is gone; merged, no spot marked", w.name, m.value,
                     m.x, m.y);
            }
        }
    }
    std_release_list(&working);
}

} // namespace

void zo_spot_std_assign(ND_WIDGET window, ZO_INFO* info, SPOT* spot) {
    SLOG("zo_spot_std_assign", SLOG_ENTRY, "spot %p", (void*)spot);
    if (!info || !spot) return;
    for (const WORK& w : kWork)
        if (!(info->*w.working)) info->*w.working = std_new_list();
    double mw = STD_VAL_CANCELLED, pi = STD_VAL_CANCELLED;
    zo_std_vals_prompt(window, &mw, &pi);
    if ((mw == STD_VAL_CANCELLED && pi == STD_VAL_CANCELLED) || (skipped(mw) && skipped(pi))) {
        SLOG("zo_spot_std_assign", SLOG_EXIT, "nothing given");
        return;
    }
    if (mw == STD_VAL_NOT_NUMBER || pi == STD_VAL_NOT_NUMBER) {
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(MSG_BAD_VALUE));
        SLOG("zo_spot_std_assign", SLOG_EXIT, "not a number");
        return;
    }
    if (!skipped(mw) && !skipped(pi) &&
        (pair_exists(info->mw, info->pi, mw, pi) ||
         pair_exists(info->assign_mw, info->assign_pi, mw, pi))) {
        mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_SAME_STANDARD), pi, mw);
        info->img_edited = 1;
        SLOG("zo_spot_std_assign", SLOG_EXIT, "pI %g, MW %g assigned already", pi, mw);
        return;
    }
    SP_UNDO entry{SP_UNDO_NOTHING, spot->x, spot->y};
    const double values[2] = {mw, pi};
    const int kinds[2] = {SP_UNDO_MW, SP_UNDO_PI};
    const int taken[2] = {ZO_MSG_MW_ASSIGNED, ZO_MSG_PI_ASSIGNED};
    for (int k = 0; k < 2; k++) {
        const WORK& w = kWork[k];
        STDLIST* working = info->*w.working;
        const bool there = marker_at(working, spot->x, spot->y) ||
                           marker_at(info->*w.final_list, spot->x, spot->y);
        if (skipped(values[k])) continue;
        if (there) {
            mh_alert(MH_ALERT_INFO, "%s", zo_msg(taken[k]));
            continue;
        }
        if (working && add_marker(working, spot, values[k])) entry.kind |= kinds[k];
    }
    sp_undo_push(entry);
    info->img_edited = 1;
    SLOG("zo_spot_std_assign", SLOG_EXIT, "MW %g, pI %g at (%d, %d), undo kind %d", mw, pi, spot->x,
         spot->y, entry.kind);
}

int zo_spot_std_undo(ZO_INFO* info) {
    SLOG("zo_spot_std_undo", SLOG_ENTRY, "%d entries", sp_undo_count());
    SP_UNDO top;
    if (!info || !sp_undo_top(&top)) return 0;
    const bool mw = top.kind & SP_UNDO_MW, pi = top.kind & SP_UNDO_PI;
    auto usable = [](const STDLIST* l) { return l && l->num_points > 0; };
    if ((mw && !usable(info->assign_mw)) || (pi && !usable(info->assign_pi))) {
        SLOG("zo_spot_std_undo", SLOG_EXIT, "kind %d: its working list is gone or empty, 0",
             top.kind);
        return 0;
    }
    if (mw) std_del_marker_xy(info->assign_mw, top.x, top.y);
    if (pi) std_del_marker_xy(info->assign_pi, top.x, top.y);
    sp_undo_pop();
    zo_inval_img("zo_spot_std_undo");
    SLOG("zo_spot_std_undo", SLOG_EXIT, "kind %d at (%d, %d), 1", top.kind, top.x, top.y);
    return 1;
}

void zo_spot_std_cancel(ZO_INFO* info) {
    SLOG("zo_spot_std_cancel", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    std_release_list(&info->assign_mw);
    std_release_list(&info->assign_pi);
    zo_inval_img("zo_spot_std_cancel");
}

void zo_spot_std_done(ZO_INFO* info) {
    SLOG("zo_spot_std_done", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    zo_busy();
    for (const WORK& w : kWork)
        merge(info, w);
    const int n_mw = info->mw ? info->mw->num_points : 0;
    const int n_pi = info->pi ? info->pi->num_points : 0;
    if (n_mw < 3 && n_pi < 3) {
        zo_unbusy();
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_FEW_SPOT_STANDARDS));
        zo_inval_img("zo_spot_std_done");
        SLOG("zo_spot_std_done", SLOG_EXIT, "%d and %d standards: no values", n_mw, n_pi);
        return;
    }
    zo_spot_std_networks(info);
    zo_busy();
    zo_status_text("%s", zo_msg(ZO_MSG_BUILDING_NETWORKS));
    std_slgstd(info->mw);
    std_slgstd(info->pi);
    zo_status_text("%s", zo_msg(ZO_MSG_COMPUTING_SPOT_VALUES));
    std::vector<SPOT*> spots;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            spots.push_back(s);
    for (SPOT* s : spots)
        sp_std_spot_values(s, info->mw, info->mw_net, info->mw_net_size, info->pi, info->pi_net,
                           info->pi_net_size);
    zo_status_clear();
    info->img_edited = 1;
    zo_unbusy();
    zo_inval_img("zo_spot_std_done");
    SLOG("zo_spot_std_done", SLOG_EXIT, "%d spots, networks %d and %d", (int)spots.size(),
         info->mw_net_size, info->pi_net_size);
}
