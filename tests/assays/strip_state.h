// strip_state.h - hand-built strip analyses for the strip finding tests: a
// current layout of the locations given, candidate dots with round
// outlines put straight into the candidate table, and the strip statics
// reset before and after each test.
#pragma once

#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// strip_layout_current: a configuration of word with the locations and
// strip length given, and a layout of as many blots (named b0, b1, ... or
// by names) made current; s_iElisaDots its blots.
inline void strip_layout_current(const char* word, const std::vector<int>& locations, int length,
                                 const std::vector<std::string>& names = {}) {
    LAY_CONFIG c{};
    ndcore_strlcpy(c.cAlgorithm, word, sizeof c.cAlgorithm);
    c.iNumControls = 2;
    ndcore_strlcpy(c.cControls[0], "PC", sizeof c.cControls[0]);
    ndcore_strlcpy(c.cControls[1], "NC", sizeof c.cControls[1]);
    c.iNumBlots = (int32_t)locations.size();
    for (int i = 0; i < LAY_MAX_BLOTS; i++)
        c.iLocations[i] = i < (int)locations.size() ? locations[i] : -1;
    c.iStripLength = length;
    ELISA_LAYOUT l{};
    ndcore_strlcpy(l.cLayout, "strip", sizeof l.cLayout);
    ndcore_strlcpy(l.cAlgorithm, word, sizeof l.cAlgorithm);
    l.iNumBlots = (int32_t)locations.size();
    for (int i = 0; i < l.iNumBlots; i++)
        ndcore_strlcpy(l.cBlots[i],
                       i < (int)names.size() ? names[i].c_str() : ("b" + std::to_string(i)).c_str(),
                       sizeof l.cBlots[i]);
    zo_ElisaDB_replace(&c, 1, &l, 1);
    int n = 0;
    ASSERT_EQ(dotline_loadcurrent(&zo_ElisaDB_layouts(&n)[0]), 0);
    s_iElisaDots = l.iNumBlots;
}

// tens: the locations 0, 10, ..., 10 (n - 1).
inline std::vector<int> tens(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++)
        v.push_back(10 * i);
    return v;
}

// StripState: the strip statics reset around a test, and the candidates
// it made (freed at the end unless a bin took them).
class StripState : public ::testing::Test {
  protected:
    void SetUp() override {
        zo_elisa_reset();
        zo_ElisaDB_reset();
        s_iElisaDots = 0;
    }
    void TearDown() override {
        zo_elisa_reset();
        zo_ElisaDB_reset();
        s_iElisaDots = 0;
        for (SPOT* s : owned)
            sp_free_spot(s);
    }
    // dot: a candidate at (x, y) whose 36 bound points lie on the circle of
    // radius r (rounded to the pixel), with ii and variance; owned by the
    // test unless given away.
    SPOT* dot(int x, int y, int r = 10, double ii = 10.0, double variance = 1.0) {
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        s->width = s->height = 2 * r + 1;
        s->ii = ii;
        s->ii2 = variance;
        s->area = 1.0;
        for (int k = 0; k < 36; k++) {
            const double a = 10.0 * k * M_PI / 180.0;
            s->bnd_x[k] = x + (int)std::lround(r * std::cos(a));
            s->bnd_y[k] = y - (int)std::lround(r * std::sin(a));
        }
        owned.push_back(s);
        return s;
    }
    // table: the candidates as the sorted table.
    void table(const std::vector<SPOT*>& spots) {
        for (int i = 0; i < ELISA_MAX_SPOTS; i++)
            s_pElisaSpots[i] = i < (int)spots.size() ? spots[i] : nullptr;
        s_iNumElisaSpots = (int)spots.size();
    }
    // give_away: the spot is no longer the test's to free.
    void give_away(SPOT* s) {
        for (auto& o : owned)
            if (o == s) o = nullptr;
    }
    std::vector<SPOT*> owned;
};
