// The XML tree as text: attribute order and escaping, comments and CDATA in
// character data (with each repair warned about once per process), names,
// and the sharing rules of children and clones.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "quill/Debug.h"
#include "quill/markup/xml_utils.h"

namespace {

using quill::xml::CharData;
using quill::xml::Comment;
using quill::xml::Element;
using quill::xml::Name;

std::vector<std::string> g_warnings;

void keep_warning(const std::string& message, const char* function, const char*, int)
{
    g_warnings.push_back(std::string(function) + ": " + message);
}

std::string Text(const quill::xml::Content& node)
{
    std::ostringstream out;
    out << node;
    return out.str();
}

size_t Count(const std::vector<std::string>& v, const std::string& s)
{
    size_t n = 0;
    // The comparison adds 1 for an exact match and 0 otherwise.
    for (const std::string& x : v) n += x == s;
    return n;
}

TEST(XmlTree, WritesTheGoldenTexts)
{
    g_warnings.clear();
    // Installed before any text is made, because the repairs warn when a node is written, not when
    // it is built. The previous handler is put back once the texts are compared.
    const quill::debug::WarningHandler before = quill::debug::set_warning_handler(&keep_warning);

    Element sorted("e");
    sorted.set_attribute("y", "1").set_attribute("x", "2").set_attribute("height", "3");
    Element repeated("e");
    repeated.set_attribute("a", "first").set_attribute("a", "last");
    Element quoted("e");
    quoted.set_attribute("v", "say \"hi\" & 'bye' <now>");
    Element prefixes("e");
    prefixes.set_attribute("y", "").set_attribute("xlink:href", "").set_attribute("x", "");
    Element zero("e");
    // The explicit length keeps the zero byte; a plain literal would end at it.
    zero.set_attribute("v", std::string("a\0b", 3));
    Element with_comment("g");
    with_comment.add_comment("note");
    Element style("style");
    style.set_attribute("type", "text/css").add_char_data("<![CDATA[\n * { stroke: black }\n]]>\n");
    Element nested("svg");
    // add_comment returns a reference to the temporary g, which lives until the end of the
    // statement; add_child has stored a clone by then.
    nested.add_child(Element("defs")).add_child(Element("g").add_comment(""));

    struct Case
    {
        const char* what;
        std::string text;
        std::string expected;
    };
    // The nodes are written while this table is built, so the warnings are in before the loop
    // runs. In the row of three hyphens, the first two are each followed by another and gain a
    // space, giving "- - -". In the last row the zero byte inside the comment stays and the one
    // after it is dropped, so 9 bytes become 8.
    const std::vector<Case> cases = {
        {"attributes in name order", Text(sorted), "<e height=\"3\" x=\"2\" y=\"1\"/>\n"},
        {"a repeated attribute keeps the last value", Text(repeated), "<e a=\"last\"/>\n"},
        {"attribute entities", Text(quoted), "<e v=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;now&gt;\"/>\n"},
        {"a prefix sorts first", Text(prefixes), "<e x=\"\" xlink:href=\"\" y=\"\"/>\n"},
        {"a zero byte in a value is dropped", Text(zero), "<e v=\"ab\"/>\n"},
        {"a comment child before the closing tag", Text(with_comment), "<g>\n<!--note--></g>\n"},
        {"CDATA passes through", Text(style),
         "<style type=\"text/css\">\n<![CDATA[\n * { stroke: black }\n]]>\n</style>\n"},
        {"nesting", Text(nested), "<svg>\n<defs/>\n<g>\n<!----></g>\n</svg>\n"},
        {"text entities", Text(CharData("a<b & c")), "a&lt;b &amp; c"},
        {"empty text", Text(CharData("")), ""},
        {"a comment in text", Text(CharData("x<!--y-->z")), "x<!--y-->z"},
        {"hyphens in a comment", Text(CharData("x<!--a--b-->")), "x<!--a- -b-->"},
        {"three hyphens", Text(Comment("---")), "<!--- - --->"},
        {"a trailing hyphen stays", Text(Comment("a-")), "<!--a--->"},
        {"CDATA in text", Text(CharData("<![CDATA[a<b]]>")), "<![CDATA[a<b]]>"},
        {"the first closing marker ends the section", Text(CharData("<![CDATA[a]]>b]]>")), "<![CDATA[a]]>b]]&gt;"},
        {"an unterminated comment", Text(CharData("<!-- open")), "&lt;!-- open"},
        {"an unterminated comment again", Text(CharData("a<!--b<c")), "a&lt;!--b&lt;c"},
        {"an unterminated CDATA", Text(CharData("<![CDATA[x<")), "&lt;![CDATA[x&lt;"},
        {"a zero byte inside a comment is kept", Text(CharData(std::string("<!--\0-->\0", 9))),
         std::string("<!--\0-->", 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.what;
    }

    quill::debug::set_warning_handler(before);
    // Two rows hold neighbouring hyphens and two an unterminated comment, yet each kind warns
    // once. The counts need all three warnings to be unspent, so nothing earlier in the process
    // may trigger them.
    EXPECT_EQ(Count(g_warnings, "quill::xml::escape_comment_body: End of comment found in comment body. Inserting "
                                "spaces: \"--\" mapped to \"- -\""),
              1u);
    EXPECT_EQ(Count(g_warnings, "quill::xml::escape_allow_comments: Unterminated comment found. Escaping it"), 1u);
    EXPECT_EQ(Count(g_warnings, "quill::xml::escape_allow_comments: Unterminated cdata found. Escaping it"), 1u);
    // Rules out further messages, such as one for a comment or CDATA section that is well formed.
    EXPECT_EQ(g_warnings.size(), 3u);
}

TEST(XmlTree, NamesAreCheckedWhereAnAttributeIsSet)
{
    // The last entry is a two-byte UTF-8 letter: bytes outside ASCII are refused.
    for (const char* bad : {"", "1a", "-a", ".a", "a b", "x=y", "\xc3\xa9"}) {
        EXPECT_FALSE(Name::is_valid(bad)) << bad;
    }
    for (const char* good : {"a1", "a-b", "xmlns:xlink", "_a", "viewBox", "a.b"}) {
        EXPECT_TRUE(Name::is_valid(good)) << good;
    }
    Element e("path");
    try {
        e.set_attribute("a b", "1");
        FAIL() << "an invalid name was set";
    } catch (const quill::debug::assertion_error& error) {
        EXPECT_EQ(error.function(), "quill::xml::Element::set_attribute");
        EXPECT_EQ(error.condition(), "Name::is_valid(name)");
    }
    // The check runs before the attribute is stored, so a refused name leaves the element
    // unchanged.
    EXPECT_TRUE(e.tag.attributes.empty());
    // Tag names are not checked.
    EXPECT_EQ(Text(Element("1 odd")), "<1 odd/>\n");
}

TEST(XmlTree, ChildrenAreClonesAndClonesShareChildren)
{
    Element child("c");
    Element parent("p");
    parent.add_child(child);
    // Changes both the attributes and the child list after the add; neither may reach the parent,
    // which holds its own clone.
    child.set_attribute("late", "1").add_comment("late");
    EXPECT_EQ(Text(parent), "<p>\n<c/>\n</p>\n");

    const auto clone = parent.clone();
    const auto& copy = dynamic_cast<const Element&>(*clone);
    ASSERT_EQ(copy.children.size(), 1u);
    // Compares pointers, not text: clone and original hold the same child object, so a change made
    // through one would show in the other.
    EXPECT_EQ(copy.children[0], parent.children[0]);
    // Plain copying shares in the same way, as it copies the vector of shared pointers. The
    // vectors themselves are separate, so a child added later to one does not appear in the other.
    const Element assigned = parent;
    EXPECT_EQ(assigned.children[0], parent.children[0]);
}

}  // namespace
