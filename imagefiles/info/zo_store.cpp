// zo_store.cpp - saving and loading every analysis of the current image.
//
// A save gathers what exists in the information record (and the display
// record's annotation list) into two analysis lists, one for the
// image-information file ".tvi" (header, lookup) and one for this program's
// analysis file ".zo" with its ".cmt" text part, and hands them to the
// container; the items only point at the record's own blocks, except the
// few carriers made here (standards list sets, the spot-region list head,
// the image state), which are freed again. A load reads the files back and
// installs each block in place of what the record held, item by item;
// whatever an item still holds afterwards is freed with the list. An
// embryo list saved before embryo sizes were kept in mm^2 holds pixel
// areas in the same layout; its header's mark tells the two apart, and the
// load converts the older one by the pixel size of the ".tvi" read first.
//
// An analysis file that fails to read is refused whole: nothing of it is
// installed, so the next save would replace it with an analysis that lacks
// everything it held. The store therefore remembers, for this run, which
// analysis files failed to read; a save that replaces one first renames it
// (and its ".cmt" part) aside to the same name with ".unreadable" added,
// and tells the user where it went. A file that reads, or none at all, is
// replaced as it always was.
//
// The image-information file is kept the same way. When it is missing or
// fails to read, the record keeps a header of zeros and no lookup, which
// the store never writes: a save leaves the old ".tvi" as it is and tells
// the user so. Only once the user has given the image new information
// (calibrated it, set its resolution) does a save write a new ".tvi", and
// then, as for the analysis file, the old bytes are first renamed aside to
// ".tvi.unreadable".
//
// The lists in memory (see the block modules): a region list is a head
// SPOT_REGION followed by the regions; spots, bands and lanes are lists
// behind a head record; a standards item is an array of lists behind a
// STD_LIST_SET; the annotation list begins with a head CM_OBJ.

#include "imagefiles/info/zo_store.h"

#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "core/info/zo_init.h"
#include "core/info/zo_state.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ui_illus.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrapp.h"
#include "imagefiles/io_wrinf.h"
#include "lanes/ln_prof.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Saving

// Builder: the items of one list, with the carriers made for them.
struct Builder {
    std::vector<ANALYSIS_ITEM*> items;
    std::vector<STD_LIST_SET*> sets;
    std::vector<void*> blocks; // other carriers, freed with kx_free
    SPOT_REGION* region_head = nullptr;
    int failed = 0; // an item or carrier could not be allocated

    // add: one item, unless the container cannot write its type yet.
    void add(int type, void* ptr, void* hdr, int in) {
        if (io_is_binary_type(type) && !io_block_writer(type, in)) {
            SLOG("zo_prepare_and_write", SLOG_WARNING, "type %d cannot be written yet, left out",
                 type);
            return;
        }
        ANALYSIS_ITEM* item = io_alloc_item();
        if (!item) {
            failed = 1;
            return;
        }
        item->analysis_type = type;
        item->analysis_ptr = ptr;
        item->analysis_hdr_ptr = hdr;
        items.push_back(item);
    }
    STD_LIST_SET* set_of(int lists) {
        auto* set = (STD_LIST_SET*)kx_alloc_msg((long)sizeof(STD_LIST_SET));
        if (!set) {
            failed = 1;
            return nullptr;
        }
        set->num_lists = lists;
        sets.push_back(set);
        return set;
    }
    // write: the list as the container takes it, through write.
    template <class F> int write(F&& write_fn) {
        if (items.empty()) return IO_OK;
        ANALYSIS_ITEM** list = io_alloc_item_list((int)items.size());
        if (!list) return IO_NO_MEMORY;
        for (size_t i = 0; i < items.size(); i++)
            list[i] = items[i];
        int r = write_fn(list, (int)items.size());
        kx_free(list);
        return r;
    }
    ~Builder() {
        for (ANALYSIS_ITEM* item : items)
            kx_free(item);
        for (STD_LIST_SET* set : sets)
            kx_free(set);
        for (void* b : blocks)
            kx_free(b);
        if (region_head) {
            region_head->next = nullptr; // the regions stay the record's
            zo_free_region_chain(region_head);
        }
    }
};

// save_failed: the one alert of a save that did not complete, naming every
// file that was not written (one a line).
void save_failed(const std::vector<std::string>& files) {
    std::string names;
    for (const std::string& f : files)
        names += (names.empty() ? "" : "\n") + f;
    mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_SAVE_NOT_WRITTEN), names.c_str());
    zo_busy();
}

// note_failed: the files a write that failed did not write: those the
// container named after the first `since` paths of hold, or fallback when
// it named none (the write stopped before the container).
void note_failed(std::vector<std::string>& files, const IO_ALERT_HOLD& hold, size_t since,
                 const std::string& fallback) {
    if (hold.paths.size() <= since) {
        files.push_back(fallback);
        return;
    }
    for (size_t i = since; i < hold.paths.size(); i++)
        files.push_back(hold.paths[i]);
}

// ---------------------------------------------------------------------------
// Analysis files that failed to read

// s_unreadable: the analysis files (root + ".zo") that failed to read in
// this run and have not been set aside since.
std::set<std::string> s_unreadable;

const char* const ASIDE_SUFFIX = ".unreadable";

// The two parts of an image's analysis file.
std::string zo_name(const char* image_name) {
    return io_container_name(image_name, io_analysis_ext(AP_TARVEX));
}
std::string cmt_name(const char* image_name) {
    return io_container_name(image_name, ".cmt");
}

// has_bytes: 1 when path is a file that holds at least one byte. A save
// empties the ".cmt" part of an image without a comment; such a part holds
// nothing to keep.
int has_bytes(const std::string& path) {
    if (path.empty() || !io_file_exists(path.c_str())) return 0;
    ND_FILE* file = FILE_New(path.c_str());
    int r = file && FILE_TryOpen(file, ND_READ, ND_BINARY) && ndcore_file_size(file) > 0;
    ndcore_file_free(file);
    return r;
}

// Aside: the parts of an unreadable analysis file renamed aside for a save.
struct Aside {
    std::string zo;                // the analysis file's name, the key of s_unreadable
    std::vector<std::string> from; // the parts renamed, by their own names
    int failed = 0;                // a part could not be renamed: nothing is left aside
};

// set_aside: when the analysis file of image_name failed to read in this
// run, renames each of its parts that holds anything to its name +
// ".unreadable", replacing a file of that name. A rename that fails puts
// back the parts already moved and sets failed.
Aside set_aside(const char* image_name) {
    Aside a;
    a.zo = zo_name(image_name);
    if (a.zo.empty() || !s_unreadable.count(a.zo)) return a;
    for (const std::string& part : {a.zo, cmt_name(image_name)}) {
        if (!has_bytes(part)) continue;
        std::string to = part + ASIDE_SUFFIX;
        int err = win_move_file(part.c_str(), to.c_str());
        if (err != 0) {
            SLOG("zo_prepare_and_write", SLOG_ERROR, "<%s> cannot be set aside as <%s> (error %d)",
                 part.c_str(), to.c_str(), err);
            for (const std::string& moved : a.from)
                win_move_file((moved + ASIDE_SUFFIX).c_str(), moved.c_str());
            a.from.clear();
            a.failed = 1;
            return a;
        }
        SLOG("zo_prepare_and_write", SLOG_WARNING,
             "<%s> failed to read when the image was opened: kept as <%s>", part.c_str(),
             to.c_str());
        a.from.push_back(part);
    }
    return a;
}

// settle_aside: after the save's write gave r. When the write failed and
// left every name free, the parts go back to their names, and the file is
// still one that failed to read: the next save sets it aside again.
// Whatever stays aside is told to the user; once nothing went back the
// analysis file is no longer one that failed to read, since its old bytes
// are safe and the next save replaces whatever stands under the name.
void settle_aside(const Aside& a, int r) {
    if (a.from.empty()) {
        // nothing was there to keep: the file written replaces nothing of value
        if (r == IO_OK) s_unreadable.erase(a.zo);
        return;
    }
    bool free = r != IO_OK;
    for (const std::string& part : a.from)
        free = free && !io_file_exists(part.c_str());
    int back = 0;
    std::string kept;
    for (const std::string& part : a.from) {
        std::string aside = part + ASIDE_SUFFIX;
        if (free && win_move_file(aside.c_str(), part.c_str()) == 0) {
            SLOG("zo_prepare_and_write", SLOG_WARNING, "the save failed: <%s> put back",
                 part.c_str());
            back++;
            continue;
        }
        kept += (kept.empty() ? "" : "\n") + aside;
    }
    if (back == 0) s_unreadable.erase(a.zo);
    if (kept.empty()) return;
    SLOG("zo_prepare_and_write", SLOG_WARNING, "the user is told: kept as <%s>", kept.c_str());
    mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_KEPT_UNREADABLE), kept.c_str());
}

// ---------------------------------------------------------------------------
// An image-information file that failed to read

// UnreadInfo: the record a failed read of a ".tvi" left, as it was then:
// while the record is still that (the same header block holding the same
// bytes, the same lookup), it holds nothing that was read or given.
struct UnreadInfo {
    bool active = false;
    std::string tvi;                    // the file that failed to read
    const IMG_INFO* header = nullptr;   // the record's header block then
    IMG_INFO bytes{};                   // its bytes then
    const IMGINTINFO* lookup = nullptr; // the record's lookup then
};
UnreadInfo s_unread_info;

// still_unread: 1 when info's image information is still what the failed
// read left.
int still_unread(const ZO_INFO* info) {
    const UnreadInfo& u = s_unread_info;
    if (!u.active || info->img_info != u.header || info->img_int_info != u.lookup) return 0;
    return !info->img_info || std::memcmp(info->img_info, &u.bytes, sizeof u.bytes) == 0;
}

// write_info: step 5 of a save: the ".tvi" of image_name from the record.
// A record that holds nothing read or given is not written (the old file
// stays, the user is told); the unread file itself is set aside first when
// the record is new. IO_OK or the write's failure code.
int write_info(const char* image_name, ZO_INFO* info) {
    const std::string tvi = io_container_name(image_name, ".tvi");
    if (still_unread(info)) {
        SLOG("zo_prepare_and_write", SLOG_WARNING,
             "the image information was never read: <%s> not written", tvi.c_str());
        mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_INFO_NOT_SAVED), tvi.c_str());
        return IO_OK;
    }
    std::string aside;
    if (s_unread_info.active && tvi == s_unread_info.tvi && has_bytes(tvi)) {
        aside = tvi + ASIDE_SUFFIX;
        int err = win_move_file(tvi.c_str(), aside.c_str());
        if (err != 0) {
            SLOG("zo_prepare_and_write", SLOG_ERROR, "<%s> cannot be set aside (error %d)",
                 tvi.c_str(), err);
            return IO_WRITE_FAILED;
        }
    }
    Builder inf;
    if (info->img_info) inf.add(AT_IMG_INFO, info->img_info, nullptr, IO_IN_INF);
    if (info->img_int_info) inf.add(AT_IMG_LOOKUP, info->img_int_info, nullptr, IO_IN_INF);
    int r = inf.failed ? IO_NO_MEMORY : inf.write([&](ANALYSIS_ITEM** list, int n) {
        return io_write_inf(image_name, list, n);
    });
    if (r != IO_OK && !aside.empty() && !io_file_exists(tvi.c_str()) &&
        win_move_file(aside.c_str(), tvi.c_str()) == 0) {
        SLOG("zo_prepare_and_write", SLOG_WARNING, "the save failed: <%s> put back", tvi.c_str());
        return r;
    }
    // the old bytes are safe (aside, or there were none): whatever stands
    // under the name now is replaced by the next save as any other
    if (r == IO_OK || !aside.empty()) s_unread_info = UnreadInfo{};
    if (!aside.empty()) {
        SLOG("zo_prepare_and_write", SLOG_WARNING, "the user is told: kept as <%s>", aside.c_str());
        mh_alert(MH_ALERT_INFO, zo_msg(ZO_MSG_INFO_KEPT), aside.c_str());
    }
    return r;
}

// ---------------------------------------------------------------------------
// Loading

// take: the item's records become the caller's.
void take(ANALYSIS_ITEM* item) {
    item->analysis_ptr = nullptr;
    item->analysis_hdr_ptr = nullptr;
}

// take_lists: the array of lists of a standards item, reduced to the first
// keep lists (the others freed); the set stays with the item. Null when the
// item holds fewer lists.
STDLIST** take_lists(ANALYSIS_ITEM* item, int keep) {
    auto** lists = (STDLIST**)item->analysis_ptr;
    auto* set = (STD_LIST_SET*)item->analysis_hdr_ptr;
    int n = set ? set->num_lists : 0;
    if (!lists || n < keep) return nullptr;
    for (int i = keep; i < n; i++)
        std_release_list(&lists[i]);
    if (set) set->num_lists = keep;
    item->analysis_ptr = nullptr;
    return lists;
}

void unselect_markers(STDLIST* list) {
    if (!list || !list->markers) return;
    for (int i = 0; i < list->num_points; i++)
        list->markers[i].flags &= ~MARKER_SELECTED;
}

// select_embryo_picks: an embryo the finder picked shows as it did when it
// was found: selected (a selection itself is never stored).
void select_embryo_picks(SPB_BIN* bin) {
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (bin && spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (s->flags2 & FILT_EMBRYO_PICK) s->flags2 |= FILT_SELECTED;
}

// bin_spots: a new bin of the image's size holding the spots of the list
// read (head, then through each spot's saved link to the end of the list);
// *count the spots actually binned. The head and any spot the bin refuses
// (a second spot at the same centre) are freed. Null, with every spot
// freed, when there is no image size or no memory for the bin.
SPB_BIN* bin_spots(const ZO_INFO* info, SPOT* head, int32_t* count) {
    *count = 0;
    SPOT* first = head ? head->next : nullptr;
    if (head) head->next = nullptr;
    sp_free_list(head);
    SPB_BIN* bin = nullptr;
    const IMG_INFO* ii = info->img_info;
    if (!ii || ii->width <= 0 || ii->height <= 0 ||
        spb_bin_create(&bin, ii->width, ii->height) != 1 || !bin) {
        SLOG("zo_read_and_prepare_app", SLOG_ERROR, "no bin for the spots (image %dx%d)",
             ii ? ii->width : 0, ii ? ii->height : 0);
        while (first) {
            SPOT* next = first->next;
            sp_free_spot(first);
            first = next;
        }
        return nullptr;
    }
    for (SPOT* s = first; s;) {
        SPOT* next = s->next; // taken before the bin relinks the spot
        if (spb_add_spot(bin, s) == 1) {
            (*count)++;
        } else {
            SLOG("zo_read_and_prepare_app", SLOG_WARNING, "spot at (%d,%d) not binned, dropped",
                 s->x, s->y);
            sp_free_spot(s);
        }
        s = next;
    }
    return bin;
}

void install(ZO_INFO* info, IH_IMAGE* img, ANALYSIS_ITEM* item) {
    void* ptr = item->analysis_ptr;
    void* hdr = item->analysis_hdr_ptr;
    SLOG("zo_read_and_prepare_app", SLOG_DETAIL4, "type %d ptr %p hdr %p", item->analysis_type, ptr,
         hdr);
    switch (item->analysis_type) {
    case AT_IMG_STATE:
        if (ptr) zo_state_init(info, (ZO_IMG_STATE*)ptr);
        break;
    case AT_BANDS:
        if (!ptr) break;
        sp_free_list(info->bands);
        info->bands = (SPOT*)ptr;
        if (hdr) {
            kx_free(info->band_hdr);
            info->band_hdr = (SPOT_HDR*)hdr;
        }
        take(item);
        break;
    case AT_LANES:
        if (!ptr) break;
        ln_free_lanes(info->lanes);
        info->lanes = (LANE*)ptr;
        if (hdr) {
            kx_free(info->lane_hdr);
            info->lane_hdr = (LANE_HDR*)hdr;
        }
        take(item);
        for (LANE* lane = info->lanes->next_lane; lane; lane = lane->next_lane) {
            lane->f &= ~LANE_SELECTED;
            if (!lane->baseline_values) ln_baseline_values(lane);
        }
        info->find_bands_done = 1;
        break;
    case AT_BAND_STANDARDS:
        if (STDLIST** lists = take_lists(item, 1)) {
            std_release_holder(&info->band_stdp);
            info->band_stdp = lists;
            unselect_markers(lists[0]);
        }
        break;
    case AT_SPOT_REGION: {
        auto* head = (SPOT_REGION*)ptr;
        if (!head || !head->next) break;
        zo_free_region_chain(info->spot_region_hdr);
        info->spot_region_hdr = head->next;
        head->next = nullptr;
        info->spot_region_done = 1;
        break; // the head and the header go with the item
    }
    case AT_SPOTS: {
        if (hdr) {
            kx_free(info->spot_hdr);
            info->spot_hdr = (SPOT_HDR*)hdr;
        }
        spb_bin_destroy(&info->spot_bin);
        int32_t n = 0;
        info->spot_bin = bin_spots(info, (SPOT*)ptr, &n);
        take(item);
        info->num_spots = n;
        if (info->spot_hdr) info->spot_hdr->nrec = n;
        info->find_spots_done = info->spot_bin != nullptr;
        break;
    }
    case AT_BACKGROUND:
        if (!ptr) break;
        zo_free_background(&info->img_background);
        info->img_background = (IMG_BACKGROUND*)ptr;
        item->analysis_ptr = nullptr;
        break;
    case AT_SPOT_STANDARDS:
        if (STDLIST** lists = take_lists(item, 2)) {
            std_release_list(&info->mw);
            std_release_list(&info->pi);
            info->mw = lists[0];
            info->pi = lists[1];
            kx_free(lists);
            td_net_free(&info->mw_net);
            td_net_free(&info->pi_net);
            zo_spot_std_networks(info);
        }
        break;
    case AT_COMMENTARY: {
        if (!img) break;
        ui_illus_list_free(img->cm_obj_list_head);
        auto* head = (CM_OBJ*)ptr;
        img->cm_obj_list_head = head;
        img->cm_obj_list_tail = head;
        while (img->cm_obj_list_tail && img->cm_obj_list_tail->next)
            img->cm_obj_list_tail = img->cm_obj_list_tail->next;
        img->cm_curr_object = nullptr;
        item->analysis_ptr = nullptr;
        ui_illus_pub_obj_slog(img);
        break;
    }
    case AT_COLONY_REGIONS: {
        auto* head = (SPOT_REGION*)ptr;
        if (!head) break;
        zo_free_region_chain(info->regions);
        info->regions = head;
        if (hdr) {
            kx_free(info->region_hdr);
            info->region_hdr = (REGION_HDR*)hdr;
        }
        take(item);
        // the plates are counted as read, whatever the header says
        int32_t n = 0;
        for (SPOT_REGION* r = head->next; r; r = r->next)
            n++;
        info->num_colony_regions = n;
        if (info->region_hdr) info->region_hdr->num_regions = n;
        break;
    }
    case AT_COLONIES: {
        if (hdr) {
            kx_free(info->colony_hdr);
            info->colony_hdr = (SPOT_HDR*)hdr;
        }
        spb_bin_destroy(&info->colonies);
        int32_t n = 0;
        info->colonies = bin_spots(info, (SPOT*)ptr, &n);
        take(item);
        if (info->colony_hdr) info->colony_hdr->nrec = n;
        select_embryo_picks(info->colonies);
        break;
    }
    case AT_BLOT_GRID:
        if (!hdr) break;
        kx_free(info->blot_hdr);
        kx_free(info->blot_grid);
        info->blot_hdr = (BLOT_HDR*)hdr;
        info->blot_grid = (BLOT_CELL*)ptr;
        take(item);
        info->define_grid_done = 1;
        break;
    case AT_BLOT_STANDARDS:
        if (STDLIST** lists = take_lists(item, 1)) {
            std_release_holder(&info->blot_cstdp);
            info->blot_cstdp = lists;
        }
        break;
    case ZO_IMAGE_COMMENT:
        zo_set_comments((const char*)ptr, 0);
        break;
    default: // the marker block and the blocks of other program kinds
        break;
    }
}

} // namespace

int zo_prepare_and_write(const char* label, const char* image_name, IH_IMAGE* img, ZO_INFO* info,
                         ZO_IMG_STATE* elisa_state) {
    SLOG("zo_prepare_and_write", SLOG_ENTRY, "%s <%s> img %p info %p state %p", label ? label : "",
         image_name ? image_name : "", (void*)img, (void*)info, (void*)elisa_state);
    if (!image_name || !*image_name || !info) {
        SLOG("zo_prepare_and_write", SLOG_EXIT, "nothing to write to, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    // 1. busy; the writes' own alerts held, so that one alert at the end
    // names every file that was not written
    zo_busy();
    IO_ALERT_HOLD hold;
    std::vector<std::string> not_written;
    // 2. the analysis file's list, in its order
    Builder app;
    if (img && img->cm_obj_list_head)
        app.add(AT_COMMENTARY, img->cm_obj_list_head, nullptr, IO_IN_APP);
    if (info->img_comments) app.add(ZO_IMAGE_COMMENT, info->img_comments, nullptr, IO_IN_APP);
    if (info->img_background) app.add(AT_BACKGROUND, info->img_background, nullptr, IO_IN_APP);
    if (info->define_grid_done) app.add(AT_BLOT_GRID, info->blot_grid, info->blot_hdr, IO_IN_APP);
    if (colony_regions_find_done(info) > 0)
        app.add(AT_COLONIES, info->colonies, info->colony_hdr, IO_IN_APP);
    if (info->num_colony_regions > 0) {
        if (info->region_hdr) info->region_hdr->num_regions = info->num_colony_regions;
        app.add(AT_COLONY_REGIONS, info->regions, info->region_hdr, IO_IN_APP);
    }
    if (info->find_spots_done) {
        // the spot-finding region goes behind a head made for the block
        app.region_head = sp_make_region();
        if (app.region_head) {
            app.region_head->radius = 0;
            app.region_head->next = info->spot_region_hdr;
            app.add(AT_SPOT_REGION, app.region_head, nullptr, IO_IN_APP);
        } else {
            app.failed = 1;
        }
        app.add(AT_SPOTS, info->spot_bin, info->spot_hdr, IO_IN_APP);
    }
    if (info->find_bands_done) {
        app.add(AT_BANDS, info->bands, info->band_hdr, IO_IN_APP);
        app.add(AT_LANES, info->lanes, info->lane_hdr, IO_IN_APP);
    }
    if (info->band_stdp && info->band_stdp[0])
        app.add(AT_BAND_STANDARDS, info->band_stdp, app.set_of(1), IO_IN_APP);
    if (info->blot_cstdp && info->blot_cstdp[0])
        app.add(AT_BLOT_STANDARDS, info->blot_cstdp, app.set_of(1), IO_IN_APP);
    if (info->mw && info->pi) {
        auto** pair = (STDLIST**)kx_alloc_msg(2 * (long)sizeof(STDLIST*));
        if (pair) {
            pair[0] = info->mw;
            pair[1] = info->pi;
            app.blocks.push_back(pair);
            app.add(AT_SPOT_STANDARDS, pair, app.set_of(2), IO_IN_APP);
        } else {
            app.failed = 1;
        }
    }
    // the image state, always the last item
    ZO_IMG_STATE* state = elisa_state;
    if (!state) {
        state = (ZO_IMG_STATE*)kx_alloc_msg((long)sizeof(ZO_IMG_STATE));
        if (state) {
            app.blocks.push_back(state);
            zo_state_retrieve(info, state);
        }
    }
    // 3. without the state (or another carrier) the analysis file is not
    // written; the ".tvi" still is
    int status = IO_OK;
    if (state && !app.failed) {
        app.add(AT_IMG_STATE, state, nullptr, IO_IN_APP);
    }
    if (!state || app.failed) {
        SLOG("zo_prepare_and_write", SLOG_ERROR, "cannot alloc the carriers, analysis not written");
        not_written.push_back(zo_name(image_name));
        status = IO_NO_MEMORY;
    } else {
        // 4. the analysis file; one that failed to read is set aside first,
        // and when that cannot be done it is left as it is, unwritten
        Aside aside = set_aside(image_name);
        const size_t held = hold.paths.size();
        int r = aside.failed ? IO_WRITE_FAILED : app.write([&](ANALYSIS_ITEM** list, int n) {
            return io_write_app(image_name, list, n, AP_TARVEX);
        });
        settle_aside(aside, r);
        if (r != IO_OK) {
            note_failed(not_written, hold, held, zo_name(image_name));
            status = r;
        }
    }
    // 5. the image-information file, never from a record that holds
    // nothing read or given
    const size_t held = hold.paths.size();
    int r = write_info(image_name, info);
    if (r != IO_OK) {
        note_failed(not_written, hold, held, io_container_name(image_name, ".tvi"));
        if (status == IO_OK) status = r;
    }
    if (!not_written.empty()) save_failed(not_written);
    // 6. the carriers go with the builders; 7. not busy
    zo_unbusy();
    SLOG("zo_prepare_and_write", SLOG_EXIT, "%d items, %d", (int)app.items.size(), status);
    return status;
}

int zo_read_and_prepare_inf(const char* image_name, IH_IMAGE* img, ZO_INFO* info) {
    SLOG("zo_read_and_prepare_inf", SLOG_ENTRY, "<%s> img %p info %p", image_name ? image_name : "",
         (void*)img, (void*)info);
    if (!image_name || !info) return -1;
    zo_busy();
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_inf(image_name, &list);
    bool header = false;
    for (int i = 0; i < n; i++) {
        ANALYSIS_ITEM* item = list[i];
        if (!item || !item->analysis_ptr) continue;
        if (item->analysis_type == AT_IMG_INFO) {
            kx_free(info->img_info);
            info->img_info = (IMG_INFO*)item->analysis_ptr;
            item->analysis_ptr = nullptr;
            header = true;
        } else if (item->analysis_type == AT_IMG_LOOKUP) {
            // the record owns its lookup: the previous one goes
            lookup_free(info->img_int_info);
            info->img_int_info = (IMGINTINFO*)item->analysis_ptr;
            item->analysis_ptr = nullptr;
        }
    }
    if (n > 0) io_free_item_list(list, n);
    // a file without an image header was not read: the record stays as it
    // was, and the store remembers it so that no save writes it
    UnreadInfo& u = s_unread_info;
    u = UnreadInfo{};
    if (!header) {
        u.active = true;
        u.tvi = io_container_name(image_name, ".tvi");
        u.header = info->img_info;
        if (info->img_info) u.bytes = *info->img_info;
        u.lookup = info->img_int_info;
    }
    zo_unbusy();
    SLOG("zo_read_and_prepare_inf", SLOG_EXIT, "%d items%s", n, header ? "" : ", not read");
    return header ? 0 : -1;
}

void zo_read_and_prepare_app(const char* image_name, IH_IMAGE* img, ZO_INFO* info) {
    SLOG("zo_read_and_prepare_app", SLOG_ENTRY, "<%s> img %p info %p", image_name ? image_name : "",
         (void*)img, (void*)info);
    if (!image_name || !info) return;
    zo_busy();
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_app(image_name, AP_TARVEX, &list);
    // remember a file that is there but was refused, so no save overwrites it
    std::string zo = zo_name(image_name), cmt = cmt_name(image_name);
    if (n < 0 && (has_bytes(zo) || has_bytes(cmt))) {
        s_unreadable.insert(zo);
        SLOG("zo_read_and_prepare_app", SLOG_WARNING,
             "<%s> failed to read: a save sets it aside before replacing it", zo.c_str());
    } else {
        s_unreadable.erase(zo);
    }
    bool colonies = false;
    for (int i = 0; i < n; i++)
        if (list[i]) {
            colonies = colonies || list[i]->analysis_type == AT_COLONIES;
            install(info, img, list[i]);
        }
    if (n > 0) io_free_item_list(list, n);
    // embryos saved before their sizes were kept in mm^2 are given them now,
    // with their plates' limits (the plates come after them in the file)
    if (colonies) zo_embryo_areas_loaded(info);
    zo_unbusy();
    SLOG("zo_read_and_prepare_app", SLOG_EXIT, "%d items", n);
}
