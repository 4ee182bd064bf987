// ndres.cpp - reads the GUI resource file (XML, through libxml2) into a tree
// of nodes kept for the run, and answers the lookups of windows, string
// lists and fonts. The widgets themselves are built in ndvgm.cpp.
//
// A missing or malformed resource is reported on standard error with the
// module and window it concerns; callers then get null or "" and go on.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndres_file.h"
#include "platform/toolkit/ndvgm.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Frees a resource font with its handle, when its module goes.
struct FontFree {
    void operator()(NdFont* f) const { nd_font_free(f); }
};

// What ndres_open keeps of one <module>: the tree itself, its string lists copied out for lookup
// by number, and the fonts, which ndres_font adds as they are first asked for.
struct Module {
    NdResNode node;
    // string lists by name, each by number
    std::map<std::string, std::map<int, std::string>> strings;
    std::map<std::string, std::unique_ptr<NdFont, FontFree>> fonts;
};

// Owns everything the lookups hand out: node pointers, texts and font handles point into it, so
// they end when ndres_open or ndres_close clears it.
std::map<std::string, Module> s_modules;
std::string s_last_error;
std::string s_path;

// unescape: the escapes a resource text may hold, each read as one
// character: \n a line break, \t a tab, \\ a backslash. A backslash before
// anything else stays as it is, so a stray one (a Windows folder, say)
// reads as written.
std::string unescape(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++) {
        // At the last character next is 0, so a backslash ending the text matches no escape and is
        // kept.
        char next = i + 1 < s.size() ? s[i + 1] : 0;
        if (s[i] == '\\' && (next == 'n' || next == 't' || next == '\\')) {
            r += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            // Passes over the second character so that it is not read again: of two backslashes
            // and an n, the pair gives one backslash and the n stays a letter, not a line break.
            i++;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Copies an element with its attributes and descends into its child elements in document order.
// Comments and other node types are passed over, so kids holds elements only.
void read_node(xmlNode* x, NdResNode& out) {
    out.tag = (const char*)x->name;
    out.line = (int)xmlGetLineNo(x);
    for (xmlAttr* a = x->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(x->doc, a->children, 1);
        out.attrs[(const char*)a->name] = unescape(v ? (const char*)v : "");
        xmlFree(v);
    }
    std::string text;
    for (xmlNode* c = x->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            // The kid is added empty and filled in place. The recursion adds to that kid's own
            // list, not to this one, so the reference stays good.
            out.kids.emplace_back();
            read_node(c, out.kids.back());
        } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            xmlChar* v = xmlNodeGetContent(c);
            if (v) text += (const char*)v;
            xmlFree(v);
        }
    }
    // Unescaped once all pieces are joined, so an escape split between plain text and a CDATA
    // section is still read as one.
    out.text = unescape(text);
}

// Lists of the same name are merged, and a number given twice keeps the later text. An <s> without
// n is filed under -1.
void index_module(Module& m) {
    for (const NdResNode& k : m.node.kids) {
        if (k.tag == "strings") {
            auto& list = m.strings[k.attr("name")];
            for (const NdResNode& s : k.kids)
                if (s.tag == "s") list[s.attr_int("n", -1)] = s.text;
        }
    }
}

} // namespace

const char* NdResNode::attr(const char* key, const char* dflt) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? dflt : it->second.c_str();
}

// An absent or empty attribute gives dflt, but one that holds no number gives 0. Base 0 lets the
// prefix choose: "0x8000" is 32768, and a leading zero means octal, so "010" is 8.
int NdResNode::attr_int(const char* key, int dflt) const {
    auto it = attrs.find(key);
    if (it == attrs.end() || it->second.empty()) return dflt;
    return (int)std::strtol(it->second.c_str(), nullptr, 0);
}

// The text is cut at 1023 characters. The file path goes to standard error only; the kept last
// error is the bare message.
void nd_res_error(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    s_last_error = buf;
    std::fprintf(stderr, "tarvex: resource file %s: %s\n",
                 s_path.empty() ? "(none)" : s_path.c_str(), buf);
}

// Looks at the module's direct elements, not deeper, and takes the first match. An element without
// a name attribute does not match even when name is null or "". Nothing is reported here.
const NdResNode* nd_res_find(const char* module, const char* tag, const char* name) {
    auto it = s_modules.find(module ? module : "");
    if (it == s_modules.end()) return nullptr;
    for (const NdResNode& k : it->second.node.kids)
        if (k.tag == tag && k.attrs.count("name") && k.attrs.at("name") == (name ? name : ""))
            return &k;
    return nullptr;
}

bool nd_res_is_control(const std::string& tag) {
    static const char* const controls[] = {
        "group",  "push",   "toggle", "radio", "tool",   "label", "text",  "textarea",
        "slider", "option", "list",   "sarea", "canvas", "chart", "sheet", "separator"};
    for (const char* c : controls)
        if (tag == c) return true;
    return false;
}

int ndres_open(const char* app, const char* path) {
    (void)app;
    s_path = path ? path : "";
    // Cleared before the new file is read, so a failed open leaves no resources rather than the
    // former ones. Fonts of the former modules are freed here as well.
    s_modules.clear();
    xmlDoc* doc = xmlReadFile(s_path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        nd_res_error("cannot be read%s%s", e && e->message ? ": " : "",
                     e && e->message ? e->message : "");
        return 0;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root || xmlStrcmp(root->name, (const xmlChar*)"resources") != 0) {
        nd_res_error("the root element is not <resources>");
        xmlFreeDoc(doc);
        return 0;
    }
    for (xmlNode* c = root->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || xmlStrcmp(c->name, (const xmlChar*)"module") != 0)
            continue;
        // Read into a local first because the key in s_modules is the name it carries. A module
        // without one is reported and skipped, and the rest still load.
        NdResNode node;
        read_node(c, node);
        std::string name = node.attr("name");
        if (name.empty()) {
            nd_res_error("a <module> without a name at line %d", node.line);
            continue;
        }
        Module& m = s_modules[name];
        m.node = std::move(node);
        // Has to follow the move: the index is built from m.node.
        index_module(m);
    }
    xmlFreeDoc(doc);
    // A load that succeeds leaves no last error, even if a nameless module was reported on the
    // way.
    s_last_error.clear();
    return 1;
}

void ndres_close() {
    s_modules.clear();
    s_path.clear();
}

const char* ndres_last_error() {
    return s_last_error.c_str();
}

const char* ndres_string(const char* module, const char* list, int n) {
    auto m = s_modules.find(module ? module : "");
    if (m != s_modules.end()) {
        auto l = m->second.strings.find(list ? list : "");
        if (l != m->second.strings.end()) {
            auto s = l->second.find(n);
            if (s != l->second.end()) return s->second.c_str();
        }
    }
    nd_res_error("no text %d in string list \"%s\" of module \"%s\"", n, list ? list : "",
                 module ? module : "");
    return "";
}

// The first request builds the font from its <font> element and keeps it in the module; later ones
// return the same handle. A failed lookup is not remembered, so it is reported again next time.
ND_FONT ndres_font(const char* module, const char* name) {
    auto m = s_modules.find(module ? module : "");
    if (m != s_modules.end()) {
        auto f = m->second.fonts.find(name ? name : "");
        if (f != m->second.fonts.end()) return f->second->self;
        if (const NdResNode* n = nd_res_find(module, "font", name)) {
            std::unique_ptr<NdFont, FontFree> font(nd_font_new());
            font->font =
                QFont(QString::fromUtf8(n->attr("face", "DejaVu Sans")), n->attr_int("size", 10));
            font->font.setBold(n->attr_int("bold", 0) != 0);
            font->font.setItalic(n->attr_int("italic", 0) != 0);
            font->font.setStyleHint(QFont::AnyStyle, QFont::NoAntialias);
            // Taken before the move, which leaves font empty.
            ND_FONT h = font->self;
            m->second.fonts[name] = std::move(font);
            return h;
        }
    }
    nd_res_error("no font \"%s\" in module \"%s\"", name ? name : "", module ? module : "");
    return ndvgm_font_default();
}

// A handle with no live widget gives null silently; an index out of range is reported as well.
ND_WIDGET ndres_child(ND_WIDGET handle, int index) {
    NdWidget* parent = nd_widget(handle);
    if (!parent) return nullptr;
    if (index < 0 || index >= (int)parent->children.size()) {
        nd_res_error("window \"%s\" of module \"%s\": no child %d (it has %d)",
                     parent->window ? parent->window->name.c_str() : "", parent->module.c_str(),
                     index, (int)parent->children.size());
        return nullptr;
    }
    return parent->children[(size_t)index]->self;
}

int ndres_child_count(ND_WIDGET handle) {
    NdWidget* parent = nd_widget(handle);
    return parent ? (int)parent->children.size() : 0;
}

void ndres_set_callback(ND_WIDGET handle, ND_CALLBACK callback) {
    if (NdWidget* w = nd_widget(handle)) w->callback = callback;
}

ND_CALLBACK ndres_get_callback(ND_WIDGET handle) {
    NdWidget* w = nd_widget(handle);
    return w ? w->callback : nullptr;
}
