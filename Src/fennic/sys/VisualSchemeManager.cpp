#include "sys/VisualSchemeManager.h"

namespace fc {

const char* const VisualSchemeManager::DefaultSchemeName = "Default";

VisualSchemeManager& VisualSchemeManager::GetInstance()
{
    static VisualSchemeManager s_Manager;
    return s_Manager;
}

VisualSchemeManager::VisualSchemeManager()
{
    VisualScheme defaults;
    defaults.sName = DefaultSchemeName;
    defaults.MainColor = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    defaults.BackColor = Wm4::Vector4f(1.0f, 0.7f, 0.7f, 1.0f);
    defaults.WireframeColor = Wm4::Vector4f(0.2f, 0.2f, 0.2f, 1.0f);
    defaults.SelectionColor = Wm4::Vector4f(0.95f, 0.45f, 0.0f, 1.0f);
    defaults.ErrorColor = Wm4::Vector4f(0.8f, 0.4f, 0.4f, 1.0f);
    m_vSchemes.push_back(defaults);
}

bool VisualSchemeManager::SetCurrentScheme(const std::string& sName)
{
    for (size_t i = 0; i < m_vSchemes.size(); ++i) {
        if (m_vSchemes[i].sName == sName) {
            m_nCurrent = i;
            return true;
        }
    }
    return false;
}

}  // namespace fc
