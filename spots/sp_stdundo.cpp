// sp_stdundo.cpp - the undo stack of the 2-D standards assignment (see
// sp_stdundo.h): a ring of SP_UNDO_MAX entries, the oldest overwritten when
// a push finds it full.

#include "spots/sp_stdundo.h"

#include "core/sl_code.h"

namespace {

SP_UNDO s_ring[SP_UNDO_MAX];
int s_first = 0; // the oldest entry
int s_count = 0;

int slot(int i) {
    return (s_first + i) % SP_UNDO_MAX;
}

} // namespace

int sp_undo_push(const SP_UNDO& entry) {
    if (s_count == SP_UNDO_MAX) {
        const SP_UNDO& old = s_ring[s_first];
        SLOG("sp_undo_push", SLOG_WARNING, "%d entries: the oldest (kind %d at %d, %d) dropped",
             SP_UNDO_MAX, old.kind, old.x, old.y);
        s_first = slot(1);
        s_count--;
    }
    s_ring[slot(s_count)] = entry;
    return ++s_count;
}

int sp_undo_top(SP_UNDO* out) {
    if (!s_count || !out) return 0;
    *out = s_ring[slot(s_count - 1)];
    return 1;
}

int sp_undo_pop() {
    if (!s_count) return 0;
    s_count--;
    return 1;
}

int sp_undo_count() {
    return s_count;
}

void sp_undo_clear() {
    s_first = s_count = 0;
}
