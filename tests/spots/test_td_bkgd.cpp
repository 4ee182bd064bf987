// The cell background table: levels of uniform, narrow and saturated
// cells, 16-bit bins, short images, the border correction in the order and
// with the neighbours it names (also where 32-bit squares would overflow),
// and the bilinear background of spots at corners, midpoints and in cells
// of more than 32768 pixels.

#include "spots/td_bkgd.h"

#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "tests/spots/spot_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// table_of: the table of the image (through its cache), or null.
BKGD_TABLE* table_of(const SpotImage& img) {
    CachedImage c(img);
    BKGD_TABLE* t = nullptr;
    EXPECT_EQ(tdb_make_background(&t, &c.info, c.cache), TDB_OK);
    EXPECT_TRUE(lines_in_use(c.cache).empty());
    return t;
}

std::vector<int> levels(const BKGD_TABLE* t) {
    return std::vector<int>(t->values, t->values + 64);
}

int background_at(const BKGD_TABLE* t, int x, int y) {
    SPOT* s = sp_make_spot();
    s->x = x;
    s->y = y;
    const int r = tdb_spot_background(t, s);
    EXPECT_EQ(s->back_dv, r);
    sp_free_spot(s);
    return r;
}

} // namespace

// The level of a cell is the peak of the low end of its histogram: a
// uniform image's value; cells of 20..22 the low end's bin, never 0; a
// saturated cell full scale; 16-bit levels in bins of 8; a band of cells
// without rows 0.
TEST(CellBackground, Levels) {
    struct Case {
        const char* what;
        SpotImage img;
        std::vector<int> expect; // every level equal to the first when one value
    };
    SpotImage narrow(80, 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 80; x++)
            narrow.at(x, y) = 20 + (x + y) % 3;
    SpotImage ramp16(64, 64, 2);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            ramp16.at(x, y) = 40000 + (x % 8 == 0 ? 5 : 3);
    Case cases[] = {
        {"uniform", SpotImage(80, 64, 1, 57), {57}},
        {"values 20..22", narrow, {20}},
        {"saturated", SpotImage(80, 64, 1, 255), {255}},
        {"16-bit", ramp16, {40000}},
        {"16-bit saturated", SpotImage(64, 64, 2, 65535), {65528}},
        // 3 rows: one row per cell, cell rows 3..7 have none (and the
        // border correction keeps them: they are no outliers)
        {"short", SpotImage(40, 3, 1, 90), {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90,
                                            90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        BKGD_TABLE* t = table_of(c.img);
        ASSERT_NE(t, nullptr);
        std::vector<int> want = c.expect;
        if (want.size() == 1) want.assign(64, want[0]);
        want.resize(64, 0);
        EXPECT_EQ(levels(t), want);
        tdb_free_background(&t);
        EXPECT_EQ(t, nullptr);
    }
    // the geometry: ceil(size / 8); the last column belongs to no cell
    SpotImage img(81, 24, 1, 10);
    for (int y = 0; y < 24; y++)
        img.at(80, y) = 200;
    BKGD_TABLE* t = table_of(img);
    EXPECT_EQ(t->cols_per_cell, 11);
    EXPECT_EQ(t->rows_per_cell, 3);
    EXPECT_EQ(levels(t), std::vector<int>(64, 10));
    tdb_free_background(&t);
    // no image, no table
    CachedImage c(SpotImage(8, 8));
    IMG_INFO none = c.info;
    none.width = 0;
    EXPECT_EQ(tdb_make_background(&t, &none, c.cache), TDB_NOT_MADE);
    EXPECT_EQ(tdb_make_background(&t, &c.info, nullptr), TDB_NOT_MADE);
    EXPECT_EQ(t, nullptr);
}

// Border outliers take the mean of their neighbours, interior outliers
// stay; with 16-bit levels whose squares pass 2^31.
TEST(CellBackground, BorderCorrection) {
    struct Case {
        const char* what;
        int base, cell, odd, want;
    } cases[] = {
        // a bright cell on the top edge: (2 x 100 + 3 x 100) / 5
        {"top edge", 100, 0 * 8 + 3, 180, 100},   {"interior", 100, 3 * 8 + 3, 180, 180},
        {"corner", 100, 7 * 8 + 7, 20, 100},      {"left side", 100, 4 * 8 + 0, 20, 100},
        {"16-bit", 1000, 7 * 8 + 2, 65000, 1000},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> v(64, c.base);
        v[(size_t)c.cell] = c.odd;
        tdb_fix_outliers(v.data());
        EXPECT_EQ(v[(size_t)c.cell], c.want) << c.what;
        for (int i = 0; i < 64; i++) {
            if (i != c.cell) {
                EXPECT_EQ(v[(size_t)i], c.base) << c.what << " " << i;
            }
        }
    }
    // the neighbours counted: two outliers side by side each leave the
    // other out (its flag stays when it is replaced)
    std::vector<int32_t> v(64, 100);
    for (int i = 8; i < 16; i++)
        v[(size_t)i] = 104;
    v[2] = 300;
    v[3] = 300;
    v[4] = 96;
    tdb_fix_outliers(v.data());
    EXPECT_EQ(v[2], (100 + 3 * 104) / 4); // (0, 1) and the three below
    EXPECT_EQ(v[3], (96 + 3 * 104) / 4);  // (0, 4) and the three below
    EXPECT_EQ(v[4], 96);                  // within the spread
}

// The background of a spot: a corner cell's level at the image's corners,
// the rounded mean halfway between two cell centres, the same table for
// every spot of a bin, and no overflow in cells of 625 x 500 pixels.
TEST(CellBackground, SpotBackground) {
    BKGD_TABLE t{};
    std::vector<int32_t> v(64);
    for (int i = 0; i < 64; i++)
        v[(size_t)i] = 10 * i;
    t.values = v.data();
    t.cols_per_cell = 10;
    t.rows_per_cell = 6;
    EXPECT_EQ(background_at(&t, 0, 0), 0);
    EXPECT_EQ(background_at(&t, 79, 47), 630);
    EXPECT_EQ(background_at(&t, 5, 3), 0);  // centre of cell (0, 0)
    EXPECT_EQ(background_at(&t, 10, 3), 5); // halfway to cell (0, 1)
    // cells (1, 2) .. (2, 3) of 100, 110, 180, 190, 1 of 10 columns and 3 of
    // 6 rows past the first centre: 141.5 rounded down
    EXPECT_EQ(background_at(&t, 26, 12), 141);
    EXPECT_EQ(background_at(&t, 1000, 3), 70);

    std::vector<int32_t> big(64, 65000);
    big[63] = 65535;
    BKGD_TABLE wide{625, 500, big.data()};
    EXPECT_EQ(background_at(&wide, 2000, 2500), 65000);
    EXPECT_EQ(background_at(&wide, 3999, 4999), 65535);
    // a quarter of the weight on the cell of 65535: 65133.5 rounded
    EXPECT_EQ(background_at(&wide, 3500, 4374), 65134);

    SPB_BIN* bin = nullptr;
    spb_bin_create(&bin, 80, 48);
    for (int k = 0; k < 5; k++) {
        SPOT* s = sp_make_spot();
        s->x = 15 * k;
        s->y = 9 * k;
        spb_add_spot(bin, s);
    }
    tdb_bin_background(&t, bin);
    void* cursor = nullptr;
    SPOT* head = nullptr;
    int set = 0;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            SPOT copy = *s;
            EXPECT_EQ(s->back_dv, tdb_spot_background(&t, &copy));
            set++;
        }
    EXPECT_EQ(set, 5);
    tdb_bin_background(nullptr, bin);
    spb_bin_destroy(&bin);

    SPOT* s = sp_make_spot();
    s->back_dv = 17;
    EXPECT_EQ(tdb_spot_background(nullptr, s), TDB_NO_TABLE);
    BKGD_TABLE broken{0, 10, v.data()};
    EXPECT_EQ(tdb_spot_background(&broken, s), TDB_NO_TABLE);
    EXPECT_EQ(s->back_dv, 17);
    sp_free_spot(s);
}
