#pragma once
// The named scene UI contexts of the program and which one is active: the
// modelling context "Fennic" and the print-preparation context "PRX".
//
// The collection owns its contexts and shuts them down when it goes (which
// breaks the cycle between each context and its scene renderer). It forwards
// the active context's tool and selection notifications to a listener (the
// main window) and copies the mesh objects of the previously active context
// into the active one. UI thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Signal.h"

namespace fc {

class SceneUIContext;

/// What the collection tells the main window about the active context.
class ISceneUIContextListener
{
public:
    virtual ~ISceneUIContextListener() = default;
    /// The active context's tool stack changed.
    virtual void OnActiveToolChanged() = 0;
    /// A tool was activated, or the active tool's selection changed.
    virtual void RefreshToolPanel() = 0;
    /// The active scene's selection changed; the action bar follows it in the
    /// modelling context only.
    virtual void OnSelectionChanged(bool bUpdateActionBar) = 0;
};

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
    /// The context that was active before the last switch (empty before any).
    std::shared_ptr<SceneUIContext> GetPreviousContext() const { return m_pPrevious; }

    /// The listener of the active context's notifications (null: none). It
    /// is attached to the active context at once and follows every switch.
    void SetListener(ISceneUIContextListener* pListener);

    /// Brings the active context's mesh objects in line with the previous
    /// context's by name: mesh objects only the previous scene has are copied
    /// (a copy of the surface, visibility, file name and name), mesh objects
    /// only the active scene has are removed; scene transform and units are
    /// taken over and the grid is sized to the result. With bClearFirst the
    /// active scene and its history are emptied first and the copy cannot be
    /// undone. Copies into "PRX" draw from buffers that do not follow edits and
    /// keep the support graph stored for their source.
    void CopySceneFromPreviousContext(bool bClearFirst);

private:
    void Attach(const std::shared_ptr<SceneUIContext>& pContext);
    void Detach();

    std::map<std::string, std::shared_ptr<SceneUIContext>> m_Contexts;
    std::string m_sActiveName;
    std::shared_ptr<SceneUIContext> m_pPrevious;
    ISceneUIContextListener* m_pListener = nullptr;
    std::vector<xgm::ScopedSignalConnection> m_vConnections;
};

}  // namespace fc
