/*
 * Turns pattern settings into a closed triangle mesh. A graph of nodes and edges is rasterized
 * into a voxel grid of signed values, combined with the clip volume, smoothed and polygonized, and
 * the mesh is then repaired if it has open edges, and reduced. Setters just store a value and drop
 * the cached graph, preview and result; the work happens when Validate, GetResult,
 * EstimateMemoryUsage or UpdatePreview asks for it. The stages share m_pGraph and the mesher's
 * cell size, which Reduce needs later. Cancellation is polled between stages through the monitor
 * lent to Validate.
 */
#include "Operators/MakePattern.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "Operators/MeshDefectTracker.h"
#include "base/ProgressMonitor.h"
#include "base/SpatialGraph.h"
#include "geometry/ScalarFunctions.h"
#include "geometry/VectorUtil.h"
#include "image/ImplicitPolygonizer.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ImplicitFunction.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshReducer.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ParallelUtils.h"
#include "mesh_processing/VoxelGrid.h"
#include "mesh_processing/VoxelGridSmoothing.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using PatternClock = std::chrono::steady_clock;

// Also moves tLast to now, so successive calls time successive stages.
double PatternSecondsSince(PatternClock::time_point& tLast)
{
    const PatternClock::time_point tNow = PatternClock::now();
    const double d = std::chrono::duration<double>(tNow - tLast).count();
    tLast = tNow;
    return d;
}

// The dimension field every pattern starts with: the operator's dimension
// everywhere, no range.
class MakePattern_DefaultDimensionField : public IFunctionXYZToScalar
{
public:
    explicit MakePattern_DefaultDimensionField(const MakePattern* pOperator) : m_pOperator(pOperator) {}
    using IFunctionXYZToScalar::Evaluate;
    // Asks the operator at evaluation time, so a changed dimension needs no new field. The
    // operator is held by plain pointer and has to outlive the field.
    float Evaluate(float, float, float) const override { return m_pOperator->GetDimension(); }

private:
    const MakePattern* m_pOperator;
};

// The pattern grid as the polygonizer samples it: trilinear values and
// gradients, and the seeds the rasterizers collected.
class PatternImplicit : public ImplicitFunction
{
public:
    // Copies the seeds but keeps just a pointer to the grid, whose values must stay in place while
    // the polygonizer runs.
    PatternImplicit(float fIsoValue, const std::vector<V3f>& vSeeds, const VoxelGrid<float, float>* pGrid)
        : ImplicitFunction(fIsoValue), m_vSeeds(vSeeds), m_pGrid(pGrid)
    {
    }
    float Value(const V3f& vPoint) const override { return m_pGrid->TrilinearValue(vPoint); }
    V3f& Gradient(const V3f& vPoint, V3f& vGradient) const override
    {
        m_pGrid->TrilinearValue(vPoint, &vGradient);
        return vGradient;
    }
    int GetSeedCount() const override { return static_cast<int>(std::min<size_t>(m_vSeeds.size(), INT_MAX)); }
    void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const override
    {
        nCount = 0;
        // The capacity counts floats, and whole points alone are written: a capacity of 8 takes
        // two points and leaves nCount at 6.
        for (size_t i = 0; i < m_vSeeds.size() && nCount + 3 <= nCapacity; ++i) {
            pPoints[nCount++] = m_vSeeds[i].X();
            pPoints[nCount++] = m_vSeeds[i].Y();
            pPoints[nCount++] = m_vSeeds[i].Z();
        }
    }
    void ValueAndGradient(const V3f& vPoint, V3f& vGradient, float& fValue) const override
    {
        fValue = m_pGrid->TrilinearValue(vPoint, &vGradient);
    }

private:
    std::vector<V3f> m_vSeeds;
    const VoxelGrid<float, float>* m_pGrid;
};

bool IsKnownPatternType(int nType)
{
    return (nType >= 0 && nType <= 9) || nType == MakePattern::CustomSegments;
}

// Equal floats keep a setting; a NaN on either side is a change.
bool SamePatternFloat(float a, float b)
{
    return a == b;
}

// [0.1, 10]; a NaN becomes the lower bound.
float ClampPatternResolutionScale(float f)
{
    // Negated on purpose: comparisons with NaN are false, so a plain f < 0.1f would let a NaN
    // through.
    if (!(f >= 0.1f)) {
        return 0.1f;
    }
    return std::min(f, 10.0f);
}

// Seeds where the grid's sign changes between two cells of a row, in every
// second row along y and z: an element at least two cells across (the grid is
// sized to a fifth of the thinnest one) crosses such rows, so every piece of
// the surface gets a seed on it, also where clipping removed the elements'
// own seeds (their first ends) or flattened the inside they stand in.
void AppendCrossingSeeds(const VoxelGrid<float, float>& grid, std::vector<V3f>& vSeeds)
{
    const int nx = static_cast<int>(grid.GetCountX());
    const int ny = static_cast<int>(grid.GetCountY());
    const int nz = static_cast<int>(grid.GetCountZ());
    const float h = grid.GetCellSize();
    for (int k = 0; k < nz; k += 2) {
        for (int j = 0; j < ny; j += 2) {
            const float* pRow = grid.GetValuePtr(0, j, k);
            for (int i = 0; i + 1 < nx; ++i) {
                // Zero counts as not negative. Values -0.2 and 0.3 in cells i and i + 1 put a seed
                // on the face between them, half a cell right of the centre of cell i; 0.0 and 0.3
                // give none.
                if ((pRow[i] < 0.0f) != (pRow[i + 1] < 0.0f)) {
                    V3f c = grid.GetCellCenter(i, j, k);
                    c.X() += 0.5f * h;
                    vSeeds.push_back(c);
                }
            }
        }
    }
}

}  // namespace

MakePattern::MakePattern() : m_mRotation(Wm4::Matrix3f::IDENTITY), m_pGraph(std::make_shared<SpatialGraph>())
{
    m_bounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
    // Set before the reset, which picks its defaults by pattern type.
    m_nPatternType = TiledTubes;
    ResetToDefaults(1.0f);
}

MakePattern::~MakePattern() = default;

// Keeps a plain pointer to the surface and puts the settings back to defaults at scale 1, so
// settings have to be made after this call. Without a surface, or with one that has no vertices,
// the bounds and centre are zero.
void MakePattern::SetSurface(GSurface* pSurface)
{
    m_pSurface = pSurface;
    m_bounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
    if (pSurface != nullptr && pSurface->GetMesh()->GetVertexCount() > 0) {
        pSurface->GetMesh()->GetBounds(m_bounds);
    }
    for (int k = 0; k < 3; ++k) {
        m_vCenter[k] = 0.5f * (m_bounds.Min[k] + m_bounds.Max[k]);
    }
    ResetToDefaults(1.0f);
}

void MakePattern::SetProjectionTarget(std::shared_ptr<ISpatialTargetQuery> pTarget)
{
    m_pProjectionTarget = std::move(pTarget);
}

void MakePattern::ResetToDefaults(float s)
{
    m_fSceneScale = s;
    m_fMeshResolutionScale = 1.0f;
    m_fGridResolutionScale = 1.0f;
    m_fOffsetDistance = 0.0f;
    m_fReduceFraction = 0.25f;
    m_nSmoothingIters = 0;
    // Comes after the general values because it overrides some: the smoothing count for every
    // type, and the reduce fraction for custom segments.
    ResetPatternDefaults(s);
    InvalidateAll();
}

void MakePattern::ResetPatternDefaults(float s)
{
    m_vTranslation = V3f(0.0f, 0.0f, 0.0f);
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    // One new default field serves as both: a caller's field is dropped.
    m_pDefaultDimensionField = std::make_shared<MakePattern_DefaultDimensionField>(this);
    m_pDimensionField = m_pDefaultDimensionField;
    m_fFieldBandScale = 1.5f;
    struct Defaults
    {
        int nTiling, nComposition;
        float fDimension, fSpacing;
        bool bClip;
        int nSmoothing;
    };
    // The row for types without a case below; they keep the tiling mode they already have.
    Defaults d{m_nTilingMode, Intersect, 2.0f, 0.2f, false, 0};
    switch (m_nPatternType) {
    case TiledTubes: d = {HexGrid, Subtract, 5.0f, 7.5f, true, 5}; break;
    case TiledSpheres: d = {HexGrid, Subtract, 6.0f, 5.85f, true, 3}; break;
    case RandomVolume: d = {HexGrid, Intersect, 6.0f, 2.5f, false, 0}; break;
    case RandomSurface: d = {HexGrid, Intersect, 5.0f, 3.5f, false, 0}; break;
    case Lattice: d = {RegularGrid, Intersect, 2.0f, 4.0f, true, 0}; break;
    case CustomSegments:
        d = {RegularGrid, Intersect, 2.0f, 4.0f, false, 0};
        // A fraction of 0 makes Reduce skip its triangle count pass.
        m_fReduceFraction = 0.0f;
        break;
    default: break;
    }
    m_nTilingMode = d.nTiling;
    m_nCompositionMode = d.nComposition;
    // Dimension and spacing are lengths and follow the scene scale, counts and modes do not: tiled
    // tubes at scale 0.1 get dimension 0.5 and spacing 0.75, still with 5 smoothing steps.
    m_fDimension = d.fDimension * s;
    m_fSpacing = d.fSpacing * s;
    m_bClipToSurface = d.bClip;
    m_nSmoothingIters = d.nSmoothing;
    InvalidateAll();
}

void MakePattern::SetPreviewLimits(unsigned nMaxEdges, unsigned nMaxNodes)
{
    m_nMaxPreviewEdges = nMaxEdges;
    m_nMaxPreviewNodes = nMaxNodes;
}

// Drops the validity flags but not the data: the old result and preview buffer stay until a
// rebuild replaces them.
void MakePattern::InvalidateAll()
{
    m_bResultValid = false;
    m_bPreviewValid = false;
    m_bGraphValid = false;
}

// Without a monitor nothing can be cancelled, which is the case outside Validate.
bool MakePattern::IsCancelled() const
{
    return m_pProgress != nullptr && m_pProgress->IsCancelled();
}

// ---- Settings ----------------------------------------------------------------

void MakePattern::SetPatternType(int nType)
{
    if (nType != m_nPatternType) {
        m_nPatternType = nType;
        InvalidateAll();
    }
}

void MakePattern::SetTilingMode(int nMode)
{
    if (nMode != m_nTilingMode) {
        m_nTilingMode = nMode;
        InvalidateAll();
    }
}

void MakePattern::SetCompositionMode(int nMode)
{
    if (nMode != m_nCompositionMode) {
        m_nCompositionMode = nMode;
        InvalidateAll();
    }
}

void MakePattern::SetClipToSurface(bool bClip)
{
    if (bClip != m_bClipToSurface) {
        m_bClipToSurface = bClip;
        InvalidateAll();
    }
}

void MakePattern::SetSmoothingIterations(int nIterations)
{
    if (nIterations != m_nSmoothingIters) {
        m_nSmoothingIters = nIterations;
        InvalidateAll();
    }
}

// Generates setters that return the previous value, unlike the resolution scale setters, which
// return the clamped value in use. Setting an equal value keeps the cached results.
#define FC_PATTERN_FLOAT_SETTER(NAME, MEMBER)                                                                        \
    float MakePattern::NAME(float fValue)                                                                            \
    {                                                                                                                \
        const float fPrevious = MEMBER;                                                                              \
        if (!SamePatternFloat(fValue, MEMBER)) {                                                                            \
            MEMBER = fValue;                                                                                         \
            InvalidateAll();                                                                                         \
        }                                                                                                            \
        return fPrevious;                                                                                            \
    }

FC_PATTERN_FLOAT_SETTER(SetDimension, m_fDimension)
FC_PATTERN_FLOAT_SETTER(SetSpacing, m_fSpacing)
FC_PATTERN_FLOAT_SETTER(SetOffsetDistance, m_fOffsetDistance)
FC_PATTERN_FLOAT_SETTER(SetReduceFraction, m_fReduceFraction)

#undef FC_PATTERN_FLOAT_SETTER

float MakePattern::SetGridResolutionScale(float fScale)
{
    // Clamped before the comparison, so asking for 20 when the scale is already 10 changes nothing
    // and keeps the result.
    const float f = ClampPatternResolutionScale(fScale);
    if (!SamePatternFloat(f, m_fGridResolutionScale)) {
        m_fGridResolutionScale = f;
        InvalidateAll();
    }
    return f;
}

float MakePattern::SetMeshResolutionScale(float fScale)
{
    const float f = ClampPatternResolutionScale(fScale);
    if (!SamePatternFloat(f, m_fMeshResolutionScale)) {
        m_fMeshResolutionScale = f;
        InvalidateAll();
    }
    return f;
}

void MakePattern::SetTranslation(const V3f& vTranslation)
{
    // Compares bits, not values: going from 0.0 to -0.0 counts as a change, while setting the
    // identical NaN again does not. The float setters decide both cases the other way.
    if (std::memcmp(static_cast<const float*>(vTranslation), static_cast<const float*>(m_vTranslation),
                    3 * sizeof(float)) != 0) {
        m_vTranslation = vTranslation;
        InvalidateAll();
    }
}

void MakePattern::SetRotation(const Wm4::Matrix3f& mRotation)
{
    bool bSame = true;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float a = mRotation(r, c);
            const float b = m_mRotation(r, c);
            bSame = bSame && std::memcmp(&a, &b, sizeof(float)) == 0;
        }
    }
    if (!bSame) {
        m_mRotation = mRotation;
        InvalidateAll();
    }
}

void MakePattern::SetDimensionField(std::shared_ptr<IScalarFunction> pField)
{
    std::shared_ptr<IFunctionXYZToScalar> pXYZ = std::dynamic_pointer_cast<IFunctionXYZToScalar>(pField);
    if (pField && !pXYZ) {
        DebugPrintf("[MakePattern::SetDimensionField] the field has no value at points: the dimension is used\n");
    }
    // A null field or one that cannot be evaluated at points falls back to the default, so
    // m_pDimensionField stays non-null for the code that dereferences it.
    m_pDimensionField = pXYZ ? std::move(pXYZ) : m_pDefaultDimensionField;
    InvalidateAll();
}

void MakePattern::AddSegment(const V3f& vStart, const V3f& vEnd, float fStartScale, float fEndScale)
{
    Segment segment;
    segment.vStart = vStart;
    segment.vEnd = vEnd;
    // The scales become the weights of the segment's two graph nodes.
    segment.fStartScale = fStartScale;
    segment.fEndScale = fEndScale;
    m_vSegments.push_back(segment);
    InvalidateAll();
}

void MakePattern::ClearSegments()
{
    m_vSegments.clear();
    InvalidateAll();
}

// The field's range counts when a caller's field declares one; otherwise the operator's dimension
// stands in, even if that field varies.
float MakePattern::GetMinDimension() const
{
    if (m_pDimensionField && !UsesDefaultDimensionField() && m_pDimensionField->HasValueRange()) {
        return m_pDimensionField->GetMinValue();
    }
    return m_fDimension;
}

float MakePattern::GetMaxDimension() const
{
    if (m_pDimensionField && !UsesDefaultDimensionField() && m_pDimensionField->HasValueRange()) {
        return m_pDimensionField->GetMaxValue();
    }
    return m_fDimension;
}

bool MakePattern::UsesPatternFrame() const
{
    return m_nPatternType == TiledTubes || m_nPatternType == TiledSpheres || m_nPatternType == Lattice;
}

// ---- Graph -------------------------------------------------------------------

bool MakePattern::HasUsableSpacing() const
{
    // Types outside this range do not depend on the spacing, so their spacing is not checked.
    if (m_nPatternType < TiledTubes || m_nPatternType > RandomSurface) {
        return true;
    }
    // Their layouts step by the spacing: a step of 0 or below never ends.
    if (m_fSpacing > MinimumSpacing()) {
        // A NaN spacing fails this comparison and is refused too.
        return true;
    }
    DebugPrintf("[MakePattern::BuildGraph] spacing %f is not above %f: no pattern\n", m_fSpacing, MinimumSpacing());
    return false;
}

void MakePattern::BuildGraph(bool bPreview)
{
    if (m_bGraphValid) {
        return;
    }
    // A new graph object instead of a cleared one, so a holder of the old pointer keeps an
    // unchanged graph.
    m_pGraph = std::make_shared<SpatialGraph>();
    if (!HasUsableSpacing()) {
        // An empty graph stands for the setting until it changes.
        m_bGraphValid = true;
        return;
    }
    if (!IsKnownPatternType(m_nPatternType)) {
        // An unknown type also ends with an empty graph marked valid, so the message is not
        // repeated until a setting changes.
        DebugPrintf("[MakePattern::BuildGraph] no graph source for pattern type %d\n", m_nPatternType);
        m_bGraphValid = true;
        return;
    }
    BuildGraphOfType(bPreview);
}

void MakePattern::SetRandomSeed(unsigned nSeed)
{
    if (nSeed != m_nRandomSeed) {
        m_nRandomSeed = nSeed;
        InvalidateAll();
    }
}

void MakePattern::BuildGraph_CustomSegments()
{
    SpatialGraph& graph = *m_pGraph;
    for (const Segment& s : m_vSegments) {
        const auto hStart = graph.AddNode(Wm4::Vector3d(s.vStart[0], s.vStart[1], s.vStart[2]), 0, s.fStartScale);
        const auto hEnd = graph.AddNode(Wm4::Vector3d(s.vEnd[0], s.vEnd[1], s.vEnd[2]), 0, s.fEndScale);
        graph.AddEdge(hStart, hEnd, 0);
    }
    // A cancelled build stays invalid: GenerateGrid gives up on it, and the next BuildGraph starts
    // over.
    m_bGraphValid = !IsCancelled();
}

// ---- Computation -------------------------------------------------------------

bool MakePattern::Validate(ProgressMonitor* pProgress)
{
    // Lent for the duration of this call. IsCancelled and the stages below read the member, and it
    // is set back to null before returning because the monitor is the caller's.
    m_pProgress = pProgress;
    if (!m_bResultValid && !m_bComputeCancelled) {
        try {
            Compute();
        } catch (const std::bad_alloc&) {
            // A grid or mesh too large for this machine: no result, and no
            // second attempt until the settings are pushed again.
            DebugPrintf("[MakePattern::Validate] not enough memory for the pattern\n");
            m_bComputeCancelled = true;
        } catch (const std::length_error&) {
            // Thrown when a container is asked for more elements than it can ever hold, so an
            // oversized grid may end here rather than in bad_alloc.
            DebugPrintf("[MakePattern::Validate] not enough memory for the pattern\n");
            m_bComputeCancelled = true;
        }
    }
    m_pProgress = nullptr;
    return m_bResultValid;
}

// Also records the cancellation, which keeps Validate from starting the computation again.
bool MakePattern::StopIfCancelled()
{
    if (IsCancelled()) {
        m_bComputeCancelled = true;
        return true;
    }
    return false;
}

void MakePattern::Compute()
{
    std::shared_ptr<GSurface> pSurface;
    if (IsKnownPatternType(m_nPatternType)) {
        pSurface = GeneratePattern_GridType(m_nPatternType);
    }
    // The cancel check comes first, so a surface that is null because of a cancel is recorded as
    // one. A null surface for another reason sets no flag, and the next Validate tries again.
    if (StopIfCancelled() || !pSurface) {
        return;
    }
    // A closed surface has two triangles at every edge and skips the repair; the defect search is
    // spent just on meshes with open edges.
    if (HasBoundaryEdges(*pSurface)) {
        if (m_pProgress != nullptr) {
            m_pProgress->SetText("Resolving meshing errors...");
        }
        MeshDefectTracker tracker;
        tracker.SetSurface(pSurface);
        tracker.SetRepairType(1);
        tracker.SetSmallComponentThreshold(0.0);
        tracker.FindDefects();
        if (StopIfCancelled()) {
            return;
        }
        if (!tracker.GetDefects().empty()) {
            tracker.TryAutoRepairAll(std::make_shared<SurfaceChange>(), 10, true, m_pProgress);
        }
    }
    DebugPrintf("[MakePattern::Validate] result before reduce: %f MB\n", pSurface->GetMemorySize() / 1048576.0);
    if (StopIfCancelled()) {
        return;
    }
    Reduce(*pSurface, m_pProgress);
    DebugPrintf("[MakePattern::Validate] result after reduce: %f MB\n", pSurface->GetMemorySize() / 1048576.0);
    if (StopIfCancelled()) {
        return;
    }
    // Done after the reduction, which changes the vertices the normals belong to.
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    // Published last: a cancel or failure further up leaves the previous m_pResult in place with
    // the valid flag off.
    m_pResult = pSurface;
    ++m_nResultCount;
    m_bResultValid = true;
}

// Computes on the calling thread if needed, with no monitor and so no way to cancel. If that
// fails, the pointer is null or still the earlier result, so Validate's return value is what tells
// whether it is current.
std::shared_ptr<GSurface> MakePattern::GetResult()
{
    Validate(nullptr);
    return m_pResult;
}

bool MakePattern::HasBoundaryEdges(const GSurface& surface)
{
    const VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned nVertices[2];
        unsigned nTriangles[2];
        mesh.GetEdge(*it, nVertices, nTriangles);
        // Stops at the first edge with an empty triangle slot, so open meshes are usually
        // recognised early, while a closed one needs the full loop.
        if (nTriangles[0] == VFTriangleMesh::InvalidID || nTriangles[1] == VFTriangleMesh::InvalidID) {
            return true;
        }
    }
    return false;
}

void MakePattern::Reduce(GSurface& surface, ProgressMonitor* pProgress)
{
    if (pProgress != nullptr) {
        pProgress->SetProgress(1, 10, std::string("Reducing..."));
    }
    VFTriangleMesh& mesh = *surface.GetMesh();
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.SetPreserveBoundaries(true);
    // First collapses slivers shorter than a fifth of the mesher's cell: with cells of 0.5, edges
    // below 0.1. The cell size was set by GeneratePattern_GridType, which must have made this
    // mesh.
    reducer.ReduceToMinEdgeLength(0.2f * m_fMeshCellSize, pProgress);
    if (m_fReduceFraction > 0.0f) {
        const float fCount = static_cast<float>(mesh.GetTriangleCount());
        // Taken from the count left by the first pass: 10000 triangles at 0.25 give a target of
        // 2500. A fraction above 1 is capped at the current count.
        const float fTarget = std::min(fCount * m_fReduceFraction, fCount);
        reducer.ReduceToTriangleCount(static_cast<unsigned>(fTarget), pProgress);
    }
    // The spatial structures describe the mesh before the collapses, so they are brought up to
    // date here.
    surface.UpdateSpatialStructures(false, false, false);
}

float MakePattern::GridElementSize() const
{
    float a = GetMaxDimension();
    if (m_nPatternType == CustomSegments && m_pGraph) {
        // The thickest element counts, but a weight below 1 does not shrink the size: dimension 2
        // with a largest weight of 3 gives 6, with a largest weight of 0.5 it stays 2.
        a *= static_cast<float>(std::max(1.0, m_pGraph->GetMaxWeight()));
    }
    return a;
}

float MakePattern::GridCellFactor() const
{
    switch (m_nPatternType) {
    // The types drawn as spheres use half the fraction of the others, so cells half as large for
    // the same element size.
    case TiledSpheres:
    case RandomVolume:
    case RandomSurface: return 0.1f;
    default: return 0.2f;
    }
}

bool MakePattern::GenerateGrid(int nType, Grid& grid, std::vector<V3f>& vSeeds, bool& bClipped)
{
    const bool bClipsInside = nType >= TiledTubes && nType <= RandomSurface;
    // Tells the caller whether its own clip step is already taken care of. Lattice is intersected
    // in here yet reports false, so the caller's clip step applies to it as well.
    bClipped = bClipsInside && nType != Lattice;
    BuildGraph();
    if (IsCancelled() || !m_bGraphValid) {
        return false;
    }
    const SpatialGraph& graph = *m_pGraph;
    // An unusable spacing ends here too, since BuildGraph leaves a valid but empty graph for it.
    if (graph.GetNodeCount() == 0) {
        DebugPrintf("[MakePattern::GeneratePattern_GridType] the pattern graph is empty: no surface\n");
        return false;
    }
    Grid clip;
    const bool bClipHere = bClipsInside && m_bClipToSurface;
    if (bClipHere) {
        RasterizeClipVolume(clip);
    }
    GridGeometry geometry;
    const bool bSized = SizeGrid(nType, geometry);
    if (!InitializeGrid(grid, bSized ? &geometry : nullptr)) {
        return false;
    }
    const IFunctionXYZToScalar& field = *m_pDimensionField;
    switch (nType) {
    case CustomSegments:
        RasterizeWeightedEdges(grid, graph, m_pDimensionField, m_fFieldBandScale, vSeeds, m_pProgress);
        break;
    case TiledSpheres:
    case RandomVolume:
    case RandomSurface: RasterizeNodeSpheres(grid, graph, field, m_fFieldBandScale, vSeeds, m_pProgress); break;
    default: RasterizeEdges(grid, graph, field, m_fFieldBandScale, vSeeds, m_pProgress); break;
    }
    if (IsCancelled()) {
        return false;
    }
    if (bClipsInside) {
        // The seeds move to where the elements' surfaces are: half the local
        // dimension along +X from each element's middle.
        const auto seedAt = [&](const V3f& p) { return V3f(p.X() + 0.5f * field.Evaluate(p), p.Y(), p.Z()); };
        // The rasterizers' seeds are replaced for these types. A sphere centred at x = 10 with
        // dimension 6 gets its seed at x = 13, on the surface, where the polygonizer can start;
        // the centre itself is nowhere near a sign change.
        vSeeds.clear();
        if (nType == TiledTubes || nType == Lattice) {
            for (const auto& e : graph.Edges()) {
                const Wm4::Vector3d m = 0.5 * (e.pNode1->vPosition + e.pNode2->vPosition);
                vSeeds.push_back(seedAt(V3f(float(m.X()), float(m.Y()), float(m.Z()))));
            }
        } else {
            for (const auto& n : graph.Nodes()) {
                vSeeds.push_back(seedAt(V3f(float(n.vPosition.X()), float(n.vPosition.Y()), float(n.vPosition.Z()))));
            }
        }
        // An empty clip grid means there is no volume to combine with, and the pattern stays
        // whole.
        if (bClipHere && !clip.GetValues().empty()) {
            // Lattice is intersected whatever the composition mode says.
            if (nType == Lattice || m_nCompositionMode != Subtract) {
                IntersectWithVolume(grid, clip);
            } else {
                SubtractFromVolume(grid, clip);
            }
        }
    }
    return true;
}

// Returns null on a cancel, an empty pattern, a resolution below one cell or a mesher failure;
// Compute tells the cancel apart by asking the monitor. The order of stages is fixed by the data:
// clipping and smoothing change the grid, meshing reads it, and the grid is released before the
// mesh is smoothed.
std::shared_ptr<GSurface> MakePattern::GeneratePattern_GridType(int nType)
{
    PatternClock::time_point tLast = PatternClock::now();
    DebugPrintf("[MakePattern::GeneratePattern_GridType] generating pattern grid...\n");
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1, 10, std::string("generating volume..."));
    }
    Grid grid;
    std::vector<V3f> vSeeds;
    bool bClipped = false;
    const bool bGrid = GenerateGrid(nType, grid, vSeeds, bClipped);
    if (IsCancelled() || !bGrid) {
        return nullptr;
    }
    if (m_bClipToSurface && !bClipped) {
        if (m_pProgress != nullptr) {
            m_pProgress->SetProgress(1, 10, std::string("clipping..."));
        }
        Grid clip;
        RasterizeClipVolume(clip);
        if (IsCancelled()) {
            return nullptr;
        }
        if (!clip.GetValues().empty()) {
            if (m_nCompositionMode == Intersect) {
                IntersectWithVolume(grid, clip);
            } else {
                SubtractFromVolume(grid, clip);
            }
        }
        if (IsCancelled()) {
            return nullptr;
        }
        DebugPrintf("[GeneratePattern_GridType] clipping time: %f\n", PatternSecondsSince(tLast));
    }
    // Runs on the clipped grid, so the edges cut by the clip volume are smoothed along with the
    // pattern.
    if (m_nSmoothingIters > 0) {
        // Its scratch grid goes with it, before the mesher starts.
        VoxelGridSmoothing<float, float> smoothing(&grid);
        for (int i = 0; i < m_nSmoothingIters; ++i) {
            if (IsCancelled()) {
                return nullptr;
            }
            if (m_pProgress != nullptr) {
                m_pProgress->SetProgress(static_cast<unsigned>(i), static_cast<unsigned>(m_nSmoothingIters),
                                         std::string("smoothing..."));
            }
            smoothing.Step(0.1f);
        }
    }
    if (IsCancelled()) {
        return nullptr;
    }
    DebugPrintf("[MakePattern::GeneratePattern_GridType] Grid generation time %f.\n", PatternSecondsSince(tLast));
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(0, static_cast<unsigned>(std::max(0, m_nSmoothingIters)), std::string("meshing..."));
    }

    // Has to follow clipping and smoothing, since it reads the final signs of the cells.
    AppendCrossingSeeds(grid, vSeeds);
    const float h = grid.GetCellSize();
    const V3f& o = grid.GetOrigin();
    // The box spans whole cells, from the grid's origin to count times cell size along each axis.
    const float fBox[6] = {o.X(), o.Y(), o.Z(), o.X() + grid.GetCountX() * h, o.Y() + grid.GetCountY() * h,
                           o.Z() + grid.GetCountZ() * h};
    const unsigned nMaxCount = std::max({grid.GetCountX(), grid.GetCountY(), grid.GetCountZ()});
    // Truncated: 120 cells at scale 1 give 120, while 8 cells at scale 0.1 give 0.8, hence 0, and
    // there is nothing to mesh.
    const int N = static_cast<int>(static_cast<float>(nMaxCount) * m_fMeshResolutionScale);
    if (N < 1) {
        return nullptr;
    }
    const float fLargest = std::max({fBox[3] - fBox[0], fBox[4] - fBox[1], fBox[5] - fBox[2]});
    // Kept in a member for Reduce. A grid of 120 cells of 0.5 is 60 long; at mesh scale 2, N is
    // 240 and the mesher's cell 0.25.
    m_fMeshCellSize = fLargest / static_cast<float>(N);
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    {
        // The iso value 0 matches the sign test that placed the crossing seeds. The function
        // points into the grid, so this scope has to close before the grid's values are released.
        PatternImplicit function(0.0f, vSeeds, &grid);
        ImplicitPolygonizer polygonizer;
        polygonizer.SetFunction(&function);
        polygonizer.SetMesh(&mesh);
        if (m_pProgress != nullptr) {
            polygonizer.SetProgressMonitor(m_pProgress);
        }
        if (!polygonizer.Initialize(fBox, N) || !polygonizer.Polygonize(false, true)) {
            DebugPrintf("[MakePattern::GeneratePattern_GridType] the mesher could not run at resolution %d\n", N);
            return nullptr;
        }
    }
    // The mesh smoothing below keeps several records per vertex: the grid and
    // the seeds are done with once the mesh is made, so they go first.
    std::vector<float>().swap(grid.GetValues());
    // Swapping with an empty temporary frees the memory at once, where clear() would keep the
    // capacity.
    std::vector<V3f>().swap(vSeeds);
    if (IsCancelled()) {
        return nullptr;
    }
    if (mesh.GetTriangleCount() == 0) {
        DebugPrintf("[MakePattern::GeneratePattern_GridType] the pattern has no surface\n");
        return nullptr;
    }
    DebugPrintf("[GeneratePattern] meshing time: %f\n", PatternSecondsSince(tLast));
    mesh.ReverseOrientation(true);
    LaplacianSmoother smoother;
    smoother.SetMesh(&mesh);
    smoother.m_nWeightMode = LaplacianSmoother::UniformWeights;
    smoother.Smooth(2, 1.0f);
    // Normals come after the smoothing because it moves the vertices.
    if (m_pJobManager != nullptr) {
        ParallelUtils::EstimateNormals(&mesh, m_pJobManager);
    } else {
        MeshUtils::EstimateNormals(mesh, 1, false);
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// ---- Estimate ----------------------------------------------------------------

uint64_t MakePattern::EstimateResultMemory(uint64_t nx, uint64_t ny, uint64_t nz, float m)
{
    // Each axis is truncated on its own before the product, so a scaled axis shorter than one cell
    // makes the mesh estimate 0.
    const uint64_t c = static_cast<uint64_t>(static_cast<float>(nx) * m) *
                       static_cast<uint64_t>(static_cast<float>(ny) * m) *
                       static_cast<uint64_t>(static_cast<float>(nz) * m);
    // c^(2/3) as the square of the cube root, exact for whole cubes.
    const double r = std::cbrt(static_cast<double>(c));
    // Triangles grow with the area, not the volume: 100 cells a side at scale 1 make c = 1000000
    // and r = 100, so T = 142500 and the result is 388 x 142500 = 55290000 bytes.
    const uint64_t T = static_cast<uint64_t>(14.25 * r * r);
    return 2 * 194 * T;
}

uint64_t MakePattern::EstimateMemoryUsage()
{
    // Zeroed first, so the early returns do not leave the sizes of an earlier estimate.
    m_nEstimateGridSize[0] = m_nEstimateGridSize[1] = m_nEstimateGridSize[2] = 0;
    if (!IsKnownPatternType(m_nPatternType)) {
        return 0;
    }
    // Builds the full graph, not the preview one; it stays cached, so a computation that follows
    // with the same settings does not build it again.
    BuildGraph();
    if (!m_bGraphValid || m_pGraph->GetNodeCount() == 0) {
        return 0;
    }
    GridGeometry geometry;
    if (!SizeGrid(m_nPatternType, geometry)) {
        return 0;
    }
    for (int k = 0; k < 3; ++k) {
        m_nEstimateGridSize[k] = geometry.nCounts[k];
    }
    // The grid adds 4 bytes per cell, one float: 100 cells a side add 4000000 to the mesh's share.
    return EstimateResultMemory(geometry.nCounts[0], geometry.nCounts[1], geometry.nCounts[2],
                                m_fMeshResolutionScale) +
           4 * geometry.GetCellCount();
}

// ---- Preview -----------------------------------------------------------------

const GeometryBuffer& MakePattern::UpdatePreview()
{
    if (m_bPreviewValid) {
        return m_previewBuffer;
    }
    m_bPreviewComplete = false;
    if (IsKnownPatternType(m_nPatternType)) {
        // Random volumes get half the node budget: a limit of 1000 becomes 500.
        const unsigned nNodeLimit = m_nPatternType == RandomVolume ? (m_nMaxPreviewNodes >> 1) : m_nMaxPreviewNodes;
        const unsigned nSavedNodes = m_nMaxPreviewNodes;
        // BuildGraph takes no limit, so the lowered one is passed through the member and put back
        // right after the build.
        m_nMaxPreviewNodes = nNodeLimit;
        // If a valid graph is already there, it is used as it stands, and the limits handed to the
        // append calls bound what is drawn.
        BuildGraph(true);
        m_nMaxPreviewNodes = nSavedNodes;
        m_previewBuffer.Clear();
        const IFunctionXYZToScalar& field = *m_pDimensionField;
        const size_t nEdges = m_pGraph->GetEdgeCount();
        const size_t nNodes = m_pGraph->GetNodeCount();
        const float fPiece = 0.5f * m_fDimension;
        // Strictly below the limit: a graph with exactly as many edges as allowed may have been
        // cut off there, so it does not count as complete.
        bool bComplete = nEdges < m_nMaxPreviewEdges;
        switch (m_nPatternType) {
        // Custom segments are drawn without an edge limit.
        case CustomSegments: AppendEdgePreview(m_previewBuffer, field, m_previewColor, fPiece, UINT_MAX); break;
        case MeshDelaunayEdges:
            AppendEdgePreview(m_previewBuffer, field, m_previewColor, fPiece, m_nMaxPreviewEdges);
            break;
        case TiledSpheres:
            AppendNodePreview(m_previewBuffer, field, m_previewColor, m_nMaxPreviewNodes);
            bComplete = nNodes < m_nMaxPreviewNodes;
            break;
        case RandomSurface:
        case RandomVolume:
            AppendNodePreview(m_previewBuffer, field, m_previewColor, nNodeLimit);
            // A graph whose build did not finish cannot give a complete preview, however few nodes
            // it has.
            bComplete = m_bGraphValid && nNodes < nNodeLimit;
            break;
        default:
            // With the default field the dimension is the same everywhere, so the piece length is
            // passed as 0; a caller's field gets pieces of half the dimension.
            AppendEdgePreview(m_previewBuffer, field, m_previewColor, UsesDefaultDimensionField() ? 0.0f : fPiece,
                              m_nMaxPreviewEdges);
            if (m_nPatternType == TiledTubes || m_nPatternType == Lattice) {
                AppendNodePreview(m_previewBuffer, field, m_previewColor, m_nMaxPreviewNodes);
            }
            break;
        }
        // Set for an incomplete preview too, which is then returned as it is until a setting
        // changes.
        m_bPreviewValid = true;
        m_bPreviewComplete = bComplete;
    }
    // Goes up on each call that gets past the early return, and stays put when the cached buffer
    // is handed out.
    ++m_nPreviewCount;
    return m_previewBuffer;
}

}  // namespace xgm
