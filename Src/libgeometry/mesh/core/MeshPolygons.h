#pragma once
// Which triangles of a mesh made up one polygon before the mesh was
// triangulated: per polygon its triangles, its corner vertices in boundary
// order and, per corner, an index into the owning surface's UV list.
//
// The table holds ids only: it never reads positions and is not told when the
// mesh changes; its callers keep it in step (copies and compactions through id
// maps, undo through saved records). A triangle belongs to at most one polygon.
// Polygon ids are handed out from 1 upwards.

#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace xgm {

class BinarySerializer;
class IDMap;
class VFTriangleMesh;

class MeshPolygons
{
public:
    // The polygon id that stands for no polygon (all bits set, 0xFFFFFFFF).
    static constexpr int InvalidID = -1;

    struct Polygon
    {
        int nID = InvalidID;
        std::vector<unsigned> vTriangles;  // in the order they were added
        std::vector<unsigned> vVertices;   // corners in boundary order
        std::vector<unsigned> vUVs;        // per corner an index into the surface's UV list, or empty
    };

    MeshPolygons();
    // One polygon per live triangle (ascending), its corners the triangle's vertices.
    explicit MeshPolygons(const VFTriangleMesh& mesh);
    // CopyWithMaps(from, triangleMap, pVertexMap).
    MeshPolygons(const MeshPolygons& from, const IDMap& triangleMap, const IDMap* pVertexMap);
    MeshPolygons(const MeshPolygons&) = default;
    MeshPolygons& operator=(const MeshPolygons&) = default;
    ~MeshPolygons();

    // ---- Building and editing ------------------------------------------------------

    // A new empty polygon with the next id (ids still in use are skipped).
    // InvalidID once the ids (up to 0x7FFFFFFF) are exhausted.
    int AddPolygon();
    // AddPolygon, then AddTriangle of each of the nCount ids.
    int AddPolygon(const unsigned* pTriangles, int nCount);
    // False, changing nothing, when tID already has a polygon or pid is absent.
    bool AddTriangle(int pid, unsigned tID);
    // False for an absent pid. The corners are replaced; the UV list only when
    // one is given with exactly one entry per corner (otherwise it stays).
    bool SetPolygon(int pid, const std::vector<unsigned>& vCorners, const std::vector<unsigned>* pUVs = nullptr);
    // False for an absent pid; otherwise its triangles leave the index and the polygon goes.
    bool RemovePolygon(int pid);
    // RemovePolygon of the polygon of each listed triangle that has one.
    void RemovePolygonsOfTriangles(const std::vector<unsigned>& vTriangles);
    // Empties the table; the next AddPolygon returns 1.
    void Clear();
    // Every live triangle (ascending) without a polygon becomes a polygon of its own.
    void AddUnassignedTriangles(const VFTriangleMesh& mesh);
    // For every live triangle t of source (ascending): a polygon of one triangle,
    // triangleMap.GetNew(t), with its vertices in target as corners. Triangles
    // that do not map to a live target triangle without a polygon are reported
    // and skipped.
    void AddTrianglePolygons(const VFTriangleMesh& target, const VFTriangleMesh& source, const IDMap& triangleMap);

    // ---- Queries ---------------------------------------------------------------------

    // The polygon of tID, or InvalidID.
    int GetPolygonID(unsigned tID) const;
    bool HasPolygon(int pid) const;
    unsigned GetPolygonCount() const { return static_cast<unsigned>(m_mapPolygons.size()); }
    // The ids in use, ascending (replaces vIDs).
    void GetPolygonIDs(std::vector<int>& vIDs) const;
    // The lists of a polygon; for an absent pid a shared list that is always empty.
    const std::vector<unsigned>& GetPolygonTriangles(int pid) const;
    const std::vector<unsigned>& GetPolygonVertices(int pid) const;
    const std::vector<unsigned>& GetPolygonUVs(int pid) const;
    // For each input triangle: all triangles of its polygon, or the triangle
    // itself when it has none. Out is not cleared.
    void ExpandToPolygons(const std::set<unsigned>& triangles, std::set<unsigned>& out) const;
    // Appends copies of the polygons of the listed triangles, in ascending id
    // order, each once. Out is not cleared.
    void GetPolygonsOfTriangles(const std::vector<unsigned>& vTriangles, std::vector<Polygon>& out) const;
    // Breaks into the debugger (developer mode only) for every polygon naming a
    // triangle or a vertex that the mesh does not have; nothing is repaired.
    void Validate(const VFTriangleMesh& mesh) const;

    // ---- Bulk operations ---------------------------------------------------------------

    // Undo and redo of saved polygons: with bRemove every saved id is removed;
    // otherwise every saved polygon is put back under its id (ids outside 1 ..
    // 0x7FFFFFFF are reported and skipped) with its triangles, corners and
    // UVs. Returns saved.size().
    unsigned RestorePolygons(const std::vector<Polygon>& saved, bool bRemove);
    // Replaces the table by the polygons of from whose triangles all map,
    // renumbered 1, 2, ... in the order of from's ids. With a vertex map the
    // corners are mapped and the UV indices copied; without one the copies
    // have triangles only.
    void CopyWithMaps(const MeshPolygons& from, const IDMap& triangleMap, const IDMap* pVertexMap);
    // Adds every polygon of from under a new id, its triangles, corners and UV
    // indices mapped (UV indices unchanged without a UV map). Triangles that do
    // not map are left out.
    void AppendWithMaps(const MeshPolygons& from, const IDMap& vertexMap, const IDMap& triangleMap,
                        const IDMap* pUVMap);
    // After a compaction of the mesh: triangle and corner ids are replaced by
    // their mapped ids (an unmapped id stays as it is) and the triangle index
    // is rebuilt; when two polygons name one triangle the first keeps it.
    void Remap(const IDMap& vertexMap, const IDMap& triangleMap);
    // The corner step of Remap alone.
    void RemapVertices(const IDMap& vertexMap);
    // Adds n to every UV index.
    void OffsetUVs(int n);

    // ---- Stored form ("MeshPolygons 1.0") -------------------------------------------------
    //   string "MeshPolygons 1.0"   uint32 17, the 16 characters, NUL
    //   uint32                       polygon count
    //   per polygon, ascending id:   int32 id, then the triangle, corner and UV
    //                                lists, each a uint32 byte count and the ids
    // An empty table is 25 bytes.

    // Appends the block; false, appending nothing, when it would not fit the buffer.
    bool Store(BinarySerializer& s) const;
    // Reads one block at the cursor and replaces the table with it. The block
    // is outside data: the tag, every count and list length, the polygon ids
    // (1 to 0x7FFFFFFF, each once) and the triangle ids (never InvalidID, each
    // in one polygon only) are checked, and with a mesh every triangle and
    // corner must be live in it. UV indices are not checked (the UV list is
    // read after the polygons; see CheckUVIndices). On false the table is as it
    // was and the cursor back where it was; on true the cursor stands after the
    // block and the next AddPolygon returns the largest stored id + 1.
    bool Restore(BinarySerializer& s, const VFTriangleMesh* pMesh = nullptr);
    // Every UV index is below nUVCount (for the owner to call once its UV list is read).
    bool CheckUVIndices(size_t nUVCount) const;

private:
    std::map<int, Polygon> m_mapPolygons;
    std::map<unsigned, int> m_mapTriangleToPolygon;
    int m_nLastID;
};

}  // namespace xgm
