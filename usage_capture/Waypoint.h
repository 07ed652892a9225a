#pragma once
// One usage event reported to the screen recorder: a category, the moment it
// happened, how long it lasted and a tree of named, typed attributes. Made by
// Facade::createWaypoint (and the waypoint factories) or by clone; freed by
// destroy.

#include <cstdint>

#include "Export.h"
#include "String.h"

namespace Vorlog {

class Attribute;
class AttributeList;
class Facade;
class Variant;

class VORLOG_EXPORT Waypoint
{
public:
    Waypoint(const Waypoint&) = delete;
    Waypoint& operator=(const Waypoint&) = delete;

    const String& category() const { return m_Category; }
    void setCategory(const String& category) { m_Category = category; }
    std::uint64_t time() const { return m_nTime; }
    void setTime(std::uint64_t nTime) { m_nTime = nTime; }
    // Milliseconds; 0 means none.
    std::uint32_t duration() const { return m_nDuration; }
    void setDuration(std::uint32_t nDuration) { m_nDuration = nDuration; }

    // Null before the first attribute.
    AttributeList* attributes() const { return m_pAttributes; }
    bool hasAttributes() const;
    Attribute* addAttribute(const String& name, const Variant& value);
    // Takes a caller-made, non-null attribute over.
    void addAttribute(Attribute* pAttribute);
    // Adds name = value under the first top-level attribute named parent,
    // made (with no value) when there is none.
    Attribute* addSubattribute(const String& parent, const String& name, const Variant& value);
    // A deep copy; the caller owns it.
    Waypoint* clone() const;
    // Frees the waypoint and its whole attribute tree.
    void destroy();

private:
    friend class Facade;
    explicit Waypoint(const String& category, std::uint64_t nTime) : m_Category(category), m_nTime(nTime) {}
    ~Waypoint();
    AttributeList& ownList();

    String m_Category;
    std::uint64_t m_nTime = 0;
    std::uint32_t m_nDuration = 0;
    AttributeList* m_pAttributes = nullptr;
};

}  // namespace Vorlog
