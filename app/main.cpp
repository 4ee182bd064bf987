// main.cpp - the program's entry. An unattended run ("-tesk") starts with no
// display at all, so the window-system platform is chosen here, before the
// toolkit makes its application object.

#include "core/zo_argv.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdio>

int main(int argc, char** argv) {
    ndcore_startup();
    ndcore_set_args(argc, argv);
    if (zo_argv_has(argc, argv, ZO_OPT_TESK)) ndcore_set_platform("offscreen");
    ndcore_init();
    if (!ndres_open("zo", "zo.dat")) {
        std::fprintf(stderr,
                     "tarvex: cannot read the resource file zo.dat in the current folder\n");
        return 1;
    }
    ND_WIDGET main_win = ndvgm_load_window("zo_main", "zo_main_win");
    if (!main_win) return 1;
    WIN_Init(main_win);
    ndvgm_window_show(main_win);
    ndvgm_main_loop();
    ndcore_exit();
    return 0;
}
