/*
 * Shows a chosen part of a base triangle mesh under the base's own ids, using one sparse set of
 * shown vertices and one of shown triangles. Geometry is read straight from the base, while
 * membership tests, iteration and walks around a vertex are filtered by the sets. The mask owns UV
 * set 0, separate from the base's UVs, and the initialisers fill it after SetMesh has emptied
 * everything. Projection to UV blends the nearest shown vertices, and projection from UV goes
 * through a tree over the base's triangles that sees shown ones only.
 */
#include "mesh_processing/VFMeshMask.h"

#include <cmath>

#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "spatial/IMeshUVBVTree.h"

namespace xgm {

namespace {

// Position of a masked walk: the current id of the set, InvalidID past the end.
struct MaskIteratorState
{
    const spvector<bool>* pSet;
    unsigned nID;
};

MaskIteratorState* MakeState(const spvector<bool>& set, bool bBegin)
{
    // The end position and the start of an empty set both hold InvalidID, so they compare equal
    // and a loop over an empty mask ends at once.
    MaskIteratorState* pState = new MaskIteratorState{&set, IMesh::InvalidID};
    unsigned nFirst = 0;
    if (bBegin && set.next_at_or_after(0, nFirst)) {
        pState->nID = nFirst;
    }
    return pState;
}

void Advance(void* pState)
{
    MaskIteratorState& state = *static_cast<MaskIteratorState*>(pState);
    unsigned nNext = 0;
    // A walk already at the end stays there, and the second test keeps the search from starting at
    // InvalidID itself. With ids 2 and 5 in the set, the walk goes 2, 5, InvalidID.
    if (state.nID != IMesh::InvalidID && state.nID + 1 != IMesh::InvalidID &&
        state.pSet->next_at_or_after(state.nID + 1, nNext)) {
        state.nID = nNext;
    } else {
        state.nID = IMesh::InvalidID;
    }
}

bool StatesEqual(const void* pA, const void* pB)
{
    const MaskIteratorState& a = *static_cast<const MaskIteratorState*>(pA);
    const MaskIteratorState& b = *static_cast<const MaskIteratorState*>(pB);
    // The set is compared too, so a vertex walk never equals a triangle walk or a walk of another
    // mask, even when both are at their ends.
    return a.pSet == b.pSet && a.nID == b.nID;
}

// Passes on only the triangles the mask shows.
class MaskMeshSkipThruCallback : public IMesh::NeighborTriCallback
{
public:
    MaskMeshSkipThruCallback(IMesh::NeighborTriCallback* pCallback, const VFMeshMask* pMask)
        : m_pCallback(pCallback), m_pMask(pMask)
    {
    }
    // Begin and end are swallowed here because ForEachVertexTriangle sends them to the real
    // callback itself; passing them on would deliver them twice.
    void OnBegin() override {}
    void OnItem(unsigned tID) override
    {
        if (m_pMask->IsTriangle(tID)) {
            m_pCallback->OnItem(tID);
        }
    }
    void OnEnd() override {}

private:
    IMesh::NeighborTriCallback* m_pCallback;
    const VFMeshMask* m_pMask;
};

}  // namespace

// The UV tree indexes the base's triangles; this source gives UVs only to the
// triangles the mask shows, so hidden ones never answer a query.
class VFMeshMask::ShownTriangleUVs : public IUVSource
{
public:
    explicit ShownTriangleUVs(const VFMeshMask* pMask) : m_pMask(pMask) {}
    bool HasVertexUV(unsigned vID) const override { return m_pMask->m_UVSource.HasVertexUV(vID); }
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const override
    {
        return m_pMask->m_UVSource.GetVertexUV(vID, uv);
    }
    bool HasTriangleUVs(unsigned tID) const override
    {
        // The mask test is needed besides the UV test: a hidden triangle can have UVs at all three
        // corners simply because shown neighbours share those vertices.
        return m_pMask->TestTriangle(tID) && m_pMask->m_UVSource.HasTriangleUVs(tID);
    }
    bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const override
    {
        return m_pMask->TestTriangle(tID) && m_pMask->m_UVSource.GetTriangleUVs(tID, uv);
    }

private:
    const VFMeshMask* m_pMask;
};

// Starts with no base mesh, where the count and membership queries answer 0 or false. The tree's
// UV source keeps a pointer to this very object, so it is only usable while the mask lives at this
// address.
VFMeshMask::VFMeshMask()
    : m_pMesh(nullptr),
      m_nMaxVertexID(0),
      m_nMaxTriangleID(0),
      m_pTreeUVs(new ShownTriangleUVs(this)),
      m_pUVTree(new IMeshUVBVTree())
{
    BindUVSetAndTree();
}

VFMeshMask::VFMeshMask(const VFTriangleMesh* pMesh) : VFMeshMask()
{
    SetMesh(pMesh);
}

VFMeshMask::~VFMeshMask() = default;

void VFMeshMask::BindUVSetAndTree()
{
    // Later code writes to set 0 without checking each time, so the set has to exist from the
    // start.
    if (!HasUVSet(0)) {
        AppendUVSet();
    }
    // The UV source reads the mask's own set, not the base's. It therefore stays valid when
    // SetMesh changes the base, and only the tree has to be bound again.
    m_UVSource.SetMesh(this, 0);
    m_pUVTree->SetMesh(m_pMesh, m_pTreeUVs.get());
}

// ---- Set-up ------------------------------------------------------------------------------

void VFMeshMask::SetMesh(const VFTriangleMesh* pMesh)
{
    // Changing the base drops all shown ids and UVs, since they refer to the former base's ids.
    // The sets are then sized to the new id bounds, not to the element counts, because ids may
    // have gaps. A null mesh leaves both bounds at 0.
    m_pMesh = pMesh;
    Clear(false);
    m_pUVTree->SetMesh(m_pMesh, m_pTreeUVs.get());
    m_nMaxVertexID = pMesh != nullptr ? pMesh->GetMaxVertexID() : 0;
    m_nMaxTriangleID = pMesh != nullptr ? pMesh->GetMaxTriangleID() : 0;
    m_VertexMask.resize(m_nMaxVertexID);
    m_TriangleMask.resize(m_nMaxTriangleID);
}

void VFMeshMask::ShowTrianglesWithUVs(const std::vector<bool>& vFlags, const IMesh::UVSet* pUVs)
{
    for (unsigned tID = 0; tID < vFlags.size(); ++tID) {
        if (!vFlags[tID]) {
            continue;
        }
        Wm4::Vector2f uv[3];
        // A flagged triangle without UVs at its corners stays hidden, so each triangle shown here
        // also has UVs in the mask's set. Flags are indexed by triangle id, and a set flag must
        // belong to an existing triangle of the base.
        if (pUVs == nullptr || !pUVs->GetTriUVs(m_pMesh->GetTriangle(tID), uv)) {
            continue;
        }
        m_TriangleMask.set(tID, true);
        const unsigned* pCorners = m_pMesh->GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            m_VertexMask.set(pCorners[k], true);
            SetUV(pCorners[k], 0, uv[k]);
        }
    }
}

bool VFMeshMask::InitializeFromUVPolygon(const VFTriangleMesh* pMesh, const std::vector<Wm4::Vector2f>& vPolygon,
                                         bool bUnsupported, bool bLargestComponentOnly)
{
    // A base without set 0 passes a null set on; the overload then marks no triangle.
    const IMesh::UVSet* pUVs = pMesh != nullptr && pMesh->HasUVSet(0) ? pMesh->GetUVSetPointer(0) : nullptr;
    return InitializeFromUVPolygon(pMesh, pUVs, vPolygon, bUnsupported, bLargestComponentOnly);
}

bool VFMeshMask::InitializeFromUVPolygon(const VFTriangleMesh* pMesh, const IMesh::UVSet* pUVs,
                                         const std::vector<Wm4::Vector2f>& vPolygon, bool bUnsupported,
                                         bool bLargestComponentOnly)
{
    // These refusals come before SetMesh, so the mask keeps its former content. A later failure
    // instead leaves it bound to the new mesh with nothing shown.
    if (bUnsupported || pMesh == nullptr) {
        return false;
    }
    SetMesh(pMesh);
    InitializeUVSet(0);

    // Triangles that overlap the polygon.
    const Polygon2<float> polygon(vPolygon);
    std::vector<bool> vFlags(pMesh->GetMaxTriangleID(), false);
    std::set<unsigned> marked;
    if (pUVs != nullptr) {
        for (auto it = pMesh->BeginTriangles(), itEnd = pMesh->EndTriangles(); it != itEnd; ++it) {
            const unsigned tID = *it;
            Wm4::Vector2f uv[3];
            if (!pUVs->GetTriUVs(pMesh->GetTriangle(tID), uv)) {
                continue;
            }
            // Overlap is decided by points in both directions: a triangle corner inside the
            // polygon, or a polygon vertex inside the triangle. The second test catches a small
            // polygon lying within one large triangle. For the triangle (0,0), (1,0), (0,1) and a
            // polygon vertex (0.2, 0.2), the weights are 0.6, 0.2 and 0.2, none negative, so the
            // triangle is marked.
            bool bOverlaps = polygon.Contains(uv[0]) || polygon.Contains(uv[1]) || polygon.Contains(uv[2]);
            for (size_t i = 0; !bOverlaps && i < vPolygon.size(); ++i) {
                float b0 = 0, b1 = 0, b2 = 0;
                BarycentricCoords2(uv[0], uv[1], uv[2], vPolygon[i], b0, b1, b2);
                bOverlaps = b0 >= 0.0f && b1 >= 0.0f && b2 >= 0.0f;
            }
            if (bOverlaps) {
                vFlags[tID] = true;
                marked.insert(tID);
            }
        }
    }

    if (bLargestComponentOnly) {
        std::vector<int> vLabels;
        int nComponents = 0, nLargest = 0;
        MeshUtils::LabelConnectedComponents(*pMesh, marked, vLabels, nComponents, nLargest);
        size_t nLargestSize = 0;
        for (int nLabel : vLabels) {
            nLargestSize += nLabel == nLargest ? 1 : 0;
        }
        // The labels are used below as an array indexed by triangle id, hence the check that their
        // number equals the id bound. A largest label that no triangle carries also counts as
        // failure.
        if (nLargestSize < 1 || vLabels.size() != pMesh->GetMaxTriangleID()) {
            return false;
        }
        for (size_t t = 0; t < vLabels.size(); ++t) {
            // Every flag is overwritten, so marked triangles of smaller components are dropped.
            vFlags[t] = vLabels[t] == nLargest;
        }
    }

    ShowTrianglesWithUVs(vFlags, pUVs);
    return true;
}

bool VFMeshMask::InitializeFromUVs(const VFTriangleMesh* pMesh, bool bUnsupported)
{
    if (bUnsupported || pMesh == nullptr) {
        return false;
    }
    SetMesh(pMesh);
    InitializeUVSet(0);
    // Flags every base triangle and leaves it to ShowTrianglesWithUVs to drop those without
    // complete UVs. A base without set 0 gives an empty mask, and the call still succeeds.
    std::vector<bool> vFlags(pMesh->GetMaxTriangleID(), false);
    if (pMesh->HasUVSet(0)) {
        for (auto it = pMesh->BeginTriangles(), itEnd = pMesh->EndTriangles(); it != itEnd; ++it) {
            vFlags[*it] = true;
        }
    }
    ShowTrianglesWithUVs(vFlags, pMesh->HasUVSet(0) ? pMesh->GetUVSetPointer(0) : nullptr);
    return true;
}

void VFMeshMask::InitializeAsUnion(const VFTriangleMesh* pMesh, const VFMeshMask& maskA, const VFMeshMask& maskB)
{
    // This empties the mask before the two inputs are read, so neither may be this object. Their
    // ids are copied without a check against pMesh, so both must use its numbering. Their UVs are
    // not carried over.
    SetMesh(pMesh);
    if (!HasUVSet(0)) {
        AppendUVSet();
    }
    InitializeUVSet(0);
    for (const VFMeshMask* pMask : {&maskA, &maskB}) {
        pMask->m_VertexMask.ForEach([this](unsigned vID, bool) { m_VertexMask.set(vID, true); });
    }
    for (const VFMeshMask* pMask : {&maskA, &maskB}) {
        pMask->m_TriangleMask.ForEach([this](unsigned tID, bool) { m_TriangleMask.set(tID, true); });
    }
}

void VFMeshMask::AddTriangles(const std::set<unsigned>& triangles)
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (unsigned tID : triangles) {
        // Unknown ids are skipped, and what was shown before stays shown. No UVs are written, so
        // an added triangle takes part in UV queries only if its corners have entries in set 0.
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        m_TriangleMask.set(tID, true);
        const unsigned* pCorners = m_pMesh->GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            m_VertexMask.set(pCorners[k], true);
        }
    }
}

void VFMeshMask::ExpandToPolygons(const MeshPolygons& polygons)
{
    // The shown ids are gathered first, so the set is not changed while it is being walked. The
    // result is added to the mask, which means an expansion can never hide a triangle.
    std::set<unsigned> shown, expanded;
    m_TriangleMask.ForEach([&shown](unsigned tID, bool) { shown.insert(tID); });
    polygons.ExpandToPolygons(shown, expanded);
    AddTriangles(expanded);
}

// ---- IMesh -------------------------------------------------------------------------------

void VFMeshMask::GetVertex(unsigned vID, Wm4::Vector3d& vPosition, Wm4::Vector3d* pNormal) const
{
    // The geometry getters pass the id to the base without a mask test, so they answer for hidden
    // elements too. They need a bound mesh, unlike the count and bound queries, which give 0
    // without one.
    m_pMesh->GetVertex(vID, vPosition, pNormal);
}

void VFMeshMask::GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const
{
    m_pMesh->GetVertex(vID, vPosition, pNormal);
}

unsigned VFMeshMask::GetVertexCount() const
{
    // Counts the base's vertices, shown or not; the iterators are what visits the shown ones
    // alone.
    return m_pMesh != nullptr ? m_pMesh->GetVertexCount() : 0;
}

unsigned VFMeshMask::GetMaxVertexID() const
{
    return m_pMesh != nullptr ? m_pMesh->GetMaxVertexID() : 0;
}

bool VFMeshMask::IsVertex(unsigned vID) const
{
    // Membership needs both tests, as an id in the mask need not be a vertex of the base.
    return m_pMesh != nullptr && m_pMesh->IsVertex(vID) && TestVertex(vID);
}

void VFMeshMask::GetNormal(unsigned vID, Wm4::Vector3f& vNormal) const
{
    m_pMesh->GetNormal(vID, vNormal);
}

const unsigned* VFMeshMask::GetTriangle(unsigned tID) const
{
    return m_pMesh->GetTriangle(tID);
}

void VFMeshMask::GetTriVertices(unsigned tID, Wm4::Vector3d vTri[3], Wm4::Vector3d* pNormals) const
{
    m_pMesh->GetTriVertices(tID, vTri, pNormals);
}

void VFMeshMask::GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals) const
{
    m_pMesh->GetTriVertices(tID, vTri, pNormals);
}

void VFMeshMask::GetTriangle(unsigned tID, unsigned nVertices[3]) const
{
    m_pMesh->GetTriangle(tID, nVertices);
}

unsigned VFMeshMask::GetTriangleCount() const
{
    return m_pMesh != nullptr ? m_pMesh->GetTriangleCount() : 0;
}

unsigned VFMeshMask::GetMaxTriangleID() const
{
    return m_pMesh != nullptr ? m_pMesh->GetMaxTriangleID() : 0;
}

bool VFMeshMask::IsTriangle(unsigned tID) const
{
    return m_pMesh != nullptr && m_pMesh->IsTriangle(tID) && TestTriangle(tID);
}

void VFMeshMask::GetTriNeighbourTris(unsigned /*tID*/, std::vector<unsigned>& /*vTris*/) const {}

void VFMeshMask::Clear(bool bFree)
{
    // Masks, UVs and tree are emptied together because they describe the same shown part. The base
    // mesh stays bound.
    m_VertexMask.clear(bFree);
    m_TriangleMask.clear(bFree);
    if (HasUVSet(0)) {
        ClearUVSet(0);
    }
    m_pUVTree->Clear();
}

void VFMeshMask::BeginVtxTriangles(VtxNbrIterator& v) const
{
    if (m_pMesh != nullptr) {
        // The iterator holds the base's walk as it is; hidden triangles are left out later, in
        // GetNextVtxTriangle.
        m_pMesh->BeginVtxTriangles(v);
    }
}

unsigned VFMeshMask::GetNextVtxTriangle(VtxNbrIterator& v) const
{
    if (m_pMesh == nullptr) {
        return InvalidID;
    }
    unsigned tID = m_pMesh->GetNextVtxTriangle(v);
    // InvalidID has to be tested before the mask, since it marks the end and is no triangle id. If
    // the base yields 4, 7, 9 and 7 is hidden, the caller receives 4, 9 and then InvalidID.
    while (tID != InvalidID && !TestTriangle(tID)) {
        tID = m_pMesh->GetNextVtxTriangle(v);
    }
    return tID;
}

bool VFMeshMask::IsBoundaryVertex(unsigned vID) const
{
    if (m_pMesh == nullptr) {
        return true;
    }
    VtxNbrIterator it;
    it.vID = vID;
    // The walk uses the base directly, because the mask's own walk would skip the very triangles
    // looked for. One hidden triangle among six around a vertex is enough to put that vertex on
    // the mask's boundary; with none hidden, the base decides.
    m_pMesh->BeginVtxTriangles(it);
    for (unsigned tID = m_pMesh->GetNextVtxTriangle(it); tID != InvalidID; tID = m_pMesh->GetNextVtxTriangle(it)) {
        if (!TestTriangle(tID)) {
            return true;
        }
    }
    return m_pMesh->IsBoundaryVertex(vID);
}

void VFMeshMask::ForEachVertexTriangle(unsigned vID, NeighborTriCallback& callback) const
{
    // Begin and end reach the callback exactly once, even without a mesh.
    callback.OnBegin();
    if (m_pMesh != nullptr) {
        MaskMeshSkipThruCallback wrapper(&callback, this);
        m_pMesh->ForEachVertexTriangle(vID, wrapper);
    }
    callback.OnEnd();
}

void* VFMeshMask::CloneVtxIteratorState(const void* pState) const
{
    // Iterator states live on the heap, and each one made or cloned has to be given back through
    // the matching free function. A state points into this mask's set, so the mask must outlive
    // it.
    return new MaskIteratorState(*static_cast<const MaskIteratorState*>(pState));
}

void* VFMeshMask::MakeVtxIteratorState(bool bBegin) const
{
    // The walk follows the mask alone, without asking the base whether an id still exists.
    return MakeState(m_VertexMask, bBegin);
}

void VFMeshMask::CopyVtxIteratorState(void* pTo, const void* pFrom) const
{
    *static_cast<MaskIteratorState*>(pTo) = *static_cast<const MaskIteratorState*>(pFrom);
}

void VFMeshMask::FreeVtxIteratorState(void* pState) const
{
    delete static_cast<MaskIteratorState*>(pState);
}

void VFMeshMask::AdvanceVtxIterator(void* pState) const
{
    Advance(pState);
}

bool VFMeshMask::VtxIteratorsEqual(const void* pA, const void* pB) const
{
    return StatesEqual(pA, pB);
}

unsigned VFMeshMask::GetVtxIteratorValue(const void* pState) const
{
    return static_cast<const MaskIteratorState*>(pState)->nID;
}

void* VFMeshMask::CloneTriIteratorState(const void* pState) const
{
    return new MaskIteratorState(*static_cast<const MaskIteratorState*>(pState));
}

void* VFMeshMask::MakeTriIteratorState(bool bBegin) const
{
    // Triangle walks use the same state type as vertex walks and differ only in the set they point
    // to.
    return MakeState(m_TriangleMask, bBegin);
}

void VFMeshMask::CopyTriIteratorState(void* pTo, const void* pFrom) const
{
    *static_cast<MaskIteratorState*>(pTo) = *static_cast<const MaskIteratorState*>(pFrom);
}

void VFMeshMask::FreeTriIteratorState(void* pState) const
{
    delete static_cast<MaskIteratorState*>(pState);
}

void VFMeshMask::AdvanceTriIterator(void* pState) const
{
    Advance(pState);
}

bool VFMeshMask::TriIteratorsEqual(const void* pA, const void* pB) const
{
    return StatesEqual(pA, pB);
}

unsigned VFMeshMask::GetTriIteratorValue(const void* pState) const
{
    return static_cast<const MaskIteratorState*>(pState)->nID;
}

// ---- ISurfaceProjector ---------------------------------------------------------------------

Wm4::Vector2f& VFMeshMask::ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f& vPoint, bool* pbOK)
{
    // Every failure gives the UV (0, 0), which is also a valid result, so a caller needs pbOK to
    // tell them apart.
    auto Fail = [&]() -> Wm4::Vector2f& {
        vUV = Wm4::Vector2f(0.0f, 0.0f);
        if (pbOK != nullptr) {
            *pbOK = false;
        }
        return vUV;
    };
    if (m_pMesh == nullptr) {
        return Fail();
    }

    // The three nearest shown vertices; a place is taken only by a strictly
    // nearer vertex, so among equal distances the smaller id stays ahead.
    unsigned nNearest[3] = {InvalidID, InvalidID, InvalidID};
    float fDistSqr[3] = {0.0f, 0.0f, 0.0f};
    Wm4::Vector3f vPositions[3];
    m_VertexMask.ForEach([&](unsigned vID, bool) {
        if (!m_pMesh->IsVertex(vID)) {
            return;
        }
        Wm4::Vector3f vPosition;
        m_pMesh->GetVertex(vID, vPosition);
        const float fDist = (vPosition - vPoint).SquaredLength();
        for (int k = 0; k < 3; ++k) {
            // Insertion into a sorted list of three: farther entries move back one place and the
            // last falls out. Squared distances 4, 1, 9, 2 in id order give 4, then 1 4, then 1 4
            // 9, and finally 1 2 4.
            if (nNearest[k] == InvalidID || fDist < fDistSqr[k]) {
                for (int j = 2; j > k; --j) {
                    nNearest[j] = nNearest[j - 1];
                    fDistSqr[j] = fDistSqr[j - 1];
                    vPositions[j] = vPositions[j - 1];
                }
                nNearest[k] = vID;
                fDistSqr[k] = fDist;
                vPositions[k] = vPosition;
                break;
            }
        }
    });
    // Places fill from the front, so an empty last one means fewer than three shown vertices.
    if (nNearest[2] == InvalidID) {
        return Fail();
    }
    Wm4::Vector2f uv[3];
    for (int k = 0; k < 3; ++k) {
        // A vertex can be shown without a UV, for instance after AddTriangles, and the blend needs
        // all three.
        if (!GetUV(nNearest[k], 0, uv[k])) {
            return Fail();
        }
    }
    // BarycentricCoords projects the point into the plane of the three.
    float b0 = 0, b1 = 0, b2 = 0;
    BarycentricCoords(vPositions[0], vPositions[1], vPositions[2], vPoint, b0, b1, b2);
    if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2)) {
        return Fail();
    }
    // The three vertices need not form a triangle of the mesh, and a point outside them gets a
    // negative weight, so the UV is then extrapolated. Weights 0.5, 0.25, 0.25 on UVs (0,0),
    // (1,0), (0,1) give (0.25, 0.25).
    vUV = uv[0] * b0 + uv[1] * b1 + uv[2] * b2;
    if (pbOK != nullptr) {
        *pbOK = true;
    }
    return vUV;
}

Wm4::Vector3f& VFMeshMask::ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV, Wm4::Vector3f* pNormal,
                                         bool* pbOK)
{
    unsigned tID = InvalidID;
    Wm4::Vector2f uv[3];
    // The order of the tests matters: the tree supplies the triangle id that the UV look-up then
    // reads. On failure the point is set to the origin and pNormal is left unwritten.
    if (m_pMesh == nullptr || !m_pUVTree->FindContainingTriangle(vUV, tID) || !GetTriUVs(tID, 0, uv)) {
        vPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        if (pbOK != nullptr) {
            *pbOK = false;
        }
        return vPoint;
    }
    float b0 = 0, b1 = 0, b2 = 0;
    // The weights found in UV space are reused on the base triangle's corners, so a UV at a corner
    // maps to that corner's position and one at the centroid to the centroid.
    BarycentricCoords2(uv[0], uv[1], uv[2], vUV, b0, b1, b2);
    Wm4::Vector3f vTri[3], vNormals[3];
    m_pMesh->GetTriVertices(tID, vTri, vNormals);
    vPoint = vTri[0] * b0 + vTri[1] * b1 + vTri[2] * b2;
    // The normal is a plain weighted sum and is not rescaled: equal halves of (1,0,0) and (0,1,0)
    // give a length of about 0.71.
    if (pNormal != nullptr) {
        *pNormal = vNormals[0] * b0 + vNormals[1] * b1 + vNormals[2] * b2;
    }
    if (pbOK != nullptr) {
        *pbOK = true;
    }
    return vPoint;
}

}  // namespace xgm
