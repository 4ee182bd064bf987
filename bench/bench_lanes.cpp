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
//   quantify    ln_rd_img and vy_doquant of every band, lane by lane,
//               against reading the same strips and adding up, per band,
//               the lookup values of its height x lane-width rectangle once:
//               at most 4 times the peer (bands of both band findings).
//
// The lanes are placed from the gel's truth (its centre polylines and
// widths), not tracked, so every run measures the same lanes. After the
// runs a summary gives each ratio from the medians of the repetitions (5
// unless --benchmark_repetitions says otherwise).

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_band.h"
#include "lanes/ln_feat.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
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

// BM_Quantify: lane by lane, the lane's strip read and every band of the
// band finding (split off, on) quantified with found bounds, its bound
// points copied and its result released, as the band commands do.
void BM_Quantify(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int split = (int)state.range(0);
    long measured = 0, failed = 0;
    double read = 0; // seconds in ln_rd_img
    std::string why; // the bands that failed: lane, row and code
    for (auto _ : state) {
        measured = failed = 0;
        why.clear();
        for (size_t i = 0; i < g->lanes.size(); i++) {
            const LANE* lane = g->lanes[i];
            LN_STRIP strip{};
            const auto t0 = std::chrono::steady_clock::now();
            const int r = ln_rd_img(lane, &strip, &g->info, g->path.c_str(), -1);
            read += seconds_since(t0);
            if (r != 0) {
                state.SkipWithError("strip not read");
                break;
            }
            const std::vector<SPOT*>& bands = g->lane_bands[split][i];
            for (size_t j = 0; j < bands.size(); j++) {
                SPOT* band = bands[j];
                SPOT* next = band->next;
                *band = g->found[split][i][j]; // the band as found
                band->next = next;
                if (vy_doquant(band, lane, &strip, g->lookup, 1)) {
                    const auto* r = (const VY_RESULT*)band->result;
                    std::memcpy(band->bnd_x, r->img_bnd_x, sizeof band->bnd_x);
                    std::memcpy(band->bnd_y, r->img_bnd_y, sizeof band->bnd_y);
                    measured++;
                } else {
                    failed++;
                    char text[64];
                    std::snprintf(text, sizeof text, " lane %zu row %d code %d", i + 1, band->y,
                                  band->qt_status ? band->qt_status : band->left_ext);
                    why += text;
                }
                vy_free_result(&band->result);
            }
            ln_free_strip(&strip);
        }
        vy_release_windows();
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

// The peer: each lane's strip rectangle read, and per band the lookup
// values of its height x lane-width rectangle (rows from y - height / 2,
// columns x - left_width .. x + right_width, inside the strip) added up.
void BM_QuantifyPeer(benchmark::State& state) {
    Gel* g = ready(state);
    if (!g) return;
    const int split = (int)state.range(0);
    double read = 0; // seconds reading the strips
    for (auto _ : state) {
        for (size_t i = 0; i < g->lanes.size(); i++) {
            const LANE* lane = g->lanes[i];
            const LN_STRIP& s = g->strips[i];
            const int sw = s.x_last - s.x_first + 1, sh = s.y_last - s.y_first + 1;
            const auto t0 = std::chrono::steady_clock::now();
            ND_IMAGE image = io_create_image({sw, sh}, 16);
            const ND_RECT rect{s.x_first, s.y_first, sw, sh};
            const bool ok = image && io_read_tvximage(g->path.c_str(), image, &rect, 1.0);
            read += seconds_since(t0);
            if (!ok) {
                if (image) {
                    ndvgm_image_free_pixels(image);
                    ndvgm_object_free(image);
                }
                state.SkipWithError("strip not read");
                break;
            }
            const uint8_t* px = (const uint8_t*)ndvgm_image_pixels(image);
            for (const SPOT& b : g->found[split][i]) {
                const int r0 = std::max(s.y_first, b.y - b.height / 2);
                const int r1 = std::min(s.y_last, b.y - b.height / 2 + b.height - 1);
                const int c0 = std::max(s.x_first, b.x - lane->left_width);
                const int c1 = std::min(s.x_last, b.x + lane->right_width);
                double sum = 0;
                for (int r = r0; r <= r1; r++) {
                    const uint8_t* row = px + ((size_t)(r - s.y_first) * sw) * 2;
                    for (int c = c0; c <= c1; c++) {
                        const size_t k = 2 * (size_t)(c - s.x_first);
                        sum += ih_lookup_val(g->lookup, row[k] | (row[k + 1] << 8));
                    }
                }
                benchmark::DoNotOptimize(sum);
            }
            ndvgm_image_free_pixels(image);
            ndvgm_object_free(image);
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

// ---------------------------------------------------------------- ratios

// RatioReporter: the console report, keeping each benchmark's real time
// and reading time per repetition for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            times_[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
            auto read = r.counters.find("read_ms");
            if (read != r.counters.end()) reads_[r.benchmark_name()].push_back(read->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // median: the median real time (ms) of the benchmark over its
    // repetitions, -1 when it did not run.
    double median(const std::string& name) const { return median_of(times_, name); }
    // median_read: the same of the time it spent reading strips.
    double median_read(const std::string& name) const { return median_of(reads_, name); }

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
    Table times_, reads_;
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
        {"ln_rd_img + vy_doquant, split off",
         {"BM_Quantify/split:0"},
         "BM_QuantifyPeer/split:0",
         4},
        {"ln_rd_img + vy_doquant, split on", {"BM_Quantify/split:1"}, "BM_QuantifyPeer/split:1", 4},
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
        std::printf("  %-36s %10.3f %10.3f %7.2f %6.0f  %s\n", r.what, t, peer, ratio, r.limit,
                    ratio <= r.limit ? "met" : "MISSED");
    }
    // where the quantification's time goes: it and its peer read the same
    // strips with the same reader, which takes whole file rows
    for (const char* split : {"0", "1"}) {
        const std::string q = std::string("BM_Quantify/split:") + split;
        const std::string p = std::string("BM_QuantifyPeer/split:") + split;
        const double qt = rep.median(q), qr = rep.median_read(q);
        const double pt = rep.median(p), pr = rep.median_read(p);
        if (qt <= 0 || pt <= 0 || qr < 0 || pr < 0) continue;
        std::printf("  split %s: ln_rd_img %.3f ms + the rest %.3f ms; peer: reading %.3f ms + "
                    "sums %.3f ms; the rest / the sums %.2f\n",
                    split, qr, qt - qr, pr, pt - pr, pt > pr ? (qt - qr) / (pt - pr) : 0.0);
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
