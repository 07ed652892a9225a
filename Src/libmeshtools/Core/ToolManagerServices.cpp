// What the tool manager offers besides activation: the selection summary,
// the large-memory confirmation, unit conversions, scene access and the
// records of what tools created.

#include <cstdio>

#include "Core/ISelection.h"
#include "Core/MeshToolsContext.h"
#include "Core/SceneProjectionTargetWrapper.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolManager.h"
#include "Core/ToolManagerCoordinateXForm3f.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "mesh/core/LengthUnits.h"

namespace fc {

namespace {

// Unit code of millimetres.
const int kMillimeters = 3;

}  // namespace

// ---- selection summary ----------------------------------------------------------------------

ToolSelectionSummary ToolManager::MakeSelectionSummary(const ObjectList* pvObjects)
{
    // The flags are gathered by OR from independent tests. The transient and selection flags are
    // looked at only while a tool is active, so neither appears without ToolActive.
    ToolSelectionSummary summary;
    std::shared_ptr<Tool> pActive = GetActiveTool();
    if (pActive != nullptr) {
        summary.stateFlags |= ToolSelectionSummary::ToolActive;
        if (pActive->IsTransient()) {
            summary.stateFlags |= ToolSelectionSummary::ToolTransient;
        }
        // A tool takes part here only if it also implements ISelection; for other tools the cast
        // gives null and the flag stays clear.
        if (auto pSelection = std::dynamic_pointer_cast<ISelection>(pActive)) {
            if (pSelection->HasSelection()) {
                summary.stateFlags |= ToolSelectionSummary::HasSelection;
            }
        }
    }
    if (HasProjectionTarget()) {
        summary.stateFlags |= ToolSelectionSummary::HasProjectionTarget;
    }

    std::shared_ptr<Scene> pScene = GetScene();
    ObjectList vSelection;
    // A list passed by the caller takes the place of the scene's selection, even when it is empty.
    // With neither a list nor a scene the summary counts nothing.
    if (pvObjects == nullptr && pScene != nullptr) {
        vSelection = pScene->GetSelection();
    }
    // Binds to one of the two lists without copying; vSelection is declared outside the if so that
    // it lives as long as this reference.
    const ObjectList& vObjects = pvObjects != nullptr ? *pvObjects : vSelection;

    // Counts the whole scene, whichever list the other counts are taken from.
    summary.sceneObjectCount = pScene != nullptr ? static_cast<int32_t>(pScene->GetObjects().size()) : 0;
    summary.selectedCount = static_cast<int32_t>(vObjects.size());
    for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
        SceneObject* p = pObject.get();
        // This count is separate from the chain below: a transformable mesh raises both
        // transformableCount and meshCount.
        if (dynamic_cast<TransformableSceneObject*>(p) != nullptr) {
            ++summary.transformableCount;
        }
        // At most one of these three counts goes up for an object, and the first match wins: one
        // that is both a NonManifoldMeshSO and a MeshSO counts as non-manifold only. An object of
        // none of these kinds still shows in selectedCount.
        if (dynamic_cast<PivotSO*>(p) != nullptr) {
            ++summary.pivotCount;
        } else if (dynamic_cast<NonManifoldMeshSO*>(p) != nullptr) {
            ++summary.nonManifoldCount;
        } else if (dynamic_cast<MeshSO*>(p) != nullptr) {
            ++summary.meshCount;
        }
    }
    return summary;
}

// ---- confirmation ---------------------------------------------------------------------------------

bool ToolManager::ConfirmLargeMemoryUse(uint64_t nEstimatedBytes)
{
    // Going on without a question is the answer when there is nobody to ask, when the warning is
    // off, or when the estimate is below the threshold. An estimate equal to the threshold does
    // ask.
    if (m_pErrorHandler == nullptr || !m_bMemoryWarningEnabled || nEstimatedBytes < m_nMemoryWarningThreshold) {
        return true;
    }
    char sText[1024];
    // The size is shown in units of 1048576 bytes: an estimate of 1610612736 bytes reads "1536.00
    // MB".
    std::snprintf(sText, sizeof(sText),
                  "This operation may require over %.2f MB of RAM. Are you sure you want to continue?",
                  static_cast<double>(nEstimatedBytes) / 1048576.0);
    return m_pErrorHandler->AskYesNo(sText);
}

// ---- units ------------------------------------------------------------------------------------------

int ToolManager::GetSceneUnits() const
{
    // Without a scene the conversions below get the millimetre code on both sides.
    std::shared_ptr<Scene> pScene = GetScene();
    return pScene != nullptr ? pScene->GetUnits() : kMillimeters;
}

double ToolManager::GetWorldToSceneScale() const
{
    // The factor 1.0 makes world and scene lengths the same when there is no scene, so callers
    // need no test of their own.
    std::shared_ptr<Scene> pScene = GetScene();
    return pScene != nullptr ? pScene->GetWorldToSceneScale() : 1.0;
}

double ToolManager::GetSceneToWorldScale() const
{
    std::shared_ptr<Scene> pScene = GetScene();
    return pScene != nullptr ? pScene->GetSceneToWorldScale() : 1.0;
}

// The product is formed in double and rounded to float once, at the end.
float ToolManager::WorldToScene(float x) const { return static_cast<float>(GetWorldToSceneScale() * x); }

float ToolManager::SceneToWorld(float x) const { return static_cast<float>(GetSceneToWorldScale() * x); }

float ToolManager::MillimetersToWorld(float x) const
{
    // The unit codes go in as source, then destination; WorldToMillimeters passes the same two
    // swapped.
    return static_cast<float>(xgm::GetUnitsConversionFactorInverse(kMillimeters, GetSceneUnits()) * x);
}

float ToolManager::WorldToMillimeters(float x) const
{
    return static_cast<float>(xgm::GetUnitsConversionFactorInverse(GetSceneUnits(), kMillimeters) * x);
}

float ToolManager::MillimetersToScene(float x) const
{
    // Two steps, millimetres to world units and then world to scene. The value between them stays
    // in double so that only the result is rounded to float.
    const double fWorld = xgm::GetUnitsConversionFactorInverse(kMillimeters, GetSceneUnits()) * x;
    return static_cast<float>(GetWorldToSceneScale() * fWorld);
}

float ToolManager::SceneToMillimeters(float x) const
{
    // The steps of MillimetersToScene undone in reverse order: the scene scale comes off first,
    // then the units are converted.
    const double fWorld = GetSceneToWorldScale() * x;
    return static_cast<float>(xgm::GetUnitsConversionFactorInverse(GetSceneUnits(), kMillimeters) * fWorld);
}

double ToolManager::GetSceneGridIncrement() const
{
    std::shared_ptr<Scene> pScene = GetScene();
    return pScene != nullptr ? pScene->GetSceneGridIncrement() : 1.0;
}

Wm4::Vector3d ToolManager::GetWorldOriginInScene() const
{
    std::shared_ptr<Scene> pScene = GetScene();
    const Wm4::Vector3d vOrigin(0.0, 0.0, 0.0);
    // Uses the full scene transform and not just the scale, since a scale alone would leave the
    // origin at zero.
    return pScene != nullptr ? pScene->GetSceneTransform().TransformPoint(vOrigin) : vOrigin;
}

std::shared_ptr<xgm::ICoordinateXForm3<float>> ToolManager::CreateCoordinateXForm() const
{
    // Each call makes a new object that shares ownership of the scene, and one is made even when
    // there is no scene.
    return std::make_shared<ToolManagerCoordinateXForm3f>(GetScene());
}

// ---- scene and services ---------------------------------------------------------------------------

std::shared_ptr<Scene> ToolManager::GetScene() const
{
    // The other functions here reach the scene through this one. It is null both when there is no
    // context and when the context has no scene, so a result must be tested before it is used.
    std::shared_ptr<MeshToolsContext> pContext = GetContext();
    return pContext != nullptr ? pContext->GetScene() : nullptr;
}

std::shared_ptr<SemanticDB> ToolManager::GetSemanticDB() const
{
    std::shared_ptr<Scene> pScene = GetScene();
    return pScene != nullptr ? pScene->GetSemanticDB() : nullptr;
}

std::shared_ptr<xgm::ISpatialTargetQuery> ToolManager::GetProjectionTarget() const
{
    std::shared_ptr<Scene> pScene = GetScene();
    std::shared_ptr<SceneObject> pTarget = pScene != nullptr ? pScene->GetTargetSO() : nullptr;
    if (pTarget == nullptr) {
        return nullptr;
    }
    // A new wrapper is made on each call, so the pointers of two calls differ even for the same
    // target. HasProjectionTarget answers the yes-or-no question without making one.
    return std::make_shared<SceneProjectionTargetWrapper>(pTarget);
}

bool ToolManager::HasProjectionTarget() const
{
    std::shared_ptr<Scene> pScene = GetScene();
    return pScene != nullptr && pScene->GetTargetSO() != nullptr;
}

// ---- records of what tools created ---------------------------------------------------------------

void ToolManager::AddNewObjectID(const std::shared_ptr<SceneObject>& pObject)
{
    if (pObject != nullptr) {
        // The ID is kept and not the object, so this record does not keep a deleted object alive.
        m_vNewObjectIDs.push_back(pObject->GetID());
    }
}

void ToolManager::GetNewObjects(ObjectList& vObjects) const
{
    std::shared_ptr<Scene> pScene = GetScene();
    if (pScene == nullptr) {
        return;
    }
    // Found objects are appended in the order they were recorded and vObjects is not cleared
    // first. IDs the scene no longer knows are skipped, and an ID recorded twice gives its object
    // twice.
    for (int32_t nID : m_vNewObjectIDs) {
        if (std::shared_ptr<SceneObject> pObject = pScene->FindObjectByID(nID)) {
            vObjects.push_back(pObject);
        }
    }
}

void ToolManager::AddNewGroupID(const NewGroupRecord& record) { m_vNewGroups.push_back(record); }

void ToolManager::AddNewGroupIDs(const std::vector<NewGroupRecord>& vRecords)
{
    m_vNewGroups.insert(m_vNewGroups.end(), vRecords.begin(), vRecords.end());
}

}  // namespace fc
