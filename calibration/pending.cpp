// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

// Stands in for the triangle networks: nothing builds one yet, but one
// that exists is still released whole, so the unload never leaks it.
void td_net_free(TD_TRIANGLE*** network) {
    SLOG("td_net_free", SLOG_WARNING, "not built yet, network %p",
         network ? (void*)*network : nullptr);
    if (!network || !*network) return;
    for (TD_TRIANGLE** t = *network; *t; t++)
        kx_free(*t);
    kx_free(*network);
    *network = nullptr;
}
