// The print tool's supports: kept apart from the objects as one surface per
// object, written into them as tagged face groups when the scene is saved or
// exported, and taken out again afterwards.

#include <algorithm>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "mesh/changes/IndexTagMapChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "spatial/IMeshOctree.h"
#include "prx/model/PRXTool.h"

namespace prx {
namespace {

const char* const kSupportGeometryType = "SUPPORT_GEOMETRY";
const char* const kSupportGraphKey = "SUPPORT_GRAPH_SEMANTICDB_TAG";

// The triangles of each face group the surface tags, groups in ascending order.
std::vector<std::vector<unsigned>> TaggedGroups(const xgm::GSurface& surface, uint32_t nTag)
{
    // Keeps one list per tagged group, also for a group without triangles, so callers must test
    // the lists and not just their number.
    std::vector<std::vector<unsigned>> vLists;
    for (unsigned nGroup : surface.GetTagMap().GetIndices(nTag)) {
        std::vector<unsigned> vTriangles;
        FaceGroupUtils::GetGroupTriangles(*surface.GetMesh(), nGroup, vTriangles);
        vLists.push_back(std::move(vTriangles));
    }
    return vLists;
}

// Inserts a copy of the part into the target in a new face group the tag
// marks; with a change, the insertion and the tag are recorded in it.
void AppendTaggedPart(xgm::GSurface& target, const xgm::VFTriangleMesh& part, uint32_t nTag,
                      xgm::SurfaceChange* pChange)
{
    xgm::VFTriangleMesh& mesh = *target.GetMesh();
    // The part is const and every triangle needs the new group, hence the copy. The id is
    // allocated by the target's mesh, which keeps the part apart from the groups already there.
    xgm::VFTriangleMesh copy(part);
    const unsigned g = mesh.AllocateGroupID();
    FaceGroupUtils::SetAllTrianglesGroup(copy, g);
    std::shared_ptr<xgm::MeshChange> pMeshChange;
    if (pChange != nullptr) {
        // Nothing removed: the id bounds from before, so that undo restores them.
        pMeshChange = std::make_shared<xgm::MeshChange>();
        pMeshChange->SetRemovedTriangles(mesh, std::vector<unsigned>(), nullptr);
    }
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    xgm::IDMap triangleMap(xgm::IDMap::Dense);
    xgm::IDMap groupMap(xgm::IDMap::Shift);
    // A shift of 0 leaves group ids as they are, so the triangles arrive in group g, the one that
    // is tagged below. Any other shift would leave the tag on the wrong group.
    groupMap.SetShift(0);
    xgm::IDMap group2Map(xgm::IDMap::Shift);
    group2Map.SetShift(0);
    mesh.InsertMeshAtIDs(copy, vertexMap, &triangleMap, nullptr, &groupMap, &group2Map, false);
    target.GetTagMap().AddTag(nTag, g);
    if (pChange != nullptr) {
        auto pTagChange = std::make_shared<xgm::FaceGroupTagChange>();
        pTagChange->AddInsertedTag(nTag, g);
        // Possible only after the insertion, which fills the two maps from ids in the copy to ids
        // in the target.
        pMeshChange->SetAddedPart(copy, mesh, vertexMap, triangleMap);
        pChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pTagChange));
        pChange->AddChange(pMeshChange);
    }
    xgm::IMeshOctree& octree = target.GetOctree();
    // An empty octree is left empty. One already filled must be given the new triangles, or
    // searches through it would miss the supports.
    if (!octree.IsEmpty()) {
        std::vector<unsigned> vInserted;
        for (unsigned tID = 0; tID < copy.GetMaxTriangleID(); ++tID) {
            const unsigned tNew = copy.IsTriangle(tID) ? triangleMap.GetNew(tID) : xgm::IMesh::InvalidID;
            if (tNew != xgm::IMesh::InvalidID) {
                vInserted.push_back(tNew);
            }
        }
        octree.InsertTriangles(vInserted, mesh.GetMaxTriangleID());
    }
}

}  // namespace

// Sees only supports already written into the objects as tagged faces. Those kept apart in
// m_mapSupportSurfaces do not count here; HasSupports answers for them.
bool PRXTool::HasSupportFaces() const
{
    // A hidden object does not print, so its supports ask for no printer.
    const std::vector<std::shared_ptr<fc::MeshSO>> vShown = GetShownPrintObjects();
    return m_pScene != nullptr &&
           CarrySupportFaces(*m_pScene, std::vector<std::shared_ptr<fc::SceneObject>>(vShown.begin(), vShown.end()));
}

bool PRXTool::CarrySupportFaces(fc::Scene& scene, const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    const std::shared_ptr<fc::SemanticDB> pDB = scene.GetSemanticDB();
    if (pDB == nullptr) {
        return false;
    }
    const uint32_t nTag = static_cast<uint32_t>(pDB->GetTypeID(kSupportGeometryType));
    for (const std::shared_ptr<fc::SceneObject>& pObject : vObjects) {
        const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject);
        const std::shared_ptr<xgm::GSurface> pSurface = pMesh != nullptr ? pMesh->GetSurface() : nullptr;
        if (pSurface == nullptr) {
            continue;
        }
        for (const std::vector<unsigned>& vTriangles : TaggedGroups(*pSurface, nTag)) {
            // A tag can outlast its triangles, so a tagged group alone is no proof of supports.
            if (!vTriangles.empty()) {
                return true;
            }
        }
    }
    return false;
}

// Two tags are in play because their numbers come from a scene's database: the faces are found by
// db's own tag, while the new surfaces carry nOutTag, which may belong to another scene. The
// surfaces are cleared at the start, so supports held only in that map are lost unless they were
// merged first. Graphs are overwritten only for the objects found.
bool PRXTool::ExtractTaggedSupports(fc::SemanticDB& db, uint32_t nOutTag,
                                    const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects,
                                    SupportSurfaces& surfaces, SupportGraphs& graphs)
{
    surfaces.clear();
    const uint32_t nTag = static_cast<uint32_t>(db.GetTypeID(kSupportGeometryType));
    bool bFound = false;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        const std::shared_ptr<xgm::GSurface> pSurface = pObject != nullptr ? pObject->GetSurface() : nullptr;
        if (pSurface == nullptr) {
            continue;
        }
        const std::vector<std::vector<unsigned>> vLists = TaggedGroups(*pSurface, nTag);
        // Also true for no lists at all, so untagged objects and those with only empty groups are
        // both passed over, without an entry in either map.
        if (std::all_of(vLists.begin(), vLists.end(), [](const std::vector<unsigned>& v) { return v.empty(); })) {
            continue;
        }
        auto pSupports = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        for (const std::vector<unsigned>& vTriangles : vLists) {
            xgm::VFTriangleMesh part;
            MeshUtils::GetSubMesh(mesh, part, vTriangles, nullptr, nullptr, false);
            AppendTaggedPart(*pSupports, part, nOutTag, nullptr);
            if (!pSurface->GetOctree().IsEmpty()) {
                // The octree lets go of the triangles while the mesh still has them; the mesh
                // removal follows.
                pSurface->GetOctree().RemoveTriangles(vTriangles);
            }
            std::set<unsigned> removed;
            MeshUtils::RemoveTriangles(mesh, vTriangles, removed, false);
        }
        // Loops over a set of its own, because RemoveTag alters the tag map the ids come from.
        for (unsigned nGroup : std::set<uint32_t>(pSurface->GetTagMap().GetIndices(nTag).begin(),
                                                  pSurface->GetTagMap().GetIndices(nTag).end())) {
            pSurface->GetTagMap().RemoveTag(nTag, nGroup);
        }
        // The object has to account for the space its supports filled, as those faces have just
        // left its mesh.
        pObject->AccumulateBounds(pSupports->GetMesh()->GetBounds());
        surfaces[pObject] = pSupports;
        // The graph moves from the database to the map: it is looked up first and then removed, so
        // that it is not held in both places.
        graphs[pObject] = db.FindElement(pObject, kSupportGraphKey);
        db.RemoveElements(pObject, kSupportGraphKey);
        bFound = true;
    }
    return bFound;
}

bool PRXTool::ExtractSupportGeometry(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects,
                                     SupportSurfaces& surfaces, SupportGraphs& graphs)
{
    const std::shared_ptr<fc::SemanticDB> pDB = m_pScene != nullptr ? m_pScene->GetSemanticDB() : nullptr;
    if (pDB == nullptr) {
        surfaces.clear();
        return false;
    }
    // Faces stay in the same scene here, so its database gives the tag to search for and the tag
    // to write.
    return ExtractTaggedSupports(*pDB, static_cast<uint32_t>(pDB->GetTypeID(kSupportGeometryType)), vObjects,
                                 surfaces, graphs);
}

bool PRXTool::ExtractSupportsFromPrintObjects()
{
    const bool bFound = ExtractSupportGeometry(m_vPrintObjects, m_mapSupportSurfaces, m_mapSupportGraphs);
    if (bFound) {
        RebuildSupportPreview();
    }
    return bFound;
}

// Copies the supports of all print objects, hidden ones too, into their meshes. The maps keep
// their entries, so until an extraction follows, the supports exist twice. Only groups tagged on
// the support surface are copied; an untagged surface would add no faces.
void PRXTool::MergeSupportsIntoObjects()
{
    const std::shared_ptr<fc::SemanticDB> pDB = m_pScene != nullptr ? m_pScene->GetSemanticDB() : nullptr;
    if (pDB == nullptr) {
        return;
    }
    const uint32_t nTag = static_cast<uint32_t>(pDB->GetTypeID(kSupportGeometryType));
    bool bMerged = false;
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
        std::shared_ptr<xgm::GSurface> pSupports;
        if (!GetSupportSurface(pObject, pSupports) || pObject->GetSurface() == nullptr) {
            continue;
        }
        bMerged = true;
        pObject->BeginExternalChange();
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        // One part per group, so that separate support groups remain separate inside the object.
        for (const std::vector<unsigned>& vTriangles : TaggedGroups(*pSupports, nTag)) {
            xgm::VFTriangleMesh part;
            MeshUtils::GetSubMesh(*pSupports->GetMesh(), part, vTriangles, nullptr, nullptr, false);
            AppendTaggedPart(*pObject->GetSurface(), part, nTag, pChange.get());
        }
        pObject->EndExternalSurfaceChange(pChange, true, true);
        const auto itr = m_mapSupportGraphs.find(pObject);
        // An element is added even without a graph, with null as its value.
        pDB->AddElement(pObject, itr != m_mapSupportGraphs.end() ? itr->second : nullptr, kSupportGraphKey);
    }
    // The merge and any pending move end one step together.
    const bool bPending = HasPendingTransform();
    CommitPending(true);
    if (bMerged || bPending) {
        PushInteractionGuard();
    }
}

// An entry in the map is not enough: it may hold null, as when SetSupportSurface puts back a state
// without supports, or a surface with no triangles. Both count as no supports.
bool PRXTool::HasSupports(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const auto itr = m_mapSupportSurfaces.find(pObject);
    return itr != m_mapSupportSurfaces.end() && itr->second != nullptr &&
           itr->second->GetMesh()->GetTriangleCount() > 0;
}

bool PRXTool::GetSupportSurface(const std::shared_ptr<fc::MeshSO>& pObject,
                                std::shared_ptr<xgm::GSurface>& pSurface) const
{
    if (!HasSupports(pObject)) {
        return false;
    }
    // HasSupports has already found the entry, so at() cannot throw. When there are none, pSurface
    // is left as the caller set it.
    pSurface = m_mapSupportSurfaces.at(pObject);
    return true;
}

bool PRXTool::SelectionHasSupports() const
{
    return !m_vSelectedObjects.empty() && HasSupports(m_vSelectedObjects.front());
}

void PRXTool::ClearSupports(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        m_mapSupportSurfaces.erase(pObject);
        m_mapSupportGraphs.erase(pObject);
    }
    RebuildSupportPreview();
}

// Replaces surface and graph together, since the graph describes that very surface. A null surface
// is allowed and means no supports. No history step is recorded here; that is left to the caller.
void PRXTool::SetSupportSurface(const std::shared_ptr<fc::MeshSO>& pObject,
                                const std::shared_ptr<xgm::GSurface>& pSurface,
                                const std::shared_ptr<fc::IStorableElement>& pGraph)
{
    m_mapSupportSurfaces[pObject] = pSurface;
    m_mapSupportGraphs[pObject] = pGraph;
    RebuildSupportPreview();
}

void PRXTool::RebuildSupportPreview()
{
    // Made once and refilled from then on, so whoever holds the preview surface keeps seeing the
    // present one.
    if (m_pSupportPreview == nullptr) {
        m_pSupportPreview = std::make_shared<xgm::GSurface>();
    }
    xgm::VFTriangleMesh& preview = *m_pSupportPreview->GetMesh();
    preview.Clear(true);
    // In print-object order, so that the preview does not depend on addresses;
    // a hidden object's supports are not drawn, as it is not.
    for (const std::shared_ptr<fc::MeshSO>& pObject : GetShownPrintObjects()) {
        std::shared_ptr<xgm::GSurface> pSupports;
        if (GetSupportSurface(pObject, pSupports)) {
            xgm::IDMap vertexMap(xgm::IDMap::Dense);
            preview.InsertMeshAtIDs(*pSupports->GetMesh(), vertexMap, nullptr, nullptr, nullptr, nullptr, true);
        }
    }
    // Cleared because it would still describe the triangles of the previous preview.
    m_pSupportPreview->GetOctree().Clear();
}

// Puts the whole surface into one new tagged group, replacing the groups its triangles had.
// MergeSupportsIntoObjects finds supports by this tag alone. Without a scene database the surface
// is left as it was.
void PRXTool::TagAsSupports(xgm::GSurface& surface) const
{
    const std::shared_ptr<fc::SemanticDB> pDB = m_pScene != nullptr ? m_pScene->GetSemanticDB() : nullptr;
    if (pDB == nullptr) {
        return;
    }
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const unsigned g = mesh.AllocateGroupID();
    FaceGroupUtils::SetAllTrianglesGroup(mesh, g);
    surface.GetTagMap().AddTag(static_cast<uint32_t>(pDB->GetTypeID(kSupportGeometryType)), g);
}

bool PRXTool::GenerateSupportsWithBackEnd(xgm::ProgressMonitor* pMonitor)
{
    PrintJob job = BeginSupports();
    RunPrintJob(job, pMonitor);
    // ApplyPrintJob stands first so that it runs even for a cancelled job. Success needs both its
    // result of 0 and no cancellation.
    return ApplyPrintJob(job) == 0 && !job.bCancelled;
}

}  // namespace prx
