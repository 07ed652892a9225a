#pragma once
// A read-only view of part of a triangle mesh (the base), with a UV set of its
// own for the part it shows.
//
// The mask shows a subset of the base's vertices and triangles under the
// base's own ids. As an IMesh it answers for that subset: iteration visits the
// shown ids in ascending order, IsVertex / IsTriangle test them, the one-ring
// walks skip hidden triangles and a vertex next to a hidden triangle is a
// boundary vertex. Element data (positions, normals, triangles) and the counts
// and id bounds are the base's. UV and scalar sets are the mask's own; UV set 0
// always exists and holds the UVs the initialisers copy from the base.
// Editing is refused (the IMesh defaults), and the base is never changed.
//
// As an ISurfaceProjector the mask maps between points of the shown surface and
// its UV set 0.
//
// The mask does not follow edits of the base: build it again after them.

#include <memory>
#include <set>
#include <vector>

#include "base/spvector.h"
#include "mesh/core/IMesh.h"
#include "mesh_processing/ISurfaceProjector.h"
#include "mesh_processing/UVSetUVSource.h"

namespace xgm {

class IMeshUVBVTree;
class MeshPolygons;
class VFTriangleMesh;

class VFMeshMask : public IMesh, public ISurfaceProjector
{
public:
    VFMeshMask();
    explicit VFMeshMask(const VFTriangleMesh* pMesh);
    ~VFMeshMask() override;

    // ---- Set-up ----------------------------------------------------------------------

    // Binds the base and empties the masks, UV set 0 and the UV tree.
    void SetMesh(const VFTriangleMesh* pMesh);
    const VFTriangleMesh* GetMesh() const { return m_pMesh; }

    // Shows the base triangles with UVs in the base's set 0 that overlap the UV
    // polygon (a corner inside it, or a polygon vertex inside the closed UV
    // triangle), with their corners and those corners' UVs. With
    // bLargestComponentOnly only the largest edge-connected piece stays (the
    // one with the smallest triangle id among equal sizes); false when nothing
    // was touched then. bUnsupported asks for a mode that does not exist:
    // false at once.
    bool InitializeFromUVPolygon(const VFTriangleMesh* pMesh, const std::vector<Wm4::Vector2f>& vPolygon,
                                 bool bUnsupported, bool bLargestComponentOnly);
    // The same with the UVs read from pUVs (per base vertex id) instead of the
    // base's set 0, so that a caller can keep its parameterisation apart from
    // the base's own UVs. A null set marks nothing.
    bool InitializeFromUVPolygon(const VFTriangleMesh* pMesh, const IMesh::UVSet* pUVs,
                                 const std::vector<Wm4::Vector2f>& vPolygon, bool bUnsupported,
                                 bool bLargestComponentOnly);
    // Shows every base triangle with UVs in the base's set 0 (no polygon, no
    // component filter).
    bool InitializeFromUVs(const VFTriangleMesh* pMesh, bool bUnsupported);
    // Shows what either mask shows; no UVs are copied.
    void InitializeAsUnion(const VFTriangleMesh* pMesh, const VFMeshMask& maskA, const VFMeshMask& maskB);
    // Shows the triangles and their corners in addition to what is shown.
    void AddTriangles(const std::set<unsigned>& triangles);
    // Grows the shown triangles to whole polygons of the table.
    void ExpandToPolygons(const MeshPolygons& polygons);

    size_t GetShownVertexCount() const { return m_VertexMask.size(); }
    size_t GetShownTriangleCount() const { return m_TriangleMask.size(); }

    // ---- IMesh, in interface order ---------------------------------------------------

    void GetVertex(unsigned vID, Wm4::Vector3d& vPosition, Wm4::Vector3d* pNormal = nullptr) const override;
    void GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const override;
    // The base's count and bound, not the number shown.
    unsigned GetVertexCount() const override;
    unsigned GetMaxVertexID() const override;
    bool IsVertex(unsigned vID) const override;
    void GetNormal(unsigned vID, Wm4::Vector3f& vNormal) const override;
    const unsigned* GetTriangle(unsigned tID) const override;
    void GetTriVertices(unsigned tID, Wm4::Vector3d vTri[3], Wm4::Vector3d* pNormals = nullptr) const override;
    void GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals = nullptr) const override;
    void GetTriangle(unsigned tID, unsigned nVertices[3]) const override;
    unsigned GetTriangleCount() const override;
    unsigned GetMaxTriangleID() const override;
    bool IsTriangle(unsigned tID) const override;
    // Does nothing: the list is left as it is.
    void GetTriNeighbourTris(unsigned tID, std::vector<unsigned>& vTris) const override;
    // Empties both masks (bFree also drops their bucket tables), UV set 0 and
    // the UV tree; the base is untouched.
    void Clear(bool bFree) override;
    void BeginVtxTriangles(VtxNbrIterator& v) const override;
    // The base's walk with the hidden triangles skipped.
    unsigned GetNextVtxTriangle(VtxNbrIterator& v) const override;
    // True next to a hidden triangle; otherwise the base's answer.
    bool IsBoundaryVertex(unsigned vID) const override;
    // One OnBegin, the shown triangles in the base's order, one OnEnd.
    void ForEachVertexTriangle(unsigned vID, NeighborTriCallback& callback) const override;
    void* CloneVtxIteratorState(const void* pState) const override;
    void* MakeVtxIteratorState(bool bBegin) const override;
    void CopyVtxIteratorState(void* pTo, const void* pFrom) const override;
    void FreeVtxIteratorState(void* pState) const override;
    void AdvanceVtxIterator(void* pState) const override;
    bool VtxIteratorsEqual(const void* pA, const void* pB) const override;
    unsigned GetVtxIteratorValue(const void* pState) const override;
    void* CloneTriIteratorState(const void* pState) const override;
    void* MakeTriIteratorState(bool bBegin) const override;
    void CopyTriIteratorState(void* pTo, const void* pFrom) const override;
    void FreeTriIteratorState(void* pState) const override;
    void AdvanceTriIterator(void* pState) const override;
    bool TriIteratorsEqual(const void* pA, const void* pB) const override;
    unsigned GetTriIteratorValue(const void* pState) const override;

    // ---- ISurfaceProjector -----------------------------------------------------------

    // The UV set 0 values of the three shown vertices nearest to vPoint (ties:
    // the smaller id first), blended by the barycentric coordinates of vPoint
    // in their triangle. Fewer than three shown vertices with UVs, or three on
    // one line: *pbOK false and (0, 0).
    Wm4::Vector2f& ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f& vPoint, bool* pbOK = nullptr) override;
    // The point (and unnormalised normal) of the shown triangle whose UV
    // triangle contains vUV. None: *pbOK false and (0, 0, 0).
    Wm4::Vector3f& ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV, Wm4::Vector3f* pNormal = nullptr,
                                 bool* pbOK = nullptr) override;

private:
    class ShownTriangleUVs;

    bool TestVertex(unsigned vID) const { return m_VertexMask.has(vID); }
    bool TestTriangle(unsigned tID) const { return m_TriangleMask.has(tID); }
    void BindUVSetAndTree();
    // Step of the UV initialisers: shows the flagged triangles in ascending id
    // order with their corners and the corners' UVs from pUVs.
    void ShowTrianglesWithUVs(const std::vector<bool>& vFlags, const IMesh::UVSet* pUVs);

    const VFTriangleMesh* m_pMesh;
    unsigned m_nMaxVertexID;
    unsigned m_nMaxTriangleID;
    spvector<bool> m_VertexMask;
    spvector<bool> m_TriangleMask;
    UVSetUVSource m_UVSource;
    std::unique_ptr<ShownTriangleUVs> m_pTreeUVs;
    std::unique_ptr<IMeshUVBVTree> m_pUVTree;
};

}  // namespace xgm
