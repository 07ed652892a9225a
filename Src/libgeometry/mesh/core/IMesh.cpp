/*
 * Supplies the parts of the mesh interface that need no knowledge of how a concrete mesh stores
 * its vertices and triangles. UV and scalar values live in sets beside the mesh, and the mesh
 * calls pick a set by index and forward to it, turning a triangle id into three vertex ids first
 * where needed. Creating a set and sizing it are separate steps: append it, initialize it once the
 * mesh has its vertices, then write values. The neighbourhood queries rest only on the virtual
 * triangle walk and GetTriangle, so a derived class that overrides those gets them working without
 * further code.
 */
#include "mesh/core/IMesh.h"

namespace xgm {

// ---- UVSet -------------------------------------------------------------------

bool IMesh::UVSet::GetUV(unsigned vID, Wm4::Vector2f& uv) const
{
    const Wm4::Vector2f* pUV = m_vUVs.find(vID);
    if (pUV == nullptr) {
        return false;
    }
    uv = *pUV;
    return true;
}

bool IMesh::UVSet::GetTriUVs(const unsigned nVertices[3], Wm4::Vector2f uv[3]) const
{
    for (int j = 0; j < 3; ++j) {
        if (!GetUV(nVertices[j], uv[j])) {
            return false;
        }
    }
    return true;
}

void IMesh::UVSet::SetUV(unsigned vID, const Wm4::Vector2f& uv)
{
    m_vUVs.set_existing(vID, uv);
}

void IMesh::UVSet::SetUVAndGrow(unsigned vID, const Wm4::Vector2f& uv)
{
    m_vUVs.set(vID, uv);
}

// Sized by the highest slot, not by the vertex count, because ids may have gaps: with live ids 0,
// 1 and 9 the count is 3, but the table must reach id 9.
void IMesh::UVSet::Initialize(const IPointSet& mesh)
{
    m_vUVs.clear(true);
    m_vUVs.resize(mesh.GetMaxVertexID());
}

void IMesh::UVSet::Clear()
{
    m_vUVs.clear(false);
}

// ---- ScalarSet ---------------------------------------------------------------

bool IMesh::ScalarSet::GetScalar(unsigned vID, float& fValue) const
{
    const float* pValue = m_vValues.find(vID);
    if (pValue == nullptr) {
        return false;
    }
    fValue = *pValue;
    return true;
}

bool IMesh::ScalarSet::GetTriScalars(const unsigned nVertices[3], float fValues[3]) const
{
    for (int j = 0; j < 3; ++j) {
        if (!GetScalar(nVertices[j], fValues[j])) {
            return false;
        }
    }
    return true;
}

// Unlike UVSet there is no growing setter here, so vertices appended past the initialized range
// need another Initialize, which also discards the values already stored.
void IMesh::ScalarSet::SetScalar(unsigned vID, float fValue)
{
    m_vValues.set_existing(vID, fValue);
}

void IMesh::ScalarSet::Initialize(const IPointSet& mesh)
{
    m_vValues.clear(true);
    m_vValues.resize(mesh.GetMaxVertexID());
}

void IMesh::ScalarSet::Clear()
{
    m_vValues.clear(false);
}

// ---- IMesh -------------------------------------------------------------------

IMesh::~IMesh()
{
    // The mesh owns these raw pointers, so any pointer obtained from GetUVSetPointer dangles from
    // here on.
    for (UVSet* pSet : m_vUVSets) {
        delete pSet;
    }
    for (ScalarSet* pSet : m_vScalarSets) {
        delete pSet;
    }
    m_vUVSets.clear();
    m_vScalarSets.clear();
}

unsigned IMesh::AppendVertex(const Wm4::Vector3f&, const Wm4::Vector3f*)
{
    return InvalidID;
}

unsigned IMesh::AppendTriangle(unsigned, unsigned, unsigned)
{
    return InvalidID;
}

bool IMesh::SetTriangle(unsigned, unsigned, unsigned, unsigned)
{
    return false;
}

void IMesh::Clear(bool)
{
    for (UVSet* pSet : m_vUVSets) {
        // Only the entries go; the set objects stay, so set indices and set pointers held by
        // callers remain valid.
        pSet->Clear();
    }
}

// Override this together with GetNextVtxTriangle. With both defaults the walk ends at once, and
// IsBoundaryVertex then returns true for every vertex.
void IMesh::BeginVtxTriangles(VtxNbrIterator&) const {}

unsigned IMesh::GetNextVtxTriangle(VtxNbrIterator&) const
{
    return InvalidID;
}

bool IMesh::IsBoundaryVertex(unsigned vID) const
{
    std::vector<unsigned> vTris;
    VtxNbrIterator it;
    it.vID = vID;
    BeginVtxTriangles(it);
    for (unsigned tID = GetNextVtxTriangle(it); tID != InvalidID; tID = GetNextVtxTriangle(it)) {
        // The ids are collected first because the search below rescans the list for each step
        // around the vertex.
        vTris.push_back(tID);
    }
    if (vTris.empty()) {
        return true;
    }

    // The start triangle's two other corners: walk from one towards the other.
    unsigned nOthers[2] = {InvalidID, InvalidID};
    int nFound = 0;
    const unsigned* pStart = GetTriangle(vTris[0]);
    for (int j = 0; j < 3 && nFound < 2; ++j) {
        if (pStart[j] != vID) {
            nOthers[nFound++] = pStart[j];
        }
    }
    unsigned nCurrent = nOthers[0];
    const unsigned nGoal = nOthers[1];
    if (nCurrent == nGoal) {
        return false;
    }

    std::vector<bool> vUsed(vTris.size(), false);
    // Example around vertex 0 with triangles (0,1,2), (0,2,3), (0,3,1): the start gives current 1
    // and goal 2; (0,3,1) leads to 3, then (0,2,3) leads to 2, so the fan is closed. Without
    // (0,3,1) nothing else contains 1 and the fan is open. Each pass marks one triangle as used or
    // returns, so the loop ends.
    while (true) {
        bool bStepped = false;
        // Index 0 is the start triangle; it holds both current and goal, so including it would
        // close every fan in one step.
        for (size_t i = 1; i < vTris.size(); ++i) {
            if (vUsed[i]) {
                continue;
            }
            const unsigned* pTri = GetTriangle(vTris[i]);
            if (pTri[0] != nCurrent && pTri[1] != nCurrent && pTri[2] != nCurrent) {
                continue;
            }
            vUsed[i] = true;
            unsigned nNext = InvalidID;
            for (int j = 0; j < 3; ++j) {
                if (pTri[j] != vID && pTri[j] != nCurrent) {
                    nNext = pTri[j];
                    break;
                }
            }
            nCurrent = nNext;
            bStepped = true;
            break;
        }
        if (!bStepped) {
            return true;
        }
        if (nCurrent == nGoal) {
            return false;
        }
    }
}

// OnBegin and OnEnd run even when the vertex has no triangles. The next id is fetched only after
// OnItem returns, so the callback must not change this vertex's adjacency.
void IMesh::ForEachVertexTriangle(unsigned vID, NeighborTriCallback& callback) const
{
    callback.OnBegin();
    VtxNbrIterator it;
    it.vID = vID;
    BeginVtxTriangles(it);
    for (unsigned tID = GetNextVtxTriangle(it); tID != InvalidID; tID = GetNextVtxTriangle(it)) {
        callback.OnItem(tID);
    }
    callback.OnEnd();
}

bool IMesh::HasUVSet(unsigned nSet) const
{
    return nSet < m_vUVSets.size();
}

// The new set has no buckets yet: call InitializeUVSet before SetUV, or write through
// SetUVAndGrow.
unsigned IMesh::AppendUVSet()
{
    m_vUVSets.push_back(new UVSet());
    return static_cast<unsigned>(m_vUVSets.size() - 1);
}

void IMesh::InitializeUVSet(unsigned nSet)
{
    m_vUVSets[nSet]->Initialize(*this);
}

bool IMesh::GetUV(unsigned vID, unsigned nSet, Wm4::Vector2f& uv) const
{
    return m_vUVSets[nSet]->GetUV(vID, uv);
}

bool IMesh::GetTriUVs(unsigned tID, unsigned nSet, Wm4::Vector2f uv[3]) const
{
    return m_vUVSets[nSet]->GetTriUVs(GetTriangle(tID), uv);
}

void IMesh::SetUV(unsigned vID, unsigned nSet, const Wm4::Vector2f& uv)
{
    m_vUVSets[nSet]->SetUV(vID, uv);
}

void IMesh::SetUVAndGrow(unsigned vID, unsigned nSet, const Wm4::Vector2f& uv)
{
    m_vUVSets[nSet]->SetUVAndGrow(vID, uv);
}

void IMesh::ClearUVSet(unsigned nSet)
{
    m_vUVSets[nSet]->Clear();
}

bool IMesh::HasScalarSet(unsigned nSet) const
{
    return nSet < m_vScalarSets.size();
}

unsigned IMesh::AppendScalarSet()
{
    m_vScalarSets.push_back(new ScalarSet());
    return static_cast<unsigned>(m_vScalarSets.size() - 1);
}

void IMesh::InitializeScalarSet(unsigned nSet)
{
    m_vScalarSets[nSet]->Initialize(*this);
}

bool IMesh::GetScalar(unsigned vID, unsigned nSet, float& fValue) const
{
    return m_vScalarSets[nSet]->GetScalar(vID, fValue);
}

bool IMesh::GetTriScalars(unsigned tID, unsigned nSet, float fValues[3]) const
{
    return m_vScalarSets[nSet]->GetTriScalars(GetTriangle(tID), fValues);
}

void IMesh::SetScalar(unsigned vID, unsigned nSet, float fValue)
{
    m_vScalarSets[nSet]->SetScalar(vID, fValue);
}

void IMesh::ClearScalarSet(unsigned nSet)
{
    m_vScalarSets[nSet]->Clear();
}

}  // namespace xgm
