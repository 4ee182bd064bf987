// zo_elisadb.cpp - the layout database: its two tables, the file
// "layoutDB.bdb" they are kept in, and the current layout.
//
// The file is little-endian, without padding; texts are fixed fields
// holding a NUL-terminated text (zeros after it). Layout:
//
//   offset  width     meaning
//   0       int32     version (0 written, any value read)
//   4       int32     nc, configurations, 1..20
//   8       nc x      configuration:
//             char[31]  manufacturer
//             char[31]  algorithm code word
//             int32     n, control blots, 0..5
//             n x char[21] control names
//             int32     strip length
//             int32     spacing
//             int32     m, blot locations, 0..30
//             m x int32 locations
//   ..      int32     nl, layouts, 1..200
//   ..      nl x      layout:
//             char[31]  layout name, char[31] assay, char[31] algorithm word,
//             char[31]  part number
//             int32     b, blot names, 0..30
//             b x char[21] blot names
//             int32     k, aliases, 0..20
//             k x char[31] aliases
//
// Length: 8 + sum(62 + 4 + 21n + 8 + 4 + 4m) + 4 + sum(124 + 4 + 21b + 4
// + 31k). Nothing in the file is trusted: the whole file is read into one
// block and decoded through a memory stream whose overrun flag catches a
// record that runs past the end; every count is checked against its table
// before use; a text without its NUL is cut inside its field. A damaged
// file changes nothing. The file is replaced by writing a temporary file
// beside it and renaming that over it.

#include "assays/zo_elisadb.h"

#include "core/io_file.h"
#include "core/io_temp.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// These statics are the state that all functions of the module share. zo_ElisaDB_init fills them
// through zo_ElisaDB_read, zo_ElisaDB_decode and zo_ElisaDB_replace, and zo_ElisaDB_fini writes
// them back if the changed flag is set. Layouts point into the configuration table, so link must
// run again whenever either table is refilled. Only the first s_iLayConfigs and s_iElisaDBs
// entries are in use.
LAY_CONFIG s_sLayConfigs[LAY_MAX_CONFIGS];
ELISA_LAYOUT s_sElisaDBs[LAY_MAX_LAYOUTS];
int s_iLayConfigs = 0;
int s_iElisaDBs = 0;
char s_cLayoutDB[257] = "";
int s_bLayoutDBchanged = 0;
int s_init_error = 0; // the read result of the last zo_ElisaDB_init
CURR_LAYOUT s_sCurrentLayout;
// Null means that no layout is loaded. At start it points to the zeroed struct instead, so readers
// see a blank layout without blots rather than null.
CURR_LAYOUT* s_pCurrentLayout = &s_sCurrentLayout;

// The position of a word is its ELISA_ALGOR value, since dotline_algor_code returns the index. The
// order must therefore follow the enum, and a new word also needs the loop bound there raised.
const char* const kWords[] = {"apddbcrl", "apdadbcrl", "mkgdbrct", "imcdbrct"};

// get_text: a fixed field of n bytes into out (size bytes), cut on a
// character boundary whether or not the field holds its NUL.
void get_text(ND_MEMSTREAM* ms, char* out, size_t size, int n) {
    // One byte more than the widest field, so a 31-byte field without a NUL still ends in one
    // here. n must not exceed LAY_TEXT. The copy below then cuts such a field to the 30 characters
    // that out can hold.
    char raw[LAY_TEXT + 1] = "";
    ndcore_ms_get_text(ms, raw, (size_t)n + 1, n);
    ndcore_strlcpy(out, raw, size);
}

// count: an int32 count that must lie in lo..hi; false when it does not or
// the stream ran out.
bool count(ND_MEMSTREAM* ms, int lo, int hi, int* out) {
    // The value is handed out even when it is refused, so the caller can trace the bad count. The
    // range alone is not enough, because a read past the end could still yield a number within it.
    const int32_t v = ndcore_ms_get_i32(ms);
    *out = v;
    return !ndcore_memstream_failed(ms) && v >= lo && v <= hi;
}

// Zero is a possible location, so unused places get -1 instead. Clearing a configuration with
// memset alone would lose that distinction.
void reset_config(LAY_CONFIG* c) {
    std::memset(c, 0, sizeof *c);
    for (int32_t& l : c->iLocations)
        l = -1;
}

// Reads the fields in the file's order, which differs from the order of the struct members: the
// manufacturer comes before the algorithm word. encode must keep the same order.
bool decode_config(ND_MEMSTREAM* ms, LAY_CONFIG* c) {
    reset_config(c);
    get_text(ms, c->cManufacturer, sizeof c->cManufacturer, LAY_TEXT);
    get_text(ms, c->cAlgorithm, sizeof c->cAlgorithm, LAY_TEXT);
    int n = 0;
    // Must be checked before the loop, as n bounds the writes into cControls, which has room for
    // five names.
    if (!count(ms, 0, LAY_MAX_CONTROLS, &n)) return false;
    c->iNumControls = n;
    for (int i = 0; i < n; i++)
        get_text(ms, c->cControls[i], sizeof c->cControls[i], LAY_NAME);
    c->iStripLength = ndcore_ms_get_i32(ms);
    c->iSpacing = ndcore_ms_get_i32(ms);
    int m = 0;
    if (!count(ms, 0, LAY_MAX_BLOTS, &m)) return false;
    c->iNumBlots = m;
    for (int i = 0; i < m; i++)
        c->iLocations[i] = ndcore_ms_get_i32(ms);
    // The texts and numbers are not checked one by one; this single test of the overrun flag
    // covers whatever was read since the last count.
    return !ndcore_memstream_failed(ms);
}

// The memset also leaves pLayConfig null. It is not part of the file, and link sets it once all
// layouts are decoded.
bool decode_layout(ND_MEMSTREAM* ms, ELISA_LAYOUT* l) {
    std::memset(l, 0, sizeof *l);
    get_text(ms, l->cLayout, sizeof l->cLayout, LAY_TEXT);
    get_text(ms, l->cAssay, sizeof l->cAssay, LAY_TEXT);
    get_text(ms, l->cAlgorithm, sizeof l->cAlgorithm, LAY_TEXT);
    get_text(ms, l->cPartNumber, sizeof l->cPartNumber, LAY_TEXT);
    int b = 0;
    if (!count(ms, 0, LAY_MAX_BLOTS, &b)) return false;
    l->iNumBlots = b;
    for (int i = 0; i < b; i++)
        get_text(ms, l->cBlots[i], sizeof l->cBlots[i], LAY_NAME);
    int k = 0;
    if (!count(ms, 0, LAY_MAX_ALIASES, &k)) return false;
    l->iNumAliases = k;
    for (int i = 0; i < k; i++)
        get_text(ms, l->cAliases[i], sizeof l->cAliases[i], LAY_TEXT);
    return !ndcore_memstream_failed(ms);
}

// link: each layout's pLayConfig from its word, into configs.
void link(LAY_CONFIG* configs, int num_configs, ELISA_LAYOUT* layouts, int num_layouts) {
    for (int i = 0; i < num_layouts; i++) {
        int index = -1;
        // Searches the table passed in, not the module's own, so link also serves working tables
        // that have not been installed yet. If two configurations share a word, the first one
        // wins.
        dotline_algor_in(configs, num_configs, layouts[i].cAlgorithm, &index);
        layouts[i].pLayConfig = index >= 0 ? &configs[index] : nullptr;
    }
}

// Writes exactly what decode_config and decode_layout read, and as many bytes as zo_ElisaDB_size
// counts; a change to one needs the same change in the others. pLayConfig is left out because the
// algorithm word is enough to find the configuration again.
void encode(ND_MEMSTREAM* ms, const LAY_CONFIG* configs, int nc, const ELISA_LAYOUT* layouts,
            int nl) {
    ndcore_ms_put_i32(ms, 0);
    ndcore_ms_put_i32(ms, nc);
    for (int c = 0; c < nc; c++) {
        const LAY_CONFIG& k = configs[c];
        ndcore_ms_put_text(ms, k.cManufacturer, LAY_TEXT);
        ndcore_ms_put_text(ms, k.cAlgorithm, LAY_TEXT);
        ndcore_ms_put_i32(ms, k.iNumControls);
        for (int i = 0; i < k.iNumControls; i++)
            ndcore_ms_put_text(ms, k.cControls[i], LAY_NAME);
        ndcore_ms_put_i32(ms, k.iStripLength);
        ndcore_ms_put_i32(ms, k.iSpacing);
        ndcore_ms_put_i32(ms, k.iNumBlots);
        for (int i = 0; i < k.iNumBlots; i++)
            ndcore_ms_put_i32(ms, k.iLocations[i]);
    }
    ndcore_ms_put_i32(ms, nl);
    for (int n = 0; n < nl; n++) {
        const ELISA_LAYOUT& l = layouts[n];
        ndcore_ms_put_text(ms, l.cLayout, LAY_TEXT);
        ndcore_ms_put_text(ms, l.cAssay, LAY_TEXT);
        ndcore_ms_put_text(ms, l.cAlgorithm, LAY_TEXT);
        ndcore_ms_put_text(ms, l.cPartNumber, LAY_TEXT);
        ndcore_ms_put_i32(ms, l.iNumBlots);
        for (int i = 0; i < l.iNumBlots; i++)
            ndcore_ms_put_text(ms, l.cBlots[i], LAY_NAME);
        ndcore_ms_put_i32(ms, l.iNumAliases);
        for (int i = 0; i < l.iNumAliases; i++)
            ndcore_ms_put_text(ms, l.cAliases[i], LAY_TEXT);
    }
}

// These deleters let every early return below release its file, stream or block. unique_ptr does
// not call them for a null pointer, so a failed open or allocation needs no special care.
struct FileFree {
    void operator()(ND_FILE* f) const { ndcore_file_free(f); }
};
using FilePtr = std::unique_ptr<ND_FILE, FileFree>;
struct StreamClose {
    void operator()(ND_MEMSTREAM* ms) const { ndcore_memstream_close(ms); }
};
using StreamPtr = std::unique_ptr<ND_MEMSTREAM, StreamClose>;
struct HugeFree {
    void operator()(void* p) const { kx_huge_free_msg(p); }
};
using BlockPtr = std::unique_ptr<unsigned char, HugeFree>;

} // namespace

char* zo_ElisaDB_filename(char* buffer, size_t size) {
    int is_int = 0, value = 0;
    char name[KX_INI_TEXT_SIZE];
    // The entry may be a number or a text; only the text is used here, and the other two results
    // are ignored.
    kx_get_inientry(INI_ELISALAYOUTDB, &is_int, &value, name);
    // No separator is put between the two parts, so the folder text has to bring its own.
    ndcore_sprintf(buffer, size, "%s%s", kx_writeable_path(), name);
    return buffer;
}

// Settles the path first and keeps it even if the file is missing or unreadable, because
// zo_ElisaDB_fini writes to that same path. An empty file also gives 0, like a missing one.
int zo_ElisaDB_init(const char* path) {
    SLOG("zo_ElisaDB_init", SLOG_ENTRY, "<%s>", path ? path : "");
    s_init_error = ELISADB_OK;
    if (path && path[0])
        ndcore_strlcpy(s_cLayoutDB, path, sizeof s_cLayoutDB);
    else
        zo_ElisaDB_filename(s_cLayoutDB, sizeof s_cLayoutDB);
    // Tested before reading so that a missing file stays apart from a read error: s_init_error
    // remains ELISADB_OK and zo_ElisaDB_init_error returns an empty text.
    if (!ndcore_path_exists(s_cLayoutDB)) {
        SLOG("zo_ElisaDB_init", SLOG_EXIT, "<%s> does not exist, 0", s_cLayoutDB);
        return 0;
    }
    const int r = zo_ElisaDB_read(s_cLayoutDB);
    // Keeps the exact code, which may be a positive file error number, while the caller gets only
    // -1. zo_ElisaDB_init_error turns it into words later.
    s_init_error = r;
    if (r != 0) {
        SLOG("zo_ElisaDB_init", SLOG_EXIT, "<%s> read error %d, -1", s_cLayoutDB, r);
        return -1;
    }
    zo_ElisaDB_slog("zo_ElisaDB_init");
    SLOG("zo_ElisaDB_init", SLOG_EXIT, "%d layouts", s_iElisaDBs);
    return s_iElisaDBs;
}

int zo_ElisaDB_fini() {
    if (!s_bLayoutDBchanged) {
        SLOG("zo_ElisaDB_fini", SLOG_EXIT, "LayoutDB not changed");
        return 0;
    }
    const int r = zo_ElisaDB_write(s_cLayoutDB);
    SLOG("zo_ElisaDB_fini", r ? SLOG_ERROR : SLOG_EXIT, "io_write_layout ret %d", r);
    // Cleared only after a successful write, so after a failure the tables still count as changed
    // and another call tries again.
    if (r == 0) s_bLayoutDBchanged = 0;
    return r;
}

// The counts stay 0 until everything has been decoded, so on failure the caller must go by them:
// the tables may already hold some records. If the stream cannot be opened the result is -2.
int zo_ElisaDB_decode(const unsigned char* bytes, long long size, LAY_CONFIG* configs,
                      int* num_configs, ELISA_LAYOUT* layouts, int* num_layouts) {
    *num_configs = *num_layouts = 0;
    // The cast is needed because the stream takes a writable pointer; this function only reads
    // through it.
    StreamPtr ms(ndcore_memstream_open(const_cast<unsigned char*>(bytes), size, ND_ORDER_LITTLE));
    if (!ms) return ELISADB_NO_MEMORY;
    // The value is dropped, but the read is needed to move the stream on to the configuration
    // count at offset 4.
    ndcore_ms_get_i32(ms.get()); // the version: any
    int nc = 0;
    // The lower limit is 1, so a file that states no configurations is refused as damaged. The
    // same holds for the layouts below.
    if (!count(ms.get(), 1, LAY_MAX_CONFIGS, &nc)) {
        SLOG("zo_ElisaDB_read", SLOG_ERROR, "BIG TROUBLE: %d configurations", nc);
        return ELISADB_BAD_FILE;
    }
    for (int i = 0; i < nc; i++)
        if (!decode_config(ms.get(), &configs[i])) {
            SLOG("zo_ElisaDB_read", SLOG_ERROR, "BIG TROUBLE: configuration %d damaged", i);
            return ELISADB_BAD_FILE;
        }
    int nl = 0;
    if (!count(ms.get(), 1, LAY_MAX_LAYOUTS, &nl)) {
        SLOG("zo_ElisaDB_read", SLOG_ERROR, "BIG TROUBLE: %d CSV layouts", nl);
        return ELISADB_BAD_FILE;
    }
    for (int i = 0; i < nl; i++)
        if (!decode_layout(ms.get(), &layouts[i])) {
            SLOG("zo_ElisaDB_read", SLOG_ERROR, "BIG TROUBLE: layout %d damaged", i);
            return ELISADB_BAD_FILE;
        }
    // Extra bytes are only traced, as all records before them have already been decoded in full.
    if (ndcore_memstream_left(ms.get()) > 0)
        SLOG("zo_ElisaDB_read", SLOG_WARNING, "%lld bytes after the last layout ignored",
             ndcore_memstream_left(ms.get()));
    // The pointers set here lead into the caller's configs array and are good only as long as it
    // lives. zo_ElisaDB_replace sets them anew when the tables are installed.
    link(configs, nc, layouts, nl);
    *num_configs = nc;
    *num_layouts = nl;
    return ELISADB_OK;
}

// Reads the whole file into memory, decodes it into working tables and installs them only if all
// of that succeeds. Each failure returns before zo_ElisaDB_replace, so the old tables and the
// current layout survive it.
int zo_ElisaDB_read(const char* path) {
    SLOG("zo_ElisaDB_read", SLOG_ENTRY, "<%s>", path ? path : "");
    FilePtr f(FILE_New(path));
    if (!f) return ELISADB_NO_FILE_OBJECT;
    if (!FILE_TryOpen(f.get(), ND_READ, ND_BINARY) || !io_file_exists(path)) {
        int e = ndcore_file_error(f.get());
        SLOG("zo_ElisaDB_read", SLOG_EXIT, "cannot open <%s>: %d", path, e);
        // File errors are passed on as positive numbers and the module's own codes are negative,
        // so zo_ElisaDB_init_error can tell them apart. Without a positive error the general code
        // is used.
        return e > 0 ? e : ELISADB_NO_FILE_OBJECT;
    }
    const long long size = ndcore_file_size(f.get());
    // Handled apart because zo_ElisaDB_decode would refuse zero bytes: it demands at least one
    // configuration.
    if (size == 0) {
        zo_ElisaDB_replace(nullptr, 0, nullptr, 0);
        SLOG("zo_ElisaDB_read", SLOG_EXIT, "empty file, 0");
        return ELISADB_OK;
    }
    // no real database comes near this: 20 full configurations and 200
    // full layouts are about 230 kB
    if (size < 0 || size > (1 << 24)) return ELISADB_BAD_FILE;
    // The limit above, 16,777,216 bytes, bounds this allocation and also keeps the cast to long in
    // the read below exact where long has 32 bits.
    BlockPtr block((unsigned char*)kx_huge_alloc_msg(size));
    if (!block) return ELISADB_NO_MEMORY;
    if (ndcore_file_read(f.get(), block.get(), (long)size) != size) {
        SLOG("zo_ElisaDB_read", SLOG_EXIT, "short read, -5");
        return ELISADB_BAD_FILE;
    }
    // decoded into working tables: a damaged file leaves the tables as they were
    std::vector<LAY_CONFIG> configs(LAY_MAX_CONFIGS);
    // On the heap because of its size: 200 layouts take more than 270,000 bytes, a lot for a
    // stack.
    std::vector<ELISA_LAYOUT> layouts(LAY_MAX_LAYOUTS);
    int nc = 0, nl = 0;
    const int r = zo_ElisaDB_decode(block.get(), size, configs.data(), &nc, layouts.data(), &nl);
    if (r != ELISADB_OK) return r;
    // Must run while the vectors still exist: the decoded pLayConfig pointers lead into configs
    // until replace has set them into the module's table.
    zo_ElisaDB_replace(configs.data(), nc, layouts.data(), nl);
    SLOG("zo_ElisaDB_read", SLOG_EXIT, "%d configurations, %d layouts", nc, nl);
    return ELISADB_OK;
}

long long zo_ElisaDB_size(const LAY_CONFIG* configs, int num_configs, const ELISA_LAYOUT* layouts,
                          int num_layouts) {
    // The version and the two counts. A configuration with 4 controls and 10 locations then adds
    // 62 + 4 + 84 + 8 + 4 + 40 = 202 bytes. At the table limits a configuration takes 303 bytes
    // and a layout 1382.
    long long size = 4 + 4 + 4;
    for (int i = 0; i < num_configs; i++)
        size += 62 + 4 + 21LL * configs[i].iNumControls + 8 + 4 + 4LL * configs[i].iNumBlots;
    for (int i = 0; i < num_layouts; i++)
        size += 124 + 4 + 21LL * layouts[i].iNumBlots + 4 + 31LL * layouts[i].iNumAliases;
    return size;
}

int zo_ElisaDB_write(const char* path) {
    return zo_ElisaDB_write_tables(path, s_sLayConfigs, s_iLayConfigs, s_sElisaDBs, s_iElisaDBs);
}

// Works in three steps: encode into memory, write the temporary file, rename it over path. The
// tables come in as arguments, so a caller can save tables that are not installed; neither the
// module's tables nor the changed flag are touched.
int zo_ElisaDB_write_tables(const char* path, const LAY_CONFIG* configs, int num_configs,
                            const ELISA_LAYOUT* layouts, int num_layouts) {
    SLOG("zo_ElisaDB_write", SLOG_ENTRY, "<%s>", path ? path : "");
    if (!path || !path[0]) return ELISADB_NO_FILE_OBJECT;
    // the whole file first: nothing on disk is touched until it exists
    const long long size = zo_ElisaDB_size(configs, num_configs, layouts, num_layouts);
    BlockPtr block((unsigned char*)kx_huge_alloc_msg(size));
    if (!block) {
        SLOG("zo_ElisaDB_write", SLOG_EXIT, "no memory for output heap, -2");
        return ELISADB_NO_MEMORY;
    }
    {
        // The inner block closes the stream before the bytes go to disk, while the memory under it
        // stays with block.
        StreamPtr ms(ndcore_memstream_open(block.get(), size, ND_ORDER_LITTLE));
        if (!ms) return ELISADB_NO_MEMORY;
        encode(ms.get(), configs, num_configs, layouts, num_layouts);
        // Checks encode against zo_ElisaDB_size: if they disagree by even one byte, the function
        // stops here, before any file is made. The result is then the no-memory code.
        if (ndcore_memstream_failed(ms.get()) || ndcore_memstream_tell(ms.get()) != size)
            return ELISADB_NO_MEMORY;
    }
    char temp[KX_PATH_SIZE + 32];
    // The temporary file lies in the same folder so that the move stays on one volume, where it is
    // a rename and not a copy that could stop halfway.
    if (!io_temp_name_beside(temp, sizeof temp, path)) {
        SLOG("zo_ElisaDB_write", SLOG_EXIT, "can't open a file beside <%s>, -1", path);
        return ELISADB_NO_FILE_OBJECT;
    }
    int r = ELISADB_OK;
    {
        FilePtr f(FILE_New(temp));
        if (!f || !FILE_TryOpen(f.get(), ND_WRITE, ND_BINARY)) {
            r = ELISADB_NO_FILE_OBJECT;
        } else {
            long written = ndcore_file_write_block(f.get(), block.get(), (long)size);
            // The close is checked too, as buffered data may reach the disk only then and a full
            // disk may show up only here. It is called whether or not the write was complete.
            if (ndcore_file_close(f.get()) != 0 || written != size) r = ELISADB_SHORT_WRITE;
        }
    }
    // Runs after the block above has released the file, since Windows may refuse to rename a file
    // that is still open.
    if (r == ELISADB_OK && ndcore_file_move(temp, path) != 0) r = ELISADB_NO_FILE_OBJECT;
    // A failed open, write or move comes through here, so no half-written temporary file is left
    // beside the database.
    if (r != ELISADB_OK) ndcore_file_delete(temp);
    // Comes after the move or the delete, and on success as well as failure, so the name is given
    // up only when the temporary file is done with.
    io_temp_let_go(temp);
    if (r != ELISADB_OK) {
        SLOG("zo_ElisaDB_write", SLOG_EXIT, "Write Fails, %d", r);
        return r;
    }
    SLOG("zo_ElisaDB_write", SLOG_EXIT, "%lld bytes, 0", size);
    return ELISADB_OK;
}

// Hands out the module's own array, not a copy. A caller that changes entries has to call
// zo_ElisaDB_set_changed, or zo_ElisaDB_fini will not save them. The next zo_ElisaDB_replace
// overwrites the contents. count may be null.
LAY_CONFIG* zo_ElisaDB_configs(int* count) {
    if (count) *count = s_iLayConfigs;
    return s_sLayConfigs;
}

ELISA_LAYOUT* zo_ElisaDB_layouts(int* count) {
    if (count) *count = s_iElisaDBs;
    return s_sElisaDBs;
}

// The module's tables are cleared before the copy, so configs and layouts must not be those tables
// themselves. The changed flag is left alone; a caller that wants the new tables saved sets it.
void zo_ElisaDB_replace(const LAY_CONFIG* configs, int num_configs, const ELISA_LAYOUT* layouts,
                        int num_layouts) {
    // Counts out of range are refused without any report, and before anything is cleared, so the
    // old tables stay whole.
    if (num_configs < 0 || num_configs > LAY_MAX_CONFIGS || num_layouts < 0 ||
        num_layouts > LAY_MAX_LAYOUTS)
        return;
    for (LAY_CONFIG& c : s_sLayConfigs)
        reset_config(&c);
    std::memset(s_sElisaDBs, 0, sizeof s_sElisaDBs);
    // The test matters because an empty table is passed as a null pointer, which memcpy must not
    // be given even for zero bytes.
    if (num_configs) std::memcpy(s_sLayConfigs, configs, sizeof *configs * (size_t)num_configs);
    if (num_layouts) std::memcpy(s_sElisaDBs, layouts, sizeof *layouts * (size_t)num_layouts);
    s_iLayConfigs = num_configs;
    s_iElisaDBs = num_layouts;
    // The copied layouts still point into the caller's configs, which may soon be gone; this turns
    // them to the module's table.
    link(s_sLayConfigs, s_iLayConfigs, s_sElisaDBs, s_iElisaDBs);
    // The current layout is a copy and would not dangle, but it would describe a layout of the old
    // tables. Callers have to load one again.
    zo_elisa_unload_current();
}

void zo_ElisaDB_set_changed(int changed) {
    s_bLayoutDBchanged = changed != 0;
}

int zo_ElisaDB_changed() {
    return s_bLayoutDBchanged;
}

const char* zo_ElisaDB_path() {
    return s_cLayoutDB;
}

// Reports on zo_ElisaDB_init only; a direct call of zo_ElisaDB_read does not change the stored
// result.
std::string zo_ElisaDB_init_error() {
    switch (s_init_error) {
    case ELISADB_OK:
        return "";
    case ELISADB_NO_FILE_OBJECT:
        return "the file cannot be opened";
    case ELISADB_NO_MEMORY:
        return "there is not enough memory to read it";
    case ELISADB_BAD_FILE:
        return "the file is damaged: a count or a record does not fit it";
    default:
        // the file's own error number
        return s_init_error > 0 ? std::strerror(s_init_error) : "it cannot be read";
    }
}

void zo_ElisaDB_reset() {
    zo_ElisaDB_replace(nullptr, 0, nullptr, 0);
    s_cLayoutDB[0] = 0;
    s_bLayoutDBchanged = 0;
    // Has to follow zo_ElisaDB_replace, which sets the pointer to null. Afterwards
    // zo_elisa_current_layout returns a blank layout without blots, not null.
    s_pCurrentLayout = &s_sCurrentLayout;
    std::memset(&s_sCurrentLayout, 0, sizeof s_sCurrentLayout);
}

void zo_ElisaDB_slog(const char* caller) {
    // The links are renewed even when no trace is wanted, so the state of the tables does not
    // depend on the trace setting.
    if (!slog_wanted()) {
        link(s_sLayConfigs, s_iLayConfigs, s_sElisaDBs, s_iElisaDBs);
        return;
    }
    const char* who = caller ? caller : "";
    if (s_iLayConfigs > LAY_MAX_CONFIGS) {
        SLOG("zo_ElisaDB_slog", SLOG_ERROR, "BIG TROUBLE: s_iLayConfigs too big (%s)", who);
        return;
    }
    SLOG("zo_ElisaDB_slog", SLOG_DETAIL4, "%s: %d configurations, %d layouts", who, s_iLayConfigs,
         s_iElisaDBs);
    for (int c = 0; c < s_iLayConfigs; c++) {
        const LAY_CONFIG& k = s_sLayConfigs[c];
        SLOG("zo_ElisaDB_slog", SLOG_DETAIL4,
             "config %d <%s> <%s> controls %d blots %d length %d "
             "spacing %d",
             c, k.cManufacturer, k.cAlgorithm, k.iNumControls, k.iNumBlots, k.iStripLength,
             k.iSpacing);
    }
    if (s_iElisaDBs > LAY_MAX_LAYOUTS) {
        SLOG("zo_ElisaDB_slog", SLOG_ERROR, "BIG TROUBLE: s_iElisaDBs too big");
        return;
    }
    link(s_sLayConfigs, s_iLayConfigs, s_sElisaDBs, s_iElisaDBs);
    for (int i = 0; i < s_iElisaDBs; i++) {
        const ELISA_LAYOUT& l = s_sElisaDBs[i];
        SLOG("zo_ElisaDB_slog", SLOG_DETAIL4, "layout %d <%s> <%s> <%s> <%s> blots %d aliases %d%s",
             i, l.cLayout, l.cAssay, l.cAlgorithm, l.cPartNumber, l.iNumBlots, l.iNumAliases,
             l.pLayConfig ? "" : " (no configuration)");
    }
}

int dotline_algor_code(const char* word) {
    if (!word) return ELISA_UNKNOWN;
    for (int i = 0; i < 4; i++)
        if (ndcore_str_cmp_nocase(word, kWords[i]) == 0) return i;
    return ELISA_UNKNOWN;
}

int dotline_algor_known(const char* word) {
    return dotline_algor_code(word) != ELISA_UNKNOWN;
}

// Finds the configuration first and then derives the code from its word. A configuration whose
// word is not one of the four known ones therefore gives its valid index together with
// ELISA_UNKNOWN, so test index to learn whether one was found. index may be null.
int dotline_algor_in(const LAY_CONFIG* configs, int num_configs, const char* word, int* index) {
    if (index) *index = -1;
    if (!word) return ELISA_UNKNOWN;
    for (int i = 0; i < num_configs; i++)
        if (ndcore_str_cmp_nocase(configs[i].cAlgorithm, word) == 0) {
            if (index) *index = i;
            return dotline_algor_code(configs[i].cAlgorithm);
        }
    return ELISA_UNKNOWN;
}

int dotline_algor(const char* word, int* index) {
    return dotline_algor_in(s_sLayConfigs, s_iLayConfigs, word, index);
}

// Mikrogen and IMMCO have their controls at the start: with 3 controls, blots 0, 1 and 2. AlphaDia
// has the first and last blot and ignores num_controls: with 12 blots, 0 and 11. i is not checked
// against num_blots.
int zo_blot_is_control(int algor, int i, int num_blots, int num_controls) {
    switch (algor) {
    case ELISA_MKG:
    case ELISA_IMC:
        return i < num_controls;
    case ELISA_APD:
    case ELISA_APDA:
        return i == 0 || i == num_blots - 1;
    default:
        return 0;
    }
}

// Relies on pLayConfig, so the layout must have been linked. Only AlphaDia layouts are held to the
// number of locations; for the others, blots beyond those of a configuration decoded here get
// location -1.
int zo_ElisaDB_loadable(const ELISA_LAYOUT* layout) {
    if (!layout) return 0;
    const LAY_CONFIG* cfg = layout->pLayConfig;
    const int algor = dotline_algor(layout->cAlgorithm, nullptr);
    const int apd = algor == ELISA_APD || algor == ELISA_APDA;
    // without its configuration, or an AlphaDia layout longer than its
    // configuration, the blots have no locations
    return cfg && layout->iNumBlots >= 0 && layout->iNumBlots <= LAY_MAX_BLOTS &&
           !(apd && cfg->iNumBlots < layout->iNumBlots);
}

// Copies everything it needs from the layout and its configuration into the one static struct, so
// later changes to the tables do not reach the current layout until it is loaded again.
int dotline_loadcurrent(const ELISA_LAYOUT* layout) {
    if (!layout) {
        SLOG("dotline_loadcurrent", SLOG_ERROR, "BIG TROUBLE: DB pointer NULL");
        return -1;
    }
    const LAY_CONFIG* cfg = layout->pLayConfig;
    const int algor = dotline_algor(layout->cAlgorithm, nullptr);
    const int apd = algor == ELISA_APD || algor == ELISA_APDA;
    if (!zo_ElisaDB_loadable(layout)) {
        SLOG("dotline_loadcurrent", SLOG_WARNING, "<%s> cannot be loaded: %s", layout->cLayout,
             cfg ? "more blots than its configuration" : "no configuration");
        // A refused layout also drops the one loaded before, so strips are not evaluated with the
        // previous kit's layout. A null layout, above, leaves it in place.
        s_pCurrentLayout = nullptr;
        return -1;
    }
    // Set again because an earlier unload or refusal may have left the pointer null.
    s_pCurrentLayout = &s_sCurrentLayout;
    CURR_LAYOUT* c = s_pCurrentLayout;
    std::memset(c, 0, sizeof *c);
    ndcore_strlcpy(c->cAssay, layout->cAssay, sizeof c->cAssay);
    ndcore_strlcpy(c->cLayout, layout->cLayout, sizeof c->cLayout);
    ndcore_strlcpy(c->cManufacturer, cfg->cManufacturer, sizeof c->cManufacturer);
    c->iAlgorithm = algor;
    c->iStripLength = cfg->iStripLength;
    c->iNumControls = cfg->iNumControls;
    c->iSpacing = cfg->iSpacing;
    c->iNumBlots = layout->iNumBlots;
    // AlphaDia layouts take the last locations of their configuration
    const int offset = apd ? cfg->iNumBlots - layout->iNumBlots : 0;
    for (int i = 0; i < layout->iNumBlots; i++) {
        c->iLocations[i] = cfg->iLocations[offset + i];
        ndcore_strlcpy(c->blots[i].cName, layout->cBlots[i], sizeof c->blots[i].cName);
        ndcore_strlcpy(c->blots[i].cType,
                       zo_blot_is_control(algor, i, layout->iNumBlots, cfg->iNumControls)
                           ? "Control"
                           : "Antigen",
                       sizeof c->blots[i].cType);
    }
    SLOG("dotline_loadcurrent", SLOG_DETAIL4, "<%s> iRackType %d", c->cLayout, c->iAlgorithm);
    return 0;
}

// Only the pointer changes. The accessors then give 0, -1 or an empty name until
// dotline_loadcurrent succeeds.
void zo_elisa_unload_current() {
    s_pCurrentLayout = nullptr;
}

const CURR_LAYOUT* zo_elisa_current_layout() {
    return s_pCurrentLayout;
}

// Reads the table directly, so it works for any layout without loading it and leaves the current
// one alone. Either output may be null if it is not wanted.
void zo_type_and_name(int layout, int blot, char* type, size_t type_size, char* name,
                      size_t name_size) {
    // Cleared before the index checks so that each early return leaves empty texts, not old ones.
    if (type && type_size) type[0] = 0;
    if (name && name_size) name[0] = 0;
    if (layout < 0 || layout >= s_iElisaDBs) return;
    const ELISA_LAYOUT& l = s_sElisaDBs[layout];
    if (blot < 0 || blot >= l.iNumBlots || blot >= LAY_MAX_BLOTS) return;
    int index = -1;
    const int algor = dotline_algor(l.cAlgorithm, &index);
    const int controls = index >= 0 ? s_sLayConfigs[index].iNumControls : 0;
    const char* t = algor == ELISA_UNKNOWN                                   ? "Unknown"
                    : zo_blot_is_control(algor, blot, l.iNumBlots, controls) ? "Control"
                                                                             : "Antigen";
    if (type && type_size) ndcore_strlcpy(type, t, type_size);
    if (name && name_size) ndcore_strlcpy(name, l.cBlots[blot], name_size);
}

// 0 is also ELISA_APD, so a caller that must tell the two apart has to ask
// zo_elisa_current_layout.
int zo_elisa_racktype() {
    return s_pCurrentLayout ? s_pCurrentLayout->iAlgorithm : 0;
}

// The range check uses the blots of the layout, not the locations of its configuration. -1 can
// also be the stored value of a location that was not given.
int zo_elisa_blot_location(int n) {
    if (!s_pCurrentLayout || n < 0 || n >= s_pCurrentLayout->iNumBlots) return -1;
    return s_pCurrentLayout->iLocations[n];
}

char* zo_elisa_blot_name(int n, char* buffer, size_t length) {
    if (!buffer || !length) return buffer;
    // Emptied first, so a missing layout or an index out of range gives an empty name.
    buffer[0] = 0;
    if (!s_pCurrentLayout || n < 0 || n >= s_pCurrentLayout->iNumBlots) return buffer;
    ndcore_strlcpy(buffer, s_pCurrentLayout->blots[n].cName, length);
    return buffer;
}

void slog_layout(const CURR_LAYOUT* layout) {
    const CURR_LAYOUT* c = layout ? layout : s_pCurrentLayout;
    if (!c) {
        SLOG("slog_layout", SLOG_ERROR, "BIG TROUBLE: current layout NULL");
        return;
    }
    SLOG("slog_layout", SLOG_DETAIL4, "<%s> %d, %d %d", c->cLayout, c->iAlgorithm, c->iNumBlots,
         c->iStripLength);
    // The second limit keeps the loop inside blots even if a layout passed in carries a larger
    // count.
    for (int i = 0; i < c->iNumBlots && i < LAY_MAX_BLOTS; i++)
        SLOG("slog_layout", SLOG_DETAIL4, "[%2d] <%-20.20s> <%-10.10s> %4d", i, c->blots[i].cName,
             c->blots[i].cType, c->blots[i].iValue);
}
