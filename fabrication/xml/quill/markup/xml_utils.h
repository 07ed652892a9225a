#pragma once
// quill::xml: a small XML element tree that is built and written out as text
// (there is no parser). Elements hold a tag name, attributes and child nodes;
// character data and comments are the other nodes. Attributes are written in
// byte order of their names, not in the order they were set. Text is escaped
// when written; comments and CDATA sections inside character data pass
// through (a comment body never gets two hyphens in a row).
//
// Adding a child adds a clone of it, so later changes to the caller's node do
// not show in the tree; cloning an element shares its children. A tree is
// built and written by one thread.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace quill {
namespace xml {

/// A tag or attribute name, stored as given (8-bit bytes).
struct Name
{
    Name() = default;
    Name(std::string text) : name(std::move(text)) {}

    /// Not empty, not starting with a digit, '.' or '-', and only ASCII
    /// letters, digits, '-', '.', ':' and '_'.
    static bool is_valid(const std::string& text);

    std::string name;
};

/// Byte-wise order of names (as unsigned bytes; a prefix comes first).
bool operator<(const Name& a, const Name& b);

struct Tag
{
    /// Inserts the attribute or replaces the value of one of that name.
    void set(const Name& name, const std::string& value);

    Name name;
    std::map<Name, std::string> attributes;
};

class Content
{
public:
    virtual ~Content();
    virtual std::ostream& write_to(std::ostream& out) const = 0;
    virtual boost::shared_ptr<Content> clone() const = 0;
};

class Element : public Content
{
public:
    Element();
    explicit Element(std::string name);
    ~Element() override;

    Element& set_tag_name(const std::string& name);
    /// The name must pass Name::is_valid (a broken precondition otherwise).
    Element& set_attribute(const std::string& name, const std::string& value);
    Element& add_char_data(const std::string& text);
    Element& add_comment(const std::string& text);
    /// Appends a clone of the node.
    Element& add_child(const Content& node)
    {
        children.push_back(node.clone());
        return *this;
    }

    /// "<name attributes/>" or "<name attributes>", a line feed, the
    /// children, "</name>"; always followed by a line feed.
    std::ostream& write_to(std::ostream& out) const override;
    boost::shared_ptr<Content> clone() const override;

    Tag tag;
    std::vector<boost::shared_ptr<Content>> children;
};

/// Text, written with its comments and CDATA sections kept and everything
/// else escaped; nothing around it.
class CharData : public Content
{
public:
    explicit CharData(std::string text) : text(std::move(text)) {}
    std::ostream& write_to(std::ostream& out) const override;
    boost::shared_ptr<Content> clone() const override;

    std::string text;
};

/// "<!--body-->" with no line feed.
class Comment : public Content
{
public:
    explicit Comment(std::string text) : text(std::move(text)) {}
    std::ostream& write_to(std::ostream& out) const override;
    boost::shared_ptr<Content> clone() const override;

    std::string text;
};

std::ostream& operator<<(std::ostream& out, const Content& node);

/// @name Escaping (exposed for tests)
///@{
/// " & ' < > as entities; a zero byte is dropped.
std::string escape_char(char c);
std::string escape_text(const std::string& text);
/// A space after every hyphen that another hyphen follows.
std::string escape_comment_body(const std::string& body);
/// escape_text outside "<!--...-->" and "<![CDATA[...]]>"; comment bodies
/// through escape_comment_body, CDATA bodies unchanged; an unterminated one
/// is escaped as text.
std::string escape_allow_comments(const std::string& text);
///@}

}  // namespace xml
}  // namespace quill
