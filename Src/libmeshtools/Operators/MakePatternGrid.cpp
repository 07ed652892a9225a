// The pattern generator's distance grid: sizing from the graph, capsules and
// balls, the clip solid and its composition, and the preview drawing.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "Core/SceneProjectionTargetWrapper.h"
#include "Operators/MakePattern.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneObject.h"
#include "base/ProgressMonitor.h"
#include "base/SpatialGraph.h"
#include "geometry/ScalarFunctions.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshRasterizer.h"
#include "mesh_processing/VoxelGrid.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4DistVector3Segment3.h"
#include "wm4/Wm4Segment3.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

// Graph nodes are stored in double while the grid and the dimension fields work in float, so each
// position is narrowed here before it is used.
V3f PatternNodePoint(const Wm4::Vector3d& v)
{
    return V3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z()));
}

// A dimension field along one edge of the graph: the inner field times the
// node weights blended along the edge.
class GraphWithEdgeRadius_ScalarWrapper : public IFunctionXYZToScalar
{
public:
    // The inner field is held through a shared pointer and is called without a null check, so it
    // must be a real field before Evaluate runs.
    explicit GraphWithEdgeRadius_ScalarWrapper(std::shared_ptr<IFunctionXYZToScalar> pInner)
        : m_pInner(std::move(pInner))
    {
    }

    // Loads one edge into the wrapper, which is then reused for the next edge. Before the first
    // call the length is 0 and both weights are 1, so Evaluate returns the inner field unchanged.
    void SetEdge(const SpatialGraph::Edge& edge)
    {
        m_vStart = PatternNodePoint(edge.pNode1->vPosition);
        m_vEnd = PatternNodePoint(edge.pNode2->vPosition);
        m_vDirection = m_vEnd - m_vStart;
        // Normalize returns the length the vector had and leaves a unit vector behind, so the
        // length has to be caught here. Evaluate divides by it.
        m_fLength = m_vDirection.Normalize();
        m_fStartWeight = static_cast<float>(edge.pNode1->dWeight);
        m_fEndWeight = static_cast<float>(edge.pNode2->dWeight);
    }

    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float x, float y, float z) const override
    {
        const V3f p(x, y, z);
        // A zero-length edge has the start's weight everywhere.
        float t = 0.0f;
        // The dot product with the unit direction is the distance along the edge, and dividing by
        // the length makes it a fraction. For an edge from x = 0 to x = 10 with weights 1 and 3, a
        // point at x = 2.5 gets t = 0.25 and the weight 0.75 * 1 + 0.25 * 3 = 1.5. The clamp gives
        // points past either end the weight of that end.
        if (m_fLength > 0.0f) {
            t = std::min(1.0f, std::max(0.0f, (p - m_vStart).Dot(m_vDirection) / m_fLength));
        }
        return m_pInner->Evaluate(p) * ((1.0f - t) * m_fStartWeight + t * m_fEndWeight);
    }

private:
    std::shared_ptr<IFunctionXYZToScalar> m_pInner;
    V3f m_vStart{0.0f, 0.0f, 0.0f};
    V3f m_vEnd{0.0f, 0.0f, 0.0f};
    V3f m_vDirection{0.0f, 0.0f, 0.0f};
    float m_fLength = 0.0f;
    float m_fStartWeight = 1.0f;
    float m_fEndWeight = 1.0f;
};

// The cells of a box, each corner's index clamped into the grid.
struct PatternIndexBox
{
    // Both corners are inclusive, so loops over the box run with <=.
    int nMin[3];
    int nMax[3];
};

// Because the corners are clamped, a box wholly outside the grid does not come back empty but
// collapses onto border cells. The callers test for a grid without values first, since such a grid
// has no cell to clamp to.
PatternIndexBox PatternCellBox(const MakePattern::Grid& grid, const V3f& vMin, const V3f& vMax)
{
    PatternIndexBox box;
    grid.GetClampedCellIndex(vMin, 0, box.nMin[0], box.nMin[1], box.nMin[2]);
    grid.GetClampedCellIndex(vMax, 0, box.nMax[0], box.nMax[1], box.nMax[2]);
    return box;
}

// Reports on the elements 0, 25, 50 and so on, to keep the monitor's cost small beside the
// rasterizing. The element count is passed one higher because nDone still excludes the element
// just finished.
void ReportPatternProgress(ProgressMonitor* pProgress, size_t nDone, size_t nCount)
{
    if (pProgress != nullptr && nDone % 25 == 0) {
        // Both counts are limited before the cast, since a size_t above UINT_MAX would otherwise
        // wrap to a small number.
        pProgress->SetProgress(static_cast<unsigned>(std::min<size_t>(nDone + 1, UINT_MAX)),
                               static_cast<unsigned>(std::min<size_t>(nCount, UINT_MAX)),
                               std::string("Rasterizing edges..."));
    }
}

}  // namespace

// ---- Sizing ------------------------------------------------------------------

bool MakePattern::initialize_grid_from_graph(const SpatialGraph& graph, float a, float b, float c,
                                             GridGeometry& geometry)
{
    // The output is reset first, so a false return leaves a default geometry and not values from
    // an earlier call.
    geometry = GridGeometry();
    if (graph.GetNodeCount() == 0) {
        // The bounds of no nodes are inverted: there is nothing to size.
        return false;
    }
    const Wm4::AxisAlignedBox3d nodes = graph.GetBounds(-1);
    Wm4::AxisAlignedBox3f box;
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = static_cast<float>(nodes.Min[k]);
        box.Max[k] = static_cast<float>(nodes.Max[k]);
    }
    // The box covers bare node positions. Room for the thickness of the tubes is added as a margin
    // by initialize_grid_from_box.
    return initialize_grid_from_box(box, a, b, c, geometry);
}

bool MakePattern::initialize_grid_from_box(const Wm4::AxisAlignedBox3f& inner, float a, float b, float c,
                                           GridGeometry& geometry)
{
    geometry = GridGeometry();
    float fMargin = a * b * 0.5f;
    // Written as a negated comparison so that NaN also ends up with no margin, as zero, negative
    // and infinite products do.
    if (!(fMargin > 0.0f) || !std::isfinite(fMargin)) {
        fMargin = 0.0f;
    }
    Wm4::AxisAlignedBox3f box;
    for (int k = 0; k < 3; ++k) {
        // Rejects an inverted box, and through the negation also one with a NaN bound.
        if (!(inner.Min[k] <= inner.Max[k])) {
            return false;
        }
        box.Min[k] = inner.Min[k] - fMargin;
        box.Max[k] = inner.Max[k] + fMargin;
    }
    const float m = BoxMaxDimension(box);
    if (!std::isfinite(m)) {
        return false;
    }
    // A cell size that is not positive counts as too fine.
    if (!(c > 0.0f) || !std::isfinite(c) || std::ceil(static_cast<double>(m) / c) > double(MaxGridCells)) {
        // The cell is enlarged until the longest side takes about MaxGridCells cells. The padding
        // added below comes on top of that limit.
        c = m / static_cast<float>(MaxGridCells);
    }
    // A box that is a single point with no margin has m = 0, so the fallback above yields a zero
    // cell and the sizing fails here. With a usable c the same point passes and gets a grid of 6 x
    // 6 x 6.
    if (!(c > 0.0f)) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        const double dSide = static_cast<double>(box.Max[k]) - static_cast<double>(box.Min[k]);
        // The side is taken in double, then rounded up so that the cells cover it. The six extra
        // cells are split by the origin, which moves back by three, leaving a border round the
        // shape.
        geometry.nCounts[k] = static_cast<uint64_t>(std::ceil(dSide / c)) + 6;
        geometry.vOrigin[k] = box.Min[k] - 3.0f * c;
    }
    geometry.fCellSize = c;
    DebugPrintf("[MakePattern::initialize_grid_from_graph] grid size is %d x %d x %d\n",
                static_cast<int>(geometry.nCounts[0]), static_cast<int>(geometry.nCounts[1]),
                static_cast<int>(geometry.nCounts[2]));
    return true;
}

// A failed sizing is passed on as a null geometry, so the grid is emptied and not left with its
// former contents.
bool MakePattern::InitializeGrid(Grid& grid, const SpatialGraph& graph, float a, float b, float c)
{
    GridGeometry geometry;
    const bool bSized = initialize_grid_from_graph(graph, a, b, c, geometry);
    return InitializeGrid(grid, bSized ? &geometry : nullptr);
}

bool MakePattern::InitializeGrid(Grid& grid, const GridGeometry* pGeometry)
{
    if (pGeometry == nullptr) {
        // A grid with zero counts holds no values. RasterizeCapsule and RasterizeSphere return at
        // once on it, so callers may go on without a separate test.
        grid.Initialize(V3f(0.0f, 0.0f, 0.0f), 1.0f, 0, 0, 0);
        return false;
    }
    grid.Initialize(pGeometry->vOrigin, pGeometry->fCellSize, static_cast<unsigned>(pGeometry->nCounts[0]),
                    static_cast<unsigned>(pGeometry->nCounts[1]), static_cast<unsigned>(pGeometry->nCounts[2]));
    // The rasterizers take a minimum with what a cell already holds, so the cells must start at
    // FarOutside. Cells that no element reaches keep that value.
    std::fill(grid.GetValues().begin(), grid.GetValues().end(), FarOutside);
    return true;
}

// Decides whether the clip solid is the shape being cut, in which case SizeGrid spans the solid
// and not the graph.
bool MakePattern::SubtractsFromClip(int nType) const
{
    if (!m_bClipToSurface) {
        return false;
    }
    // The types that clip inside their grid step subtract for the
    // composition Subtract alone; the general clip (and the lattice's, after
    // its own intersection) for every composition but Intersect.
    const bool bClipsInside = nType >= TiledTubes && nType <= RandomSurface && nType != Lattice;
    // With a composition that is neither Subtract nor Intersect, a type that clips inside its grid
    // step answers false, while Lattice and the types outside the range answer true.
    return bClipsInside ? m_nCompositionMode == Subtract : m_nCompositionMode != Intersect;
}

bool MakePattern::SizeGrid(int nType, GridGeometry& geometry) const
{
    const float a = GridElementSize();
    // A larger resolution scale gives finer cells: a minimum dimension of 2 with a factor of 0.25
    // and a scale of 2 gives 0.25. A result that is not positive and finite is replaced in
    // initialize_grid_from_box.
    const float c = GetMinDimension() * GridCellFactor() / m_fGridResolutionScale;
    // The pattern taken out of the clip solid leaves the solid's surface
    // wherever the pattern does not reach, and nothing outside the solid:
    // the grid spans the solid. Sized round the graph, it cut the solid off
    // where the graph stops short of the solid's sides (a single tube along
    // a block's face kept only a strip round the tube, which the repair then
    // closed), and spent cells on the graph beyond the solid.
    if (SubtractsFromClip(nType)) {
        const GSurface* pClip = ClipSurface();
        // Without a solid, or with one that has no triangles, the sizing falls through to the
        // graph, as there are no bounds to span.
        if (pClip != nullptr && pClip->GetMesh()->GetTriangleCount() > 0) {
            Wm4::AxisAlignedBox3f box;
            pClip->GetMesh()->GetBounds(box);
            return initialize_grid_from_box(box, a, m_fFieldBandScale, c, geometry);
        }
    }
    return initialize_grid_from_graph(*m_pGraph, a, m_fFieldBandScale, c, geometry);
}

// ---- Elements ----------------------------------------------------------------

Wm4::AxisAlignedBox3f MakePattern::CapsuleBounds(const V3f& a, const V3f& b, float fReach)
{
    Wm4::AxisAlignedBox3f box;
    for (int k = 0; k < 3; ++k) {
        // The ends are ordered separately on each axis, so the edge may run in any direction.
        box.Min[k] = std::min(a[k], b[k]) - fReach;
        box.Max[k] = std::max(a[k], b[k]) + fReach;
    }
    return box;
}

// Merges one tube into the grid as a signed distance, negative inside. The field is read as a
// diameter: a centre 0.8 from the axis where the field is 2 gets 0.8 - 1 = -0.2. A cell keeps the
// smaller of its old and new value, which is the union, so neither the order of the edges nor a
// repeated edge changes the result.
void MakePattern::RasterizeCapsule(Grid& grid, const V3f& a, const V3f& b, const IFunctionXYZToScalar& field,
                                   float fBand)
{
    if (grid.GetValues().empty()) {
        return;
    }
    // The widest of eleven samples along the axis, both ends included, sets how far from the axis
    // cells are visited.
    float M = -FLT_MAX;
    for (int i = 0; i <= 10; ++i) {
        M = std::max(M, field.Evaluate(a + (static_cast<float>(i) / 10.0f) * (b - a)));
    }
    // The band scale widens the visited region beyond the tube itself. With M = 2 and a scale of
    // 1.5 the radius is 1 and the reach 1.5, so cells up to 0.5 outside the wall also get a
    // distance. The margin in initialize_grid_from_box has the same form.
    const float fReach = M * 0.5f * fBand;
    // Skips the edge when the reach is negative or NaN.
    if (!(fReach >= 0.0f)) {
        return;
    }
    const Wm4::AxisAlignedBox3f bounds = CapsuleBounds(a, b, fReach);
    const PatternIndexBox box = PatternCellBox(grid, V3f(bounds.Min[0], bounds.Min[1], bounds.Min[2]),
                                 V3f(bounds.Max[0], bounds.Max[1], bounds.Max[2]));
    V3f vDirection = b - a;
    const float fLength = vDirection.Normalize();
    // Wm4 describes a segment by its centre, unit direction and half length. Two equal ends give a
    // half length of 0, and the capsule becomes a ball round that point.
    const Wm4::Segment3f segment(0.5f * (a + b), vDirection, 0.5f * fLength);
    for (int k = box.nMin[2]; k <= box.nMax[2]; ++k) {
        for (int j = box.nMin[1]; j <= box.nMax[1]; ++j) {
            // The pointer is to the cell with i = 0, not to the start of the box, so the row is
            // indexed with the grid's own i.
            float* pRow = grid.GetValuePtr(0, j, k);
            for (int i = box.nMin[0]; i <= box.nMax[0]; ++i) {
                const V3f c = grid.GetCellCenter(i, j, k);
                // The diameter is read at the cell centre, not at the nearest point of the axis.
                // Where the field varies across the tube, the wall lies where the distance to the
                // axis equals half the local value.
                const float R = field.Evaluate(c);
                const float d = Wm4::DistVector3Segment3f(c, segment).Get();
                pRow[i] = std::min(pRow[i], d - R * 0.5f);
            }
        }
    }
}

// Merges a ball by the same minimum as the capsule, but takes a radius where the capsule's field
// gives a diameter. For a radius of 1, a centre 1.2 away gets 0.2.
void MakePattern::RasterizeSphere(Grid& grid, const V3f& vCenter, float fRadius, float fBand)
{
    const float e = fRadius * fBand;
    if (grid.GetValues().empty() || !(e >= 0.0f)) {
        return;
    }
    const V3f vReach(e, e, e);
    const PatternIndexBox box = PatternCellBox(grid, vCenter - vReach, vCenter + vReach);
    for (int k = box.nMin[2]; k <= box.nMax[2]; ++k) {
        for (int j = box.nMin[1]; j <= box.nMax[1]; ++j) {
            float* pRow = grid.GetValuePtr(0, j, k);
            for (int i = box.nMin[0]; i <= box.nMax[0]; ++i) {
                const float d = (grid.GetCellCenter(i, j, k) - vCenter).Length() - fRadius;
                pRow[i] = std::min(pRow[i], d);
            }
        }
    }
}

// Appends the first node of each visited edge to vSeeds without clearing it, so nodes shared by
// several edges may appear more than once. Nothing is returned on a cancel: the grid then holds
// the edges done so far, and the caller has to ask the monitor.
void MakePattern::RasterizeEdges(Grid& grid, const SpatialGraph& graph, const IFunctionXYZToScalar& field,
                                 float fBand, std::vector<V3f>& vSeeds, ProgressMonitor* pProgress)
{
    const size_t nCount = graph.GetEdgeCount();
    size_t nDone = 0;
    for (const SpatialGraph::Edge& edge : graph.Edges()) {
        const V3f a = PatternNodePoint(edge.pNode1->vPosition);
        vSeeds.push_back(a);
        RasterizeCapsule(grid, a, PatternNodePoint(edge.pNode2->vPosition), field, fBand);
        ReportPatternProgress(pProgress, nDone, nCount);
        ++nDone;
        // The cancel is looked at between edges, so an edge that has been started is always
        // finished.
        if (pProgress != nullptr && pProgress->IsCancelled()) {
            return;
        }
    }
}

// Works like RasterizeEdges, with the tube's diameter also scaled by the node weights. A constant
// field of 2 with weights 1 and 3 makes a tube that widens from 2 to 6, and its reach follows from
// the 6.
void MakePattern::RasterizeWeightedEdges(Grid& grid, const SpatialGraph& graph,
                                         const std::shared_ptr<IFunctionXYZToScalar>& pField, float fBand,
                                         std::vector<V3f>& vSeeds, ProgressMonitor* pProgress)
{
    GraphWithEdgeRadius_ScalarWrapper wrapper(pField);
    const size_t nCount = graph.GetEdgeCount();
    size_t nDone = 0;
    for (const SpatialGraph::Edge& edge : graph.Edges()) {
        // The edge has to be set before the capsule is rasterized, because the wrapper is sampled
        // there both for the reach and in each visited cell. One wrapper holds one edge at a time,
        // so the edges cannot share it in parallel.
        wrapper.SetEdge(edge);
        const V3f a = PatternNodePoint(edge.pNode1->vPosition);
        vSeeds.push_back(a);
        RasterizeCapsule(grid, a, PatternNodePoint(edge.pNode2->vPosition), wrapper, fBand);
        ReportPatternProgress(pProgress, nDone, nCount);
        ++nDone;
        if (pProgress != nullptr && pProgress->IsCancelled()) {
            return;
        }
    }
}

void MakePattern::RasterizeNodeSpheres(Grid& grid, const SpatialGraph& graph, const IFunctionXYZToScalar& field,
                                       float fBand, std::vector<V3f>& vSeeds, ProgressMonitor* pProgress)
{
    const size_t nCount = graph.GetNodeCount();
    size_t nDone = 0;
    for (const SpatialGraph::Node& node : graph.Nodes()) {
        const V3f p = PatternNodePoint(node.vPosition);
        vSeeds.push_back(p);
        // The field times the weight is a diameter, and RasterizeSphere expects a radius. A field
        // of 2 with a weight of 1.5 gives 1.5.
        const float fRadius = field.Evaluate(p) * static_cast<float>(node.dWeight) * 0.5f;
        RasterizeSphere(grid, p, fRadius, fBand);
        ReportPatternProgress(pProgress, nDone, nCount);
        ++nDone;
        if (pProgress != nullptr && pProgress->IsCancelled()) {
            return;
        }
    }
}

// ---- Clip solid --------------------------------------------------------------

namespace {

// Every cell of the pattern grid against the clip solid sampled at its centre;
// cells where the clip answers FLT_MAX stay as they are. A centre beyond the
// clip's outermost cell centres is sampled on them, which lie outside the
// solid: the blend carried on past them loses its sum to rounding far out
// (a fraction of -400 on three axes reads 1 as -8).
template <class Combine>
void CombinePatternWithClip(MakePattern::Grid& grid, const MakePattern::Grid& clip, Combine combine)
{
    const int nx = static_cast<int>(grid.GetCountX());
    const int ny = static_cast<int>(grid.GetCountY());
    const int nz = static_cast<int>(grid.GetCountZ());
    // An empty clip grid leaves the pattern as it is. Returning here also keeps the count minus
    // one below from giving a cell index of -1.
    if (clip.GetValues().empty()) {
        return;
    }
    // The clip grid has its own origin and cell size, so it is sampled by position and not by
    // index. The centres of its first and last cells limit where it is sampled.
    const V3f vFirst = clip.GetCellCenter(0, 0, 0);
    const V3f vLast = clip.GetCellCenter(static_cast<int>(clip.GetCountX()) - 1,
                                         static_cast<int>(clip.GetCountY()) - 1,
                                         static_cast<int>(clip.GetCountZ()) - 1);
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            float* pRow = grid.GetValuePtr(0, j, k);
            for (int i = 0; i < nx; ++i) {
                V3f c = grid.GetCellCenter(i, j, k);
                for (int a = 0; a < 3; ++a) {
                    c[a] = std::min(std::max(c[a], vFirst[a]), vLast[a]);
                }
                const float v = clip.TrilinearValue(c);
                if (v != FLT_MAX) {
                    pRow[i] = combine(pRow[i], v);
                }
            }
        }
    }
}

}  // namespace

// The larger of two signed distances is negative where both are, so a cell stays inside if it is
// in the pattern and in the solid. A pattern value of -0.2 against a clip value of 0.5 becomes
// 0.5, outside.
void MakePattern::IntersectWithVolume(Grid& grid, const Grid& clip)
{
    CombinePatternWithClip(grid, clip, [](float fCell, float v) { return std::max(fCell, v); });
}

// Leaves the solid without the pattern by turning the pattern inside out before the maximum. With
// a clip value of -1, a cell at -0.2 in the pattern becomes 0.2, outside, and one at 0.5 becomes
// -0.5, still inside.
void MakePattern::SubtractFromVolume(Grid& grid, const Grid& clip)
{
    CombinePatternWithClip(grid, clip, [](float fCell, float v) { return std::max(v, -fCell); });
}

// A projection target that wraps a mesh object takes precedence over the operator's own surface.
// The pointer returned is not owning and may be null when neither is present, so callers test it.
GSurface* MakePattern::ClipSurface() const
{
    if (auto pWrapper = std::dynamic_pointer_cast<fc::SceneProjectionTargetWrapper>(m_pProjectionTarget)) {
        if (auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pWrapper->GetObject())) {
            // The scene object holds its surface while the tool runs.
            const std::shared_ptr<GSurface> pTargetSurface = pMesh->GetSurface();
            if (pTargetSurface) {
                return pTargetSurface.get();
            }
        }
    }
    return m_pSurface;
}

void MakePattern::RasterizeClipVolume(Grid& clip)
{
    GSurface* pSurface = ClipSurface();
    if (pSurface == nullptr || pSurface->GetMesh()->GetTriangleCount() == 0) {
        DebugPrintf("[MakePattern::RasterizeClipVolume] no solid to clip with\n");
        // The empty grid makes both clip operations return early, so a missing solid leaves the
        // pattern unclipped.
        clip.Initialize(V3f(0.0f, 0.0f, 0.0f), 1.0f, 0, 0, 0);
        return;
    }
    // Under the computation's monitor: on a dense input the solid takes most
    // of the time before the pattern's own steps, and Cancel stops it there.
    RasterizeSurfaceVolume(clip, *pSurface, m_pJobManager, m_pProgress);
}

// Samples a surface into a grid whose size comes from the surface itself, independent of the
// pattern grid.
void MakePattern::RasterizeSurfaceVolume(Grid& grid, GSurface& surface, IParallelJobManager* pManager,
                                         ProgressMonitor* pProgress)
{
    MeshRasterizer rasterizer(&surface);
    rasterizer.SetProgressMonitor(pProgress);
    float h = 0.0f;
    V3f vOrigin;
    unsigned nCounts[3];
    rasterizer.ComputeGridDimensions(128, h, vOrigin, nCounts, 4);
    grid.Initialize(vOrigin, h, nCounts[0], nCounts[1], nCounts[2]);
    MeshRasterizer::VolumeParams params;
    params.m_bComputeBand = true;
    // Negative inside and positive outside matches the sign of the capsule and ball distances. The
    // maximum taken in the clip operations depends on that.
    params.m_fInsideValue = -1.0f;
    params.m_fOutsideValue = 1.0f;
    params.m_nBandWidth = 2;
    params.m_bMultiRayInsideTest = false;
    rasterizer.RasterizeVolume_RayCast(grid, params, pManager);
}

// ---- Preview -----------------------------------------------------------------

void MakePattern::AppendEdgePreview(GeometryBuffer& buffer, const IFunctionXYZToScalar& field,
                                    const Wm4::Vector4f& vColor, float fPieceLength, unsigned nLimit) const
{
    for (const SpatialGraph::Edge& edge : m_pGraph->Edges()) {
        // The limit is tested between edges, so an edge is drawn with all its pieces once begun
        // and the count may end above nLimit.
        if (buffer.m_Cylinders.size() > nLimit) {
            break;
        }
        const V3f a = PatternNodePoint(edge.pNode1->vPosition);
        const V3f b = PatternNodePoint(edge.pNode2->vPosition);
        const float wa = static_cast<float>(edge.pNode1->dWeight);
        const float wb = static_cast<float>(edge.pNode2->dWeight);
        if (fPieceLength > 0.0f) {
            // An edge of length 10 with a piece length of 3 gives floor(3.33) + 1 = 4 pieces of
            // 2.5, so no piece is longer than asked for until the limit below applies.
            const float fPieces = std::floor((b - a).Length() / fPieceLength) + 1.0f;
            // A piece length far below the edge draws it in at most a million pieces.
            const int k = static_cast<int>(std::min(fPieces, 1.0e6f));
            V3f vPrevious = a;
            for (int i = 1; i <= k; ++i) {
                const float A = i == k ? 1.0f : static_cast<float>(i) / static_cast<float>(k);
                const V3f vNext = a + A * (b - a);
                const float w = (1.0f - A) * wa + A * wb;
                GeometryBuffer::Cylinder& tube = buffer.AppendCylinder();
                tube.vEnd0 = vPrevious;
                tube.vEnd1 = vNext;
                tube.fRadius0 = field.Evaluate(vPrevious) * w * 0.5f;
                tube.fRadius1 = field.Evaluate(vNext) * w * 0.5f;
                tube.Color = vColor;
                vPrevious = vNext;
            }
        } else {
            // A piece length of zero or less draws the edge as one cylinder, tapered between its
            // ends. With a field of 2 and weights 1 and 3 the radii are 1 and 3.
            GeometryBuffer::Cylinder& tube = buffer.AppendCylinder();
            tube.vEnd0 = a;
            tube.vEnd1 = b;
            tube.fRadius0 = field.Evaluate(a) * wa * 0.5f;
            tube.fRadius1 = field.Evaluate(b) * wb * 0.5f;
            tube.Color = vColor;
        }
    }
}

void MakePattern::AppendNodePreview(GeometryBuffer& buffer, const IFunctionXYZToScalar& field,
                                    const Wm4::Vector4f& vColor, unsigned nLimit) const
{
    for (const SpatialGraph::Node& node : m_pGraph->Nodes()) {
        // Balls already in the buffer count towards the limit. The test comes before the append,
        // so the last ball may bring the count to nLimit + 1.
        if (buffer.m_Spheres.size() > nLimit) {
            break;
        }
        const V3f p = PatternNodePoint(node.vPosition);
        GeometryBuffer::Sphere& ball = buffer.AppendSphere();
        ball.vCenter = p;
        ball.fRadius = field.Evaluate(p) * 0.5f;
        ball.Color = vColor;
    }
}

}  // namespace xgm
