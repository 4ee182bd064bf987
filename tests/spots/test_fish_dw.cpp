// Destination wells: the grid registered on drawn plates, the ring
// decisions, the images refused and the wells named by their regions.

#include "spots/fish.h"
#include "spots/fish_dw.h"
#include "tests/spots/spot_image.h"

#include <cmath>

namespace {

constexpr int kNomX[3] = {340, 512, 686};
constexpr int kNomY[3] = {212, 384, 556};

// well_plate: a plate of background 50 whose middle well, shifted by
// (sx, sy), is a radial cone (50 + rounded distance out to 100 pixels):
// symmetric about its centre only, and judged empty (its levels climb less
// than three bins across each ring).
SpotImage well_plate(int sx, int sy, int w = 800, int h = 660) {
    SpotImage img(w, h, 1, 50);
    const int cx = 512 + sx, cy = 384 + sy;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int d = (int)std::lround(std::hypot((double)(x - cx), (double)(y - cy)));
            if (d <= 100) img.at(x, y) = 50 + d;
        }
    return img;
}

int centre_x(int k, int sx) {
    return kNomX[k % 3] + sx;
}
int centre_y(int k, int sy) {
    return kNomY[k / 3] + sy;
}

struct Wells {
    int32_t x[9], y[9], decision[9];
};

int find_wells(const SpotImage& img, Wells* w) {
    CachedImage ci(img);
    const int r = fish_destination_wells(&ci.info, ci.cache, w->x, w->y, w->decision);
    EXPECT_TRUE(lines_in_use(ci.cache).empty()) << "image lines left in use";
    return r;
}

} // namespace

TEST(FishDestWells, RegistersTheShiftedGridAndJudgesEachWell) {
    const int sx = 10, sy = -5;
    SpotImage img = well_plate(sx, sy);
    // Well 0: one pixel 30+ levels darker in the inner disc.
    img.at(centre_x(0, sx) + 5, centre_y(0, sy) - 3) = 90;
    // Well 2: one near-black pixel in the 41-50 ring (not enough); well 5:
    // two (enough).
    img.at(centre_x(2, sx) + 45, centre_y(2, sy)) = 255;
    img.at(centre_x(5, sx) + 45, centre_y(5, sy)) = 255;
    img.at(centre_x(5, sx) - 45, centre_y(5, sy)) = 255;
    // Well 6: nearly black in bin 0 with one pixel in bin 3: the median is
    // bin 0, so the pixel is three bins darker.
    img.fill(centre_x(6, sx) - 60, centre_y(6, sy) - 60, centre_x(6, sx) + 60, centre_y(6, sy) + 60,
             5);
    img.at(centre_x(6, sx), centre_y(6, sy) + 4) = 35;
    // Well 7: bin 0 throughout: stays empty.
    img.fill(centre_x(7, sx) - 60, centre_y(7, sy) - 60, centre_x(7, sx) + 60, centre_y(7, sy) + 60,
             3);
    // Well 8: a dark pixel at distance 54 and beyond counts in no ring.
    img.at(centre_x(8, sx) + 54, centre_y(8, sy)) = 255;
    img.at(centre_x(8, sx) + 54, centre_y(8, sy) + 1) = 255;

    Wells w{};
    ASSERT_EQ(find_wells(img, &w), 1);
    EXPECT_EQ(w.x[0], 350);
    EXPECT_EQ(w.y[0], 207);
    EXPECT_EQ(w.x[8], 696);
    EXPECT_EQ(w.y[8], 551);
    const int expected[9] = {1, 0, 0, 0, 0, 1, 1, 0, 0};
    for (int k = 0; k < 9; k++) {
        EXPECT_EQ(w.x[k], centre_x(k, sx)) << "well " << k;
        EXPECT_EQ(w.y[k], centre_y(k, sy)) << "well " << k;
        EXPECT_EQ(w.decision[k], expected[k]) << "well " << k;
    }
}

TEST(FishDestWells, RefusesImagesItCannotRead) {
    struct Case {
        const char* what;
        int w, h, bytes;
    };
    const Case cases[] = {
        {"16-bit", 800, 660, 2},
        {"700 x 600", 700, 600, 1},
        {"one column short", 783, 660, 1},
        {"one row short", 800, 653, 1},
    };
    for (const Case& c : cases) {
        SpotImage img(c.w, c.h, c.bytes, 50);
        Wells w{};
        EXPECT_EQ(find_wells(img, &w), 0) << c.what;
    }
    // The smallest image the rings fit in is read.
    Wells w{};
    EXPECT_EQ(find_wells(well_plate(0, 0, 784, 654), &w), 1);
    EXPECT_EQ(w.x[4], 512);
    EXPECT_EQ(w.y[4], 384);
}

TEST(FishDestWells, RegionNamesPickTheirWell) {
    SpotImage img = well_plate(0, 0);
    img.at(kNomX[2] + 3, kNomY[2] + 2) = 250; // well 8: one dark pixel inside
    Wells w{};
    ASSERT_EQ(find_wells(img, &w), 1);
    ASSERT_EQ(w.decision[8], 1);
    ASSERT_EQ(w.decision[0], 0);

    struct Case {
        const char* name;
        int result;
        int32_t num_spots; // after the call, from 7
    };
    const Case cases[] = {
        {"1009", 1, 1}, {"1001", 0, 0}, {"1000", 0, 7}, {"1010", 0, 7}, {"", 0, 7}, {"well", 0, 7},
    };
    for (const Case& c : cases) {
        SPOT_REGION plate{};
        plate.num_spots = 7;
        EXPECT_EQ(fish_filter_dw(c.name, 3, nullptr, &plate), c.result) << c.name;
        EXPECT_EQ(plate.num_spots, c.num_spots) << c.name;
    }
    EXPECT_EQ(fish_filter_dw(nullptr, 3, nullptr, nullptr), 0);
}
