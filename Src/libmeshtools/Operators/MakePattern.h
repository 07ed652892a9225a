#pragma once
// The pattern generator: turns a graph of struts and balls laid out over or
// inside an input surface into a closed solid. Each edge of the graph becomes
// a capsule and each node a ball whose diameter comes from a dimension field;
// they are rasterized into a signed-distance grid (negative inside), which is
// optionally combined with the solid of the input (subtract or intersect),
// smoothed, and meshed at its zero level; the new mesh is repaired when it has
// open edges, reduced, and given normals. The operator also draws a cheap
// preview of the graph (tubes and balls) and estimates the memory a
// computation needs before it runs.
//
// Settings sit behind setters that store a value and clear the result, the
// preview and the graph only when the value changes (a NaN always counts as a
// change). The graph, once built, is shared by the preview, the estimate and
// the computation. A cancelled computation keeps the previous result and
// blocks every later Validate until ClearCancelled.
//
// An empty graph (a source that found nothing) gives no surface and an
// estimate of 0; the tiled, lattice and random patterns with a spacing not
// above MinimumSpacing() build no graph and log why.
//
// The input surface and the job manager stay the caller's. One thread at a
// time: the tool computes on its worker while the UI thread waits, and draws
// the preview on the UI thread otherwise.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/GeometryBuffer.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class IFunctionXYZToScalar;
class IScalarFunction;
class ISpatialTargetQuery;
class ProgressMonitor;
class SpatialGraph;
template <class Value, class Coord>
class VoxelGrid;

class MakePattern
{
public:
    using Grid = VoxelGrid<float, float>;

    enum PatternType
    {
        Edges = 0,
        DualEdges = 1,
        MeshDelaunayEdges = 2,
        MeshDelaunayDualEdges = 3,
        TiledTubes = 4,
        TiledSpheres = 5,
        Lattice = 6,
        RandomVolume = 7,
        RandomSurface = 8,
        FaceGroupBorders = 9,
        CustomSegments = 20
    };
    enum TilingMode { RegularGrid = 0, HexGrid = 1 };
    enum CompositionMode { Subtract = 0, Intersect = 1 };

    // A strut given by a caller: its thickness is the dimension times the
    // scale at each end, varying linearly between them.
    struct Segment
    {
        Wm4::Vector3f vStart;
        Wm4::Vector3f vEnd;
        float fStartScale = 1.0f;
        float fEndScale = 1.0f;
    };

    // Where a pattern grid sits: cell (i, j, k) is centred at origin +
    // (i + 0.5, j + 0.5, k + 0.5) h.
    struct GridGeometry
    {
        Wm4::Vector3f vOrigin{0.0f, 0.0f, 0.0f};
        float fCellSize = 1.0f;
        uint64_t nCounts[3] = {0, 0, 0};

        uint64_t GetCellCount() const { return nCounts[0] * nCounts[1] * nCounts[2]; }
    };

    // The longest side of a pattern grid, in cells, before its border.
    static constexpr uint64_t MaxGridCells = 2048;
    // Value of pattern-grid cells no element reaches (far outside).
    static constexpr float FarOutside = 99999.0f;

    MakePattern();
    ~MakePattern();
    MakePattern(const MakePattern&) = delete;
    MakePattern& operator=(const MakePattern&) = delete;

    // ---- Set-up --------------------------------------------------------------

    // Stores the surface (not owned), its bounds and centre, then ResetToDefaults(1).
    void SetSurface(GSurface* pSurface);
    GSurface* GetSurface() const { return m_pSurface; }
    void SetProjectionTarget(std::shared_ptr<ISpatialTargetQuery> pTarget);
    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }
    // s: the length of one millimetre in scene units (1 from the constructor
    // and SetSurface). Resets the resolutions, offset, reduction and
    // smoothing, then ResetPatternDefaults(s).
    void ResetToDefaults(float s);
    // Resets the frame and the dimension fields (a caller's field is dropped),
    // then the defaults of the current pattern type.
    void ResetPatternDefaults(float s);
    void SetPreviewLimits(unsigned nMaxEdges, unsigned nMaxNodes);

    // ---- Settings --------------------------------------------------------------

    void SetPatternType(int nType);
    void SetTilingMode(int nMode);
    void SetCompositionMode(int nMode);
    void SetClipToSurface(bool bClip);
    void SetSmoothingIterations(int nIterations);
    // The float setters return the previous value; the two resolution scales
    // are clamped to [0.1, 10] and return the clamped value.
    float SetDimension(float fDimension);
    float SetSpacing(float fSpacing);
    float SetOffsetDistance(float fDistance);
    float SetReduceFraction(float fFraction);
    float SetGridResolutionScale(float fScale);
    float SetMeshResolutionScale(float fScale);
    // Compared bit for bit.
    void SetTranslation(const Wm4::Vector3f& vTranslation);
    void SetRotation(const Wm4::Matrix3f& mRotation);
    // Always clears the three flags; null, or a field without a value at 3-D
    // points, selects the default field (the dimension everywhere).
    void SetDimensionField(std::shared_ptr<IScalarFunction> pField);

    // The seed of the random patterns' sample draws; 0 (the default) seeds
    // from the clock, so two computations differ unless a seed is set.
    void SetRandomSeed(unsigned nSeed);
    unsigned GetRandomSeed() const { return m_nRandomSeed; }

    void AddSegment(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, float fStartScale, float fEndScale);
    void ClearSegments();

    int GetPatternType() const { return m_nPatternType; }
    int GetTilingMode() const { return m_nTilingMode; }
    int GetCompositionMode() const { return m_nCompositionMode; }
    bool GetClipToSurface() const { return m_bClipToSurface; }
    int GetSmoothingIterations() const { return m_nSmoothingIters; }
    float GetDimension() const { return m_fDimension; }
    float GetSpacing() const { return m_fSpacing; }
    float GetOffsetDistance() const { return m_fOffsetDistance; }
    float GetReduceFraction() const { return m_fReduceFraction; }
    float GetGridResolutionScale() const { return m_fGridResolutionScale; }
    float GetMeshResolutionScale() const { return m_fMeshResolutionScale; }
    float GetFieldBandScale() const { return m_fFieldBandScale; }
    float GetSceneScale() const { return m_fSceneScale; }
    const Wm4::Vector3f& GetTranslation() const { return m_vTranslation; }
    const Wm4::Matrix3f& GetRotation() const { return m_mRotation; }
    const std::vector<Segment>& GetSegments() const { return m_vSegments; }
    const std::shared_ptr<IFunctionXYZToScalar>& GetDimensionField() const { return m_pDimensionField; }
    bool UsesDefaultDimensionField() const { return m_pDimensionField == m_pDefaultDimensionField; }
    // The smallest and the largest element diameter: a caller's field with a
    // range reports it, otherwise the dimension.
    float GetMinDimension() const;
    float GetMaxDimension() const;
    // The spacing the tiled, lattice and random patterns need to exceed: a
    // thousandth of the scene scale.
    float MinimumSpacing() const { return 0.001f * m_fSceneScale; }

    // ---- Computation -----------------------------------------------------------

    // Computes the result unless it is valid or the last computation was
    // cancelled; the result's validity.
    bool Validate(ProgressMonitor* pProgress);
    // Validate without a monitor, then the result (the previous one when this
    // computation produced none); may be empty.
    std::shared_ptr<GSurface> GetResult();
    void ClearCancelled() { m_bComputeCancelled = false; }
    // Bytes a computation of the current settings needs: the result estimate
    // plus the pattern grid's floats; 0 for an empty graph or an unknown type.
    uint64_t EstimateMemoryUsage();
    // 2 x 194 bytes per expected triangle, 14.25 c^(2/3) triangles for the
    // c = int(nx m) int(ny m) int(nz m) polygonizer cells.
    static uint64_t EstimateResultMemory(uint64_t nx, uint64_t ny, uint64_t nz, float m);

    bool IsResultValid() const { return m_bResultValid; }
    bool IsPreviewValid() const { return m_bPreviewValid; }
    bool IsGraphValid() const { return m_bGraphValid; }
    bool IsComputeCancelled() const { return m_bComputeCancelled; }
    int GetResultCount() const { return m_nResultCount; }
    int GetPreviewCount() const { return m_nPreviewCount; }
    float GetMeshCellSize() const { return m_fMeshCellSize; }
    // Grid counts of the last estimate.
    const uint64_t* GetEstimateGridSize() const { return m_nEstimateGridSize; }
    // The graph last built (may be empty or partly built).
    const std::shared_ptr<SpatialGraph>& GetGraph() const { return m_pGraph; }

    // ---- Graph sources ---------------------------------------------------------

    // Whether the segment rises more than dAngle degrees above the horizontal
    // plane (its angle to +Y, from the lower end, below 90 - dAngle); a
    // segment shorter than 1e-6 is not steep.
    static bool IsSegmentSteep(const Wm4::Vector3d& a, const Wm4::Vector3d& b, double dAngle);
    // The nine inner points a + (i/10)(b - a) all inside (one ray along the
    // axes, crossing balance); the ends are not tested.
    static bool IsSegmentInside(const Wm4::Vector3d& a, const Wm4::Vector3d& b, GSurface& surface);
    // Both ends inside: true. One inside: the other end moves to the first
    // surface hit from the inside end towards it (false without a hit).
    // Neither: false.
    static bool ClipSegmentToSurface(Wm4::Vector3d& a, Wm4::Vector3d& b, GSurface& surface);
    // At least nLimit points: every k-th from the first, k = count / nLimit
    // (so between nLimit and 2 nLimit - 1 stay); fewer stay as they are.
    static void DecimatePoints(std::vector<Wm4::Vector3d>& vPoints, unsigned nLimit);

    // ---- Preview ---------------------------------------------------------------

    // The graph drawn as tubes and balls, rebuilt when out of date.
    const GeometryBuffer& UpdatePreview();
    bool IsPreviewComplete() const { return m_bPreviewComplete; }
    // True for the tiled patterns whose layout follows the pattern frame.
    bool UsesPatternFrame() const;

    // ---- Distance grid ---------------------------------------------------------

    // The grid around the graph's nodes grown by a b / 2 on every side, at
    // cell size c (coarser when the longest side would need more than
    // MaxGridCells), with 3 border cells each side. False, with no cells, for
    // a graph without nodes or a box without extent and no usable cell size.
    static bool initialize_grid_from_graph(const SpatialGraph& graph, float a, float b, float c,
                                           GridGeometry& geometry);
    // The same around a box (false for an inverted one).
    static bool initialize_grid_from_box(const Wm4::AxisAlignedBox3f& box, float a, float b, float c,
                                         GridGeometry& geometry);
    // Sizes the grid as above and fills it with FarOutside; false (and an empty grid) when sizing fails.
    static bool InitializeGrid(Grid& grid, const SpatialGraph& graph, float a, float b, float c);
    // The grid of the geometry filled with FarOutside; without one, an empty grid and false.
    static bool InitializeGrid(Grid& grid, const GridGeometry* pGeometry);
    // One capsule per edge in list order, the first end of each appended to
    // the seeds; progress every 25 edges; stops after the element during
    // which the monitor reports cancellation.
    static void RasterizeEdges(Grid& grid, const SpatialGraph& graph, const IFunctionXYZToScalar& field, float fBand,
                               std::vector<Wm4::Vector3f>& vSeeds, ProgressMonitor* pProgress);
    // The same with each end's thickness scaled by its node's weight.
    static void RasterizeWeightedEdges(Grid& grid, const SpatialGraph& graph,
                                       const std::shared_ptr<IFunctionXYZToScalar>& pField, float fBand,
                                       std::vector<Wm4::Vector3f>& vSeeds, ProgressMonitor* pProgress);
    // One ball per node (diameter = field x weight), its centre a seed.
    static void RasterizeNodeSpheres(Grid& grid, const SpatialGraph& graph, const IFunctionXYZToScalar& field,
                                     float fBand, std::vector<Wm4::Vector3f>& vSeeds, ProgressMonitor* pProgress);
    // Every cell within reach of the segment takes min(cell, distance to the
    // segment - field / 2).
    static void RasterizeCapsule(Grid& grid, const Wm4::Vector3f& a, const Wm4::Vector3f& b,
                                 const IFunctionXYZToScalar& field, float fBand);
    static void RasterizeSphere(Grid& grid, const Wm4::Vector3f& vCenter, float fRadius, float fBand);
    static Wm4::AxisAlignedBox3f CapsuleBounds(const Wm4::Vector3f& a, const Wm4::Vector3f& b, float fReach);
    // cell = max(cell, clip): inside where both are inside.
    static void IntersectWithVolume(Grid& grid, const Grid& clip);
    // cell = max(clip, -cell): inside the solid and outside the pattern.
    static void SubtractFromVolume(Grid& grid, const Grid& clip);
    // The solid of the projection target's mesh object, else of the input
    // surface, at resolution 128: -1 inside, +1 outside with a thin distance band.
    void RasterizeClipVolume(Grid& clip);
    // The surface whose solid clips: the projection target's mesh, else the input.
    GSurface* ClipSurface() const;
    // Whether the type's computation, as set, takes its pattern out of the
    // clip solid (so that the result lies within that solid).
    bool SubtractsFromClip(int nType) const;
    // The pattern grid of the type as set: round the graph's nodes, or,
    // where the pattern is taken out of the clip solid, round that solid;
    // the element size, band and cell size are the type's.
    bool SizeGrid(int nType, GridGeometry& geometry) const;
    static void RasterizeSurfaceVolume(Grid& grid, GSurface& surface, IParallelJobManager* pManager,
                                       ProgressMonitor* pProgress);

    // Draws the graph's edges as tubes (pieces of length fPieceLength when
    // positive) while the buffer holds at most nLimit tubes, and its nodes as
    // balls while it holds at most nLimit balls.
    void AppendEdgePreview(GeometryBuffer& buffer, const IFunctionXYZToScalar& field, const Wm4::Vector4f& vColor,
                           float fPieceLength, unsigned nLimit) const;
    void AppendNodePreview(GeometryBuffer& buffer, const IFunctionXYZToScalar& field, const Wm4::Vector4f& vColor,
                           unsigned nLimit) const;

private:
    void InvalidateAll();
    bool IsCancelled() const;
    // Sets the cancelled flag when the monitor reports cancellation.
    bool StopIfCancelled();
    // The steps of Validate: generate, repair, reduce, normals.
    void Compute();
    // Builds the graph of the pattern type unless it is valid; bPreview caps
    // the random patterns' samples (a capped graph stays invalid).
    void BuildGraph(bool bPreview = false);
    void BuildGraphOfType(bool bPreview);
    void BuildGraph_Edges();
    void BuildGraph_DualEdges();
    void BuildGraph_MeshDelaunayEdges();
    void BuildGraph_MeshDelaunayDualEdges();
    void BuildGraph_TiledTubes();
    void BuildGraph_TiledSpheres();
    void BuildGraph_Lattice();
    void BuildGraph_RandomVolume(bool bPreview);
    void BuildGraph_RandomSurface(bool bPreview);
    void BuildGraph_FaceGroupBorders();
    void BuildGraph_CustomSegments();
    // The input's vertices decimated to m_nMaxDelaunayPoints and their
    // tetrahedra (four indices and four neighbours each); false when cancelled.
    bool BuildDelaunay(std::vector<Wm4::Vector3d>& vPoints, std::vector<int>& vIndices, std::vector<int>& vAdjacent);
    // Whether the type's graph source has a usable spacing (logs why not).
    bool HasUsableSpacing() const;
    // The element size and cell-size factor the grid step of the type uses.
    float GridElementSize() const;
    float GridCellFactor() const;
    std::shared_ptr<GSurface> GeneratePattern_GridType(int nType);
    // The grid step of the type: builds the graph, sizes and fills the grid
    // and the seeds, and clips when the type clips by itself (returned).
    bool GenerateGrid(int nType, Grid& grid, std::vector<Wm4::Vector3f>& vSeeds, bool& bClipped);
    static bool HasBoundaryEdges(const GSurface& surface);
    void Reduce(GSurface& surface, ProgressMonitor* pProgress);

    GSurface* m_pSurface = nullptr;
    std::shared_ptr<ISpatialTargetQuery> m_pProjectionTarget;
    IParallelJobManager* m_pJobManager = nullptr;
    ProgressMonitor* m_pProgress = nullptr;
    Wm4::AxisAlignedBox3f m_bounds;
    Wm4::Vector3f m_vCenter{0.0f, 0.0f, 0.0f};

    Wm4::Vector3f m_vTranslation{0.0f, 0.0f, 0.0f};
    Wm4::Matrix3f m_mRotation;
    int m_nPatternType = TiledTubes;
    int m_nTilingMode = HexGrid;
    int m_nCompositionMode = Subtract;
    bool m_bClipToSurface = true;
    int m_nSmoothingIters = 0;
    float m_fGridResolutionScale = 1.0f;
    float m_fMeshResolutionScale = 1.0f;
    float m_fDimension = 5.0f;
    float m_fSpacing = 7.5f;
    float m_fOffsetDistance = 0.0f;
    float m_fReduceFraction = 0.25f;
    float m_fFieldBandScale = 1.5f;
    float m_fSceneScale = 1.0f;

    std::shared_ptr<IFunctionXYZToScalar> m_pDefaultDimensionField;
    std::shared_ptr<IFunctionXYZToScalar> m_pDimensionField;

    std::shared_ptr<SpatialGraph> m_pGraph;
    bool m_bGraphValid = false;
    std::vector<Segment> m_vSegments;
    unsigned m_nMaxDelaunayPoints = 1000;
    unsigned m_nRandomSeed = 0;

    GeometryBuffer m_previewBuffer;
    Wm4::Vector4f m_previewColor{0.5f, 0.5f, 0.7f, 1.0f};
    unsigned m_nMaxPreviewEdges = 25000;
    unsigned m_nMaxPreviewNodes = 50000;
    bool m_bPreviewValid = false;
    bool m_bPreviewComplete = false;
    int m_nPreviewCount = 0;

    std::shared_ptr<GSurface> m_pResult;
    bool m_bResultValid = false;
    bool m_bComputeCancelled = false;
    int m_nResultCount = 0;
    float m_fMeshCellSize = 0.0f;
    uint64_t m_nEstimateGridSize[3] = {0, 0, 0};
};

}  // namespace xgm
