/*
 * Saves the state of mesh elements just before an edit changes them, and resets those records for
 * the next period. BeginTracking takes the id bounds and marks free slots;
 * MarkVertexTrianglesModified then passes triangles to MarkTriangleModified, which saves one with
 * its UV data and hands its corners to MarkVertexModified. The bit sets tell a first report from a
 * repeated one, so a later report does not overwrite a saved state. The per-layer vectors share
 * one index, the layer's place in m_vUVLayers.
 */
#include "mesh/core/MeshChangeTracker.h"

#include "base/DebugAssert.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/detail/VertexFlagWord.h"

namespace xgm {

MeshChangeTracker::MeshChangeTracker()
    : m_pMesh(nullptr), m_nVertexBound(0), m_nTriangleBound(0), m_bCheckChanges(false)
{
}

MeshChangeTracker::~MeshChangeTracker() = default;

// Four vectors grow together so that one layer number indexes all of them. The appended state
// holds zeros until the next BeginTracking reads the layer's real bounds.
void MeshChangeTracker::AddUVLayer(UVLayerMesh* pLayer)
{
    if (pLayer == nullptr) {
        return;
    }
    m_vUVLayers.push_back(pLayer);
    m_vSavedUVTriangles.emplace_back();
    m_vSavedUVVertices.emplace_back();
    m_vUVLayerStates.emplace_back();
}

void MeshChangeTracker::Initialize(VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    BeginTracking(false);
}

// The per-layer records are taken over by position, and later reports index them with this
// tracker's own layer numbers, so both trackers need the same layers in the same order.
void MeshChangeTracker::CopyRecordsFrom(const MeshChangeTracker& other)
{
    if (&other == this) {
        return;
    }
    m_vVertices = other.m_vVertices;
    m_nVertexBound = other.m_nVertexBound;
    m_ModifiedVertices = other.m_ModifiedVertices;
    m_vTriangles = other.m_vTriangles;
    m_nTriangleBound = other.m_nTriangleBound;
    m_ModifiedTriangles = other.m_ModifiedTriangles;
    m_UntouchedTriangles = other.m_UntouchedTriangles;
    m_vSavedUVTriangles = other.m_vSavedUVTriangles;
    m_vSavedUVVertices = other.m_vSavedUVVertices;
    m_vUVLayerStates = other.m_vUVLayerStates;
    m_AddedSubMesh.CopyAsIs(other.m_AddedSubMesh);
    m_vAddedTriangles = other.m_vAddedTriangles;
    m_bCheckChanges = other.m_bCheckChanges;
    m_copyMesh.CopyAsIs(other.m_copyMesh);
}

// Also works with no mesh bound: both id bounds become 0, so later vertex and triangle reports
// fail their range test before the mesh pointer is used.
void MeshChangeTracker::BeginTracking(bool bCopyMesh)
{
    m_vTriangles.clear();
    m_nTriangleBound = m_pMesh != nullptr ? m_pMesh->GetMaxTriangleID() : 0;
    m_ModifiedTriangles.Resize(m_nTriangleBound);
    m_UntouchedTriangles.Resize(m_nTriangleBound);

    m_vVertices.clear();
    m_nVertexBound = m_pMesh != nullptr ? m_pMesh->GetMaxVertexID() : 0;
    m_ModifiedVertices.Resize(m_nVertexBound);

    // Free slots count as modified from the start, so they are never saved:
    // a triangle created there during the edit is found as new, and a vertex
    // created there is not put back as an old one by undo.
    if (m_pMesh != nullptr) {
        // With a bound of 5 and only slot 3 free, triangle 3 starts out modified and 0, 1, 2 and 4
        // start out untouched.
        m_pMesh->MarkTriangleSlots(0, m_nTriangleBound, m_UntouchedTriangles, m_ModifiedTriangles);
        for (unsigned vID = 0; vID < m_nVertexBound; ++vID) {
            if (!m_pMesh->IsVertex(vID)) {
                m_ModifiedVertices.Set(vID);
            }
        }
    }

    for (size_t nLayer = 0; nLayer < m_vUVLayers.size(); ++nLayer) {
        const UVLayerMesh& layer = *m_vUVLayers[nLayer];
        m_vUVLayerStates[nLayer] = {layer.GetNextGroupID(), layer.GetMaxVertexID(), layer.GetMaxTriangleID()};
    }
    for (auto& saved : m_vSavedUVTriangles) {
        saved.clear();
    }
    for (auto& saved : m_vSavedUVVertices) {
        saved.clear();
    }

    if (m_pMesh != nullptr && (bCopyMesh || m_bCheckChanges)) {
        m_copyMesh.Copy(*m_pMesh, false);
    } else {
        // A copy from an earlier period would only mislead TestChange.
        m_copyMesh.Clear(false);
    }
}

void MeshChangeTracker::MarkVertexModified(unsigned vID)
{
    // The range test comes first because the bit set is sized to the bound: with a bound of 100,
    // id 99 is looked up and id 100 is dropped.
    if (vID >= m_nVertexBound || m_ModifiedVertices.Get(vID)) {
        return;
    }
    // A vertex that is gone already has no state left to save; it was live
    // when tracking began, so whoever removed it reported it too late.
    if (!m_pMesh->IsVertex(vID)) {
        return;
    }
    m_ModifiedVertices.Set(vID);
    // The reference points into the list's storage and may dangle after the next Append, so the
    // record is filled at once.
    SavedVertex& saved = m_vVertices.Append(vID);
    m_pMesh->GetVertex(vID, saved.vPosition, &saved.vNormal);
    m_pMesh->GetVertexColor(vID, saved.vColor);
    saved.vAux = m_pMesh->GetVertexAux(vID);
    saved.nFlags = detail::ReadVertexFlags(*m_pMesh, vID);
    saved.nNewIndex = 0;
}

void MeshChangeTracker::MarkVerticesModified(const std::vector<unsigned>& vVertices)
{
    for (unsigned vID : vVertices) {
        MarkVertexModified(vID);
    }
}

void MeshChangeTracker::MarkTriangleModified(unsigned tID)
{
    if (tID >= m_nTriangleBound || m_ModifiedTriangles.Get(tID)) {
        return;
    }
    if (!m_pMesh->IsTriangle(tID)) {
        return;
    }
    m_ModifiedTriangles.Set(tID);
    m_UntouchedTriangles.Set(tID, false);

    SavedTriangle& info = m_vTriangles.Append(tID);
    m_pMesh->GetTriangle(tID, info.nTri);
    info.nGroupID = m_pMesh->GetTriangleGroup(tID);
    info.nGroupID2 = m_pMesh->GetTriangleSecondaryGroup(tID);
    // The saved triangle names its corners by id, so their states are saved with it; a corner
    // reported earlier keeps its first record.
    for (unsigned v : info.nTri) {
        MarkVertexModified(v);
    }

    for (size_t nLayer = 0; nLayer < m_vUVLayers.size(); ++nLayer) {
        const UVLayerMesh* pLayer = m_vUVLayers[nLayer];
        if (pLayer == nullptr || !pLayer->IsTriangle(tID)) {
            continue;
        }
        SavedUVTriangle& uvInfo = m_vSavedUVTriangles[nLayer][tID];
        pLayer->GetTriangle(tID, uvInfo.nTri);
        uvInfo.nGroupID = pLayer->GetTriangleGroup(tID);
        // A UV vertex keeps the position of its first save: a later report of
        // another triangle around it may come after the edit already moved it.
        std::map<unsigned, SavedUVVertex>& uvVertices = m_vSavedUVVertices[nLayer];
        // Layer vertices have no bit marks, so presence in the map shows that one is saved. Two
        // triangles sharing UV vertex 8 produce one record for it.
        for (unsigned uvID : uvInfo.nTri) {
            if (uvVertices.find(uvID) == uvVertices.end()) {
                SavedUVVertex& uvSaved = uvVertices[uvID];
                pLayer->GetVertex(uvID, uvSaved.vPosition, &uvSaved.vNormal);
                pLayer->GetVertexColor(uvID, uvSaved.vColor);
                uvSaved.vAux = pLayer->GetVertexAux(uvID);
            }
        }
    }

    if (m_bCheckChanges) {
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        for (int k = 0; k < 3; ++k) {
            lgASSERT(nTri[k] == info.nTri[k]);
            lgASSERT(m_vVertices.find(nTri[k]) != m_vVertices.end());
        }
    }
}

void MeshChangeTracker::MarkTrianglesModified(const std::vector<unsigned>& vTriangles)
{
    for (unsigned tID : vTriangles) {
        MarkTriangleModified(tID);
    }
}

// The vertex itself is saved only as a corner of the triangles found; one without triangles leaves
// no record here and needs MarkVertexModified.
void MeshChangeTracker::MarkVertexTrianglesModified(unsigned vID)
{
    if (m_pMesh == nullptr || !m_pMesh->IsVertex(vID)) {
        return;
    }
    std::vector<unsigned> vTriangles;
    m_pMesh->GetVertexTriangles(vID, vTriangles, false);
    MarkTrianglesModified(vTriangles);
}

}  // namespace xgm
