// main.cpp - the program's entry. An unattended run ("-tesk") starts with no
// display at all, so the window-system platform is chosen here, before the
// toolkit makes its application object; everything else is zo_main's.

#include "core/zo_argv.h"
#include "mainwin/ui/zo_main.h"
#include "platform/toolkit/ndcore.h"

int main(int argc, char** argv) {
    ndcore_startup();
    ndcore_set_instance(nullptr);
    ndcore_set_args(argc, argv);
    if (zo_argv_has(argc, argv, ZO_OPT_TESK)) ndcore_set_platform("offscreen");
    int status = zo_main(argc, argv);
    ndcore_exit();
    return status;
}
