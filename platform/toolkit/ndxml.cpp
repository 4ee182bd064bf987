// ndxml.cpp - the read-only XML view over libxml2. A document handle is
// the library's document, a node handle its node: both are only ever
// passed back here. The resource reader (ndres.cpp) shares the library, so
// nothing here ends the library's global state (no cleanup per document).

#include "platform/toolkit/ndxml.h"

#include "platform/toolkit/ndcore.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

namespace {

xmlDoc* doc_of(ND_XMLDOC d) {
    return reinterpret_cast<xmlDoc*>(d);
}
xmlNode* node_of(ND_XMLNODE n) {
    return reinterpret_cast<xmlNode*>(n);
}
ND_XMLNODE handle(xmlNode* n) {
    return reinterpret_cast<ND_XMLNODE>(n);
}

// Network access is refused; entities are left as references and no DTD is
// loaded (neither NOENT nor DTDLOAD); blank text nodes are kept (no
// NOBLANKS). The two reporting options only keep the parser's complaints
// about a damaged file off standard error: the caller reports the failure.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

void check_version() {
    static bool checked = false;
    if (!checked) {
        LIBXML_TEST_VERSION
        checked = true;
    }
}

// copy: text into out, cut on a character boundary.
void copy(const xmlChar* text, char* out, size_t size) {
    if (!out || !size) return;
    ndcore_strlcpy(out, text ? (const char*)text : "", size);
}

} // namespace

ND_XMLDOC ndxml_read_file(const char* path) {
    if (!path) return nullptr;
    check_version();
    return reinterpret_cast<ND_XMLDOC>(xmlReadFile(path, nullptr, kOptions));
}

ND_XMLDOC ndxml_read_memory(const void* data, long size) {
    if (!data || size < 0 || size > INT_MAX) return nullptr;
    check_version();
    return reinterpret_cast<ND_XMLDOC>(
        xmlReadMemory((const char*)data, (int)size, "memory.xml", nullptr, kOptions));
}

void ndxml_free(ND_XMLDOC doc) {
    if (doc) xmlFreeDoc(doc_of(doc));
}

ND_XMLNODE ndxml_root(ND_XMLDOC doc) {
    return doc ? handle(xmlDocGetRootElement(doc_of(doc))) : nullptr;
}

ND_XMLNODE ndxml_first_child(ND_XMLNODE node) {
    return node ? handle(node_of(node)->children) : nullptr;
}

ND_XMLNODE ndxml_next(ND_XMLNODE node) {
    return node ? handle(node_of(node)->next) : nullptr;
}

int ndxml_kind(ND_XMLNODE node) {
    if (!node) return NDXML_OTHER;
    switch (node_of(node)->type) {
    case XML_ELEMENT_NODE:
        return NDXML_ELEMENT;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        return NDXML_TEXT;
    default:
        return NDXML_OTHER;
    }
}

const char* ndxml_name(ND_XMLNODE node) {
    if (ndxml_kind(node) != NDXML_ELEMENT || !node_of(node)->name) return "";
    return (const char*)node_of(node)->name;
}

int ndxml_has_attrs(ND_XMLNODE node) {
    return ndxml_kind(node) == NDXML_ELEMENT && node_of(node)->properties != nullptr;
}

int ndxml_attr(ND_XMLNODE node, const char* name, char* out, size_t size) {
    copy(nullptr, out, size);
    if (ndxml_kind(node) != NDXML_ELEMENT || !name) return 0;
    // an attribute of a namespace is not one of ours
    xmlChar* v = xmlGetNoNsProp(node_of(node), (const xmlChar*)name);
    if (!v) return 0;
    copy(v, out, size);
    xmlFree(v);
    return 1;
}

int ndxml_first_text(ND_XMLNODE node, char* out, size_t size) {
    copy(nullptr, out, size);
    ND_XMLNODE first = ndxml_first_child(node);
    if (ndxml_kind(first) != NDXML_TEXT) return 0;
    copy(node_of(first)->content, out, size);
    return 1;
}
