#pragma once
// The named scene UI contexts of the program and which one is active: the
// modelling context "Fennic" and the print-preparation context "PRX".
//
// The collection owns its contexts and shuts them down when it goes (which
// breaks the cycle between each context and its scene renderer). Only the
// active context is attached: its tool and selection notifications go to a
// listener (the main window) and to the 3D view, which repaints on them and
// listens to the active scene alone; a switch detaches all of it from the old
// context first. While the print tool is active, its selection changes fit the
// view to the printer's build volume, and the scene's selection reaches the
// tool. The collection also copies the mesh objects of the previously active
// context into the active one. UI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/Signal.h"

namespace fc {

class GraphicsViewScene3D;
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
    /// An object was added to or removed from the active scene.
    virtual void OnSceneObjectsAddedOrRemoved() {}
    /// The active tool told its listeners that it changed (a selection made
    /// by a stroke, a lasso, a fill or a command among others).
    virtual void OnActiveToolStateChanged() {}
    /// An undo or redo step, or the ending of all tools, is done (the active
    /// context's m_StackSettledSignal).
    virtual void OnToolStackSettled() {}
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
    /// Makes the named context the active one and returns it. The old active
    /// context is detached first; an unknown name becomes the active name with
    /// no context behind it: nothing is attached and the result is empty.
    std::shared_ptr<SceneUIContext> SetActiveContext(const std::string& sName);
    /// The context that was active before the last switch (empty before any).
    std::shared_ptr<SceneUIContext> GetPreviousContext() const { return m_pPrevious; }

    /// The listener of the active context's notifications (null: none). It
    /// is attached to the active context at once and follows every switch.
    void SetListener(ISceneUIContextListener* pListener);
    /// The 3D view that shows the active context (null: none); the view sets
    /// itself when it is made and clears itself when it goes. It is attached
    /// to the active context at once and follows every switch.
    void SetGraphicsScene(GraphicsViewScene3D* pScene);
    GraphicsViewScene3D* GetGraphicsScene() const { return m_pGraphicsScene; }

    /// Brings the active context's mesh objects in line with the previous
    /// context's. Every copy made here is linked to its source by object ID, so
    /// names play no part in the matching (objects named alike and renames in
    /// either context survive any number of switches): mesh objects of the
    /// previous scene without a live counterpart in the active scene are copied
    /// (a copy of the surface, visibility, file name and name, the name kept
    /// only when the active scene has no object of that name), mesh objects of
    /// the active scene without a live counterpart in the previous scene are
    /// removed. Other kinds of objects are left alone. Scene transform and units are
    /// taken over and the grid is sized to the result. With bClearFirst the
    /// active scene and its history are emptied first and the copy cannot be
    /// undone. Copies into "PRX" draw from buffers that do not follow edits and
    /// keep the support graph stored for their source.
    void CopySceneFromPreviousContext(bool bClearFirst);

private:
    void Attach(const std::shared_ptr<SceneUIContext>& pContext);
    void Detach();
    /// Detaches, then attaches to the active context when there is one.
    void Reattach();
    /// A tool on the attached context's stack changed its selection.
    void OnToolSelectionChanged();
    /// The attached context's scene changed its selection.
    void OnSceneSelectionChanged();
    /// The ID of the object linked to nID of context sFrom in context sTo;
    /// 0 when there is no link.
    int32_t LinkedID(const std::string& sFrom, int32_t nID, const std::string& sTo) const;
    void Link(const std::string& sA, int32_t nA, const std::string& sB, int32_t nB);
    /// Forgets every link that has an end in the context.
    void UnlinkContext(const std::string& sName);

    std::map<std::string, std::shared_ptr<SceneUIContext>> m_Contexts;
    std::string m_sActiveName;
    std::shared_ptr<SceneUIContext> m_pPrevious;
    ISceneUIContextListener* m_pListener = nullptr;
    GraphicsViewScene3D* m_pGraphicsScene = nullptr;
    /// The context the listener and the view are attached to (empty: none).
    std::shared_ptr<SceneUIContext> m_pAttached;
    std::vector<xgm::ScopedSignalConnection> m_vConnections;
    /// Source and copy of every copy between contexts, stored both ways:
    /// (context name, object ID, other context's name) -> other object's ID.
    std::map<std::tuple<std::string, int32_t, std::string>, int32_t> m_Links;
};

}  // namespace fc
