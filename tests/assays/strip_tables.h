// strip_tables.h - small layout tables built in memory for the matching
// and panel tests: configurations and layouts named by their texts.
#pragma once

#include "assays/zo_elisadb.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>
#include <string>
#include <vector>

inline LAY_CONFIG strip_config(const char* word, std::vector<const char*> controls, int locations) {
    LAY_CONFIG c{};
    ndcore_strlcpy(c.cAlgorithm, word, sizeof c.cAlgorithm);
    ndcore_strlcpy(c.cManufacturer, "Maker", sizeof c.cManufacturer);
    c.iNumControls = (int32_t)controls.size();
    for (size_t i = 0; i < controls.size(); i++)
        ndcore_strlcpy(c.cControls[i], controls[i], sizeof c.cControls[i]);
    c.iNumBlots = locations;
    for (int i = 0; i < LAY_MAX_BLOTS; i++)
        c.iLocations[i] = i < locations ? 100 * i : -1;
    c.iStripLength = 3000;
    c.iSpacing = 50;
    return c;
}

// strip_layout: a layout of blots named b0, b1, ... (controls included)
inline ELISA_LAYOUT strip_layout(const char* name, const char* assay, const char* word, int blots,
                                 std::vector<const char*> aliases = {}) {
    ELISA_LAYOUT l{};
    ndcore_strlcpy(l.cLayout, name, sizeof l.cLayout);
    ndcore_strlcpy(l.cAssay, assay, sizeof l.cAssay);
    ndcore_strlcpy(l.cAlgorithm, word, sizeof l.cAlgorithm);
    ndcore_strlcpy(l.cPartNumber, "PN-7", sizeof l.cPartNumber);
    l.iNumBlots = blots;
    for (int i = 0; i < blots; i++)
        ndcore_strlcpy(l.cBlots[i], ("b" + std::to_string(i)).c_str(), sizeof l.cBlots[i]);
    l.iNumAliases = (int32_t)aliases.size();
    for (size_t i = 0; i < aliases.size(); i++)
        ndcore_strlcpy(l.cAliases[i], aliases[i], sizeof l.cAliases[i]);
    return l;
}

// strip_tables: an AlphaDia (2 controls, 16 locations) and a Mikrogen (3
// controls, 20 locations) configuration with the layouts given.
inline void strip_tables(std::vector<ELISA_LAYOUT> layouts) {
    LAY_CONFIG c[2] = {strip_config("apddbcrl", {"PC", "NC"}, 16),
                       strip_config("mkgdbrct", {"K1", "K2", "K3"}, 20)};
    zo_ElisaDB_replace(c, 2, layouts.data(), (int)layouts.size());
}
