// zo_elisa_spots.cpp - preparing a strip image and finding its candidate
// dots, then gathering and filtering them (see zo_elisa_spots.h).
//
// A strip image is native, 25 white rows above the strip and 40 below; the
// header's original height and width are the strip's own. Its pixels grow
// with darkness; the dark background beyond the strip's right end reads
// above 219. The image's width is narrowed to the strip's right edge for
// the finders, and that header is saved with the image; so each analysis
// first takes the width back from the native file and makes the line
// cache anew, or a second Define, or a reopened strip, would find a cache
// that refuses the strip's own file.

#include "assays/ui/zo_elisa_spots.h"

#include "assays/das_dot.h"
#include "assays/info/zo_elisa_grid.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cand.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "imagefiles/io_tvx.h"
#include "mainwin/ui/zo_image.h"
#include "spots/td_find.h"
#include "spots/td_img.h"
#include "spots/tq_win.h"
#include "spots/ui/zo_spot_find.h"

#include <cstdio>
#include <cstring>

namespace {

enum {
    LABEL_LENGTH = 60,
    LABEL_COLOR = 3, // blue
    LAYOUT_LABEL_X = 10,
    PATIENT_LABEL_X = 350, // the patient's place after a short assay label
    LABEL_MARGIN = 10,     // image pixels kept free at the image's right edge
    LABEL_Y = 5,
    NAME_SIZE = 128,
    REGION_X = 100,
    REGION_MIN_SIZE = 12,
    REGION_SETTING = 8,
};
constexpr double REGION_MIN_AREA = 30.0;
constexpr SPOT_FIND_SETTINGS STRIP_FIND = {30, 8, 12, 12, 0, 1};

// labels: the image's annotations replaced by the assay's and the
// patient's labels. Their font keeps its size on the screen, so the
// patient's follows the assay's by its measured width at the image's
// present display, and both are cut where the image ends.
void labels(ZO_INFO* info) {
    char layout[NAME_SIZE] = "", patient[NAME_SIZE] = "";
    zo_elisa_layout_data(layout, sizeof layout, patient, sizeof patient);
    char word[UI_LANG_TEXT_SIZE];
    char layout_label[2 * NAME_SIZE + UI_LANG_TEXT_SIZE] = "";
    char patient_label[sizeof layout_label] = "";
    if (layout[0])
        std::snprintf(layout_label, sizeof layout_label, "%s: %s",
                      ui_lang_string(UI_LANG_ASSAY, "Assay", word, sizeof word), layout);
    if (patient[0])
        std::snprintf(patient_label, sizeof patient_label, "%s: %s",
                      ui_lang_string(UI_LANG_PATIENT, "Patient", word, sizeof word), patient);
    IH_IMAGE* image = info->img_ptr;
    if (!image) {
        SLOG("zo_elisa_spots", SLOG_WARNING, "TROUBLE: no display record, no labels");
        return;
    }
    while (image->cm_obj_list_head && image->cm_obj_list_head->next)
        ui_illus_pub_obj_delete(image, image->cm_obj_list_head->next);
    if (!layout_label[0])
        SLOG("zo_elisa_spots", SLOG_WARNING, "TROUBLE: layout_label string empty");
    if (!patient_label[0])
        SLOG("zo_elisa_spots", SLOG_WARNING, "TROUBLE: patient_label string empty");
    const int32_t reduction = image->new_zoom < -1 ? -image->new_zoom : 1;
    const int32_t right = image->file_width > 0 ? image->file_width : info->img_info->width;
    const char* const texts[] = {layout_label, patient_label};
    const int32_t places[] = {LAYOUT_LABEL_X, PATIENT_LABEL_X};
    ui_illus_das_label_row(image, texts, places, 2, LABEL_LENGTH, LAYOUT_LABEL_X, LABEL_Y,
                           right - LABEL_MARGIN, reduction, LABEL_COLOR);
}

// fresh_cache: the image's width back from its native file and the line
// cache made anew over it. 1; 0 when the cache cannot be made.
int fresh_cache(ZO_INFO* info) {
    int bits = 0;
    IO_SIZE size{};
    if (info->img_path[0] && io_query_image(info->img_path, &bits, &size))
        info->img_info->width = size.width;
    if (info->img_cache) {
        // the windows give their lines back while the cache is alive
        das_release(info->img_cache);
        tq_release_windows(info->img_cache);
        tdi_destroy(&info->img_cache);
    }
    return tdi_init(&info->img_cache, info->img_path, info->img_info) == TDI_OK;
}

// strip_region: the spot region over the strip, right of x 100 and below
// the top pad.
void strip_region(ZO_INFO* info) {
    SPOT_REGION* r = info->spot_region_hdr;
    r->name[0] = 0;
    r->region_number = 1;
    r->x_loc = REGION_X;
    r->y_loc = DAS_TOP_PAD;
    r->width = info->img_info->width - (REGION_X + 1);
    r->height = info->img_info->original_height;
    r->min_spot_size = REGION_MIN_SIZE;
    r->filter_width = r->min_width = REGION_SETTING;
    r->min_area = REGION_MIN_AREA;
    r->next_spot_num = 1;
    r->filter_count = r->filter_exclude = r->num_inactive = 0;
    info->spot_region_done = info->find_spots_done = 1;
}

} // namespace

int zo_elisa_spots_prepare(const char* tag, ZO_INFO* info, SPOT_FIND_SETTINGS* settings,
                           int* search) {
    SLOG("zo_elisa_spots", SLOG_ENTRY, "<%s>", tag ? tag : "");
    s_iRackType = zo_elisa_racktype();
    if (search) *search = 0;
    if (!info || !info->spot_region_hdr || !info->img_info) {
        SLOG("zo_elisa_spots", SLOG_EXIT,
             "TROUBLE, pInfo 0p%p, region 0p%p, img_info 0p%p, return -1", (void*)info,
             info ? (void*)info->spot_region_hdr : nullptr, info ? (void*)info->img_info : nullptr);
        return -1;
    }
    labels(info);
    s_iImgHgt = info->img_info->original_height;
    zo_elisa_dasspot_reset();
    if (!fresh_cache(info)) {
        SLOG("zo_elisa_spots", SLOG_EXIT, "BIG TROUBLE: no line cache for <%s>, -1",
             info->img_path);
        return -1;
    }
    const int right = tdi_das_rightedge(info->img_info, info->img_cache);
    if (right < info->img_info->original_width / 2) {
        SLOG("zo_elisa_spots", SLOG_EXIT, "BIG TROUBLE: black strip, -1");
        return -1;
    }
    if (s_iRackType != ELISA_IMC) info->img_info->width = right;
    strip_region(info);
    if (settings) {
        *settings = STRIP_FIND;
        settings->rack_type = s_iRackType;
    }
    if (search) *search = s_iRackType != ELISA_UNKNOWN;
    return 0;
}

int zo_elisa_spots_finish(ZO_INFO* info, int find_result) {
    SLOG("zo_elisa_spots", SLOG_DETAIL4, "iFindRet %d", find_result);
    das_init(info->img_info, info->img_cache, info->img_info->height);
    const int found = find_result == -1 ? -1 : info->spot_region_hdr->num_spots;
    SLOG("zo_elisa_spots", SLOG_EXIT, "%d", found);
    return found;
}

int zo_elisa_spots(const char* tag, ZO_INFO* info) {
    SPOT_FIND_SETTINGS settings{};
    int search = 0;
    if (zo_elisa_spots_prepare(tag, info, &settings, &search) < 0) return -1;
    const int result = search ? zo_spot_find(info, &settings) : 0;
    return zo_elisa_spots_finish(info, result);
}

void zo_elisa_filter(ZO_INFO* info) {
    SLOG("zo_elisa_filter", SLOG_ENTRY, "info %p, rack %d", (void*)info, s_iRackType);
    zo_elisa_fill_table(info ? info->spot_bin : nullptr);
    if (s_iRackType == ELISA_IMC) {
        SLOG("zo_elisa_filter", SLOG_EXIT, "done with IMMCO spots");
        return;
    }
    zo_elisa_prepare_candidates();
    const int merged = zo_elisa_combine(info);
    s_iNumElisaSpots -= merged;
    SLOG("zo_elisa_filter", SLOG_DETAIL4, "%d removed via combined, s_iNumElisaSpots %d", merged,
         s_iNumElisaSpots);
    slog_elisa_spots("after combine");
    zo_elisa_test_candidates();
    slog_elisa_spots("after all filters");
    zo_inval_img("elisa filter");
    SLOG("zo_elisa_filter", SLOG_EXIT, "%d candidates", s_iNumElisaSpots);
}
