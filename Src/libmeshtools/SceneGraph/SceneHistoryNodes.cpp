/*
 * Replays recorded scene edits in either direction: each node keeps the state from both sides of
 * one change, and Apply picks a side by bRedo and hands it to the scene's own methods. Apply
 * dereferences the scene unchecked, so callers must pass a live one. Nodes that hold objects do so
 * by shared pointer, which keeps a removed object alive for a later undo; the rename node keeps
 * only an ID.
 */
#include "SceneGraph/SceneHistoryNodes.h"

#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"

namespace fc {

namespace {

// Adds the object back, unselected, and gives it back the name it had: adding
// it resets its name to the default one.
void PutBack(Scene& scene, const std::shared_ptr<SceneObject>& pObject)
{
    // Taken as a copy before the add, since afterwards the object no longer knows its earlier
    // name.
    const std::wstring sName = pObject->GetName();
    scene.AddSceneObject(pObject, false);
    // An object that still had its default name, type name plus ID, already matches after the add
    // and needs no rename.
    if (pObject->GetName() != sName) {
        scene.SetObjectName(pObject, sName, true);
    }
}

}  // namespace

int32_t SceneHistoryNode::GetType() const { return ApplicationState; }

// ---- existence ---------------------------------------------------------------------

SOExistenceChangedNode::SOExistenceChangedNode(std::shared_ptr<SceneObject> pObject, bool bAdded)
    : m_pObject(std::move(pObject)), m_bAdded(bAdded)
{
}

std::string SOExistenceChangedNode::Describe() const
{
    return std::string("[Scene - Existence Changed - ") + (m_bAdded ? "Added" : "Removed") + "]";
}

void SOExistenceChangedNode::Apply(const std::shared_ptr<Scene>& pScene, bool bRedo)
{
    // Covers both directions, since PutBack reads the object's name straight away.
    if (!m_pObject) {
        return;
    }
    // Redo repeats the change, undo reverses it.
    if (bRedo == m_bAdded) {
        // Reached when redoing an addition (true, true) or undoing a removal (false, false); the
        // two mixed pairs take the object out instead.
        PutBack(*pScene, m_pObject);
    } else {
        pScene->RemoveSceneObject(m_pObject);
    }
}

// ---- selection -------------------------------------------------------------------------

SOSelectionChangedNode::SOSelectionChangedNode(ObjectList vSelected, ObjectList vDeselected)
    : m_vSelected(std::move(vSelected)), m_vDeselected(std::move(vDeselected))
{
}

std::string SOSelectionChangedNode::Describe() const { return "[Scene - Selection Changed]"; }

void SOSelectionChangedNode::Apply(const std::shared_ptr<Scene>& pScene, bool bRedo)
{
    // If a click moved the selection from A to B, the lists are selected {B} and deselected {A}:
    // redo drops A and then selects B, undo drops B and then reselects A.
    const ObjectList& vFirst = bRedo ? m_vDeselected : m_vSelected;
    const ObjectList& vThen = bRedo ? m_vSelected : m_vDeselected;
    for (const std::shared_ptr<SceneObject>& pObject : vFirst) {
        pScene->DeselectObject(pObject);
    }
    for (const std::shared_ptr<SceneObject>& pObject : vThen) {
        pScene->ReselectObject(pObject);
    }
}

// ---- projection target --------------------------------------------------------------------

ProjectionTargetChangedNode::ProjectionTargetChangedNode(std::shared_ptr<SceneObject> pOld,
                                                         std::shared_ptr<SceneObject> pNew)
    : m_pOld(std::move(pOld)), m_pNew(std::move(pNew))
{
}

std::string ProjectionTargetChangedNode::Describe() const { return "[Scene - ProjectionTarget Changed]"; }

void ProjectionTargetChangedNode::Apply(const std::shared_ptr<Scene>& pScene, bool bRedo)
{
    pScene->SetProjectionTarget(bRedo ? m_pNew : m_pOld);
}

// ---- name -------------------------------------------------------------------------------------

SceneObjectNameChangedNode::SceneObjectNameChangedNode(int32_t nObjectID, std::wstring sOld, std::wstring sNew)
    : m_nObjectID(nObjectID), m_sOld(std::move(sOld)), m_sNew(std::move(sNew))
{
}

std::string SceneObjectNameChangedNode::Describe() const { return "[Scene - SceneObjectNameChanged]"; }

void SceneObjectNameChangedNode::Apply(const std::shared_ptr<Scene>& pScene, bool bRedo)
{
    // When no object in the scene has the ID, the rename is skipped silently.
    if (const std::shared_ptr<SceneObject> pObject = pScene->FindObjectByID(m_nObjectID)) {
        pScene->SetObjectName(pObject, bRedo ? m_sNew : m_sOld, true);
    }
}

// ---- scene transform -------------------------------------------------------------------------

SceneTransformChangedNode::SceneTransformChangedNode(const xgm::XForm3d& oldTransform,
                                                     const xgm::XForm3d& newTransform)
    : m_Old(oldTransform), m_New(newTransform)
{
}

std::string SceneTransformChangedNode::Describe() const { return "[Scene - SceneTransformChanged]"; }

void SceneTransformChangedNode::Apply(const std::shared_ptr<Scene>& pScene, bool bRedo)
{
    // Sets the recorded transform outright instead of composing with an inverse, so repeated undo
    // and redo add no rounding drift.
    pScene->SetSceneTransform(bRedo ? m_New : m_Old);
}

}  // namespace fc
