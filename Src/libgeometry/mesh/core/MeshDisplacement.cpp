/*
 * Keeps tentative vertex positions and normals beside a mesh and bakes them in on request. The
 * record setters end in MakeCurrent, which gives the record the current stamp; GetVertex then
 * prefers that record to the mesh, and GetTriVertices reads through it. WriteBack moves a record
 * into the mesh and clears its stamp, after which readers see the mesh again. The notifications at
 * the end keep the records in step with the mesh's vertex ids.
 */
#include "mesh/core/MeshDisplacement.h"

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/detail/DisplacedVertexNormal.h"

namespace xgm {

namespace {

// The current stamp starts at 1, so a fresh record with stamp 0 is stale until a setter writes it.
MeshDisplacement::Displacement ZeroRecord()
{
    MeshDisplacement::Displacement d;
    d.vBasePos = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    d.vDisplacedPos = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    d.vNormal = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    d.nStamp = 0;
    return d;
}

}  // namespace

MeshDisplacement::MeshDisplacement(VFTriangleMesh* pMesh)
    : m_pMesh(pMesh), m_nCurrentStamp(1), m_vDisplacements(BlockSize), m_bTrackChanges(false)
{
}

MeshDisplacement::MeshDisplacement(const MeshDisplacement& other)
    : VertexAttribute(other),
      m_pMesh(other.m_pMesh),
      m_nCurrentStamp(other.m_nCurrentStamp),
      m_vDisplacements(other.m_vDisplacements),
      m_ChangedVertices(other.m_ChangedVertices),
      m_bTrackChanges(other.m_bTrackChanges),
      m_vUpdatedVertices(other.m_vUpdatedVertices),
      m_vUpdatedTriangles(other.m_vUpdatedTriangles),
      m_vScratch(other.m_vScratch)
{
}

MeshDisplacement::~MeshDisplacement() = default;

void MeshDisplacement::BeginNewStamp()
{
    // When the stamp goes from 4 to 5, records stamped 4 fail IsCurrent without being visited;
    // their contents stay in place.
    ++m_nCurrentStamp;
    m_ChangedVertices.clear();
}

void MeshDisplacement::MakeCurrent(unsigned vID)
{
    m_vDisplacements[vID].nStamp = m_nCurrentStamp;
    if (m_bTrackChanges) {
        m_ChangedVertices.insert(vID);
    }
}

void MeshDisplacement::InitVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal)
{
    Displacement& d = m_vDisplacements[vID];
    d.vBasePos = vPosition;
    d.vDisplacedPos = vPosition;
    d.vNormal = vNormal;
    MakeCurrent(vID);
}

void MeshDisplacement::SetVertexPosition(unsigned vID, const Wm4::Vector3f& vPosition)
{
    Displacement& d = m_vDisplacements[vID];
    d.vBasePos = vPosition;
    d.vDisplacedPos = vPosition;
    MakeCurrent(vID);
}

void MeshDisplacement::SetDisplacedPosition(unsigned vID, const Wm4::Vector3f& vPosition)
{
    m_vDisplacements[vID].vDisplacedPos = vPosition;
    MakeCurrent(vID);
}

// Starts from the mesh position, not from the record, so offsets do not add up: at mesh height 5,
// calls with 1 and then 2 leave the record at 7, not 8.
void MeshDisplacement::AddOffset(unsigned vID, const Wm4::Vector3f& vOffset)
{
    Wm4::Vector3f vPosition;
    m_pMesh->GetVertex(vID, vPosition);
    Displacement& d = m_vDisplacements[vID];
    d.vBasePos = vPosition + vOffset;
    d.vDisplacedPos = d.vBasePos;
    MakeCurrent(vID);
}

void MeshDisplacement::SetVertexNormal(unsigned vID, const Wm4::Vector3f& vNormal)
{
    Displacement& d = m_vDisplacements[vID];
    // A stale record may hold zeros or positions from an earlier stamp. Making it current would
    // bring those back and move the vertex, so the mesh position replaces them first; a current
    // record keeps its displaced position.
    if (d.nStamp != m_nCurrentStamp) {
        Wm4::Vector3f vPosition;
        m_pMesh->GetVertex(vID, vPosition);
        d.vBasePos = vPosition;
        d.vDisplacedPos = vPosition;
    }
    d.vNormal = vNormal;
    MakeCurrent(vID);
}

void MeshDisplacement::GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const
{
    if (IsCurrent(vID)) {
        const Displacement& d = m_vDisplacements[vID];
        vPosition = d.vDisplacedPos;
        if (pNormal != nullptr) {
            *pNormal = d.vNormal;
        }
    } else {
        m_pMesh->GetVertex(vID, vPosition, pNormal);
    }
}

// Each corner is decided on its own, so a triangle at the edge of a stroke can mix displaced and
// mesh corners.
void MeshDisplacement::GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals) const
{
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        GetVertex(pTri[j], vTri[j], pNormals != nullptr ? &pNormals[j] : nullptr);
    }
}

// Storing normals during the loop does not move any vertex: a stale record that becomes current
// here takes the mesh position, which GetVertex already returned for it.
template <class Container>
void MeshDisplacement::UpdateNormals(const Container& vertices, int nWeightMode, bool bSkipBoundary,
                                     float* pNormalsOut)
{
    size_t nOut = 0;
    for (unsigned vID : vertices) {
        if (bSkipBoundary && m_pMesh->IsBoundaryVertex(vID)) {
            continue;
        }
        const Wm4::Vector3f vNormal = detail::DisplacedVertexNormal(*this, vID, nWeightMode);
        // Skipped vertices leave no gap in the output. For the list 4, 7, 9 with 7 on the
        // boundary, the normal of 9 goes to floats 3 to 5, so a reader has to apply the same skip.
        if (pNormalsOut != nullptr) {
            pNormalsOut[3 * nOut + 0] = vNormal.X();
            pNormalsOut[3 * nOut + 1] = vNormal.Y();
            pNormalsOut[3 * nOut + 2] = vNormal.Z();
            ++nOut;
        } else {
            SetVertexNormal(vID, vNormal);
        }
    }
}

void MeshDisplacement::UpdateVertexNormals(const std::set<unsigned>& vertices, int nWeightMode, bool bSkipBoundary,
                                           float* pNormalsOut)
{
    UpdateNormals(vertices, nWeightMode, bSkipBoundary, pNormalsOut);
}

void MeshDisplacement::UpdateVertexNormals(const std::vector<unsigned>& vVertices, int nWeightMode,
                                           bool bSkipBoundary, float* pNormalsOut)
{
    UpdateNormals(vVertices, nWeightMode, bSkipBoundary, pNormalsOut);
}

// Expects a current record, since a stale one would put old values into the mesh. Clearing the
// stamp also means that a vertex listed twice in ApplyToMesh is written once.
void MeshDisplacement::WriteBack(unsigned vID, bool bRestore)
{
    Displacement& d = m_vDisplacements[vID];
    m_pMesh->SetVertex(vID, bRestore ? d.vBasePos : d.vDisplacedPos, &d.vNormal);
    d.nStamp = 0;
}

void MeshDisplacement::ApplyToMesh(const std::vector<unsigned>& vVertices, bool bRestore)
{
    for (unsigned vID : vVertices) {
        if (IsCurrent(vID)) {
            WriteBack(vID, bRestore);
        }
    }
}

void MeshDisplacement::Resize(unsigned nCount)
{
    while (m_vDisplacements.size() < nCount) {
        m_vDisplacements.push_back(ZeroRecord());
    }
}

void MeshDisplacement::OnVertexAdded(unsigned vID)
{
    if (vID >= m_vDisplacements.size()) {
        Resize(vID + 1);
    } else {
        // The id may have belonged to an earlier vertex; the reset keeps the new one from
        // inheriting its displacement.
        m_vDisplacements[vID] = ZeroRecord();
    }
}

void MeshDisplacement::OnVertexRemoved(unsigned vID)
{
    if (m_bTrackChanges) {
        m_ChangedVertices.erase(vID);
    }
    if (vID < m_vDisplacements.size()) {
        // The record itself stays, because records are indexed by vertex id and the others must
        // keep their places.
        m_vDisplacements[vID].nStamp = 0;
    }
}

// With two sources, one current and displaced by 2 along Z and one stale, the offsets sum to 2 and
// the factor is 0.5, so vID ends 1 above its mesh position. vID may be among the sources: its
// record is read in the loop and overwritten only afterwards. The early return for a count of 0
// also protects the division.
void MeshDisplacement::OnVertexMerged(unsigned vID, const unsigned* pSourceIDs, size_t nCount)
{
    if (!IsCurrent(vID) || pSourceIDs == nullptr || nCount == 0) {
        return;
    }
    Wm4::Vector3f vOffset(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f vNormal(0.0f, 0.0f, 0.0f);
    for (size_t k = 0; k < nCount; ++k) {
        const unsigned sID = pSourceIDs[k];
        Wm4::Vector3f vMeshPos, vMeshNormal;
        m_pMesh->GetVertex(sID, vMeshPos, &vMeshNormal);
        if (IsCurrent(sID)) {
            const Displacement& d = m_vDisplacements[sID];
            vOffset += d.vDisplacedPos - vMeshPos;
            vNormal += d.vNormal;
        } else {
            vNormal += vMeshNormal;
        }
    }
    const float fInv = 1.0f / static_cast<float>(nCount);
    AddOffset(vID, vOffset * fInv);
    SetVertexNormal(vID, vNormal * fInv);
}

}  // namespace xgm
