// blot_fixture.h - the synthetic dot blots of data/make_blots.py, made once
// per test program, their lookups and image headers as the .tvi files hold
// them, and the independent volumes of blot_oracle.py.
#pragma once

#include "assays/bl_coord.h"
#include "calibration/ih_luval.h"
#include "imagefiles/io_head.h"
#include "tests/support/test_util.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace blot_fixture {

inline const std::string PYTHON = "/usr/bin/python3 ";
inline const std::string TESTS = TARVEX_SOURCE_DIR "/tests/assays/";

// run: the command's exit status and its standard output.
inline int run(const std::string& cmd, std::string* out) {
    out->clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char chunk[8192];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out->append(chunk, got);
    const int status = pclose(p);
    return status == 0 ? 0 : (status > 0 && status % 256 == 0 ? status / 256 : -1);
}

// folder: the fixtures, written on first use; empty when the script failed.
inline const std::string& folder() {
    static std::unique_ptr<TempDir> dir;
    static std::string made;
    if (!dir) {
        dir = std::make_unique<TempDir>();
        std::string out;
        if (run(PYTHON + TESTS + "data/make_blots.py '" + dir->path() + "'", &out) == 0)
            made = dir->path();
    }
    return made;
}

inline std::string image(const std::string& name) {
    return folder() + "/" + name + ".tvx";
}

// truth: the numbers under key in the truth file of fixture name (a list
// of lists read row by row); empty when it cannot be read.
inline std::vector<double> truth(const std::string& name, const std::string& key) {
    std::string out;
    std::vector<double> v;
    if (run(PYTHON + "-c \"import json, sys; v = json.load(open(sys.argv[1]))[sys.argv[2]]; " +
                "print(*(sum(v, []) if v and isinstance(v[0], list) else v))\" '" + folder() + "/" +
                name + ".json' " + key,
            &out) != 0)
        return v;
    std::istringstream in(out);
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

// LOOKUP: the two-point linear lookup of the fixtures of bits.
struct LOOKUP {
    double wedge[2];
    int32_t dig[2];
    IMGINTINFO info{};
    explicit LOOKUP(int bits) {
        wedge[0] = 0.0;
        wedge[1] = bits == 8 ? 2.55 : 3.2767;
        dig[0] = 0;
        dig[1] = bits == 8 ? 255 : 65535;
        info.interp_type = 1;
        info.wedge_count = 2;
        info.wedge_values = wedge;
        info.dig_values = dig;
    }
    LOOKUP(const LOOKUP&) = delete;
};

// pixel_header: an image header with the fixtures' pixel of 0.1 mm square.
inline IMG_INFO pixel_header() {
    IMG_INFO h{};
    h.x_resolution = h.y_resolution = 1;
    h.x_scale = h.y_scale = -1;
    return h;
}
constexpr double PIXEL_MM2 = 0.01;

// GRID: a grid laid over a fixture.
struct GRID {
    const char* image;
    int bits;
    int rows, cols;
    int ulx, uly, urx, ury, llx, lly;
    int bg[4]; // manual rectangle; bg[0] -1 none
    int strip;
};

inline BLOT_HDR header_of(const GRID& g) {
    BLOT_HDR h{};
    h.num_rows = g.rows;
    h.num_cols = g.cols;
    h.uleft_x = g.ulx;
    h.uleft_y = g.uly;
    h.uright_x = g.urx;
    h.uright_y = g.ury;
    h.lleft_x = g.llx;
    h.lleft_y = g.lly;
    h.lright_x = g.urx + g.llx - g.ulx;
    h.lright_y = g.ury + g.lly - g.uly;
    h.bg_x1 = g.bg[0];
    h.bg_y1 = g.bg[1];
    h.bg_x2 = g.bg[2];
    h.bg_y2 = g.bg[3];
    h.sel_norm_idx = h.norm_row_idx = h.norm_col_idx = -1;
    return h;
}

// ORACLE_CELL: what blot_oracle.py reckons for a cell.
struct ORACLE_CELL {
    double ii;
    int back_dv;
};

// oracle: blot_oracle.py's cells of the grid; empty when it failed.
inline std::vector<ORACLE_CELL> oracle(const GRID& g) {
    char bg[96] = "null";
    if (g.bg[0] != -1)
        std::snprintf(bg, sizeof bg, "[%d,%d,%d,%d]", g.bg[0], g.bg[1], g.bg[2], g.bg[3]);
    char full[640];
    std::snprintf(full, sizeof full,
                  "{\"rows\":%d,\"cols\":%d,\"ul\":[%d,%d],\"ur\":[%d,%d],\"ll\":[%d,%d],"
                  "\"bg\":%s,\"strip\":%d}",
                  g.rows, g.cols, g.ulx, g.uly, g.urx, g.ury, g.llx, g.lly, bg, g.strip);
    std::string out;
    std::vector<ORACLE_CELL> cells;
    if (run(PYTHON + TESTS + "blot_oracle.py '" + folder() + "/" + g.image + ".json' '" + full +
                "'",
            &out) != 0)
        return cells;
    std::istringstream in(out);
    ORACLE_CELL c;
    while (in >> c.ii >> c.back_dv)
        cells.push_back(c);
    return cells;
}

} // namespace blot_fixture
