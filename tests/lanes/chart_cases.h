// chart_cases.h - the cases of tests/lanes/chart_tables.py (lanes and the
// tables numpy makes of them) read into records, and lane sets built from
// them, for the tests of the lane charts' tables and of the lane panels.
#pragma once

#include "core/kx_mem.h"
#include "lanes/ln_lane.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace chart_cases {

struct Lane {
    std::string name;
    int selected = 0;
    std::vector<int> values, base;
};

// Case: a profile-window case ("case") or a background case ("bkgd").
struct Case {
    std::string kind, name;
    int maxv = 255, subtract = 0, stack = 0, log = 0, invert = 0;
    std::vector<Lane> lanes;
    int lanes_shown = 0, dropped = 0, skipped = 0, rows = 0, cols = 0;
    std::vector<int> shown, selected_after;
    std::vector<long long> table;
    int axis_n = 0, axis_end = 0;
};

// load: runs the script and reads its cases; empty when it cannot run.
inline std::vector<Case> load() {
    std::vector<Case> cases;
    FILE* p = popen("/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/lanes/chart_tables.py", "r");
    if (!p) return cases;
    std::string text;
    char chunk[8192];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        text.append(chunk, got);
    if (pclose(p) != 0) return {};
    std::istringstream in(text);
    Case c;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string tag;
        w >> tag;
        auto ints = [&w]() {
            std::vector<int> v;
            for (long long x; w >> x;)
                v.push_back((int)x);
            return v;
        };
        if (tag == "case" || tag == "bkgd") {
            c = Case{};
            c.kind = tag;
            w >> c.name;
            if (tag == "case") w >> c.maxv >> c.subtract >> c.stack >> c.log >> c.invert;
        } else if (tag == "lane") {
            Lane l;
            int n = 0;
            w >> l.name >> l.selected >> n;
            l.values = ints();
            c.lanes.push_back(l);
        } else if (tag == "base") {
            int n = 0;
            w >> n;
            c.lanes.back().base = ints();
        } else if (tag == "expect") {
            w >> c.lanes_shown >> c.dropped >> c.skipped >> c.rows >> c.cols;
        } else if (tag == "shown") {
            c.shown = ints();
        } else if (tag == "selected") {
            c.selected_after = ints();
        } else if (tag == "table") {
            for (long long x; w >> x;)
                c.table.push_back(x);
        } else if (tag == "axis") {
            w >> c.axis_n >> c.axis_end;
        } else if (tag == "end") {
            cases.push_back(c);
        }
    }
    return cases;
}

inline int32_t* block(const std::vector<int>& v) {
    if (v.empty()) return nullptr;
    int32_t* a = (int32_t*)kx_alloc_msg((long)(v.size() * sizeof(int32_t)));
    for (size_t i = 0; i < v.size(); i++)
        a[i] = v[i];
    return a;
}

// make_lane: a lane with the case lane's name, profile, baseline values and
// selection (no centre points: the tables need none).
inline LANE* make_lane(const Lane& l) {
    LANE* lane = ln_make_lane();
    std::snprintf(lane->lane_name, sizeof lane->lane_name, "%s", l.name.c_str());
    lane->lane_number = std::atoi(l.name.c_str());
    lane->num_data_values = (int32_t)l.values.size();
    lane->data_values = block(l.values);
    lane->baseline_values = block(l.base);
    lane->bckgrnd_type = l.base.empty() ? 0 : 1;
    lane->max_angle = 30;
    if (l.selected) lane->f |= LANE_SELECTED;
    return lane;
}

// make_set: a head lane followed by the case's lanes in order; freed with
// ln_free_lanes.
inline LANE* make_set(const Case& c) {
    LANE* head = ln_make_lane();
    LANE* tail = head;
    for (const Lane& l : c.lanes) {
        tail->next_lane = make_lane(l);
        tail = tail->next_lane;
    }
    return head;
}

// lane_at: the lane of the set at list index i (from 0).
inline LANE* lane_at(LANE* head, int i) {
    LANE* l = head->next_lane;
    while (l && i-- > 0)
        l = l->next_lane;
    return l;
}

} // namespace chart_cases
