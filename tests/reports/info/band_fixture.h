// band_fixture.h - the band report's fixture: two lanes of three bands on a
// lookup that doubles OD per 1000 digital values, written as an
// information record the report reads, and as JSON for the Python check.
#pragma once

#include "core/info/zo_init.h"

#include <memory>
#include <string>
#include <vector>

struct BandFixture {
    std::unique_ptr<ZO_INFO> info;
    SPOT_HDR band_hdr{};
    SPOT band_head{};
    std::vector<SPOT> bands;
    LANE lane_head{};
    std::vector<LANE> lanes;
    std::vector<std::vector<LN_POINT>> centres;
    IMGINTINFO lookup{};
    int32_t dig[2] = {0, 1000};
    double od[2] = {0.0, 2.0};
    STDLIST stds{};
    STDLIST* stdp[1] = {&stds};
    std::string comment;

    // normalised: norm_band_ii of the band header is set (to the ii of the
    // second band of the first lane).
    explicit BandFixture(bool normalised);
    BandFixture(const BandFixture&) = delete;
    BandFixture& operator=(const BandFixture&) = delete;
    // json: the records the Python check recomputes every cell from.
    std::string json() const;
};
