#pragma once
// The SAX element framework under the AMF reader: an XML document is read
// event by event and every element is handed to a tree of parse elements, one
// per open XML element. A parse element accepts its children by name (names
// lower-cased), collects its text and does its closing work at its end;
// messages go to an error and a warning list, printed with "ERROR: " and
// "WARNING: " as each element event ends. A quill::ParseError from a parse
// element ends the read.
//
// Outside input: no external DTD or entity is loaded, entity expansion is
// bounded, and a zipped file is unpacked in memory up to a bound in
// proportion to its size.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill {

using ParseMessages = std::vector<std::string>;

/// An element's attributes, names as written.
class ParseAttributes
{
public:
    void add(std::string name, std::string value) { m_entries.emplace_back(std::move(name), std::move(value)); }
    /// The value of the attribute, or null when it is absent.
    const std::string* find(const char* name) const;

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

class ParseElement
{
public:
    ParseElement() = default;
    ParseElement(const ParseElement&) = delete;
    ParseElement& operator=(const ParseElement&) = delete;
    virtual ~ParseElement();

    /// A new parse element for the child, or null to skip it and all inside it.
    virtual ParseElement* start(const std::string& name, const ParseAttributes& attributes, ParseMessages& errors,
                                ParseMessages& warnings) = 0;
    /// The element's closing work; false when the element is not
    /// standard-conforming.
    virtual bool finish(const std::string& text, ParseMessages& errors, ParseMessages& warnings) = 0;
};

/// Parses the XML document on the stream with the root; returns whether every
/// element conformed. A failure is quill::IOError.
bool parse(std::istream& in, ParseElement* root);
/// The same for the file at the path, plain or zip-compressed (an archive
/// holding an entry named like the file).
bool parse(const std::string& path, ParseElement* root);

/// The integer at the start of the attribute's text (saturated to 32 bits),
/// none when it is absent; a text that does not start with one throws
/// quill::ParseError "Expected int for <name>, got '<text>'".
std::optional<int> get_int_attribute(const ParseAttributes& attributes, const char* name);
int get_int_attribute(const ParseAttributes& attributes, const char* name, int fallback);
std::string get_string_attribute(const ParseAttributes& attributes, const char* name, const std::string& fallback);

/// The integer at the start of the text (leading blanks skipped, the rest
/// ignored, saturated to 32 bits); false when it starts with none.
bool integer_at_start(const std::string& text, int& value);

}  // namespace quill
