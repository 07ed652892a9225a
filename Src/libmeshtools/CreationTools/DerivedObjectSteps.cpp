/*
 * Records visibility changes as replayable history and adds a derived mesh to the scene.
 * ToggleSelectionVisibility compares each selected object's flag before and after the scene's
 * toggle and stores the pairs in a node, whose Apply later replays one side of them. Callers
 * toggle first and add the derived object second, because adding it clears the selection that the
 * toggle works on.
 */
#include "CreationTools/DerivedObjectSteps.h"

#include <utility>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

SOVisibilityChangedNode::SOVisibilityChangedNode(std::vector<Entry> vEntries) : m_vEntries(std::move(vEntries)) {}

std::string SOVisibilityChangedNode::Describe() const { return "[Scene - Visibility Changed]"; }

void SOVisibilityChangedNode::Apply(const std::shared_ptr<Scene>& pScene, bool bRedo)
{
    for (const Entry& entry : m_vEntries) {
        // Entries whose flag did not change stay in the list but are skipped here, so replay
        // touches only objects that the toggle really affected.
        if (entry.bNew == entry.bOld || entry.pObject == nullptr) {
            continue;
        }
        const bool bVisible = bRedo ? entry.bNew : entry.bOld;
        // An object that has left the scene keeps its flag.
        if (bVisible) {
            pScene->ShowObject(entry.pObject);
        } else {
            pScene->HideObject(entry.pObject);
        }
    }
}

void DerivedObjectSteps::ToggleSelectionVisibility(Scene& scene)
{
    // The flags must be read before the toggle. Until the second loop fills in the real value,
    // bNew equals bOld; a visible object that the toggle hides ends as old true, new false.
    std::vector<SOVisibilityChangedNode::Entry> vEntries;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetSelection()) {
        vEntries.push_back({pObject, pObject->IsVisible(), pObject->IsVisible()});
    }
    scene.ToggleSelectionVisibility();
    bool bChanged = false;
    for (SOVisibilityChangedNode::Entry& entry : vEntries) {
        entry.bNew = entry.pObject->IsVisible();
        bChanged = bChanged || entry.bNew != entry.bOld;
    }
    if (bChanged && !scene.IsInUndoRedo()) {
        scene.PushObjectHistory(std::make_shared<SOVisibilityChangedNode>(std::move(vEntries)));
    }
}

void DerivedObjectSteps::AddDerivedObject(ToolManager& manager, Scene& scene, const MeshSO& source,
                                          const std::shared_ptr<MeshSO>& pObject,
                                          const std::shared_ptr<xgm::GSurface>& pSurface, const std::wstring& sSuffix,
                                          bool bSelect, bool bNewObjectID)
{
    // The surface has to be set first, since the bounds below are read back from it. Only the
    // frame's origin moves and its axes stay: bounds from (0, 0, 0) to (4, 2, 6) give the origin
    // (2, 1, 3).
    pObject->SetSurface(pSurface);
    // Its frame at the centre of its bounds: an object's frame stays inside
    // them, and reopening a saved scene would move it there.
    {
        const Wm4::AxisAlignedBox3f box = pObject->GetSurface()->GetMesh()->GetBounds();
        xgm::Frame3f frame = pObject->GetFrame();
        frame.SetOrigin(Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                      0.5f * (box.Min[2] + box.Max[2])));
        pObject->SetFrame(frame, false);
    }
    pObject->SetFileTransform(scene.GetSceneTransform(), false);
    pObject->SetFilename(source.GetFilename());
    scene.ClearSelection();
    scene.AddSceneObject(pObject, bSelect);
    if (bNewObjectID) {
        manager.AddNewObjectID(pObject);
    }
    scene.SetObjectName(pObject, scene.MakeUniqueName(source.GetName() + sSuffix), true);
}

}  // namespace fc
