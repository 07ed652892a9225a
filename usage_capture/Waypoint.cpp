#include "Waypoint.h"

#include "Attribute.h"
#include "AttributeList.h"

namespace Vorlog {

Waypoint::~Waypoint()
{
    delete m_pAttributes;
}

AttributeList& Waypoint::ownList()
{
    if (m_pAttributes == nullptr) {
        m_pAttributes = new AttributeList;
    }
    return *m_pAttributes;
}

bool Waypoint::hasAttributes() const
{
    return m_pAttributes != nullptr && !m_pAttributes->isEmpty();
}

Attribute* Waypoint::addAttribute(const String& name, const Variant& value)
{
    Attribute* pAttribute = Attribute::create(name, value);
    ownList().add(pAttribute);
    return pAttribute;
}

void Waypoint::addAttribute(Attribute* pAttribute)
{
    ownList().add(pAttribute);
}

Attribute* Waypoint::addSubattribute(const String& parent, const String& name, const Variant& value)
{
    Attribute* pParent = ownList().find(parent);
    if (pParent == nullptr) {
        pParent = addAttribute(parent, Variant());
    }
    return pParent->addSubattribute(name, value);
}

Waypoint* Waypoint::clone() const
{
    auto* pCopy = new Waypoint(m_Category, m_nTime);
    pCopy->m_nDuration = m_nDuration;
    if (m_pAttributes != nullptr) {
        pCopy->m_pAttributes = m_pAttributes->clone();
    }
    return pCopy;
}

void Waypoint::destroy()
{
    delete this;
}

}  // namespace Vorlog
