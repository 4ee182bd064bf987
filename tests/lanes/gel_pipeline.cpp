// End to end on the synthetic gels of data/make_gels.py, headless: lanes
// tracked on the region reduced by a block mean (or given), profiles at 50
// percent of the lane width, automatic baselines, bands found with
// splitting off and on, each lane's strip read and every band quantified
// with its bounds searched. Every number is printed in the line format of
// the independent reference (lanes_reference.py, described at its top) and
// compared with the reference's lines: integers exactly, ii and area within
// 1e-9 relative; a disagreement names the gel, the first differing line of
// each stage and both values. The same results are checked against each
// gel's truth; the checks the algorithm itself misses on a gel (the same
// the reference misses, KNOWN_MISSES) are expected to fail and must still
// do so. The reference's own checks against the truth (check_reference.py)
// run here too.

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_band.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_track.h"
#include "lanes/ln_util.h"
#include "lanes/vy_bnds.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "tests/lanes/lane_build.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string PYTHON = "/usr/bin/python3 ";
const std::string LANE_TESTS = TARVEX_SOURCE_DIR "/tests/lanes/";

// run: the command's standard output into *out; its exit status, -1 when it
// cannot be started.
int run(const std::string& cmd, std::string* out) {
    out->clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char chunk[8192];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out->append(chunk, got);
    int status = pclose(p);
    return status == 0 ? 0 : (status > 0 && status % 256 == 0 ? status / 256 : -1);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);)
        if (!s.empty()) v.push_back(s);
    return v;
}

std::string format(const char* f, ...) {
    va_list ap, aq;
    va_start(ap, f);
    va_copy(aq, ap);
    int n = std::vsnprintf(nullptr, 0, f, ap);
    va_end(ap);
    std::string s((size_t)std::max(n, 0) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), f, aq);
    va_end(aq);
    s.resize((size_t)std::max(n, 0));
    return s;
}

// ---------------------------------------------------------------- the gel

// Image: a native image's pixels, read byte by byte ("II" only: the fixture
// script writes little-endian files).
struct Image {
    int width = 0, height = 0, bits = 0;
    std::vector<int32_t> px;
    int32_t at(int x, int y) const { return px[(size_t)y * width + x]; }
};

bool read_image(const std::string& path, Image* img) {
    const std::string b = read_file(path);
    if (b.size() < 12 || b[0] != 'I' || b[1] != 'I') return false;
    auto u = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; i--)
            v = (v << 8) | (uint8_t)b[at + (size_t)i];
        return v;
    };
    const int depth = (int)u(2, 2);
    img->width = (int)u(4, 4);
    img->height = (int)u(8, 4);
    img->bits = depth * 8;
    const size_t n = (size_t)img->width * (size_t)img->height;
    if ((depth != 1 && depth != 2) || b.size() < 12 + n * (size_t)depth) return false;
    img->px.resize(n);
    for (size_t i = 0; i < n; i++)
        img->px[i] = (int32_t)u(12 + i * (size_t)depth, depth);
    return true;
}

// Settings: the reference's "set" lines, all integers.
struct Settings {
    std::map<std::string, std::vector<int>> v;
    struct Given {
        int left, right;
        std::vector<LN_POINT> points;
    };
    std::vector<Given> given;

    int get(const std::string& name) const {
        auto it = v.find(name);
        return it == v.end() || it->second.empty() ? 0 : it->second[0];
    }
    bool has(const std::string& name) const { return v.count(name) != 0; }
};

Settings settings_of(const std::vector<std::string>& ref_lines) {
    Settings s;
    for (const std::string& line : ref_lines) {
        std::vector<std::string> w = words(line);
        if (w.size() < 2 || w[0] != "set") continue;
        std::vector<int> ints;
        for (size_t i = 2; i < w.size(); i++)
            ints.push_back(std::atoi(w[i].c_str()));
        if (w[1] == "given_lane" && ints.size() >= 4) {
            Settings::Given g{ints[1], ints[2], {}};
            for (int j = 0; j < ints[3] && 5 + 2 * (size_t)j < ints.size(); j++)
                g.points.push_back({ints[4 + 2 * (size_t)j], ints[5 + 2 * (size_t)j]});
            s.given.push_back(g);
        } else {
            s.v[w[1]] = ints;
        }
    }
    return s;
}

// ---------------------------------------------------------------- our pipeline

// OutlineRun: a run of pixels inside a band's outline, image row and columns.
struct OutlineRun {
    int row, first, last;
};

// Quant: one band's quantification, as the truth checks need it: with the
// runs inside its outline when it was measured.
struct Quant {
    int lane;
    SPOT* band;
    bool ok;
    std::vector<OutlineRun> runs;
};

// BandRun: the bands of one band finding (split off or on).
struct BandRun {
    SPOT* head = nullptr;
    std::vector<std::vector<SPOT*>> per_lane;
    std::vector<Quant> quant;
};

// Pipeline: our run on one gel, its lines and the records behind them.
struct Pipeline {
    Image img;
    IMG_INFO info{};
    const IMGINTINFO* lookup = nullptr;
    ANALYSIS_ITEM** items = nullptr;
    int item_count = 0;
    LANE* head = nullptr;
    std::vector<LANE*> lanes;
    bool tracked = false;
    bool volume_checked = false; // the Gaussian bands' volumes are checked
    std::map<int, BandRun> runs;
    std::vector<std::string> lines;

    ~Pipeline() {
        vy_release_windows();
        for (auto& [split, r] : runs) {
            for (SPOT* s = r.head ? r.head->next : nullptr; s; s = s->next)
                vy_free_result(&s->result);
            sp_free_list(r.head);
        }
        ln_free_lanes(head);
        if (items) io_free_item_list(items, item_count);
    }
    void emit(const std::string& line) { lines.push_back(line); }
};

std::string points_text(const LANE* lane) {
    std::string s;
    for (int i = 0; i < lane->num_center_points; i++)
        s += format(" %d %d", lane->center_coords[i].x, lane->center_coords[i].y);
    return s;
}

std::string list_text(const FEATURE* head, bool with_value, bool band_fw) {
    std::string s;
    for (const FEATURE* f = head->next; f; f = f->next) {
        s += format(" %d", f->feat.y);
        if (with_value) s += format(" %d", band_fw ? f->band_fw : f->feat.x);
    }
    return s;
}

int list_count(const FEATURE* head) {
    int n = 0;
    for (const FEATURE* f = head->next; f; f = f->next)
        n++;
    return n;
}

// block_mean: the region reduced by f, each reduced pixel the integer mean
// of its block's pixels (a partial block at the region's right and bottom
// edges when the size rounds up), little-endian samples of the image's
// depth; the reduced size floor(size / f + 0.5).
std::vector<uint8_t> block_mean(const Image& img, int left, int top, int rw, int rh, int f, int* W,
                                int* H, int64_t* sum) {
    *W = (2 * rw + f) / (2 * f);
    *H = (2 * rh + f) / (2 * f);
    const int bytes = img.bits / 8;
    const int right = std::min(left + rw, img.width), bottom = std::min(top + rh, img.height);
    std::vector<uint8_t> out((size_t)*W * *H * bytes);
    *sum = 0;
    for (int r = 0; r < *H; r++)
        for (int c = 0; c < *W; c++) {
            int64_t s = 0, n = 0;
            for (int y = top + r * f; y < std::min(top + r * f + f, bottom); y++)
                for (int x = left + c * f; x < std::min(left + c * f + f, right); x++) {
                    s += img.at(x, y);
                    n++;
                }
            const int64_t mean = n ? s / n : 0;
            *sum += mean;
            const size_t i = ((size_t)r * *W + c) * bytes;
            out[i] = (uint8_t)(mean & 0xFF);
            if (bytes == 2) out[i + 1] = (uint8_t)(mean >> 8);
        }
    return out;
}

void append_lane(Pipeline* p, LANE* lane) {
    LANE* tail = p->head;
    while (tail->next_lane)
        tail = tail->next_lane;
    tail->next_lane = lane;
    p->lanes.push_back(lane);
}

// run_pipeline: our pipeline on the gel, as the reference runs it.
void run_pipeline(const std::string& folder, const std::string& name, const Settings& st,
                  Pipeline* p) {
    const std::string tvx = folder + "/" + name + ".tvx";
    ASSERT_TRUE(read_image(tvx, &p->img)) << tvx;
    p->item_count = io_read_inf(tvx.c_str(), &p->items);
    ASSERT_GE(p->item_count, 1) << "no image information beside " << tvx;
    for (int i = 0; i < p->item_count; i++) {
        if (p->items[i]->analysis_type == AT_IMG_INFO && p->items[i]->analysis_ptr)
            p->info = *(const IMG_INFO*)p->items[i]->analysis_ptr;
        if (p->items[i]->analysis_type == AT_IMG_LOOKUP)
            p->lookup = (const IMGINTINFO*)p->items[i]->analysis_ptr;
    }
    ASSERT_NE(p->lookup, nullptr);
    int bits = 0;
    IO_SIZE size{};
    ASSERT_EQ(io_query_image(tvx.c_str(), &bits, &size), 1);
    p->emit("fixture " + name);
    p->emit(format("image %d %d %d", size.width, size.height, bits));
    p->emit(format("pixel %.17g %.17g", p->info.x_resolution * std::pow(10.0, p->info.x_scale),
                   p->info.y_resolution * std::pow(10.0, p->info.y_scale)));

    p->head = ln_make_lane();
    if (st.has("region")) {
        // lanes tracked on the region reduced by a block mean
        const std::vector<int>& rg = st.v.at("region");
        ASSERT_EQ(rg.size(), 8u);
        const int left = std::min(rg[0], rg[6]), top = std::min(rg[1], rg[3]);
        const int rw = std::max(rg[4], rg[2]) - left, rh = std::max(rg[5], rg[7]) - top;
        const int f = st.get("factor"), n = st.get("lane_count");
        int W = 0, H = 0;
        int64_t sum = 0;
        std::vector<uint8_t> red = block_mean(p->img, left, top, rw, rh, f, &W, &H, &sum);
        p->emit(format("reduce %d %d %d %lld", f, W, H, (long long)sum));
        for (int k = 0; k < n; k++)
            append_lane(p, ln_make_lane());
        const LN_POINT corners[4] = {
            {rg[0], rg[1]}, {rg[2], rg[3]}, {rg[4], rg[5]}, {rg[6], rg[7]}};
        ASSERT_EQ(ln_track_lanes(p->head, n, red.data(), rh, rw, p->img.bits / 8, corners, f,
                                 st.get("edge_cutoff"), left, top),
                  0);
        p->tracked = true;
        for (int k = 0; k < n; k++) {
            const LANE* l = p->lanes[(size_t)k];
            p->emit(format("track %d %d %d %d", k, l->num_center_points, l->left_width,
                           l->right_width) +
                    points_text(l));
        }
    } else {
        for (const Settings::Given& g : st.given)
            append_lane(p, lane_build::lane(g.points, g.left, g.right));
    }
    const int count = (int)p->lanes.size();
    for (int k = 0; k < count; k++) {
        LANE* l = p->lanes[(size_t)k];
        l->band_threshold = st.get("band_threshold");
        l->band_threshold2 = st.get("band_threshold2");
        l->min_top_band_thick = st.get("min_top_band_thick");
        l->min_bot_band_thick = st.get("min_bot_band_thick");
        l->max_angle = st.get("max_angle");
        l->max_detect = st.get("max_detect");
        l->pct_threshold = st.get("pct_threshold");
        l->bckgrnd_type = st.get("bckgrnd_type");
        p->emit(format("lane %d %d %d %d", k, l->num_center_points, l->left_width, l->right_width) +
                points_text(l));
    }

    // profiles and the automatic baselines
    ASSERT_EQ(ln_load_data_values(tvx.c_str(), p->lanes.data(), count, st.get("percent")), 1);
    for (int k = 0; k < count; k++) {
        const LANE* l = p->lanes[(size_t)k];
        std::string s = format("profile %d %d", k, l->num_data_values);
        for (int i = 0; i < l->num_data_values; i++)
            s += format(" %d", l->data_values[i]);
        p->emit(s);
    }
    ln_auto_baselines(p->lanes.data(), count);
    for (int k = 0; k < count; k++) {
        const LANE* l = p->lanes[(size_t)k];
        p->emit(format("basepts %d %d", k, list_count(l->base_ptrs)) +
                list_text(l->base_ptrs, true, false));
        const int nb = l->baseline_values ? l->num_data_values : 0;
        std::string s = format("baseline %d %d", k, nb);
        for (int i = 0; i < nb; i++)
            s += format(" %d", l->baseline_values[i]);
        p->emit(s);
    }

    // each lane's strip
    std::vector<LN_STRIP> strips((size_t)count);
    std::vector<bool> have_strip((size_t)count);
    for (int k = 0; k < count; k++) {
        LN_STRIP& s = strips[(size_t)k];
        have_strip[(size_t)k] = p->lanes[(size_t)k]->num_center_points > 0 &&
                                ln_rd_img(p->lanes[(size_t)k], &s, &p->info, tvx.c_str(), -1) == 0;
        if (have_strip[(size_t)k])
            p->emit(format("strip %d %d %d %d %d", k, s.x_first, s.x_last, s.y_first, s.y_last));
        else
            p->emit(format("strip %d -1 -1 -1 -1", k));
    }

    // band finding and quantification, split off and on, on the same lanes
    for (int split : st.v.at("split_bands")) {
        for (LANE* l : p->lanes)
            l->f = split ? (l->f | LANE_SPLIT_BANDS) : (l->f & ~LANE_SPLIT_BANDS);
        // the features band finding sees: the same detection on the same
        // profile, before band finding empties the lists
        for (int k = 0; k < count; k++) {
            LANE* l = p->lanes[(size_t)k];
            if (l->num_data_values > 0) {
                ln_detect_features(l, 1, split);
                if (l->max_detect > 0) ln_select_peaks(l);
            }
            p->emit(format("peaks %d %d %d", split, k, list_count(l->peak)) +
                    list_text(l->peak, true, true));
            p->emit(format("valleys %d %d %d", split, k, list_count(l->valley)) +
                    list_text(l->valley, false, false));
            p->emit(format("infl %d %d %d", split, k, list_count(l->infl_pt)) +
                    list_text(l->infl_pt, false, false));
        }
        BandRun& r = p->runs[split];
        r.head = sp_make_spot();
        ln_find_bands(p->lanes.data(), count, -1, -1, r.head, 1);
        int nb = 0;
        for (SPOT* s = r.head->next; s; s = s->next)
            nb++;
        p->emit(format("bands %d %d", split, nb));
        for (int k = 0; k < count; k++) {
            SPOT** a = nullptr;
            const int n = ln_fdinlane(r.head, &a, p->lanes[(size_t)k], nullptr, nullptr);
            r.per_lane.emplace_back(a, a + std::max(n, 0));
            kx_free(a);
            for (int i = 0; i < n; i++) {
                const SPOT* b = r.per_lane.back()[(size_t)i];
                p->emit(format("band %d %d %d %d %d %d %d %d %.17g %d %d %d", split, k, i,
                               b->number, b->y, b->x, b->height, b->width, b->area, b->band_fw,
                               b->sig_dv, b->back_dv));
            }
        }
        vy_release_windows();
        for (int k = 0; k < count; k++) {
            if (!have_strip[(size_t)k]) continue;
            const LANE* lane = p->lanes[(size_t)k];
            for (size_t i = 0; i < r.per_lane[(size_t)k].size(); i++) {
                SPOT* b = r.per_lane[(size_t)k][i];
                const bool ok = vy_doquant(b, lane, &strips[(size_t)k], p->lookup, 1) == 1;
                const VY_RESULT* res = (const VY_RESULT*)b->result;
                std::vector<OutlineRun> runs;
                RUN_TABLE table;
                table.count = 0;
                if (ok && vy_fdarea(b, &table) == 1) {
                    const int x0 = res->own_win->cx - res->own_win->size / 2;
                    const int y0 = res->own_win->cy - res->own_win->size / 2;
                    for (int t = 0; t < table.count; t++)
                        runs.push_back(
                            {y0 + table.row[t], x0 + table.first[t], x0 + table.last[t]});
                }
                if (ok) {
                    std::copy(res->img_bnd_x, res->img_bnd_x + 36, b->bnd_x);
                    std::copy(res->img_bnd_y, res->img_bnd_y + 36, b->bnd_y);
                }
                p->emit(format("quant %d %d %d %d %d %d %d %d %d %.17g %.17g", split, k, (int)i,
                               ok ? 1 : 0, b->qt_status, b->left_ext, b->right_ext, b->width,
                               res && res->own_win ? res->own_win->size : 0, b->ii, b->area));
                if (res) {
                    std::string s = format("xsec %d %d %d", split, k, (int)i);
                    for (int c : res->xsec_col)
                        s += format(" %d", c);
                    for (int m : res->xsec_row)
                        s += format(" %d", m);
                    p->emit(s);
                }
                if (ok) {
                    std::string s = format("bounds %d %d %d", split, k, (int)i);
                    for (int j = 0; j < 36; j++)
                        s += format(" %d %d", b->bnd_x[j], b->bnd_y[j]);
                    p->emit(s);
                }
                r.quant.push_back({k, b, ok, runs});
                vy_free_result(&b->result);
            }
        }
        vy_release_windows();
    }
    for (LN_STRIP& s : strips)
        ln_free_strip(&s);
}

// ---------------------------------------------------------------- comparison

// key_of: what names a line: its record type and the numbers that place it
// (the split flag, lane and band index); the settings are the input, not
// compared.
std::string key_of(const std::vector<std::string>& w) {
    static const std::map<std::string, int> ids = {
        {"fixture", 0}, {"image", 0},   {"pixel", 0},   {"reduce", 0},   {"track", 1},
        {"lane", 1},    {"profile", 1}, {"basepts", 1}, {"baseline", 1}, {"strip", 1},
        {"peaks", 2},   {"valleys", 2}, {"infl", 2},    {"bands", 1},    {"band", 3},
        {"quant", 3},   {"xsec", 3},    {"bounds", 3}};
    auto it = ids.find(w[0]);
    if (it == ids.end()) return "";
    std::string key = w[0];
    for (int i = 1; i <= it->second && i < (int)w.size(); i++)
        key += " " + w[(size_t)i];
    return key;
}

// is_real: the fields printed as doubles (the pixel size, a band's area,
// ii and area after quantification).
bool is_real(const std::string& type, size_t field) {
    return (type == "pixel" && (field == 1 || field == 2)) || (type == "band" && field == 9) ||
           (type == "quant" && (field == 10 || field == 11));
}

bool same_real(const std::string& a, const std::string& b) {
    const double x = std::strtod(a.c_str(), nullptr), y = std::strtod(b.c_str(), nullptr);
    return std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y));
}

// disagreements: for each record type, the first line where ours and the
// reference's differ (a missing line, a different number of fields, or the
// first differing field with both values), and how many lines differ.
std::vector<std::string> disagreements(const std::string& gel, const std::vector<std::string>& ours,
                                       const std::vector<std::string>& ref) {
    std::map<std::string, std::vector<std::string>> mine;
    for (const std::string& line : ours) {
        std::vector<std::string> w = words(line);
        if (!w.empty()) mine[key_of(w)] = w;
    }
    std::map<std::string, std::string> first;
    std::map<std::string, int> count;
    std::vector<std::string> order;
    std::set<std::string> seen;
    auto note = [&](const std::string& type, const std::string& what) {
        if (!count[type]++) {
            first[type] = what;
            order.push_back(type);
        }
    };
    for (const std::string& line : ref) {
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0] == "set") continue;
        const std::string key = key_of(w);
        seen.insert(key);
        auto it = mine.find(key);
        if (key.empty() || it == mine.end()) {
            note(w[0], "'" + key + "' is missing from ours");
            continue;
        }
        const std::vector<std::string>& m = it->second;
        if (m.size() != w.size()) {
            note(w[0], format("'%s': %zu fields in ours, %zu in the reference's", key.c_str(),
                              m.size(), w.size()));
            continue;
        }
        for (size_t i = 1; i < w.size(); i++) {
            const bool same = m[i] == w[i] || (is_real(w[0], i) && same_real(m[i], w[i]));
            if (!same) {
                note(w[0], format("'%s' field %zu: ours %s, reference %s", key.c_str(), i,
                                  m[i].c_str(), w[i].c_str()));
                break;
            }
        }
    }
    for (const auto& [key, w] : mine)
        if (!seen.count(key)) note(w[0], "'" + key + "' is missing from the reference's");
    std::vector<std::string> out;
    for (const std::string& type : order)
        out.push_back(format("%s: %s (%d %s line%s differ)", gel.c_str(), first[type].c_str(),
                             count[type], type.c_str(), count[type] == 1 ? "" : "s"));
    return out;
}

// ---------------------------------------------------------------- the truth

struct TruthBand {
    int lane, row;
    double sigma;
    int strength;
    bool isolated, saturated;
    int flat_first, flat_last; // -1 -1: no flat top
};
struct TruthLane {
    int half_width;
    double edge_sigma;
};
struct TruthBlock {
    int lane, first, last, c0, c1;
};
struct Truth {
    double pitch = 0;
    std::vector<std::vector<std::pair<double, int>>> lanes; // centre points (x, row)
    std::vector<TruthLane> bodies;
    std::vector<TruthBand> bands;
    std::vector<TruthBlock> blocks;
};

Truth truth_of(const std::string& text) {
    Truth t;
    for (const std::string& line : lines_of(text)) {
        std::vector<std::string> w = words(line);
        if (w[0] == "pitch") {
            t.pitch = std::atof(w[1].c_str());
        } else if (w[0] == "lane") {
            std::vector<std::pair<double, int>> pts;
            for (size_t i = 3; i + 1 < w.size(); i += 2)
                pts.push_back({std::atof(w[i].c_str()), std::atoi(w[i + 1].c_str())});
            t.lanes.push_back(pts);
        } else if (w[0] == "body") {
            t.bodies.push_back({std::atoi(w[2].c_str()), std::atof(w[3].c_str())});
        } else if (w[0] == "band") {
            t.bands.push_back({std::atoi(w[1].c_str()), std::atoi(w[2].c_str()),
                               std::atof(w[3].c_str()), std::atoi(w[4].c_str()), w[5] == "1",
                               w[6] == "1", std::atoi(w[7].c_str()), std::atoi(w[8].c_str())});
        } else if (w[0] == "block") {
            t.blocks.push_back({std::atoi(w[1].c_str()), std::atoi(w[2].c_str()),
                                std::atoi(w[3].c_str()), std::atoi(w[4].c_str()),
                                std::atoi(w[5].c_str())});
        }
    }
    return t;
}

// true_x: the x of a true centre line at row y (linear between its points,
// the end points beyond them).
double true_x(const std::vector<std::pair<double, int>>& pts, int y) {
    if (y <= pts.front().second) return pts.front().first;
    for (size_t i = 1; i < pts.size(); i++) {
        const auto& [xa, ya] = pts[i - 1];
        const auto& [xb, yb] = pts[i];
        if (y <= yb) return xa + (xb - xa) * (y - ya) / (yb - ya);
    }
    return pts.back().first;
}

// truth_lane: the true lane nearest to (x, y) within half a pitch, or -1.
int truth_lane(const Truth& t, int x, int y) {
    int best = -1;
    double best_d = 0;
    for (size_t k = 0; k < t.lanes.size(); k++) {
        const double d = std::fabs(true_x(t.lanes[k], y) - x);
        if (d <= t.pitch / 2 && (best < 0 || d < best_d)) {
            best = (int)k;
            best_d = d;
        }
    }
    return best;
}

// rect_sum: the sum over a rectangle of the optical density above the
// lane's baseline (negatives as 0), times the pixel area: what ii measures.
double rect_sum(const Pipeline& p, const LANE* lane, int x0, int x1, int y0, int y1) {
    const double pw = p.info.x_resolution * std::pow(10.0, p.info.x_scale);
    const double ph = p.info.y_resolution * std::pow(10.0, p.info.y_scale);
    double total = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, p.img.height - 1); y++) {
        const double back = ih_lookup_dval(p.lookup, ln_baseline_dval(y, lane));
        for (int x = std::max(x0, 0); x <= std::min(x1, p.img.width - 1); x++)
            total += std::max(ih_lookup_val(p.lookup, (uint32_t)p.img.at(x, y)) - back, 0.0);
    }
    return total * pw * ph;
}

// VOLUME_GELS: the gels whose isolated Gaussian bands are measured against
// their drawn rectangle: lanes past the image's edges and lanes wider than
// a byte. MEASURED is the part of the rectangle's sum (rows +- 3 sigma, the
// lane's body and its soft edges, inside the image) that ii may hold: the
// outline lies near the band's inflection rows (+- sigma), so it holds
// 0.6 to 0.8 of it (a band of sigma 3 ends 3 rows out and keeps
// erf(3.5 / (3 sqrt 2)) = 0.76 of its Gaussian), and a band measured 40 %
// too high or too low lies outside.
const char* const VOLUME_GELS[] = {"edge16_tr", "wide8_lin"};
constexpr double MEASURED_LOW = 0.45, MEASURED_HIGH = 0.85;

// truth_problems: what of our results (split off) the truth contradicts.
std::vector<std::string> truth_problems(const Pipeline& p, const Settings& st, const Truth& t) {
    std::vector<std::string> out;
    // tracked centres: within a quarter pitch of the true centre at every
    // step; without lane edges, evenly spaced vertical lanes of the minimum
    // width rule
    if (p.tracked && t.lanes.empty()) {
        const std::vector<int>& rg = st.v.at("region");
        const int n = st.get("lane_count"), x1 = rg[0], x2 = rg[2];
        const int G = std::max((x2 - x1) / st.get("factor") / n, 1);
        const int half_pitch = (G / 2) * st.get("factor"); // image pixels
        int h = half_pitch / 2 + 1;
        if (2 * h < half_pitch) h = half_pitch;
        for (int k = 0; k < (int)p.lanes.size(); k++) {
            const LANE* l = p.lanes[(size_t)k];
            const double want = x1 + (k + 0.5) * (x2 - x1) / n;
            for (int i = 1; i < l->num_center_points; i++)
                if (l->center_coords[i].x != l->center_coords[0].x)
                    out.push_back(format("track lane %d is not vertical", k));
            if (l->num_center_points < 1 || std::fabs(l->center_coords[0].x - want) > t.pitch / 4)
                out.push_back(format("track lane %d off the evenly spaced lane at %.1f", k, want));
            if (l->left_width != h)
                out.push_back(format("track lane %d half-width %d, the minimum width rule gives %d",
                                     k, l->left_width, h));
        }
    } else if (p.tracked) {
        if (p.lanes.size() != t.lanes.size()) {
            out.push_back(
                format("tracked %zu lanes, the gel has %zu", p.lanes.size(), t.lanes.size()));
        } else {
            for (size_t k = 0; k < p.lanes.size(); k++)
                for (int i = 0; i < p.lanes[k]->num_center_points; i++) {
                    const LN_POINT c = p.lanes[k]->center_coords[i];
                    const double tx = true_x(t.lanes[k], c.y);
                    if (std::fabs(c.x - tx) > t.pitch / 4)
                        out.push_back(format("track lane %zu point (%d, %d): true centre %.1f, off "
                                             "by more than a quarter pitch",
                                             k, c.x, c.y, tx));
                }
        }
    }
    auto it = p.runs.find(0);
    if (it == p.runs.end()) return out;
    const BandRun& r = it->second;
    // found bands: every isolated band above the threshold within 2 rows;
    // a saturated band within a row of the middle of its flat top; none on
    // bare background
    struct Found {
        int lane, y, x;
    };
    std::vector<Found> found;
    for (const SPOT* s = r.head->next; s; s = s->next)
        found.push_back({truth_lane(t, s->x, s->y), s->y, s->x});
    const int hi = std::max(st.get("band_threshold"), st.get("band_threshold2"));
    for (const TruthBand& tb : t.bands) {
        bool near = false, mid = false;
        const double middle = (tb.flat_first + tb.flat_last) / 2.0;
        for (const Found& f : found) {
            if (f.lane != tb.lane) continue;
            near |= std::abs(f.y - tb.row) <= 2;
            mid |= std::fabs(f.y - middle) <= 1;
        }
        if (tb.isolated && tb.strength > hi && !near)
            out.push_back(format("band of lane %d at row %d (strength %d) not found within 2 rows",
                                 tb.lane, tb.row, tb.strength));
        if (tb.saturated && tb.flat_first >= 0 && !mid)
            out.push_back(format("saturated band of lane %d, flat top %d..%d: no band within a "
                                 "row of its middle",
                                 tb.lane, tb.flat_first, tb.flat_last));
    }
    for (const Found& f : found) {
        bool explained = false;
        for (const TruthBlock& bk : t.blocks)
            explained |= bk.lane == f.lane && bk.first - 2 <= f.y && f.y <= bk.last + 2;
        for (const TruthBand& tb : t.bands)
            explained |=
                f.lane >= 0 && tb.lane == f.lane && std::abs(f.y - tb.row) <= 3 * tb.sigma + 2;
        if (!explained)
            out.push_back(format("band at (%d, %d)%s lies on bare background", f.x, f.y,
                                 f.lane < 0 ? "" : format(" in lane %d", f.lane).c_str()));
    }
    // a flat band with sharp edges: ii between the sums over its rectangle
    // shrunk and grown by two pixels
    for (const TruthBlock& bk : t.blocks) {
        const double middle = (bk.first + bk.last) / 2.0;
        const Quant* best = nullptr;
        for (const Quant& q : r.quant) {
            const SPOT* b = q.band;
            if (truth_lane(t, b->x, b->y) != bk.lane || b->y < bk.first || b->y > bk.last) continue;
            if (!best || std::fabs(b->y - middle) < std::fabs(best->band->y - middle)) best = &q;
        }
        if (!best) {
            out.push_back(format("block of lane %d rows %d..%d: no band found on it", bk.lane,
                                 bk.first, bk.last));
            continue;
        }
        if (!best->ok) {
            out.push_back(format("block of lane %d rows %d..%d: its band failed (left_ext %d, "
                                 "qt_status %d)",
                                 bk.lane, bk.first, bk.last, best->band->left_ext,
                                 best->band->qt_status));
            continue;
        }
        const LANE* lane = p.lanes[(size_t)best->lane];
        const double small = rect_sum(p, lane, bk.c0 + 2, bk.c1 - 2, bk.first + 2, bk.last - 2);
        const double large = rect_sum(p, lane, bk.c0 - 2, bk.c1 + 2, bk.first - 2, bk.last + 2);
        if (!(small <= best->band->ii && best->band->ii <= large))
            out.push_back(format("block of lane %d rows %d..%d: ii %.6g outside [%.6g, %.6g]",
                                 bk.lane, bk.first, bk.last, best->band->ii, small, large));
    }
    // an isolated Gaussian band: ii near the sum over its drawn rectangle
    // (the part inside the image)
    if (p.volume_checked) {
        for (const TruthBand& tb : t.bands) {
            if (!tb.isolated || tb.saturated || (size_t)tb.lane >= t.bodies.size()) continue;
            const Quant* q = nullptr;
            for (const Quant& c : r.quant)
                if (truth_lane(t, c.band->x, c.band->y) == tb.lane &&
                    std::abs(c.band->y - tb.row) <= 2)
                    q = &c;
            if (!q) continue; // the found-bands check above reports it
            if (!q->ok) {
                out.push_back(format("band of lane %d at row %d: its quantification failed "
                                     "(left_ext %d, qt_status %d)",
                                     tb.lane, tb.row, q->band->left_ext, q->band->qt_status));
                continue;
            }
            const TruthLane& body = t.bodies[(size_t)tb.lane];
            const double cx = true_x(t.lanes[(size_t)tb.lane], tb.row);
            const int reach = (int)std::ceil(body.half_width + 3 * body.edge_sigma);
            const double sum =
                rect_sum(p, p.lanes[(size_t)q->lane], (int)std::floor(cx) - reach,
                         (int)std::ceil(cx) + reach, (int)std::floor(tb.row - 3 * tb.sigma),
                         (int)std::ceil(tb.row + 3 * tb.sigma));
            const double ratio = sum > 0 ? q->band->ii / sum : 0;
            if (ratio < MEASURED_LOW || ratio > MEASURED_HIGH)
                out.push_back(format("band of lane %d at row %d: ii %.6g is %.3f of its drawn "
                                     "rectangle's %.6g",
                                     tb.lane, tb.row, q->band->ii, ratio, sum));
        }
    }
    return out;
}

// KNOWN_MISSES: truth checks the algorithm itself misses on these gels (the
// reference misses them too, check_reference.py lists them with the
// reasons): a bare lane whose profile rises along the lane gives a band at
// every threshold's rise; a band flat over more rows than the filter is
// long has a valley in the middle of its flat run and a peak on each
// shoulder. Each must still show, so the list stays true.
const struct {
    const char* gel;
    const char* problem;
} KNOWN_MISSES[] = {
    {"noedge8_lin", "lies on bare background"},
    {"split8_tr", "saturated band of lane 9"},
};

// kOutlineSums: per band of the runs file ("band I II AREA", then "run ROW
// FIRST LAST BASE" for each run of its outline, BASE the baseline at the
// row as a real number), "I II NUMPY_II AREA NUMPY_AREA": numpy's sums over the runs' pixels that lie in the image of
// the optical density above the baseline's (negatives as 0), and their
// count, times the pixel area. The reference's file readers and lookup.
const char* const kOutlineSums = R"(
import os, sys
import numpy as np
sys.path.insert(0, sys.argv[1])
import lanes_reference as R
img, bits = R.read_tvx(sys.argv[2])
info, lk = R.read_tvi(os.path.splitext(sys.argv[2])[0] + ".tvi")
pw = info["x_resolution"] * 10.0 ** info["x_scale"]
ph = info["y_resolution"] * 10.0 ** info["y_scale"]
H, W = img.shape
od = {}
def density(v):
    if v not in od:
        od[v] = R.lookup_val(lk, int(v))
    return od[v]
bands = []
for line in open(sys.argv[3]):
    w = line.split()
    if w[0] == "band":
        bands.append([w[1], w[2], w[3], 0.0, 0])
    else:
        row, a, b = map(int, w[1:4])
        base = float(w[4])
        a, b = max(a, 0), min(b, W - 1)
        if not 0 <= row < H or a > b:
            continue
        px = img[row, a:b + 1]
        back = R.lookup_val(lk, base)
        bands[-1][3] += float(np.maximum(np.array([density(v) for v in px]) - back, 0.0).sum())
        bands[-1][4] += len(px)
for i, ii, area, total, count in bands:
    print(i, ii, repr(total * pw * ph), area, repr(count * pw * ph))
)";

// ---------------------------------------------------------------- the tests

// GelFolder: the synthetic gels, made once per test program.
class GelFolder : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gels_ = new TempDir;
        std::string out;
        made_ = run(PYTHON + LANE_TESTS + "data/make_gels.py '" + gels_->path() + "'", &out) == 0;
    }
    static void TearDownTestSuite() {
        delete gels_;
        gels_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(made_) << "make_gels.py failed";
        vy_release_windows();
    }
    void TearDown() override { vy_release_windows(); }

    static TempDir* gels_;
    static bool made_;
};

TempDir* GelFolder::gels_ = nullptr;
bool GelFolder::made_ = false;

class GelPipeline : public GelFolder, public ::testing::WithParamInterface<const char*> {};

// Our pipeline gives the reference's numbers on the gel, and its results
// meet the gel's truth but for the known misses of the algorithm.
TEST_P(GelPipeline, MatchesTheReferenceAndTheTruth) {
    const std::string name = GetParam(), json = gels_->file(name + ".json");
    std::string text;
    ASSERT_EQ(run(PYTHON + LANE_TESTS + "lanes_reference.py '" + json + "'", &text), 0)
        << "the reference failed on " << name;
    const std::vector<std::string> ref = lines_of(text);
    const Settings st = settings_of(ref);
    ASSERT_TRUE(st.has("split_bands")) << "no settings in the reference's lines";

    Pipeline p;
    for (const char* gel : VOLUME_GELS)
        p.volume_checked = p.volume_checked || name == gel;
    run_pipeline(gels_->path(), name, st, &p);
    if (HasFatalFailure()) return;
    for (const std::string& d : disagreements(name, p.lines, ref))
        ADD_FAILURE() << d;

    ASSERT_EQ(run(PYTHON + LANE_TESTS + "gel_truth.py '" + json + "'", &text), 0);
    const Truth truth = truth_of(text);
    std::set<std::string> shown;
    for (const std::string& problem : truth_problems(p, st, truth)) {
        bool known = false;
        for (const auto& k : KNOWN_MISSES) {
            if (name == k.gel && problem.find(k.problem) != std::string::npos) {
                known = true;
                shown.insert(k.problem);
            }
        }
        if (!known) ADD_FAILURE() << name << ": " << problem;
    }
    for (const auto& k : KNOWN_MISSES) {
        if (name == k.gel) {
            EXPECT_TRUE(shown.count(k.problem))
                << name << ": the known miss \"" << k.problem << "\" no longer shows";
        }
    }

    // every band measured: its ii and area are numpy's sums over the part
    // of its outline that lies in the image
    const std::string runs_file = gels_->file(name + ".runs");
    std::string runs_text;
    const BandRun& r = p.runs.at(0);
    for (size_t i = 0; i < r.quant.size(); i++) {
        const Quant& q = r.quant[i];
        if (!q.ok) continue;
        runs_text += format("band %zu %.17g %.17g\n", i, q.band->ii, q.band->area);
        for (const OutlineRun& run : q.runs)
            runs_text += format("run %d %d %d %.17g\n", run.row, run.first, run.last,
                                ln_baseline_dval(run.row, p.lanes[(size_t)q.lane]));
    }
    write_file(runs_file, runs_text);
    write_file(gels_->file("outline_sums.py"), kOutlineSums);
    ASSERT_EQ(run(PYTHON + "'" + gels_->file("outline_sums.py") + "' '" + LANE_TESTS + "' '" +
                      gels_->file(name + ".tvx") + "' '" + runs_file + "'",
                  &text),
              0);
    for (const std::string& line : lines_of(text)) {
        const std::vector<std::string> w = words(line);
        ASSERT_EQ(w.size(), 5u) << line;
        const double ii = std::atof(w[1].c_str()), numpy_ii = std::atof(w[2].c_str());
        const double area = std::atof(w[3].c_str()), numpy_area = std::atof(w[4].c_str());
        EXPECT_NEAR(ii, numpy_ii, 1e-9 * std::max(1.0, std::fabs(ii))) << name << " band " << w[0];
        EXPECT_NEAR(area, numpy_area, 1e-9 * std::max(1.0, area)) << name << " band " << w[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Gels, GelPipeline,
                         ::testing::Values("tilt8_lin", "curve16_tr", "straight16_lin", "split8_tr",
                                           "block8_lin", "noedge8_lin", "edge16_tr", "wide8_lin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// given_settings: the settings of a gel (the reference's "set" lines).
Settings given_settings(const std::string& json) {
    std::string text;
    EXPECT_EQ(run(PYTHON + LANE_TESTS + "lanes_reference.py '" + json + "' --settings", &text), 0);
    return settings_of(lines_of(text));
}

// BandsOf: the bands found (split off) on lanes and quantified with their
// bounds searched, as the band commands do it.
struct BandsOf {
    SPOT* head = sp_make_spot();
    std::vector<std::vector<SPOT*>> per_lane;
    BandsOf(const std::string& tvx, const IMG_INFO& info, const IMGINTINFO* lookup,
            std::vector<LANE*>& lanes, const Settings& st) {
        for (LANE* l : lanes) {
            l->band_threshold = st.get("band_threshold");
            l->min_top_band_thick = st.get("min_top_band_thick");
            l->min_bot_band_thick = st.get("min_bot_band_thick");
            l->max_angle = st.get("max_angle");
            l->bckgrnd_type = st.get("bckgrnd_type");
        }
        const int n = (int)lanes.size();
        EXPECT_EQ(ln_load_data_values(tvx.c_str(), lanes.data(), n, st.get("percent")), 1);
        ln_auto_baselines(lanes.data(), n);
        ln_find_bands(lanes.data(), n, -1, -1, head, 1);
        vy_release_windows();
        for (LANE* l : lanes) {
            SPOT** a = nullptr;
            const int count = ln_fdinlane(head, &a, l, nullptr, nullptr);
            per_lane.emplace_back(a, a + std::max(count, 0));
            kx_free(a);
            LN_STRIP strip{};
            EXPECT_EQ(ln_rd_img(l, &strip, &info, tvx.c_str(), -1), 0);
            for (SPOT* b : per_lane.back()) {
                if (vy_doquant(b, l, &strip, lookup, 1) != 1) b->ii = b->area = -1;
                vy_free_result(&b->result);
            }
            ln_free_strip(&strip);
        }
        vy_release_windows();
    }
    ~BandsOf() { sp_free_list(head); }
    BandsOf(const BandsOf&) = delete;
    BandsOf& operator=(const BandsOf&) = delete;
};

// Lanes running past the image's top (the third lane of edge16_tr) and its
// bottom (the second, on a line whose points are whole at the image's last
// row) find and measure the same bands as the same lanes cut at the image's
// first and last rows: rows outside the image take no part.
TEST_F(GelFolder, LanesPastTheImageMeasureAsTheirImagePart) {
    const std::string json = gels_->file("edge16_tr.json"), tvx = gels_->file("edge16_tr.tvx");
    const Settings st = given_settings(json);
    const lane_build::ImageItems gel(tvx);
    ASSERT_GE(gel.count, 2);
    const IMG_INFO& info = gel.info;
    const IMGINTINFO* lookup = gel.lookup;
    ASSERT_EQ(info.height, 260);
    // past the image / cut at it: x at every image row alike
    const std::vector<std::vector<LN_POINT>> past = {{{91, 20}, {94, 100}, {98, 200}, {98, 318}},
                                                     {{195, -30}, {195, 230}}};
    const std::vector<std::vector<LN_POINT>> cut = {{{91, 20}, {94, 100}, {98, 200}, {98, 259}},
                                                    {{195, 0}, {195, 230}}};
    const int halves[] = {12, 10};
    std::vector<LANE*> a, b;
    for (size_t k = 0; k < past.size(); k++) {
        a.push_back(lane_build::lane(past[k], halves[k], halves[k]));
        b.push_back(lane_build::lane(cut[k], halves[k], halves[k]));
    }
    BandsOf whole(tvx, info, lookup, a, st), part(tvx, info, lookup, b, st);
    for (size_t k = 0; k < a.size(); k++) {
        EXPECT_GT(a[k]->rows_above + a[k]->rows_below, 0) << k;
        const std::vector<SPOT*>& x = whole.per_lane[k];
        const std::vector<SPOT*>& y = part.per_lane[k];
        ASSERT_EQ(x.size(), y.size()) << "lane " << k;
        EXPECT_GE(x.size(), 2u) << "lane " << k;
        for (size_t i = 0; i < x.size(); i++) {
            EXPECT_EQ(x[i]->y, y[i]->y) << k << " " << i;
            EXPECT_EQ(x[i]->height, y[i]->height) << k << " " << i;
            EXPECT_EQ(x[i]->back_dv, y[i]->back_dv) << k << " " << i;
            EXPECT_GT(x[i]->ii, 0) << k << " " << i;
            EXPECT_DOUBLE_EQ(x[i]->ii, y[i]->ii) << k << " " << i;
            EXPECT_DOUBLE_EQ(x[i]->area, y[i]->area) << k << " " << i;
        }
    }
    for (size_t k = 0; k < a.size(); k++) {
        ln_free_lane(a[k]);
        ln_free_lane(b[k]);
    }
}

// A band placed wholly above the image, in the lane of edge16_tr that
// starts above it, has no pixel to measure: its quantification fails and
// keeps its volume, as a band whose bounds cannot be found does.
TEST_F(GelFolder, ABandOutsideTheImageFails) {
    const std::string tvx = gels_->file("edge16_tr.tvx");
    const lane_build::ImageItems gel(tvx);
    ASSERT_GE(gel.count, 2);
    const IMG_INFO& info = gel.info;
    const IMGINTINFO* lookup = gel.lookup;
    LANE* lane = lane_build::lane({{195, -30}, {195, 230}}, 10, 10);
    lane->bckgrnd_type = 1;
    lane_build::fill(lane->base_ptrs, {{0, 3500}});
    LN_STRIP strip{};
    ASSERT_EQ(ln_rd_img(lane, &strip, &info, tvx.c_str(), -1), 0);
    SPOT* band = sp_make_spot();
    band->x = 195;
    band->y = -20;
    band->height = 6;
    band->band_fw = 5;
    band->ii = 7.5;
    EXPECT_EQ(vy_doquant(band, lane, &strip, lookup, 1), 0);
    EXPECT_NE(band->flags & SPOT_QT_FAILED, 0u);
    EXPECT_EQ(band->left_ext, VY_INVALID_BOUNDS);
    EXPECT_EQ(band->ii, 7.5);
    vy_free_result(&band->result);
    vy_release_windows();
    sp_free_spot(band);
    ln_free_strip(&strip);
    ln_free_lane(lane);
}

// The reference against the truth, with its filter against scipy's
// correlation (check_reference.py fails on a check that is not a known
// miss, and on a known miss that no longer shows).
TEST_F(GelFolder, ReferenceMeetsTheTruth) {
    std::string out;
    EXPECT_EQ(run(PYTHON + LANE_TESTS + "check_reference.py '" + gels_->path() + "'", &out), 0)
        << out;
}

} // namespace
