// Spatial queries (category 11) and plain queries (category 12): bounds,
// nearest points and frames, ray hits, inside and intersection tests, the
// objects nearest to a point; unit and coordinate conversions and what the
// last tool made. Queries change nothing in the scene.
#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "geometry/Frame3.h"
#include "geometry/ICoordinateXForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/StoredCommandsValues.h"
#include "spatial/IMeshOctree.h"

namespace fc {
namespace {

using SC = StoredCommands;
using SpatialList = SC::FloatList<SC::ResultFloatListRoom>;
using namespace StoredCommandsValues;

// Has both bits that the filter tests, so meshes and pivots pass.
constexpr int kAllKinds = 0xffff;
// Only this executor, on the UI thread, reads and writes it.
int g_nQueryFilterMask = kAllKinds;

// Meshes with bit 0 of the mask, pivots with bit 1; nothing else.
class QueryObjectFilter : public Scene::SOFilter
{
public:
    // The mask is decoded once, so a filter already built does not follow later changes of the
    // global. Mask 1 lets meshes through, 2 pivots, 3 both and 0 nothing.
    explicit QueryObjectFilter(int nMask) : m_bMeshes((nMask & 1) != 0), m_bPivots((nMask & 2) != 0) {}
    bool Accept(const std::shared_ptr<SceneObject>& pObject) override
    {
        // The casts also accept derived classes and give null for a null object, which is
        // therefore refused.
        return (m_bMeshes && std::dynamic_pointer_cast<MeshSO>(pObject) != nullptr) ||
               (m_bPivots && std::dynamic_pointer_cast<PivotSO>(pObject) != nullptr);
    }

private:
    bool m_bMeshes, m_bPivots;
};

// Values beyond the list's room are dropped without a sign to the caller, and a negative count is
// refused too. Callers set nCount to 0 before the first push.
void Push(SpatialList& list, float f)
{
    if (list.nCount >= 0 && list.nCount < SC::ResultFloatListRoom)
        list.pData[list.nCount++] = f;
}

void Push(SpatialList& list, const Wm4::Vector3f& v)
{
    // Each component is checked on its own, so a list with one free place takes x and drops y and
    // z.
    for (int i = 0; i < 3; ++i)
        Push(list, v[i]);
}

// Six floats, the three minima first: a box from 0 to 2 on each axis gives 0, 0, 0, 2, 2, 2.
void PushBox(SpatialList& list, const Wm4::AxisAlignedBox3f& box)
{
    for (int i = 0; i < 3; ++i)
        Push(list, box.Min[i]);
    for (int i = 0; i < 3; ++i)
        Push(list, box.Max[i]);
}

// Origin, Z, X, Y: the order of a record frame.
void PushRecordFrame(SpatialList& list, const xgm::Frame3f& f)
{
    Push(list, f.GetOrigin());
    Push(list, f.GetZAxis());
    Push(list, f.GetAxisX());
    Push(list, f.GetAxisY());
}

Wm4::AxisAlignedBox3f Union(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    // The box constructor takes its arguments axis by axis, a minimum and then a maximum, not two
    // corner points.
    return Wm4::AxisAlignedBox3f(std::min(a.Min[0], b.Min[0]), std::max(a.Max[0], b.Max[0]),
                                 std::min(a.Min[1], b.Min[1]), std::max(a.Max[1], b.Max[1]),
                                 std::min(a.Min[2], b.Min[2]), std::max(a.Max[2], b.Max[2]));
}

// Gives null for a null object as well as for one that is not a mesh, so callers can pass the
// result of an ID lookup straight in.
std::shared_ptr<xgm::GSurface> SurfaceOf(const std::shared_ptr<SceneObject>& pObject)
{
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
    return pMesh ? pMesh->GetSurface() : nullptr;
}

// The face selection's triangles, when it runs and has some.
bool SelectedTriangles(StoredCommandsContext& context, std::shared_ptr<xgm::GSurface>& pSurface,
                       std::set<unsigned>& triangles)
{
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<Tool> pTool = pManager ? pManager->GetActiveTool() : nullptr;
    const auto pFaces = pTool != nullptr && pTool->GetType() == FaceSelectionTool::TypeID
                            ? std::dynamic_pointer_cast<FaceSelectionTool>(pTool)
                            : nullptr;
    // Any other active tool, or none, ends here, and the two face selection queries then leave bOK
    // at the 0 set by ExecuteSpatial.
    if (pFaces == nullptr || !pFaces->HasSelection())
        return false;
    pSurface = SurfaceOf(pFaces->GetTargetObject());
    if (pSurface == nullptr)
        return false;
    triangles = pFaces->GetSelectedTriangles();
    return true;
}

void FaceSelectionBounds(StoredCommandsContext& context, SC::SpatialResult& r)
{
    std::shared_ptr<xgm::GSurface> pSurface;
    std::set<unsigned> triangles;
    if (!SelectedTriangles(context, pSurface, triangles))
        return;
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    bool bAny = false;
    Wm4::AxisAlignedBox3f box;
    for (unsigned t : triangles) {
        // An ID in the selection that is not a triangle of the mesh is skipped before its corners
        // are read.
        if (!mesh.IsTriangle(t))
            continue;
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        for (const Wm4::Vector3f& p : v) {
            const Wm4::AxisAlignedBox3f point(p.X(), p.X(), p.Y(), p.Y(), p.Z(), p.Z());
            // The first corner replaces the box instead of being merged, so the contents of a
            // default-constructed box never enter the result.
            box = bAny ? Union(box, point) : point;
            bAny = true;
        }
    }
    if (!bAny)
        return;
    r.bOK = 1;
    r.vFloatList.nCount = 0;
    PushBox(r.vFloatList, box);
}

// Averages triangle corners, not distinct vertices or areas, so a vertex shared by two selected
// triangles counts twice. Corner x values 0, 3, 0 and 3, 0, 6 sum to 12 over 6 corners and give 2,
// where the four distinct vertices would give 2.25.
void FaceSelectionCentroid(StoredCommandsContext& context, SC::SpatialResult& r)
{
    std::shared_ptr<xgm::GSurface> pSurface;
    std::set<unsigned> triangles;
    if (!SelectedTriangles(context, pSurface, triangles))
        return;
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Summed in double so that rounding stays small over many corners; only the final average
    // becomes a float.
    double sum[3] = {0, 0, 0};
    size_t nCorners = 0;
    for (unsigned t : triangles) {
        if (!mesh.IsTriangle(t))
            continue;
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        for (const Wm4::Vector3f& p : v) {
            for (int i = 0; i < 3; ++i)
                sum[i] += p[i];
            ++nCorners;
        }
    }
    // Avoids a division by zero when every selected ID was skipped.
    if (nCorners == 0)
        return;
    r.bOK = 1;
    r.vFloatList.nCount = 0;
    for (int i = 0; i < 3; ++i)
        Push(r.vFloatList, static_cast<float>(sum[i] / static_cast<double>(nCorners)));
}

// Collects one entry for each object that passes the mask, sorts them by distance to the point and
// writes their IDs: all of them, or just the nearest.
void ObjectsByDistance(Scene& scene, const Wm4::Vector3f& p, bool bAll, SC::SpatialResult& r)
{
    QueryObjectFilter filter(g_nQueryFilterMask);
    struct Found
    {
        float fDistanceSquared;
        int32_t nID;
    };
    std::vector<Found> vFound;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (!filter.Accept(pObject))
            continue;
        Wm4::Vector3f vNearest;
        // The largest float is the answer for an object without a nearest point, which is left
        // out. The returned distance serves only this test.
        if (pObject->FindNearestPoint(p, vNearest) == std::numeric_limits<float>::max())
            continue;
        // Squared lengths sort like the distances and need no root: objects at distances 3 and 2
        // get 9 and 4, so the second comes first.
        vFound.push_back(Found{(vNearest - p).SquaredLength(), pObject->GetID()});
    }
    // The stable sort keeps objects at equal distance in scene order, which makes the
    // single-object answer repeatable.
    std::stable_sort(vFound.begin(), vFound.end(),
                     [](const Found& a, const Found& b) { return a.fDistanceSquared < b.fDistanceSquared; });
    r.bOK = 0;
    r.vFloatList.nCount = 0;
    if (vFound.empty())
        return;
    r.bOK = 1;
    for (const Found& f : vFound) {
        // IDs travel as floats in this list. When it is full Push drops the rest, which are the
        // farthest objects.
        Push(r.vFloatList, static_cast<float>(f.nID));
        if (!bAll)
            break;
    }
}

bool MeshesIntersect(const std::shared_ptr<xgm::GSurface>& pA, const std::shared_ptr<xgm::GSurface>& pB)
{
    // The null tests come first because the octrees are reached through the surfaces. A missing
    // object or one that is not a mesh therefore counts as not intersecting.
    return pA != nullptr && pB != nullptr && pA->GetOctree().TestOctreeIntersection(&pB->GetOctree());
}

void ExecuteSpatial(StoredCommandsContext& context, Scene& scene, SC::Command& cmd)
{
    const SC::SpatialArgs& a = cmd.c.spatial;
    SC::SpatialResult& r = cmd.r.spatial;
    const Scene::ObjectList vSelection = scene.GetSelection();
    // Built for every kind, though some kinds read the same numbers as IDs or as a mask straight
    // from fArgs.
    const Wm4::Vector3f p(a.fArgs[0], a.fArgs[1], a.fArgs[2]), d(a.fArgs[3], a.fArgs[4], a.fArgs[5]);
    // Kinds 0 to 12 start as failed, so their cases need only record success. Kinds 13 and 14 set
    // bOK themselves, and an unknown kind leaves the result untouched.
    if (a.eType >= 0 && a.eType <= 12)
        r.bOK = 0;
    switch (a.eType) {
        case 0: {
            if (vSelection.empty())
                break;
            // Starting from the first object's bounds avoids merging with an empty box; the loop
            // then visits that object again, which changes nothing.
            Wm4::AxisAlignedBox3f box = vSelection.front()->GetBounds(true);
            for (const std::shared_ptr<SceneObject>& pObject : vSelection)
                box = Union(box, pObject->GetBounds(true));
            r.bOK = 1;
            // The list is cleared only on success here and in several cases below, so after a
            // failure it may still hold old values. Readers must look at bOK first.
            r.vFloatList.nCount = 0;
            PushBox(r.vFloatList, box);
            break;
        }
        case 1: {
            xgm::Frame3f projected;
            // Needs exactly one selected object; with none or several the query fails instead of
            // choosing one.
            if (vSelection.size() == 1 && vSelection.front()->ProjectFrame(xgm::Frame3f(p), projected)) {
                r.bOK = 1;
                r.vFloatList.nCount = 0;
                PushRecordFrame(r.vFloatList, projected);
            }
            break;
        }
        case 2: {
            SceneHitInfo hit;
            // The direction goes in as stored, with no scaling to unit length here.
            if (vSelection.size() == 1 && vSelection.front()->FindRayIntersection(Wm4::Ray3f(p, d), hit)) {
                r.bOK = 1;
                r.vFloatList.nCount = 0;
                PushRecordFrame(r.vFloatList, hit.HitFrame);
            }
            break;
        }
        case 3: FaceSelectionBounds(context, r); break;
        case 4: FaceSelectionCentroid(context, r); break;
        case 5:
            // The ID arrives as a float and is cut to an integer, so 7.0 looks up object 7. An
            // unknown ID leaves bOK at 0.
            if (const std::shared_ptr<SceneObject> pObject = scene.FindObjectByID(TruncateToInt(a.fArgs[0]))) {
                r.bOK = 1;
                r.vFloatList.nCount = 0;
                PushBox(r.vFloatList, pObject->GetBounds(false));
            }
            break;
        case 6:
            if (const std::shared_ptr<SceneObject> pObject = scene.FindObjectByID(TruncateToInt(a.fArgs[0]))) {
                xgm::Frame3f frame;
                if (const auto pTransformable = std::dynamic_pointer_cast<TransformableSceneObject>(pObject)) {
                    frame = pTransformable->GetFrame();
                } else {
                    // An object without a frame of its own gets one at the centre of its box: x
                    // bounds of 2 and 6 put the origin at x = 4.
                    const Wm4::AxisAlignedBox3f box = pObject->GetBounds(false);
                    frame = xgm::Frame3f(Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                                       0.5f * (box.Min[2] + box.Max[2])));
                }
                r.bOK = 1;
                r.vFloatList.nCount = 0;
                // The order here is origin, X, Y, Z, unlike PushRecordFrame, which puts Z straight
                // after the origin. Readers depend on it, so the helper cannot replace these
                // lines.
                Push(r.vFloatList, frame.GetOrigin());
                Push(r.vFloatList, frame.GetAxisX());
                Push(r.vFloatList, frame.GetAxisY());
                Push(r.vFloatList, frame.GetZAxis());
            }
            break;
        case 7: {
            QueryObjectFilter filter(g_nQueryFilterMask);
            std::vector<SceneHitInfo> vHits;
            if (!scene.FindAllRayHits(p, d, vHits, &filter))
                break;
            r.bOK = 1;
            r.vFloatList.nCount = 0;
            for (const SceneHitInfo& hit : vHits) {
                // A hit holds its object weakly; one whose object no longer exists is left out,
                // while bOK stays 1.
                if (const std::shared_ptr<SceneObject> pObject = hit.pObject.lock())
                    Push(r.vFloatList, static_cast<float>(pObject->GetID()));
            }
            break;
        }
        case 8: ObjectsByDistance(scene, p, false, r); break;
        case 9: ObjectsByDistance(scene, p, true, r); break;
        case 10:
            // One selected object that contains the point is enough. The answer is only bOK: the
            // list is not touched and does not say which object it was.
            for (const std::shared_ptr<SceneObject>& pObject : vSelection) {
                if (pObject->IsPointInside(p)) {
                    r.bOK = 1;
                    break;
                }
            }
            break;
        case 11:
            r.bOK = MeshesIntersect(SurfaceOf(scene.FindObjectByID(TruncateToInt(a.fArgs[0]))),
                                    SurfaceOf(scene.FindObjectByID(TruncateToInt(a.fArgs[1]))))
                        ? 1
                        : 0;
            break;
        case 12: {
            // Cleared before the refusal below, so for this kind the list is empty after a failure
            // too.
            r.vFloatList.nCount = 0;
            // An object that is not a mesh has no triangles to test: refused.
            const std::shared_ptr<xgm::GSurface> pNamed = SurfaceOf(scene.FindObjectByID(TruncateToInt(a.fArgs[0])));
            if (pNamed == nullptr)
                break;
            // Walks the whole scene without the mask, and does not leave out the named mesh, which
            // is also tested against itself.
            for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
                if (MeshesIntersect(pNamed, SurfaceOf(pObject))) {
                    Push(r.vFloatList, static_cast<float>(pObject->GetID()));
                    r.bOK = 1;
                }
            }
            break;
        }
        case 13:
            // Affects the later queries of kinds 7, 8 and 9, the ones that build a filter; the
            // other kinds ignore it.
            g_nQueryFilterMask = TruncateToInt(a.fArgs[0]);
            r.bOK = 1;
            break;
        case 14:
            g_nQueryFilterMask = kAllKinds;
            r.bOK = 1;
            break;
        default: break;
    }
}

void AppendValue(SC::IntList& list, int32_t n)
{
    // A full list drops further values, and bOK does not change.
    if (list.nCount >= 0 && list.nCount < SC::IntListRoom)
        list.pData[list.nCount++] = n;
}

void ExecutePlain(StoredCommandsContext& context, SC::Command& cmd)
{
    const SC::QueryArgs& a = cmd.c.query;
    SC::QueryResult& r = cmd.r.query;
    // An unknown kind returns before the result is touched, so bOK keeps its old value.
    if (a.eType < 0 || a.eType > 5)
        return;
    r.bOK = 1;
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    // Every plain query goes through the tool manager, so without one they all fail, unit
    // conversions included.
    if (pManager == nullptr) {
        r.bOK = 0;
        return;
    }
    const Wm4::Vector3f v(a.vPoint.x, a.vPoint.y, a.vPoint.z);
    switch (a.eType) {
        case 0:
            for (const ToolManager::NewGroupRecord& group : pManager->GetNewGroupIDs())
                AppendValue(r.vIntList, group.nGroupID);
            break;
        // Converts a single length carried in x; y and z of the result are not written.
        case 1: r.vPoint.x = pManager->SceneToWorld(a.vPoint.x); break;
        case 2: r.vPoint.x = pManager->WorldToScene(a.vPoint.x); break;
        case 3:
        case 4: {
            const std::shared_ptr<xgm::ICoordinateXForm3<float>> pMap = pManager->CreateCoordinateXForm();
            // The two kinds use the same map in opposite directions: 3 unmaps the point and 4 maps
            // it. Only 4 prints, with the input after "w" and the answer after "s".
            const Wm4::Vector3f w = a.eType == 3 ? pMap->UnmapPoint(v) : pMap->MapPoint(v);
            r.vPoint = SC::Vector{w.X(), w.Y(), w.Z()};
            if (a.eType == 4)
                xgm::DebugPrintf("w %f %f %f   s %f %f %f\n", static_cast<double>(v.X()), static_cast<double>(v.Y()),
                                 static_cast<double>(v.Z()), static_cast<double>(w.X()), static_cast<double>(w.Y()),
                                 static_cast<double>(w.Z()));
            break;
        }
        case 5: {
            ToolManager::ObjectList vObjects;
            pManager->GetNewObjects(vObjects);
            for (const std::shared_ptr<SceneObject>& pObject : vObjects)
                AppendValue(r.vIntList, pObject->GetID());
            break;
        }
        default: break;
    }
}

}  // namespace

namespace StoredCommandsExecutor {

bool ExecuteQueryCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    if (nIndex >= commands.Count())
        return false;
    SC::Command& cmd = commands.At(nIndex);
    if (cmd.eType != SC::SpatialQueryCommand && cmd.eType != SC::QueryCommand)
        return false;
    // Plain queries need a scene as well, although ExecutePlain is not given it.
    const std::shared_ptr<Scene> pScene = context.GetScene();
    if (pScene == nullptr)
        return false;
    if (cmd.eType == SC::SpatialQueryCommand)
        ExecuteSpatial(context, *pScene, cmd);
    else
        ExecutePlain(context, cmd);
    return true;
}

int GetQueryFilterMask() { return g_nQueryFilterMask; }

}  // namespace StoredCommandsExecutor

}  // namespace fc
