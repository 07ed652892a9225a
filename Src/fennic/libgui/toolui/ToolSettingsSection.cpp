/*
 * Turns a tool's get and set callbacks into a list of read and write closures over the settings
 * store, then replays that list to load or save the values. The Add calls only build the list; the
 * store is first touched when Restore or Save walks it. Both walk it in the order of the Add
 * calls, so a setter that depends on an earlier value must be added later.
 */
#include "libgui/toolui/ToolSettingsSection.h"

#include <utility>

#include "Core/Tool.h"
#include "sys/Config.h"

namespace fc {
namespace {

// Lives in the same section as the entries, so no entry may use this key.
const char* const VersionKey = "SettingsVersion";

}  // namespace

ToolSettingsSection::ToolSettingsSection(int nToolType, int nVersion)
    : m_sSection(Tool::TypeToString(nToolType)), m_nVersion(nVersion)
{
}

void ToolSettingsSection::AddInt(const std::string& sKey, std::function<int()> get, std::function<void(int)> set)
{
    // Capturing this reference by value copies the string, so the closures don't point into this
    // object and stay valid when the section is copied or moved.
    const std::string& sSection = m_sSection;
    m_vEntries.push_back({sKey,
                          [sSection, sKey, set] {
                              int nValue = 0;
                              // The setter runs only when the store has the value, so the initial
                              // 0 never reaches the tool.
                              if (Config::GetInstance()->GetToolSettingInt(sSection, sKey, nValue)) {
                                  set(nValue);
                              }
                          },
                          [sSection, sKey, get] { Config::GetInstance()->SetToolSettingInt(sSection, sKey, get()); }});
}

void ToolSettingsSection::AddFloat(const std::string& sKey, std::function<float()> get,
                                   std::function<void(float)> set)
{
    const std::string& sSection = m_sSection;
    m_vEntries.push_back(
        {sKey,
         [sSection, sKey, set] {
             float fValue = 0.0f;
             if (Config::GetInstance()->GetToolSettingFloat(sSection, sKey, fValue)) {
                 set(fValue);
             }
         },
         [sSection, sKey, get] { Config::GetInstance()->SetToolSettingFloat(sSection, sKey, get()); }});
}

void ToolSettingsSection::AddBool(const std::string& sKey, std::function<bool()> get, std::function<void(bool)> set)
{
    const std::string& sSection = m_sSection;
    m_vEntries.push_back({sKey,
                          [sSection, sKey, set] {
                              bool bValue = false;
                              if (Config::GetInstance()->GetToolSettingBool(sSection, sKey, bValue)) {
                                  set(bValue);
                              }
                          },
                          [sSection, sKey, get] { Config::GetInstance()->SetToolSettingBool(sSection, sKey, get()); }});
}

std::vector<std::string> ToolSettingsSection::GetKeys() const
{
    std::vector<std::string> vKeys;
    vKeys.reserve(m_vEntries.size());
    for (const Entry& entry : m_vEntries) {
        vKeys.push_back(entry.sKey);
    }
    return vKeys;
}

bool ToolSettingsSection::Restore() const
{
    if (m_nVersion != NoVersion) {
        int nStored = -1;
        if (!Config::GetInstance()->GetToolSettingInt(m_sSection, VersionKey, nStored)) {
            // Resets whatever a failed read may have left. With version 2 and nothing stored, -1
            // differs from 2 and no setter runs.
            nStored = -1;
        }
        if (nStored != m_nVersion) {
            return false;
        }
    }
    for (const Entry& entry : m_vEntries) {
        entry.read();
    }
    return true;
}

void ToolSettingsSection::Save() const
{
    Config* pConfig = Config::GetInstance();
    if (m_nVersion != NoVersion) {
        pConfig->SetToolSettingInt(m_sSection, VersionKey, m_nVersion);
    }
    for (const Entry& entry : m_vEntries) {
        entry.write();
    }
    // Stored once, after all the values are set.
    pConfig->StoreConfig();
}

}  // namespace fc
