/*
 * Writes a tree of XML nodes to a stream and does the escaping on the way. Elements gather a tag
 * name, attributes and child nodes, and text is kept as it was given until write_to walks the
 * tree. Text must therefore be handed in unescaped: "&amp;" would come out as "&amp;amp;".
 * Attribute values are escaped throughout, character data keeps complete comments and CDATA
 * sections, and comment bodies only have their double hyphens split.
 */
#include "quill/markup/xml_utils.h"

#include <cstring>

#include "quill/Debug.h"

namespace quill {
namespace xml {

namespace {

// Each warning is reported the first time only.
bool g_warn_comment_body = true;
// One flag for each kind of warning, so that reporting one does not silence the others.
bool g_warn_open_comment = true;
bool g_warn_open_cdata = true;

// The length is checked first, so a marker cut off by the end of the text does not match.
bool starts_at(const std::string& text, size_t p, const char* marker)
{
    const size_t n = std::strlen(marker);
    return p + n <= text.size() && text.compare(p, n, marker) == 0;
}

bool is_letter_or_digit(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// Accepts ASCII letters, digits and "-.:_" only, so the bytes of non-ASCII characters are refused.
// A digit, '.' or '-' may not come first: "a1" is valid, "1a" and the empty string are not.
bool Name::is_valid(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if ((first >= '0' && first <= '9') || first == '.' || first == '-') {
        return false;
    }
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!is_letter_or_digit(c) && c != '-' && c != '.' && c != ':' && c != '_') {
            return false;
        }
    }
    return true;
}

// Byte-wise order: the common length decides, and on a tie the shorter name comes first, so "ab" <
// "abc". Equal names are not less than each other, as an ordering for sorted containers requires.
bool operator<(const Name& a, const Name& b)
{
    const size_t n = std::min(a.name.size(), b.name.size());
    const int c = std::memcmp(a.name.data(), b.name.data(), n);  // compares unsigned bytes
    return c < 0 || (c == 0 && a.name.size() < b.name.size());
}

// Setting a name again replaces its value, so an attribute is written once.
void Tag::set(const Name& name, const std::string& value)
{
    attributes[name] = value;
}

Content::~Content() = default;

Element::Element() = default;

Element::Element(std::string name)
{
    set_tag_name(std::move(name));
}

Element::~Element() = default;

Element& Element::set_tag_name(const std::string& name)
{
    tag.name = Name(name);
    return *this;
}

Element& Element::set_attribute(const std::string& name, const std::string& value)
{
    QUILL_ASSERT("quill::xml::Element::set_attribute", Name::is_valid(name));
    tag.set(Name(name), value);
    return *this;
}

Element& Element::add_char_data(const std::string& text)
{
    return add_child(CharData(text));
}

Element& Element::add_comment(const std::string& text)
{
    return add_child(Comment(text));
}

// An element without children closes itself. Otherwise a line break follows the opening tag and
// becomes part of the content: element a with the text "x" is written as "<a>", a line break, then
// "x</a>".
std::ostream& Element::write_to(std::ostream& out) const
{
    out << '<' << tag.name.name;
    for (const auto& attribute : tag.attributes) {
        out << ' ' << attribute.first.name << "=\"" << escape_text(attribute.second) << '"';
    }
    if (children.empty()) {
        out << "/>";
    } else {
        out << ">\n";
        for (const auto& child : children) {
            child->write_to(out);
        }
        out << "</" << tag.name.name << '>';
    }
    return out << '\n';
}

boost::shared_ptr<Content> Element::clone() const
{
    return boost::shared_ptr<Content>(new Element(*this));
}

std::ostream& CharData::write_to(std::ostream& out) const
{
    return out << escape_allow_comments(text);
}

boost::shared_ptr<Content> CharData::clone() const
{
    return boost::shared_ptr<Content>(new CharData(text));
}

std::ostream& Comment::write_to(std::ostream& out) const
{
    return out << "<!--" << escape_comment_body(text) << "-->";
}

boost::shared_ptr<Content> Comment::clone() const
{
    return boost::shared_ptr<Content>(new Comment(text));
}

std::ostream& operator<<(std::ostream& out, const Content& node)
{
    return node.write_to(out);
}

std::string escape_char(char c)
{
    switch (c) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    // XML cannot represent a NUL character, not even as a reference, so it is dropped.
    case '\0':
        return std::string();
    default:
        return std::string(1, c);
    }
}

std::string escape_text(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += escape_char(c);
    }
    return out;
}

// "--" may not occur inside an XML comment, so a space goes between neighbouring hyphens. The test
// looks at the input, not the output, so longer runs are split throughout: "---" becomes "- - -".
std::string escape_comment_body(const std::string& body)
{
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        out += body[i];
        if (i + 1 < body.size() && body[i] == '-' && body[i + 1] == '-') {
            out += ' ';
            if (g_warn_comment_body) {
                g_warn_comment_body = false;
                debug::warning("End of comment found in comment body. Inserting spaces: \"--\" mapped to \"- -\"",
                               "quill::xml::escape_comment_body", __FILE__, __LINE__);
            }
        }
    }
    return out;
}

// Scans once, with a state for being outside, in a comment or in a CDATA section. Outside, each
// character is escaped as it is met. Inside, nothing is written until the closing marker shows
// that the section is complete, so "a & <!--b-->" becomes "a &amp; <!--b-->".
std::string escape_allow_comments(const std::string& text)
{
    enum class State { Outside, Comment, CData };
    static const char* const kOpenComment = "<!--";
    static const char* const kOpenCData = "<![CDATA[";
    std::string out;
    out.reserve(text.size());
    State state = State::Outside;
    size_t body = 0;  // just behind the last opening marker
    size_t p = 0;
    while (p < text.size()) {
        if (state == State::Outside) {
            if (starts_at(text, p, kOpenComment)) {
                // Skipping the whole marker keeps its hyphens from counting towards the end:
                // "<!-->" is an open comment, not a closed one.
                body = p + 4;
                p = body;
                state = State::Comment;
            } else if (starts_at(text, p, kOpenCData)) {
                body = p + 9;
                p = body;
                state = State::CData;
            } else {
                out += escape_char(text[p]);
                ++p;
            }
        } else if (state == State::Comment && starts_at(text, p, "-->")) {
            out += "<!--" + escape_comment_body(text.substr(body, p - body)) + "-->";
            p += 3;
            state = State::Outside;
        } else if (state == State::CData && starts_at(text, p, "]]>")) {
            // Copied unchanged, since references are not expanded inside CDATA and escaping would
            // alter the data.
            out += "<![CDATA[" + text.substr(body, p - body) + "]]>";
            p += 3;
            state = State::Outside;
        } else {
            ++p;
        }
    }
    // The text ended inside a section, none of which has been written yet. It is escaped from its
    // opening marker on, 4 or 9 characters before body, so nothing is lost: "a<!--b" becomes
    // "a&lt;!--b".
    if (state == State::Comment) {
        if (g_warn_open_comment) {
            g_warn_open_comment = false;
            debug::warning("Unterminated comment found. Escaping it", "quill::xml::escape_allow_comments", __FILE__,
                           __LINE__);
        }
        out += escape_text(text.substr(body - 4));
    } else if (state == State::CData) {
        if (g_warn_open_cdata) {
            g_warn_open_cdata = false;
            debug::warning("Unterminated cdata found. Escaping it", "quill::xml::escape_allow_comments", __FILE__,
                           __LINE__);
        }
        out += escape_text(text.substr(body - 9));
    }
    return out;
}

}  // namespace xml
}  // namespace quill
