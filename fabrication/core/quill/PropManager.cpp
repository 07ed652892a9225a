/*
 * Keeps the registered values in one vector and finds them by a linear scan over their names, so
 * registration order is also listing order.
 */
#include "quill/PropManager.h"

#include "quill/Error.h"

namespace quill {

QUILL_DEFINE_TYPE(PropManager, "PropManager");

PropManager::PropManager() = default;
PropManager::~PropManager() = default;

void PropManager::add_value(const Ref<ValueBase>& value)
{
    if (contains(value->name()))
        throw ValueError("property " + value->name() + " is already registered");
    m_values.push_back(value);
}

bool PropManager::contains(const std::string& name) const
{
    for (const Ref<ValueBase>& value : m_values) {
        // The name is read from the value at each lookup, so one renamed after registration
        // answers to its new name.
        if (value->name() == name)
            return true;
    }
    return false;
}

// The reference adds no holder, so it is valid only while some Ref keeps the value.
ValueBase& PropManager::get(const std::string& name) const
{
    for (const Ref<ValueBase>& value : m_values) {
        if (value->name() == name)
            return *value;
    }
    throw KeyError("no property " + name);
}

std::vector<std::string> PropManager::names() const
{
    std::vector<std::string> names;
    names.reserve(m_values.size());
    for (const Ref<ValueBase>& value : m_values)
        names.push_back(value->name());
    return names;
}

}  // namespace quill
