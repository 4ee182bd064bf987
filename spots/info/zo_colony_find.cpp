// zo_colony_find.cpp - the colonies and embryos of one plate: found with
// the 2-D detector over the plate's box, kept inside its circle, given
// their backgrounds from the image's cell table and, on gridded plates,
// quantified with the doubtful ones dropped, and their area to pi R^2
// ratio; colonies added by hand; the destination-well transfer.
//
// A dropped colony stays in the index (under its old number, skipped by
// renumbering) but is marked filtered out the moment it is dropped, so no
// count, pick list or report takes it for a colony. A failed detection is
// a failure, never "no colonies": the plate is then not find-done.
//
// The embryo find reads its ini values on its first call of the run and
// keeps them (zo_fish_find_reset forgets them). Its candidates are found
// and judged in pixels, the unit of the embryo finder's own limits; once
// judged, every one is given its area in mm^2 at the image's pixel size
// and its area to pi R^2 ratio, as a colony has them from its find, and
// the list is marked as measured so when it is saved.

#include "spots/info/zo_colony_find.h"

#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "spots/fish.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "spots/td_find.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr int DESTWELL_FIRST = 1000; // plate names from here on are destination wells
constexpr int FILL_TO_WEAK = 10;     // a colony needs this many pixels per weak one

// The embryo find's values of the run, read on its first call.
struct FishRun {
    bool read = false;
    int spot_thresh = 1;
    int min_len = 0;
    int max_len = 0;
} s_fish;

// ini_value: the integer of an ini entry (its default when absent); *in_file
// (may be null) 1 when the writeable ini holds it.
int ini_value(int code, int* in_file = nullptr) {
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE];
    const int r = kx_get_inientry(code, &is_int, &value, text);
    if (in_file) *in_file = r == 1;
    return value;
}

// new_index: the colony index replaced by an empty one for the image. 1;
// 0 with the status line cleared when it cannot be made.
int new_index(ZO_INFO* info, const char* caller) {
    spb_bin_destroy(&info->colonies);
    if (spb_bin_create(&info->colonies, info->img_info->width, info->img_info->height) !=
        SPB_DONE) {
        info->colonies = nullptr;
        zo_status_clear();
        SLOG(caller, SLOG_ERROR, "bin_create fail");
        return 0;
    }
    return 1;
}

// set_count: the count of a find into the plate, its next number and the
// colonies' header (made when the record has none).
void set_count(ZO_INFO* info, SPOT_REGION* plate, int n) {
    plate->num_spots = n;
    plate->next_spot_num = n;
    if (!info->colony_hdr) info->colony_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
    if (info->colony_hdr) info->colony_hdr->nrec = n;
}

// failed: the end of a find that could not run: the plate not find-done
// and empty, the status line cleared, busy off.
int failed(ZO_INFO* info, SPOT_REGION* plate, const char* caller, const char* why) {
    plate->f &= ~COL_PLATE_FIND_DONE;
    set_count(info, plate, 0);
    zo_status_clear();
    zo_unbusy();
    SLOG(caller, SLOG_EXIT, "%s, -1", why);
    return COL_FIND_FAILED;
}

void store_settings(SPOT_REGION* plate, int min_size, int min_intensity, int filter_width,
                    int min_width) {
    plate->min_spot_size = min_size;
    plate->min_spot_inten = min_intensity;
    plate->filter_width = filter_width;
    plate->min_width = min_width;
    plate->num_sel_spots = 0;
}

// start: the common start of the two finds: busy, the cache, the status
// text, a new index. 1 when ready; 0 without a cache (nothing changed,
// busy off); -1 without an index (the plate's colonies are gone with the
// old index: it is no longer find-done).
int start(ZO_INFO* info, SPOT_REGION* plate, int msg, const char* caller) {
    zo_busy();
    if (!zo_image_cache(info)) {
        zo_unbusy();
        SLOG(caller, SLOG_EXIT, "tdi_init fails (%d), -1", TDI_READ_FAILED);
        return 0;
    }
    zo_status_text("%s", zo_msg(msg));
    if (!new_index(info, caller)) return failed(info, plate, caller, "no colony index");
    return 1;
}

bool doubtful(const SPOT* s) {
    return s->num_back >= 1 || s->num_pixels < FILL_TO_WEAK * s->num_faint;
}

// fill_ratios: every colony of the index its area to pi R^2 ratio, in the
// scale its area was measured in.
void fill_ratios(SPB_BIN* bin, double mmpp_x, double mmpp_y) {
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            zo_colony_fill_ratio(s, mmpp_x, mmpp_y);
}

} // namespace

int zo_colony_name_number(const char* name) {
    if (!name) return 0;
    const char* p = name;
    while (*p == ' ' || *p == '\t')
        p++;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (!std::isdigit((unsigned char)*p)) return 0;
    long long v = 0;
    for (; std::isdigit((unsigned char)*p); p++) {
        v = v * 10 + (*p - '0');
        if (v > (long long)INT_MAX + 1) return 0;
    }
    if (negative) v = -v;
    return v < INT_MIN || v > INT_MAX ? 0 : (int)v;
}

int zo_colony_find(ZO_INFO* info, SPOT_REGION* plate, int min_size, int min_intensity,
                   int filter_width, int min_width, int gridded, int unit_scale) {
    SLOG("zo_colony_find", SLOG_ENTRY, "plate %p, %d %d %d %d, gridded %d, unit %d", (void*)plate,
         min_size, min_intensity, filter_width, min_width, gridded, unit_scale);
    if (!info || !plate || !info->img_info) {
        SLOG("zo_colony_find", SLOG_EXIT, "no record, plate or image header, -1");
        return COL_FIND_FAILED;
    }
    if (start(info, plate, ZO_MSG_FINDING_COLONIES, "zo_colony_find") != 1) return COL_FIND_FAILED;
    double mmpp_x = 1.0, mmpp_y = 1.0;
    if (!unit_scale) tq_mm_per_pixel(info->img_info, &mmpp_x, &mmpp_y);
    store_settings(plate, min_size, min_intensity, filter_width, min_width);
    const int spot_thresh = ini_value(INI_COLONYTHRESH);
    TDF_BOX box{};
    tdf_region2box(plate, &box, info->img_info->width, info->img_info->height);
    const int found =
        tdf_find_colonies(info->img_info, info->img_cache, info->colonies, &box, mmpp_x, mmpp_y,
                          min_size, min_intensity, filter_width, min_width, spot_thresh, gridded);
    if (found < 0) return failed(info, plate, "zo_colony_find", "detection failed");
    tdf_eliminate_outside(info->colonies, plate);
    int n = tdf_renumber_colonies(info->colonies);
    plate->f |= COL_PLATE_FIND_DONE;
    set_count(info, plate, n);
    if (n < 1) {
        mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_COLONIES));
        zo_status_clear();
    } else {
        zo_colony_background(info);
        if (gridded) {
            zo_colony_quantify(info);
            n = tdf_renumber_colonies(info->colonies);
            set_count(info, plate, n);
        }
        // the third measure of a colony comes with its area, so that a
        // report or sort before any filtering reads it, not 0
        fill_ratios(info->colonies, mmpp_x, mmpp_y);
        zo_status_text(zo_msg(ZO_MSG_COLONIES_FOUND), n);
    }
    zo_unbusy();
    SLOG("zo_colony_find", SLOG_EXIT, "%d found, %d kept, 0", found, n);
    return 0;
}

void zo_fish_find_reset() {
    s_fish = FishRun{};
}

int zo_fish_find(ZO_INFO* info, int min_size, int min_intensity, int filter_width, int min_width,
                 SPOT_REGION* plate) {
    SLOG("zo_fish_find", SLOG_ENTRY, "plate %p, %d %d %d %d", (void*)plate, min_size, min_intensity,
         filter_width, min_width);
    if (!info || !plate || !info->img_info) {
        SLOG("zo_fish_find", SLOG_EXIT, "no record, plate or image header, -1");
        return COL_FIND_FAILED;
    }
    const int too_close = info->filt_prefs[3].too_close;
    if (start(info, plate, ZO_MSG_FINDING_EMBRYOS, "zo_fish_find") != 1) return COL_FIND_FAILED;
    store_settings(plate, min_size, min_intensity, filter_width, min_width);
    if (!s_fish.read) {
        s_fish.min_len = ini_value(INI_ZEBRAMINLENGTH);
        s_fish.max_len = ini_value(INI_ZEBRAMAXLENGTH);
        int in_file = 0;
        const int thresh = ini_value(INI_COLONYTHRESH, &in_file);
        s_fish.spot_thresh = in_file ? thresh : 1;
        s_fish.read = true;
    }
    const int background = tdi_fish_background(info->img_info, info->img_cache, plate->x_loc,
                                               plate->y_loc, plate->radius);
    TDF_BOX box{};
    tdf_region2box(plate, &box, info->img_info->width, info->img_info->height);
    const int found = tdf_find_fish(info->img_info, info->img_cache, info->colonies, &box, 1.0, 1.0,
                                    min_size, min_intensity, filter_width, min_width,
                                    s_fish.spot_thresh, s_fish.min_len, s_fish.max_len, background);
    if (found < 0) return failed(info, plate, "zo_fish_find", "detection failed");
    plate->num_spots = found;
    plate->num_sel_spots = 0;
    const int n = tdf_eliminate_outside(info->colonies, plate);
    plate->f |= COL_PLATE_FIND_DONE;
    plate->num_spots = n;
    int embryos = 0;
    if (n >= 1) {
        if (!fish_initfish(info->img_info, info->img_cache, plate->x_loc, plate->y_loc,
                           plate->radius, s_fish.min_len, s_fish.max_len, background,
                           zo_colony_name_number(plate->name), too_close)) {
            zo_embryo_areas_in_mm(info);
            zo_status_clear();
            zo_unbusy();
            SLOG("zo_fish_find", SLOG_EXIT, "cannot init fish quant routines, -1");
            return COL_FIND_FAILED;
        }
        embryos = fish_filter_fish(n, info->colonies, plate);
    }
    zo_embryo_areas_in_mm(info);
    set_count(info, plate, embryos);
    if (embryos < 1) {
        mh_alert(MH_ALERT_ERROR, "%s", zo_msg(ZO_MSG_NO_EMBRYOS));
        zo_status_clear();
    } else {
        zo_colony_background(info);
        zo_status_text(zo_msg(ZO_MSG_EMBRYOS_FOUND), embryos);
    }
    zo_unbusy();
    SLOG("zo_fish_find", SLOG_EXIT, "%d candidates, %d embryos, 0", n, embryos);
    return 0;
}

void zo_colony_quantify(ZO_INFO* info) {
    SLOG("zo_colony_quantify", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    zo_busy();
    int measured = 0, dropped = 0, failures = 0;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            if (!zo_image_cache(info)) break;
            s->flags = (s->flags & ~(uint32_t)SPOT_STATE_MASK) | 1u;
            const int ok =
                tq_quantify_spot(s, info->img_info, info->img_cache, info->img_int_info, 0);
            if (ok) {
                const TQ_RESULT* r = (const TQ_RESULT*)s->result;
                std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
                std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
            }
            tq_free_result(&s->result, info->img_info, info->img_cache);
            // the pixel counts of a failed quantification are not the
            // colony's: it is judged only on what was measured
            if (!ok) {
                failures++;
                continue;
            }
            measured++;
            if (doubtful(s)) {
                s->flags = (s->flags & ~FILT_ADD_DEL) | FILT_DELETED;
                s->flags2 |= FILT_FILTERED;
                dropped++;
            }
        }
    zo_unbusy();
    SLOG("zo_colony_quantify", SLOG_EXIT, "%d measured, %d dropped, %d failed", measured, dropped,
         failures);
}

void zo_colony_background(ZO_INFO* info) {
    SLOG("zo_colony_background", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    zo_busy();
    if (!info->img_background) {
        BKGD_TABLE* table = nullptr;
        if (zo_image_cache(info)) {
            zo_status_text("%s", zo_msg(ZO_MSG_FINDING_BACKGROUND));
            if (tdb_make_background(&table, info->img_info, info->img_cache) != TDB_OK)
                table = nullptr;
        }
        if (!table) {
            zo_status_clear();
            zo_unbusy();
            SLOG("zo_colony_background", SLOG_EXIT, "no table, nothing changed");
            return;
        }
        info->img_background = table;
        info->img_edited = 1;
    }
    tdb_bin_background(info->img_background, info->colonies);
    zo_status_clear();
    zo_unbusy();
    SLOG("zo_colony_background", SLOG_EXIT, "done");
}

int zo_destwell_init(const char* name) {
    const int number = zo_colony_name_number(name);
    if (number < DESTWELL_FIRST) {
        SLOG("zo_destwell_init", SLOG_EXIT, "'%s': %d, no wells, 0", name ? name : "", number);
        return 0;
    }
    fish_clean_destwells();
    SLOG("zo_destwell_init", SLOG_EXIT, "'%s': wells, 1", name);
    return 1;
}

int zo_destwell_fini(ZO_INFO* info) {
    SLOG("zo_destwell_fini", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->img_info || !new_index(info, "zo_destwell_fini")) {
        if (info) zo_status_clear();
        zo_unbusy();
        SLOG("zo_destwell_fini", SLOG_EXIT, "no index, -1");
        return COL_FIND_FAILED;
    }
    int32_t x[FISH_MAX_DESTWELL] = {}, y[FISH_MAX_DESTWELL] = {};
    int n = fish_fish_destwells(x, y);
    if (n > FISH_MAX_DESTWELL || n < 0) {
        SLOG("zo_destwell_fini", SLOG_WARNING, "%d embryos, %d taken", n,
             n < 0 ? 0 : (int)FISH_MAX_DESTWELL);
        n = n < 0 ? 0 : FISH_MAX_DESTWELL;
    }
    for (int i = 0; i < n; i++) {
        SPOT* colony = zo_colony_create(nullptr, x[i], y[i], info);
        if (colony && spb_add_spot(info->colonies, colony) != SPB_DONE) sp_free_spot(colony);
    }
    SLOG("zo_destwell_fini", SLOG_EXIT, "%d", n);
    return n;
}

void zo_colony_sample_signal(ZO_INFO* info, int x, int y, SPOT* colony) {
    if (!colony) return;
    colony->sig_dv = 0;
    if (!info || !info->img_info || x < 0 || y < 0 || x >= info->img_info->width ||
        y >= info->img_info->height || !zo_image_cache(info)) {
        SLOG("zo_colony_sample_signal", SLOG_EXIT, "(%d, %d) not in the image, 0", x, y);
        return;
    }
    const unsigned char* p = tdi_get_line(info->img_cache, y, x);
    if (!p) return;
    colony->sig_dv = info->img_info->bytes == 2 ? (int)p[0] | (int)p[1] << 8 : (int)p[0];
    tdi_release_line(info->img_cache, y);
}

SPOT* zo_colony_create(SPOT_REGION* plate, int x, int y, ZO_INFO* info) {
    SLOG("zo_colony_create", SLOG_ENTRY, "plate %p at %d, %d", (void*)plate, x, y);
    if (plate) plate->next_spot_num++;
    SPOT* colony = sp_make_spot();
    if (!colony) {
        SLOG("zo_colony_create", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    colony->x = x;
    colony->y = y;
    colony->number = plate ? plate->next_spot_num : 1;
    colony->flags |= FILT_ADDED;
    zo_colony_sample_signal(info, x, y, colony);
    zo_colony_cell_background(info, colony);
    if (info && info->img_info && zo_image_cache(info)) {
        tq_estimate_size(colony, info->img_info, info->img_cache, info->img_int_info);
        zo_status_clear();
    }
    SLOG("zo_colony_create", SLOG_EXIT, "number %d, signal %d, background %d", colony->number,
         colony->sig_dv, colony->back_dv);
    return colony;
}

SPOT* zo_colony_add_at(ZO_INFO* info, int x, int y, SPOT_REGION* plate) {
    SLOG("zo_colony_add_at", SLOG_ENTRY, "(%d, %d), plate %p", x, y, (void*)plate);
    if (!info || !info->img_info) return nullptr;
    zo_busy();
    SPOT* colony = zo_colony_create(plate, x, y, info);
    if (!colony || (!info->colonies && !new_index(info, "zo_colony_add_at"))) {
        sp_free_spot(colony);
        zo_unbusy();
        SLOG("zo_colony_add_at", SLOG_EXIT, "no memory, NULL");
        return nullptr;
    }
    if (spb_add_spot(info->colonies, colony) != SPB_DONE) {
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_COLONY_THERE));
        sp_free_spot(colony);
        zo_unbusy();
        SLOG("zo_colony_add_at", SLOG_EXIT, "a colony is there already, NULL");
        return nullptr;
    }
    // the count follows the index, so deleting the colony later keeps it
    // from going below what was found
    if (plate) plate->num_spots++;
    if (!info->colony_hdr) info->colony_hdr = (SPOT_HDR*)kx_alloc_msg(sizeof(SPOT_HDR));
    if (info->colony_hdr) info->colony_hdr->nrec++;
    info->img_edited = 1;
    if (zo_image_cache(info)) {
        tq_quantify_spot(colony, info->img_info, info->img_cache, info->img_int_info, 0);
        tq_free_result(&colony->result, info->img_info, info->img_cache);
    }
    double mmpp_x, mmpp_y;
    tq_mm_per_pixel(info->img_info, &mmpp_x, &mmpp_y);
    zo_colony_fill_ratio(colony, mmpp_x, mmpp_y);
    zo_unbusy();
    SLOG("zo_colony_add_at", SLOG_EXIT, "number %d", colony->number);
    return colony;
}
