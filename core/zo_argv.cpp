// zo_argv.cpp - the option table, the shared word walk of the command line,
// the parser that sets the mode globals, and the splitting of a raw
// command-line text. The walk is used before the GUI exists (to start an
// unattended run with no display) and by the parser itself, so both read the
// same words the same way. Everything here runs once on the GUI thread during
// start-up.

#include "core/zo_argv.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int g_SingleMode = SM_ALL;
int g_bZebra;
int g_bElisa;
int g_bNSF;
int g_bPipe;
int g_bAutoTesk;
int g_bMaximize;
int g_bPicking;
int g_iTeskOffset;
char g_cAutoImage[ZO_IMAGE_ARG_SIZE];
char g_cLogFile[ZO_ARG_PATH_SIZE];
char g_cXMLRazerir[ZO_ARG_PATH_SIZE];

// the "-xdatabase" path: accepted and kept, used by nothing
static char s_cXDatabase[ZO_ARG_PATH_SIZE];

// The "-image" and "-xrazerir" paths the last parse refused for their
// length: option word and path, in command-line order.
struct REFUSED_PATH {
    const char* option;
    std::string path;
    int limit; // characters the option's path may hold
};
static std::vector<REFUSED_PATH> s_refused;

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

// The mode words of "-mode" and the flavour each one selects.
enum { FLAVOUR_NONE, FLAVOUR_ZEBRA, FLAVOUR_ELISA, FLAVOUR_NSF };
struct MODE_WORD {
    const char* word;
    int mode;    // SINGLE_MODE
    int flavour; // FLAVOUR_*
};
static const MODE_WORD s_mode_words[] = {
    {"1d", SM_1D, FLAVOUR_NONE},         {"2d", SM_2D, FLAVOUR_NONE},
    {"colony", SM_COLONY, FLAVOUR_NONE}, {"blot", SM_BLOT, FLAVOUR_NONE},
    {"zebra", SM_COLONY, FLAVOUR_ZEBRA}, {"elisa", SM_BLOT, FLAVOUR_ELISA},
    {"nsf", SM_2D, FLAVOUR_NSF},
};

int zo_parse_argv(int argc, char** argv) {
    SLOG("zo_parse_argv", SLOG_ENTRY, "argc %d", argc);
    g_cAutoImage[0] = 0;
    g_cLogFile[0] = 0;
    g_cXMLRazerir[0] = 0;
    s_cXDatabase[0] = 0;
    s_refused.clear();

    int last_mode = -1; // the last recognised "-mode", -1 none
    bool flavour[4] = {};
    int pos = 1, option;
    const char *arg, *word;
    while (zo_argv_next(argc, argv, &pos, &option, &arg, &word)) {
        if (option < 0) {
            SLOG("zo_parse_argv", SLOG_DETAIL4, "unknown option <%s>", word);
            continue;
        }
        // a path that does not fit its global is refused, not cut; an
        // out-log asked for is refused where every refused out-log is, so
        // that the run says so and does not end as a success. An image's
        // path is held to the image path it becomes: longer, it would be
        // taken here and dropped without a word when the image is opened
        const int limit =
            (option == ZO_OPT_IMAGE ? (int)sizeof g_cAutoImage : (int)ZO_ARG_PATH_SIZE) - 1;
        if (arg && std::strlen(arg) > (size_t)limit) {
            SLOG("zo_parse_argv", SLOG_WARNING, "argument of %s longer than %d characters ignored",
                 word, limit);
            if (option == ZO_OPT_LOG) OutLogIni(arg);
            // an image or job named and not taken is said, so that what
            // follows (an empty window, a job picker, a run) is not taken
            // for what was asked
            if (option == ZO_OPT_IMAGE || option == ZO_OPT_XRAZERIR) {
                s_refused.push_back({g_zo_options[option].word, arg, limit});
                std::fprintf(stderr,
                             "tarvex: the %s path %s is refused: a path may hold at most %d "
                             "characters\n",
                             g_zo_options[option].word, arg, limit);
            }
            continue;
        }
        switch (option) {
        case ZO_OPT_MAX:
            g_bMaximize = 1;
            break;
        case ZO_OPT_PICKING:
            g_bPicking = 1;
            break;
        case ZO_OPT_TESK:
            g_bAutoTesk = 1;
            break;
        case ZO_OPT_COLONYIMAGER:
            g_bPipe = 1;
            break;
        case ZO_OPT_IMAGE:
            ndcore_strlcpy(g_cAutoImage, arg, sizeof g_cAutoImage);
            break;
        case ZO_OPT_LOG:
            ndcore_strlcpy(g_cLogFile, arg, sizeof g_cLogFile);
            OutLogIni(g_cLogFile);
            break;
        case ZO_OPT_MODE:
            for (const MODE_WORD& m : s_mode_words)
                if (ndcore_str_cmp_nocase(arg, m.word) == 0) {
                    g_SingleMode = m.mode;
                    last_mode = m.mode;
                    flavour[m.flavour] = true;
                }
            break;
        case ZO_OPT_OFFSET: {
            long offset = ndcore_str_to_int(arg);
            if (offset >= 1 && offset <= 99) g_iTeskOffset = (int)offset;
            break;
        }
        case ZO_OPT_RUN:
            break;
        case ZO_OPT_XDATABASE:
            ndcore_strlcpy(s_cXDatabase, arg, sizeof s_cXDatabase);
            break;
        case ZO_OPT_XRAZERIR:
            ndcore_strlcpy(g_cXMLRazerir, arg, sizeof g_cXMLRazerir);
            break;
        }
    }

    // zebrafish lives on colony mode only; the flavour words win over plain
    // mode words, and of several flavours nsf over elisa over zebra
    if (last_mode >= 0 && last_mode != SM_COLONY) g_bZebra = 0;
    if (flavour[FLAVOUR_ZEBRA]) {
        g_SingleMode = SM_COLONY;
        g_bZebra = 1;
    }
    if (flavour[FLAVOUR_ELISA]) {
        g_SingleMode = SM_BLOT;
        g_bElisa = 1;
    }
    if (flavour[FLAVOUR_NSF]) {
        g_SingleMode = SM_2D;
        g_bNSF = 1;
    }
    SLOG("zo_parse_argv", SLOG_EXIT,
         "g_iTeskOffset %d, g_SingleMode %d, g_bZebra %d, g_bElisa %d, g_bNSF %d", g_iTeskOffset,
         g_SingleMode, g_bZebra, g_bElisa, g_bNSF);
    return 1;
}

int zo_argv_refused(int n, const char** option, const char** path, int* limit) {
    if (n < 0 || (size_t)n >= s_refused.size()) return 0;
    if (option) *option = s_refused[(size_t)n].option;
    if (path) *path = s_refused[(size_t)n].path.c_str();
    if (limit) *limit = s_refused[(size_t)n].limit;
    return 1;
}

int zo_cmdline_to_argv(char* cmdline, void* instance, int* argc, char*** argv) {
    (void)instance;
    SLOG("zo_cmdline_to_argv", SLOG_ENTRY, "%s", cmdline ? cmdline : "");
    char empty[1] = "";
    if (!cmdline) cmdline = empty;

    // cut the words in place, keeping at most ZO_ARGV_MAX_WORDS of them
    std::vector<char*> words;
    int dropped = 0;
    for (char* p = cmdline; *p;) {
        while (*p == ' ')
            p++;
        if (!*p) break;
        char* word = p;
        while (*p && *p != ' ')
            p++;
        if ((int)words.size() == ZO_ARGV_MAX_WORDS) {
            dropped++;
            continue;
        }
        words.push_back(word);
        if (*p) *p++ = 0;
    }
    if (dropped)
        SLOG("zo_cmdline_to_argv", SLOG_WARNING, "%d words beyond the %dth ignored", dropped,
             (int)ZO_ARGV_MAX_WORDS);

    // one block: the pointer array with its null entry, then the program path
    const char* module = ndcore_module_path();
    size_t module_len = std::strlen(module);
    size_t name_size = module_len + 1 > 256 ? module_len + 1 : 256;
    char** v = (char**)ndcore_alloc((long)((words.size() + 2) * sizeof(char*) + name_size));
    if (!v) {
        *argc = 0;
        *argv = nullptr;
        SLOG("zo_cmdline_to_argv", SLOG_EXIT, "out of memory");
        return 0;
    }
    char* name = (char*)(v + words.size() + 2);
    std::memcpy(name, module, module_len + 1);
    v[0] = name;

    int n = 1;
    for (char* word : words)
        v[n++] = word;
    v[n] = nullptr;
    *argc = n;
    *argv = v;
    SLOG("zo_cmdline_to_argv", SLOG_EXIT, "argc %d", n);
    return 1;
}
