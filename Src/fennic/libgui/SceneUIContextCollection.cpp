/*
 * Builds a fixed set of named contexts, looks them up by name and tracks the active one by name,
 * so the active context is found through the map each time.
 */
#include "libgui/SceneUIContextCollection.h"

#include "libgui/SceneUIContext.h"

namespace fc {

const char* const SceneUIContextCollection::MainContextName = "Fennic";
const char* const SceneUIContextCollection::PrintContextName = "PRX";

SceneUIContextCollection::SceneUIContextCollection() : m_sActiveName(MainContextName)
{
    for (const char* pName : {MainContextName, PrintContextName}) {
        auto pContext = std::make_shared<SceneUIContext>(pName);
        pContext->Initialize();
        m_Contexts[pName] = pContext;
    }
}

SceneUIContextCollection::~SceneUIContextCollection()
{
    // Shutdown is called explicitly because a shared pointer held elsewhere can keep a context
    // alive after the map is gone.
    for (auto& entry : m_Contexts) {
        entry.second->Shutdown();
    }
}

std::shared_ptr<SceneUIContext> SceneUIContextCollection::GetContext(const std::string& sName) const
{
    auto it = m_Contexts.find(sName);
    return it != m_Contexts.end() ? it->second : nullptr;
}

std::shared_ptr<SceneUIContext> SceneUIContextCollection::SetActiveContext(const std::string& sName)
{
    std::shared_ptr<SceneUIContext> pContext = GetContext(sName);
    // The name changes only after a successful lookup, so m_sActiveName always names an entry in
    // the map.
    if (pContext != nullptr) {
        m_sActiveName = sName;
    }
    return pContext;
}

}  // namespace fc
