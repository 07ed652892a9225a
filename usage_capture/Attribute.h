#pragma once
// A named, typed value of a waypoint, with its own list of subattributes.
// Made by create, by the adding operations of waypoints and attributes or by
// clone; freed by destroy or by the list that owns it.

#include "Export.h"
#include "String.h"
#include "Variant.h"

namespace Vorlog {

class AttributeList;

class VORLOG_EXPORT Attribute
{
public:
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;

    // A free attribute owned by the caller.
    static Attribute* create(const String& name, const Variant& value);
    // Frees the attribute and its subattributes. (C++ gives a call through a
    // null pointer no meaning, so callers check for null first.)
    void destroy();

    const String& name() const { return m_Name; }
    void setName(const String& name) { m_Name = name; }
    const Variant& value() const { return m_Value; }
    void setValue(const Variant& value) { m_Value = value; }

    // Null before the first subattribute.
    AttributeList* subattributes() const { return m_pSubattributes; }
    bool hasSubattributes() const;
    Attribute* addSubattribute(const String& name, const Variant& value);
    // A deep copy with every subattribute; the caller owns it.
    Attribute* clone() const;

private:
    Attribute(const String& name, const Variant& value) : m_Name(name), m_Value(value) {}
    ~Attribute();

    String m_Name;
    Variant m_Value;
    AttributeList* m_pSubattributes = nullptr;
};

}  // namespace Vorlog
