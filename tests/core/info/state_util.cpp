/*
 * Fills a ZO_INFO record with telling values and checks that a second record still holds them
 * after a save and a load. Tables of member pointers name the fields each saved state keeps, and
 * the same tables drive the comparisons, while fill_info uses two of them for filling. A test
 * takes a record from new_info, passes it to fill_info, and hands the restored record and the
 * filled one to expect_prefs_kept or expect_image_kept. The values are fixed by field, index and
 * seed, so two fills give the same record and a field swapped with a neighbour tends to show up as
 * a mismatch.
 */
#include "tests/core/info/state_util.h"

#include "core/info/zo_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using InfoInt = int32_t ZO_INFO::*;

// Fields kept by both saved states.
const std::pair<const char*, InfoInt> BOTH[] = {
#define F(x)                                                                                       \
    { #x, &ZO_INFO::x }
    F(analysis_mode),
    F(selection_mode),
    F(band_int_method),
    F(band_extrap_method),
    F(decimals),
    F(blot_int_method),
    F(blot_extrap_method),
    F(blot_precision),
    F(mw_int_method),
    F(mw_extrap_method),
    F(mw_precision),
    F(pi_int_method),
    F(pi_extrap_method),
    F(pi_precision),
    F(show_annot),
    F(band_stems),
    F(show_band_bounds),
    F(show_band_labels),
    F(spot_circles),
    F(show_spot_bounds),
    F(show_spot_stds),
    F(show_spot_numbers),
    F(show_spot_names),
    F(show_blot_axis_labels),
    F(show_blot_cell_labels),
    F(show_blot_cell_names),
    F(colony_circles),
    F(show_colony_numbers),
    F(show_colony_names),
    F(DASprompt),
    F(DASdots),
    F(spot_filtered),
    F(color_curr),
    F(color_region),
    F(color_stds),
    F(color_unquant),
    F(color_manquant),
    F(color_bands),
    F(color_lanes),
    F(color_spots),
    F(color_grid),
    F(color_norm),
    F(color_colonies),
    F(color_picked),
    F(color_manual_picked),
    F(color_filtered),
    F(cmap_id),
    F(cmap_level),
    F(cmap_width),
    F(lane_info_a),
    F(lane_info_b),
    F(remembered_reserved_a),
    F(band_thick_saved),
    F(band_dark_saved),
    F(find_bands_quantify),
    F(add_band_choice),
    F(spt_det_size_saved),
    F(spt_det_intensity_saved),
    F(grid_rows_saved),
    F(grid_cols_saved),
    F(col_det_size_saved),
    F(col_det_intensity_saved),
    F(lane_bkgd_a),
    F(lane_profile_a),
    F(lane_profile_b),
    F(lane_profile_c),
    F(ln_prf_invlog),
    F(interp_mode),
    F(band_asgn_choice),
    F(reserved_flag),
};

// Fields only the preferences keep.
const std::pair<const char*, InfoInt> PREFS_ONLY[] = {
    F(find_choice),  F(add_spot_choice), F(remembered_reserved_b),
    F(ADcutoff),     F(IMCcutoff),       F(MKGcutoff),
    F(dtool_value),  F(bCSVNoCol),       F(iCSVColDelim),
    F(iCSVDecPt),    F(bTextBandName),   F(SCAN_Bright),
    F(SCAN_DPI),     F(SCAN_Trans),      F(SCAN_Rotate),
    F(SCAN_Rot_Deg), F(SCAN_Width),      F(SCAN_Length),
    F(SCAN_Color),   F(CAM_Exposure),    F(CAM_AutoExpo),
    F(CAM_ShortExp), F(CAM_Color),       F(bHM_AreaInSqMM),
    F(iHM_MMLine),   F(iHM_RedCutoff),   F(iBackAngle),
    F(iLaneWidth),   F(DTOOL_bBandSize), F(DTOOL_bLowestPts),
};

// Fields only the image state applies.
const std::pair<const char*, InfoInt> IMAGE_ONLY[] = {
    F(man_bg),
    F(noquant_cells),
    F(elisa_algor),
#undef F
};

using InfoText = char (ZO_INFO::*)[ZO_FILE_SIZE];
// Both saved states are expected to keep these, since expect_texts serves both checks. The member
// pointer type admits only arrays of exactly ZO_FILE_SIZE characters; a text of another size, or
// one that only the preferences keep, needs its own lines in fill_info and expect_prefs_kept.
const std::pair<const char*, InfoText> TEXTS[] = {
    {"std_file_cal", &ZO_INFO::std_file_cal},     {"std_file_bands", &ZO_INFO::std_file_bands},
    {"std_file_spots", &ZO_INFO::std_file_spots}, {"std_file_blots", &ZO_INFO::std_file_blots},
    {"equal_file", &ZO_INFO::equal_file},         {"loc_images", &ZO_INFO::loc_images},
    {"loc_import", &ZO_INFO::loc_import},
};

// Fills a text field to its last usable character, so a copy that is one short is noticed. With
// size 8 and tag "n0" the field gets "/lab/n0" and the terminator. The size must be at least 1,
// because size - 1 would wrap round at 0.
void put(char* field, size_t size, const std::string& tag) {
    std::string t = full_text(tag, size - 1);
    // The string has size - 1 characters, so copying size bytes takes its terminating zero along
    // and leaves no old byte in the field.
    std::memcpy(field, t.c_str(), size);
}

// The EXPECT macro lets the loop go on after a mismatch, so one run reports every differing field
// by its table name.
void expect_ints(const ZO_INFO& got, const ZO_INFO& want,
                 const std::pair<const char*, InfoInt>* fields, size_t n) {
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(got.*fields[i].second, want.*fields[i].second) << fields[i].first;
}

// Texts are compared up to their terminator; bytes behind it do not count.
void expect_texts(const ZO_INFO& got, const ZO_INFO& want) {
    for (const auto& t : TEXTS)
        EXPECT_STREQ(got.*t.second, want.*t.second) << t.first;
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ(got.old_names[i], want.old_names[i]) << "old name " << i;
}

} // namespace

// The record is value-initialised before the defaults are set, and the caller owns it.
std::unique_ptr<ZO_INFO> new_info() {
    auto info = std::make_unique<ZO_INFO>();
    zo_info_defaults(info.get());
    return info;
}

// Gives exactly n characters with the tag near the front, so that cutting a long text still leaves
// it distinct. The filler holds spaces, quotes, an ampersand and angle brackets, which a text
// format has to escape. For "dtool" and 20 the result is /lab/dtool/R&D <"quo. An n below the
// prefix length cuts the prefix, and possibly the tag, instead.
std::string full_text(const std::string& tag, size_t n) {
    std::string t = "/lab/" + tag + "/";
    while (t.size() < n)
        t += "R&D <\"quoted\"> abcdefghijklmnopqrstuvwxyz0123456789";
    return t.substr(0, n);
}

// Each seed gives another set: switches such as bAscending and bUseCount take opposite values and
// swap them from one seed to the next. Seeds 0 to 3 are the ones fill_info uses.
void fill_filter(FILT_PREFS* f, int seed) {
    *f = FILT_PREFS{};
    f->bInitialized = 1;
    f->variable = (seed + 1) % 4;
    f->bAscending = seed % 2;
    f->bUseCount = 1 - seed % 2;
    f->bUseTooClose = 1;
    f->bTooCloseMM = (seed + 1) % 2;
    f->bStartWithPrefs = seed % 2;
    f->count = 1000 + seed;
    f->too_close = 15 + seed;
    f->extra_choice = 4 + seed % 4;
    for (int m = 0; m < 6; m++) {
        f->measure[m].bInUse = (m + seed) % 2;
        // Multiples of an eighth and of a half are exact in binary, which lets same_filter compare
        // with ==. Seed 2 and m 3 give 2.5 here and 5032.5 for the maximum.
        f->measure[m].min = 0.125 * (m + 1) + seed;
        f->measure[m].max = 5000.5 + 10 * m + seed;
    }
}

// Resets the plan, sets the fields common to all kinds, then the group that belongs to the kind.
// The fields of the other group stay at their initial values, and same_plan compares those as
// well, so a value turning up in the wrong group is a mismatch.
void fill_plan(TESK_PLAN* p, int kind, int seed) {
    *p = TESK_PLAN{};
    p->tesk_switch_a = 1;
    p->bUseOffset = seed % 2;
    // Falling values such as this one need small seeds: with 0 to 3 it runs from 9 to 6, but a
    // seed above 9 would wrap in the 8-bit field.
    p->How_obtain = (uint8_t)(9 - seed);
    p->Combine = (uint8_t)(4 + seed % 4);
    p->Gridded = 1;
    p->Invert = (seed + 1) % 2;
    p->Rotate = (uint8_t)(seed % 4);
    p->Flip = (uint8_t)(3 - seed % 4);
    p->bDefineAuto = 1;
    p->tesk_switch_c = 1;
    p->bAutoAcquire = seed % 2;
    p->EditObjs = 1;
    p->tesk_switch_d = 1;
    p->bSizeInMM = (seed + 1) % 2;
    p->Report_type = (uint8_t)(7 - seed);
    p->bOverwrite = 1;
    p->color_choice = (uint8_t)(seed % 4);
    p->Filter = (uint8_t)((seed + 1) % 4);
    p->Comments = (uint8_t)((seed + 2) % 4);
    p->MarkPicked = 1;
    p->iDefineSize = 4000 + (uint32_t)seed;
    p->iNumImages = 120 + (uint32_t)seed;
    p->bInUse = 1;
    put(p->twain_source, sizeof p->twain_source, "twain" + std::to_string(seed));
    // Kinds 1 and 2 carry the data, detection and root name settings with a single standards name;
    // any other kind carries the two standards names instead.
    if (kind == 1 || kind == 2) {
        p->ucDataSave = (uint8_t)(seed % 8);
        p->ucDelay = (uint8_t)(6 - seed);
        p->bExitWhenDone = 1;
        p->bEditFiltered = 1;
        p->Detect = (uint8_t)(3 - seed % 4);
        p->report_switch = 1;
        p->filter_width = 31 - seed;
        p->min_width = 127 - seed;
        p->size = 63 - seed;
        p->intens = 100 + seed;
        put(p->root_name, sizeof p->root_name, "root" + std::to_string(seed));
        put(p->stdset_name2, sizeof p->stdset_name2, "menu" + std::to_string(seed));
    } else {
        put(p->stdset_names[0], sizeof p->stdset_names[0], "std1-" + std::to_string(seed));
        put(p->stdset_names[1], sizeof p->stdset_names[1], "std2-" + std::to_string(seed));
    }
}

// Overwrites the listed fields and leaves the rest of the record as it was. A field added to BOTH
// or TEXTS is filled by the loops here, but one added to PREFS_ONLY or IMAGE_ONLY needs its own
// assignment, or the check would merely compare what the record held before.
void fill_info(ZO_INFO* info) {
    // Starts even, so the first field of BOTH gets 0, the second 1, and so on. That suits the
    // on/off fields; the wider ones are overwritten below. The counter is not reset: after the 70
    // fields it stands at 72, and the later loops go on from there with distinct numbers.
    int next = 2;
    for (const auto& f : BOTH)
        info->*f.second = next++ % 2;
    // values of their own within their widths
    info->analysis_mode = 2;
    info->selection_mode = 3;
    int32_t* plain[] = {&info->band_int_method, &info->band_extrap_method, &info->decimals,
                        &info->blot_int_method, &info->blot_extrap_method, &info->blot_precision,
                        &info->mw_int_method,   &info->mw_extrap_method,   &info->mw_precision,
                        &info->pi_int_method,   &info->pi_extrap_method,   &info->pi_precision};
    for (int32_t* w : plain)
        *w = next++;
    int32_t* colors[] = {&info->color_curr,          &info->color_region,   &info->color_stds,
                         &info->color_unquant,       &info->color_manquant, &info->color_bands,
                         &info->color_lanes,         &info->color_spots,    &info->color_grid,
                         &info->color_norm,          &info->color_colonies, &info->color_picked,
                         &info->color_manual_picked, &info->color_filtered};
    int c = 0;
    for (int32_t* w : colors)
        *w = (c++ * 37 + 4) % 256;
    info->cmap_id = 4;
    info->cmap_level = 40;
    info->cmap_width = 80;
    int32_t* remembered[] = {
        &info->lane_info_a,      &info->lane_info_b,     &info->remembered_reserved_a,
        &info->band_thick_saved, &info->band_dark_saved, &info->find_bands_quantify,
        &info->add_band_choice,  &info->grid_rows_saved, &info->grid_cols_saved,
        &info->lane_bkgd_a,      &info->lane_profile_a,  &info->lane_profile_b,
        &info->lane_profile_c,   &info->band_asgn_choice};
    for (int32_t* w : remembered)
        *w = next++;
    // This and the next three values exceed 65535, so keeping only their low 16 bits would change
    // them.
    info->spt_det_size_saved = 0x40018;
    info->spt_det_intensity_saved = 0x70040;
    info->col_det_size_saved = 0x3000B;
    info->col_det_intensity_saved = 0x6003D;
    info->ln_prf_invlog = 1;
    info->interp_mode = 2;
    info->reserved_flag = 1;
    info->find_choice = 1;
    info->add_spot_choice = 1;
    info->remembered_reserved_b = 1;
    info->man_bg = 1;
    info->noquant_cells = 1;
    info->elisa_algor = 42;
    info->ADcutoff = 17;
    info->IMCcutoff = 9;
    info->MKGcutoff = 30;
    for (const auto& t : TEXTS)
        put(info->*t.second, ZO_FILE_SIZE, t.first);
    for (int i = 0; i < 8; i++)
        put(info->old_names[i], ZO_OLD_NAME_SIZE, "n" + std::to_string(i));
    put(info->loc_repdir, sizeof info->loc_repdir, "reports");
    put(info->dtool_dir, sizeof info->dtool_dir, "dtool");
    info->dtool_value = 1234;
    info->bCSVNoCol = 1;
    info->iCSVColDelim = 2;
    info->iCSVDecPt = 1;
    info->bTextBandName = 0;
    // Negative and too large for a signed byte, so a lost sign or a narrowed store shows.
    info->SCAN_Bright = -250;
    info->SCAN_DPI = 5;
    info->SCAN_Trans = 1;
    info->SCAN_Rotate = 1;
    info->SCAN_Rot_Deg = 3;
    info->SCAN_Width = 29;
    info->SCAN_Length = 61;
    info->SCAN_Color = 6;
    info->CAM_Exposure = 0x2ABCDE;
    info->CAM_AutoExpo = 1;
    info->CAM_ShortExp = 0;
    info->CAM_Color = 5;
    info->bHM_AreaInSqMM = 1;
    info->iHM_MMLine = 12345;
    info->iHM_RedCutoff = 201;
    info->iBackAngle = 99;
    info->iLaneWidth = 120;
    info->DTOOL_bBandSize = 1;
    info->DTOOL_bLowestPts = 1;
    for (int i = 0; i < 4; i++) {
        fill_filter(&info->filt_prefs[i], i);
        // The kind follows from the plan's slot, so each slot is given the group of fields that
        // goes with it; the index doubles as the seed.
        fill_plan(&info->tesk_plans[i], zo_state_plan_kind(i), i);
    }
}

// Comparing member by member keeps padding bytes out of the result. The answer is a single bool,
// so a failed check names the filter set but not the field.
bool same_filter(const FILT_PREFS& a, const FILT_PREFS& b) {
    bool same = a.bInitialized == b.bInitialized && a.variable == b.variable &&
                a.bAscending == b.bAscending && a.bUseCount == b.bUseCount &&
                a.bUseTooClose == b.bUseTooClose && a.bTooCloseMM == b.bTooCloseMM &&
                a.bStartWithPrefs == b.bStartWithPrefs && a.count == b.count &&
                a.too_close == b.too_close && a.extra_choice == b.extra_choice;
    for (int m = 0; m < 6; m++)
        same = same && a.measure[m].bInUse == b.measure[m].bInUse &&
               a.measure[m].min == b.measure[m].min && a.measure[m].max == b.measure[m].max;
    return same;
}

// Also compares fields that fill_plan leaves at their initial values, such as tesk_word,
// bUsingRoot and curr_name, so these must come back unchanged too. S compares values, T texts up
// to their terminator.
bool same_plan(const TESK_PLAN& a, const TESK_PLAN& b) {
#define S(x) (a.x == b.x)
#define T(x) (std::strcmp(a.x, b.x) == 0)
    return S(tesk_switch_a) && S(How_obtain) && T(twain_source) && S(bAutoAcquire) &&
           S(color_choice) && S(Combine) && S(Gridded) && S(bInUse) && S(tesk_word) && S(Invert) &&
           S(Rotate) && S(Flip) && S(Comments) && S(bDefineAuto) && S(iDefineSize) &&
           S(bUseOffset) && S(bSizeInMM) && S(tesk_switch_c) && S(Detect) && S(filter_width) &&
           S(min_width) && S(size) && S(intens) && S(EditObjs) && S(tesk_switch_d) &&
           T(stdset_names[0]) && T(stdset_names[1]) && S(Filter) && S(report_switch) &&
           S(bEditFiltered) && S(Report_type) && S(MarkPicked) && S(bUsingRoot) && S(iNumImages) &&
           S(iCurrImage) && S(ucDelay) && T(root_name) && T(curr_name) && S(tesk_clear_word) &&
           S(ucDataSave) && S(bOverwrite) && S(bExitWhenDone) && T(stdset_name2);
#undef S
#undef T
}

// Leaves the IMAGE_ONLY fields out: a pass says nothing about them.
void expect_prefs_kept(const ZO_INFO& got, const ZO_INFO& want) {
    expect_ints(got, want, BOTH, std::size(BOTH));
    expect_ints(got, want, PREFS_ONLY, std::size(PREFS_ONLY));
    expect_texts(got, want);
    EXPECT_STREQ(got.loc_repdir, want.loc_repdir);
    EXPECT_STREQ(got.dtool_dir, want.dtool_dir);
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(same_filter(got.filt_prefs[i], want.filt_prefs[i])) << "filter set " << i;
        EXPECT_TRUE(same_plan(got.tesk_plans[i], want.tesk_plans[i])) << "plan " << i;
    }
}

// Does not look at the PREFS_ONLY fields, the two directories, the filter sets or the plans,
// whatever they hold.
void expect_image_kept(const ZO_INFO& got, const ZO_INFO& want) {
    expect_ints(got, want, BOTH, std::size(BOTH));
    expect_ints(got, want, IMAGE_ONLY, std::size(IMAGE_ONLY));
    expect_texts(got, want);
}
