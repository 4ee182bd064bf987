// ndxml.h - a small read-only view of an XML document: read a file or a
// memory block, walk its nodes from the root element in document order,
// and read an element's name, attributes and first child's text.
//
// The parser is set up for untrusted input: no network access, no entity
// substitution and no external DTD or entity is loaded (a reference to one
// stays a reference node and reads as no text); white-space text between
// elements is kept as text nodes, so walkers see exactly what the file
// holds and skip what they do not want. Texts are UTF-8 with the
// predefined and character references ("&amp;", "&#233;") resolved.
//
// Node handles belong to their document and die with ndxml_free. GUI
// thread only (the library's error state is shared).
#pragma once

#include <cstddef>

struct NdXmlDocRef; // never defined: handles only
using ND_XMLDOC = NdXmlDocRef*;
struct NdXmlNodeRef;
using ND_XMLNODE = NdXmlNodeRef*;

// The kinds of node a walk meets.
enum { NDXML_OTHER = 0, NDXML_ELEMENT = 1, NDXML_TEXT = 2 };

// ndxml_read_file / ndxml_read_memory: the document, or null when it
// cannot be read or is not well-formed. The library's version is checked
// against the headers the toolkit was built with on the first call.
ND_XMLDOC ndxml_read_file(const char* path);
ND_XMLDOC ndxml_read_memory(const void* data, long size);
// ndxml_free: frees the document and every node handle of it; null ignored.
void ndxml_free(ND_XMLDOC doc);

// ndxml_root: the root element, or null.
ND_XMLNODE ndxml_root(ND_XMLDOC doc);
// ndxml_first_child / ndxml_next: the first child and the next sibling of
// a node, of any kind; null when there is none (or node is null).
ND_XMLNODE ndxml_first_child(ND_XMLNODE node);
ND_XMLNODE ndxml_next(ND_XMLNODE node);
// ndxml_kind: NDXML_ELEMENT, NDXML_TEXT (text or CDATA) or NDXML_OTHER
// (comments, references, processing instructions; also null).
int ndxml_kind(ND_XMLNODE node);
// ndxml_name: the element's name; "" for any other node.
const char* ndxml_name(ND_XMLNODE node);
// ndxml_has_attrs: 1 when the element carries at least one attribute.
int ndxml_has_attrs(ND_XMLNODE node);
// ndxml_attr: the value of attribute name (matched exactly) into out (size
// bytes, cut on a character boundary, always terminated). 1 when the
// element has it, else 0 with out empty.
int ndxml_attr(ND_XMLNODE node, const char* name, char* out, size_t size);
// ndxml_first_text: the text of the node's first child when that child is
// a text node, copied like ndxml_attr; 1 then, else 0 with out empty (no
// child, or a first child of another kind).
int ndxml_first_text(ND_XMLNODE node, char* out, size_t size);
