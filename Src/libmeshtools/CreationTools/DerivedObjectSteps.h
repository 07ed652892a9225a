#pragma once
// The steps the tools that make a new object from a source object share (the
// interior-surface and extract-exterior-surface tools): the selected source
// is hidden, the new object takes the result surface, the scene transform as
// its file transform and the source's file name, joins the scene and gets the
// source's name with a word appended, made unique.
//
// Hiding is recorded (SOVisibilityChangedNode), so that undoing the step
// shows the source again; the scene itself records no visibility change.

#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/SceneHistoryNodes.h"

namespace xgm {
class GSurface;
}

namespace fc {

class MeshSO;
class Scene;
class SceneObject;
class ToolManager;

/// Objects whose visibility flag changed: forward gives each its new flag,
/// backward its old one.
class SOVisibilityChangedNode : public SceneHistoryNode
{
public:
    struct Entry
    {
        std::shared_ptr<SceneObject> pObject;
        bool bOld;
        bool bNew;
    };

    explicit SOVisibilityChangedNode(std::vector<Entry> vEntries);
    /// "[Scene - Visibility Changed]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override;

private:
    std::vector<Entry> m_vEntries;
};

class DerivedObjectSteps
{
public:
    /// Scene::ToggleSelectionVisibility, recorded as one visibility node
    /// (nothing recorded when no flag changed or while undo or redo runs).
    static void ToggleSelectionVisibility(Scene& scene);

    /// After the selection's visibility was toggled: the new object gets the
    /// surface, the scene transform as file transform (not applied) and the
    /// source's file name; the selection is cleared; the object joins the
    /// scene (selected with bSelect; its ID handed to the manager with
    /// bNewObjectID) and is named "<source name><sSuffix>", made unique.
    static void AddDerivedObject(ToolManager& manager, Scene& scene, const MeshSO& source,
                                 const std::shared_ptr<MeshSO>& pObject, const std::shared_ptr<xgm::GSurface>& pSurface,
                                 const std::wstring& sSuffix, bool bSelect, bool bNewObjectID);
};

}  // namespace fc
