#pragma once
// Voxel make-solid: any triangle surface (open, holed, self-intersecting,
// several shells) turned into a closed solid.
//
// The steps: the input's holes are filled on a copy (optional); the enclosed
// volume is rasterized into a voxel grid, as signed distances near the surface
// (mode 0) or as inside/outside values (mode 1); in mode 0 thin regions are
// thickened by splatting spheres; the grid is smoothed (optional); a new
// surface is extracted at the offset and reduced (optional). Mode 2 instead
// builds the result from the faces of the inside voxels.
//
// Update recomputes only what the setters invalidated: no working surface
// means preparation, grid and result; an invalid grid means grid (with
// thickening and smoothing) and result; an invalid result means extraction,
// reduction and normals. A cancel (through the progress monitor) stops the
// rasterization, the band's distances and the meshing at their next look at
// the monitor (with or without a job manager) and the other stages at their
// next boundary, and leaves the flags of the finished stages, so a later
// Update completes the work; a cancelled preparation discards its copy.
//
// The input is borrowed and never changed (its octree may be built); the
// result is owned until TakeResult hands it over.

#include <functional>
#include <vector>

#include "mesh_processing/SparseBandGrid.h"
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class ProgressMonitor;
class VFTriangleMesh;

class MeshToSolid
{
public:
    using Grid = VoxelGrid<float, float>;

    MeshToSolid();
    ~MeshToSolid();
    MeshToSolid(const MeshToSolid&) = delete;
    MeshToSolid& operator=(const MeshToSolid&) = delete;

    // ---- Settings ------------------------------------------------------------------------

    // Forgets the previous working copy and result; the next Update prepares again.
    void SetInput(GSurface* pInput);
    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }
    void SetProgressMonitor(ProgressMonitor* pProgress) { m_pProgress = pProgress; }
    void SetFillHoles(bool bFill);
    // 0: signed-distance solid, 1: occupancy solid, 2: blocky solid.
    void SetMode(int nMode);
    // Cells along the largest side of the box.
    void SetTargetGridResolution(int nResolution);
    // Cubes of the extraction along the mean side, clamped to [0, 9999].
    void SetGridResolution(int nResolution);
    // Distance of the result from the input (positive grows). An offset within
    // the band of the last grid only re-extracts the surface.
    void SetOffset(float fOffset);
    // Minimum thickness in mode 0 (thickening runs when > 0).
    void SetThickness(float fThickness);
    // Iterations clamped to [0, 999999], weight to [0, 1].
    void SetSmoothing(int nIterations, float fWeight);
    // > 0: collapse result edges shorter than factor x the mean extraction cube edge.
    void SetMinEdgeFactor(float fFactor);
    // Reduce the result to this many triangles (0: no count reduction); clears the fraction.
    void SetTargetTriangleCount(unsigned nCount);
    // Reduce the result to this fraction of its triangles (0: none); clears the count.
    void SetTargetTriangleFraction(float fFraction);

    GSurface* GetInput() const { return m_pInput; }
    bool GetFillHoles() const { return m_bFillHoles; }
    int GetMode() const { return m_nMode; }
    int GetTargetGridResolution() const { return m_nTargetGridResolution; }
    int GetGridResolution() const { return m_nMeshResolution; }
    float GetOffset() const { return m_fOffset; }
    float GetThickness() const { return m_fThickness; }
    int GetSmoothingIterations() const { return m_nSmoothingIterations; }
    float GetSmoothingWeight() const { return m_fSmoothingWeight; }
    float GetMinEdgeFactor() const { return m_fMinEdgeFactor; }
    unsigned GetTargetTriangleCount() const { return m_nTargetTriangleCount; }
    float GetTargetTriangleFraction() const { return m_fTargetTriangleFraction; }

    // ---- State ---------------------------------------------------------------------------

    // The input, or the operator's hole-filled copy of it; null before preparation.
    GSurface* GetWorkingSurface() const { return m_pWorkingSurface; }
    const std::vector<std::vector<unsigned>>& GetBoundaryLoops() const { return m_vBoundaryLoops; }
    // The grid's geometry; its values only in mode 2. In modes 0 and 1 the
    // finished grid's values move to the band grid, which keeps only the
    // tiles of cells near the surface.
    const Grid& GetGrid() const { return m_Grid; }
    const SparseBandGrid& GetBandGrid() const { return m_BandGrid; }
    bool IsGridValid() const { return m_bGridValid; }
    bool IsResultValid() const { return m_bResultValid; }
    // Band width in cells and (band - 1) x cell size of the last rasterization.
    int GetBand() const { return m_nBand; }
    float GetBandExtent() const { return m_fBandExtent; }

    // ---- Operations ----------------------------------------------------------------------

    // Recomputes what is out of date. False without input, after a cancel, or
    // when no result could be made.
    bool Update();
    // Null unless the result is valid; with bTake the caller owns it and the
    // operator has none to hand out until the next invalidation and Update.
    GSurface* TakeResult(bool bTake);
    // The expected edge length of the result for the given (or, when null,
    // the stored) resolutions, without building a grid: the mean over the axes
    // of (cell count x cell size / mesh resolution), also written to fLength.
    // 0 while there are no working bounds (before the first Update).
    float EstimateEdgeLength(float& fLength, const int* pMeshResolution = nullptr,
                             const int* pGridResolution = nullptr) const;

    // Progress callable of the block jobs: true to go on.
    bool OnJobProgress(unsigned nDone, unsigned nTotal);

    // Cell size, origin and counts of the grid over the working bounds (grown
    // by a positive offset in mode 0; before the first Update, the input's
    // bounds) with 5 border cells, for the given grid
    // resolution or, when pResolution is null, the stored one. A resolution of 0
    // or less (reported to the debug output) or bounds without extent give
    // cell size 0 and no cells.
    void ComputeGridGeometry(const int* pResolution, float& fCellSize, Wm4::Vector3f& vOrigin,
                             unsigned nCounts[3]) const;

    // Emits, for every interior cell (z outermost, x innermost) and each face
    // (-X, +X, -Y, +Y, -Z, +Z) for which fPredicate(cell value, neighbour
    // value) holds, the face as two triangles facing out of the cell; corners
    // are shared between faces. A grid without its values emits nothing.
    static void BuildVoxelFaceMesh(const Grid& grid, const std::function<bool(float, float)>& fPredicate,
                                   VFTriangleMesh& mesh);

    // Where two sheets of a solid touch at a vertex (its triangles form
    // several fans) or along an edge (four or more triangles on it), gives
    // each fan a vertex of its own at the same position, with the same
    // normal; an edge's triangles are paired around it so that each pair
    // bounds one wedge of the inside (a pair: a triangle facing back along the
    // turn and the next one facing forward), and each pair gets its own copy
    // of the edge when both of its ends were split. Positions are kept, so the
    // volume is unchanged. An edge whose triangles do not alternate in winding
    // around it is left joined. Returns the number of vertices added.
    static unsigned SplitTouchingSheets(VFTriangleMesh& mesh);

private:
    bool IsCancelled() const;
    void InvalidateGrid();
    void InvalidateResult();
    void DeleteOwnWorkingSurface();
    void DeleteResult();

    bool PrepareWorkingSurface();
    void ComputeSolid();
    void BuildVoxelSolid();
    void ThickenThinRegions();
    void SmoothGrid();
    void ExtractSurface();
    void ReduceResult();
    void ComputeBlockySolid();
    // Mean over the axes of (count x cell size / mesh resolution), 0 treated as 1.
    float MeanExtractionEdge(float fCellSize, const unsigned nCounts[3], int nMeshResolution) const;

    IParallelJobManager* m_pJobManager;
    ProgressMonitor* m_pProgress;
    GSurface* m_pInput;
    std::vector<std::vector<unsigned>> m_vBoundaryLoops;
    GSurface* m_pWorkingSurface;
    Wm4::AxisAlignedBox3f m_Bounds;
    bool m_bFillHoles;
    int m_nMode;
    Grid m_Grid;
    SparseBandGrid m_BandGrid;
    bool m_bGridValid;
    GSurface* m_pResult;
    bool m_bResultValid;
    int m_nTargetGridResolution;
    float m_fInsideValue;
    float m_fOutsideValue;
    float m_fOffset;
    float m_fBandExtent;
    int m_nBand;
    float m_fThickness;
    int m_nSmoothingIterations;
    float m_fSmoothingWeight;
    int m_nMeshResolution;
    float m_fMinEdgeFactor;
    unsigned m_nTargetTriangleCount;
    float m_fTargetTriangleFraction;
};

}  // namespace xgm
