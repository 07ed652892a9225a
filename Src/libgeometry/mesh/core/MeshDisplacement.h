#pragma once
// Tentative positions and normals for the vertices of one mesh while a brush
// stroke is in progress, kept beside the mesh without touching it.
//
// Each vertex id has one record (base position, displaced position, normal,
// stamp). A record is *current* when its stamp equals the current stamp;
// BeginNewStamp makes every record stale at once, so starting a stroke costs
// one increment. The view draws the displaced positions, the mesh octree files
// the touched triangles at them (its displacement mode), and ApplyToMesh bakes
// them into the mesh at the end of the stroke.
//
// The object is a vertex attribute: attach it to the mesh (AddVertexAttribute)
// before writing any record, so that the record count follows the mesh's vertex
// ids. Writers and readers index records by vertex id without a range test.
// One thread at a time, together with the mesh and the octree.

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "base/dvector.h"
#include "mesh/core/VertexAttribute.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IMeshSpatialDS;
class VFTriangleMesh;

class MeshDisplacement : public VertexAttribute
{
public:
    struct Displacement
    {
        Wm4::Vector3f vBasePos;       // written back by a restoring ApplyToMesh
        Wm4::Vector3f vDisplacedPos;
        Wm4::Vector3f vNormal;        // normal at the displaced position
        uint32_t nStamp = 0;          // 0: cleared
    };

    // Records are kept in blocks of this many; growing never moves a record.
    static constexpr unsigned BlockSize = 1638;

    explicit MeshDisplacement(VFTriangleMesh* pMesh);
    MeshDisplacement(const MeshDisplacement& other);
    MeshDisplacement& operator=(const MeshDisplacement&) = delete;
    ~MeshDisplacement() override;

    // ---- bookkeeping -------------------------------------------------------------
    // Replaces the mesh; the records stay as they are.
    void SetMesh(VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    VFTriangleMesh* GetMesh() const { return m_pMesh; }
    void SetCurrentStamp(uint32_t nStamp) { m_nCurrentStamp = nStamp; }
    uint32_t GetCurrentStamp() const { return m_nCurrentStamp; }
    // Every record becomes stale; the changed-vertex set is emptied.
    void BeginNewStamp();
    // While set, the vertices made current are collected, so ApplyToMesh visits
    // only them instead of every vertex id.
    void SetTrackChanges(bool bTrack) { m_bTrackChanges = bTrack; }
    bool GetTrackChanges() const { return m_bTrackChanges; }
    const std::set<unsigned>& GetChangedVertices() const { return m_ChangedVertices; }

    // ---- writing records (each makes the record of vID current) ----------------
    // base = displaced = vPosition, normal = vNormal.
    void InitVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal);
    // base = displaced = vPosition; the normal stays.
    void SetVertexPosition(unsigned vID, const Wm4::Vector3f& vPosition);
    // displaced = vPosition; base and normal stay.
    void SetDisplacedPosition(unsigned vID, const Wm4::Vector3f& vPosition);
    // base = displaced = mesh position + vOffset; the normal stays.
    void AddOffset(unsigned vID, const Wm4::Vector3f& vOffset);
    // On a stale record base = displaced = mesh position first; then the normal.
    void SetVertexNormal(unsigned vID, const Wm4::Vector3f& vNormal);

    // ---- reading -------------------------------------------------------------------
    unsigned GetRecordCount() const { return static_cast<unsigned>(m_vDisplacements.size()); }
    const Displacement& GetDisplacement(unsigned vID) const { return m_vDisplacements[vID]; }
    bool IsCurrent(unsigned vID) const
    {
        return vID < m_vDisplacements.size() && m_vDisplacements[vID].nStamp == m_nCurrentStamp;
    }
    // Position and normal of a vertex: the displaced ones when its record is
    // current, otherwise the mesh's.
    void GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const;
    // The three corners of a triangle (GetTriangle order), as GetVertex.
    void GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3], Wm4::Vector3f* pNormals = nullptr) const;

    // ---- normals from the displaced geometry ----------------------------------------
    // For each listed vertex in order (boundary vertices skipped with
    // bSkipBoundary): the normalised sum of the unit normals of its triangles at
    // their displaced positions, area-weighted when nWeightMode is 1. Written as
    // consecutive float triples to pNormalsOut (one per processed vertex), or
    // without it stored with SetVertexNormal.
    void UpdateVertexNormals(const std::set<unsigned>& vertices, int nWeightMode, bool bSkipBoundary,
                             float* pNormalsOut = nullptr);
    void UpdateVertexNormals(const std::vector<unsigned>& vVertices, int nWeightMode, bool bSkipBoundary,
                             float* pNormalsOut = nullptr);

    // ---- writing back -----------------------------------------------------------------
    // Writes every current record into the mesh (base positions with bRestore,
    // else displaced ones, and the record normal) and clears its stamp. With a
    // spatial index, which must be an IMeshOctree, the written vertices and their
    // triangles are kept (GetUpdatedVertices / GetUpdatedTriangles), the
    // triangles' displaced copies are removed from the octree and the triangles
    // are filed again at their new mesh positions. (Defined with the octree's
    // displacement mode, spatial/IMeshOctreeDisplacement.cpp.)
    void ApplyToMesh(IMeshSpatialDS* pSpatial, bool bRestore);
    // The same for the listed vertices whose records are current; nothing else
    // is updated.
    void ApplyToMesh(const std::vector<unsigned>& vVertices, bool bRestore);
    const std::vector<unsigned>& GetUpdatedVertices() const { return m_vUpdatedVertices; }
    const std::vector<unsigned>& GetUpdatedTriangles() const { return m_vUpdatedTriangles; }

    // ---- vertex attribute notifications -----------------------------------------------
    // Grows the record count to nCount with zero records; never shrinks.
    void Resize(unsigned nCount) override;
    // Grows to vID + 1 when vID is beyond the records, else resets record vID.
    void OnVertexAdded(unsigned vID) override;
    void OnVertexRemoved(unsigned vID) override;
    // The mesh merged the sources into vID (an edge collapse: the kept and the
    // erased vertex). When vID is current its record takes the mean offset of
    // the current sources (stale ones count as zero) and the mean of the
    // sources' normals (not normalised). A stale vID (a vertex just made by a
    // split, for instance) is left alone.
    void OnVertexMerged(unsigned vID, const unsigned* pSourceIDs, size_t nCount);
    void OnVertexInterpolated(unsigned vID, const unsigned* pSourceIDs, size_t nCount) override
    {
        OnVertexMerged(vID, pSourceIDs, nCount);
    }

private:
    void MakeCurrent(unsigned vID);
    void WriteBack(unsigned vID, bool bRestore);
    template <class Container>
    void UpdateNormals(const Container& vertices, int nWeightMode, bool bSkipBoundary, float* pNormalsOut);

    VFTriangleMesh* m_pMesh;
    uint32_t m_nCurrentStamp;
    dvector<Displacement> m_vDisplacements;
    std::set<unsigned> m_ChangedVertices;
    bool m_bTrackChanges;
    std::vector<unsigned> m_vUpdatedVertices;
    std::vector<unsigned> m_vUpdatedTriangles;
    std::vector<unsigned> m_vScratch;
};

// A displacement as a function of a UV position: brushes implement it (a
// stamp's fall-off, for instance).
class IDisplacementUVto3D
{
public:
    virtual ~IDisplacementUVto3D() {}
    // Writes the displacement at uv into vOut and returns it; vCurrent is the
    // displacement the sample has now.
    virtual Wm4::Vector3f& GetDisplacement(Wm4::Vector3f& vOut, const Wm4::Vector2f& uv,
                                           const Wm4::Vector3f& vCurrent) = 0;
};

}  // namespace xgm
