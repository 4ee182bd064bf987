// zo_argv.h - the command-line option table and the word walk that every
// reader of the command line shares, so that "-image -tesk" names an image
// wherever it is read.
#pragma once

// CMDLINE_OPTION: an option word and whether it takes an argument.
struct CMDLINE_OPTION {
    const char* word;
    int takes_arg;
};

// The options, in table order (indexes are stable).
enum {
    ZO_OPT_MAX,
    ZO_OPT_PICKING,
    ZO_OPT_TESK,
    ZO_OPT_COLONYIMAGER,
    ZO_OPT_IMAGE,
    ZO_OPT_LOG,
    ZO_OPT_MODE,
    ZO_OPT_OFFSET,
    ZO_OPT_RUN,
    ZO_OPT_XDATABASE,
    ZO_OPT_XRAZERIR,
    ZO_OPT_COUNT
};
extern const CMDLINE_OPTION g_zo_options[ZO_OPT_COUNT];

// zo_argv_next: reads the next option from argv[*pos] (start with *pos = 1).
// Option words compare without case. Returns 1 with *option the table index
// (-1 for a word that is no option, *word set to it) and *arg its argument
// (null for options without one); an option that takes an argument always
// consumes the next word; one that is the last word is skipped. Returns 0
// when the words are used up.
int zo_argv_next(int argc, char* const* argv, int* pos, int* option, const char** arg,
                 const char** word);

// zo_argv_has: 1 when the command line holds option (a table index).
int zo_argv_has(int argc, char* const* argv, int option);
