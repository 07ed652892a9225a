#include "Attribute.h"

#include "AttributeList.h"

namespace Vorlog {

Attribute::~Attribute()
{
    delete m_pSubattributes;
}

Attribute* Attribute::create(const String& name, const Variant& value)
{
    return new Attribute(name, value);
}

void Attribute::destroy()
{
    delete this;
}

bool Attribute::hasSubattributes() const
{
    return m_pSubattributes != nullptr && !m_pSubattributes->isEmpty();
}

Attribute* Attribute::addSubattribute(const String& name, const Variant& value)
{
    if (m_pSubattributes == nullptr) {
        m_pSubattributes = new AttributeList;
    }
    Attribute* pAttribute = create(name, value);
    m_pSubattributes->add(pAttribute);
    return pAttribute;
}

Attribute* Attribute::clone() const
{
    Attribute* pCopy = create(m_Name, m_Value);
    if (m_pSubattributes != nullptr) {
        pCopy->m_pSubattributes = m_pSubattributes->clone();
    }
    return pCopy;
}

}  // namespace Vorlog
