// The record-building half of MeshChangeTracker: turning what the tracker saved
// into a MeshChange or VertexChange, and the check-mode verification of both.
// The recording half, which edits report to, is in mesh/core.
#include "mesh/core/MeshChangeTracker.h"

#include <algorithm>
#include <future>

#include "base/DebugAssert.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"
#include "platform/DebuggerBreak.h"

namespace xgm {

namespace {

void WriteVertexFlags(VFTriangleMesh& mesh, unsigned vID, uint32_t nFlags)
{
    for (unsigned nBit = 0; nBit < 32; ++nBit) {
        if ((nFlags & (1u << nBit)) != 0) {
            mesh.SetVertexFlag(vID, nBit);
        }
    }
}

// Same triangle count, and every live triangle of `result` live in
// `expected` with the same corners.
bool HaveSameTriangles(const VFTriangleMesh& result, const VFTriangleMesh& expected, bool bBreakOnFailure)
{
    bool bSame = result.GetTriangleCount() == expected.GetTriangleCount();
    for (auto it = result.TrianglesBegin(); bSame && it != result.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        if (!expected.IsTriangle(tID)) {
            bSame = false;
            break;
        }
        const unsigned* pA = result.GetTriangle(tID);
        const unsigned* pB = expected.GetTriangle(tID);
        bSame = pA[0] == pB[0] && pA[1] == pB[1] && pA[2] == pB[2];
    }
    if (!bSame && bBreakOnFailure) {
        BreakIntoDebugger();
    }
    return bSame;
}

// Saved triangles from which the removed part is built beside the added
// part, on a thread of its own (below, the thread costs more than it saves).
constexpr size_t kRemovedPartAside = 4096;

}  // namespace

bool MeshChangeTracker::AccumulateChange(MeshChange& change, bool bTest)
{
    if (m_pMesh == nullptr) {
        return !bTest;
    }
    const VFTriangleMesh& mesh = *m_pMesh;

    // The removed part reads only the saved records and writes only the
    // change's removed part; the added part reads only the mesh and writes
    // only the change's added part. A large edit (a boolean's, whose added
    // part is a whole tool side) builds the two side by side.
    const auto buildRemoved = [&]() {
        // Removed part: the saved vertices, then the saved triangles, each in
        // ascending id; entry k of an id list is the mesh id of sub-mesh element k.
        VFTriangleMesh* pRemoved = nullptr;
        std::vector<unsigned>* pRemovedTriangles = nullptr;
        std::vector<unsigned>* pRemovedVertices = nullptr;
        change.GetRemovedPart(pRemoved, pRemovedTriangles, pRemovedVertices);
        pRemoved->Clear(false);
        pRemovedTriangles->clear();
        pRemovedVertices->clear();
        for (auto& entry : m_vVertices) {
            SavedVertex& saved = entry.second;
            const unsigned vNew = pRemoved->AppendVertex(saved.vPosition, &saved.vNormal);
            pRemoved->SetVertexColor(vNew, saved.vColor);
            pRemoved->SetVertexAux(vNew, saved.vAux);
            WriteVertexFlags(*pRemoved, vNew, saved.nFlags);
            if (vNew >= pRemovedVertices->size()) {
                pRemovedVertices->resize(vNew + 1, IMesh::InvalidID);
            }
            (*pRemovedVertices)[vNew] = entry.first;
            saved.nNewIndex = vNew;
        }
        for (const auto& entry : m_vTriangles) {
            const SavedTriangle& saved = entry.second;
            unsigned nCorners[3];
            bool bAllSaved = true;
            for (int k = 0; k < 3; ++k) {
                auto it = m_vVertices.find(saved.nTri[k]);
                bAllSaved = bAllSaved && it != m_vVertices.end();
                nCorners[k] = bAllSaved ? it->second.nNewIndex : IMesh::InvalidID;
            }
            // A corner that could not be saved (check mode reports it when the
            // triangle is reported) leaves nothing to rebuild the triangle from.
            if (!bAllSaved) {
                continue;
            }
            const unsigned tNew =
                pRemoved->AppendTriangleInGroup(nCorners[0], nCorners[1], nCorners[2], saved.nGroupID, saved.nGroupID2);
            if (tNew == IMesh::InvalidID) {
                continue;
            }
            pRemoved->SetTriangleGroup(tNew, saved.nGroupID);
            if (tNew >= pRemovedTriangles->size()) {
                pRemovedTriangles->resize(tNew + 1, IMesh::InvalidID);
            }
            (*pRemovedTriangles)[tNew] = entry.first;
        }
        change.PackRemovedPart();
        // The id bounds of the tracking start: an undo leaves no free ids above them.
        change.SetMeshBounds(m_nVertexBound, m_nTriangleBound);
    };
    const auto buildAdded = [&]() {
        // Added part: every live triangle that was reported or did not exist when
        // tracking began, in ascending id.
        m_vAddedTriangles.clear();
        const unsigned nMaxTriangleID = mesh.GetMaxTriangleID();
        const unsigned nBelowBoth = std::min(m_nTriangleBound, nMaxTriangleID);
        for (unsigned tID = 0; tID < nBelowBoth; ++tID) {
            if (!m_UntouchedTriangles.Get(tID) && mesh.IsTriangle(tID)) {
                m_vAddedTriangles.push_back(tID);
            }
        }
        for (unsigned tID = nBelowBoth; tID < nMaxTriangleID; ++tID) {
            if (mesh.IsTriangle(tID)) {
                m_vAddedTriangles.push_back(tID);
            }
        }

        // Ordered maps while the edited region is small: their size follows it,
        // not the mesh. A large region (a boolean's whole tool part) gets flat
        // tables, which then take less memory than the maps' nodes and no search.
        const IDMap::MapMode eMode = m_vAddedTriangles.size() < nMaxTriangleID / 8 ? IDMap::Sparse : IDMap::Dense;
        IDMap vertexMap(eMode);
        IDMap triangleMap(eMode);
        MeshUtils::GetSubMesh(mesh, m_AddedSubMesh, m_vAddedTriangles, &vertexMap, &triangleMap, false);
        vertexMap.Invert();
        triangleMap.Invert();
        if (m_bCheckChanges) {
            ReportInsertMeshLoops(vertexMap);
        }
        change.SetAddedPart(m_AddedSubMesh, mesh, vertexMap, triangleMap);
    };
    if (m_bCheckChanges) {
        VerifyUntouchedTriangles();
    }
    if (m_vTriangles.size() >= kRemovedPartAside && !m_bCheckChanges && !bTest) {
        // A future of std::async waits for its thread when it goes, so the
        // removed part's is waited for whatever the added part does.
        std::future<void> removed = std::async(std::launch::async, buildRemoved);
        buildAdded();
        removed.get();
    } else {
        buildRemoved();
        buildAdded();
    }

    StoreUVParts(change);

    if (m_bCheckChanges || bTest) {
        const bool bPassed = TestChange(change, true);
        if (bTest) {
            return bPassed;
        }
    }
    return true;
}

void MeshChangeTracker::StoreUVParts(MeshChange& change)
{
    // Per layer: a compact snapshot of the saved UV triangles, tied to the
    // layer's ids by two ordered maps (sized by the records, not by the
    // layer's id bounds). Every layer gets parts of its own, an empty one
    // included, so that no layer replays another layer's triangles.
    for (size_t nLayer = 0; nLayer < m_vUVLayers.size(); ++nLayer) {
        const UVLayerMesh& layer = *m_vUVLayers[nLayer];
        std::map<unsigned, SavedUVVertex>& uvVertices = m_vSavedUVVertices[nLayer];
        const std::map<unsigned, SavedUVTriangle>& uvTriangles = m_vSavedUVTriangles[nLayer];
        UVLayerMesh snapshot;
        IDMap vertexMap(IDMap::Sparse);
        IDMap triangleMap(IDMap::Sparse);
        vertexMap.Initialize(layer.GetMaxVertexID(), static_cast<unsigned>(uvVertices.size()));
        triangleMap.Initialize(layer.GetMaxTriangleID(), static_cast<unsigned>(uvTriangles.size()));
        for (auto& entry : uvVertices) {
            SavedUVVertex& saved = entry.second;
            saved.nNewIndex = snapshot.AppendVertex(saved.vPosition, &saved.vNormal);
            snapshot.SetVertexColor(saved.nNewIndex, saved.vColor);
            snapshot.SetVertexAux(saved.nNewIndex, saved.vAux);
            vertexMap.SetMapping(entry.first, saved.nNewIndex);
        }
        for (const auto& entry : uvTriangles) {
            const SavedUVTriangle& saved = entry.second;
            const unsigned tNew = snapshot.AppendTriangleInGroup(
                uvVertices[saved.nTri[0]].nNewIndex, uvVertices[saved.nTri[1]].nNewIndex,
                uvVertices[saved.nTri[2]].nNewIndex, saved.nGroupID, IMesh::InvalidID);
            if (tNew != IMesh::InvalidID) {
                snapshot.SetTriangleGroup(tNew, saved.nGroupID);
                triangleMap.SetMapping(entry.first, tNew);
            }
        }
        const unsigned nChangeLayer = static_cast<unsigned>(nLayer);
        change.SetRemovedUVPart(nChangeLayer, snapshot, vertexMap, triangleMap);
        const UVLayerState& before = m_vUVLayerStates[nLayer];
        change.SetRemovedUVLayerState(nChangeLayer, before.nNextGroupID, before.nVertexBound, before.nTriangleBound);
        change.SetAddedUVTriangles(nChangeLayer, layer);
    }
}

bool MeshChangeTracker::GetVertexChange(VertexChange& change, bool bTest)
{
    lgASSERT_AS(!bTest, "! bTest");
    if (m_pMesh == nullptr) {
        return true;
    }
    change.Reserve(m_vVertices.size());
    for (const auto& entry : m_vVertices) {
        const unsigned vID = entry.first;
        // A vertex the edit removed has no current values (and belongs in a
        // MeshChange, not here).
        if (!m_pMesh->IsVertex(vID)) {
            continue;
        }
        const SavedVertex& saved = entry.second;
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        Wm4::Vector4f vColor;
        m_pMesh->GetVertex(vID, vPosition, &vNormal);
        m_pMesh->GetVertexColor(vID, vColor);
        change.AddVertex(*m_pMesh, vID, saved.vPosition, saved.vNormal, saved.vColor, vPosition, vNormal, vColor);
    }
    return true;
}

void MeshChangeTracker::VerifyUntouchedTriangles() const
{
    for (unsigned tID = 0; tID < m_nTriangleBound; ++tID) {
        if (!m_UntouchedTriangles.Get(tID)) {
            continue;
        }
        const bool bLive = m_pMesh->IsTriangle(tID);
        const bool bInCopy = tID < m_copyMesh.GetMaxTriangleID() && m_copyMesh.IsTriangle(tID);
        lgASSERT_AS(bLive, "m_pMesh->IsTriangle(tID)");
        lgASSERT_AS(bInCopy, "m_copyMesh.IsTriangle(tID)");
        if (!bLive || !bInCopy) {
            continue;
        }
        unsigned nNewTri[3];
        unsigned nOldTri[3];
        m_pMesh->GetTriangle(tID, nNewTri);
        m_copyMesh.GetTriangle(tID, nOldTri);
        for (int j = 0; j < 3; ++j) {
            lgASSERT(nNewTri[j] == nOldTri[j]);
            if (!m_copyMesh.IsVertex(nOldTri[j]) || !m_pMesh->IsVertex(nNewTri[j])) {
                continue;
            }
            const Wm4::Vector3f vOld = m_copyMesh.GetVertexRef(nOldTri[j]);
            const Wm4::Vector3f vNew = m_pMesh->GetVertexRef(nNewTri[j]);
            lgASSERT_AS((vOld - vNew).SquaredLength() < 0.000001f,
                        "( m_copyMesh.GetVertex(nOldTri[j]) - m_pMesh->GetVertex(nNewTri[j]) )"
                        ".SquaredLength() < 0.000001f");
        }
    }
}

void MeshChangeTracker::ReportInsertMeshLoops(const IDMap& subToMesh) const
{
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(m_AddedSubMesh, vLoops);
    DebugPrintf("Found %d loops on insert mesh", static_cast<int>(vLoops.size()));
    // Per loop vertex (mesh id): whether its prior state was saved, and whether
    // it lies on the boundary of the whole mesh (loops of such vertices follow
    // holes of the mesh, the others the seam with the untouched part).
    for (const std::vector<unsigned>& vLoop : vLoops) {
        for (unsigned vSub : vLoop) {
            const unsigned vID = subToMesh.GetNew(vSub);
            const bool bKnown = vID != IMesh::InvalidID && m_pMesh->IsVertex(vID);
            const int nSaved = (bKnown && vID < m_nVertexBound && m_ModifiedVertices.Get(vID)) ? 1 : 0;
            const int nOnBoundary = (bKnown && m_pMesh->IsBoundaryVertex(vID)) ? 1 : 0;
            DebugPrintf("Vertex %d - flag %d  IsOutBoundary %d\n", static_cast<int>(vID), nSaved, nOnBoundary);
        }
    }
}

bool MeshChangeTracker::TestChange(MeshChange& change, bool bBreakOnFailure)
{
    lgASSERT(m_copyMesh.GetTriangleCount() != 0);
    if (m_pMesh == nullptr) {
        return false;
    }

    GSurface forward;
    forward.GetMesh()->Copy(m_copyMesh, false);
    change.Apply(forward, true, false, false);
    if (!HaveSameTriangles(*forward.GetMesh(), *m_pMesh, bBreakOnFailure)) {
        DebugPrintf("[MeshChangeTracker::TestChange] FAILED on forward\n");
        return false;
    }

    GSurface backward;
    backward.GetMesh()->Copy(*m_pMesh, false);
    change.Apply(backward, false, false, false);
    if (!HaveSameTriangles(*backward.GetMesh(), m_copyMesh, bBreakOnFailure)) {
        DebugPrintf("[MeshChangeTracker::TestChange] FAILED on back\n");
        return false;
    }
    DebugPrintf("[MeshChangeTracker::TestChange] OK\n");
    return true;
}

}  // namespace xgm
