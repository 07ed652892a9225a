#include "triform/CapabilitiesReader.h"

#include "triform/PrintService.h"
#include "triform/TicketProvider.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace triform {

namespace {

bool Contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The name without its namespace prefix.
std::string_view LocalName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The leading integer of `text` as the C runtime reads it: blanks, a sign,
// digits up to the first other character; saturated at the int range.
long long LeadingInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - '0'), (long long)INT_MAX + 1);
    }
    value = negative ? -value : value;
    return std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value));
}

// The checks below catch what makes a document not well-formed XML where
// the tree reader lets it pass, so that such a document stops the reading
// where its fault is, as any error does.

// One character of UTF-8 text at `i`, advancing `i`; -1 when the bytes are
// not UTF-8.
long NextCodePoint(std::string_view text, size_t& i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int more = 0;
    long code = 0;
    long least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, code = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    for (; more > 0; --more, ++i) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return -1;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return code < least ? -1 : code;
}

// A character XML allows in a document.
bool IsXmlChar(long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool AllXmlChars(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        if (!IsXmlChar(NextCodePoint(text, i))) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(long c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// `raw` text or attribute value with its references replaced: XML's five
// named ones and character references. False for any other "&", a "<" in an
// attribute value, "]]>" in text, or a character XML does not allow.
bool DecodeReferences(std::string_view raw, bool attribute, std::string& out)
{
    out.clear();
    if (!AllXmlChars(raw) || (attribute && Contains(raw, "<")) || (!attribute && Contains(raw, "]]>"))) {
        return false;
    }
    static const std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        const size_t end = raw.find(';', i);
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        i = end + 1;
        if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            long code = 0;
            for (char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9') {
                    v = d - '0';
                } else if (hex && d >= 'a' && d <= 'f') {
                    v = d - 'a' + 10;
                } else if (hex && d >= 'A' && d <= 'F') {
                    v = d - 'A' + 10;
                }
                if (v < 0) {
                    return false;
                }
                code = std::min<long>(code * (hex ? 16 : 10) + v, 0x110000);
            }
            if (digits.empty() || !IsXmlChar(code)) {
                return false;
            }
            AppendUtf8(code, out);
            continue;
        }
        const auto known = std::find_if(std::begin(named), std::end(named),
                                        [name](const std::pair<std::string_view, char>& n) { return n.first == name; });
        if (known == std::end(named)) {
            return false;
        }
        out += known->second;
    }
    return true;
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A name without a colon.
bool IsNcName(std::string_view name)
{
    if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0])) || !AllXmlChars(name)) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

// A name with an optional prefix.
bool IsQName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? IsNcName(name)
                                           : IsNcName(name.substr(0, colon)) && IsNcName(name.substr(colon + 1));
}

// The XML declaration: a version 1.x, then an optional encoding the reader
// knows, then an optional standalone yes or no, nothing else.
bool GoodDeclaration(const pugi::xml_node& declaration)
{
    pugi::xml_attribute attribute = declaration.first_attribute();
    auto isVersion = [](std::string_view v) {
        return v.size() > 2 && v.substr(0, 2) == "1." &&
               std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!attribute || std::string_view(attribute.name()) != "version" || !isVersion(attribute.value())) {
        return false;
    }
    attribute = attribute.next_attribute();
    if (attribute && std::string_view(attribute.name()) == "encoding") {
        // The encodings the reader decodes; a document in another one cannot
        // be read.
        static const char* const known[] = {"UTF-8",    "UTF8",     "UTF-16",     "UTF-16LE", "UTF-16BE", "UTF-32",
                                            "UTF-32LE", "UTF-32BE", "ISO-8859-1", "LATIN1",   "US-ASCII"};
        std::string v = attribute.value();
        // ASCII upper case, whatever the locale (Turkish keeps an i as it is).
        std::transform(v.begin(), v.end(), v.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
        if (std::none_of(std::begin(known), std::end(known), [&v](const char* k) { return v == k; })) {
            return false;
        }
        attribute = attribute.next_attribute();
    }
    if (attribute && std::string_view(attribute.name()) == "standalone") {
        const std::string_view v = attribute.value();
        if (v != "yes" && v != "no") {
            return false;
        }
        attribute = attribute.next_attribute();
    }
    return !attribute;
}

// An element's attributes, checked and with their references replaced: a
// good name each, no name twice. False when one of them is at fault.
bool ReadAttributes(const pugi::xml_node& element, std::vector<std::pair<std::string_view, std::string>>& out)
{
    out.clear();
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (!IsQName(name)) {
            return false;
        }
        for (const auto& earlier : out) {
            if (earlier.first == name) {
                return false;
            }
        }
        std::string value;
        if (!DecodeReferences(attribute.value(), true, value)) {
            return false;
        }
        out.emplace_back(name, std::move(value));
    }
    return true;
}

// The node-by-node reading: state 0 outside the values of interest, 1 to 3
// waiting for the output area's width, depth and height, 4 inside the
// material feature, 5 on the attributes of one of its options.
class CapabilitiesHandler
{
public:
    explicit CapabilitiesHandler(Capabilities& result) : m_result(result) {}

    // False: the element names a namespace prefix that is not declared, a
    // reader error that ends the reading before it.
    bool StartElement(const pugi::xml_node& element,
                      const std::vector<std::pair<std::string_view, std::string>>& attributes)
    {
        if (!EnterPrefixScope(element)) {
            return false;
        }
        EndText();
        const bool option = m_state == 4 && Contains(LocalName(element.name()), "Option");
        if (option) {
            m_state = 5;
        }
        for (const auto& [name, value] : attributes) {
            if (name == "xmlns" || name.substr(0, 6) == "xmlns:") {
                continue;
            }
            Attribute(LocalName(name), value);
        }
        if (option) {
            m_state = 4;
        }
        return true;
    }

    void EndElement(const pugi::xml_node& element)
    {
        LeavePrefixScope();
        EndText();
        if (m_state == 4 && Contains(LocalName(element.name()), "Feature")) {
            m_state = 0;
        }
    }

    void Characters(const std::string& text) { m_text += text; }
    // A node that is no element or text (CDATA, a comment, an instruction):
    // it ends the text before it; a CDATA section's text is not read.
    void OtherNode() { EndText(); }
    void EndDocument() { EndText(); }

    // Once reading has stopped, wherever it stopped.
    void Finish()
    {
        for (const std::string& material : m_materials) {
            if (material.find("PLA") != std::string::npos) {
                m_result.pla = true;
            } else if (material.find("ABS") != std::string::npos) {
                m_result.abs = true;
            }
        }
    }

private:
    // Every prefix of the element's and its attributes' names is declared
    // on it or an open element ("xml" always is). The prefixes the element
    // declares are in scope until it ends.
    bool EnterPrefixScope(const pugi::xml_node& element)
    {
        std::vector<std::string> declared;
        for (const pugi::xml_attribute& attribute : element.attributes()) {
            const std::string_view name = attribute.name();
            if (name.substr(0, 6) == "xmlns:") {
                declared.emplace_back(name.substr(6));
            }
        }
        auto inScope = [&](std::string_view name) {
            const size_t colon = name.find(':');
            if (colon == std::string_view::npos) {
                return true;
            }
            const std::string prefix(name.substr(0, colon));
            return prefix == "xml" || prefix == "xmlns" || m_prefixes.count(prefix) > 0 ||
                   std::find(declared.begin(), declared.end(), prefix) != declared.end();
        };
        if (!inScope(element.name())) {
            return false;
        }
        for (const pugi::xml_attribute& attribute : element.attributes()) {
            if (!inScope(attribute.name())) {
                return false;
            }
        }
        for (const std::string& prefix : declared) {
            ++m_prefixes[prefix];
        }
        m_scopes.push_back(std::move(declared));
        return true;
    }

    void LeavePrefixScope()
    {
        if (m_scopes.empty()) {
            return;
        }
        for (const std::string& prefix : m_scopes.back()) {
            if (--m_prefixes[prefix] == 0) {
                m_prefixes.erase(prefix);
            }
        }
        m_scopes.pop_back();
    }

    void Attribute(std::string_view localname, std::string_view value)
    {
        const bool isName = localname == "name";
        if (!m_result.printer3D && isName && Contains(value, "Job3D")) {
            m_result.printer3D = true;
        }
        if (m_state == 5 && isName) {
            const size_t colon = value.find(':');
            m_materials.emplace_back(colon == std::string_view::npos ? value : value.substr(colon + 1));
        }
        if (m_state == 0) {
            if (Contains(value, "Job3DOutputAreaWidth")) {
                m_state = 1;
            } else if (Contains(value, "Job3DOutputAreaDepth")) {
                m_state = 2;
            } else if (Contains(value, "Job3DOutputAreaHeight")) {
                m_state = 3;
            } else if (Contains(value, "Job3DMaterial")) {
                m_state = 4;
            }
        }
    }

    // A text node ends where the next node starts; one of blanks only is
    // whitespace, not text.
    void EndText()
    {
        std::string text;
        text.swap(m_text);
        bool blank = true;
        for (char c : text) {
            blank = blank && IsSpace(c);
        }
        if (blank || m_state < 1 || m_state > 3) {
            return;
        }
        // Micrometres to whole millimetres; a negative size is no size.
        const int millimetres = int(std::max<long long>(0, LeadingInteger(text) / 1000));
        (m_state == 1 ? m_result.width : m_state == 2 ? m_result.depth : m_result.height) = millimetres;
        m_state = 0;
    }

    Capabilities& m_result;
    int m_state = 0;
    std::string m_text;
    std::vector<std::string> m_materials;
    // The prefixes declared by the open elements, innermost last, and how
    // many open elements declare each.
    std::vector<std::vector<std::string>> m_scopes;
    std::map<std::string, int> m_prefixes;
};

// The node after `node` in document order, ending (through `end`) the
// elements left on the way; null after the last node.
template <typename EndFn>
pugi::xml_node NextNode(pugi::xml_node node, EndFn&& end)
{
    if (node.first_child()) {
        return node.first_child();
    }
    while (node) {
        if (node.next_sibling()) {
            return node.next_sibling();
        }
        node = node.parent();
        if (node.type() != pugi::node_element) {
            return pugi::xml_node();
        }
        end(node);
    }
    return pugi::xml_node();
}

// Hands the document's nodes to the handler in document order, without
// recursion (a deep document needs no deep stack), up to `last`, or to the
// end when `last` is null. `last` itself is read when `readLast` is set;
// the elements still open there are not ended, nor the text before it. The
// walk also stops at a reader error: a document type, an undeclared prefix,
// a node that is not well-formed XML.
void Walk(const pugi::xml_document& document, const pugi::xml_node& last, bool readLast, CapabilitiesHandler& handler)
{
    std::vector<std::pair<std::string_view, std::string>> attributes;
    std::string text;
    bool rootSeen = false;
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node == last && !readLast) {
            return;
        }
        const bool topLevel = node.parent() == document;
        switch (node.type()) {
        case pugi::node_doctype:
            return;
        case pugi::node_declaration:
            if (node != document.first_child() || !GoodDeclaration(node)) {
                return;
            }
            break;
        case pugi::node_element:
            if ((topLevel && rootSeen) || !IsQName(node.name()) || !ReadAttributes(node, attributes) ||
                !handler.StartElement(node, attributes)) {
                return;
            }
            rootSeen = rootSeen || topLevel;
            if (!node.first_child() && node != last) {
                handler.EndElement(node);
            }
            break;
        case pugi::node_pcdata:
            if (!DecodeReferences(node.value(), false, text)) {
                return;
            }
            if (topLevel && !std::all_of(text.begin(), text.end(), IsSpace)) {
                return;
            }
            handler.Characters(text);
            break;
        case pugi::node_comment: {
            const std::string_view comment = node.value();
            if (!AllXmlChars(comment) || Contains(comment, "--") || (!comment.empty() && comment.back() == '-')) {
                return;
            }
            handler.OtherNode();
            break;
        }
        case pugi::node_cdata:
            if (topLevel || !AllXmlChars(node.value())) {
                return;
            }
            handler.OtherNode();
            break;
        default:
            if (!IsNcName(node.name()) || !AllXmlChars(node.value())) {
                return;
            }
            handler.OtherNode();
            break;
        }
        if (node == last) {
            return;
        }
        node = NextNode(node, [&](const pugi::xml_node& element) { handler.EndElement(element); });
    }
    handler.EndDocument();
}

// The last node of the document in document order.
pugi::xml_node LastNode(const pugi::xml_document& document)
{
    pugi::xml_node node = document.last_child();
    while (node && node.last_child()) {
        node = node.last_child();
    }
    return node;
}

// `text` (ASCII) in the document's encoding, so that it can be appended.
std::string Encoded(std::string_view text, pugi::xml_encoding encoding)
{
    std::string out;
    for (char c : text) {
        switch (encoding) {
        case pugi::encoding_utf16_le:
            out += {c, '\0'};
            break;
        case pugi::encoding_utf16_be:
            out += {'\0', c};
            break;
        case pugi::encoding_utf32_le:
            out += {c, '\0', '\0', '\0'};
            break;
        case pugi::encoding_utf32_be:
            out += {'\0', '\0', '\0', c};
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

const char kEndOfInput[] = "triform end of input";

}  // namespace

Capabilities ReadCapabilities(const std::string& document)
{
    Capabilities result;
    CapabilitiesHandler handler(result);
    // Comments, instructions and CDATA are kept as nodes (they end a text),
    // and so is whitespace between elements; the declaration, a document
    // type and text outside the root element (parse_fragment) are kept so
    // that they can be checked and refused. References are replaced by the
    // walk, which refuses all but XML's own, so nothing is expanded from a
    // document type and nothing is fetched.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_declaration |
                             pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments | pugi::parse_ws_pcdata |
                             pugi::parse_fragment;
    pugi::xml_document tree;
    const pugi::xml_parse_result parsed =
        tree.load_buffer(document.data(), document.size(), options, pugi::encoding_auto);
    if (parsed.status == pugi::status_ok) {
        Walk(tree, pugi::xml_node(), false, handler);
        handler.Finish();
        return result;
    }
    // After an error the tree holds what was read before it, but not which
    // of the elements on its last branch had ended. A document that stops
    // short (a cut download) is read again with a marker comment after its
    // end: the marker lands inside the elements still open, and the reading
    // stops there.
    pugi::xml_document marked;
    // A cut inside a character's code unit leaves a part of it, and a cut
    // inside a tag leaves a tag that was never read: the marker goes where
    // that unit or that tag began.
    const std::string open = Encoded("<", parsed.encoding);
    const std::string close = Encoded(">", parsed.encoding);
    const size_t unit = open.size();
    size_t end = document.size() - document.size() % unit;
    for (size_t at = end; at >= unit; at -= unit) {
        if (document.compare(at - unit, unit, close) == 0) {
            break;
        }
        if (document.compare(at - unit, unit, open) == 0) {
            end = at - unit;
            break;
        }
    }
    const std::string extended =
        document.substr(0, end) + Encoded(std::string("<!--") + kEndOfInput + "-->", parsed.encoding);
    marked.load_buffer(extended.data(), extended.size(), options, parsed.encoding);
    const pugi::xml_node marker = LastNode(marked);
    if (marker.type() == pugi::node_comment && std::string_view(marker.value()) == kEndOfInput) {
        Walk(marked, marker, false, handler);
        handler.Finish();
        return result;
    }
    // An error inside the document: the reading stops at the last node, and
    // the elements on its branch are taken as still open. A node whose markup
    // the error cut short (a start tag, a comment, CDATA, an instruction) is
    // not read.
    const pugi::xml_node last = LastNode(tree);
    bool unfinished = false;
    switch (parsed.status) {
    case pugi::status_bad_start_element:
    case pugi::status_bad_attribute:
        unfinished = last.type() == pugi::node_element && !last.first_child();
        break;
    case pugi::status_bad_comment:
        unfinished = last.type() == pugi::node_comment;
        break;
    case pugi::status_bad_cdata:
        unfinished = last.type() == pugi::node_cdata;
        break;
    case pugi::status_bad_pi:
        unfinished = last.type() == pugi::node_pi;
        break;
    default:
        break;
    }
    Walk(tree, last, !unfinished, handler);
    handler.Finish();
    return result;
}

bool ReadPrinterCapabilities(PrintService& service, const std::string& printer, Capabilities& result)
{
    result = Capabilities();
    std::string document;
    {
        std::unique_ptr<TicketProvider> provider = service.OpenTicketProvider(printer);
        if (!provider || !provider->GetPrintCapabilities(document)) {
            return false;
        }
    }
    Capabilities read = ReadCapabilities(document);
    if (!read.printer3D) {
        return false;
    }
    result = read;
    return true;
}

}  // namespace triform
