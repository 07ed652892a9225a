#pragma once
// A working selection over one mesh (sets of triangle and vertex ids, grown by
// rings, flooded along edges, copied out as a mesh), and the boundary loops of
// a mesh computed once.
//
// MeshSelection: every insertion into m_SelectedTriangles or m_SelectedVertices
// passes the matching filter (the defaults accept everything); m_GrownVertices
// is not filtered. The sets are ordered, so every walk over them runs in
// ascending id order. Callers read the three sets directly. The selection does
// not follow later changes of the mesh. Ids that are not live elements of the
// mesh are skipped wherever the selection would read the mesh for them.
//
// A filter that holds no callable raises std::bad_function_call when it is asked.

#include <functional>
#include <set>
#include <vector>

namespace xgm {

class BitSet;
class VFTriangleMesh;

class MeshSelection
{
public:
    using Filter = std::function<bool(unsigned)>;

    // The mesh is not owned.
    explicit MeshSelection(VFTriangleMesh* pMesh);
    virtual ~MeshSelection();

    void SetTriangleFilter(const Filter& filter) { m_TriangleFilter = filter; }
    void SetVertexFilter(const Filter& filter) { m_VertexFilter = filter; }

    // Empties all three sets.
    void Clear();

    void SelectTriangle(unsigned tID);
    // Every set bit, in ascending order.
    void SelectTriangles(const BitSet& triangles);
    // Every live triangle of the mesh.
    void SelectAllTriangles();
    void SelectVertex(unsigned vID);
    // The triangles around the vertex (or around each listed vertex, in list order).
    void SelectVertexTriangles(unsigned vID);
    void SelectVertexTriangles(const std::vector<unsigned>& vVertices);
    // The three vertices of the triangle, or of every selected triangle.
    void SelectTriangleVertices(unsigned tID);
    void SelectTriangleVertices();
    // Every live triangle with all three (bAllVertices) or at least one of its
    // vertices selected.
    void SelectTrianglesFromVertices(bool bAllVertices);
    // Flood fill along edges from the seed. A vertex the filter rejects is not
    // selected and not entered from its neighbours, but a rejected seed is
    // still expanded.
    void SelectConnectedVertices(unsigned vSeed);
    // Adds the triangles around every vertex of the selected triangles. With
    // tracking, the vertices this brings in are added to m_GrownVertices
    // (which is not emptied first, so successive calls accumulate).
    void GrowTriangles(bool bTrackNewVertices);
    // Adds nRings rings of neighbour vertices, one ring per pass around the
    // selection as it stood at the start of the pass. With tracking,
    // m_GrownVertices is emptied first (even for nRings <= 0) and then receives
    // every neighbour reached outside the pass's selection, filtered or not.
    void GrowVertices(bool bTrackNewVertices, int nRings);

    bool IsTriangleSelected(unsigned tID) const { return m_SelectedTriangles.count(tID) != 0; }
    bool IsVertexSelected(unsigned vID) const { return m_SelectedVertices.count(vID) != 0; }
    // Resized to the mesh's vertex-id bound, with the bits of the selected vertices set.
    void GetVertexBitSet(BitSet& vertices) const;

    // Replaces the content of out (its memory kept) by a copy of the selected
    // triangles and of their vertices that the vertex filter accepts, both in
    // ascending order of their ids here. A triangle with a rejected vertex is
    // left out. Refuses (with an assertion) to extract into its own mesh.
    void ExtractSubmesh(VFTriangleMesh& out);

    std::set<unsigned> m_SelectedTriangles;
    std::set<unsigned> m_SelectedVertices;
    std::set<unsigned> m_GrownVertices;

protected:
    Filter m_TriangleFilter;
    Filter m_VertexFilter;
    VFTriangleMesh* m_pMesh;
};

}  // namespace xgm

// The boundary loops of a mesh, found on construction (MeshUtils::FindBoundaryLoops)
// and kept: they describe the mesh as it was then. Make a new one after the
// mesh changes.
class MeshBoundary
{
public:
    // bCompute is kept for the callers that pass it: the loops are computed
    // in any case.
    MeshBoundary(const xgm::VFTriangleMesh* pMesh, bool bCompute);

    // Finds the loops unless that was done already.
    void Compute();
    // Writes the loop count and every loop's vertex ids to the debug output.
    void Print(const char* pName = nullptr);

    // True when the lists have the same length and every pair (vVertices1[k],
    // vVertices2[k]) names live vertices of the two meshes within 1e-4 of each other.
    static bool CheckMatchingVertices(const xgm::VFTriangleMesh& mesh1, const std::vector<unsigned>& vVertices1,
                                      const xgm::VFTriangleMesh& mesh2, const std::vector<unsigned>& vVertices2);

    const xgm::VFTriangleMesh* m_pMesh;
    std::vector<std::vector<unsigned>> m_vLoops;
    bool m_bComputed;
};
