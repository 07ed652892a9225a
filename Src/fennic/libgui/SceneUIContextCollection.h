#pragma once
// The named scene UI contexts of the program and which one is active: the
// modelling context "Fennic" and the print-preparation context "PRX".
//
// The collection owns its contexts and shuts them down when it goes (which
// breaks the cycle between each context and its scene renderer). UI thread
// only.

#include <map>
#include <memory>
#include <string>

namespace fc {

class SceneUIContext;

class SceneUIContextCollection
{
public:
    static const char* const MainContextName;   ///< "Fennic"
    static const char* const PrintContextName;  ///< "PRX"

    /// Makes and initializes "Fennic" and "PRX"; "Fennic" is active.
    SceneUIContextCollection();
    virtual ~SceneUIContextCollection();
    SceneUIContextCollection(const SceneUIContextCollection&) = delete;
    SceneUIContextCollection& operator=(const SceneUIContextCollection&) = delete;

    /// The context of the name, empty when there is none.
    std::shared_ptr<SceneUIContext> GetContext(const std::string& sName) const;
    /// A copy of the active context's name.
    std::string GetActiveContextName() const { return m_sActiveName; }
    std::shared_ptr<SceneUIContext> GetActiveContext() const { return GetContext(m_sActiveName); }
    /// Makes the named context the active one and returns it; an unknown name
    /// changes nothing and returns empty.
    std::shared_ptr<SceneUIContext> SetActiveContext(const std::string& sName);

private:
    std::map<std::string, std::shared_ptr<SceneUIContext>> m_Contexts;
    std::string m_sActiveName;
};

}  // namespace fc
