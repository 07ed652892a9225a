#include "parameterization/PatchTopologyBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

const uint32_t kInvalid = IMesh::InvalidID;

// Moves an id that existed before a rebuild from the old set into the kept
// set, or files it as added.
void FileRebuiltID(uint32_t nID, std::set<uint32_t>& old, std::set<uint32_t>& updated, std::set<uint32_t>& added)
{
    if (old.erase(nID) != 0) {
        updated.insert(nID);
    } else {
        added.insert(nID);
    }
}

// Marks every mesh edge of the curve so that its chain is traced once.
void MarkCurveEdges(const std::shared_ptr<TEdge>& pEdge, BitSet& traced)
{
    if (!pEdge) {
        return;
    }
    for (uint32_t eID : pEdge->GetMeshEdges()) {
        if (eID < traced.size()) {
            traced.Set(eID);
        }
    }
}

}  // namespace

PatchTopologyUpdateResult::PatchTopologyUpdateResult() = default;
PatchTopologyUpdateResult::~PatchTopologyUpdateResult() = default;

PatchTopologyBuilder::PatchTopologyBuilder(std::shared_ptr<GSurface> pSurface, std::shared_ptr<PatchTopology> pTopology)
    : m_pSurface(std::move(pSurface)), m_pTopology(std::move(pTopology))
{
}

bool PatchTopologyBuilder::IsPatchVertex(const VFTriangleMesh& mesh, unsigned vID)
{
    if (mesh.ClassifyVertexGroups(vID) == 2) {
        return true;
    }
    return mesh.IsBoundaryVertex(vID) && mesh.IsGroupBoundaryVertex(vID);
}

bool PatchTopologyBuilder::IsVertexUnmoved(const VFTriangleMesh& mesh, unsigned vID,
                                           const std::shared_ptr<TVertex>& pVertex)
{
    const Wm4::Vector3f& v = mesh.GetVertexRef(vID);
    const Wm4::Vector3f& p = pVertex->Position;
    double fSum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = double(v[i]) - double(p[i]);
        fSum += d * d;
    }
    return float(std::sqrt(fSum)) < FLT_EPSILON;
}

bool PatchTopologyBuilder::IsPatchEdgeSeed(const VFTriangleMesh& mesh, unsigned eID)
{
    std::vector<unsigned> vTris;
    mesh.GetEdgeTriangles(eID, vTris);
    return vTris.size() == 2 && vTris[0] != kInvalid && vTris[1] != kInvalid &&
           mesh.GetTriangleGroup(vTris[0]) != mesh.GetTriangleGroup(vTris[1]);
}

void PatchTopologyBuilder::RebuildAll(PatchTopologyUpdateResult* pResult)
{
    if (!m_pSurface || !m_pTopology || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    PatchTopology& topology = *m_pTopology;

    // 1. The ids held before, to tell kept ids from added and removed ones.
    std::set<uint32_t> oldFaces;
    std::set<uint32_t> oldEdges;
    std::set<uint32_t> oldVertices;
    if (pResult != nullptr) {
        PatchTopologyElements all;
        topology.GetAllElements(all);
        for (const auto& pFace : all.vFaces) {
            oldFaces.insert(pFace->nID);
        }
        for (const auto& pEdge : all.vEdges) {
            oldEdges.insert(pEdge->nID);
        }
        for (const auto& pVertex : all.vVertices) {
            oldVertices.insert(pVertex->nID);
        }
    }

    // 2. Empty graph, counters at 0.
    topology.Clear();

    // 3. Faces: one per group, seeded at the group's lowest triangle id.
    std::vector<bool> vGroupSeeded(mesh.GetNextGroupID(), false);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const unsigned nGroup = mesh.GetTriangleGroup(tID);
        if (nGroup >= vGroupSeeded.size()) {
            vGroupSeeded.resize(size_t(nGroup) + 1, false);
        }
        if (vGroupSeeded[nGroup]) {
            continue;
        }
        vGroupSeeded[nGroup] = true;
        std::shared_ptr<TFace> pFace = topology.AddFace(tID);
        if (pFace && pResult != nullptr) {
            FileRebuiltID(pFace->nID, oldFaces, pResult->vUpdatedFaces, pResult->vAddedFaces);
        }
    }

    // 4. Patch vertices.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (!IsPatchVertex(mesh, vID)) {
            continue;
        }
        std::shared_ptr<TVertex> pVertex = topology.AddVertex(vID);
        if (pVertex && pResult != nullptr) {
            FileRebuiltID(pVertex->nID, oldVertices, pResult->vUpdatedVertices, pResult->vAddedVertices);
        }
    }

    // 5. Patch edges, each chain traced once from its lowest edge id.
    BitSet traced(mesh.GetMaxEdgeID());
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        const unsigned eID = *it;
        if (traced.Get(eID)) {
            continue;
        }
        vTris.clear();
        mesh.GetEdgeTriangles(eID, vTris);
        if (vTris.size() > 2) {
            DebugPrintf("[PatchTopologyBuilder::RebuildAll] Skipping non-manifold edge");
            continue;
        }
        if (!IsPatchEdgeSeed(mesh, eID)) {
            continue;
        }
        std::shared_ptr<TEdge> pEdge = topology.AddEdge(eID);
        MarkCurveEdges(pEdge, traced);
        if (pEdge && pResult != nullptr) {
            FileRebuiltID(pEdge->nID, oldEdges, pResult->vUpdatedEdges, pResult->vAddedEdges);
        }
    }

    // 6. What is left of the old ids was removed.
    if (pResult != nullptr) {
        pResult->vRemovedFaces = std::move(oldFaces);
        pResult->vRemovedEdges = std::move(oldEdges);
        pResult->vRemovedVertices = std::move(oldVertices);
    }
}

void PatchTopologyBuilder::UpdateWithinBounds(const Wm4::AxisAlignedBox3f& box, PatchTopologyUpdateResult* pResult)
{
    if (!m_pSurface || !m_pTopology || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    PatchTopologyUpdateResult privateResult;
    PatchTopologyUpdateResult& result = pResult != nullptr ? *pResult : privateResult;

    std::vector<unsigned> vTriangles;
    m_pSurface->GetOctree().CollectTrianglesInBox(box, vTriangles);

    // Asked before anything changes.
    PatchTopologyElements elements;
    m_pTopology->FindWithinBounds(box, elements);

    UpdateWithinBounds_Faces(box, result, vTriangles, elements);
    UpdateWithinBounds_Vertices(box, result, vTriangles, elements);
    UpdateWithinBounds_Edges(box, result, vTriangles, elements);
}

void PatchTopologyBuilder::UpdateWithinBounds_Faces(const Wm4::AxisAlignedBox3f& /*box*/,
                                                    PatchTopologyUpdateResult& result,
                                                    const std::vector<unsigned>& vTriangles,
                                                    const PatchTopologyElements& elements)
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    PatchTopology& topology = *m_pTopology;

    // 1. The first triangle met of each group refills its patch or seeds a new one.
    std::set<unsigned> groupsMet;
    std::vector<std::pair<std::shared_ptr<TFace>, unsigned>> vRefill;
    std::vector<unsigned> vNewSeeds;
    for (unsigned tID : vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned nGroup = mesh.GetTriangleGroup(tID);
        if (!groupsMet.insert(nGroup).second) {
            continue;
        }
        std::shared_ptr<TFace> pFace = topology.FindFaceForGroup(nGroup);
        if (pFace) {
            vRefill.emplace_back(pFace, tID);
        } else {
            vNewSeeds.push_back(tID);
        }
    }
    // 2. Refilled patches.
    for (const auto& refill : vRefill) {
        topology.InitializeFace(refill.first, refill.second);
        result.vUpdatedFaces.insert(refill.first->nID);
    }
    // 3. New patches.
    for (unsigned tID : vNewSeeds) {
        std::shared_ptr<TFace> pFace = topology.AddFace(tID);
        if (pFace) {
            result.vAddedFaces.insert(pFace->nID);
        }
    }
    // 4. Patches in the box whose seed is gone or now lies in another group.
    std::vector<std::shared_ptr<TFace>> vLeftBehind;
    for (const auto& pListed : elements.vFaces) {
        if (result.vUpdatedFaces.count(pListed->nID) != 0) {
            continue;
        }
        std::shared_ptr<TFace> pFace = topology.FindFace(pListed->nID);
        if (!pFace) {
            continue;
        }
        if (!mesh.IsTriangle(pFace->tSeed) || mesh.GetTriangleGroup(pFace->tSeed) != pFace->nGroupID) {
            topology.RemoveFace(pFace->nID);
            result.vRemovedFaces.insert(pFace->nID);
            vLeftBehind.push_back(pFace);
        }
    }
    // 5. A removed patch's group may live on outside the box, where no
    //    triangle of the box query reaches it: it gets a new patch, seeded at
    //    the first of its former triangles still in the group.
    //    When none is left there, a split group's other piece may still be
    //    somewhere; only then is the mesh searched, from its lowest id.
    for (const auto& pFace : vLeftBehind) {
        if (topology.FindFaceForGroup(pFace->nGroupID)) {
            continue;
        }
        uint32_t tSeed = kInvalid;
        for (uint32_t tID : pFace->vTriangles) {
            if (mesh.IsTriangle(tID) && mesh.GetTriangleGroup(tID) == pFace->nGroupID) {
                tSeed = tID;
                break;
            }
        }
        for (auto it = mesh.TrianglesBegin(); tSeed == kInvalid && it != mesh.TrianglesEnd(); ++it) {
            if (mesh.GetTriangleGroup(*it) == pFace->nGroupID) {
                tSeed = *it;
            }
        }
        if (tSeed != kInvalid) {
            std::shared_ptr<TFace> pNew = topology.AddFace(tSeed);
            if (pNew) {
                result.vAddedFaces.insert(pNew->nID);
            }
        }
    }
}

void PatchTopologyBuilder::UpdateWithinBounds_Vertices(const Wm4::AxisAlignedBox3f& /*box*/,
                                                       PatchTopologyUpdateResult& result,
                                                       const std::vector<unsigned>& vTriangles,
                                                       const PatchTopologyElements& elements)
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    PatchTopology& topology = *m_pTopology;

    // 1. The distinct vertices of the triangles, ascending.
    std::vector<unsigned> vVertices;
    MeshIndexUtil::TrianglesToVertices(mesh, vTriangles, vVertices);

    // 2. Every patch vertex in the box goes.
    for (const auto& pVertex : elements.vVertices) {
        if (topology.RemoveVertex(pVertex->nID)) {
            result.vRemovedVertices.insert(pVertex->nID);
        }
    }
    // 3. Patch vertices made again where the rule holds.
    for (unsigned vID : vVertices) {
        if (!mesh.IsVertex(vID) || !IsPatchVertex(mesh, vID)) {
            continue;
        }
        std::shared_ptr<TVertex> pFound = topology.FindVertexForMeshVertex(vID);
        if (pFound && IsVertexUnmoved(mesh, vID, pFound)) {
            continue;
        }
        lgASSERT(pFound == std::shared_ptr<TVertex>());
        std::shared_ptr<TVertex> pVertex = topology.AddVertex(vID);
        if (pVertex) {
            result.vAddedVertices.insert(pVertex->nID);
        }
    }
}

void PatchTopologyBuilder::UpdateWithinBounds_Edges(const Wm4::AxisAlignedBox3f& /*box*/,
                                                    PatchTopologyUpdateResult& result,
                                                    const std::vector<unsigned>& vTriangles,
                                                    const PatchTopologyElements& elements)
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    PatchTopology& topology = *m_pTopology;

    // 1. The distinct edges of the triangles, ascending.
    std::vector<unsigned> vEdges;
    MeshIndexUtil::TrianglesToEdges(mesh, vTriangles, vEdges);

    // 2. Every curve in the box goes. A curve whose bounds meet the box may
    //    have no edge in the box's triangles (it bends around the box); its
    //    edges are seeds as well, or the curve would be lost.
    bool bExtraSeeds = false;
    for (const auto& pListed : elements.vEdges) {
        if (result.vUpdatedEdges.count(pListed->nID) != 0) {
            continue;
        }
        if (topology.FindEdge(pListed->nID)) {
            topology.RemoveEdge(pListed->nID);
            result.vRemovedEdges.insert(pListed->nID);
            for (uint32_t eID : pListed->GetMeshEdges()) {
                if (mesh.IsEdge(eID)) {
                    vEdges.push_back(eID);
                    bExtraSeeds = true;
                }
            }
        }
    }
    if (bExtraSeeds) {
        std::sort(vEdges.begin(), vEdges.end());
        vEdges.erase(std::unique(vEdges.begin(), vEdges.end()), vEdges.end());
    }

    // 3./4. Curves traced again, each chain once.
    BitSet traced(mesh.GetMaxEdgeID());
    for (unsigned eID : vEdges) {
        if (eID >= traced.size() || traced.Get(eID)) {
            continue;
        }
        if (mesh.IsNonManifold(eID)) {
            DebugPrintf("[PatchTopologyBuilder::UpdateWithinBounds_Edges] Skipping non-manifold edge\n");
            continue;
        }
        if (!IsPatchEdgeSeed(mesh, eID)) {
            continue;
        }
        std::shared_ptr<TEdge> pEdge = topology.AddEdge(eID);
        MarkCurveEdges(pEdge, traced);
        if (pEdge) {
            result.vAddedEdges.insert(pEdge->nID);
        }
    }
}

}  // namespace xgm
