// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "spots/fish.h"
#include "spots/hm.h"
#include "spots/lda.h"
#include "spots/zo_nsf.h"

// Stands in for the NSF folder jobs: no image of the folder is known.
void zo_nsf_imagepath(const char* caller, int index, char* path, size_t path_size, char* image,
                      size_t image_size) {
    SLOG("zo_nsf_imagepath", SLOG_WARNING, "not built yet (%s, %d)", caller ? caller : "", index);
    if (path && path_size) path[0] = 0;
    if (image && image_size) image[0] = 0;
}
void zo_nsf_date(char* out, size_t size) {
    if (out && size) out[0] = 0;
}
int zo_nsf_num_images() {
    SLOG("zo_nsf_num_images", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// Stands in for the discriminant analysis of NSF installations: nothing is
// prepared.
int lda_main() {
    SLOG("lda_main", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// Stands in for the embryo finder: no embryo has a tail to draw.
int fish_tailend(int, int index, int32_t* dx, int32_t* dy) {
    SLOG("fish_tailend", SLOG_DETAIL4, "not built yet (%d), no tail", index);
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    return 0;
}

// Stand in for the rest of the embryo finder and the destination wells: the
// finder cannot start, so no plate of a zebrafish image gets embryos; no
// well is found and none holds an embryo.
int fish_initfish(const IMG_INFO*, IMG_CACHE*, int x, int y, int radius, int, int, int, int well,
                  int) {
    SLOG("fish_initfish", SLOG_WARNING, "not built yet, plate %d %d %d, well %d: 0", x, y, radius,
         well);
    return 0;
}
int fish_filter_fish(int n, SPB_BIN*, SPOT_REGION*) {
    SLOG("fish_filter_fish", SLOG_WARNING, "not built yet, %d candidates: 0", n);
    return 0;
}
int fish_filter_dw(const char* name, int n, SPB_BIN*, SPOT_REGION*) {
    SLOG("fish_filter_dw", SLOG_WARNING, "not built yet, %s with %d: 0", name ? name : "", n);
    return 0;
}
int fish_destination_wells(const IMG_INFO*, IMG_CACHE*, int32_t*, int32_t*, int32_t*) {
    SLOG("fish_destination_wells", SLOG_WARNING, "not built yet, no wells: 0");
    return 0;
}
void fish_clean_destwells() {
    SLOG("fish_clean_destwells", SLOG_WARNING, "not built yet, nothing to empty");
}
int fish_fish_destwells(int32_t*, int32_t*) {
    SLOG("fish_fish_destwells", SLOG_WARNING, "not built yet, 0");
    return 0;
}

// Stands in for the histology quantification: nothing was quantified, so
// the histology histogram opens empty.
int hm_bits() {
    return 0;
}
int hm_cutoff() {
    return 0;
}
void hm_histarray(uint32_t out[256]) {
    for (int i = 0; i < 256; i++)
        out[i] = 0;
}
void hm_histmetrics(long* total, long* white, double* total_area, double* white_area) {
    if (total) *total = 0;
    if (white) *white = 0;
    if (total_area) *total_area = 0.0;
    if (white_area) *white_area = 0.0;
}
void hm_imagename(char* out, size_t size) {
    if (out && size) out[0] = 0;
}
