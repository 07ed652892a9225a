#pragma once
// Keeping pivots linked to the right objects when tools merge, split or
// replace objects, and picking the object nearest along a ray.
//
// A pivot (PivotSO) may follow a parent object. The boolean tool moves the
// pivots of the object it removes onto the one that keeps the result; tools
// that split or rebuild objects link pivots to the nearest new object.

#include <memory>
#include <vector>

#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeshSO;
class PivotSO;
class SceneObject;
struct SceneHitInfo;

/// Tests the objects in list order (skipping invisible ones when bVisibleOnly)
/// and keeps the one whose hit lies nearest vPoint (squared distance; only a
/// strictly nearer hit replaces the kept one); its hit record is copied to
/// hit. Empty, with hit untouched, when nothing is hit.
std::shared_ptr<SceneObject> FindNearestRayHitObject(const std::vector<std::shared_ptr<SceneObject>>& vObjects,
                                                     const Wm4::Vector3f& vPoint, const Wm4::Ray3f& ray,
                                                     SceneHitInfo& hit, bool bVisibleOnly);

/// Appends every pivot of the object's scene that is linked to it, in scene
/// order; true when there was one. False without a scene.
bool FindPivotsLinkedTo(const std::shared_ptr<SceneObject>& pObject, std::vector<std::shared_ptr<PivotSO>>& vPivots);

/// Links the pivots of B to A (each change recorded by the pivot). False,
/// moving nothing, when B has pivots and A cannot be a parent (not a
/// transformable object); true otherwise, also when B has none.
bool TransferLinkedPivots(const std::shared_ptr<SceneObject>& pObjectB, const std::shared_ptr<SceneObject>& pObjectA);

/// Links every pivot to the candidate whose surface lies nearest its origin.
/// Candidates within 1e-4 of the best distance tie; a tie goes to the
/// candidate whose normal at the nearest point agrees better with the
/// pivot's Y axis (dot product), the earlier one on equal agreement. A pivot
/// that no candidate can project goes to nDefaultIndex. vCandidates must not
/// be empty (reported, nothing linked); an index outside it is reported and
/// that pivot stays as it is. True.
bool LinkPivotsToNearestObjects(const std::vector<std::shared_ptr<PivotSO>>& vPivots,
                                const std::vector<std::shared_ptr<MeshSO>>& vCandidates, int nDefaultIndex);

}  // namespace fc
