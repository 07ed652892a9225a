#include "sys/VisualSchemeManager.h"

namespace fc {

const char* const VisualSchemeManager::DefaultSchemeName = "darkLight";

VisualSchemeManager& VisualSchemeManager::GetInstance()
{
    static VisualSchemeManager s_Manager;
    return s_Manager;
}

namespace {

Wm4::Vector4f Bytes(int r, int g, int b)
{
    return Wm4::Vector4f(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                         static_cast<float>(b) / 255.0f, 1.0f);
}

}  // namespace

VisualSchemeManager::VisualSchemeManager()
{
    // The background and mesh tones.
    const Wm4::Vector4f darkest = Bytes(0, 43, 54);
    const Wm4::Vector4f dark = Bytes(7, 54, 66);
    const Wm4::Vector4f meshDark = Bytes(101, 123, 131);
    const Wm4::Vector4f meshMedium = Bytes(147, 161, 161);
    const Wm4::Vector4f light = Bytes(238, 232, 213);
    const Wm4::Vector4f lightest = Bytes(253, 246, 227);
    // The same in every scheme: back faces, wireframe, selection, errors.
    const Wm4::Vector4f back(1.0f, 0.7f, 0.7f, 1.0f);
    const Wm4::Vector4f wireframe(0.2f, 0.2f, 0.2f, 1.0f);
    const Wm4::Vector4f selection(0.95f, 0.45f, 0.0f, 1.0f);
    const Wm4::Vector4f error(0.8f, 0.4f, 0.4f, 1.0f);

    auto add = [&](const char* pName, const Wm4::Vector4f& top, const Wm4::Vector4f& bottom, const Wm4::Vector4f& mesh) {
        VisualScheme scheme;
        scheme.sName = pName;
        const Wm4::Vector4f colors[VisualScheme::SlotCount] = {top, bottom, mesh, back, wireframe, selection, error};
        for (int i = 0; i < VisualScheme::SlotCount; ++i)
            scheme.vColors[i] = colors[i];
        m_Schemes[pName] = scheme;
    };
    add("darkMedium", darkest, dark, meshMedium);
    add("darkLight", darkest, dark, light);
    add("lightMedium", light, lightest, meshMedium);
    add("lightDark", light, lightest, meshDark);
    add("lightLight", light, lightest, light);
}

std::vector<std::string> VisualSchemeManager::GetSchemeNames() const
{
    std::vector<std::string> vNames;
    for (const auto& entry : m_Schemes)
        vNames.push_back(entry.first);
    return vNames;
}

bool VisualSchemeManager::SelectScheme(const std::string& sName)
{
    if (m_Schemes.count(sName) == 0)
        return false;
    m_sCurrentScheme = sName;
    return true;
}

}  // namespace fc
