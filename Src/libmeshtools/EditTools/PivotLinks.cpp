/*
 * Works out which object a pivot belongs to and reparents pivots, and also picks the object a ray
 * hits nearest to a given point. Transferring pivots first searches the scene for those linked to
 * one object, then hands them to another. Linking to the nearest object compares distances to each
 * candidate's surface and lets the surface direction decide near ties. No state is kept between
 * calls; the links themselves change through SetParentSO.
 */
#include "EditTools/PivotLinks.h"

#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"

namespace fc {

namespace {

// Distances this close count as equally near.
constexpr float kTieDistance = 1e-4f;

}  // namespace

std::shared_ptr<SceneObject> FindNearestRayHitObject(const std::vector<std::shared_ptr<SceneObject>>& vObjects,
                                                     const Wm4::Vector3f& vPoint, const Wm4::Ray3f& ray,
                                                     SceneHitInfo& hit, bool bVisibleOnly)
{
    std::shared_ptr<SceneObject> pNearest;
    float fBest = FLT_MAX;
    for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
        if (pObject == nullptr || (bVisibleOnly && !pObject->IsVisible())) {
            continue;
        }
        SceneHitInfo candidate;
        if (!pObject->FindRayIntersection(ray, candidate)) {
            continue;
        }
        // Measured from vPoint, which need not be the ray's origin. Squared lengths order the same
        // way as lengths, and the strict comparison keeps the earlier object when two are equal.
        // The caller's hit is written only here, so it stays untouched when nothing is hit.
        const float fDistance = (candidate.HitFrame.GetOrigin() - vPoint).SquaredLength();
        if (fDistance < fBest) {
            fBest = fDistance;
            pNearest = pObject;
            hit = candidate;
        }
    }
    return pNearest;
}

// Appends to vPivots without clearing it; the result says whether this call added a pivot, not
// whether the list holds one.
bool FindPivotsLinkedTo(const std::shared_ptr<SceneObject>& pObject, std::vector<std::shared_ptr<PivotSO>>& vPivots)
{
    if (pObject == nullptr) {
        return false;
    }
    const std::shared_ptr<Scene> pScene = std::dynamic_pointer_cast<Scene>(pObject->GetScene());
    if (pScene == nullptr) {
        return false;
    }
    bool bFound = false;
    for (const std::shared_ptr<SceneObject>& pCandidate : pScene->GetObjects()) {
        const auto pPivot = std::dynamic_pointer_cast<PivotSO>(pCandidate);
        if (pPivot != nullptr && pPivot->GetLinkedSO() != nullptr &&
            static_cast<SceneObject*>(pPivot->GetLinkedSO().get()) == pObject.get()) {
            vPivots.push_back(pPivot);
            bFound = true;
        }
    }
    return bFound;
}

// Moves the pivots of the first object to the second. With no pivots to move it succeeds even if
// the second is null; it fails only when pivots exist and the second object cannot be a parent.
bool TransferLinkedPivots(const std::shared_ptr<SceneObject>& pObjectB, const std::shared_ptr<SceneObject>& pObjectA)
{
    std::vector<std::shared_ptr<PivotSO>> vPivots;
    if (!FindPivotsLinkedTo(pObjectB, vPivots)) {
        return true;
    }
    const auto pParent = std::dynamic_pointer_cast<TransformableSceneObject>(pObjectA);
    if (pParent == nullptr) {
        return false;
    }
    for (const std::shared_ptr<PivotSO>& pPivot : vPivots) {
        pPivot->SetParentSO(pParent);
    }
    return true;
}

bool LinkPivotsToNearestObjects(const std::vector<std::shared_ptr<PivotSO>>& vPivots,
                                const std::vector<std::shared_ptr<MeshSO>>& vCandidates, int nDefaultIndex)
{
    fcASSERT(!vCandidates.empty());
    if (vCandidates.empty()) {
        return true;
    }
    for (const std::shared_ptr<PivotSO>& pPivot : vPivots) {
        if (pPivot == nullptr) {
            continue;
        }
        const xgm::Frame3f frame = pPivot->GetFrame();
        float fBest = FLT_MAX;
        float fBestAgreement = -1.0f;
        // Stands if no candidate yields a nearest frame.
        int nChosen = nDefaultIndex;
        for (size_t j = 0; j < vCandidates.size(); ++j) {
            xgm::Frame3f projected;
            if (vCandidates[j] == nullptr || !vCandidates[j]->FindNearestFrame(frame, projected, nullptr)) {
                continue;
            }
            const float d = (projected.GetOrigin() - frame.GetOrigin()).Length();
            if (d > fBest + kTieDistance) {
                continue;
            }
            const float fAgreement = projected.GetAxis(2).Dot(frame.GetAxisY());
            // A strictly nearer candidate records its agreement too, so that a
            // later tie is judged against the normal of the current choice.
            if (std::fabs(d - fBest) >= kTieDistance) {
                nChosen = static_cast<int>(j);
                fBest = d;
                fBestAgreement = fAgreement;
            } else if (fAgreement > fBestAgreement) {
                nChosen = static_cast<int>(j);
                fBestAgreement = fAgreement;
            }
        }
        // Only an unusable default index can get here, as the loop picks valid ones. That pivot
        // keeps its parent, the others are still handled and the result remains true.
        if (nChosen < 0 || static_cast<size_t>(nChosen) >= vCandidates.size()) {
            fcASSERT_AS(false, "nChosen < vCandidates.size()");
            continue;
        }
        pPivot->SetParentSO(vCandidates[static_cast<size_t>(nChosen)]);
    }
    return true;
}

}  // namespace fc
