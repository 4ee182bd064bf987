/*
 * Builds a set of sample records for the analysis blocks and compares items read from a file with
 * it. The constructor fills the records and wraps them in an item list in BLOCK_ORDER, ready for
 * the container writer. expect_sample_blocks walks a read list in the same order and hands each
 * item to the comparison for its type. Where the writer changes a version, a count or a selection
 * bit, the comparisons apply that change to their own copy or value, so a sample can be compared
 * before or after it is written. read_zo hands the read items to the caller, who releases them
 * with free_items.
 */
#include "tests/imagefiles/block_samples.h"

#include "core/io_name.h"
#include "core/kx_mem.h"
#include "imagefiles/io_lane.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_stnd.h"
#include "tests/imagefiles/container_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

// The order of the sample items, and so of the blocks in the file and of the items read back. A
// type added here also needs a case in the constructor and in expect_sample_blocks, and a block in
// the reference files.
const std::vector<int> BLOCK_ORDER = {44, 36, 34, 40, 35, 41, 33, 38, 45, 32, 31, 46, 47, 50};

namespace {

// Clearing the whole field first gives the bytes behind the text a known value, which matters
// where records are compared with memcmp or files byte for byte. Copying at most size - 1
// characters keeps the last byte 0, so a text that is too long is cut but still ends.
void set_text(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

SP_CHAR sp_char(const char* label, const char* value) {
    SP_CHAR c{};
    set_text(c.label, sizeof c.label, label);
    set_text(c.value, sizeof c.value, value);
    return c;
}

// The array comes from the kx allocator because the records that receive it are released through
// kx_free or the library's own free functions. The caller sets the matching count itself;
// make_region does not call this for an empty list.
SP_CHAR* new_chars(const std::vector<SP_CHAR>& chars) {
    SP_CHAR* a = (SP_CHAR*)kx_alloc_msg((long)(chars.size() * sizeof(SP_CHAR)));
    for (size_t i = 0; i < chars.size(); i++)
        a[i] = chars[i];
    return a;
}

// A plain aggregate, so the constructor can write a region as one braced list. The values are
// matched by position: swapping two of the int32_t members would compile and silently give other
// samples.
struct RegionValues {
    const char* name;
    int32_t type, x, y, width, height, number, radius, sel, spots;
    double area;
    const char* old_name;
    uint32_t f;
    std::vector<SP_CHAR> chars;
    // In the order min_ii, max_ii, min_i, max_i, min_area, max_area, as make_region assigns them.
    double limits[6];
    // In the order next_spot_num, filter_count, filter_exclude, num_inactive.
    int32_t tail[4];
};

// Starts from sp_make_region, so fields not assigned here keep the defaults of a new region;
// expect_same_region checks some of those as well. The caller links the result into a list, and
// free_regions releases it.
SPOT_REGION* make_region(const RegionValues& v) {
    SPOT_REGION* r = sp_make_region();
    set_text(r->name, sizeof r->name, v.name);
    r->region_type = v.type;
    r->x_loc = v.x;
    r->y_loc = v.y;
    r->width = v.width;
    r->height = v.height;
    r->region_number = v.number;
    r->radius = v.radius;
    r->num_sel_spots = v.sel;
    r->num_spots = v.spots;
    r->area = v.area;
    set_text(r->old_ss_name, sizeof r->old_ss_name, v.old_name);
    r->f = v.f;
    r->num_img_chars = (int32_t)v.chars.size();
    // An empty list gives a null pointer rather than an empty array, the same state
    // expect_same_region demands of a region read without characteristics.
    r->img_chars = v.chars.empty() ? nullptr : new_chars(v.chars);
    // The table of addresses ties each position in limits to its field, so limits[1] = 100.5 ends
    // up in max_ii.
    double* limits[6] = {&r->min_ii, &r->max_ii, &r->min_i, &r->max_i, &r->min_area, &r->max_area};
    for (int i = 0; i < 6; i++)
        *limits[i] = v.limits[i];
    r->next_spot_num = v.tail[0];
    r->filter_count = v.tail[1];
    r->filter_exclude = v.tail[2];
    r->num_inactive = v.tail[3];
    return r;
}

void free_regions(SPOT_REGION* head) {
    while (head) {
        // next has to be fetched before the node is freed. The walk starts at the head node, which
        // is released like the regions behind it.
        SPOT_REGION* next = head->next;
        kx_free(head->img_chars);
        kx_free(head);
        head = next;
    }
}

// i picks the variant and x, y the place. Spot 0 has the top bit of flags set, spot 1 is the
// selected one and carries characteristics, spot 2 has the extreme marked_word. The result goes
// into a bin, which spb_bin_destroy later releases.
SPOT* make_spot(int i, int x, int y) {
    SPOT* s = sp_make_spot();
    s->number = i + 1;
    s->ii = 100.5 + i;
    s->ii2 = 50.25;
    s->flags = i == 0 ? 0x80000400u : 0x2;
    s->flags2 = i == 1 ? 0x204u : 0x200u;
    s->area = 12.5 * (i + 1);
    s->x = x;
    s->y = y;
    s->height = 9;
    s->width = 11;
    s->band_fw = 7;
    s->left_ext = -3;
    s->right_ext = 127;
    // 65535 is the largest unsigned 16-bit value; read through a signed 16-bit type it would come
    // back as -1.
    s->marked_word = i == 2 ? 65535 : 0;
    s->value = 45000.5;
    s->value2 = 6.25;
    s->sig_dv = 200 - i;
    s->back_dv = 20;
    s->colony_number = i * 2;
    std::snprintf(s->name, sizeof s->name, "S%d", i + 1);
    if (i == 1) {
        s->num_spot_chars = 3;
        s->spot_chars =
            new_chars({sp_char("pI", "6.2"), sp_char("MW", "45k"), sp_char("Obs", "x")});
    }
    // x rises and y falls with k, so exchanged arrays or a shifted index show. The y values also
    // go below zero: for the spot at y = 5 the last one is 5 - 35 = -30.
    for (int k = 0; k < 36; k++) {
        s->bnd_x[k] = x + k;
        s->bnd_y[k] = y - k;
    }
    s->embryo_a = 0x00050123;
    s->embryo_b = 0x456;
    s->num_pixels = 99; // not stored
    s->num_faint = 5;   // not stored in the 2-D record
    return s;
}

// std_add_marker gets the address of a const element of the caller's vector, so the markers can be
// written as a temporary list in the constructor.
STDLIST* make_list(int method, int extrap, int precision, const char* name, const char* name2,
                   const std::vector<MARKER>& markers) {
    STDLIST* l = std_new_list();
    l->int_method = method;
    l->extrap_method = extrap;
    l->precision = precision;
    set_text(l->name, sizeof l->name, name);
    set_text(l->name2, sizeof l->name2, name2);
    for (const MARKER& m : markers)
        std_add_marker(l, &m);
    // Set so that a list read back can be told from the sample: expect_stnd wants clean to be 0
    // there.
    l->clean = 1;
    return l;
}

MARKER marker(double x, double y, double value, int lane, uint32_t flags, int ix, int iy) {
    MARKER m{};
    m.x = x;
    m.y = y;
    m.value = value;
    m.lane_num = lane;
    m.flags = flags;
    m.ix = ix;
    m.iy = iy;
    // A value other than 0 on purpose of the comparison, which expects row_num 0 in the marker
    // read back.
    m.row_num = 7; // not stored
    return m;
}

// Lane 0 fills the variable parts: baseline, centre line, profile and characteristics. Any other
// value of which gives a sparse lane with one centre point, so the reader also meets zero counts
// between filled records.
LANE* make_lane(int which) {
    LANE* l = ln_make_lane();
    if (which == 0) {
        set_text(l->lane_name, sizeof l->lane_name, "1 Marker");
        l->lane_number = 1;
        const int base[2][2] = {{5, 10}, {7, 40}};
        // base_ptrs already points to a head node without a point. Starting tail there lets the
        // first node be appended like the later ones, and keeps the order (5, 10), (7, 40).
        FEATURE* tail = l->base_ptrs;
        for (const auto& b : base) {
            FEATURE* n = ln_make_node();
            n->feat.x = b[0];
            n->feat.y = b[1];
            tail->next = n;
            tail = n;
        }
        l->num_base_ptrs = 7; // recounted by the writer
        l->left_width = 12;
        l->right_width = 13;
        l->max_angle = 30;
        l->bckgrnd_type = 1;
        l->min_top_band_thick = 3;
        l->min_bot_band_thick = 5;
        l->band_threshold = 20;
        l->num_center_points = 2;
        l->center_coords = (LN_POINT*)kx_alloc_msg(2 * sizeof(LN_POINT));
        l->center_coords[0] = {100, 10};
        l->center_coords[1] = {102, 300};
        l->f = LANE_SPLIT_BANDS | LANE_SELECTED;
        l->max_detect = 0;
        l->pct_threshold = 5;
        l->not_reported = 1;
        l->num_alleles = 2;
        l->tier_num = 1;
        l->norm_ii = 2.5;
        l->int_method = 3;
        l->num_data_values = 5;
        l->data_values = (int32_t*)kx_alloc_msg(5 * sizeof(int32_t));
        for (int i = 0; i < 5; i++)
            l->data_values[i] = i + 1;
        l->num_lane_chars = 2;
        l->num_labeled_chars = 1;
        // An array of pointers, in contrast to the flat arrays of spots and regions: each entry is
        // an allocation of its own holding one SP_CHAR.
        l->lane_chars = (SP_CHAR**)kx_alloc_msg(2 * sizeof(SP_CHAR*));
        l->lane_chars[0] = new_chars({sp_char("Sample", "Liver")});
        l->lane_chars[1] = new_chars({sp_char("Dose", "5mg")});
    } else {
        // No baseline, profile or characteristics are set, so data_values stays null and the
        // stored lane is 110 fixed bytes plus one point of 8, 118 in all.
        set_text(l->lane_name, sizeof l->lane_name, "Lane 2");
        l->lane_number = 2;
        l->left_width = 10;
        l->right_width = 10;
        l->max_angle = 30;
        l->min_top_band_thick = 3;
        l->min_bot_band_thick = 5;
        l->band_threshold = 20;
        l->num_center_points = 1;
        l->center_coords = (LN_POINT*)kx_alloc_msg(sizeof(LN_POINT));
        l->center_coords[0] = {200, 10};
        l->max_detect = 3;
        l->tier_num = 2;
    }
    return l;
}

// The two bands complement each other: the first has -STD_BIG_FLOAT in value2, the second in
// value, so the reader has to keep that number in either field. The second also leaves its name
// and outline as sp_make_spot set them.
SPOT* make_band(int which) {
    SPOT* b = sp_make_spot();
    if (which == 0) {
        b->number = 1;
        b->ii = 10.5;
        b->flags = 0x2;
        b->flags2 = 0xC;
        b->area = 3.5;
        b->x = 101;
        b->y = 50;
        b->height = 6;
        b->band_fw = 6;
        b->value = 250.0;
        b->value2 = -STD_BIG_FLOAT;
        b->sig_dv = 180;
        b->back_dv = 20;
        set_text(b->name, sizeof b->name, "Band 1");
        b->num_faint = 0;
        b->num_back = 1;
        // The y values are twice the x values, so the two arrays cannot be exchanged unnoticed.
        for (int k = 0; k < 36; k++) {
            b->bnd_x[k] = k;
            b->bnd_y[k] = 2 * k;
        }
    } else {
        b->number = 2;
        b->ii = 7.25;
        b->ii2 = 1.0;
        b->flags = 0x10;
        b->flags2 = 0x8;
        b->area = 2.0;
        b->x = 101;
        b->y = 90;
        b->height = 5;
        b->band_fw = 5;
        b->value = -STD_BIG_FLOAT;
        b->value2 = 0.0;
        b->sig_dv = 150;
        b->back_dv = 22;
        b->num_faint = 3;
        b->num_back = 4;
    }
    b->width = 26;
    b->left_ext = -12;
    b->right_ext = 13;
    return b;
}

} // namespace

// The items built at the end point at members of this object, such as blot_hdr and back, so the
// object has to stay where it is for as long as the list is used. The records are filled first and
// the list last, since data() and the list heads must be final by then.
SampleBlocks::SampleBlocks() {
    // blot grid: 2 x 3 cells, cells 1 and 4 with flags (cell 1 selected)
    blot_hdr.norm_ii = 12.5;
    blot_hdr.sel_norm_idx = 4;
    blot_hdr.norm_row_idx = -1;
    blot_hdr.norm_col_idx = -1;
    blot_hdr.num_rows = 2;
    blot_hdr.num_cols = 3;
    set_text(blot_hdr.name, sizeof blot_hdr.name, "Dot blot");
    blot_hdr.shape = 2;
    blot_hdr.type = 1;
    blot_hdr.f = BLOT_MANUAL_STRIP;
    blot_hdr.res2 = 7;
    blot_hdr.res4 = -3;
    // each word by its name, so that the bytes written show a word out of place
    blot_hdr.uleft_x = 100;
    blot_hdr.uleft_y = 50;
    blot_hdr.uright_x = 400;
    blot_hdr.uright_y = 60;
    blot_hdr.lright_x = 410;
    blot_hdr.lright_y = 260;
    blot_hdr.lleft_x = 110;
    blot_hdr.lleft_y = 250;
    blot_hdr.bg_x1 = 5;
    blot_hdr.bg_y1 = 6;
    blot_hdr.bg_x2 = 70;
    blot_hdr.bg_y2 = 80;
    for (int i = 0; i < 6; i++) {
        // The braces clear the whole cell, including the bytes behind the name, which expect_blot
        // compares with memcmp.
        BLOT_CELL c{};
        c.ii = 1.5 + i;
        c.conc = 0.25 * i;
        c.flags = i == 1 ? 0x5u : i == 4 ? 0x20000082u : 0u;
        c.back_dv = 10 * i - 5;
        // Ten steps per cell plus a digit per word make each corner value unique: cell 2 gets 21
        // to 28, so a wrong cell and a wrong word can be told apart.
        c.uleft_x = i * 10 + 1;
        c.uleft_y = i * 10 + 2;
        c.uright_x = i * 10 + 3;
        c.uright_y = i * 10 + 4;
        c.lright_x = i * 10 + 5;
        c.lright_y = i * 10 + 6;
        c.lleft_x = i * 10 + 7;
        c.lleft_y = i * 10 + 8;
        std::snprintf(c.name, sizeof c.name, "C%d", i);
        blot_cells.push_back(c);
    }

    back.rows_per_cell = 126;
    back.cols_per_cell = 80;
    for (int i = 0; i < 64; i++)
        back_values[i] = 1000 - 7 * i;
    // values points at an array inside this object, so the destructor has nothing to free for it.
    // The 64 numbers fall from 1000 to 1000 - 7 x 63 = 559.
    back.values = back_values;

    spot_region_hdr.num_regions = 1;
    spot_region_hdr.res_1 = 9;
    // The node made first is the list's head and holds no region; num_regions does not count it.
    spot_regions = sp_make_region();
    spot_regions->next = make_region({"Spot region",
                                      1,
                                      20,
                                      30,
                                      600,
                                      400,
                                      1,
                                      0,
                                      2,
                                      3,
                                      15.75,
                                      "",
                                      3,
                                      {},
                                      {-1.0, 100.5, -1.0, -1.0, -1.0, -1.0},
                                      {4, 1, 0, 0}});
    plate_hdr.num_regions = 2;
    plates = sp_make_region();
    // Plate A has two characteristics and Plate B none, which gives the stored sizes 163 + 2 x 42
    // = 247 and 163.
    plates->next = make_region({"Plate A",
                                2,
                                300,
                                310,
                                250,
                                260,
                                1,
                                125,
                                0,
                                17,
                                3.5,
                                "old A",
                                2,
                                {sp_char("Medium", "LB"), sp_char("Temp", "37C")},
                                {0.5, 9.0, -1.0, -1.0, 2.0, 80.0},
                                {18, 2, 1, 3}});
    plates->next->next = make_region({"Plate B",
                                      2,
                                      700,
                                      310,
                                      250,
                                      260,
                                      2,
                                      125,
                                      1,
                                      0,
                                      3.5,
                                      "",
                                      0,
                                      {},
                                      {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0},
                                      {1, 0, 0, 0}});

    spots_hdr.sens_level = 3;
    spots_hdr.norm_band_ii = 0.5;
    for (int k = 0; k < 12; k++)
        spots_hdr.res_d[k] = k * 1.5;
    spots_hdr.min_top_band_thick = 4;
    spots_hdr.min_bot_band_thick = 6;
    for (int k = 0; k < 11; k++)
        spots_hdr.res_i[k] = k - 5;
    // Highest and lowest bit together, so both a lost sign bit and swapped bytes would show.
    spots_hdr.hdr_bits = 0x80000001;
    spots_hdr.reclen = 123; // written as 488 whatever it holds
    spots_hdr.nadds = 1;
    spots_hdr.ndels = 2;
    spots_hdr.res_a = 11;
    spots_hdr.res_b = 2;
    // The bin decides the order in the file, not the order of these calls: the spots are added as
    // 1, 2, 3 and written as 3, 2, 1.
    spb_bin_create(&spots, 512, 512);
    spb_add_spot(spots, make_spot(0, 300, 20));
    spb_add_spot(spots, make_spot(1, 40, 20));
    spb_add_spot(spots, make_spot(2, 100, 5));
    // This bin stays empty. Its block then holds a header with a count of 0, and reads back as a
    // list with nothing behind its head.
    spb_bin_create(&colonies, 100, 100);

    std_sets[0] = {0, 1, {77, 0, 0, 0}};
    std_lists[0] = make_list(2, 1, 3, "Ladder", "kDa",
                             {marker(10, 100, 250, 1, 3, 0, 0), marker(10, 200, 100, 1, 1, 0, 0),
                              marker(10, 300, 50, 1, 9, 0, 0), marker(12, 350, 25, 2, 0, 0, 0)});
    // This set has two lists, so std_lists[1] and std_lists[2] both belong to it, and the third
    // set begins at std_lists[3]. The lists of a set must be neighbours in the array, since an
    // item points at the first and the set supplies the number.
    std_sets[1] = {0, 2, {0, 0, 0, 0}};
    std_lists[1] =
        make_list(1, 2, 0, "MW", "Da",
                  {marker(5, 40, 97000, 0, 1, 5, 40), marker(5, 400, 14000, 0, 3, 5, 400)});
    std_lists[2] = make_list(0, 1, 2, "pI", "", {marker(300, 2, 6.5, 0, 1, 300, 2)});
    std_sets[2] = {0, 1, {0, 0, 0, 0}};
    std_lists[3] = make_list(4, 1, 3, "Blot", "ng", {marker(0, 5.5, 1.0, 0, 1, 250, 110)});

    lane_hdr = {3, 0, 7, 4, 2, 0x1, 8, -9}; // version and count are set by the writer
    // Again a head node comes first; the lanes that are written start at next_lane.
    lanes = ln_make_lane();
    lanes->next_lane = make_lane(0);
    lanes->next_lane->next_lane = make_lane(1);

    bands_hdr.sens_level = 2;
    bands_hdr.norm_band_ii = 1.25;
    bands_hdr.min_top_band_thick = 3;
    bands_hdr.min_bot_band_thick = 5;
    bands_hdr.hdr_bits = 0x12;
    bands_hdr.reclen = 0; // written as 488
    bands_hdr.nadds = 1;
    bands_hdr.res_b = 2;
    // Bands are passed as a linked list with a head node, unlike the spots of block 35, which are
    // passed as a bin.
    bands = sp_make_spot();
    bands->next = make_band(0);
    bands->next->next = make_band(1);

    // Sized once, before the links are made: growing the vector later would move the regions and
    // leave the next pointers dangling. jw[0] is the head and holds no data.
    jw.resize(3);
    jw[1] =
        JW_REGION{{1.5, 2.5, -3.0}, 4, 5, 0x3, {1, 2, 3, 4}, 3, {{1, 2}, {3, 4}, {5, 6}}, nullptr};
    jw[2] = JW_REGION{{0, 0, 0}, 0, -1, 0, {0, 0, 0, 9}, 0, {}, nullptr};
    // The links must follow the assignments above, because those overwrite the whole region, next
    // included, with a null pointer.
    jw[0].next = &jw[1];
    jw[1].next = &jw[2];

    vy.value = 3.25;
    for (int k = 0; k < 14; k++)
        vy.ints_a[k] = k;
    for (int k = 0; k < 4; k++)
        vy.ints_b[k] = 100 + k;
    for (int k = 0; k < 15; k++)
        vy.ints_c[k] = -k;
    const char* texts[5] = {"Gel 1", "Lanes", "", "x", "y"};
    for (int k = 0; k < 5; k++)
        std::strcpy(vy.texts[k], texts[k]);
    // The text at index 2 is empty, yet its eleventh byte is set. The field has to travel at full
    // width, not up to its first 0, and expect_vy would notice a reader or writer that stops at
    // the terminator.
    vy.texts[2][10] = 'Z';
    vy.spare = 12345; // not stored

    list_ = io_alloc_item_list(count());
    for (int i = 0; i < count(); i++) {
        ANALYSIS_ITEM* it = list_[i] = io_alloc_item();
        it->analysis_type = BLOCK_ORDER[(size_t)i];
        switch (it->analysis_type) {
        case 44:
            // The cells are complete here. A push_back after this point could move them and leave
            // the item with an old address.
            it->analysis_hdr_ptr = &blot_hdr, it->analysis_ptr = blot_cells.data();
            break;
        case 36:
        case 47:
            // Types 36 and 47 share one record, so releasing records item by item would release
            // this one twice.
            it->analysis_ptr = &back;
            break;
        case 34:
            it->analysis_hdr_ptr = &spot_region_hdr, it->analysis_ptr = spot_regions;
            break;
        case 40:
            it->analysis_hdr_ptr = &plate_hdr, it->analysis_ptr = plates;
            break;
        case 35:
            it->analysis_hdr_ptr = &spots_hdr, it->analysis_ptr = spots;
            break;
        case 41:
            // No header is given for the colonies; the one that comes back is checked against
            // fixed values in expect_sample_blocks.
            it->analysis_ptr = colonies;
            break;
        case 33:
            // The item points at an entry of the pointer array, not at a list. num_lists in the
            // set tells how many entries count from there: 1 here, 2 for type 38.
            it->analysis_hdr_ptr = &std_sets[0], it->analysis_ptr = &std_lists[0];
            break;
        case 38:
            it->analysis_hdr_ptr = &std_sets[1], it->analysis_ptr = &std_lists[1];
            break;
        case 45:
            it->analysis_hdr_ptr = &std_sets[2], it->analysis_ptr = &std_lists[3];
            break;
        case 32:
            it->analysis_hdr_ptr = &lane_hdr, it->analysis_ptr = lanes;
            break;
        case 31:
            it->analysis_hdr_ptr = &bands_hdr, it->analysis_ptr = bands;
            break;
        case 46:
            it->analysis_ptr = jw.data();
            break;
        case 50:
            it->analysis_ptr = &vy;
            break;
        }
    }
}

SampleBlocks::~SampleBlocks() {
    // Frees just the item shells with kx_free. io_free_item is not used, since the records belong
    // to this object: some are members or vector storage, and the rest are released below by the
    // function that fits their kind.
    for (int i = 0; list_ && i < count(); i++)
        kx_free(list_[i]);
    kx_free(list_);
    free_regions(spot_regions);
    free_regions(plates);
    spb_bin_destroy(&spots);
    spb_bin_destroy(&colonies);
    for (STDLIST* l : std_lists)
        std_free_list(l);
    ln_free_lanes(lanes);
    sp_free_list(bands);
}

// Returns the first item of that type, or null if there is none. The item stays the property of
// this object, so a caller may put it into an array of its own but must not free it.
ANALYSIS_ITEM* SampleBlocks::item(int type) const {
    for (int i = 0; i < count(); i++)
        if (list_[i]->analysis_type == type) return list_[i];
    return nullptr;
}

// --- checks -----------------------------------------------------------------

void expect_blot(const ANALYSIS_ITEM* item, const SampleBlocks& want) {
    SCOPED_TRACE("blot grid");
    const BLOT_HDR* h = (const BLOT_HDR*)item->analysis_hdr_ptr;
    const BLOT_CELL* c = (const BLOT_CELL*)item->analysis_ptr;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(c, nullptr);
    // A copy takes the version the writer sets, leaving the sample as it was. Comparing the whole
    // header with memcmp also covers the reserved words, such as res2 = 7 and res4 = -3.
    BLOT_HDR w = want.blot_hdr;
    w.version = 1;
    EXPECT_EQ(std::memcmp(h, &w, sizeof w), 0);
    for (size_t i = 0; i < want.blot_cells.size(); i++) {
        BLOT_CELL wc = want.blot_cells[i];
        // The stored cell has no selection, while the sample keeps it; cell 1 is the one this
        // concerns.
        wc.flags &= ~CELL_SELECTED;
        EXPECT_EQ(std::memcmp(&c[i], &wc, sizeof wc), 0) << "cell " << i;
    }
}

void expect_background(const ANALYSIS_ITEM* item, const SampleBlocks& want) {
    SCOPED_TRACE("background");
    const IMG_BACKGROUND* b = (const IMG_BACKGROUND*)item->analysis_ptr;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rows_per_cell, want.back.rows_per_cell);
    EXPECT_EQ(b->cols_per_cell, want.back.cols_per_cell);
    ASSERT_NE(b->values, nullptr);
    // Compares the 64 numbers behind the pointer; comparing the structures themselves would
    // compare addresses.
    EXPECT_EQ(std::memcmp(b->values, want.back.values, 64 * sizeof(int32_t)), 0);
}

void expect_same_region(const SPOT_REGION* got, const SPOT_REGION* w) {
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->name, w->name);
    EXPECT_EQ(got->region_type, w->region_type);
    EXPECT_EQ(got->region_number, w->region_number);
    EXPECT_EQ(got->x_loc, w->x_loc);
    EXPECT_EQ(got->y_loc, w->y_loc);
    // Width and height are expected back in their low 16 bits. The samples, at most 600, fit
    // unchanged; a width of 65537 would be expected as 1.
    EXPECT_EQ(got->width, w->width & 0xFFFF);
    EXPECT_EQ(got->height, w->height & 0xFFFF);
    EXPECT_EQ(got->radius, w->radius);
    EXPECT_EQ(got->num_sel_spots, w->num_sel_spots);
    EXPECT_EQ(got->num_spots, w->num_spots);
    EXPECT_EQ(got->min_spot_size, w->min_spot_size);
    EXPECT_EQ(got->min_spot_inten, w->min_spot_inten);
    EXPECT_EQ(got->area, w->area);
    EXPECT_STREQ(got->old_ss_name, w->old_ss_name);
    EXPECT_EQ(got->f, w->f);
    // This has to be an ASSERT: the loop below indexes the read array by the wanted count, and
    // would run past its end if fewer were read.
    ASSERT_EQ(got->num_img_chars, w->num_img_chars);
    if (w->num_img_chars < 1) {
        EXPECT_EQ(got->img_chars, nullptr);
    }
    for (int i = 0; i < w->num_img_chars; i++) {
        EXPECT_STREQ(got->img_chars[i].label, w->img_chars[i].label);
        EXPECT_STREQ(got->img_chars[i].value, w->img_chars[i].value);
    }
    EXPECT_EQ(got->min_ii, w->min_ii);
    EXPECT_EQ(got->max_ii, w->max_ii);
    EXPECT_EQ(got->min_i, w->min_i);
    EXPECT_EQ(got->max_i, w->max_i);
    EXPECT_EQ(got->min_area, w->min_area);
    EXPECT_EQ(got->max_area, w->max_area);
    EXPECT_EQ(got->next_spot_num, w->next_spot_num);
    EXPECT_EQ(got->filter_count, w->filter_count);
    EXPECT_EQ(got->filter_exclude, w->filter_exclude);
    EXPECT_EQ(got->num_inactive, w->num_inactive);
    // not stored: the defaults of a new region
    EXPECT_EQ(got->filter_width, 3);
    EXPECT_EQ(got->min_width, 6);
}

void expect_regions(const ANALYSIS_ITEM* item, const REGION_HDR& hdr, const SPOT_REGION* head) {
    SCOPED_TRACE("regions of type " + std::to_string(item->analysis_type));
    const REGION_HDR* h = (const REGION_HDR*)item->analysis_hdr_ptr;
    const SPOT_REGION* got = (const SPOT_REGION*)item->analysis_ptr;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(got, nullptr);
    // Compared without any change, so the region header must come back exactly as the sample has
    // it, in contrast to the spot, lane and standard headers.
    EXPECT_EQ(std::memcmp(h, &hdr, sizeof hdr), 0);
    // list_length does not count the head node, and the loop skips it too. Since it stops at the
    // shorter list, this check is what catches a missing or extra region.
    ASSERT_EQ(list_length(got), list_length(head));
    for (const SPOT_REGION *g = got->next, *w = head->next; g && w; g = g->next, w = w->next)
        expect_same_region(g, w);
}

namespace {

// expect_same_front: the fields the spot and band records share.
void expect_same_front(const SPOT* got, const SPOT* w) {
    EXPECT_EQ(got->number, w->number);
    EXPECT_EQ(got->ii, w->ii);
    EXPECT_EQ(got->ii2, w->ii2);
    EXPECT_EQ(got->flags, w->flags);
    // The selection bit is masked out of the wanted value, because the writer drops it in the file
    // and leaves the record in memory alone.
    EXPECT_EQ(got->flags2, w->flags2 & ~SPOT2_SELECTED);
    EXPECT_EQ(got->area, w->area);
    EXPECT_EQ(got->x, w->x);
    EXPECT_EQ(got->y, w->y);
    EXPECT_EQ(got->height, w->height);
    EXPECT_EQ(got->width, w->width);
    EXPECT_EQ(got->band_fw, w->band_fw);
    EXPECT_EQ(got->left_ext, w->left_ext);
    EXPECT_EQ(got->right_ext, w->right_ext);
    EXPECT_EQ(got->marked_word, w->marked_word);
    EXPECT_EQ(got->value, w->value);
    EXPECT_EQ(got->value2, w->value2);
    EXPECT_EQ(got->sig_dv, w->sig_dv);
    EXPECT_EQ(got->back_dv, w->back_dv);
    EXPECT_STREQ(got->name, w->name);
    // sizeof is taken from the array member, so all 36 entries are compared.
    EXPECT_EQ(std::memcmp(got->bnd_x, w->bnd_x, sizeof w->bnd_x), 0);
    EXPECT_EQ(std::memcmp(got->bnd_y, w->bnd_y, sizeof w->bnd_y), 0);
}

} // namespace

void expect_same_spot(const SPOT* got, const SPOT* w) {
    ASSERT_NE(got, nullptr);
    SCOPED_TRACE(std::string("spot ") + w->name);
    expect_same_front(got, w);
    EXPECT_EQ(got->colony_number, w->colony_number);
    ASSERT_EQ(got->num_spot_chars, w->num_spot_chars);
    if (w->num_spot_chars == 0) {
        EXPECT_EQ(got->spot_chars, nullptr);
    }
    for (int i = 0; i < w->num_spot_chars; i++) {
        EXPECT_STREQ(got->spot_chars[i].label, w->spot_chars[i].label);
        EXPECT_STREQ(got->spot_chars[i].value, w->spot_chars[i].value);
    }
    EXPECT_EQ(got->embryo_a, w->embryo_a);
    EXPECT_EQ(got->embryo_b, w->embryo_b);
    // not stored in the 2-D record: the defaults of a new spot
    EXPECT_EQ(got->num_pixels, 0);
    // The sample spots have 5 here, so a 0 shows that the field came from a new spot and not from
    // the file. Bands differ: expect_same_band wants their num_faint and num_back preserved.
    EXPECT_EQ(got->num_faint, 0);
    EXPECT_EQ(got->num_back, 1);
    EXPECT_EQ(got->result, nullptr);
}

void expect_spots(const ANALYSIS_ITEM* item, const SampleBlocks& want) {
    SCOPED_TRACE("2-D spots");
    const SPOT_HDR* h = (const SPOT_HDR*)item->analysis_hdr_ptr;
    const SPOT* head = (const SPOT*)item->analysis_ptr;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(head, nullptr);
    // nrec is filled in along with the version and reclen, because the sample header may not have
    // been through a writer yet. Its own reclen of 123 must not come back.
    SPOT_HDR w = want.spots_hdr;
    w.version = 5;
    w.reclen = 488;
    w.nrec = 3;
    EXPECT_EQ(std::memcmp(h, &w, sizeof w), 0);
    ASSERT_EQ(list_length(head), 3);
    // in bin order: the third spot's bin comes first, then the second's
    SPOT* found[3] = {};
    // The wanted spots are looked up by the positions the constructor used and placed in file
    // order, so the loop below can walk both sides in step.
    spb_find_spot(want.spots, &found[0], 100, 5, nullptr);
    spb_find_spot(want.spots, &found[1], 40, 20, nullptr);
    spb_find_spot(want.spots, &found[2], 300, 20, nullptr);
    const SPOT* g = head->next;
    for (const SPOT* s : found) {
        expect_same_spot(g, s);
        // Stepping on without a null test relies on the length of 3 asserted above.
        g = g->next;
    }
}

void expect_same_lane(const LANE* got, const LANE* w) {
    ASSERT_NE(got, nullptr);
    SCOPED_TRACE(std::string("lane ") + w->lane_name);
    EXPECT_STREQ(got->lane_name, w->lane_name);
    EXPECT_EQ(got->lane_number, w->lane_number);
    int bases = 0;
    // The wanted list controls the loop. If the read list is shorter, a becomes null and the
    // ASSERT ends the comparison instead of following it.
    for (const FEATURE *a = got->base_ptrs->next, *b = w->base_ptrs->next; b;
         a = a ? a->next : nullptr, b = b->next, bases++) {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->feat.x, b->feat.x);
        EXPECT_EQ(a->feat.y, b->feat.y);
    }
    // Compared with the nodes just counted, 2 for the first lane, because the sample's own field
    // says 7 until a writer has corrected it.
    EXPECT_EQ(got->num_base_ptrs, bases);
    EXPECT_EQ(got->left_width, w->left_width);
    EXPECT_EQ(got->right_width, w->right_width);
    EXPECT_EQ(got->max_angle, w->max_angle);
    EXPECT_EQ(got->bckgrnd_type, w->bckgrnd_type);
    EXPECT_EQ(got->min_top_band_thick, w->min_top_band_thick);
    EXPECT_EQ(got->min_bot_band_thick, w->min_bot_band_thick);
    EXPECT_EQ(got->band_threshold, w->band_threshold);
    // An ASSERT again, as are the checks of the profile and characteristic counts below: the loops
    // index the read arrays by the wanted counts.
    ASSERT_EQ(got->num_center_points, w->num_center_points);
    for (int i = 0; i < w->num_center_points; i++) {
        EXPECT_EQ(got->center_coords[i].x, w->center_coords[i].x);
        EXPECT_EQ(got->center_coords[i].y, w->center_coords[i].y);
    }
    EXPECT_EQ(got->f, w->f & ~LANE_SELECTED);
    EXPECT_EQ(got->max_detect, w->max_detect);
    EXPECT_EQ(got->pct_threshold, w->pct_threshold);
    EXPECT_EQ(got->not_reported, w->not_reported);
    EXPECT_EQ(got->num_alleles, w->num_alleles);
    EXPECT_EQ(got->tier_num, w->tier_num);
    EXPECT_EQ(got->norm_ii, w->norm_ii);
    EXPECT_EQ(got->int_method, w->int_method);
    ASSERT_EQ(got->num_data_values, w->num_data_values);
    if (w->num_data_values == 0) {
        EXPECT_EQ(got->data_values, nullptr);
    }
    for (int i = 0; i < w->num_data_values; i++)
        EXPECT_EQ(got->data_values[i], w->data_values[i]);
    ASSERT_EQ(got->num_lane_chars, w->num_lane_chars);
    EXPECT_EQ(got->num_labeled_chars, w->num_labeled_chars);
    // The entries are reached through a pointer each, so both the pointer array and the strings
    // behind it are tested.
    for (int i = 0; i < w->num_lane_chars; i++) {
        EXPECT_STREQ(got->lane_chars[i]->label, w->lane_chars[i]->label);
        EXPECT_STREQ(got->lane_chars[i]->value, w->lane_chars[i]->value);
    }
    for (const char* text : got->old_lane_chars)
        EXPECT_EQ(text, nullptr);
}

void expect_lanes(const ANALYSIS_ITEM* item, const SampleBlocks& want) {
    SCOPED_TRACE("lanes");
    const LANE_HDR* h = (const LANE_HDR*)item->analysis_hdr_ptr;
    const LANE* head = (const LANE*)item->analysis_ptr;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(head, nullptr);
    LANE_HDR w = want.lane_hdr;
    w.version_number = 5;
    w.num_lanes = 2;
    EXPECT_EQ(std::memcmp(h, &w, sizeof w), 0);
    const LANE* g = head->next_lane;
    // A read list that is too short gives a null g, which expect_same_lane reports while the loop
    // safely goes on to the next wanted lane.
    for (const LANE* l = want.lanes->next_lane; l; l = l->next_lane, g = g ? g->next_lane : nullptr)
        expect_same_lane(g, l);
    // Catches extra lanes at the end, which the loop above does not see.
    EXPECT_EQ(g, nullptr);
}

void expect_same_band(const SPOT* got, const SPOT* w) {
    ASSERT_NE(got, nullptr);
    SCOPED_TRACE("band " + std::to_string(w->number));
    // Shares the common fields with the spots. Characteristics, colony_number and the embryo words
    // are not compared for bands.
    expect_same_front(got, w);
    EXPECT_EQ(got->num_faint, w->num_faint);
    EXPECT_EQ(got->num_back, w->num_back);
}

void expect_bands(const ANALYSIS_ITEM* item, const SampleBlocks& want) {
    SCOPED_TRACE("bands");
    const SPOT_HDR* h = (const SPOT_HDR*)item->analysis_hdr_ptr;
    const SPOT* head = (const SPOT*)item->analysis_ptr;
    ASSERT_NE(h, nullptr);
    ASSERT_NE(head, nullptr);
    SPOT_HDR w = want.bands_hdr;
    // Band blocks carry version 4, spot blocks 5, although both use SPOT_HDR and a reclen of 488.
    w.version = 4;
    w.reclen = 488;
    w.nrec = 2;
    EXPECT_EQ(std::memcmp(h, &w, sizeof w), 0);
    ASSERT_EQ(list_length(head), 2);
    expect_same_band(head->next, want.bands->next);
    expect_same_band(head->next->next, want.bands->next->next);
}

void expect_vy(const ANALYSIS_ITEM* item, const VY_IMG_STATE& want) {
    SCOPED_TRACE("1-D image state");
    const VY_IMG_STATE* v = (const VY_IMG_STATE*)item->analysis_ptr;
    ASSERT_NE(v, nullptr);
    VY_IMG_STATE w = want;
    // The sample has 12345 here and the file does not keep it. With spare cleared in the copy,
    // memcmp can cover the rest, including the bytes behind the end of a text.
    w.spare = 0;
    EXPECT_EQ(std::memcmp(v, &w, sizeof w), 0);
}

void expect_same_std_list(const STDLIST* got, const STDLIST* want) {
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->int_method, want->int_method);
    EXPECT_EQ(got->extrap_method, want->extrap_method);
    EXPECT_EQ(got->precision, want->precision);
    EXPECT_STREQ(got->name, want->name);
    EXPECT_STREQ(got->name2, want->name2);
    // the active markers, in order, none selected, no row or links
    int k = 0;
    // j runs over the sample's markers and k over the read ones. k stays behind by the inactive
    // markers skipped so far: if marker 1 is inactive, marker 2 is compared with read marker 1.
    for (int j = 0; j < want->num_points; j++) {
        const MARKER& m = want->markers[j];
        if (!(m.flags & MARKER_ACTIVE)) continue;
        // Stops before reading past the end when fewer markers came back than the sample has
        // active ones.
        ASSERT_LT(k, got->num_points);
        const MARKER& r = got->markers[k++];
        EXPECT_EQ(r.x, m.x);
        EXPECT_EQ(r.y, m.y);
        EXPECT_EQ(r.value, m.value);
        EXPECT_EQ(r.lane_num, m.lane_num);
        EXPECT_EQ(r.flags, m.flags & ~MARKER_SELECTED);
        EXPECT_EQ(r.ix, m.ix);
        EXPECT_EQ(r.iy, m.iy);
        EXPECT_EQ(r.row_num, 0);
        EXPECT_EQ(r.next_val, nullptr);
        EXPECT_EQ(r.next_y, nullptr);
    }
    // k now equals the number of active markers in the sample, so this finds any surplus in the
    // read list.
    EXPECT_EQ(got->num_points, k);
}

namespace {

void expect_stnd(const ANALYSIS_ITEM* item, const STD_LIST_SET& set, STDLIST* const* lists) {
    SCOPED_TRACE("standards of type " + std::to_string(item->analysis_type));
    const STD_LIST_SET* s = (const STD_LIST_SET*)item->analysis_hdr_ptr;
    STDLIST* const* got = (STDLIST* const*)item->analysis_ptr;
    ASSERT_NE(s, nullptr);
    ASSERT_NE(got, nullptr);
    STD_LIST_SET w = set;
    // The samples start with 0 in first; 5 is what a written set has there. The remaining words,
    // such as the 77 of the first set, must be unchanged.
    w.first = 5;
    EXPECT_EQ(std::memcmp(s, &w, sizeof w), 0);
    for (int i = 0; i < set.num_lists; i++) {
        const STDLIST* g = got[i];
        const STDLIST* l = lists[i];
        ASSERT_NE(g, nullptr);
        // Checked here and not in expect_same_std_list, which leaves clean out of its comparison.
        EXPECT_EQ(g->clean, 0);
        expect_same_std_list(g, l);
    }
}

void expect_jw(const ANALYSIS_ITEM* item, const SampleBlocks& want) {
    SCOPED_TRACE("jw regions");
    const JW_REGION* head = (const JW_REGION*)item->analysis_ptr;
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(list_length(head), 2);
    const JW_REGION* g = head->next;
    for (const JW_REGION* w = want.jw[0].next; w; w = w->next, g = g->next) {
        // Both sides are copied so that next can be nulled; the links are addresses and differ
        // between the sample and the read list. Bit 0 of flags is not stored, so 0x3 is expected
        // back as 0x2.
        JW_REGION expect = *w;
        expect.flags &= ~1u;
        expect.next = nullptr;
        JW_REGION copy = *g;
        copy.next = nullptr;
        // Covers the whole point array too, so the reader has to leave unused points at 0; the
        // second region has none in use.
        EXPECT_EQ(std::memcmp(&copy, &expect, sizeof expect), 0);
    }
}

} // namespace

void expect_sample_blocks(ANALYSIS_ITEM** list, int n, const SampleBlocks& want) {
    // Fatal, as the types below are matched by position. A failed ASSERT inside one of the called
    // comparisons ends just that comparison, and the loop goes on with the next block.
    ASSERT_EQ(n, want.count());
    for (int i = 0; i < n; i++) {
        const ANALYSIS_ITEM* it = list[i];
        ASSERT_EQ(it->analysis_type, BLOCK_ORDER[(size_t)i]);
        switch (it->analysis_type) {
        case 44:
            expect_blot(it, want);
            break;
        case 36:
        case 47:
            expect_background(it, want);
            break;
        case 34:
            expect_regions(it, want.spot_region_hdr, want.spot_regions);
            break;
        case 40:
            expect_regions(it, want.plate_hdr, want.plates);
            break;
        case 35:
            expect_spots(it, want);
            break;
        case 41: {
            SCOPED_TRACE("colonies");
            // The sample gives no colony header, so the expectation is built from zeros plus the
            // version and record length the writer fills in.
            SPOT_HDR w{};
            w.version = 5;
            w.reclen = 488;
            ASSERT_NE(it->analysis_hdr_ptr, nullptr);
            EXPECT_EQ(std::memcmp(it->analysis_hdr_ptr, &w, sizeof w), 0);
            ASSERT_NE(it->analysis_ptr, nullptr);
            // An empty bin still reads back as a head node; the pointer itself being null would
            // mean an empty block instead.
            EXPECT_EQ(((const SPOT*)it->analysis_ptr)->next, nullptr);
            break;
        }
        case 33:
            expect_stnd(it, want.std_sets[0], &want.std_lists[0]);
            break;
        case 38:
            expect_stnd(it, want.std_sets[1], &want.std_lists[1]);
            break;
        case 45:
            expect_stnd(it, want.std_sets[2], &want.std_lists[3]);
            break;
        case 32:
            expect_lanes(it, want);
            break;
        case 31:
            expect_bands(it, want);
            break;
        case 46:
            expect_jw(it, want);
            break;
        case 50:
            expect_vy(it, want.vy);
            break;
        }
    }
}

std::vector<ANALYSIS_ITEM*> read_zo(const std::string& path) {
    ANALYSIS_ITEM** list = nullptr;
    int n = io_read_app(path.c_str(), AP_TARVEX, &list);
    // EXPECT is needed because ASSERT cannot be used in a function that returns a value. After a
    // failed read n is -1, the loop does not run and the caller gets an empty vector, which its
    // own size check has to catch.
    EXPECT_GT(n, 0) << path;
    std::vector<ANALYSIS_ITEM*> items;
    for (int i = 0; i < n; i++)
        items.push_back(list[i]);
    // Releases just the array of pointers. The items now belong to the caller, who hands them to
    // free_items.
    kx_free(list);
    return items;
}

void free_items(std::vector<ANALYSIS_ITEM*>& items) {
    // Two steps per item: io_free_item releases what is attached to it, kx_free the item itself.
    // Clearing the vector afterwards leaves no dangling pointers, so a second call does nothing.
    for (ANALYSIS_ITEM* it : items) {
        io_free_item(it);
        kx_free(it);
    }
    items.clear();
}

std::string python_blocks(const std::string& path) {
    std::istringstream all(python_check({path}));
    std::string line, out;
    while (std::getline(all, line))
        if (line.rfind("block", 0) == 0) out += line + "\n";
    return out;
}
