#pragma once
// Closes holes of a mesh with patches that share the loop's vertices. For
// each simple boundary loop the filler builds a separate patch mesh: a fan to
// the loop's centroid, remeshed, then reduced again to the loop's vertices by
// collapses and made flat and unfolded by edge flips; optionally refined a
// second time to a target density (with projection onto the first fill and
// smoothing); then chords that would duplicate an edge of the mesh are
// flipped away and the patch is merged into the mesh. The loop vertices of
// the mesh are never moved.
//
// The ids of all triangles added to the mesh are collected until
// GetAddedTriangles is asked to clear them.
//
// With a job manager, FillAllHoles builds the patches of the loops that share
// no vertex with another loop (nor pass a vertex twice) as block jobs, a window
// of loops at a time, and merges every patch in loop order on the calling
// thread: such a patch reads nothing that merging another changes, so the
// mesh, the ids and the added-triangle list come out as without a manager.
// FillHole is then called only for the other loops.
#include <vector>

namespace xgm {

class IParallelJobManager;
class VFTriangleMesh;

class SimpleHoleFiller
{
public:
    struct FillOptions
    {
        bool bRefine = false;               // run the second refinement pass
        int nRefineIterations = 10;         // its refinement steps
        float fSmoothAlpha = 0.0f;          // > 0: 5 smoothing passes after it
        float fEdgeLengthScale = 1.0f;      // scales the target edge length
        bool bProjectToInitialFill = false;  // keep its vertices on the first fill
        // A side of the loop that no edge joins yet is accepted and becomes an
        // open edge of the patch (a polygon bridging two open borders); the
        // sides that are edges must still be boundary edges.
        bool bAllowMissingSides = false;
        // The loop may run over edges that already have two triangles (a
        // membrane spanning a closed surface): its sides then get a third
        // triangle, which makes them non-manifold. Every side must be an edge.
        bool bAllowInteriorLoop = false;
    };

    SimpleHoleFiller();
    virtual ~SimpleHoleFiller();

    // The mesh is not owned; the added-triangle list is kept.
    void SetMesh(VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    // Runs FillAllHoles's patch building as block jobs; null (the default)
    // builds every patch on the calling thread. Not owned.
    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }
    // With bGeneral, every patch is built in a general mesh by the general
    // remesher, the slower way the flat patch mesh reproduces (a reference).
    void SetBuildInGeneralMesh(bool bGeneral) { m_bGeneralPatchMesh = bGeneral; }

    // Splits the loop (vertex ids along boundary edges, at least three) into
    // simple loops and fills each. True.
    // Virtual so that callers can watch or replace the filling.
    virtual bool FillHole(const std::vector<unsigned>& vLoop, const FillOptions& options);
    // Takes the mesh's boundary loops once and fills each in order. True.
    bool FillAllHoles(const FillOptions& options);

    // Appends the ids of the triangles added since the last clear; with
    // bClear the list is emptied.
    void GetAddedTriangles(std::vector<unsigned>& vTriangles, bool bClear);

    // Edge-length range of the last second refinement pass (0 until one ran).
    float GetLastMinEdgeLength() const { return fLastMinEdgeLength; }
    float GetLastMaxEdgeLength() const { return fLastMaxEdgeLength; }

private:
    struct Patch;

    bool FillSimpleLoop(std::vector<unsigned> vLoop, const FillOptions& options);
    // The patch of one simple loop, reading the mesh only (several may be
    // built at once). False when the loop has no hole to close.
    bool BuildPatch(std::vector<unsigned> vLoop, const FillOptions& options, Patch& patch) const;
    void MergePatch(const Patch& patch);
    // FillAllHoles with the job manager.
    void FillLoopsWithJobs(const std::vector<std::vector<unsigned>>& vLoops, const FillOptions& options);

    VFTriangleMesh* m_pMesh;
    IParallelJobManager* m_pJobManager;
    bool m_bGeneralPatchMesh;
    float fLastMinEdgeLength;
    float fLastMaxEdgeLength;
    std::vector<unsigned> m_vAddedTriangles;
};

}  // namespace xgm
