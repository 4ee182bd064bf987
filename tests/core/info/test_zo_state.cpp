// The image state and the preferences state in memory: what each carries
// from the information record and back, the packed words at their edges,
// the filter sets and Tesk plans under both pairings of their names, and
// the colony single mode's four filter sets.

#include "core/info/zo_state.h"
#include "display/ih_cmap.h"
#include "tests/core/info/state_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// through_prefs / through_state: info's settings into a fresh record by way
// of the saved record in memory.
std::unique_ptr<ZO_INFO> through_prefs(ZO_INFO* info) {
    auto prf = std::make_unique<ZO_PRF_STATE>();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return the record. A failed save is reported and the round trip still goes on.
    EXPECT_EQ(zo_prf_retrieve(info, prf.get()), 1);
    auto fresh = new_info();
    zo_prf_init(fresh.get(), prf.get());
    return fresh;
}

std::unique_ptr<ZO_INFO> through_state(ZO_INFO* info) {
    auto st = std::make_unique<ZO_IMG_STATE>();
    // zo_state_retrieve gives no result to check, so a failure shows only in what the caller
    // compares afterwards.
    zo_state_retrieve(info, st.get());
    auto fresh = new_info();
    zo_state_init(fresh.get(), st.get());
    return fresh;
}

// Sets the global g_SingleMode for one scope. The initialiser of old runs before the constructor
// body, so it keeps the value from before the change, and the destructor puts that back even when
// an ASSERT leaves the test early.
struct Mode {
    int old = g_SingleMode;
    explicit Mode(int mode) { g_SingleMode = mode; }
    ~Mode() { g_SingleMode = old; }
};

} // namespace

TEST(SavedState, FilledRecordRoundTripsInMemory) {
    for (int mode : {5, 0, 2}) { // all modes, 1-D only, colony single mode
        // Set before the record is made and kept to the end of the pass, so that filling, saving
        // and applying all run under the same mode.
        Mode m(mode);
        auto info = new_info();
        fill_info(info.get());
        auto back = through_prefs(info.get());
        expect_prefs_kept(*back, *info);
        // The color map is read through ih_cmap_get, which takes no record, so it is checked apart
        // from expect_prefs_kept. The -1 values make sure that 4, 40 and 80 come from the call.
        int id = -1, level = -1, width = -1;
        ih_cmap_get(&id, &level, &width);
        EXPECT_EQ(id, 4);
        EXPECT_EQ(level, 40);
        EXPECT_EQ(width, 80);

        // Starts again from info and not from back, so a loss in the preferences state cannot hide
        // or cause one in the image state.
        auto image = through_state(info.get());
        expect_image_kept(*image, *info);
        // recorded by the image state, not applied
        auto fresh = new_info();
        // Compared with a new record and not with a constant, so the check holds whatever default
        // new_info gives.
        EXPECT_EQ(image->find_choice, fresh->find_choice);
        EXPECT_EQ(image->dtool_value, 0);
        EXPECT_STREQ(image->loc_repdir, "");
    }
}

// Each value is one its packed field cannot hold as it is, or one that is stored in another form.
// For example 256 + 3 is 0x103, whose low 8 bits are 3, and 0x1FF comes back as 0xFF.
TEST(SavedState, PackedWordsAtTheirEdges) {
    auto info = new_info();
    info->color_region = 256 + 3; // only the low 8 bits are kept
    info->color_stds = 1;
    info->color_grid = 0x1FF;
    info->elisa_algor = 0x3FF;
    info->interp_mode = -1;
    info->SCAN_Bright = 0;
    // 23 one bits, of which the low 22 come back: 0x3FFFFF.
    info->CAM_Exposure = 0x7FFFFF;
    info->find_choice = -1;
    info->add_spot_choice = -1;
    info->iCSVColDelim = 5; // only 1 to 3 are kept
    info->iCSVDecPt = 2;    // only 1 is kept
    auto prf = std::make_unique<ZO_PRF_STATE>();
    ASSERT_EQ(zo_prf_retrieve(info.get(), prf.get()), 1);
    // A brightness of 0 is held as 1000 in the scanner word and reads back as 0 below, so the bits
    // must not be taken for the plain setting.
    EXPECT_EQ(ih_get_bits(prf->scanner_word, ZO_SCAN_BRIGHT_S, ZO_SCAN_BRIGHT_N), 1000);
    auto back = new_info();
    zo_prf_init(back.get(), prf.get());
    // Read after zo_prf_init has had the record too, so this does not tell which of the two calls
    // made the change.
    EXPECT_EQ(prf->interp_mode, 1) << "-1 is made 1 in the record itself";
    EXPECT_EQ(back->interp_mode, 1);
    EXPECT_EQ(back->color_region, 3);
    EXPECT_EQ(back->color_stds, 1);
    EXPECT_EQ(back->color_grid, 0xFF);
    EXPECT_EQ(back->SCAN_Bright, 0);
    EXPECT_EQ(back->CAM_Exposure, 0x3FFFFF);
    // a toggle the user never set is kept off, not turned on by its one bit
    EXPECT_EQ(prf->scanner_word & 1, 0);
    EXPECT_EQ(prf->camera_word & 1, 0);
    EXPECT_EQ(back->find_choice, 0);
    EXPECT_EQ(back->add_spot_choice, 0);
    EXPECT_EQ(back->iCSVColDelim, 0);
    EXPECT_EQ(back->iCSVDecPt, 0);

    auto image = through_state(info.get());
    EXPECT_EQ(image->color_region, 3);
    EXPECT_EQ(image->color_stds, 1);
    EXPECT_EQ(image->interp_mode, 1);
    EXPECT_EQ(image->elisa_algor, 0xFF);

    // a grid type word of -1 (version-1 image states) sets every grid bit
    auto st = std::make_unique<ZO_IMG_STATE>();
    zo_state_retrieve(info.get(), st.get());
    // -1 is all ones, so a one-bit field such as man_bg reads 1 and the eight bits of elisa_algor
    // read 255.
    st->def_grid_type = -1;
    zo_state_init(image.get(), st.get());
    EXPECT_EQ(image->man_bg, 1);
    EXPECT_EQ(image->noquant_cells, 1);
    EXPECT_EQ(image->elisa_algor, 255);
}

TEST(SavedState, ReportWord) {
    // Bit 0 is reserved_flag, 1 bCSVNoCol, 2 to 4 the column delimiter, 5 and 6 the decimal point,
    // 7 bTextBandName, 8 bHM_AreaInSqMM, 9 to 22 iHM_MMLine and 23 to 30 iHM_RedCutoff. The third
    // row fills the two widest fields: 16383 is 14 one bits and 255 is 8. In the last row
    // delimiter code 4 and decimal code 3 are out of range and read as 0, while bits 0 and 8 still
    // count.
    const struct {
        int32_t word;
        int reserved, nocol, delim, decpt, bandname, sqmm, mmline, redcut;
    } cases[] = {
        {ZO_REPORT_LEGACY, 1, 0, 0, 0, 1, 0, 200, 90}, // records older than the settings
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {(1 << 1) | (3 << 2) | (1 << 5) | (1 << 7) | (16383 << 9) | (255 << 23), 0, 1, 3, 1, 1, 0,
         16383, 255},
        {(4 << 2) | (3 << 5) | 1 | (1 << 8), 1, 0, 0, 0, 0, 1, 0, 0}, // out-of-range codes give 0
    };
    for (const auto& c : cases) {
        auto info = new_info();
        auto prf = std::make_unique<ZO_PRF_STATE>();
        ASSERT_EQ(zo_prf_retrieve(info.get(), prf.get()), 1);
        // Replaced after a normal save, so the rest of the record is valid and only the report
        // word differs between rows.
        prf->report_word = c.word;
        zo_prf_init(info.get(), prf.get());
        EXPECT_EQ(info->reserved_flag, c.reserved) << c.word;
        EXPECT_EQ(info->bCSVNoCol, c.nocol) << c.word;
        EXPECT_EQ(info->iCSVColDelim, c.delim) << c.word;
        EXPECT_EQ(info->iCSVDecPt, c.decpt) << c.word;
        EXPECT_EQ(info->bTextBandName, c.bandname) << c.word;
        EXPECT_EQ(info->bHM_AreaInSqMM, c.sqmm) << c.word;
        EXPECT_EQ(info->iHM_MMLine, c.mmline) << c.word;
        EXPECT_EQ(info->iHM_RedCutoff, c.redcut) << c.word;
    }
}

// The retrieve call reports a null on either side by returning 0. The others return nothing, so
// for them the test is that they come back and leave the other argument alone.
TEST(SavedState, NullPointersAreIgnored) {
    auto info = new_info();
    ZO_PRF_STATE prf{};
    ZO_IMG_STATE st{};
    EXPECT_EQ(zo_prf_retrieve(nullptr, &prf), 0);
    EXPECT_EQ(zo_prf_retrieve(info.get(), nullptr), 0);
    zo_prf_init(nullptr, &prf);
    zo_prf_init(info.get(), nullptr);
    zo_state_retrieve(nullptr, &st);
    zo_state_init(info.get(), nullptr);
    EXPECT_EQ(prf.head.analysis_mode, 0);
    EXPECT_EQ(info->show_annot, 1);
}

// The check of the blot word copies the six bits at ZO_FILT_USE_S from the stored word into the
// expected one, so it says nothing about those bits. The rest must equal what zo_prf_filter_pack
// gives.
TEST(SavedState, FilterSetsKeepEveryField) {
    auto prf = std::make_unique<ZO_PRF_STATE>();
    FILT_PREFS sets[4];
    for (int k = 0; k < 4; k++) {
        fill_filter(&sets[k], k);
        zo_prf_filter_retrieve("set", k, &sets[k], prf.get());
    }
    // Read back only after all four are written: if two kinds shared a slot, the later set would
    // have replaced the earlier one.
    for (int k = 0; k < 4; k++) {
        FILT_PREFS back{};
        zo_prf_filter_init("set", k, &back, prf.get());
        EXPECT_TRUE(same_filter(back, sets[k])) << k;
    }
    // slots 1-D, 2-D, blot, colony; groups 2-D, 1-D, blot, colony
    EXPECT_EQ(prf->filters[2].word,
              zo_prf_filter_pack(&sets[ZO_KIND_BLOT]) |
                  (ih_get_bits(prf->filters[2].word, ZO_FILT_USE_S, 6) << ZO_FILT_USE_S));
    // The first two groups are in the opposite order to the filter slots, so one index must not be
    // used for both arrays.
    EXPECT_EQ(prf->groups[0].too_close, sets[ZO_KIND_2D].too_close);
    EXPECT_EQ(prf->groups[1].too_close, sets[ZO_KIND_1D].too_close);
    EXPECT_EQ(prf->groups[2].too_close, sets[ZO_KIND_BLOT].too_close);
    EXPECT_EQ(prf->groups[3].too_close, sets[ZO_KIND_COLONY].too_close);

    // a set never initialised gives the reserved setting 3
    FILT_PREFS none{};
    // A value other than 3, to show that the setting of an uninitialised set is replaced and not
    // passed through. The slot is the one the loop above already wrote.
    none.extra_choice = 6;
    zo_prf_filter_retrieve("none", ZO_KIND_1D, &none, prf.get());
    FILT_PREFS back{};
    zo_prf_filter_init("none", ZO_KIND_1D, &back, prf.get());
    EXPECT_EQ(back.bInitialized, 0);
    EXPECT_EQ(back.extra_choice, 3);
}

TEST(SavedState, PlansKeepEveryFieldAndTextAtFullLength) {
    for (int kind = 0; kind < 4; kind++) {
        // plan has no initialiser, so fill_plan must set every field that is packed or compared.
        // back starts at zero, so what it holds later came through the packed values.
        TESK_PLAN plan, back{};
        fill_plan(&plan, kind, kind);
        int32_t flags = 0, size = 0, finder = 0;
        char texts[3][ZO_STATE_TEXT];
        zo_prf_tesk_retrieve("plan", kind, &plan, &flags, &size, &finder, texts);
        EXPECT_EQ(flags, zo_prf_tesk_pack(&plan));
        zo_prf_tesk_init("plan", kind, &back, flags, size, finder, texts);
        EXPECT_TRUE(same_plan(back, plan)) << kind;
        // These two kinds carry root_name, up to 20 characters, and stdset_name2, up to 30. The
        // other two carry the longer stdset_names and leave the finder word 0.
        if (kind == ZO_KIND_2D || kind == ZO_KIND_COLONY) {
            EXPECT_EQ(std::strlen(back.root_name), 20u);
            EXPECT_EQ(std::strlen(back.stdset_name2), 30u);
        } else {
            EXPECT_EQ(finder, 0);
            EXPECT_EQ(std::strlen(back.stdset_names[1]), 255u);
        }
        EXPECT_EQ(std::strlen(back.twain_source), 255u);
    }
    // the paired names: the flags word's bits are the preferences' fields
    TESK_PLAN p{};
    p.bUseOffset = 1;
    p.bAutoAcquire = 1;
    p.EditObjs = 1;
    p.color_choice = 3;
    // The other fields of p are zero, so equality also shows that they add no bits to the word.
    EXPECT_EQ(zo_prf_tesk_pack(&p), (1 << ZO_TESK_OFFSET_S) | (1 << ZO_TESK_AUTO_S) |
                                        (1 << ZO_TESK_EDIT_S) | (3 << ZO_TESK_CHANNEL_S));
    TESK_PLAN q{};
    zo_prfflags_to_tesk(zo_prf_tesk_pack(&p), &q);
    EXPECT_TRUE(same_plan(p, q));
}

TEST(SavedState, PlanZerosReadAsDefaultsAndLongTextsAreDropped) {
    TESK_PLAN plan{};
    // A marker: the colony kind must clear it to 0, and the 1-D kind below must leave it.
    plan.tesk_clear_word = 77;
    // The meaning of a text depends on the kind: texts[0] is the twain source, while texts[1] is
    // root_name for a colony plan and stdset_names[0] for a 1-D plan.
    char texts[3][ZO_STATE_TEXT] = {};
    std::strcpy(texts[0], full_text("twain", 255).c_str());
    std::strcpy(texts[1], full_text("root", 21).c_str()); // one too many for root_name
    std::strcpy(texts[2], full_text("menu", 30).c_str());
    // All three packed words are 0, so the sizes and counts checked next are the defaults this
    // kind puts in place of zero.
    zo_prf_tesk_init("plan", ZO_KIND_COLONY, &plan, 0, 0, 0, texts);
    EXPECT_EQ(plan.filter_width, 4);
    EXPECT_EQ(plan.min_width, 6);
    EXPECT_EQ(plan.size, 10);
    EXPECT_EQ(plan.intens, 30);
    EXPECT_EQ(plan.iDefineSize, 1u);
    EXPECT_EQ(plan.iNumImages, 1u);
    EXPECT_EQ(plan.tesk_clear_word, 0);
    EXPECT_STREQ(plan.root_name, "") << "a cut name would name another plate";
    EXPECT_EQ(std::string(plan.stdset_name2), full_text("menu", 30));
    EXPECT_EQ(std::string(plan.twain_source), full_text("twain", 255));

    // the 1-D and blot kinds keep their zeros and their word
    TESK_PLAN narrow{};
    narrow.tesk_clear_word = 77;
    // The same texts again: the 21 characters that were too long for root_name fit in
    // stdset_names[0] and are kept whole.
    zo_prf_tesk_init("plan", ZO_KIND_1D, &narrow, 0, 0, 0, texts);
    EXPECT_EQ(narrow.filter_width, 0);
    EXPECT_EQ(narrow.iDefineSize, 0u);
    EXPECT_EQ(narrow.tesk_clear_word, 77);
    EXPECT_EQ(std::string(narrow.stdset_names[0]), full_text("root", 21));
}

TEST(SavedState, ColonySingleModeKeepsFourDifferentFilterSets) {
    Mode m(2);
    auto info = new_info();
    fill_info(info.get());
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(zo_state_plan_kind(i), ZO_KIND_COLONY);
    // All four sets have the same kind here, so the name is what tells them apart in calls such as
    // zo_prf_filter_retrieve, which takes a name and a kind.
    EXPECT_STREQ(zo_state_set_name(0), "F7");
    EXPECT_STREQ(zo_state_set_name(3), "F10");
    auto back = through_prefs(info.get());
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(same_filter(back->filt_prefs[i], info->filt_prefs[i])) << i;
        EXPECT_TRUE(same_plan(back->tesk_plans[i], info->tesk_plans[i])) << i;
        // Compares each set with those before it, six pairs in all. Without this, four equal sets
        // would pass the checks above even if they shared one slot.
        for (int j = 0; j < i; j++)
            EXPECT_FALSE(same_filter(back->filt_prefs[i], back->filt_prefs[j])) << i << j;
    }
}

TEST(SavedState, OlderColonyFilesGiveEverySetTheColonyValues) {
    // before each colony set had its own slot only the colony slot was used
    auto prf = std::make_unique<ZO_PRF_STATE>();
    FILT_PREFS colony;
    fill_filter(&colony, 3);
    // Writes the colony slot alone; the others stay as make_unique left them, as in an older file.
    zo_prf_filter_retrieve("F10", ZO_KIND_COLONY, &colony, prf.get());
    {
        // In this mode a set whose own slot is empty takes the colony slot's values, so all four
        // come out equal.
        Mode m(2);
        auto info = new_info();
        zo_prf_init(info.get(), prf.get());
        for (int i = 0; i < 4; i++)
            EXPECT_TRUE(same_filter(info->filt_prefs[i], colony)) << i;
    }
    {
        Mode m(5); // elsewhere an empty slot stays empty
        auto info = new_info();
        zo_prf_init(info.get(), prf.get());
        EXPECT_EQ(info->filt_prefs[0].bInitialized, 0);
        EXPECT_EQ(info->filt_prefs[0].extra_choice, 3);
        EXPECT_TRUE(same_filter(info->filt_prefs[3], colony));
    }
}

TEST(SavedState, BandWorkingFieldsTravelInNeither) {
    // the same settings with and without the 1-D selection and tool state
    auto plain = new_info();
    fill_info(plain.get());
    auto busy = new_info();
    fill_info(busy.get());
    SPOT band{};
    LANE lane{};
    // busy only points at these locals. An address that got into a saved record would make the
    // comparisons below fail.
    busy->curr_band = busy->copy_band = &band;
    busy->curr_lane = &lane;
    busy->num_sel_band_stds = busy->num_sel_band_lines = 7;
    busy->mod_marker.x = busy->mod_marker.y = busy->mod_marker.value = 3.0;
    busy->recalc_stds = 1;
    busy->copy_min_x = busy->copy_max_x = busy->copy_min_y = busy->copy_max_y = 9;
    // both saved records come out byte for byte the same
    auto a = std::make_unique<ZO_IMG_STATE>(), b = std::make_unique<ZO_IMG_STATE>();
    zo_state_retrieve(plain.get(), a.get());
    zo_state_retrieve(busy.get(), b.get());
    // memcmp also sees padding and fields that are not written. make_unique value-initialises both
    // records, so such bytes do not differ by chance.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof *a), 0);
    auto pa = std::make_unique<ZO_PRF_STATE>(), pb = std::make_unique<ZO_PRF_STATE>();
    ASSERT_EQ(zo_prf_retrieve(plain.get(), pa.get()), 1);
    ASSERT_EQ(zo_prf_retrieve(busy.get(), pb.get()), 1);
    EXPECT_EQ(std::memcmp(pa.get(), pb.get(), sizeof *pa), 0);
    // and applying them touches none of the fields
    zo_state_init(busy.get(), a.get());
    // Both records applied to busy were made from plain, so a field that did travel would now hold
    // plain's value and not the one set above.
    zo_prf_init(busy.get(), pa.get());
    EXPECT_EQ(busy->curr_band, &band);
    EXPECT_EQ(busy->num_sel_band_lines, 7);
    EXPECT_EQ(busy->mod_marker.value, 3.0);
    EXPECT_EQ(busy->copy_max_y, 9);
}
