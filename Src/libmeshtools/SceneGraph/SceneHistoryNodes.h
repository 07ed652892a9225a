#pragma once
// The scene's own history nodes: an object's addition or removal, a selection
// change, a projection-target change, a rename and a scene-transform change.
// All are application state and hold no memory the undo budget counts; the
// scene applies them through Apply, forward on redo and backward on undo.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"
#include "geometry/XForm3.h"

namespace fc {

class Scene;
class SceneObject;

/// What the scene's nodes share.
class SceneHistoryNode : public HistoryNode
{
public:
    int32_t GetType() const override;
    /// Applies the change to the scene: forward when bRedo, backward otherwise.
    virtual void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) = 0;
};

/// An object was added (bAdded) or removed. Putting the object back adds it
/// unselected and gives it back the name it had; taking it away removes it.
/// A node without an object does nothing.
class SOExistenceChangedNode : public SceneHistoryNode
{
public:
    SOExistenceChangedNode(std::shared_ptr<SceneObject> pObject, bool bAdded);
    /// "[Scene - Existence Changed - Added]" or "... - Removed]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override;

    const std::shared_ptr<SceneObject>& GetObject() const { return m_pObject; }
    bool IsAdded() const { return m_bAdded; }

private:
    std::shared_ptr<SceneObject> m_pObject;
    bool m_bAdded;
};

/// The objects one selection operation selected and deselected, each list in
/// its order. Forward deselects the deselected ones, then selects the
/// selected ones; backward deselects the selected ones, then selects the
/// deselected ones (Scene::ReselectObject).
class SOSelectionChangedNode : public SceneHistoryNode
{
public:
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    SOSelectionChangedNode(ObjectList vSelected, ObjectList vDeselected);
    /// "[Scene - Selection Changed]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override;

    const ObjectList& GetSelected() const { return m_vSelected; }
    const ObjectList& GetDeselected() const { return m_vDeselected; }

private:
    ObjectList m_vSelected;
    ObjectList m_vDeselected;
};

/// The projection target went from one object (or none) to another.
class ProjectionTargetChangedNode : public SceneHistoryNode
{
public:
    ProjectionTargetChangedNode(std::shared_ptr<SceneObject> pOld, std::shared_ptr<SceneObject> pNew);
    /// "[Scene - ProjectionTarget Changed]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override;

private:
    std::shared_ptr<SceneObject> m_pOld;
    std::shared_ptr<SceneObject> m_pNew;
};

/// An object was renamed. Applied to the object with the ID, with the name
/// required to be unique.
class SceneObjectNameChangedNode : public SceneHistoryNode
{
public:
    SceneObjectNameChangedNode(int32_t nObjectID, std::wstring sOld, std::wstring sNew);
    /// "[Scene - SceneObjectNameChanged]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override;

private:
    int32_t m_nObjectID;
    std::wstring m_sOld;
    std::wstring m_sNew;
};

/// The world-to-scene transform changed.
class SceneTransformChangedNode : public SceneHistoryNode
{
public:
    SceneTransformChangedNode(const xgm::XForm3d& oldTransform, const xgm::XForm3d& newTransform);
    /// "[Scene - SceneTransformChanged]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override;

private:
    xgm::XForm3d m_Old;
    xgm::XForm3d m_New;
};

}  // namespace fc
