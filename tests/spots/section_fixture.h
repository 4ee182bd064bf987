// section_fixture.h - the synthetic microscope sections of
// data/make_sections.py (each made once per test process, when first
// asked for), their truth, and the independent measurement of
// histology_reference.py.
#pragma once

#include "tests/support/test_util.h"

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace section_fixture {

inline const std::string PYTHON = "/usr/bin/python3 ";
inline const std::string TESTS = TARVEX_SOURCE_DIR "/tests/spots/";

inline const std::string& folder() {
    static std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    return dir->path();
}

// image: the native image of section name, drawn on first use; empty when
// the script failed.
inline std::string image(const std::string& name) {
    static std::map<std::string, std::string> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::string out;
    const bool ok =
        run_command(PYTHON + TESTS + "data/make_sections.py '" + folder() + "' " + name, &out) == 0;
    return made[name] = ok ? folder() + "/" + name + ".tvx" : "";
}

// TRUTH: what the section was drawn with (make_sections.py's JSON).
struct TRUTH {
    long disc_below = -1, disc_above = -1, tissue = -1, holes = -1;
    int corner_col = -1, corner_row = -1; // -1: no scale line
    int width = 0, height = 0;
    // the tissue's first and last pixel of each row and column, -1 none
    std::vector<long> row_first, row_last, col_first, col_last;
};

inline TRUTH truth(const std::string& name) {
    TRUTH t;
    std::string out;
    const std::string json = folder() + "/" + name + ".json";
    if (run_command(PYTHON + "-c \"import json; d = json.load(open('" + json +
                        "')); c = d['corner'] or [-1, -1]; print(d['disc_below'], "
                        "d['disc_above'], d['tissue_pixels'], d['hole_pixels'], c[0], c[1], "
                        "d['width'], d['height']); [print(*d[k]) for k in ('row_first', "
                        "'row_last', 'col_first', 'col_last')]\"",
                    &out) != 0)
        return t;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    std::istringstream in(line);
    in >> t.disc_below >> t.disc_above >> t.tissue >> t.holes >> t.corner_col >> t.corner_row >>
        t.width >> t.height;
    for (std::vector<long>* v : {&t.row_first, &t.row_last, &t.col_first, &t.col_last}) {
        std::getline(lines, line);
        std::istringstream values(line);
        for (long x; values >> x;)
            v->push_back(x);
    }
    return t;
}

// REFERENCE: histology_reference.py's measurement.
struct REFERENCE {
    bool ok = false;
    std::vector<long> bounds, corner, hist;
    // "<stage> <name>" -> the array after that stage
    std::map<std::string, std::vector<long>> arrays;
    long total = -1, white = -1;
    double area = -1, white_area = -1;
    std::string inuse; // rows x cols bytes
};

inline REFERENCE reference(const std::string& name, int cutoff) {
    REFERENCE r;
    const std::string base = folder() + "/" + name + "_" + std::to_string(cutoff);
    std::string out;
    if (run_command(PYTHON + TESTS + "histology_reference.py '" + folder() + "/" + name + ".tvx' " +
                        std::to_string(cutoff) + " '" + base + "'",
                    &out) != 0)
        return r;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        std::vector<long> v;
        if (key == "area" || key == "white_area") {
            in >> (key == "area" ? r.area : r.white_area);
            continue;
        }
        if (key[0] >= '0' && key[0] <= '9') {
            std::string array;
            in >> array;
            key += " " + array;
        }
        for (long x; in >> x;)
            v.push_back(x);
        if (key == "bounds")
            r.bounds = v;
        else if (key == "corner")
            r.corner = v;
        else if (key == "hist")
            r.hist = v;
        else if (key == "total")
            r.total = v.empty() ? -1 : v[0];
        else if (key == "white")
            r.white = v.empty() ? -1 : v[0];
        else
            r.arrays[key] = v;
    }
    r.inuse = read_file(base + ".inuse");
    r.ok = r.total >= 0 && r.hist.size() == 256;
    return r;
}

} // namespace section_fixture
