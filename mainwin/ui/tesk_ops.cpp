// tesk_ops.cpp - the Tesk op lists: which op obtains a plan's images, the
// judgement whether the colony plan of an unattended run ("-tesk") can go
// without anybody at the screen, and the builders that turn a plan into
// the flat op list the step engine (tesk_step.cpp) and the unattended run
// walk. The list has 20 slots; no builder makes more than 12 ops, and the
// append helper refuses a 21st rather than write past the array. GUI
// thread only.

#include "mainwin/ui/tesk_ops.h"

#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "spots/zo_nsf.h"

#include <algorithm>
#include <cstring>

int32_t S_tesk_mode = TESK_MODE_NONE;
int32_t S_ops[TESK_MAX_OPS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t S_op_args[TESK_MAX_OPS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t S_max_op = 0;
int32_t S_curr_op = 0;

// the plan is the strip report's (the composite opened and reported), not
// the strip run's: set by tesk_load_dasreport, cleared by every other load
static bool s_bDasReportPlan = false;

namespace {

// add_op: appends op with its argument; refused (traced) when the list is
// full, so a builder can never write past the slots.
// start_at_first_image: the plan's run begins with image 1, named after
// the root name when the plan has one.
void start_at_first_image(TESK_PLAN* p) {
    p->iCurrImage = 1;
    p->root_name[sizeof p->root_name - 1] = 0;
    p->bUsingRoot = p->root_name[0] != 0;
    if (p->bUsingRoot) tesk_image_name(p->root_name, 1, p->curr_name, sizeof p->curr_name);
}

void add_op(int op, int arg) {
    if (S_max_op >= TESK_MAX_OPS) {
        SLOG("tesk_load_ops", SLOG_ERROR, "op list full, %s dropped", tesk_op_name(op));
        return;
    }
    S_ops[S_max_op] = op;
    S_op_args[S_max_op] = arg;
    S_max_op++;
}

// The four builders; each appends to the cleared list.
void build_strips(TESK_PLAN* p) {
    add_op(TESK_OP_RAZERIR, -1);
    add_op(TESK_OP_DEFINE, -1);
    add_op(TESK_OP_REPORT, 1);
    p->iCurrImage = 0;
    p->iNumImages = (uint32_t)zo_razerir_numimages();
    p->ucDataSave = 0;
    p->How_obtain = 8;
    p->color_choice = 0;
    p->bExitWhenDone = 0;
}

// the optional tail every plan-driven list shares: Edit, Filter, Edit
// Filt, Report
void add_tail(const TESK_PLAN* p) {
    if (p->EditObjs) add_op(TESK_OP_EDIT, -1);
    if (p->Filter) {
        add_op(TESK_OP_FILTER, p->Filter);
        if (p->bEditFiltered) add_op(TESK_OP_EDIT_FILT, -1);
    }
    if (p->Report_type) add_op(TESK_OP_REPORT, p->Report_type);
}

void build_nsf(TESK_PLAN* p) {
    p->iCurrImage = 0;
    p->iNumImages = (uint32_t)zo_nsf_num_images();
    p->ucDataSave = 0;
    p->How_obtain = 9;
    p->color_choice = 2;
    p->bExitWhenDone = 0;
    p->bUsingRoot = 0;
    p->bDefineAuto = 1;
    add_op(TESK_OP_NSF_FOLDER, -1);
    add_op(TESK_OP_COMBINE, 1);
    add_op(TESK_OP_DEFINE, 1);
    add_op(TESK_OP_DETECT, p->Detect);
    add_tail(p);
}

void build_colony(TESK_PLAN* p) {
    start_at_first_image(p);
    int first = tesk_obtain_op(p->How_obtain);
    if (first < 0) first = TESK_OP_ALREADY; // a damaged stored value asks for nothing new
    add_op(first, first == TESK_OP_JPEG || first == TESK_OP_BITMAP ? p->color_choice : -1);
    if (p->Combine) add_op(TESK_OP_COMBINE, p->Combine);
    if (p->Rotate) add_op(TESK_OP_ROTATE, p->Rotate);
    if (p->Flip) add_op(TESK_OP_FLIP, p->Flip);
    if (p->Invert) add_op(TESK_OP_INVERT, -1);
    if (p->Comments) add_op(TESK_OP_COMMENTS, p->Comments);
    add_op(TESK_OP_DEFINE, p->bDefineAuto ? 0 : 1);
    add_op(TESK_OP_DETECT, p->Detect);
    add_tail(p);
}

void build_other(TESK_PLAN* p, int uiWhich) {
    add_op(TESK_OP_ALREADY, -1);
    add_op(TESK_OP_DEFINE, -1);
    if (uiWhich != 12) {
        p->Detect = 2; // stored with the plan: the Detect step shows its help
        add_op(TESK_OP_DETECT, -1);
    }
    add_op(TESK_OP_EDIT, -1);
    if (uiWhich == 13)
        add_op(TESK_OP_FILTER, 2);
    else
        add_op(TESK_OP_STANDARDS, -1);
    add_op(TESK_OP_REPORT, 1);
}

} // namespace

const char* tesk_op_name(int op) {
    static const char* const kNames[] = {
        "Already",   "Open",     "Tvx CCD", "Twain",       "Calscan",   "TIFF",   "JPEG",
        "Fuji",      "Unused 1", "Combine", "Print Image", "Rotate",    "Flip",   "Invert",
        "Comments",  "Define",   "Detect",  "Edit",        "Standards", "Filter", "Report",
        "Edit Filt", "Bitmap",   "RazeRir", "NSF Folder"};
    if (op < 0 || op >= (int)(sizeof kNames / sizeof kNames[0])) return "Unknown";
    return kNames[op];
}

const char* tesk_image_op_recorded(const char* path, int op, int arg) {
    // the flag the op adds to the header; Combine 1..4 as the step engine
    // sends them: 2x2 and 4x4 averaged, 2x2 and 4x4 summed
    static const int32_t kCombined[] = {IMG_AVERAGED_2X2, IMG_AVERAGED_4X4, IMG_SUMMED_2X2,
                                        IMG_SUMMED_4X4};
    int32_t flag = 0;
    if (op == TESK_OP_INVERT)
        flag = IMG_INVERTED;
    else if (op == TESK_OP_COMBINE && arg >= 1 && arg <= 4)
        flag = kCombined[arg - 1];
    if (!flag || !path || !path[0]) return nullptr;
    // the header on disk, which the operation itself adds its flag to: the
    // record of an open image whose ".tvi" could not be read is another's
    ANALYSIS_ITEM** list = nullptr;
    const int n = io_read_inf(path, &list);
    int32_t flags = 0;
    bool header = false;
    for (int i = 0; i < n; i++) {
        if (list[i] && list[i]->analysis_type == AT_IMG_INFO && list[i]->analysis_ptr) {
            flags = ((const IMG_INFO*)list[i]->analysis_ptr)->flags;
            header = true;
        }
    }
    if (n > 0) io_free_item_list(list, n);
    const char* label = header && (flags & flag) ? io_img_flag_label(flag) : nullptr;
    SLOG("tesk_image_op_recorded", SLOG_DETAIL4, "%s (%d) on <%s>: flags 0x%x%s, %s",
         tesk_op_name(op), arg, path, (unsigned)flags, header ? "" : " (no header)",
         label ? label : "not done yet");
    return label;
}

void tesk_clear_ops() {
    for (int i = 0; i < TESK_MAX_OPS; i++)
        S_ops[i] = S_op_args[i] = -1;
    S_curr_op = S_max_op = 0;
}

void LoadTeskStructs(int uiWhich) {
    // the menu ids 10-13 name the plans 1-D, 2-D, blot, colony in the record's order
    int i = uiWhich == 10 ? 0 : uiWhich == 11 ? 1 : uiWhich == 12 ? 2 : 3;
    ZO_INFO* info = zo_get_info_ptr();
    S_tesk_ptr = &info->tesk_plans[i];
    S_filt_ptr = &info->filt_prefs[i];
    SLOG("LoadTeskStructs", SLOG_DETAIL4, "uiWhich %d: plan %d", uiWhich, i);
}

char* tesk_image_name(const char* root, unsigned n, char* out, size_t size) {
    if (!out || !size) return out;
    ndcore_sprintf(out, size, n <= 9 ? "%s0%u" : "%s%u", root ? root : "", n);
    return out;
}

int tesk_load_ops(int uiWhich) {
    SLOG("tesk_load_ops", SLOG_ENTRY, "uiWhich %d", uiWhich);
    tesk_control(0);
    tesk_clear_ops();
    s_bDasReportPlan = false;
    int colony = g_SingleMode == SM_COLONY;
    if (colony) LoadTeskStructs(uiWhich);
    TESK_PLAN* p = S_tesk_ptr;
    if (!p) {
        SLOG("tesk_load_ops", SLOG_EXIT, "no plan, 0 ops");
        return 0;
    }
    const char* builder;
    if (g_bElisa && g_SingleMode == SM_BLOT) {
        build_strips(p);
        builder = "strips";
    } else if (g_bNSF && g_SingleMode == SM_2D) {
        build_nsf(p);
        builder = "NSF";
    } else if (colony) {
        build_colony(p);
        builder = "colony";
    } else {
        build_other(p, uiWhich);
        builder = "other";
    }
    int count = S_max_op;
    S_curr_op = 0;
    for (int i = 0; i < count; i++)
        SLOG("tesk_load_ops", SLOG_DETAIL4, "op %d: %s (%d)", i, tesk_op_name(S_ops[i]),
             S_op_args[i]);
    SLOG("tesk_load_ops", SLOG_EXIT, "%s: %d ops", builder, count);
    return count;
}

int tesk_load_dasreport(const char* path) {
    SLOG("tesk_load_dasreport", SLOG_ENTRY, "path <%s>", path ? path : "");
    tesk_control(0);
    tesk_clear_ops();
    if (!S_tesk_ptr) LoadTeskStructs(12);
    TESK_PLAN* p = S_tesk_ptr;
    // a path that cannot be held whole would open another image
    if (!path || std::strlen(path) >= std::min(sizeof p->curr_name, sizeof g_cAutoImage)) {
        SLOG("tesk_load_dasreport", SLOG_EXIT, "path does not fit, 0");
        return 0;
    }
    add_op(TESK_OP_OPEN, -1);
    add_op(TESK_OP_REPORT, 1);
    s_bDasReportPlan = true;
    ndcore_strlcpy(g_cAutoImage, path, sizeof g_cAutoImage);
    ndcore_strlcpy(p->curr_name, path, sizeof p->curr_name);
    p->iCurrImage = 0;
    p->iNumImages = 1;
    p->ucDataSave = 0;
    p->How_obtain = 8;
    p->color_choice = 0;
    p->bExitWhenDone = 0;
    S_max_op = 2;
    S_curr_op = 0;
    SLOG("tesk_load_dasreport", SLOG_EXIT, "2");
    return 2;
}

bool tesk_plan_is_dasreport() {
    return s_bDasReportPlan;
}

bool tesk_brings_own_images() {
    return S_tesk_mode != TESK_MODE_NONE && S_max_op > 0 &&
           (S_ops[0] == TESK_OP_RAZERIR || S_ops[0] == TESK_OP_NSF_FOLDER);
}

int tesk_restart(const char* caller, int index) {
    SLOG("tesk_restart", SLOG_ENTRY, "caller <%s>, index %d", caller ? caller : "", index);
    tesk_load_ops(12);
    S_tesk_mode = TESK_MODE_1D; // only the help panel reads the kind, and strips open none
    if (S_tesk_ptr) S_tesk_ptr->iCurrImage = (uint32_t)index;
    SLOG("tesk_restart", SLOG_EXIT, "1");
    return 1;
}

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
    start_at_first_image(p);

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
