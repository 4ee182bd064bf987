// The read-only XML view: nodes in document order with the white space
// between elements kept, attributes and first texts cut on a character
// boundary, references left unexpanded, damaged documents refused.

#include "platform/toolkit/ndxml.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The length is passed along, so the parser need not rely on a terminating null.
ND_XMLDOC doc_of(const std::string& text) {
    return ndxml_read_memory(text.data(), (long)text.size());
}

TEST(XmlView, WalksEveryNodeAndReadsAttributesAndTexts) {
    const std::string text = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE r [<!ENTITY local \"expanded\">]>\n"
                             "<r a=\"x &amp; y\">\n  <p n=\"caf\xc3\xa9\">t&#233;</p><!-- c -->"
                             "<q><![CDATA[<raw>]]></q><e/><f>&local;</f></r>";
    ND_XMLDOC doc = doc_of(text);
    ASSERT_NE(doc, nullptr);
    ND_XMLNODE root = ndxml_root(doc);
    EXPECT_STREQ(ndxml_name(root), "r");
    char out[16];
    EXPECT_EQ(ndxml_attr(root, "a", out, sizeof out), 1);
    EXPECT_STREQ(out, "x & y");
    // A missing attribute also empties the buffer; otherwise the "x & y" of the call before would
    // still be there.
    EXPECT_EQ(ndxml_attr(root, "A", out, sizeof out), 0); // names are exact
    EXPECT_STREQ(out, "");
    std::vector<int> kinds;
    std::vector<std::string> names;
    // The line break and blanks before the p element form the first node, a text with an empty
    // name. Nothing separates the later nodes, so there are six in all, the comment being
    // NDXML_OTHER.
    for (ND_XMLNODE n = ndxml_first_child(root); n; n = ndxml_next(n)) {
        kinds.push_back(ndxml_kind(n));
        names.push_back(ndxml_name(n));
    }
    EXPECT_EQ(kinds, (std::vector<int>{NDXML_TEXT, NDXML_ELEMENT, NDXML_OTHER, NDXML_ELEMENT,
                                       NDXML_ELEMENT, NDXML_ELEMENT}));
    EXPECT_EQ(names, (std::vector<std::string>{"", "p", "", "q", "e", "f"}));
    ND_XMLNODE p = ndxml_next(ndxml_first_child(root));
    // "café" cut to 4 bytes keeps "caf", never half of the "é"
    char small[5];
    EXPECT_EQ(ndxml_attr(p, "n", small, sizeof small), 1);
    EXPECT_STREQ(small, "caf");
    // A character reference is resolved, unlike an entity: &#233; becomes the two UTF-8 bytes c3
    // a9.
    EXPECT_EQ(ndxml_first_text(p, out, sizeof out), 1);
    EXPECT_STREQ(out, "t\xc3\xa9");
    // Two steps, because the comment lies between p and q.
    ND_XMLNODE q = ndxml_next(ndxml_next(p));
    // Markup inside CDATA is plain text, so it is returned with its angle brackets.
    EXPECT_EQ(ndxml_first_text(q, out, sizeof out), 1);
    EXPECT_STREQ(out, "<raw>");
    ND_XMLNODE e = ndxml_next(q), f = ndxml_next(e);
    EXPECT_EQ(ndxml_has_attrs(e), 0);
    EXPECT_EQ(ndxml_first_text(e, out, sizeof out), 0);
    // an entity stays a reference: no text
    EXPECT_EQ(ndxml_first_text(f, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    ndxml_free(doc);
}

TEST(XmlView, DamagedDocumentsAndExternalEntitiesAreRefusedOrLeftAlone) {
    // In turn: nothing at all, an element left open, a wrong end tag, text without a root element,
    // and an attribute value without quotes.
    for (const char* bad : {"", "<a>", "<a></b>", "text", "<a x=1/>"})
        EXPECT_EQ(doc_of(bad), nullptr) << bad;
    EXPECT_EQ(ndxml_read_file("/nonexistent/file.xml"), nullptr);
    TempDir dir;
    write_file(dir.file("secret"), "SECRET");
    // The entity points to a file that really exists, so a parser that loaded external entities
    // would return its text here instead of 0.
    write_file(dir.file("doc.xml"),
               "<!DOCTYPE a [<!ENTITY s SYSTEM \"" + dir.file("secret") + "\">]><a>&s;</a>");
    ND_XMLDOC doc = ndxml_read_file(dir.file("doc.xml").c_str());
    ASSERT_NE(doc, nullptr);
    char out[16];
    EXPECT_EQ(ndxml_first_text(ndxml_root(doc), out, sizeof out), 0);
    ndxml_free(doc);
    // Null is accepted throughout: freeing it does nothing, its root is null and its kind is
    // NDXML_OTHER.
    ndxml_free(nullptr);
    EXPECT_EQ(ndxml_root(nullptr), nullptr);
    EXPECT_EQ(ndxml_kind(nullptr), NDXML_OTHER);
}

} // namespace
