// zo_argv.cpp - the option table and the shared word walk of the command
// line. The walk is used before the GUI exists (to start an unattended run
// with no display) and by the command-line parser itself.

#include "core/zo_argv.h"

#include "platform/toolkit/ndcore.h"

const CMDLINE_OPTION g_zo_options[ZO_OPT_COUNT] = {
    {"-max", 0},   {"-picking", 0},   {"-tesk", 0},     {"-colonyimager", 0},
    {"-image", 1}, {"-log", 1},       {"-mode", 1},     {"-offset", 1},
    {"-run", 1},   {"-xdatabase", 1}, {"-xrazerir", 1},
};

int zo_argv_next(int argc, char* const* argv, int* pos, int* option, const char** arg,
                 const char** word) {
    while (*pos < argc) {
        const char* w = argv[*pos] ? argv[*pos] : "";
        (*pos)++;
        *option = -1;
        *arg = nullptr;
        *word = w;
        for (int i = 0; i < ZO_OPT_COUNT; i++)
            if (ndcore_str_cmp_nocase(w, g_zo_options[i].word) == 0) *option = i;
        if (*option >= 0 && g_zo_options[*option].takes_arg) {
            // an option without its argument, as the last word, is ignored
            if (*pos >= argc) return 0;
            *arg = argv[*pos] ? argv[*pos] : "";
            (*pos)++;
        }
        return 1;
    }
    return 0;
}

int zo_argv_has(int argc, char* const* argv, int option) {
    int pos = 1, opt;
    const char *arg, *word;
    while (zo_argv_next(argc, argv, &pos, &opt, &arg, &word))
        if (opt == option) return 1;
    return 0;
}
