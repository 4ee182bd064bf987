// The saved-settings blocks: the image state (30), the preferences (55) and
// the image state of program kind 407 (49). What the writers produce is
// checked field by field by an independent reader (state_check.py over the
// offset tables); what the readers take from the fixtures of an
// independent writer (data/make_state_fixtures.py) is written back and must
// give the same fields; older versions and legal short blocks read with
// their defaults, and blocks cut short are refused.

#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdmsc.h"
#include "imagefiles/io_wbst.h"
#include "imagefiles/io_wrapp.h"
#include "imagefiles/io_wrmsc.h"
#include "imagefiles/io_zost.h"
#include "platform/toolkit/ndcore.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

const std::string DATA = TARVEX_TEST_DATA;
using Fields = std::map<std::string, std::string>;

// dump: the fields of the first block of path as state_check.py reads them.
Fields dump(const std::string& path) {
    // TARVEX_SOURCE_DIR has to be a string literal, as it is joined to its neighbours before the
    // program runs. The single quotes keep a path with spaces one argument for the shell.
    std::string cmd =
        "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/imagefiles/state_check.py '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    Fields out;
    if (!p) {
        ADD_FAILURE() << "cannot run python3";
        return out;
    }
    // fgets hands out a longer line in pieces, so the buffer must hold a field's name, the '=' and
    // its value together. The 255-character texts fit with ample room.
    char line[2048];
    while (fgets(line, sizeof line, p)) {
        std::string l(line);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        // The split is at the first '=', so a value may itself contain one. The block line is
        // recognised by its prefix and kept under the key "block"; a line with neither form is
        // dropped.
        size_t eq = l.find('=');
        if (l.compare(0, 6, "block ") == 0)
            out["block"] = l.substr(6);
        else if (eq != std::string::npos)
            out[l.substr(0, eq)] = l.substr(eq + 1);
    }
    // pclose waits for the script and gives its exit status, so a refusal fails the test here
    // although the fields printed before it are still returned. It is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(pclose(p), 0) << "state_check.py refused " << path;
    return out;
}

// text: a text of n characters naming tag.
std::string text(const std::string& tag, size_t n) {
    // The tag stands in front so that two texts stored in each other's place differ. The filler is
    // added 36 characters at a time and then cut: text("n7", 19) is the 8 characters "/lab/n7/"
    // followed by "abcdefghijk". The fixtures are compared with this same pattern, so a change
    // here breaks those tests too.
    std::string t = "/lab/" + tag + "/";
    while (t.size() < n)
        t += "abcdefghijklmnopqrstuvwxyz0123456789";
    return t.substr(0, n);
}

// Filler: sets fields to distinct values and notes what the dump must show.
struct Filler {
    // Keys are the names state_check.py prints, values the text it must print for them. The map
    // grows as the fields are set, so record and expectation cannot drift apart.
    Fields want;
    // A fixed start makes each run repeat the same values; a field's value depends only on how
    // many numbers were drawn before it.
    uint32_t next = 7;
    int32_t value() {
        // Unsigned arithmetic wraps modulo 2^32 by definition, where signed overflow would be
        // undefined. With this multiplier and an odd increment the sequence repeats only after
        // 2^32 steps, so no two fields of a record get the same number. The first value is 7 *
        // 1103515245 + 12345 = 7724619060, which wraps to 3429651764 and is -865315532 as a signed
        // word.
        next = next * 1103515245u + 12345u;
        return (int32_t)next;
    }
    void i(const std::string& name, int32_t& field) {
        field = value();
        want[name] = std::to_string(field);
    }
    void d(const std::string& name, double& field) {
        // A quarter of a 32-bit integer is exact in a double, so nothing is rounded on the way to
        // disk and back. The first value of a fresh Filler would give -216328883.
        field = value() / 4.0;
        char s[64];
        // The dump is compared as text, so the format matters as much as the number: 17
        // significant digits identify a double, and %g drops trailing zeros.
        std::snprintf(s, sizeof s, "%.17g", field);
        want[name] = s;
    }
    // a text filling its field but for the terminator
    void t(const std::string& name, char* field, size_t size) {
        std::string v = text(name, size - 1);
        // v has size - 1 characters, so copying size bytes takes in the terminator from c_str()
        // and fills the field to its last byte.
        std::memcpy(field, v.c_str(), size);
        want[name] = v;
    }
};

// Fills the part that both state records share. The switches and remembered arrays are passed
// apart because they are members of the records themselves, not of the head.
void fill_head(Filler& f, ZO_STATE_HEAD* h, int32_t* switches, int32_t* remembered) {
    f.d("reserved_real", h->reserved_real);
    for (int k = 0; k < 4; k++)
        f.i("reserved_" + std::to_string(k), h->reserved[k]);
    // The table pairs each printed name with the address of its word in the caller's record. A new
    // word needs a row here and the same name in state_check.py; the order of the rows only
    // decides which value a word gets.
    const std::pair<const char*, int32_t*> words[] = {
        {"analysis_mode", &h->analysis_mode},
        {"selection_mode", &h->selection_mode},
        {"band_int_method", &h->band_int_method},
        {"band_extrap_method", &h->band_extrap_method},
        {"decimals", &h->decimals},
        {"blot_int_method", &h->blot_int_method},
        {"blot_extrap_method", &h->blot_extrap_method},
        {"blot_precision", &h->blot_precision},
        {"mw_int_method", &h->mw_int_method},
        {"mw_extrap_method", &h->mw_extrap_method},
        {"mw_precision", &h->mw_precision},
        {"pi_int_method", &h->pi_int_method},
        {"pi_extrap_method", &h->pi_extrap_method},
        {"pi_precision", &h->pi_precision},
        {"color_curr", &h->color_curr},
        {"reserved_a", &h->reserved_a},
        {"stds_colors", &h->stds_colors},
        {"reserved_b_0", &h->reserved_b[0]},
        {"reserved_b_1", &h->reserved_b[1]},
        {"color_bands", &h->color_bands},
        {"color_lanes", &h->color_lanes},
        {"spot_colors", &h->spot_colors},
        {"grid_word", &h->grid_word},
        {"color_norm", &h->color_norm},
        {"colony_colors", &h->colony_colors},
    };
    for (const auto& w : words)
        f.i(w.first, *w.second);
    for (int k = 0; k < ZO_STATE_SWITCHES; k++)
        f.i("switch_" + std::to_string(k), switches[k]);
    for (int k = 0; k < ZO_STATE_REMEMBERED; k++)
        f.i("remembered_" + std::to_string(k), remembered[k]);
}

// The lengths come from sizeof on the array members, so the texts follow a changed field size by
// themselves. This holds only while the members are arrays; for a pointer sizeof would give the
// pointer's own size.
void fill_texts(Filler& f, ZO_STATE_TEXTS* t) {
    f.t("std_file_cal", t->std_file_cal, sizeof t->std_file_cal);
    f.t("std_file_bands", t->std_file_bands, sizeof t->std_file_bands);
    f.t("std_file_spots", t->std_file_spots, sizeof t->std_file_spots);
    f.t("std_file_blots", t->std_file_blots, sizeof t->std_file_blots);
    f.t("equal_file", t->equal_file, sizeof t->equal_file);
    for (int k = 0; k < 8; k++)
        f.t("old_name_" + std::to_string(k), t->old_names[k], sizeof t->old_names[k]);
    f.t("loc_images", t->loc_images, sizeof t->loc_images);
    f.t("loc_import", t->loc_import, sizeof t->loc_import);
}

// Sets the shared head and texts through the helpers and the words of the image state itself in
// between. A field left out here stays out of f.want and is then not checked by expect_fields.
void fill_img(Filler& f, ZO_IMG_STATE* st) {
    fill_head(f, &st->head, st->switches, st->remembered);
    const std::pair<const char*, int32_t*> words[] = {
        {"find_choice", &st->find_choice},
        {"add_spot_choice", &st->add_spot_choice},
        {"def_grid_type", &st->def_grid_type},
        {"grid_rows_saved", &st->grid_rows_saved},
        {"grid_cols_saved", &st->grid_cols_saved},
        {"col_det_size_saved", &st->col_det_size_saved},
        {"col_det_intensity_saved", &st->col_det_intensity_saved},
        {"lane_bkgd_a", &st->lane_bkgd_a},
        {"lane_profile_a", &st->lane_profile_a},
        {"lane_profile_b", &st->lane_profile_b},
        {"lane_profile_c", &st->lane_profile_c},
        {"ln_prf_invlog", &st->ln_prf_invlog},
        {"interp_mode", &st->interp_mode},
        {"band_asgn_choice", &st->band_asgn_choice},
        {"reserved_flag", &st->reserved_flag},
    };
    for (const auto& w : words)
        f.i(w.first, *w.second);
    fill_texts(f, &st->texts);
    f.i("dtool_value", st->dtool_value);
    f.t("dtool_dir", st->dtool_dir, sizeof st->dtool_dir);
}

// The preferences share head, texts and the densitometry pair with the image state; the filters,
// plans, groups and the report directory follow as parts of their own.
void fill_prf(Filler& f, ZO_PRF_STATE* st) {
    fill_head(f, &st->head, st->switches, st->remembered);
    const std::pair<const char*, int32_t*> words[] = {
        {"scanner_word", &st->scanner_word},
        {"camera_word", &st->camera_word},
        {"cutoff_word", &st->cutoff_word},
        {"grid_rows_saved", &st->grid_rows_saved},
        {"grid_cols_saved", &st->grid_cols_saved},
        {"col_det_size_saved", &st->col_det_size_saved},
        {"col_det_intensity_saved", &st->col_det_intensity_saved},
        {"lane_bkgd_a", &st->lane_bkgd_a},
        {"lane_profile_a", &st->lane_profile_a},
        {"lane_profile_b", &st->lane_profile_b},
        {"lane_profile_c", &st->lane_profile_c},
        {"lane_word", &st->lane_word},
        {"interp_mode", &st->interp_mode},
        {"band_asgn_choice", &st->band_asgn_choice},
        {"report_word", &st->report_word},
    };
    for (const auto& w : words)
        f.i(w.first, *w.second);
    fill_texts(f, &st->texts);
    f.i("dtool_value", st->dtool_value);
    f.t("dtool_dir", st->dtool_dir, sizeof st->dtool_dir);
    for (int k = 0; k < 4; k++) {
        std::string n = "filter_" + std::to_string(k) + "_";
        f.i(n + "word", st->filters[k].word);
        for (int m = 0; m < 6; m++) {
            // Each range is a pair, the minimum at index 0 and the maximum at index 1. Separate
            // names for the two make an exchange of them visible in the dump.
            f.d(n + "min_" + std::to_string(m), st->filters[k].range[m][0]);
            f.d(n + "max_" + std::to_string(m), st->filters[k].range[m][1]);
        }
    }
    for (int k = 0; k < 4; k++) {
        std::string n = "plan_" + std::to_string(k) + "_";
        f.i(n + "flags", st->plans[k].flags);
        f.i(n + "finder", st->plans[k].finder);
        f.i(n + "size", st->plans[k].size);
        for (int s = 0; s < 3; s++)
            f.t(n + "text_" + std::to_string(s), st->plans[k].texts[s], ZO_STATE_TEXT);
    }
    for (int k = 0; k < 4; k++) {
        std::string n = "group_" + std::to_string(k) + "_";
        f.i(n + "unset", st->groups[k].unset);
        f.i(n + "too_close", st->groups[k].too_close);
        f.i(n + "reserved_0", st->groups[k].reserved[0]);
        f.i(n + "reserved_1", st->groups[k].reserved[1]);
    }
    f.t("loc_repdir", st->loc_repdir, sizeof st->loc_repdir);
}

// Only the wanted names are looked up, so further fields in got, such as "block", do not fail. A
// missing name ends the helper, because the end iterator must not be read; a wrong value is
// reported and the loop goes on.
void expect_fields(const Fields& got, const Fields& want, const std::string& what) {
    for (const auto& [name, value] : want) {
        auto it = got.find(name);
        ASSERT_NE(it, got.end()) << what << ": no field " << name;
        EXPECT_EQ(it->second, value) << what << ": " << name;
    }
}

// first_item: the first item of a list read by io_read_misc or io_read_app.
struct ReadList {
    ANALYSIS_ITEM** list = nullptr;
    int n = 0;
    // The list is released when the ReadList leaves its scope, and the pointers record() gave out
    // must not be used after that. Pass a ReadList by pointer, as the helpers do: a copy would
    // release the same list again.
    ~ReadList() { io_free_item_list(list, n); }
    // Gives the first record of the type, still owned by the list, or null when there is none.
    // Empty slots are skipped.
    void* record(int type) const {
        for (int k = 0; k < n; k++)
            if (list[k] && list[k]->analysis_type == type) return list[k]->analysis_ptr;
        return nullptr;
    }
};

void read_misc(const std::string& path, ReadList* r) {
    // On failure the ASSERT leaves this helper only, not the test that called it, and n stays 0.
    // The tests therefore check the record for null before they use it.
    ASSERT_EQ(io_read_misc(path.c_str(), &r->list), 1) << path;
    r->n = 1;
}

void read_app(const std::string& path, ReadList* r) {
    // The count is stored before it is checked, so that the destructor knows how many items to
    // release.
    r->n = io_read_app(path.c_str(), 409, &r->list);
    ASSERT_GE(r->n, 1) << path;
}

// read_cut: reads the first block of path through reader as if its token
// said length bytes. The reader's result; the record (if any) is released.
int read_cut(const std::string& path, uint32_t length, IO_BLOCK_READER reader) {
    // Follows the container's own order: header, first token, then the block at the token's
    // offset. The header's swap flag is needed to read the token and again by the block's reader.
    ND_FILE* f = FILE_New(path.c_str());
    EXPECT_TRUE(f && FILE_TryOpen(f, ND_READ, ND_BINARY)) << path;
    analysis_hdr hdr{};
    analysis_token token{};
    int swap = 0;
    EXPECT_EQ(read_analysis_hdr(f, &hdr, &swap), 1);
    EXPECT_EQ(read_analysis_token(swap, &token, f), 1);
    EXPECT_EQ(ndcore_file_seek(f, token.analysis_offset), 0);
    // Only the token in memory is shortened; the file keeps its full length. A refusal must thus
    // come from the reader's check of the length, not from running into the end of the file.
    token.analysis_length = length;
    ANALYSIS_ITEM item{};
    item.analysis_type = token.analysis_type;
    int r = reader(f, &item, &token, swap);
    if (r != IO_OK) {
        EXPECT_EQ(item.analysis_ptr, nullptr) << "a failed read leaves no record";
    }
    // The release function is looked up by block type and runs after a failed read as well, when
    // the item's record pointer should be null.
    io_block_release(token.analysis_type)(&item);
    ndcore_file_free(f);
    return r;
}

} // namespace

// Each record is filled with distinct values, written by the real writer and read back by the
// script, so an error made alike in this program's reader and writer cannot hide.
TEST(StateBlocks, WrittenBlocksHaveTheTablesLayout) {
    TempDir dir;
    ZO_IMG_STATE img{};
    Filler fi;
    fill_img(fi, &img);
    ItemList app({{AT_IMG_STATE, &img}});
    ASSERT_EQ(io_write_app(dir.file("img.tvx").c_str(), app.get(), 1, 409), 0);
    Fields got = dump(dir.file("img.zo"));
    // The block line gives type, version and length. The length is the 2244 bytes up to the end of
    // the texts plus 260 for the densitometry part: a 4-byte value and a 256-byte directory.
    EXPECT_EQ(got["block"], "30 2 2504");
    expect_fields(got, fi.want, "image state");

    ZO_PRF_STATE prf{};
    Filler fp;
    fill_prf(fp, &prf);
    ItemList misc({{AT_PRF_STATE, &prf}});
    ASSERT_EQ(io_write_misc(dir.file("zo_init.prf").c_str(), misc.get()), 0);
    got = dump(dir.file("zo_init.prf"));
    // After the 2504 bytes laid out as in the image state come 3520 for filters and plans, 64 for
    // four groups of four words, and 256 for the report directory: 6344 in all.
    EXPECT_EQ(got["block"], "55 5 6344");
    expect_fields(got, fp.want, "preferences");
}

TEST(StateBlocks, FixturesReadAndWriteBackTheSameFields) {
    // little-endian and big-endian twins of each block give one set of fields
    const struct {
        const char* ii;
        const char* mm;
        int type;
        const char* out;
    } cases[] = {
        {"state_v2_ii.zo", "state_v2_mm.zo", AT_IMG_STATE, "back.zo"},
        {"prefs_v5_ii.prf", "prefs_v5_mm.prf", AT_PRF_STATE, "back.prf"},
        {"wb_ii.prf", "wb_mm.prf", AT_IMG_STATE_407, "back.prf"},
    };
    for (const auto& c : cases) {
        // The little-endian file's dump is the measure for both twins, so an error in swapping
        // shows as a difference in the big-endian one.
        const Fields want = dump(DATA + "/" + c.ii);
        for (const char* name : {c.ii, c.mm}) {
            // A fresh directory for each file keeps the output of an earlier round from being
            // compared by mistake.
            TempDir dir;
            ReadList r;
            if (c.type == AT_IMG_STATE)
                read_app(DATA + "/" + name, &r);
            else
                read_misc(DATA + "/" + name, &r);
            // The record still belongs to r, which has to stay in scope until the block has been
            // written.
            void* record = r.record(c.type);
            ASSERT_NE(record, nullptr) << name;
            ItemList back({{c.type, record}});
            if (c.type == AT_IMG_STATE)
                ASSERT_EQ(io_write_app(dir.file("back.tvx").c_str(), back.get(), 1, 409), 0);
            else
                ASSERT_EQ(io_write_misc(dir.file(c.out).c_str(), back.get()), 0);
            // The whole maps are compared, not only chosen names, so the type, version and length
            // in "block" must match as well as the fields.
            EXPECT_EQ(dump(dir.file(c.out)), want) << name;
        }
    }
}

TEST(StateBlocks, FixtureValuesAtFullLength) {
    ReadList mm;
    read_app(DATA + "/state_v2_mm.zo", &mm);
    const ZO_IMG_STATE* st = (const ZO_IMG_STATE*)mm.record(AT_IMG_STATE);
    ASSERT_NE(st, nullptr);
    // stored as the bytes 00 00 00 01 in the big-endian file
    EXPECT_EQ(st->head.analysis_mode, 1);
    EXPECT_EQ(st->interp_mode, -1) << "the block keeps what was stored";
    // The 255 and 19 characters are the longest texts that leave room for a terminator in fields
    // of 256 and 20 bytes.
    EXPECT_EQ(std::string(st->texts.std_file_cal), text("cal", 255));
    EXPECT_EQ(std::string(st->texts.old_names[7]), text("n7", 19));
    EXPECT_EQ(std::string(st->dtool_dir), text("dtool", 255));
    EXPECT_EQ(st->dtool_value, 42);

    ReadList wb;
    read_misc(DATA + "/wb_mm.prf", &wb);
    const WB_IMG_STATE* w = (const WB_IMG_STATE*)wb.record(AT_IMG_STATE_407);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->num_lane_names, 2);
    EXPECT_STREQ(w->lane_names[0], "Lane one");
    // a name filling its 20 bytes keeps them all and is terminated
    EXPECT_STREQ(w->lane_names[1], "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::strlen(w->g9_text), 256u);
    EXPECT_EQ(std::strlen(w->names_b[7]), 20u);
    // the raw records are bytes, not numbers: never swapped
    ReadList wb_ii;
    read_misc(DATA + "/wb_ii.prf", &wb_ii);
    const WB_IMG_STATE* w_ii = (const WB_IMG_STATE*)wb_ii.record(AT_IMG_STATE_407);
    ASSERT_NE(w_ii, nullptr);
    EXPECT_EQ(std::memcmp(w->records, w_ii->records, sizeof w->records), 0);
    // These are numbers, unlike the raw records, so here the twins agree only if the big-endian
    // file's shorts and reals were swapped.
    EXPECT_EQ(w->shorts[1], w_ii->shorts[1]);
    EXPECT_EQ(w->g1_reals[3], w_ii->g1_reals[3]);
}

TEST(StateBlocks, OlderVersionsAndLegalShortBlocks) {
    {
        ReadList r;
        read_app(DATA + "/state_v2_short.zo", &r);
        const ZO_IMG_STATE* st = (const ZO_IMG_STATE*)r.record(AT_IMG_STATE);
        ASSERT_NE(st, nullptr);
        // The block ends before the densitometry part, so its value and directory take their
        // defaults, while the texts ahead of it are still read at full length.
        EXPECT_EQ(st->dtool_value, 0);
        EXPECT_STREQ(st->dtool_dir, "");
        EXPECT_EQ(std::string(st->texts.loc_import), text("import", 255));
    }
    {
        ReadList r;
        read_app(DATA + "/state_v1.zo", &r);
        const ZO_IMG_STATE* st = (const ZO_IMG_STATE*)r.record(AT_IMG_STATE);
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->head.analysis_mode, 1);
        EXPECT_EQ(st->head.band_int_method, 1);
        // Version 1 stores no remembered settings, so the reader supplies them: 0, 50 and 100 for
        // the first three and -1 for the rest. interp_mode defaults to 1 rather than -1.
        EXPECT_EQ(st->remembered[0], 0);
        EXPECT_EQ(st->remembered[1], 50);
        EXPECT_EQ(st->remembered[2], 100);
        for (int k = 3; k < ZO_STATE_REMEMBERED; k++)
            EXPECT_EQ(st->remembered[k], -1) << k;
        EXPECT_EQ(st->def_grid_type, -1);
        EXPECT_EQ(st->ln_prf_invlog, -1);
        EXPECT_EQ(st->interp_mode, 1);
        EXPECT_EQ(st->band_asgn_choice, -1);
        EXPECT_EQ(st->reserved_flag, -1);
        EXPECT_STREQ(st->texts.std_file_cal, "");
    }
    {
        ReadList r;
        read_misc(DATA + "/wb_group1.prf", &r);
        const WB_IMG_STATE* w = (const WB_IMG_STATE*)r.record(AT_IMG_STATE_407);
        ASSERT_NE(w, nullptr);
        // Group 1 is present and was read; the groups after it are absent and must come out as
        // zeros and empty texts.
        EXPECT_NE(w->g1_word, 0);
        EXPECT_EQ(w->g2_word, 0);
        EXPECT_STREQ(w->g2_texts[0], "");
        EXPECT_EQ(w->g7_words[2], 0);
        EXPECT_STREQ(w->g9_text, "");
    }
    // preferences by version: what each lacks
    const struct {
        const char* file;
        // Each flag is 1 if the file holds that part. filters stands for the plans too, which
        // arrive in the same version, and remembered for what follows the version 1 head.
        // prefs_v2_short has the settings but not the densitometry part, hence 0, 0, 0, 1.
        int groups, filters, dtool, remembered;
    } prefs[] = {
        {"prefs_v4.prf", 1, 1, 1, 1}, {"prefs_v3.prf", 0, 1, 1, 1},
        {"prefs_v2.prf", 0, 0, 1, 1}, {"prefs_v2_short.prf", 0, 0, 0, 1},
        {"prefs_v1.prf", 0, 0, 0, 0},
    };
    for (const auto& p : prefs) {
        ReadList r;
        read_misc(DATA + "/" + p.file, &r);
        const ZO_PRF_STATE* st = (const ZO_PRF_STATE*)r.record(AT_PRF_STATE);
        ASSERT_NE(st, nullptr) << p.file;
        EXPECT_STREQ(st->loc_repdir, "") << p.file;
        // The fixture's groups count up from 20, so group 3 holds 23; checking the first and a
        // last one catches a wrong step between groups.
        EXPECT_EQ(st->groups[3].too_close, p.groups ? 23 : 0) << p.file;
        EXPECT_EQ(st->groups[0].too_close, p.groups ? 20 : 0) << p.file;
        // The stored maximum is 1052.25, and such quarters are exact in a double, so plain
        // equality is sound. An absent filter has -1 in its ranges, not 0.
        EXPECT_EQ(st->filters[2].range[5][1], p.filters ? 1000.25 + 50 + 2 : -1.0) << p.file;
        EXPECT_EQ(st->filters[0].range[0][0], p.filters ? 1.5 : -1.0) << p.file;
        // Compares two truth values: the word must be zero exactly when the file has no filters.
        EXPECT_EQ(st->filters[1].word == 0, !p.filters) << p.file;
        EXPECT_EQ(st->plans[3].flags, p.filters ? 0x12345678 + 3 : 0) << p.file;
        EXPECT_EQ(std::string(st->plans[3].texts[2]), p.filters ? text("menu3", 30) : "") << p.file;
        EXPECT_EQ(st->dtool_value, p.dtool ? 42 : 0) << p.file;
        EXPECT_EQ(std::string(st->dtool_dir), p.dtool ? text("dtool", 255) : "") << p.file;
        if (p.remembered) {
            EXPECT_EQ(st->head.band_int_method, 3) << p.file;
            // Three numbers packed in one word: 1 in the low bits, 30 from bit 3 and 100 from bit
            // 10, that is 1 + 240 + 102400 = 102641.
            EXPECT_EQ(st->lane_word, 1 | (30 << 3) | (100 << 10)) << p.file;
            EXPECT_EQ(st->interp_mode, -1) << p.file;
            EXPECT_EQ(std::string(st->texts.loc_images), text("images", 255)) << p.file;
        } else {
            EXPECT_EQ(st->head.band_int_method, 1);
            EXPECT_EQ(st->remembered[1], 50);
            EXPECT_EQ(st->remembered[11], -1);
            EXPECT_EQ(st->scanner_word, -1);
            EXPECT_EQ(st->camera_word, -1);
            EXPECT_EQ(st->cutoff_word, -1);
            EXPECT_EQ(st->lane_word, -1);
            // The default is 1 while the later versions' fixtures store -1, so this field tells a
            // default from a value that was read.
            EXPECT_EQ(st->interp_mode, 1);
            EXPECT_EQ(st->band_asgn_choice, -1);
            EXPECT_EQ(st->report_word, -1);
            EXPECT_STREQ(st->texts.loc_images, "");
        }
    }
}

TEST(StateBlocks, BlocksCutShortAreRefused) {
    const struct {
        const char* file;
        uint32_t length;
        int want;
    } cases[] = {
        // image state, version 2: 2244 bytes are required, the densitometry
        // part is whole or absent
        {"state_v2_ii.zo", 183, IO_SHORT_READ},
        {"state_v2_ii.zo", 2243, IO_SHORT_READ},
        {"state_v2_ii.zo", 2244, IO_OK},
        {"state_v2_ii.zo", 2248, IO_SHORT_READ},
        {"state_v2_ii.zo", 2503, IO_SHORT_READ},
        {"state_v2_ii.zo", 2504, IO_OK},
        {"state_v1.zo", 183, IO_SHORT_READ},
        {"state_v1.zo", 184, IO_OK},
        // preferences: each version requires its parts
        {"prefs_v5_ii.prf", 183, IO_SHORT_READ},
        {"prefs_v5_ii.prf", 2244, IO_SHORT_READ},
        {"prefs_v5_ii.prf", 6088, IO_SHORT_READ},
        {"prefs_v5_ii.prf", 6343, IO_SHORT_READ},
        {"prefs_v5_ii.prf", 6344, IO_OK},
        {"prefs_v4.prf", 6087, IO_SHORT_READ},
        {"prefs_v3.prf", 6023, IO_SHORT_READ},
        {"prefs_v3.prf", 2504, IO_SHORT_READ},
        {"prefs_v2.prf", 2243, IO_SHORT_READ},
        {"prefs_v2.prf", 2244, IO_OK},
        {"prefs_v2.prf", 2400, IO_SHORT_READ},
        {"prefs_v1.prf", 183, IO_SHORT_READ},
        // kind 407 with two lane names: group 1 ends at 7500; a later group
        // is whole or absent
        {"wb_ii.prf", 7155, IO_SHORT_READ},
        {"wb_ii.prf", 7499, IO_SHORT_READ},
        {"wb_ii.prf", 7500, IO_OK},
        {"wb_ii.prf", 7501, IO_SHORT_READ},
        {"wb_ii.prf", 9296, IO_OK},
        {"wb_ii.prf", 11367, IO_SHORT_READ},
        {"wb_ii.prf", 11368, IO_OK},
    };
    for (const auto& c : cases) {
        std::string path = DATA + "/" + c.file;
        // The reader is chosen by the start of the file name, and a name that begins with neither
        // "state" nor "wb" goes to the preferences reader. A fixture added to the table has to be
        // named accordingly.
        IO_BLOCK_READER reader =
            std::string(c.file).compare(0, 5, "state") == 0 ? io_rd_zo_img_state
            : std::string(c.file).compare(0, 2, "wb") == 0  ? io_rd_wb_img_state
                                                            : io_rd_zo_prf_state;
        // The lengths sit on both sides of a boundary. For kind 407 the count ends at 7156, two
        // names of 20 bytes reach 7196 and group 1 takes 304 more, giving 7500; 7155 cuts into the
        // count itself and 7501 leaves one stray byte of the next group.
        EXPECT_EQ(read_cut(path, c.length, reader), c.want) << c.file << " cut to " << c.length;
    }
}

TEST(StateBlocks, LaneNameCountsFromTheFileAreBounded) {
    // the count sits at 7152 in the block, which starts after 28 + 20 bytes
    const struct {
        uint32_t n;
        int want;
    } cases[] = {
        {0xFFFFFFFFu, IO_SHORT_READ}, // negative
        {0x80000000u, IO_SHORT_READ},
        {0x7FFFFFFFu, IO_SHORT_READ}, // beyond any block
        {200u, IO_SHORT_READ},        // the names would leave no room for group 1
        {0u, IO_OK},                  // the names' bytes then read as groups
    };
    // 200 names end at 7156 + 4000 = 11156, still inside the 11368 bytes, but group 1 would then
    // end at 11460, so the check must include it. The huge counts also guard the multiplication:
    // in 32 bits 0x80000000 * 20 wraps to 0 and 0x7FFFFFFF * 20 to -20, which would pass a plain
    // size test.
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.file("wb.prf");
        // The fixture is copied first, so the count is overwritten in the copy and the shared test
        // data stays as it is.
        write_file(path, read_file(DATA + "/wb_ii.prf"));
        put_u32(path, 48 + 7152, c.n);
        EXPECT_EQ(read_cut(path, 11368, io_rd_wb_img_state), c.want) << c.n;
    }
}

TEST(StateBlocks, ItemsWithoutRecordWriteNothing) {
    // The file pointer is null, so a writer has to deal with an absent record or item before it
    // touches the file.
    for (IO_BLOCK_WRITER w : {io_wr_zo_img_state, io_wr_zo_prf_state, io_wr_wb_img_state}) {
        ANALYSIS_ITEM item{};
        analysis_token token{};
        // A leftover count that the writer must reset to 0. The version is still set, so that an
        // empty block carries a valid token.
        token.record_count = 9;
        EXPECT_EQ(w(nullptr, &item, &token), IO_OK);
        EXPECT_EQ(token.record_count, 0u);
        EXPECT_NE(token.version, 0u);
        EXPECT_EQ(w(nullptr, nullptr, &token), IO_MISSING);
    }
}
