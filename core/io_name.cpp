// io_name.cpp - companion and analysis-file names of an image.

#include "core/io_name.h"

#include "core/sl_code.h"
#include "core/st_head.h"
#include "platform/toolkit/ndcore.h"

#include <string>
#include <vector>

namespace {

// Maps program kinds to an extension, product line and text type, and derives file names from an
// image's path or root. Kind lookups go through program(), with "", null or 0 as the answer for a
// kind not in the table. The name makers build a std::string and pass it to put(), which refuses a
// name that does not fit. name_start() separates folder from file name, so a dot in a folder is
// not taken for an extension.
struct Program {
    int kind;
    const char* ext;
    const char* product;
    int text_type; // type of the text item in the ".cmt" part
};
// Kinds 410 and 411 take their text types in crossed order (509 and 508);
// keep it so.
const Program s_programs[] = {
    {AP_NUVELLE, ".rq", "Tarvex Nuvelle\n", 502}, {AP_ROOT, "", nullptr, 503},
    {AP_DRAVON, ".pm", "Tarvex Dravon\n", 504},   {AP_BRENTIS, ".hx", "Tarvex Brentis\n", 505},
    {AP_STELLIX, ".gk", "Tarvex Stellix\n", 506}, {AP_TARVEX, ".zo", nullptr, 507},
    {AP_HALVORY, ".jw", "Tarvex Halvory\n", 509}, {AP_COLVANE, ".vy", "Tarvex Colvane\n", 508},
};

const Program* program(int kind) {
    for (const Program& p : s_programs)
        if (p.kind == kind) return &p;
    return nullptr;
}

// put: text into out when it fits whole, else out empty and 0.
int put(char* out, size_t size, const std::string& text) {
    if (!out || size == 0) return 0;
    // Strictly less leaves room for the terminator: a name of 7 characters needs a size of 8.
    if (text.size() < size) {
        ndcore_strlcpy(out, text.c_str(), size);
        return 1;
    }
    SLOG("io_name", SLOG_WARNING, "name too long (%d) for %d bytes", (int)text.size(), (int)size);
    out[0] = 0;
    return 0;
}

size_t name_start(const std::string& p) {
    // For "a/b.tvx" the separator is at 1 and the name starts at 2. A path ending in a separator
    // gives its own length, from which substr validly returns an empty name.
    size_t sep = p.find_last_of("/\\");
    return sep == std::string::npos ? 0 : sep + 1;
}

int with_ext(char* out, size_t size, const char* root, const char* ext) {
    // ext must not be null, as it is appended directly; io_analysis_ext keeps to that by returning
    // "" for unknown kinds.
    return put(out, size, std::string(root ? root : "") + ext);
}

} // namespace

const char* io_analysis_ext(int kind) {
    const Program* p = program(kind);
    return p ? p->ext : "";
}

const char* io_analysis_product(int kind) {
    const Program* p = program(kind);
    return p ? p->product : nullptr;
}

int io_analysis_text_type(int kind) {
    const Program* p = program(kind);
    return p ? p->text_type : 0;
}

int io_pathname_root(char* out, size_t size, const char* path) {
    std::string p = path ? path : "";
    size_t start = name_start(p);
    std::string name = p.substr(start);
    std::vector<char> head(name.size() + 1);
    // Only the last component is cut: "d.1/scan.v2.tvx" passes "scan.v2.tvx" here and ends as
    // "d.1/scan.v2".
    st_head(head.data(), head.size(), name.c_str(), '.');
    // nothing left of the name: it has no extension
    std::string root = head[0] ? p.substr(0, start) + head.data() : p;
    return put(out, size, root);
}

int io_lock_name(char* out, size_t size, const char* root) {
    return with_ext(out, size, root, ".lck");
}

int io_image_name(char* out, size_t size, const char* root) {
    return with_ext(out, size, root, ".tvx");
}

int io_info_name(char* out, size_t size, const char* root) {
    return with_ext(out, size, root, ".tvi");
}

int io_comment_name(char* out, size_t size, const char* root) {
    return with_ext(out, size, root, ".cmt");
}

int io_xml_name(char* out, size_t size, const char* root) {
    return with_ext(out, size, root, ".xml");
}

int io_analysis_name(char* out, size_t size, const char* root, int kind) {
    return with_ext(out, size, root, io_analysis_ext(kind));
}

int io_path_file(const char* path, char* out, size_t size) {
    std::string p = path ? path : "";
    return put(out, size, p.substr(name_start(p)));
}

int io_path_dir(const char* path, char* out, size_t size) {
    std::string p = path ? path : "";
    return put(out, size, p.substr(0, name_start(p)));
}

char* zo_title_imagename(const char* path, char* out, size_t size) {
    std::string p = path ? path : "";
    std::string name = p.substr(name_start(p));
    // The search is for the first dot, so "scan.tvx" becomes "scan" but "a.b.tvx" stays whole,
    // because ".b.tvx" is not ".tvx".
    size_t dot = name.find('.');
    if (dot != std::string::npos && ndcore_str_cmp_nocase(name.c_str() + dot, ".tvx") == 0)
        name.resize(dot);
    // A name that does not fit leaves out empty; the return value does not tell the caller.
    put(out, size, name);
    return out;
}
