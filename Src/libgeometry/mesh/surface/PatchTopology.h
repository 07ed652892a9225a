#pragma once
// The face-group patch graph of a surface: one patch (TFace) per face group,
// one patch edge (TEdge) per curve of mesh edges along which two patches
// meet, and patch vertices (TVertex) at chosen mesh vertices where such
// curves end. A builder outside this class fills and updates the graph; the
// graph answers which patches, curves and corners exist, which curve
// separates two groups at a mesh edge, and which elements lie in a box.
//
// The graph keeps only a weak reference to its surface (a surface holding its
// graph through a shared pointer forms no ownership cycle) and locks it for
// every mesh access; once the surface is gone, operations that need the mesh
// do nothing and report nothing found. Elements keep what they held when they
// were added until the builder replaces them; ids are never reused until Clear.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/MeshIndexUtil.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BinarySerializer;
class GSurface;
class VFTriangleMesh;

// A patch: the triangles of one face group.
struct TFace
{
    TFace();

    uint32_t nID;
    uint32_t nGroupID;
    uint32_t tSeed;
    std::vector<uint32_t> vTriangles;
    Wm4::AxisAlignedBox3f Bounds;  // box of the vertices of its triangles

    uint32_t GetID() const { return nID; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return Bounds; }
    const std::vector<uint32_t>& GetTriangles() const { return vTriangles; }
};

// A patch edge: a curve of mesh edges between two groups.
struct TEdge
{
    TEdge();

    uint32_t nID;
    uint32_t eSeed;
    std::pair<uint32_t, uint32_t> vSeedVertices;  // smaller first
    std::pair<uint32_t, uint32_t> vGroups;        // first < second
    std::set<uint32_t> MeshEdges;
    // The curve's mesh edges in curve order, each as its vertex pair (smaller first).
    std::vector<std::pair<uint32_t, uint32_t>> vEdgeVertices;
    bool bClosed;
    Wm4::AxisAlignedBox3f Bounds;

    uint32_t GetID() const { return nID; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return Bounds; }
    const std::set<uint32_t>& GetMeshEdges() const { return MeshEdges; }
    // Appends the positions of the curve's vertices in curve order (one more
    // than the number of pairs; nothing for an empty curve).
    void GetPolyline(const VFTriangleMesh& mesh, std::vector<Wm4::Vector3f>& vPoints) const;
};

// A patch vertex at a mesh vertex.
struct TVertex
{
    uint32_t nID = 0xFFFFFFFFu;
    uint32_t vID = 0xFFFFFFFFu;
    Wm4::Vector3f Position = Wm4::Vector3f(0.0f, 0.0f, 0.0f);  // as when the patch vertex was made

    uint32_t GetID() const { return nID; }
    const Wm4::Vector3f& GetPosition() const { return Position; }
};

// True when two triangles lie in the same face group (records read directly).
class SameGroupValidityFunction : public PairValidityFunction<unsigned>
{
public:
    explicit SameGroupValidityFunction(const VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    ~SameGroupValidityFunction() override;
    bool IsValid(const unsigned& tA, const unsigned& tB) override;

private:
    const VFTriangleMesh* m_pMesh;
};

// The groups of the edge's two triangle slots, smaller first; both InvalidID
// when either slot is empty. Reports a non-manifold edge first.
std::pair<uint32_t, uint32_t> GetEdgeGroupPair(const VFTriangleMesh& mesh, uint32_t edgeID);
// Neither triangle slot is empty and their groups are {a, b} in either order.
bool EdgeSeparatesGroups(const VFTriangleMesh& mesh, uint32_t edgeID, uint32_t nGroupA, uint32_t nGroupB);
// The vertex the two pairs share (p's first tried first), or InvalidID.
uint32_t GetSharedVertex(const std::pair<uint32_t, uint32_t>& p, const std::pair<uint32_t, uint32_t>& q);

class PatchTopology
{
public:
    // What FindWithinBounds reports.
    struct BoundsQueryResult
    {
        std::vector<std::shared_ptr<TVertex>> vVertices;
        std::vector<std::shared_ptr<TEdge>> vEdges;
        std::vector<std::shared_ptr<TFace>> vFaces;
    };

    // Empty, bound to the surface.
    explicit PatchTopology(const std::shared_ptr<GSurface>& pSurface);
    PatchTopology(const PatchTopology&) = delete;
    PatchTopology& operator=(const PatchTopology&) = delete;
    ~PatchTopology();

    // Null once the surface is gone.
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface.lock(); }

    // Counters back to 0, every container emptied.
    void Clear();

    // ---- Building ------------------------------------------------------------------
    // A new patch for the seed's group: the given triangles, or the
    // edge-connected piece of the group around the seed. A seed that is not a
    // live triangle is reported and gives a patch without group or triangles,
    // which is not filed under any group.
    std::shared_ptr<TFace> AddFace(uint32_t tSeed, const std::vector<uint32_t>* pTriangles = nullptr);
    // A new patch edge traced from the mesh edge between two groups. A seed
    // that is not an edge is reported and gives an empty patch edge, which is
    // not filed under any group.
    std::shared_ptr<TEdge> AddEdge(uint32_t eSeed);
    // A new patch vertex at the mesh vertex (reported when it is not a vertex
    // or already has one; a dead vertex gets the origin as position).
    std::shared_ptr<TVertex> AddVertex(uint32_t vID);
    // Refills an existing patch's seed, triangles and bounds (id and group stay).
    void InitializeFace(const std::shared_ptr<TFace>& pFace, uint32_t tSeed,
                        const std::vector<uint32_t>* pTriangles = nullptr);

    // ---- Lookup --------------------------------------------------------------------
    std::shared_ptr<TFace> FindFace(uint32_t nID) const;
    std::shared_ptr<TEdge> FindEdge(uint32_t nID) const;
    std::shared_ptr<TVertex> FindVertex(uint32_t nID) const;
    std::shared_ptr<TFace> FindFaceForGroup(uint32_t nGroupID) const;
    std::shared_ptr<TVertex> FindVertexForMeshVertex(uint32_t vID) const;
    // The patch edge between groups a and b (listed under a) whose curve holds
    // the mesh edge; empty when any argument is InvalidID.
    std::shared_ptr<TEdge> FindEdge(uint32_t nGroupA, uint32_t nGroupB, uint32_t eMeshEdge) const;
    // The patch edge holding the mesh edge, through the groups of its triangles.
    std::shared_ptr<TEdge> FindEdgeForMeshEdge(uint32_t eMeshEdge) const;
    // Appends every patch edge between the two groups; false at once when
    // group a has no edges, else whether the vector is non-empty.
    bool FindEdges(uint32_t nGroupA, uint32_t nGroupB, std::vector<std::shared_ptr<TEdge>>& vEdges) const;
    // Appends (ascending ids) the vertices in the box and the edges and patches
    // whose bounds overlap or touch it; true when anything is listed afterwards.
    bool FindWithinBounds(const Wm4::AxisAlignedBox3f& box, BoundsQueryResult& result) const;
    // Appends every element, ascending ids.
    void GetAllElements(BoundsQueryResult& result) const;
    bool HasFace(uint32_t nID) const { return FindFace(nID) != nullptr; }
    bool HasEdge(uint32_t nID) const { return FindEdge(nID) != nullptr; }
    // The mesh vertex already has a patch vertex.
    bool IsVertex(uint32_t vID) const { return m_VertexMap.find(vID) != m_VertexMap.end(); }

    // ---- Removal (true when the element existed) ---------------------------------------
    bool RemoveFace(uint32_t nID);
    bool RemoveEdge(uint32_t nID);
    bool RemoveVertex(uint32_t nID);

    size_t GetFaceCount() const { return m_Faces.size(); }
    size_t GetEdgeCount() const { return m_Edges.size(); }
    size_t GetVertexCount() const { return m_Vertices.size(); }
    bool IsEmpty() const { return m_Faces.empty() && m_Edges.empty() && m_Vertices.empty(); }
    // The ids of the patch edges listed under the group (empty when none).
    std::set<uint32_t> GetGroupEdgeIDs(uint32_t nGroupID) const;

    // ---- Stored form: uint32 18, "PatchTopology 1.0" + NUL, int32 patch count -----------
    bool Store(BinarySerializer& s) const;
    // True when the tag matches and the count could be read; the graph is not changed.
    bool Restore(BinarySerializer& s);

private:
    template <class T>
    struct IDLess
    {
        bool operator()(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) const { return a->nID < b->nID; }
    };
    using FaceSet = std::set<std::shared_ptr<TFace>, IDLess<TFace>>;
    using EdgeSet = std::set<std::shared_ptr<TEdge>, IDLess<TEdge>>;
    using VertexSet = std::set<std::shared_ptr<TVertex>, IDLess<TVertex>>;

    void FillFace(const VFTriangleMesh& mesh, TFace& face, uint32_t tSeed, const std::vector<uint32_t>* pTriangles);
    void TraceEdge(const VFTriangleMesh& mesh, TEdge& edge, uint32_t eSeed) const;
    // A patch vertex, or a vertex with more than two mesh edges between the two groups.
    bool IsCurveEnd(const VFTriangleMesh& mesh, uint32_t vID, uint32_t nGroupA, uint32_t nGroupB) const;

    std::weak_ptr<GSurface> m_pSurface;
    uint32_t m_nNextFaceID;
    uint32_t m_nNextEdgeID;
    uint32_t m_nNextVertexID;
    FaceSet m_Faces;
    std::map<uint32_t, std::shared_ptr<TFace>> m_GroupToFaceMap;
    EdgeSet m_Edges;
    std::map<uint32_t, std::set<uint32_t>> m_GroupToEdgesMap;
    VertexSet m_Vertices;
    std::map<uint32_t, std::shared_ptr<TVertex>> m_VertexMap;
};

}  // namespace xgm
