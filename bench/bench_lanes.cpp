// The lane and band hot paths on a large 16-bit gel (4000 x 5000, 20 lanes
// of 14 bands, drawn once by the fixture script into the build folder),
// each measured beside a plain peer in the same run:
//
//   profiles    ln_load_data_values of the 20 lanes against reading the same
//               rows in 256-row strips and adding up each lane's gathered
//               pixels once: at most 2 times the peer.
//   baselines,  ln_auto_baselines, and ln_find_bands with splitting off and
//   bands       on, against one plain pass of the 19-tap second-derivative
//               kernel over the same profiles: at most 30 times the peer.
//   quantify    every band quantified as the band commands do it: the
//               lanes' part of the image read once (ln_rd_lanes), each
//               lane's strip taken from it, vy_doquant of its bands. Against
//               two peers: each lane's strip read on its own with the plain
//               sums per band (the lookup values of its height x lane-width
//               rectangle added up once), at most 4 times; and the whole
//               image read once with the same sums, at most 3 times (bands
//               of both band findings).
//   the road    lane finding in the truth's block (read, reduced, tracked),
//               profiles, backgrounds, bands (split off) and their
//               quantification, against one read of the whole image: the
//               ratio and each stage's time are reported.
//
// The lanes are placed from the gel's truth (its centre polylines and
// widths), not tracked, so every run measures the same lanes (the road
// tracks its own). After the runs a summary gives each ratio from the
// medians of the repetitions (5 unless --benchmark_repetitions says
// otherwise).

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_band.h"
#include "lanes/ln_define.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_track.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "platform/toolkit/ndvgm.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- truth

// Json: the little of JSON the truth file needs (objects, arrays, numbers,
// strings, true, false, null).
struct Json {
    enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    double number = 0;
    std::string text;
    std::vector<Json> items;                          // ARRAY
    std::vector<std::pair<std::string, Json>> fields; // OBJECT

    const Json& operator[](const std::string& key) const {
        static const Json none;
        for (const auto& [k, v] : fields)
            if (k == key) return v;
        return none;
    }
    const Json& operator[](size_t i) const {
        static const Json none;
        return i < items.size() ? items[i] : none;
    }
    int as_int() const { return (int)std::floor(number + 0.5); }
};

// JsonReader: a recursive-descent reader; ok stays false on malformed text.
class JsonReader {
  public:
    explicit JsonReader(const std::string& s) : s_(s) {}
    bool read(Json* out) {
        ok_ = true;
        *out = value();
        skip();
        return ok_ && at_ == s_.size();
    }

  private:
    void skip() {
        while (at_ < s_.size() && std::strchr(" \t\r\n", s_[at_]))
            at_++;
    }
    bool eat(char c) {
        skip();
        if (at_ < s_.size() && s_[at_] == c) {
            at_++;
            return true;
        }
        return false;
    }
    std::string string() {
        std::string out;
        if (!eat('"')) {
            ok_ = false;
            return out;
        }
        while (at_ < s_.size() && s_[at_] != '"') {
            if (s_[at_] == '\\' && at_ + 1 < s_.size()) at_++; // the truth has no \u escapes
            out += s_[at_++];
        }
        if (at_ >= s_.size()) ok_ = false;
        at_++;
        return out;
    }
    Json value() {
        Json v;
        skip();
        if (!ok_ || at_ >= s_.size()) {
            ok_ = false;
            return v;
        }
        char c = s_[at_];
        if (c == '{') {
            v.kind = Json::OBJECT;
            at_++;
            if (eat('}')) return v;
            do {
                std::string key = string();
                if (!eat(':')) ok_ = false;
                v.fields.emplace_back(key, value());
            } while (ok_ && eat(','));
            if (!eat('}')) ok_ = false;
        } else if (c == '[') {
            v.kind = Json::ARRAY;
            at_++;
            if (eat(']')) return v;
            do
                v.items.push_back(value());
            while (ok_ && eat(','));
            if (!eat(']')) ok_ = false;
        } else if (c == '"') {
            v.kind = Json::STRING;
            v.text = string();
        } else if (s_.compare(at_, 4, "true") == 0 || s_.compare(at_, 4, "null") == 0) {
            v.kind = s_[at_] == 't' ? Json::BOOL : Json::NUL;
            v.number = s_[at_] == 't';
            at_ += 4;
        } else if (s_.compare(at_, 5, "false") == 0) {
            v.kind = Json::BOOL;
            at_ += 5;
        } else {
            const char* start = s_.c_str() + at_;
            char* end = nullptr;
            v.kind = Json::NUMBER;
            v.number = std::strtod(start, &end);
            if (end == start) ok_ = false;
            at_ += (size_t)(end - start);
        }
        return v;
    }

    const std::string& s_;
    size_t at_ = 0;
    bool ok_ = true;
};

// ---------------------------------------------------------------- the gel

// Gel: the large gel, its lanes placed from the truth with the truth's
// settings, their profiles and automatic baselines, and the bands of a
// band finding with splitting off and on, grouped by lane (band copies as
// found, so each quantification starts from the same band).
struct Gel {
    std::string error; // empty when the gel is ready
    std::string path;  // the native image
    IO_SIZE size{};
    int percent = 50;
    std::vector<LANE*> lanes;
    IMGINTINFO* lookup = nullptr;
    IMG_INFO info{};
    SPOT* bands[2] = {nullptr, nullptr};           // split off, on
    std::vector<std::vector<SPOT*>> lane_bands[2]; // per lane, in increasing y
    std::vector<std::vector<SPOT>> found[2];       // the same bands as found
    std::vector<LN_STRIP> strips;                  // the strip rectangle of each lane
    int32_t region[8] = {};                        // the block of the lanes (corners)
    int edge_cutoff = 2;                           // its lane finding's edge cut-off

    Gel() { error = make(); }
    ~Gel() {
        vy_release_windows();
        for (SPOT* head : bands) {
            for (SPOT* s = head ? head->next : nullptr; s; s = s->next)
                vy_free_result(&s->result);
            sp_free_list(head);
        }
        for (LANE* l : lanes)
            ln_free_lane(l);
        lookup_free(lookup);
    }
    Gel(const Gel&) = delete;
    Gel& operator=(const Gel&) = delete;

    int count() const { return (int)lanes.size(); }

    // set_split: the lanes' band splitting on or off.
    void set_split(int split) {
        for (LANE* l : lanes)
            l->f = split ? (l->f | LANE_SPLIT_BANDS) : (l->f & ~(uint32_t)LANE_SPLIT_BANDS);
    }

  private:
    std::string make();
    std::string place_lanes(const Json& truth);
    std::string make_lookup(const Json& truth);
};

// gel_files: draws the gel into the build folder unless it is there and
// newer than the script; "" or what went wrong.
std::string gel_files(const std::string& tvx, const std::string& json) {
    const fs::path script = fs::path(TARVEX_SOURCE_DIR) / "tests/lanes/data/make_gels.py";
    std::error_code ec;
    if (fs::exists(tvx, ec) && fs::exists(json, ec) &&
        fs::last_write_time(json, ec) >= fs::last_write_time(script, ec))
        return "";
    fs::create_directories(TARVEX_BENCH_DATA, ec);
    std::string cmd =
        "/usr/bin/python3 '" + script.string() + "' '" TARVEX_BENCH_DATA "' --large > /dev/null";
    std::fprintf(stderr, "drawing the gel: %s\n", cmd.c_str());
    if (std::system(cmd.c_str()) != 0) return "the fixture script failed: " + cmd;
    return fs::exists(tvx, ec) ? "" : "the fixture script wrote no " + tvx;
}

std::string Gel::make() {
    path = std::string(TARVEX_BENCH_DATA) + "/large16.tvx";
    const std::string json_path = std::string(TARVEX_BENCH_DATA) + "/large16.json";
    std::string why = gel_files(path, json_path);
    if (!why.empty()) return why;
    std::ifstream in(json_path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    Json truth;
    if (!JsonReader(s).read(&truth)) return "the truth file cannot be read: " + json_path;
    int bits = 0;
    if (!io_query_image(path.c_str(), &bits, &size) || bits != 16)
        return "not a 16-bit native image: " + path;
    if (!(why = place_lanes(truth)).empty() || !(why = make_lookup(truth)).empty()) return why;
    // the pixel size, in thousandths of a millimetre
    info.x_resolution = (int)std::lround(truth["pixel_mm"][0].number * 1000);
    info.x_scale = -3;
    info.y_resolution = (int)std::lround(truth["pixel_mm"][1].number * 1000);
    info.y_scale = -3;

    // profiles, baselines and both band findings, as the pipeline runs them
    if (!ln_load_data_values(path.c_str(), lanes.data(), count(), percent))
        return "the profiles cannot be loaded";
    ln_auto_baselines(lanes.data(), count());
    for (int split = 0; split < 2; split++) {
        bands[split] = sp_make_spot();
        set_split(split);
        if (ln_find_bands(lanes.data(), count(), -1, -1, bands[split], 1) < 0)
            return "band finding failed";
        lane_bands[split].resize(lanes.size());
        found[split].resize(lanes.size());
        for (size_t i = 0; i < lanes.size(); i++) {
            SPOT** in_lane = nullptr;
            int n = ln_fdinlane(bands[split], &in_lane, lanes[i], nullptr, nullptr);
            for (int j = 0; j < n; j++) {
                lane_bands[split][i].push_back(in_lane[j]);
                found[split][i].push_back(*in_lane[j]);
            }
            kx_free(in_lane);
        }
    }
    set_split(0);
    // the rectangle ln_rd_img reads for each lane, for the peer
    for (LANE* l : lanes) {
        LN_STRIP strip{};
        if (ln_rd_img(l, &strip, &info, path.c_str(), -1) != 0)
            return "a lane strip cannot be read";
        ln_free_strip(&strip);
        strips.push_back(strip);
    }
    return "";
}

// place_lanes: one lane per truth lane: the centre points rounded to
// pixels, half_width pixels each side, the settings of the truth.
std::string Gel::place_lanes(const Json& truth) {
    const Json& settings = truth["settings"];
    percent = settings["percent"].as_int();
    edge_cutoff = settings["edge_cutoff"].as_int();
    for (int k = 0; k < 8; k++)
        region[k] = settings["region"][(size_t)k].as_int();
    for (const Json& t : truth["lanes"].items) {
        const Json& centre = t["centre"];
        if (centre.items.empty()) return "a truth lane without centre points";
        LANE* l = ln_make_lane();
        if (!l) return "no memory for a lane";
        lanes.push_back(l);
        l->lane_number = (int)lanes.size();
        l->left_width = l->right_width = t["half_width"].as_int();
        l->num_center_points = (int)centre.items.size();
        l->center_coords =
            (LN_POINT*)kx_alloc_msg((long)centre.items.size() * (long)sizeof(LN_POINT));
        if (!l->center_coords) return "no memory for a centre line";
        for (size_t k = 0; k < centre.items.size(); k++)
            l->center_coords[k] = {centre[k][0].as_int(), centre[k][1].as_int()};
        l->band_threshold = settings["band_threshold"].as_int();
        l->band_threshold2 = settings["band_threshold2"].as_int();
        l->min_top_band_thick = settings["min_top_band_thick"].as_int();
        l->min_bot_band_thick = settings["min_bot_band_thick"].as_int();
        l->max_angle = settings["max_angle"].as_int();
        l->max_detect = settings["max_detect"].as_int();
        l->pct_threshold = settings["pct_threshold"].as_int();
        l->bckgrnd_type = settings["bckgrnd_type"].as_int();
    }
    return lanes.size() == 20 ? "" : "the gel does not hold 20 lanes";
}

// make_lookup: the truth's intensity lookup as an IMGINTINFO.
std::string Gel::make_lookup(const Json& truth) {
    const Json& t = truth["lookup"];
    const size_t n = t["dig_values"].items.size();
    if (n < 2 || t["wedge_values"].items.size() != n) return "the truth's lookup is not usable";
    lookup = (IMGINTINFO*)kx_alloc_msg((long)sizeof(IMGINTINFO));
    if (!lookup || !lookup_init(lookup)) return "no memory for the lookup";
    kx_free(lookup->wedge_values);
    kx_free(lookup->dig_values);
    lookup->wedge_values = (double*)kx_alloc_msg((long)(n * sizeof(double)));
    lookup->dig_values = (int32_t*)kx_alloc_msg((long)(n * sizeof(int32_t)));
    lookup->wedge_count = (int)n;
    if (!lookup->wedge_values || !lookup->dig_values) return "no memory for the lookup";
    for (size_t k = 0; k < n; k++) {
        lookup->wedge_values[k] = t["wedge_values"][k].number;
        lookup->dig_values[k] = t["dig_values"][k].as_int();
    }
    lookup->interp_type = t["interp_type"].as_int();
    lookup->dig_val_range = lookup->dig_values[n - 1] - lookup->dig_values[0];
    return "";
}

Gel& gel() {
    static Gel g;
    return g;
}

// ready: the gel, or the benchmark skipped with the reason.
Gel* ready(benchmark::State& state) {
    Gel& g = gel();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return nullptr;
    }
    return &g;
}

// ---------------------------------------------------------------- profiles

void BM_Profiles(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    for (auto _ : state) {
        if (!ln_load_data_values(g->path.c_str(), g->lanes.data(), g->count(), g->percent))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(g->lanes[0]->data_values);
    }
    state.counters["rows"] = g->lanes[0]->num_data_values;
}
BENCHMARK(BM_Profiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same rows read in 256-row strips the full image wide, and
// per lane and row the sum of the same N + 2 pixels across the centre
// line's x (the columns inside the image), stored per row.
void BM_ProfilesPeer(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int W = g->size.width;
    int first = g->size.height, last = -1;
    for (const LANE* l : g->lanes) {
        first = std::min(first, std::max(0, l->center_coords[0].y));
        last = std::min(g->size.height - 1,
                        std::max(last, l->center_coords[l->num_center_points - 1].y));
    }
    for (auto _ : state) {
        std::vector<std::vector<int64_t>> sums(g->lanes.size());
        std::vector<int> seg(g->lanes.size(), 1);
        for (size_t i = 0; i < g->lanes.size(); i++)
            sums[i].assign((size_t)g->lanes[i]->num_data_values, 0);
        ND_IMAGE strip = io_create_image({W, LN_PROFILE_STRIP}, 16);
        for (int y0 = first; y0 <= last; y0 += LN_PROFILE_STRIP) {
            const int h = std::min(LN_PROFILE_STRIP, last - y0 + 1);
            const ND_RECT rect{0, y0, W, h};
            if (!io_read_tvximage(g->path.c_str(), strip, &rect, 1.0)) state.SkipWithError("read");
            const uint8_t* px = (const uint8_t*)ndvgm_image_pixels(strip);
            for (size_t i = 0; i < g->lanes.size(); i++) {
                const LANE* l = g->lanes[i];
                const LN_POINT* p = l->center_coords;
                const int top = p[0].y, bottom = p[l->num_center_points - 1].y;
                const int N = (int)std::floor(
                    g->percent * (l->left_width + l->right_width + 1.0) / 100 + 0.5);
                for (int row = std::max(top, y0); row <= std::min(bottom, y0 + h - 1); row++) {
                    int& s = seg[i];
                    while (s < l->num_center_points - 1 && p[s].y < row)
                        s++;
                    const LN_POINT &a = p[s - 1], &b = p[s];
                    const int x =
                        b.y == a.y
                            ? a.x
                            : (int)std::floor((double)(row - a.y) * (b.x - a.x) / (b.y - a.y) +
                                              a.x + 0.5);
                    const int c0 = std::max(0, x - N / 2 - 1), c1 = std::min(W - 1, x - N / 2 + N);
                    const uint8_t* src = px + ((size_t)(row - y0) * W) * 2;
                    int64_t sum = 0;
                    for (int c = c0; c <= c1; c++)
                        sum += src[2 * c] | (src[2 * c + 1] << 8);
                    sums[i][(size_t)(row - top)] = sum;
                }
            }
        }
        ndvgm_image_free_pixels(strip);
        ndvgm_object_free(strip);
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_ProfilesPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- baselines and bands

// BM_AutoBaselines: the automatic baseline of every lane, made from nothing.
void BM_AutoBaselines(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    long points = 0;
    for (auto _ : state) {
        for (LANE* l : g->lanes) {
            ln_free_features(l->base_ptrs);
            kx_free(l->baseline_values);
            l->baseline_values = nullptr;
        }
        ln_auto_baselines(g->lanes.data(), g->count());
        benchmark::DoNotOptimize(g->lanes[0]->baseline_values);
    }
    for (const LANE* l : g->lanes)
        for (const FEATURE* f = l->base_ptrs->next; f; f = f->next)
            points++;
    state.counters["base_points"] = (double)points;
}
BENCHMARK(BM_AutoBaselines)->Unit(benchmark::kMillisecond)->UseRealTime();

// BM_FindBands: band finding over every lane (split off, on), replacing the
// bands the previous iteration found.
void BM_FindBands(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int split = (int)state.range(0);
    SPOT* head = sp_make_spot();
    g->set_split(split);
    int made = 0;
    for (auto _ : state) {
        made = ln_find_bands(g->lanes.data(), g->count(), -1, -1, head, 1);
        if (made < 0) state.SkipWithError("band finding failed");
    }
    g->set_split(0);
    sp_free_list(head);
    state.counters["bands"] = made;
}
BENCHMARK(BM_FindBands)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer: one pass of the 19-tap kernel over every profile, negated, into
// an output of the profile's length.
void BM_Kernel19Peer(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int* kernel = mt_2df_kernel(MT_2DF_KERNELS - 1);
    const int taps = MT_2DF_MAX_TAPS, h = taps / 2;
    for (auto _ : state) {
        for (const LANE* l : g->lanes) {
            const int n = l->num_data_values;
            const int32_t* d = l->data_values;
            std::vector<int32_t> out((size_t)n, 0);
            for (int i = h; i < n - h; i++) {
                int64_t sum = 0;
                for (int j = 0; j < taps; j++)
                    sum += (int64_t)kernel[j] * d[i - h + j];
                out[(size_t)i] = (int32_t)-sum;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_Kernel19Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- quantification

// seconds_since: the seconds from t0 to now.
double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// read_counter: the reading's share of an iteration, in milliseconds.
benchmark::Counter read_counter(double seconds) {
    return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

// quantify_all: as the band commands quantify every lane: the part of the
// image the lanes cover read once (ln_rd_lanes), each lane's strip taken
// from it, and every band of the band finding (split off, on) quantified
// with found bounds, its bound points copied and its result released.
// Returns the bands measured; *read gets the seconds spent reading.
long quantify_all(Gel* g, int split, double* read, long* failed, std::string* why) {
    long measured = 0;
    const auto t0 = std::chrono::steady_clock::now();
    LN_STRIP all{};
    const int r =
        ln_rd_lanes(g->lanes.data(), g->count(), &all, &g->info, g->path.c_str(), 1LL << 30);
    *read += seconds_since(t0);
    if (r != 0) return -1;
    for (size_t i = 0; i < g->lanes.size(); i++) {
        const LANE* lane = g->lanes[i];
        LN_STRIP strip{};
        if (ln_strip_view(lane, &all, &strip, -1) != 0) {
            ln_free_strip(&all);
            return -1;
        }
        const std::vector<SPOT*>& bands = g->lane_bands[split][i];
        for (size_t j = 0; j < bands.size(); j++) {
            SPOT* band = bands[j];
            SPOT* next = band->next;
            *band = g->found[split][i][j]; // the band as found
            band->next = next;
            if (vy_doquant(band, lane, &strip, g->lookup, 1)) {
                const auto* res = (const VY_RESULT*)band->result;
                std::memcpy(band->bnd_x, res->img_bnd_x, sizeof band->bnd_x);
                std::memcpy(band->bnd_y, res->img_bnd_y, sizeof band->bnd_y);
                measured++;
            } else {
                (*failed)++;
                char text[64];
                std::snprintf(text, sizeof text, " lane %zu row %d code %d", i + 1, band->y,
                              band->qt_status ? band->qt_status : band->left_ext);
                *why += text;
            }
            vy_free_result(&band->result);
        }
    }
    ln_free_strip(&all);
    vy_release_windows();
    return measured;
}

// BM_Quantify: every band of every lane quantified as the band commands do
// it (quantify_all).
void BM_Quantify(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int split = (int)state.range(0);
    long measured = 0, failed = 0;
    double read = 0; // seconds reading the image
    std::string why; // the bands that failed: lane, row and code
    for (auto _ : state) {
        failed = 0;
        why.clear();
        measured = quantify_all(g, split, &read, &failed, &why);
        if (measured < 0) state.SkipWithError("the lanes' strips not read");
    }
    state.counters["measured"] = (double)measured;
    state.counters["failed"] = (double)failed;
    state.counters["read_ms"] = read_counter(read);
    if (failed) state.SetLabel("failed:" + why);
}
BENCHMARK(BM_Quantify)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// band_sums: per band of lanes first .. last of the band finding (split
// off, on), the lookup values of its height x lane-width rectangle (rows
// from y - height / 2, columns x - left_width .. x + right_width) added up,
// from the 16-bit little-endian pixels of the image rectangle (x0, y0) ..
// (x1, y1) that holds them.
double band_sums(const Gel* g, int split, size_t first, size_t last, const uint8_t* px, int x0,
                 int y0, int x1, int y1) {
    const int w = x1 - x0 + 1;
    double total = 0;
    for (size_t i = first; i <= last; i++) {
        const LANE* lane = g->lanes[i];
        for (const SPOT& b : g->found[split][i]) {
            const int r0 = std::max(y0, b.y - b.height / 2);
            const int r1 = std::min(y1, b.y - b.height / 2 + b.height - 1);
            const int c0 = std::max(x0, b.x - lane->left_width);
            const int c1 = std::min(x1, b.x + lane->right_width);
            double sum = 0;
            for (int r = r0; r <= r1; r++) {
                const uint8_t* row = px + ((size_t)(r - y0) * w) * 2;
                for (int c = c0; c <= c1; c++) {
                    const size_t k = 2 * (size_t)(c - x0);
                    sum += ih_lookup_val(g->lookup, row[k] | (row[k + 1] << 8));
                }
            }
            total += sum;
        }
    }
    return total;
}

// read_rect: the rectangle of the native image read with one
// io_read_tvximage into a new image (null when it cannot be).
ND_IMAGE read_rect(const Gel* g, const ND_RECT& rect) {
    ND_IMAGE image = io_create_image({rect.w, rect.h}, 16);
    if (image && !io_read_tvximage(g->path.c_str(), image, &rect, 1.0)) {
        ndvgm_image_free_pixels(image);
        ndvgm_object_free(image);
        image = nullptr;
    }
    return image;
}

void free_image(ND_IMAGE image) {
    if (!image) return;
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// The first peer: each lane's strip rectangle read on its own, and the
// plain sums of that lane's bands over it.
void BM_QuantifyPeer(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int split = (int)state.range(0);
    double read = 0; // seconds reading the strips
    for (auto _ : state) {
        for (size_t i = 0; i < g->lanes.size(); i++) {
            const LN_STRIP& s = g->strips[i];
            const auto t0 = std::chrono::steady_clock::now();
            ND_IMAGE image = read_rect(
                g, {s.x_first, s.y_first, s.x_last - s.x_first + 1, s.y_last - s.y_first + 1});
            read += seconds_since(t0);
            if (!image) {
                state.SkipWithError("strip not read");
                break;
            }
            benchmark::DoNotOptimize(band_sums(g, split, i, i,
                                               (const uint8_t*)ndvgm_image_pixels(image), s.x_first,
                                               s.y_first, s.x_last, s.y_last));
            free_image(image);
        }
    }
    state.counters["read_ms"] = read_counter(read);
}
BENCHMARK(BM_QuantifyPeer)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The second peer: the whole image read once, and the plain sums of every
// band over it.
void BM_QuantifyOnceReadPeer(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int split = (int)state.range(0);
    double read = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ND_IMAGE image = read_rect(g, {0, 0, g->size.width, g->size.height});
        read += seconds_since(t0);
        if (!image) {
            state.SkipWithError("image not read");
            break;
        }
        benchmark::DoNotOptimize(band_sums(g, split, 0, g->lanes.size() - 1,
                                           (const uint8_t*)ndvgm_image_pixels(image), 0, 0,
                                           g->size.width - 1, g->size.height - 1));
        free_image(image);
    }
    state.counters["read_ms"] = read_counter(read);
}
BENCHMARK(BM_QuantifyOnceReadPeer)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- the whole road

// BM_Road: the road from a block to measured bands, as the commands run it
// on the gel: the truth's region read and reduced, its lanes tracked, their
// profiles, backgrounds and bands (split off) found, and every band
// quantified. The counters give each stage's share (ms per iteration).
void BM_Road(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    double t_track = 0, t_profiles = 0, t_baselines = 0, t_bands = 0, t_read = 0, t_quant = 0;
    long measured = 0;
    for (auto _ : state) {
        // lanes tracked in the block
        auto t0 = std::chrono::steady_clock::now();
        const LN_BLOCK b = ln_block_rect(g->region);
        const int f = ln_reduction_factor(b.width, g->count());
        ND_IMAGE block = read_rect(g, {b.left, b.top, b.width, b.height});
        int rw = 0, rh = 0;
        uint8_t* reduced = block ? ln_reduce_block((const uint8_t*)ndvgm_image_pixels(block),
                                                   b.width, b.height, 2, f, &rw, &rh)
                                 : nullptr;
        free_image(block);
        LANE* head = ln_make_lane();
        std::vector<LANE*> lanes;
        if (reduced && head && ln_append_lanes(head, g->count(), nullptr) == 0) {
            const LN_POINT pts[4] = {{g->region[0], g->region[1]},
                                     {g->region[2], g->region[3]},
                                     {g->region[4], g->region[5]},
                                     {g->region[6], g->region[7]}};
            if (ln_track_lanes(head, g->count(), reduced, b.height, b.width, 2, pts, f,
                               g->edge_cutoff, b.left, b.top) == 0)
                for (LANE* l = head->next_lane; l; l = l->next_lane)
                    lanes.push_back(l);
        }
        kx_huge_free_msg(reduced);
        t_track += seconds_since(t0);
        if (lanes.size() != g->lanes.size()) {
            ln_free_lanes(head);
            state.SkipWithError("the lanes were not tracked");
            break;
        }
        for (size_t k = 0; k < lanes.size(); k++) {
            LANE* l = lanes[k];
            const LANE* t = g->lanes[k];
            l->band_threshold = t->band_threshold;
            l->min_top_band_thick = t->min_top_band_thick;
            l->min_bot_band_thick = t->min_bot_band_thick;
            l->max_angle = t->max_angle;
            l->bckgrnd_type = t->bckgrnd_type;
        }
        // profiles, backgrounds, bands
        t0 = std::chrono::steady_clock::now();
        ln_load_data_values(g->path.c_str(), lanes.data(), (int)lanes.size(), g->percent);
        t_profiles += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        ln_auto_baselines(lanes.data(), (int)lanes.size());
        t_baselines += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        SPOT* bands = sp_make_spot();
        ln_find_bands(lanes.data(), (int)lanes.size(), -1, -1, bands, 1);
        t_bands += seconds_since(t0);
        // quantified as the commands do it
        t0 = std::chrono::steady_clock::now();
        LN_STRIP all{};
        const auto r0 = std::chrono::steady_clock::now();
        const int r = ln_rd_lanes(lanes.data(), (int)lanes.size(), &all, &g->info, g->path.c_str(),
                                  1LL << 30);
        t_read += seconds_since(r0);
        measured = 0;
        for (LANE* l : lanes) {
            LN_STRIP strip{};
            if (r != 0 || ln_strip_view(l, &all, &strip, -1) != 0) continue;
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(bands, &in_lane, l, nullptr, nullptr);
            for (int j = 0; j < n; j++) {
                measured += vy_doquant(in_lane[j], l, &strip, g->lookup, 1);
                vy_free_result(&in_lane[j]->result);
            }
            kx_free(in_lane);
        }
        ln_free_strip(&all);
        vy_release_windows();
        t_quant += seconds_since(t0);
        sp_free_list(bands);
        ln_free_lanes(head);
    }
    state.counters["measured"] = (double)measured;
    state.counters["track_ms"] = read_counter(t_track);
    state.counters["profiles_ms"] = read_counter(t_profiles);
    state.counters["baselines_ms"] = read_counter(t_baselines);
    state.counters["bands_ms"] = read_counter(t_bands);
    state.counters["read_ms"] = read_counter(t_read);
    state.counters["quant_ms"] = read_counter(t_quant);
}
BENCHMARK(BM_Road)->Unit(benchmark::kMillisecond)->UseRealTime();

// The road's peer: the whole image read once.
void BM_ReadOncePeer(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    for (auto _ : state) {
        ND_IMAGE image = read_rect(g, {0, 0, g->size.width, g->size.height});
        if (!image) state.SkipWithError("image not read");
        free_image(image);
    }
}
BENCHMARK(BM_ReadOncePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- ratios

// RatioReporter: the console report, keeping each benchmark's real time
// and its millisecond counters per repetition for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            times_[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
            for (const auto& [name, counter] : r.counters)
                if (name.size() > 3 && name.compare(name.size() - 3, 3, "_ms") == 0)
                    counters_[name][r.benchmark_name()].push_back(counter.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // median: the median real time (ms) of the benchmark over its
    // repetitions, -1 when it did not run.
    double median(const std::string& name) const { return median_of(times_, name); }
    // median_read: the same of the time it spent reading the image.
    double median_read(const std::string& name) const { return median_counter(name, "read_ms"); }
    // median_counter: the same of one of its millisecond counters.
    double median_counter(const std::string& name, const std::string& counter) const {
        auto it = counters_.find(counter);
        return it == counters_.end() ? -1 : median_of(it->second, name);
    }

  private:
    using Table = std::map<std::string, std::vector<double>>;
    static double median_of(const Table& table, const std::string& name) {
        auto it = table.find(name + "/real_time");
        if (it == table.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    Table times_;
    std::map<std::string, Table> counters_;
};

struct Ratio {
    const char* what;
    std::vector<const char*> paths; // their times are added
    const char* peer;
    double limit;
};

void print_ratios(const RatioReporter& rep) {
    const Ratio ratios[] = {
        {"profiles (ln_load_data_values)", {"BM_Profiles"}, "BM_ProfilesPeer", 2},
        {"ln_auto_baselines", {"BM_AutoBaselines"}, "BM_Kernel19Peer", 30},
        {"ln_find_bands, split off", {"BM_FindBands/split:0"}, "BM_Kernel19Peer", 30},
        {"ln_find_bands, split on", {"BM_FindBands/split:1"}, "BM_Kernel19Peer", 30},
        {"baselines + bands, split off",
         {"BM_AutoBaselines", "BM_FindBands/split:0"},
         "BM_Kernel19Peer",
         30},
        {"baselines + bands, split on",
         {"BM_AutoBaselines", "BM_FindBands/split:1"},
         "BM_Kernel19Peer",
         30},
        {"strips + vy_doquant, split off", {"BM_Quantify/split:0"}, "BM_QuantifyPeer/split:0", 4},
        {"strips + vy_doquant, split on", {"BM_Quantify/split:1"}, "BM_QuantifyPeer/split:1", 4},
        {"strips + vy_doquant / one read, off",
         {"BM_Quantify/split:0"},
         "BM_QuantifyOnceReadPeer/split:0",
         3},
        {"strips + vy_doquant / one read, on",
         {"BM_Quantify/split:1"},
         "BM_QuantifyOnceReadPeer/split:1",
         3},
        {"the whole road / one read", {"BM_Road"}, "BM_ReadOncePeer", 0},
    };
    std::printf("\nRatios (medians of the repetitions, real time):\n");
    std::printf("  %-36s %10s %10s %7s %6s\n", "path", "ms", "peer ms", "ratio", "limit");
    for (const Ratio& r : ratios) {
        double t = 0, peer = rep.median(r.peer);
        for (const char* p : r.paths) {
            double m = rep.median(p);
            t = m < 0 || t < 0 ? -1 : t + m;
        }
        if (t < 0 || peer <= 0) continue; // filtered out or failed
        double ratio = t / peer;
        if (r.limit > 0)
            std::printf("  %-36s %10.3f %10.3f %7.2f %6.0f  %s\n", r.what, t, peer, ratio, r.limit,
                        ratio <= r.limit ? "met" : "MISSED");
        else
            std::printf("  %-36s %10.3f %10.3f %7.2f\n", r.what, t, peer, ratio);
    }
    // where the quantification's time goes: the lanes' part of the image
    // read once, then the bands; the peer reads the whole image once
    for (const char* split : {"0", "1"}) {
        const std::string q = std::string("BM_Quantify/split:") + split;
        const std::string p = std::string("BM_QuantifyOnceReadPeer/split:") + split;
        const double qt = rep.median(q), qr = rep.median_read(q);
        const double pt = rep.median(p), pr = rep.median_read(p);
        if (qt <= 0 || pt <= 0 || qr < 0 || pr < 0) continue;
        std::printf("  split %s: reading %.3f ms + vy_doquant %.3f ms; peer: reading %.3f ms + "
                    "sums %.3f ms; vy_doquant / the sums %.2f\n",
                    split, qr, qt - qr, pr, pt - pr, pt > pr ? (qt - qr) / (pt - pr) : 0.0);
    }
    // where the whole road's time goes
    const double road = rep.median("BM_Road");
    if (road > 0) {
        std::printf("  the road %.3f ms:", road);
        for (const char* stage :
             {"track_ms", "profiles_ms", "baselines_ms", "bands_ms", "read_ms", "quant_ms"})
            std::printf(" %s %.3f", stage, rep.median_counter("BM_Road", stage));
        std::printf(" (quant_ms includes read_ms)\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // five repetitions unless asked otherwise
    std::vector<char*> args(argv, argv + argc);
    bool reps = false;
    for (int i = 1; i < argc; i++)
        reps = reps || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char five[] = "--benchmark_repetitions=5";
    if (!reps) args.push_back(five);
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratios(reporter);
    benchmark::Shutdown();
    return 0;
}
