/*
 * Maps each switch name to a list of borrowed bool pointers: Register and Unregister edit the
 * lists, and Get and Set dereference what is in them, so a listed flag must still be alive.
 */
#include "sys/DevelopmentSwitchRegistry.h"

#include <algorithm>

namespace fc {

DevelopmentSwitchRegistry& DevelopmentSwitchRegistry::GetInstance()
{
    static DevelopmentSwitchRegistry s_Registry;
    return s_Registry;
}

void DevelopmentSwitchRegistry::Register(const std::string& sName, bool* pFlag)
{
    // The lookup creates the entry before the pointer is checked, so registering null still lists
    // the name, with no flags.
    std::vector<bool*>& vFlags = m_Switches[sName];
    if (pFlag != nullptr && std::find(vFlags.begin(), vFlags.end(), pFlag) == vFlags.end()) {
        vFlags.push_back(pFlag);
    }
}

void DevelopmentSwitchRegistry::Unregister(const std::string& sName, bool* pFlag)
{
    const auto it = m_Switches.find(sName);
    if (it == m_Switches.end()) {
        return;
    }
    it->second.erase(std::remove(it->second.begin(), it->second.end(), pFlag), it->second.end());
    // Removing the last flag drops the name too, so GetNames no longer reports it.
    if (it->second.empty()) {
        m_Switches.erase(it);
    }
}

bool DevelopmentSwitchRegistry::Get(const std::string& sName) const
{
    const auto it = m_Switches.find(sName);
    // The empty check covers names registered only with null, where front() would be invalid.
    return it != m_Switches.end() && !it->second.empty() && *it->second.front();
}

void DevelopmentSwitchRegistry::Set(const std::string& sName, bool bValue)
{
    const auto it = m_Switches.find(sName);
    if (it == m_Switches.end()) {
        return;
    }
    for (bool* pFlag : it->second) {
        *pFlag = bValue;
    }
}

std::vector<std::string> DevelopmentSwitchRegistry::GetNames() const
{
    std::vector<std::string> vNames;
    vNames.reserve(m_Switches.size());
    for (const auto& entry : m_Switches) {
        vNames.push_back(entry.first);
    }
    return vNames;
}

}  // namespace fc
