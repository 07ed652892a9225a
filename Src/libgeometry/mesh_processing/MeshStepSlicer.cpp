/*
 * Cuts a triangle mesh with planes of constant y at even steps and chains the cuts into curves. It
 * then links the curves of successive slices into components and spreads those over the triangles.
 * Compute runs the stages in a fixed order, each working on what the one before left in m_vSlices.
 * Only the cutting is handed to a job manager, one block per slice. Curves hold raw pointers into
 * their slice's segments, and links and components hold raw pointers to curves. The slices,
 * segments and curves must therefore stay in place until ClearResults drops them all together.
 */
#include "mesh_processing/MeshStepSlicer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "base/DebugAssert.h"
#include "geometry/Polygon2.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

// Squared join tolerance, (100 FLT_EPSILON)^2.
constexpr double JoinToleranceSquared = 1.4210854715202004e-10;
// Index of the triangle flag bit that AssignTriangles borrows as its visited mark.
constexpr unsigned ComponentFlagBit = 17;

// The differences are taken in double, so the result can be compared with a tolerance as small as
// 1.4e-10, which is a distance of about 1.2e-5.
double DistanceSquared(const V3f& a, const V3f& b)
{
    const double dx = double(a[0]) - double(b[0]);
    const double dy = double(a[1]) - double(b[1]);
    const double dz = double(a[2]) - double(b[2]);
    return dx * dx + dy * dy + dz * dz;
}

bool AreNeighbours(const VFTriangleMesh& mesh, unsigned tA, unsigned tB)
{
    unsigned nNeighbours[3];
    mesh.GetTriNeighbourTris(tA, nNeighbours);
    return nNeighbours[0] == tB || nNeighbours[1] == tB || nNeighbours[2] == tB;
}

}  // namespace

// Per-worker data of the slicing job: the triangles the octree finds for one plane.
class MeshStepSlicer_SlicingJob_Data : public IBlockData
{
public:
    // Cleared but not freed at the start of each block, so the capacity carries over from one
    // plane to the next.
    std::vector<unsigned> vTriangles;
};

// Cuts one plane per block: finds the triangles near the plane, makes their
// segments, sorts them and chains them into curves.
class MeshStepSlicer_SlicingJob : public ISimpleBlockJob
{
public:
    MeshStepSlicer_SlicingJob(VFTriangleMesh& mesh, IMeshOctree& octree, const Wm4::AxisAlignedBox3f& bounds,
                              float fStepSize, std::vector<MeshStepSlicer::Slice>* pSlices)
        : m_Mesh(mesh), m_Octree(octree), m_Bounds(bounds), m_fStepSize(fStepSize), m_pSlices(pSlices)
    {
    }

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pSlices->size()); }

    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        auto pSliceData = std::make_shared<MeshStepSlicer_SlicingJob_Data>();
        // A tenth of the triangles is only a starting capacity; the vector grows if a plane finds
        // more.
        pSliceData->vTriangles.reserve(m_Mesh.GetTriangleCount() / 10);
        pData = pSliceData;
    }

    // Each block writes only to its own slice, so the workers need no lock. The segments must be
    // sorted before they are chained, because the curves keep pointers to them.
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        // Without a tree a query would try to build one, on several threads at once.
        if (m_Octree.IsEmpty()) {
            return;
        }
        auto* pSliceData = static_cast<MeshStepSlicer_SlicingJob_Data*>(pData);
        MeshStepSlicer::Slice& slice = (*m_pSlices)[nBlock];
        const float h = slice.fHeight;
        pSliceData->vTriangles.clear();
        // The box covers the full x and z bounds and one step to either side of the plane.
        // Triangles it brings in that the plane does not cut are dropped by MakeSegment.
        const Wm4::AxisAlignedBox3f box(m_Bounds.Min[0], m_Bounds.Max[0], h - m_fStepSize, h + m_fStepSize,
                                        m_Bounds.Min[2], m_Bounds.Max[2]);
        m_Octree.CollectTrianglesInBox(box, pSliceData->vTriangles);
        for (unsigned tID : pSliceData->vTriangles) {
            MeshStepSlicer::SliceSegment segment;
            if (MakeSegment(tID, h, segment)) {
                slice.vSegments.push_back(segment);
            }
        }
        // Equal x values fall back to the triangle id, so the chaining does not depend on the
        // order in which the octree reports the triangles.
        std::sort(slice.vSegments.begin(), slice.vSegments.end(),
                  [](const MeshStepSlicer::SliceSegment& a, const MeshStepSlicer::SliceSegment& b) {
                      if (a.vPoints[0][0] != b.vPoints[0][0]) {
                          return a.vPoints[0][0] < b.vPoints[0][0];
                      }
                      return a.tID < b.tID;
                  });
        ChainSliceSegments(slice);
    }

private:
    // The segment the plane y = h cuts from the triangle, following the
    // winding of the part below the plane; false when it cuts none.
    bool MakeSegment(unsigned tID, float h, MeshStepSlicer::SliceSegment& segment) const
    {
        V3f p[3];
        m_Mesh.GetTriVertices(tID, p);
        int s[3];
        int nZero = 0;
        for (int i = 0; i < 3; ++i) {
            // The comparison is exact: only a corner whose y equals h counts as lying on the
            // plane.
            s[i] = p[i][1] > h ? 1 : (p[i][1] < h ? -1 : 0);
            nZero += s[i] == 0 ? 1 : 0;
        }
        // Called only for corners strictly on opposite sides, so the divisor is not zero. With
        // corner heights 0 and 4 and h = 1, t is 0.25 and the point is 0.75 p[a] + 0.25 p[b]. Two
        // triangles may compute their shared edge from opposite ends and differ by rounding, which
        // is why the chaining needs a join tolerance.
        auto Crossing = [&](int a, int b) {
            const float t = (h - p[a][1]) / (p[b][1] - p[a][1]);
            return p[a] * (1.0f - t) + p[b] * t;
        };
        segment.tID = tID;
        if (nZero == 0) {
            if (s[0] == s[1] && s[1] == s[2]) {
                return false;
            }
            // Two of the three signs agree here, and L is the corner alone on its side. Signs (1,
            // -1, -1) give L = 0, n = 1, q = 2.
            const int L = s[0] == s[1] ? 2 : (s[0] == s[2] ? 1 : 0);
            const int n = (L + 1) % 3, q = (L + 2) % 3;
            // The part below the plane is a quad when L is above and a triangle when L is below.
            // Its outline crosses the two cut edges in opposite order in the two cases, hence the
            // swapped end points.
            if (s[L] > 0) {
                segment.vPoints[0] = Crossing(L, q);
                segment.vPoints[1] = Crossing(L, n);
            } else {
                segment.vPoints[0] = Crossing(L, n);
                segment.vPoints[1] = Crossing(L, q);
            }
            return true;
        }
        if (nZero == 1) {
            const int Z = s[0] == 0 ? 0 : (s[1] == 0 ? 1 : 2);
            const int a = (Z + 1) % 3, b = (Z + 2) % 3;
            // With both other corners on the same side, the triangle touches the plane only at Z,
            // and a point makes no segment.
            if (s[a] == s[b]) {
                return false;
            }
            segment.vPoints[0] = p[Z];
            segment.vPoints[1] = Crossing(a, b);
            return true;
        }
        if (nZero == 2) {
            const int i = s[0] != 0 ? 0 : (s[1] != 0 ? 1 : 2);
            segment.vPoints[0] = p[(i + 1) % 3];
            segment.vPoints[1] = p[(i + 2) % 3];
            return true;
        }
        // A triangle lying in the plane has no single segment to give.
        return false;
    }

    // Joins the sorted segments into curves, each grown forward from the
    // first segment left: the next segment is the nearest one whose first
    // point lies within the join tolerance of the current second point and
    // whose triangle neighbours the current one (the earliest on ties).
    void ChainSliceSegments(MeshStepSlicer::Slice& slice) const
    {
        std::vector<MeshStepSlicer::SliceSegment>& vSegments = slice.vSegments;
        const size_t n = vSegments.size();
        // Segments by triangle, so that only the neighbours' segments are looked at.
        std::vector<std::pair<unsigned, unsigned>> vByTriangle(n);
        for (size_t i = 0; i < n; ++i) {
            vByTriangle[i] = std::make_pair(vSegments[i].tID, static_cast<unsigned>(i));
        }
        std::sort(vByTriangle.begin(), vByTriangle.end());
        std::vector<char> vUsed(n, 0);
        size_t nFirstLeft = 0;
        while (true) {
            while (nFirstLeft < n && vUsed[nFirstLeft]) {
                ++nFirstLeft;
            }
            if (nFirstLeft == n) {
                break;
            }
            slice.Curves.emplace_back();
            MeshStepSlicer::SliceCurve& curve = slice.Curves.back();
            size_t nCurrent = nFirstLeft;
            vUsed[nCurrent] = 1;
            // The curve points into vSegments, so from here on that vector must not be resized or
            // sorted again.
            curve.vSegments.push_back(&vSegments[nCurrent]);
            while (true) {
                unsigned nNeighbours[3];
                m_Mesh.GetTriNeighbourTris(vSegments[nCurrent].tID, nNeighbours);
                const V3f& vEnd = vSegments[nCurrent].vPoints[1];
                size_t nBest = n;
                double fBest = 0.0;
                for (unsigned tNeighbour : nNeighbours) {
                    if (tNeighbour == IMesh::InvalidID) {
                        continue;
                    }
                    // The comparison looks at the triangle id alone, so the 0 in the key has no
                    // effect, and the range covers every segment of that triangle.
                    auto range = std::equal_range(
                        vByTriangle.begin(), vByTriangle.end(), std::make_pair(tNeighbour, 0u),
                        [](const std::pair<unsigned, unsigned>& a, const std::pair<unsigned, unsigned>& b) {
                            return a.first < b.first;
                        });
                    for (auto it = range.first; it != range.second; ++it) {
                        const size_t k = it->second;
                        if (vUsed[k]) {
                            continue;
                        }
                        const double d2 = DistanceSquared(vSegments[k].vPoints[0], vEnd);
                        // On equal distances the lower index in the sorted order wins, so the
                        // choice does not depend on the order in which the mesh lists the
                        // neighbours.
                        if (d2 < JoinToleranceSquared && (nBest == n || d2 < fBest || (d2 == fBest && k < nBest))) {
                            nBest = k;
                            fBest = d2;
                        }
                    }
                }
                if (nBest == n) {
                    break;
                }
                vUsed[nBest] = 1;
                curve.vSegments.push_back(&vSegments[nBest]);
                nCurrent = nBest;
            }
            const MeshStepSlicer::SliceSegment& first = *curve.vSegments.front();
            const MeshStepSlicer::SliceSegment& last = *curve.vSegments.back();
            // Fewer than three segments cannot enclose an area. The ends must also meet across
            // neighbouring triangles, because two separate sheets of the mesh can come within the
            // tolerance of each other.
            curve.bClosed = curve.vSegments.size() >= 3 &&
                            DistanceSquared(first.vPoints[0], last.vPoints[1]) < JoinToleranceSquared &&
                            AreNeighbours(m_Mesh, first.tID, last.tID);
        }
        for (MeshStepSlicer::SliceCurve& curve : slice.Curves) {
            for (const MeshStepSlicer::SliceSegment* pSegment : curve.vSegments) {
                // Only start points are added: in a closed curve the last end point coincides with
                // the first start point and would be a duplicate.
                curve.Polyline.AppendVertex(pSegment->vPoints[0]);
                if (curve.bClosed) {
                    // The polygon lives in the x-z plane and stays empty for open curves.
                    // LinkSlices and MeasureComponents rely on a closed curve having at least
                    // three points here.
                    curve.vPolygon.emplace_back(pSegment->vPoints[0][0], pSegment->vPoints[0][2]);
                }
            }
        }
    }

    const VFTriangleMesh& m_Mesh;
    // Shared by all blocks, so its tree must exist before the job starts; ComputeSlices sees to
    // that.
    IMeshOctree& m_Octree;
    Wm4::AxisAlignedBox3f m_Bounds;
    float m_fStepSize;
    // Not owned. The vector must keep its size while the job runs, since the blocks index into it.
    std::vector<MeshStepSlicer::Slice>* m_pSlices;
};

MeshStepSlicer::MeshStepSlicer()
    : m_pSurface(nullptr), m_fStepSize(0.0f), m_fMinHeight(0.0f), m_fMaxHeight(0.0f), m_bComputeComponents(true)
{
}

MeshStepSlicer::~MeshStepSlicer() = default;

// Overwrites the step size and height range with defaults from the mesh bounds: a mesh from y = 0
// to y = 20 gets a step of 2. A flat mesh gets a step of 0, which MakePlanes refuses. The surface
// is kept as a raw pointer and must outlive its use here; a null surface leaves the step and range
// as they were.
void MeshStepSlicer::SetSurface(GSurface* pSurface)
{
    m_pSurface = pSurface;
    ClearResults();
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        Wm4::AxisAlignedBox3f box;
        m_pSurface->GetMesh()->GetBounds(box);
        m_fMinHeight = box.Min[1];
        m_fMaxHeight = box.Max[1];
        m_fStepSize = 0.1f * (box.Max[1] - box.Min[1]);
    }
}

// The three go together: components point to curves owned by the slices, and the triangle table
// holds indices into the components.
void MeshStepSlicer::ClearResults()
{
    m_vSlices.clear();
    m_vComponents.clear();
    m_vTriToComponent.clear();
}

// On failure it returns false, with the reason in m_sError and no results left over from an
// earlier run.
bool MeshStepSlicer::Compute(std::shared_ptr<IParallelJobManager> pJobManager)
{
    m_sError.clear();
    ClearResults();
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        m_sError = "no surface to slice";
        DebugPrintf("[MeshStepSlicer::Compute] %s\n", m_sError.c_str());
        return false;
    }
    // Tested before MakePlanes, so an empty mesh succeeds whatever the step size is.
    if (m_pSurface->GetMesh()->GetTriangleCount() == 0) {
        // Nothing to cut: no slices, no components.
        return true;
    }
    if (!MakePlanes()) {
        DebugPrintf("[MeshStepSlicer::Compute] %s\n", m_sError.c_str());
        return false;
    }
    TrivialParallelJobManager callingThread;
    // A null job manager is allowed; the local one takes its place.
    ComputeSlices(pJobManager ? *pJobManager : callingThread);
    NumberCurves();
    // Without this stage the curves still have ids, but there are no links or components and the
    // triangle table stays empty.
    if (m_bComputeComponents) {
        LinkSlices();
        ComputeComponents();
    }
    return true;
}

// Stacks planes from just above the minimum height until one step past the maximum. Leaving the
// offset aside, heights 0 to 10 with a step of 4 give planes at 0, 4, 8 and 12, so the last slice
// can lie above the mesh and hold no curves.
bool MeshStepSlicer::MakePlanes()
{
    char sText[256];
    // The negated comparison also catches NaN, which would pass a plain test for <= 0.
    if (!(m_fStepSize > 0.0f) || !std::isfinite(m_fStepSize)) {
        std::snprintf(sText, sizeof(sText), "the step size %g is not a positive number", double(m_fStepSize));
        m_sError = sText;
        return false;
    }
    float h = m_fMinHeight + FirstPlaneOffset;
    const float fLimit = m_fMaxHeight + m_fStepSize;
    while (h < fLimit) {
        if (m_vSlices.size() >= MaxSliceCount) {
            std::snprintf(sText, sizeof(sText), "the step size %g makes more than %u slices", double(m_fStepSize),
                          MaxSliceCount);
            m_sError = sText;
            m_vSlices.clear();
            return false;
        }
        m_vSlices.emplace_back();
        m_vSlices.back().fHeight = h;
        const float fNext = h + m_fStepSize;
        // A step too small for the float spacing leaves h unchanged: 16777216 + 0.5 rounds back to
        // 16777216. The loop would then pile up equal planes until the slice limit stopped it.
        if (!(fNext > h)) {
            std::snprintf(sText, sizeof(sText), "the step size %g is below the float spacing at height %g",
                          double(m_fStepSize), double(h));
            m_sError = sText;
            m_vSlices.clear();
            return false;
        }
        h = fNext;
    }
    return true;
}

void MeshStepSlicer::ComputeSlices(IParallelJobManager& jobManager)
{
    // The printed time includes building the octree, if the bounds query below has to do so.
    const auto tStart = std::chrono::steady_clock::now();
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    IMeshOctree& octree = m_pSurface->GetOctree();
    // Builds the tree when it has none, so that the blocks only read it.
    const Wm4::AxisAlignedBox3f bounds = octree.GetBounds();
    MeshStepSlicer_SlicingJob job(mesh, octree, bounds, m_fStepSize, &m_vSlices);
    jobManager.RunJob(&job, nullptr);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - tStart;
    DebugPrintf("Compute Slices time: %f\n", elapsed.count());
}

// Numbers the curves from 1 upwards, lowest slice first. It runs after the job rather than inside
// it, so the ids do not depend on how the blocks were scheduled. ComputeComponents uses them as
// map keys and takes its seeds in id order.
void MeshStepSlicer::NumberCurves()
{
    int nID = 0;
    for (Slice& slice : m_vSlices) {
        for (SliceCurve& curve : slice.Curves) {
            curve.nID = ++nID;
        }
    }
}

// Links each closed curve to the curves of the next slice up whose polygons intersect it when both
// are seen from above. Every pair is tested, so the work per step is the product of the two curve
// counts.
void MeshStepSlicer::LinkSlices()
{
    // Written as k + 1 < size because size - 1 would wrap around when there are no slices.
    for (size_t k = 0; k + 1 < m_vSlices.size(); ++k) {
        // The upper polygons are built once per pair of slices instead of once for each lower
        // curve.
        std::vector<std::pair<SliceCurve*, Polygon2d>> vUpper;
        for (SliceCurve& curve : m_vSlices[k + 1].Curves) {
            vUpper.emplace_back(&curve, Polygon2d(curve.vPolygon));
        }
        for (SliceCurve& lower : m_vSlices[k].Curves) {
            if (!lower.bClosed) {
                continue;
            }
            const Polygon2d lowerPolygon(lower.vPolygon);
            for (auto& upper : vUpper) {
                if (upper.second.Intersects(lowerPolygon)) {
                    lower.vAbove.push_back(upper.first);
                    // Links are stored in both directions, but ComputeComponents follows only
                    // vAbove.
                    upper.first->vBelow.push_back(&lower);
                }
            }
        }
    }
}

// Grows components upwards, first from the curves of the lowest slice and then from whatever is
// left. Links are not followed down, so where two branches merge, the first seed takes the shared
// part. If curves 1 and 2 both lie below curve 3, the components are {1, 3} and {2}.
void MeshStepSlicer::ComputeComponents()
{
    // vLeft holds the curves not yet claimed by a component, and vFirst the possible seeds from
    // the lowest slice.
    std::map<int, SliceCurve*> vLeft, vFirst;
    for (size_t k = 0; k < m_vSlices.size(); ++k) {
        for (SliceCurve& curve : m_vSlices[k].Curves) {
            vLeft[curve.nID] = &curve;
            if (k == 0) {
                vFirst[curve.nID] = &curve;
            }
        }
    }
    m_vComponents.clear();
    // Incremented before use, so the first component gets id 2. The id is not the component's
    // index in m_vComponents.
    int32_t nCounter = 1;
    auto Grow = [&](SliceCurve* pSeed, bool bFromFirstSlice) {
        m_vComponents.emplace_back();
        Component& component = m_vComponents.back();
        component.nID = ++nCounter;
        component.bFromFirstSlice = bFromFirstSlice;
        std::vector<SliceCurve*> vStack = {pSeed};
        while (!vStack.empty()) {
            SliceCurve* pCurve = vStack.back();
            vStack.pop_back();
            // A curve can be pushed by several curves below it before it is popped; a failed erase
            // means it has already been taken.
            if (vLeft.erase(pCurve->nID) == 0) {
                continue;
            }
            component.vCurves.push_back(pCurve);
            for (SliceCurve* pAbove : pCurve->vAbove) {
                if (vLeft.count(pAbove->nID) != 0) {
                    vStack.push_back(pAbove);
                }
            }
        }
    };
    while (!vFirst.empty()) {
        SliceCurve* pSeed = vFirst.begin()->second;
        vFirst.erase(vFirst.begin());
        if (vLeft.count(pSeed->nID) != 0) {
            Grow(pSeed, true);
        }
    }
    // The lowest id left belongs to the lowest slice that still has curves, so each seed sits at
    // the bottom of its component. Grow erases at least its seed, which guarantees that the loop
    // ends.
    while (!vLeft.empty()) {
        Grow(vLeft.begin()->second, false);
    }
    MeasureComponents();
    AssignTriangles();
    DebugPrintf("[MeshStepSlicer::ComputeComponents] found %d components\n", static_cast<int>(m_vComponents.size()));
}

// Treats each curve as a slab one step thick: areas of 3 and 5 with a step of 2 add up to a volume
// of 16. The centroid is the plain mean of the slab centres, not weighted by area.
void MeshStepSlicer::MeasureComponents()
{
    const double fStep = m_fStepSize;
    for (Component& component : m_vComponents) {
        component.dVolume = 0.0;
        Wm4::Vector3d vSum(0.0, 0.0, 0.0);
        for (const SliceCurve* pCurve : component.vCurves) {
            // Half a step above the cut is the middle of the slab: a plane at y = 1 with a step of
            // 2 gives 2.
            const double fHeight = pCurve->vSegments.front()->vPoints[0][1] + 0.5 * fStep;
            double fArea = 0.0;
            Wm4::Vector2d vCenter(0.0, 0.0);
            if (pCurve->vPolygon.size() >= 3) {
                vCenter = Polygon2d(pCurve->vPolygon).Centroid(&fArea);
            }
            if (fArea == 0.0 || !std::isfinite(vCenter[0]) || !std::isfinite(vCenter[1])) {
                // An open or flat curve has no area centroid: its points' mean stands in.
                const V3f vMean = pCurve->Polyline.GetCentroid();
                vCenter = Wm4::Vector2d(vMean[0], vMean[2]);
                fArea = 0.0;
            }
            // After the fallback the area is 0, so such a curve adds no volume but still counts in
            // the centroid's mean.
            component.dVolume += fStep * fArea;
            vSum += Wm4::Vector3d(vCenter[0], fHeight, vCenter[1]);
        }
        if (!component.vCurves.empty()) {
            component.vCentroid = vSum / static_cast<double>(component.vCurves.size());
        }
    }
}

// Spreads the components from the cut triangles over the rest of the mesh, breadth first and from
// all cuts at once. An uncut triangle thus goes to a component whose cuts are the fewest steps
// away. In a strip 0-1-2-3 where 0 belongs to component 0 and 3 to component 1, triangle 1 goes to
// 0 and triangle 2 to 1.
void MeshStepSlicer::AssignTriangles()
{
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    BorrowedTriangleBit bit(mesh, ComponentFlagBit);
    lgASSERT_AS(bit.Acquired(), "bAllocated");
    // The bit serves as the visited mark, so a value left over from earlier use would keep
    // triangles from being reached.
    bit.ClearAll();
    // Triangles with no chain of neighbours to a cut keep the -1.
    m_vTriToComponent.assign(mesh.GetMaxTriangleID(), -1);
    std::vector<unsigned> vQueue;
    for (size_t j = 0; j < m_vComponents.size(); ++j) {
        Component& component = m_vComponents[j];
        for (const SliceCurve* pCurve : component.vCurves) {
            for (const SliceSegment* pSegment : pCurve->vSegments) {
                bit.Set(pSegment->tID);
                vQueue.push_back(pSegment->tID);
                m_vTriToComponent[pSegment->tID] = static_cast<int32_t>(j);
                component.vTriangles.push_back(pSegment->tID);
            }
        }
    }
    // The queue is walked by index because push_back inside the loop may move its storage.
    for (size_t nHead = 0; nHead < vQueue.size(); ++nHead) {
        const unsigned tID = vQueue[nHead];
        const int32_t nComponent = m_vTriToComponent[tID];
        unsigned nNeighbours[3];
        mesh.GetTriNeighbourTris(tID, nNeighbours);
        for (unsigned tNeighbour : nNeighbours) {
            if (tNeighbour == IMesh::InvalidID || !mesh.IsTriangle(tNeighbour) || bit.IsSet(tNeighbour)) {
                continue;
            }
            bit.Set(tNeighbour);
            m_vTriToComponent[tNeighbour] = nComponent;
            m_vComponents[nComponent].vTriangles.push_back(tNeighbour);
            vQueue.push_back(tNeighbour);
        }
    }
}

// Returns an index into m_vComponents, not a component's nID, or -1 for a triangle no component
// reached. Until components have been computed the table is empty, so any id fails the range
// check.
int MeshStepSlicer::GetTriangleComponent(unsigned tID) const
{
    if (tID >= m_vTriToComponent.size()) {
        lgASSERT_AS(false, "tID < m_vTriToComponent.size()");
        return -1;
    }
    return m_vTriToComponent[tID];
}

}  // namespace xgm
