// fuzz_strip: the automatic strip grid's steps on a small 8-bit strip made
// from the input: its first two bytes size it (width 120..631, strip rows
// 8..71, with the strip's 25 and 40 rows of pads), the rest are its pixels
// (repeated to fill it). With a 14-blot AlphaDia layout current, the
// strip's right edge is found, its dots detected and outlined, gathered,
// merged, tested, and the grid anchored and placed; every box must lie
// inside the strip.

#include "assays/bl_coord.h"
#include "assays/das_dot.h"
#include "assays/zo_blotspacing.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisa_cand.h"
#include "assays/zo_elisa_cell.h"
#include "assays/zo_elisa_ref.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "calibration/ih_luval.h"
#include "fuzz/fuzz_util.h"
#include "platform/toolkit/ndcore.h"
#include "spots/sp_bin.h"
#include "spots/td_find.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/tq_win.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Fills one configuration and one layout that agree on algorithm and blot count, stores them as
// the whole database, then makes the stored layout current.
void layout_current() {
    LAY_CONFIG c{};
    ndcore_strlcpy(c.cAlgorithm, "apddbcrl", sizeof c.cAlgorithm);
    c.iNumBlots = 14;
    // The 14 blots sit at 0, 10, ... 130 on a strip of length 140; entries past the last blot hold
    // -1.
    for (int i = 0; i < LAY_MAX_BLOTS; i++)
        c.iLocations[i] = i < 14 ? 10 * i : -1;
    c.iStripLength = 140;
    ELISA_LAYOUT l{};
    ndcore_strlcpy(l.cLayout, "ANA-12", sizeof l.cLayout);
    ndcore_strlcpy(l.cAlgorithm, "apddbcrl", sizeof l.cAlgorithm);
    l.iNumBlots = 14;
    for (int i = 0; i < 14; i++)
        ndcore_strlcpy(l.cBlots[i], "b", sizeof l.cBlots[i]);
    zo_ElisaDB_replace(&c, 1, &l, 1);
    int n = 0;
    // The pointer comes from the database's own table, not from the local l, which ends with this
    // function.
    if (dotline_loadcurrent(&zo_ElisaDB_layouts(&n)[0]) != 0) std::abort();
    s_iElisaDots = 14;
}

// Writes a 12-byte header (four fixed bytes, then width and height as 32-bit little-endian values)
// and one byte per pixel, row by row from the top. False means the file could not be opened,
// written in full or closed.
bool write_strip(const std::string& path, const uint8_t* data, size_t size, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint8_t head[12] = {'I', 'I', 1, 0};
    for (int i = 0; i < 4; i++) {
        head[4 + i] = (uint8_t)(w >> (8 * i));
        head[8 + i] = (uint8_t)(h >> (8 * i));
    }
    std::vector<uint8_t> px((size_t)w * h, 0);
    // The first 25 and last 40 rows stay zero. Input bytes wrap round by the modulo, and an empty
    // input gives a zero strip instead of a division by zero.
    for (int y = 25; y < h - 40; y++)
        for (int x = 0; x < w; x++)
            px[(size_t)y * w + x] = size ? data[((size_t)(y - 25) * w + x) % size] : 0;
    const bool ok =
        std::fwrite(head, 1, 12, f) == 12 && std::fwrite(px.data(), 1, px.size(), f) == px.size();
    // fclose comes first in the test so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("strip");
    if (size < 2) return 0;
    // Bytes 10 and 70 give a width of 140, 6 + 8 = 14 strip rows and a height of 79 with the pads.
    const int w = 120 + data[0] * 2, strip_rows = 8 + data[1] % 64, h = strip_rows + 65;
    data += 2;
    size -= 2;
    if (!write_strip(p.output, data, size, w, h)) return 0;
    // The static initialiser runs for the first input that gets this far; later inputs reuse the
    // layout.
    static bool once = [] {
        layout_current();
        return true;
    }();
    (void)once;
    zo_elisa_reset();
    IMG_INFO info{};
    info.width = info.original_width = w;
    info.height = h;
    info.original_height = strip_rows;
    info.bytes = 1;
    info.x_resolution = info.y_resolution = 16933;
    info.x_scale = info.y_scale = -5;
    info.max_value = 255;
    // The two points tie pixel 0 to 0.0 and pixel 255 to 2.55. lookup only points at these arrays,
    // so they must outlive its use.
    double wedge[2] = {0.0, 2.55};
    int32_t dig[2] = {0, 255};
    IMGINTINFO lookup{};
    lookup.interp_type = 1;
    lookup.wedge_count = 2;
    lookup.wedge_values = wedge;
    lookup.dig_values = dig;

    IMG_CACHE* cache = nullptr;
    SPB_BIN* bin = nullptr;
    if (tdi_init(&cache, p.output.c_str(), &info) != TDI_OK) return 0;
    s_iRackType = ELISA_APD;
    s_iImgHgt = strip_rows;
    const int right = tdi_das_rightedge(&info, cache);
    if (right >= w / 2 && spb_bin_create(&bin, w, h) == SPB_DONE) {
        // From here on the steps see the image cut at the found edge, while the bin keeps the full
        // width w.
        info.width = right;
        double mx, my;
        tq_mm_per_pixel(&info, &mx, &my);
        // The third value comes to right - 1, the fourth to h - 40, where the bottom pad begins.
        const TDF_BOX box{100, 25, 100 + (right - 101), 25 + strip_rows};
        int edge = right;
        tdf_find_spots(&info, cache, bin, mx, my, &box, 30, 8, 12, 12, 1, ELISA_APD, &edge);
        s_iImgWid = edge;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next) {
                if (tq_quantify_spot(s, &info, cache, &lookup, 0)) {
                    const TQ_RESULT* r = (const TQ_RESULT*)s->result;
                    // The outline has to be copied into the spot before the result holding it is
                    // freed below.
                    std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
                    std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
                }
                tq_free_result(&s->result, &info, cache);
            }
        das_init(&info, cache, h);
        zo_elisa_fill_table(bin);
        zo_elisa_prepare_candidates();
        zo_elisa_test_candidates();
        if (zo_elisa_find_positive(1)) {
            zo_elisa_delete_left();
            const int count =
                BlotSpacingSetup(s_pPositive, nullptr, nullptr, s_iImgWid, 0, ELISA_APD);
            BLOT_CELL cells[14] = {};
            if (count > 0 && zo_elisa_dasspot_setup(0, s_pPositive)) {
                // The anchoring call takes no arguments, so it reaches these local cells through
                // the table; they must be hooked in before it runs.
                for (int i = 0; i < 14; i++)
                    s_sDasSpot[i].cell = &cells[i];
                zo_elisa_cell_corners(&cells[0], s_pPositive->x, s_pPositive->y);
                zo_elisa_anchor_alphadia();
                // Corners must be in order and keep 2 pixels from the left, right and top of the
                // image and from the bottom pad: with h = 79, lright_y may be at most 37.
                for (const BLOT_CELL& c : cells)
                    if (c.uleft_x > c.lright_x || c.uleft_y > c.lright_y || c.uleft_x < 2 ||
                        c.lright_x > s_iImgWid - 2 || c.uleft_y < 2 || c.lright_y > h - 40 - 2)
                        std::abort();
            }
        }
    }
    // Reached also when no edge or no positive was found, so bin may still be null here. The cache
    // goes last because the calls before it still take it.
    das_release(cache);
    tq_release_windows(cache);
    spb_bin_destroy(&bin);
    tdi_destroy(&cache);
    zo_elisa_reset();
    return 0;
}
