// object_fixture.cpp - see object_fixture.h.

#include "object_fixture.h"

#include "calibration/std_list.h"
#include "spots/sp_bin.h"

#include <cstdio>

namespace {

// Turns a table of ObjectSpec rows into an information record whose spot index or colony index
// holds one SPOT per row, and writes the rows out as JSON. The constructor fills just one of the
// two indexes; the destructor and spot() tell which by whether info->spot_bin is set, so that
// pointer must stay as made. json() reads the flags from the live objects through spot(), so marks
// changed after construction reach the Python check, while all other values come from the copied
// specs.
constexpr double U = -STD_BIG_FLOAT;
// In the tables below HAND, ADDED and STD go into flags, SEL and OUT into flags2.
constexpr uint32_t HAND = FILT_HAND_PICKED, ADDED = FILT_ADDED, STD = SPOT_KEEP_VALUE,
                   SEL = FILT_SELECTED, OUT = FILT_FILTERED;

// Escapes quotes and backslashes only, so names must be free of control characters.
void json_text(std::string& out, const char* s) {
    out += '"';
    for (; *s; s++) {
        if (*s == '"' || *s == '\\') out += '\\';
        out += *s;
    }
    out += '"';
}

} // namespace

// Net is sig less back: numbers 3 and 1 tie at 80, number 6 is negative at -100, and 5, 3 and 1
// share area 10.0. Numbers must be unique, as spot() finds objects by them.
const std::vector<ObjectSpec> kSpotSpecs = {
    {5, 10, 5, 10.0, 3.0, 200, 100, 45000.5, 5.25, SPOT_KEEP_VALUE2, SEL, "a,b"},
    {3, 40, 5, 10.0, 3.5, 90, 10, U, 6.125, 0, 0, "say \"hi\""},
    {1, 10, 100, 10.0, 5.0, 100, 20, 12000.0, U, 0, SEL, "A&B<C>|x"},
    {4, 10, 200, 5.0, 9.0, 30, 0, 30000.0, 7.5, HAND | STD, SEL,
     "Gr\xc3\xbc\xc3\x9f"
     "e"},
    {2, 10, 300, 20.0, 1.0, 50, 0, U, U, ADDED, 0, ""},
    {6, 300, 300, 7.5, 2.25, 400, 500, 9000.0, 4.0, ADDED, SEL, "six 6"},
};

// Numbers 4 and 7 share area 3.5, and 4 and 1 share net 200. "gone" is filtered only, while "out"
// is filtered and selected at once. Mw and pI are plain 0 here.
const std::vector<ObjectSpec> kColonySpecs = {
    {4, 120, 10, 3.5, 0.91, 300, 100, 0, 0, 0, SEL, "c4"},
    {1, 40, 12, 2.0, 0.80, 250, 50, 0, 0, 0, 0, "c,1"},
    {7, 200, 100, 3.5, 0.75, 800, 100, 0, 0, ADDED, SEL, "seven \"7\""},
    {2, 60, 160, 9.0, 0.99, 200, 100, 0, 0, 0, OUT, "gone"},
    {3, 90, 250, 1.25, 0.50, 600, 20, 0, 0, HAND, SEL, "hand"},
    {6, 210, 260, 5.0, 0.65, 150, 300, 0, 0, 0, 0, ""},
    {5, 20, 300, 4.0, 0.70, 500, 0, 0, 0, 0, OUT | SEL, "out"},
};

// Keeps its own copy of the rows, but the name pointers in them are shared, so the strings must
// outlive the fixture.
ObjectFixture::ObjectFixture(const std::vector<ObjectSpec>& objects, bool colonies)
    : info(std::make_unique<ZO_INFO>()), specs(objects) {
    lookup.interp_type = 1;
    lookup.wedge_count = 2;
    lookup.dig_values = dig;
    lookup.wedge_values = od;
    ZO_INFO* z = info.get();
    std::snprintf(z->img_name, sizeof z->img_name, "plate & gel.tvx");
    z->img_int_info = &lookup;
    z->pi_precision = 2;
    z->mw_precision = 1;
    SPB_BIN* bin = nullptr;
    spb_bin_create(&bin, 512, 512);
    for (const ObjectSpec& o : objects) {
        SPOT* p = sp_make_spot();
        p->number = o.number;
        p->x = o.x;
        p->y = o.y;
        p->area = o.area;
        p->ii = o.ii;
        p->sig_dv = o.sig;
        p->back_dv = o.back;
        // Mw travels in value and pI in value2, the reverse of their usual order in speech;
        // swapping them would exchange two columns.
        p->value = o.mw;
        p->value2 = o.pi;
        p->flags = o.flags;
        p->flags2 = o.flags2;
        // Cuts a name that is too long, whereas json() writes the whole one, so names must fit the
        // field.
        std::snprintf(p->name, sizeof p->name, "%s", o.name);
        spb_add_spot(bin, p);
    }
    if (colonies) {
        std::snprintf(plate.name, sizeof plate.name, "Plate 1");
        // Counts every row, filtered ones included: 7 for kColonySpecs.
        plate.num_spots = int32_t(objects.size());
        plate.area = 6361.7;
        plate.f = COL_PLATE_FIND_DONE;
        // The list starts with a head node, and the plate is its first real entry.
        plate_head.next = &plate;
        z->regions = &plate_head;
        z->num_colony_regions = 1;
        z->colonies = bin;
    } else {
        spot_region.num_spots = int32_t(objects.size());
        z->spot_region_hdr = &spot_region;
        z->spot_bin = bin;
        z->find_spots_done = 1;
    }
}

ObjectFixture::~ObjectFixture() {
    // The body runs before the members are destroyed, so info is still there to name the index
    // that was filled.
    spb_bin_destroy(info->spot_bin ? &info->spot_bin : &info->colonies);
}

// Walks the whole index without stopping at a hit, so with duplicate numbers the last one met is
// returned.
SPOT* ObjectFixture::spot(int n) const {
    SPB_BIN* bin = info->spot_bin ? info->spot_bin : info->colonies;
    SPOT* head = nullptr;
    // A null cursor starts a new walk; each call moves it on and puts the next bin's list in head,
    // until the result is no longer SPB_DONE.
    void* cursor = nullptr;
    SPOT* found = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (s->number == n) found = s;
    return found;
}

std::string ObjectFixture::json() const {
    std::string out = "{\"lookup\": [[0, 0.0], [1000, 2.0]], \"objects\": [";
    for (size_t i = 0; i < specs.size(); i++) {
        const ObjectSpec& o = specs[i];
        const SPOT* s = spot(o.number);
        if (i) out += ", ";
        char rec[512];
        // An unknown Mw or pI is written as the number -STD_BIG_FLOAT, not as null. If no object
        // has the number any more, the flags fall back to those of the spec.
        std::snprintf(rec, sizeof rec,
                      "{\"number\": %d, \"x\": %d, \"y\": %d, \"area\": %.17g, \"ii\": %.17g, "
                      "\"sig\": %d, \"back\": %d, \"mw\": %.17g, \"pi\": %.17g, \"flags\": %u, "
                      "\"flags2\": %u, \"name\": ",
                      o.number, o.x, o.y, o.area, o.ii, o.sig, o.back, o.mw, o.pi,
                      s ? s->flags : o.flags, s ? s->flags2 : o.flags2);
        out += rec;
        json_text(out, o.name);
        out += "}";
    }
    out += "]}";
    return out;
}
