// fuzz_layoutdb.cpp - libFuzzer target over the layout database decoder.
// Every input is decoded as a whole "layoutDB.bdb"; a decoded file must
// have its counts within the tables, every text terminated within its
// field and every layout's configuration inside the table, and must
// encode back to exactly the length of its records.

#include "assays/zo_elisadb.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<LAY_CONFIG> configs(LAY_MAX_CONFIGS);
    static std::vector<ELISA_LAYOUT> layouts(LAY_MAX_LAYOUTS);
    int nc = -1, nl = -1;
    const int r =
        zo_ElisaDB_decode(data, (long long)size, configs.data(), &nc, layouts.data(), &nl);
    if (r != 0) {
        if (nc != 0 || nl != 0) __builtin_trap();
        return 0;
    }
    if (nc < 1 || nc > LAY_MAX_CONFIGS || nl < 1 || nl > LAY_MAX_LAYOUTS) __builtin_trap();
    for (int i = 0; i < nc; i++) {
        const LAY_CONFIG& c = configs[i];
        if (c.iNumControls < 0 || c.iNumControls > LAY_MAX_CONTROLS || c.iNumBlots < 0 ||
            c.iNumBlots > LAY_MAX_BLOTS)
            __builtin_trap();
        if (!memchr(c.cAlgorithm, 0, sizeof c.cAlgorithm) ||
            !memchr(c.cManufacturer, 0, sizeof c.cManufacturer))
            __builtin_trap();
    }
    for (int i = 0; i < nl; i++) {
        const ELISA_LAYOUT& l = layouts[i];
        if (l.iNumBlots < 0 || l.iNumBlots > LAY_MAX_BLOTS || l.iNumAliases < 0 ||
            l.iNumAliases > LAY_MAX_ALIASES)
            __builtin_trap();
        if (l.pLayConfig && (l.pLayConfig < configs.data() || l.pLayConfig >= configs.data() + nc))
            __builtin_trap();
        for (int a = 0; a < l.iNumAliases; a++)
            if (!memchr(l.cAliases[a], 0, sizeof l.cAliases[a])) __builtin_trap();
    }
    if (zo_ElisaDB_size(configs.data(), nc, layouts.data(), nl) > (long long)size) __builtin_trap();
    return 0;
}
