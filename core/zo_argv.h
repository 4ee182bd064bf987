// zo_argv.h - the command line and the mode globals: the option table, the
// word walk that every reader of the command line shares (so that
// "-image -tesk" names an image wherever it is read), the parser that sets
// the mode globals, and the splitting of a raw command-line text.
//
// The mode globals are fixed during start-up, before any other thread
// exists, and never change while the program runs.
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

// SINGLE_MODE: the analysis modes an installation offers (g_SingleMode).
enum SINGLE_MODE {
    SM_1D = 0,
    SM_2D = 1,
    SM_COLONY = 2,
    SM_BLOT = 3,
    SM_NONE = 4, // only the ini reader's answer for a missing mode word; never stored
    SM_ALL = 5,  // all modes (the value at start)
};

// ZO_ARG_PATH_SIZE: bytes of a path global (259 characters and the
// terminator). ZO_IMAGE_ARG_SIZE: bytes of the "-image" path, the size of
// the image path it becomes (256 characters and the terminator).
enum { ZO_ARG_PATH_SIZE = 260, ZO_IMAGE_ARG_SIZE = 257 };

extern int g_SingleMode;                 // SINGLE_MODE, SM_ALL at start
extern int g_bZebra;                     // 0/1 zebrafish embryos on colony mode
extern int g_bElisa;                     // 0/1 DAS/ELISA strips on blot mode
extern int g_bNSF;                       // 0/1 NSF composites on 2-D mode
extern int g_bPipe;                      // 0/1 colony-imager pipe mode ("-colonyimager")
extern int g_bAutoTesk;                  // 0/1 unattended Tesk run ("-tesk")
extern int g_bMaximize;                  // 0/1 "-max"
extern int g_bPicking;                   // 0/1 colony picking mode ("-picking")
extern int g_iTeskOffset;                // 1..99 from "-offset", 0 = none
extern char g_cAutoImage[ZO_IMAGE_ARG_SIZE]; // "-image" path, empty = none
extern char g_cLogFile[ZO_ARG_PATH_SIZE];    // "-log" out-log name, empty = none
extern char g_cXMLRazerir[ZO_ARG_PATH_SIZE]; // "-xrazerir" job file, empty = none

// zo_parse_argv: sets the mode globals from argv[1..argc-1]. Clears the path
// globals first. Option and mode words compare without case; an option
// without its argument as the last word is ignored; an argument longer than
// its global holds (259 characters; an "-image" path 256) is consumed and
// ignored with a trace (a "-log" name that long is refused by OutLogIni,
// as any over-long out-log is; an "-image" or "-xrazerir" path that long
// is refused with a line on standard error naming the option and the
// limit, and kept for zo_argv_refused). "-mode" sets
// g_SingleMode at once; after the walk a last mode other than colony clears
// g_bZebra, then a "zebra", "elisa" or "nsf" mode word anywhere on the line
// wins over plain mode words (nsf over elisa over zebra). "-log" names the
// out-log (OutLogIni). Unknown words are traced and skipped. Returns 1.
int zo_parse_argv(int argc, char** argv);

// zo_argv_refused: the n-th (from 0) "-image" or "-xrazerir" path the last
// zo_parse_argv refused for its length: 1 with *option its option word,
// *path the path (valid until the next parse) and *limit (when given) the
// characters that option's path may hold; 0 when there is no such one.
// Start-up tells the user, or fails the unattended run, by it.
int zo_argv_refused(int n, const char** option, const char** path, int* limit = nullptr);

// ZO_ARGV_MAX_WORDS: words zo_cmdline_to_argv keeps (argc stays below 128).
enum { ZO_ARGV_MAX_WORDS = 126 };

// zo_cmdline_to_argv: cuts a raw command-line text into words at runs of
// blanks (character 32 only; tabs stay inside words; no quoting). The text
// is cut in place: argv[1..] point into it. argv[0] is the program's file
// path; argv[argc] is null; argc = words + 1. Words beyond the 126th are
// ignored with a trace. The vector is one block, freed with ndcore_free.
// instance is kept for the entry's signature and not used. Returns 1, or 0
// with *argc 0 and *argv null when memory runs out.
int zo_cmdline_to_argv(char* cmdline, void* instance, int* argc, char*** argv);
