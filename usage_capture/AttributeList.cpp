#include "AttributeList.h"

#include <algorithm>

#include "Attribute.h"

namespace Vorlog {

AttributeList::~AttributeList()
{
    clear();
}

unsigned int AttributeList::add(Attribute* pAttribute)
{
    m_vAttributes.push_back(pAttribute);
    return count() - 1;
}

Attribute* AttributeList::at(unsigned int nIndex) const
{
    return nIndex < m_vAttributes.size() ? m_vAttributes[nIndex] : nullptr;
}

Attribute* AttributeList::find(const String& name) const
{
    for (Attribute* pAttribute : m_vAttributes) {
        if (pAttribute->name().cmp(name)) {
            return pAttribute;
        }
    }
    return nullptr;
}

Attribute* AttributeList::remove(Attribute* pAttribute)
{
    auto it = std::find(m_vAttributes.begin(), m_vAttributes.end(), pAttribute);
    if (it == m_vAttributes.end()) {
        return nullptr;
    }
    m_vAttributes.erase(it);
    return pAttribute;
}

Attribute* AttributeList::removeAt(unsigned int nIndex)
{
    if (nIndex >= m_vAttributes.size()) {
        return nullptr;
    }
    Attribute* pAttribute = m_vAttributes[nIndex];
    m_vAttributes.erase(m_vAttributes.begin() + nIndex);
    return pAttribute;
}

void AttributeList::clear()
{
    std::vector<Attribute*> vAttributes;
    vAttributes.swap(m_vAttributes);
    for (Attribute* pAttribute : vAttributes) {
        pAttribute->destroy();
    }
}

AttributeList* AttributeList::clone() const
{
    auto* pCopy = new AttributeList;
    pCopy->m_vAttributes.reserve(m_vAttributes.size());
    for (const Attribute* pAttribute : m_vAttributes) {
        pCopy->m_vAttributes.push_back(pAttribute->clone());
    }
    return pCopy;
}

}  // namespace Vorlog
