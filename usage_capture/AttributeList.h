#pragma once
// An ordered list of attributes that owns them; equal names are allowed.
// Made by its owner (a waypoint or an attribute) on first use.

#include <vector>

#include "Export.h"

namespace Vorlog {

class Attribute;
class String;

class VORLOG_EXPORT AttributeList
{
public:
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;

    // Takes the attribute over; its index (the new count minus 1).
    unsigned int add(Attribute* pAttribute);
    // Null when the index is not below the count.
    Attribute* at(unsigned int nIndex) const;
    unsigned int count() const { return static_cast<unsigned int>(m_vAttributes.size()); }
    bool isEmpty() const { return m_vAttributes.empty(); }
    // The first attribute of exactly that name, or null.
    Attribute* find(const String& name) const;
    // Takes the first occurrence out, keeping the order of the rest; the
    // caller owns it afterwards. Null (and nothing changed) when absent.
    Attribute* remove(Attribute* pAttribute);
    Attribute* removeAt(unsigned int nIndex);
    // Destroys every attribute.
    void clear();
    AttributeList* clone() const;

private:
    friend class Attribute;
    friend class Waypoint;
    AttributeList() = default;
    ~AttributeList();

    std::vector<Attribute*> m_vAttributes;
};

}  // namespace Vorlog
