// fuzz_dotline.cpp - libFuzzer target over the layout database's text
// sources. Every input is written as the configuration file, as the
// layout file and as an alias file (alerts suppressed, as in an unattended
// run); the readers must keep their tables within bounds, the join must
// never pass 30 blots, and the alias process must never pass 20 aliases.

#include "assays/zo_dotline.h"
#include "fuzz/fuzz_util.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("dotline");
    if (!fuzz_write_input(p, data, size)) return 0;
    const int nc = dotlineconfig_usable(p.input.c_str());
    if (nc < -1 || nc > LAY_MAX_CONFIGS) __builtin_trap();
    const int nl = dotlinecsv_usable(p.input.c_str());
    if (nl < -1 || nl > LAY_MAX_LAYOUTS) __builtin_trap();
    if (nc > 0 && nl > 0 && dotlineDB_combine()) {
        int n = 0;
        const ELISA_LAYOUT* l = dotline_built_layouts(&n);
        for (int i = 0; i < n; i++)
            if (l[i].iNumBlots < 1 || l[i].iNumBlots > LAY_MAX_BLOTS || !l[i].pLayConfig)
                __builtin_trap();
        const LAY_CONFIG* c = dotline_built_configs(&n);
        zo_ElisaDB_replace(c, n, l, nl);
    }
    dotline_alias_process(p.input.c_str());
    int n = 0;
    const ELISA_LAYOUT* l = zo_ElisaDB_layouts(&n);
    for (int i = 0; i < n; i++)
        if (l[i].iNumAliases < 0 || l[i].iNumAliases > LAY_MAX_ALIASES) __builtin_trap();
    return 0;
}
