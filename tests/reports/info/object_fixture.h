// object_fixture.h - the spot and colony reports' fixture: 2-D spots in
// the spot index of a spot region, and colonies in the colony index of one
// plate, on a lookup that doubles OD per 1000 digital values; written as an
// information record the reports read, and as JSON for the Python check.
#pragma once

#include "core/info/zo_init.h"

#include <memory>
#include <string>
#include <vector>

struct ObjectSpec {
    int number, x, y;
    double area, ii;
    int sig, back;
    double mw, pi; // -STD_BIG_FLOAT: unknown
    uint32_t flags, flags2;
    const char* name;
};

struct ObjectFixture {
    std::unique_ptr<ZO_INFO> info;
    IMGINTINFO lookup{};
    int32_t dig[2] = {0, 1000};
    double od[2] = {0.0, 2.0};
    SPOT_REGION spot_region{};
    SPOT_REGION plate_head{};
    SPOT_REGION plate{};
    std::vector<ObjectSpec> specs;

    // colonies: the objects go into the colony index of the plate (else
    // into the spot index of the spot region); region counts and flags are
    // the caller's to change.
    ObjectFixture(const std::vector<ObjectSpec>& objects, bool colonies);
    ~ObjectFixture();
    ObjectFixture(const ObjectFixture&) = delete;
    ObjectFixture& operator=(const ObjectFixture&) = delete;
    // region: the spot region or the plate, as made.
    SPOT_REGION& region() { return info->spot_bin ? spot_region : plate; }
    // spot: the object of the index with number n (null when none).
    SPOT* spot(int n) const;
    // json: the records the Python check recomputes every row from.
    std::string json() const;
};

// The 2-D spots: walk order (bin row by bin row) unlike number order,
// equal areas and nets, one hand-picked, unknown pI and Mw, standard and
// user-added marks, names with the CSV's and XML's special characters.
extern const std::vector<ObjectSpec> kSpotSpecs;
// The colonies: the same kinds of cases, two of them filtered out.
extern const std::vector<ObjectSpec> kColonySpecs;
