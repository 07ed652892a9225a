#pragma once
// Interior surfaces between the face groups of a closed mesh.
//
// The operator turns a closed mesh whose triangles are painted in face groups
// into a complex: a non-manifold mesh in which interior surfaces divide the
// enclosed volume into one cell per face group. It finds every border between
// two groups (a boundary: one or more closed vertex loops), lets its caller
// choose per boundary what to build there (nothing, a fill surface spanning
// the loops, or an offset shell that turns one of the two groups into a shell
// of a given thickness), builds the chosen surfaces and merges them with the
// input into one new surface. Every interior triangle carries a front group
// (its ordinary face group) and a back group (the mesh's secondary group):
// the cells on its two sides.
//
// Fill surfaces are cached per boundary together with the options they were
// built with, so that a new Compute after Invalidate rebuilds only what
// changed; offset shells are rebuilt on every run.
//
// States: not computed, computed (IsValid) and aborted (a failed or
// cancelled run); an aborted operator does nothing until ClearAborted.
// Option getters answer the defaults of a new entry for an id that has none
// (an unselected or unknown boundary), so that panels and renderers may ask
// before anything is chosen. Not thread-safe: Compute may run on a worker
// while nothing else touches the operator.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "mesh/core/IDMap.h"
#include "mesh/core/IMesh.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

class ProgressMonitor;
class SimpleHoleFiller;
class VFTriangleMesh;

class CreateInteriorSurface
{
public:
    // Two face groups, the smaller one first; the default holds the invalid id
    // in both places.
    struct BoundaryID
    {
        BoundaryID();
        BoundaryID(unsigned a, unsigned b);

        bool IsValid() const { return first != IMesh::InvalidID && second != IMesh::InvalidID; }
        bool operator==(const BoundaryID& other) const;
        bool operator!=(const BoundaryID& other) const { return !(*this == other); }
        bool operator<(const BoundaryID& other) const;

        unsigned first;
        unsigned second;
    };

    // The border between two face groups: closed loops of input vertex ids.
    struct Boundary
    {
        BoundaryID m_boundaryID;
        std::vector<std::vector<unsigned>> m_vLoops;
    };

    enum SurfaceType : int32_t
    {
        SurfaceType_None = 0,
        SurfaceType_Fill = 1,
        SurfaceType_OffsetFirst = 2,
        SurfaceType_OffsetSecond = 3
    };

    // The first five fields are the hole filler's options.
    struct BoundaryFillOptions
    {
        bool m_bRemesh = false;
        int m_nRefineIters = 10;
        float m_fPostSmoothAlpha = 0.0f;
        float m_fEdgeLengthScale = 1.0f;
        bool m_bProjectToFlat = false;
        SurfaceType m_eSurfaceType = SurfaceType_None;
        float m_fOffsetDistance = 0.1f;

        // Every field but the edge-length scale (which only Initialize and
        // AutoGenerate write, together with other fields) is equal.
        bool SameSurfaceOptions(const BoundaryFillOptions& other) const;
    };

    // One generated interior surface.
    struct SurfaceInfo
    {
        SurfaceInfo() : m_vertexMap(IDMap::Sparse) {}

        BoundaryID m_ID;
        GSurface m_surface;
        // Surface vertex id -> input vertex id for the loop vertices.
        IDMap m_vertexMap;
    };

    struct CacheEntry
    {
        BoundaryFillOptions m_options;
        SurfaceInfo m_info;
    };

    CreateInteriorSurface();
    virtual ~CreateInteriorSurface();
    CreateInteriorSurface(const CreateInteriorSurface&) = delete;
    CreateInteriorSurface& operator=(const CreateInteriorSurface&) = delete;

    // The surface is not owned and must outlive the operator. Called once.
    void Initialize(GSurface* pSurface, float fDefaultOffsetDistance);

    // The invalid pair for an index outside [0, boundary count).
    BoundaryID GetBoundaryID(int nIndex) const;
    // -1 for an unknown id.
    int GetBoundaryIndex(const BoundaryID& id) const;
    std::vector<BoundaryID> GetGroupBoundaryIDs(unsigned nGroupID) const;

    // Getters answer the defaults of a new entry for an id without one;
    // setters create the entry when missing. None of them clears IsValid.
    int GetSurfaceType(const BoundaryID& id) const;
    void SetSurfaceType(const BoundaryID& id, int nType);
    float GetOffsetDistance(const BoundaryID& id) const;
    void SetOffsetDistance(const BoundaryID& id, float fDistance);
    bool GetRemesh(const BoundaryID& id) const;
    void SetRemesh(const BoundaryID& id, bool bRemesh);
    int GetRefineIterations(const BoundaryID& id) const;
    void SetRefineIterations(const BoundaryID& id, int nIterations);
    float GetPostSmoothAlpha(const BoundaryID& id) const;
    void SetPostSmoothAlpha(const BoundaryID& id, float fAlpha);
    bool GetProjectToFlat(const BoundaryID& id) const;
    void SetProjectToFlat(const BoundaryID& id, bool bProject);
    // The options of a boundary (defaults for an id without an entry).
    BoundaryFillOptions GetFillOptions(const BoundaryID& id) const;

    // Every boundary of the group makes the group a shell (on), or stops
    // doing so (off).
    void SetGroupOffset(unsigned nGroupID, bool bOn);
    void SetGroupOffsetDistance(unsigned nGroupID, float fDistance);
    // Every boundary gets a fill surface with the preset options.
    void AutoGenerate();
    // Every boundary has the options AutoGenerate gives (true without any
    // boundary): AutoGenerate would change nothing.
    bool IsAutoGenerated() const;

    void SetSelectedBoundary(const BoundaryID& id) { m_selectedBoundary = id; }
    const BoundaryID& GetSelectedBoundary() const { return m_selectedBoundary; }

    void Invalidate() { m_bValid = false; }
    bool IsValid() const { return m_bValid; }
    void Abort() { m_bAborted = true; }
    void ClearAborted() { m_bAborted = false; }
    bool IsAborted() const { return m_bAborted; }

    // Generates the surfaces; the monitor may be null.
    bool Compute(ProgressMonitor* pMonitor);
    // Compute, then the surfaces, or null when it failed.
    const std::map<BoundaryID, SurfaceInfo>* GetSurfaces(ProgressMonitor* pMonitor);
    // The surfaces of the last Compute, without computing; null while not
    // computed (or aborted).
    const std::map<BoundaryID, SurfaceInfo>* GetComputedSurfaces() const { return m_bValid ? &m_surfaces : nullptr; }
    // Compute, then the input merged with every interior surface; null when
    // Compute failed.
    std::shared_ptr<GSurface> MakeResultSurface();
    // The surface whose interior triangles the ray hits nearest; the invalid
    // pair when nothing is hit, when disabled or when not computed.
    BoundaryID FindSurfaceByRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bEnabled);
    // Whether a boundary of the group makes the group a shell; its distance
    // goes to *pDistance when given.
    bool NeedsOffsetSurface(unsigned nGroupID, float* pDistance) const;

    // Read access for the tool's panel and renderer.
    const std::vector<Boundary>& GetBoundaries() const { return m_vBoundaries; }
    int GetGeneration() const { return m_nGeneration; }

    // ---- The constructions and their helpers --------------------------------------------

    // The boundaries of a mesh, each border recorded once from the side of
    // its lower group.
    static void FindBoundaries(const VFTriangleMesh& mesh, std::vector<Boundary>& vBoundaries);
    // False as soon as a listed id is not a vertex; otherwise inserts the
    // front group of every triangle around every listed vertex.
    static bool CollectVertexGroups(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                                    std::set<unsigned>& groups);
    // Whether the two triangles share an edge that they run in opposite
    // directions (consistent orientation). No shared edge: reported, false.
    static bool IsOppositeSharedEdge(const unsigned triA[3], const unsigned triB[3]);
    // Rows of the band that joins an offset shell to a border loop of
    // average edge length fAverageEdge: ceil(d / avg) + 1, at most 100.
    static int ComputeOffsetBandRows(float fDistance, float fAverageEdge);

    // The fill surface of one boundary, stored in the surfaces under its id.
    bool GenerateFillSurface(const Boundary& boundary, ProgressMonitor* pMonitor);
    // The offset shell of one group, stored under (group, other group of its
    // first loop).
    bool GenerateOffsetSurface(unsigned nGroupID, float fDistance, ProgressMonitor* pMonitor);

protected:
    // The hole filler of one fill construction (a fake may count the calls).
    virtual std::unique_ptr<SimpleHoleFiller> MakeHoleFiller() const;

private:
    void UpdateGroupSurfaceTypes(const BoundaryID& id);
    void ValidateSurfaceTypes() const;
    void RebuildBoundaryTables();
    BoundaryFillOptions& Options(const BoundaryID& id);
    const std::vector<const Boundary*>* GroupBoundaries(unsigned nGroupID) const;
    SurfaceInfo& StoreSurface(const BoundaryID& id);
    static bool IsCancelled(ProgressMonitor* pMonitor);

    GSurface* m_pSurface;
    float m_fDefaultOffsetDistance;
    std::vector<Boundary> m_vBoundaries;
    std::map<unsigned, std::vector<const Boundary*>> m_groupBoundaries;
    std::map<BoundaryID, int> m_boundaryIndex;
    std::map<BoundaryID, BoundaryFillOptions> m_fillOptions;
    std::map<BoundaryID, SurfaceInfo> m_surfaces;
    BoundaryID m_selectedBoundary;
    std::map<BoundaryID, CacheEntry> m_surfaceCache;
    bool m_bValid;
    bool m_bAborted;
    int m_nGeneration;
};

}  // namespace xgm
