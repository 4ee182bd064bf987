// band_fixture.cpp - see band_fixture.h.

#include "band_fixture.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds one band report record from a constant table and writes the same table out as JSON. The
// constructor copies the rows into linked SPOT and LANE lists and hangs them, with the lookup and
// header, from info. The record points into the fixture's own members and vectors, so those must
// not be resized while info is in use. json() takes band values from the table and not from bands,
// so a band edited by a test keeps its old values there; lane names, centre lines and the
// normalising volume are read from the members.
struct BandSpec {
    int lane;
    int y;
    double ii;
    double area;
    int sig, back;
    double size; // below 0.00001: no size
    bool standard, added, selected;
    const char* name;
};

// Two lanes of three bands; names with a comma, quotes, XML specials and
// non-ASCII letters; a band without size; the first band of the second
// lane unselected. The list order is not the order down the lanes.
const BandSpec kBands[] = {
    {0, 160, 3000000.25, 12.5, 900, 100, 1250.0, false, false, true, "a,b"},
    {0, 40, 1500.125, 8.25, 1500, 200, 9876.5, true, false, true, "say \"hi\""},
    {0, 100, 250.5, 4.0, 300, 350, 0.0, false, true, true, "A&B<C>"},
    {1, 40, 10.0, 2.0, 600, 0, 20000.0, true, false, false,
     "Gr\xc3\xbc\xc3\x9f"
     "e"},
    {1, 100, 30.0, 3.5, 700, 50, 15000.125, false, false, true, ""},
    {1, 160, 60.0, 5.75, 800, 10, 1000.0, false, true, true, "Band 6 \xce\xb1"},
};

const char* const kLaneNames[] = {"Lane-One-Long", "L2 \"x\", <y>"};

// Appends s as a quoted JSON string, so say "hi" gains a backslash before each inner quote. UTF-8
// bytes pass through as they are; control characters get no escape, so names must not hold them.
void json_text(std::string& out, const char* s) {
    out += '"';
    for (; *s; s++) {
        if (*s == '"' || *s == '\\') out += '\\';
        out += *s;
    }
    out += '"';
}

} // namespace

BandFixture::BandFixture(bool normalised) : info(std::make_unique<ZO_INFO>()) {
    // Two wedges make one straight segment: 0 gives 0.0 and 1000 gives 2.0. json() repeats these
    // pairs as literals, so both must change together.
    lookup.interp_type = 1;
    lookup.wedge_count = 2;
    lookup.dig_values = dig;
    lookup.wedge_values = od;
    stds.int_method = 3;
    stds.extrap_method = 2;
    // Must agree with the fixed "size_decimals": 2 that json() writes.
    stds.precision = 2;

    // Sized before the loop because the list links and the record keep addresses of the elements.
    lanes.resize(2);
    centres.resize(2);
    for (int l = 0; l < 2; l++) {
        LANE& lane = lanes[l];
        std::snprintf(lane.lane_name, sizeof lane.lane_name, "%s", kLaneNames[l]);
        // A vertical centre line from y 10 to 209, at x 50 for lane 0 and x 150 for lane 1.
        centres[l] = {{50 + 100 * l, 10}, {50 + 100 * l, 209}};
        lane.center_coords = centres[l].data();
        lane.num_center_points = 2;
        lane.left_width = lane.right_width = 20;
    }
    lane_head.next_lane = &lanes[0];
    lanes[0].next_lane = &lanes[1];

    bands.resize(sizeof kBands / sizeof kBands[0]);
    for (size_t i = 0; i < bands.size(); i++) {
        const BandSpec& b = kBands[i];
        SPOT& s = bands[i];
        // The same formula as the lane's centre line, so a band lies exactly on it; no lane number
        // is stored in the band here.
        s.x = 50 + 100 * b.lane;
        s.y = b.y;
        s.ii = b.ii;
        s.area = b.area;
        s.sig_dv = b.sig;
        s.back_dv = b.back;
        s.value = b.size;
        // The marks live in two words: standard and selected in flags2, user-added in flags.
        s.flags2 = (b.standard ? uint32_t{SPOT2_STANDARD} : 0u) |
                   (b.selected ? uint32_t{SPOT2_SELECTED} : 0u);
        s.flags = b.added ? uint32_t{SPOT_ADDED} : 0u;
        std::snprintf(s.name, sizeof s.name, "%s", b.name);
        // Links follow the table, so the first lane's bands come at rows 160, 40, 100; the last
        // band ends the list with null.
        s.next = i + 1 < bands.size() ? &bands[i + 1] : nullptr;
    }
    band_head.next = &bands[0];
    // With 1500.125 as the reference, that band is its own 100 %. Otherwise the value stays 0 from
    // the header's initialiser.
    if (normalised) band_hdr.norm_band_ii = kBands[1].ii;

    comment = "Run 7 <ok> & done";
    ZO_INFO* z = info.get();
    std::snprintf(z->img_name, sizeof z->img_name, "gel & blot.tvx");
    z->img_comments = comment.data();
    z->img_int_info = &lookup;
    z->band_hdr = &band_hdr;
    z->bands = &band_head;
    z->lanes = &lane_head;
    z->band_stdp = stdp;
}

std::string BandFixture::json() const {
    std::string out = "{\"lookup\": [[0, 0.0], [1000, 2.0]], \"norm\": ";
    char num[64];
    // 17 significant digits let the reader get back the exact double. printf follows the locale's
    // decimal sign, so call json() only while that is a point.
    std::snprintf(num, sizeof num, "%.17g", band_hdr.norm_band_ii);
    out += num;
    out += ", \"size_decimals\": 2, \"lanes\": [";
    for (size_t l = 0; l < lanes.size(); l++) {
        if (l) out += ", ";
        out += "{\"name\": ";
        json_text(out, lanes[l].lane_name);
        std::snprintf(num, sizeof num, ", \"y0\": %d, \"yn\": %d}", centres[l][0].y,
                      centres[l][1].y);
        out += num;
    }
    out += "], \"bands\": [";
    for (size_t i = 0; i < bands.size(); i++) {
        const BandSpec& b = kBands[i];
        if (i) out += ", ";
        // Holds only the numeric fields; the name is appended afterwards, so its length does not
        // count against the buffer.
        char rec[512];
        std::snprintf(rec, sizeof rec,
                      "{\"lane\": %d, \"y\": %d, \"ii\": %.17g, \"area\": %.17g, \"sig\": %d, "
                      "\"back\": %d, \"size\": %.17g, \"std\": %d, \"add\": %d, \"sel\": %d, "
                      "\"name\": ",
                      b.lane, b.y, b.ii, b.area, b.sig, b.back, b.size, b.standard, b.added,
                      b.selected);
        out += rec;
        json_text(out, b.name);
        out += "}";
    }
    out += "]}";
    return out;
}
