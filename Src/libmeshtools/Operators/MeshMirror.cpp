/*
 * Mirrors a surface across the plane of a frame: the side its Z axis points to is kept, and its
 * reflection is joined to it along the plane. The setters drop the cached result and Validate
 * computes it again on demand. A finely meshed surface gets a band around the plane that is pulled
 * or snapped onto it, while a coarse one has its crossing triangles clipped exactly. Both ways
 * leave the same state behind: a removal set, a separate band mesh with its UV layers, maps from
 * surface ids to band ids, and the vertices to weld. GetChange then edits the surface from that
 * state, records a removal followed by an addition, and drops the result, because the edited
 * surface no longer matches it.
 */
#include "Operators/MeshMirror.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "Operators/PlaneBand.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh/surface/PlaneSpatialTarget.h"
#include "mesh_processing/MeshBoundaryAttach.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The Z axis lies along world X, so by default the +X half is the one that is kept.
Frame3f PlaneX0()
{
    Frame3f frame(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    frame.SetFromNormal(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    return frame;
}

// The identity map of group ids (Shift 0).
IDMap SameGroups()
{
    // Groups are shifted beforehand where that is wanted, so the insertions in GetChange must
    // carry them over as they are.
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

// The ids can have gaps, so the mesh's iterator is used instead of counting up. GetChange calls
// this after the removal has been applied, so the list is then the kept part without the band.
std::vector<unsigned> LiveTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        v.push_back(*it);
    }
    return v;
}

// A crossing triangle whose longest edge is above this share of the mesh's
// box diagonal makes the mesh coarse at the plane.
const double kCoarseEdgeShare = 0.1;
// Vertices within this share of the box diagonal of the plane lie on it.
const double kOnPlaneShare = 1e-6;

// Both shares above are multiplied by this length, which makes the decisions independent of the
// model's units: with a diagonal of 200 the coarse limit is 20 and the on-plane tolerance 0.0002.
double BoxDiagonal(const VFTriangleMesh& mesh)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const Wm4::Vector3d d(double(box.Max[0]) - box.Min[0], double(box.Max[1]) - box.Min[1],
                          double(box.Max[2]) - box.Min[2]);
    return d.Length();
}

// The signed distances of the vertices from the plane (index = vertex id)
// and their sides: 1 above, -1 below, 0 on the plane within dTolerance.
void ClassifyVertices(const VFTriangleMesh& mesh, const Frame3f& plane, double dTolerance,
                      std::vector<double>& vDistance, std::vector<signed char>& vSide)
{
    const Wm4::Vector3d n = ToDouble(plane.GetZAxis()), o = ToDouble(plane.GetOrigin());
    // Sized by the largest id instead of the vertex count, so that a vertex id indexes directly;
    // ids without a vertex keep distance 0 and side 0.
    vDistance.assign(mesh.GetMaxVertexID(), 0.0);
    vSide.assign(mesh.GetMaxVertexID(), 0);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const double d = n.Dot(ToDouble(mesh.GetVertexRef(*it)) - o);
        vDistance[*it] = d;
        // The tolerance changes the side but not the distance: with a tolerance of 0.0002, a
        // vertex at 0.0001 gets side 0 and still stores 0.0001.
        vSide[*it] = d > dTolerance ? 1 : (d < -dTolerance ? -1 : 0);
    }
}

// 1 for an equilateral triangle, 0 for a degenerate one.
double TriangleQuality(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c)
{
    const Wm4::Vector3d p = ToDouble(a), q = ToDouble(b), r = ToDouble(c);
    const double dEdges = (q - p).SquaredLength() + (r - q).SquaredLength() + (p - r).SquaredLength();
    const double dArea = 0.5 * (q - p).Cross(r - p).Length();
    // The ratio of area to squared edge lengths does not depend on size. Sides 1, 1, 1 give 4 *
    // 1.732 * 0.433 / 3 = 1, and a right triangle with legs 1 and 1 gives 3.464 / 4 = 0.866. Three
    // coinciding corners would divide by zero and return 0 instead.
    return dEdges > 0.0 ? 4.0 * std::sqrt(3.0) * dArea / dEdges : 0.0;
}

// The point where the plane crosses edge (a, b), as a share of the way from a.
double CutParameter(const std::vector<double>& vDistance, unsigned a, unsigned b)
{
    // The two distances must have opposite signs; the divisor is then the sum of their sizes and
    // cannot be zero. Distances 3 and -1 give 3 / 4 = 0.75, three quarters of the way to b.
    return vDistance[a] / (vDistance[a] - vDistance[b]);
}

}  // namespace

MeshMirror::MeshMirror() : m_PlaneFrame(PlaneX0()), m_pAttach(std::make_unique<MeshBoundaryAttach>()) {}

MeshMirror::~MeshMirror() { ClearBandLayers(); }

// The layers are owned through raw pointers, so they must be deleted here before the list is
// refilled or the object goes away.
void MeshMirror::ClearBandLayers()
{
    for (UVLayerMesh* pLayer : m_vBandLayers) {
        delete pLayer;
    }
    m_vBandLayers.clear();
}

// Call this before SetProjectionSurface and SetPlaneFrame: it drops the projection target and, for
// a mesh with vertices, moves the plane's origin.
void MeshMirror::SetSurface(std::shared_ptr<GSurface> pSurface)
{
    m_pSurface = std::move(pSurface);
    m_pProjection.reset();
    if (m_pSurface != nullptr && m_pSurface->GetMesh()->GetVertexCount() > 0) {
        Wm4::AxisAlignedBox3f box;
        m_pSurface->GetMesh()->GetBounds(box);
        // The axes of the frame stay as they are. The origin goes to x = 0 and to the middle of
        // the box in Y and Z, so a box from 2 to 6 in Y puts it at 4.
        m_PlaneFrame.SetOrigin(Wm4::Vector3f(0.0f, 0.5f * (box.Min[1] + box.Max[1]), 0.5f * (box.Min[2] + box.Max[2])));
    }
    m_bValid = false;
}

void MeshMirror::SetProjectionSurface(std::shared_ptr<ISpatialTargetQuery> pProjection)
{
    m_pProjection = std::move(pProjection);
    m_bValid = false;
}

void MeshMirror::SetPlaneFrame(const Frame3f& frame)
{
    m_PlaneFrame = frame;
    m_bValid = false;
}

// Quick mode runs fewer remeshing passes in DoAttach; it makes no difference to an exact cut or to
// plain snapping.
void MeshMirror::SetQuickAttach(bool bQuick)
{
    m_bQuickAttach = bQuick;
    m_bValid = false;
}

// True remeshes the band while pulling its seam to the plane, false moves just the seam vertices.
// An exact cut ignores the setting.
void MeshMirror::SetAttachMode(bool bAttach)
{
    m_bAttach = bAttach;
    m_bValid = false;
}

void MeshMirror::SetEdgeLength(bool bEnable, float fLength)
{
    // Zero stands for "derive the length from the seam", so enabling a length of 0 is the same as
    // disabling it.
    m_fExplicitEdgeLength = bEnable ? fLength : 0.0f;
    m_bValid = false;
}

// Nothing is computed here: the box and the set are those of the last computation, so Validate has
// to run first. The returned reference is to a member that the next computation overwrites.
const BitSet& MeshMirror::GetAffectedRegion(Wm4::AxisAlignedBox3f& box) const
{
    box = m_RegionBox;
    return m_Removal;
}

// ---- computing the result ----------------------------------------------------------------

bool MeshMirror::Validate()
{
    // Repeated calls cost nothing until a setter or GetChange clears the flag.
    if (m_bValid) {
        return true;
    }
    DebugPrintf("[MeshMirror::Validate]\n");
    const Clock::time_point start = Clock::now();
    ComputeResult();
    DebugPrintf("  [MeshMirror::Validate] ComputeResult() time: %f\n", Seconds(start));
    DebugPrintf("[MeshMirror::Validate] Total Time: %f\n", Seconds(start));
    return m_bValid;
}

bool MeshMirror::ComputeResult()
{
    m_bValid = false;
    if (m_pSurface == nullptr) {
        return false;
    }
    Clock::time_point start = Clock::now();
    // InitializeMirror is tried only if no exact cut is needed. When it gives up it has not yet
    // touched the band members, and the exact cut fills them instead. The flag must be set before
    // the steps below, because GetSeamVertices picks its source by it.
    m_bExactCut = NeedsExactCut() || !InitializeMirror();
    if (m_bExactCut) {
        InitializeExactCut();
        DebugPrintf("    [MeshMirror::ComputeResult] exact cut of a coarse mesh, time: %f\n", Seconds(start));
    } else {
        DebugPrintf("    [MeshMirror::ComputeResult] InitializeMirror() time: %f\n", Seconds(start));
        start = Clock::now();
        if (!(m_bAttach ? DoAttach() : SnapToPlane())) {
            return false;
        }
        // This has to follow the attach or snap step, which settles which vertices form the seam
        // and puts them on the plane.
        DropSeamTriangles();
        DebugPrintf("    [MeshMirror::ComputeResult] DoAttach() time: %f\n", Seconds(start));
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    // False when the removal takes the whole surface and the band is empty, for example when all
    // 12 triangles of a box lie below the plane.
    m_bLeavesTriangles = m_BandMesh.GetTriangleCount() > 0 || mesh.GetTriangleCount() > m_Removal.CountSet();
    m_bValid = true;
    return true;
}

// Decides between the two ways of building the band. One triangle in the plane, or one crossing
// triangle with a long edge, sends the whole surface to the exact cut.
bool MeshMirror::NeedsExactCut() const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const double dDiagonal = BoxDiagonal(mesh);
    const double dLimit = kCoarseEdgeShare * dDiagonal;
    const double dTolerance = kOnPlaneShare * dDiagonal;
    const Wm4::Vector3d n = ToDouble(m_PlaneFrame.GetZAxis()), o = ToDouble(m_PlaneFrame.GetOrigin());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        double dMin = 0.0, dMax = 0.0;
        for (int j = 0; j < 3; ++j) {
            const double d = n.Dot(p[j] - o);
            // The first corner seeds both limits; starting from 0 would make a triangle far from
            // the plane look as if it reached it.
            dMin = j == 0 ? d : std::min(dMin, d);
            dMax = j == 0 ? d : std::max(dMax, d);
        }
        if (dMin >= -dTolerance && dMax <= dTolerance) {
            return true;  // in the plane: the halves meet at this triangle
        }
        // A triangle on one side, even one touching the plane, needs no cutting, so large faces
        // away from the plane do not count as coarse.
        if (dMin >= -dTolerance || dMax <= dTolerance) {
            continue;
        }
        // A unit cube has a diagonal of 1.732 and so a limit of 0.173; its edges of length 1 are
        // far above that, and a plane through its middle leads to the exact cut.
        for (int j = 0; j < 3; ++j) {
            if ((p[(j + 1) % 3] - p[j]).Length() > dLimit) {
                return true;
            }
        }
    }
    return false;
}

// Builds the band for the attach and snap modes. Returns false, with the previous band still in
// place, when some piece of the band is isolated; the caller then cuts exactly.
bool MeshMirror::InitializeMirror()
{
    // The old helper works on the band mesh and layers that are rebuilt below, so it is replaced
    // first.
    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    PlaneBand band;
    BuildPlaneBand(mesh, m_PlaneFrame, band);

    // Every connected piece of the band must reach the rest of the kept part
    // (a vertex of its outside that is not on the cut): a piece that does not
    // is the whole kept part of its shell, and pulling it onto the plane
    // would flatten that shell.
    std::vector<unsigned> vOuterOnly;
    // set_difference needs both lists in ascending order, and its result is ascending too.
    std::set_difference(band.vOuterVertices.begin(), band.vOuterVertices.end(), band.vCutVertices.begin(),
                        band.vCutVertices.end(), std::back_inserter(vOuterOnly));
    {
        std::set<unsigned> bandSet(band.vInner.begin(), band.vInner.end());
        bandSet.insert(band.vOuter.begin(), band.vOuter.end());
        const std::set<unsigned> outerSet(vOuterOnly.begin(), vOuterOnly.end());
        std::set<unsigned> seen;
        std::vector<unsigned> vStack, vNbrs;
        // Flood fill across shared edges, kept inside the band. A triangle not seen before starts
        // a new piece, and marking triangles as they are pushed keeps them from being visited
        // twice.
        for (unsigned tStart : bandSet) {
            if (!seen.insert(tStart).second) {
                continue;
            }
            bool bReachesRest = false;
            vStack.assign(1, tStart);
            while (!vStack.empty()) {
                const unsigned tID = vStack.back();
                vStack.pop_back();
                const unsigned* t = mesh.GetTriangle(tID);
                for (int j = 0; j < 3; ++j) {
                    // A single corner on the outside is enough to tie the whole piece to the rest.
                    bReachesRest = bReachesRest || outerSet.count(t[j]) > 0;
                }
                vNbrs.clear();
                mesh.GetTriNeighbourTris(tID, vNbrs);
                for (unsigned nID : vNbrs) {
                    // A border edge has no neighbour and yields the invalid id.
                    if (nID != IMesh::InvalidID && bandSet.count(nID) > 0 && seen.insert(nID).second) {
                        vStack.push_back(nID);
                    }
                }
            }
            if (!bReachesRest) {
                return false;
            }
        }
    }

    // The members are written from here on, after the last early return.
    m_vInnerBand = std::move(band.vInner);
    m_vCutVertices = std::move(band.vCutVertices);
    m_vOuterBand = std::move(band.vOuter);
    // A vertex that is both on the cut and on the band's outside (a band too
    // thin to part them) counts as a cut vertex.
    m_vOuterVertices = std::move(vOuterOnly);
    // These two lists belong to the exact cut. Left over from an earlier run, the plane vertices
    // would make GetChange weld vertices of the wrong computation.
    m_vSeamVertices.clear();
    m_vPlaneVertices.clear();
    m_Removal = std::move(band.removal);
    m_RegionBox = band.bHasBounds ? band.bounds : Wm4::AxisAlignedBox3f();

    // The band mesh is a copy with its own ids; the two maps lead from surface ids to band ids and
    // are what later welds the band back in.
    std::vector<unsigned> vBand = m_vInnerBand;
    vBand.insert(vBand.end(), m_vOuterBand.begin(), m_vOuterBand.end());
    m_BandMesh.Clear(false);
    m_VertexMap.SetMode(IDMap::Sparse);
    m_TriangleMap.SetMode(IDMap::Sparse);
    MeshUtils::GetSubMesh(mesh, m_BandMesh, vBand, &m_VertexMap, &m_TriangleMap, false);
    ClearBandLayers();
    // A layer is added even where the surface has none at that index, so that entry k keeps
    // belonging to surface layer k.
    for (unsigned k = 0; k < m_pSurface->GetUVLayerCount(); ++k) {
        auto pLayer = std::make_unique<UVLayerMesh>();
        if (const UVLayerMesh* pSource = m_pSurface->GetUVLayer(k, false)) {
            UVLayerMeshUtils::GetSubMeshUV(*pSource, *pLayer, vBand, m_TriangleMap, nullptr);
        }
        pLayer->SetBaseMesh(&m_BandMesh);
        m_vBandLayers.push_back(pLayer.release());
    }
    return true;
}

// Finds where the band meets the plane, as closed loops and open spans in band ids. Cut vertices
// without a live counterpart in the band are passed over.
void MeshMirror::FindSeam(std::vector<std::vector<unsigned>>& vLoops, std::vector<std::vector<unsigned>>& vSpans) const
{
    std::vector<unsigned> vCut;
    for (unsigned v : m_vCutVertices) {
        const unsigned b = m_VertexMap.GetNew(v);
        if (b != IDMap::InvalidID && m_BandMesh.IsVertex(b)) {
            vCut.push_back(b);
        }
    }
    // The list came in surface order, which need not be the order of the band's own ids.
    std::sort(vCut.begin(), vCut.end());
    vLoops.clear();
    vSpans.clear();
    MeshUtils::GetBoundaryLoopSpans(m_BandMesh, vCut, vSpans, vLoops);
}

// Pulls the seam to the plane in several steps while remeshing the inner band, then replaces the
// seam lists with those of the remeshed band.
bool MeshMirror::DoAttach()
{
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    FindSeam(vLoops, vSpans);

    if (m_fExplicitEdgeLength != 0.0f) {
        m_fEdgeLength = m_fExplicitEdgeLength;
    } else {
        double dSum = 0.0;
        int nCount = 0;
        float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
        for (const auto& v : vLoops) {
            MeshUtils::GetLoopEdgeLengthStatistics(m_BandMesh, v, fMin, fMax, fAverage);
            dSum += fAverage;
            ++nCount;
        }
        for (const auto& v : vSpans) {
            MeshUtils::GetPathEdgeLengthStatistics(m_BandMesh, v, fMin, fMax, fAverage);
            dSum += fAverage;
            ++nCount;
        }
        // Each loop or span counts once, however many edges it has: averages of 0.8 and 1.2 give a
        // mean of 1.0 and a target length of 1.5. Without a seam the length is 0, and the passes
        // below do not run.
        m_fEdgeLength = nCount > 0 ? 1.5f * static_cast<float>(dSum / nCount) : 0.0f;
    }

    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    // The target is a member because the helper keeps using it through the passes below, so it has
    // to live as long as the helper.
    m_pPlaneTarget = std::make_unique<PlaneSpatialTarget>(m_PlaneFrame.GetOrigin(), m_PlaneFrame.GetZAxis());
    m_pAttach->Initialize(&m_BandMesh, m_vBandLayers, m_pPlaneTarget.get(), m_pProjection.get());
    for (const auto& v : vLoops) {
        m_pAttach->AddLoop(v);
    }
    for (const auto& v : vSpans) {
        m_pAttach->AddPath(v);
    }
    // The helper works on the band mesh, so the inner triangles are translated from surface ids
    // first.
    std::vector<unsigned> vInner;
    for (unsigned tID : m_vInnerBand) {
        const unsigned b = m_TriangleMap.GetNew(tID);
        if (b != IDMap::InvalidID) {
            vInner.push_back(b);
        }
    }
    m_pAttach->AddTriangleSet(&m_BandMesh, vInner);
    DebugPrintf("    [MeshMirror::DoAttach] merging %d loop pairs\n", static_cast<int>(vLoops.size() + vSpans.size()));
    m_pAttach->SetFlag(true);
    // A span ends where the cut meets a border the surface already had: the
    // remesh keeps that border, so the span's ends stay on it.
    m_pAttach->SetKeepOpenBoundaries(true);

    if (!vLoops.empty() || !vSpans.empty()) {
        // Quick mode makes 2 passes in total, otherwise 10 are made: 5 full ones and 5 that differ
        // in the last step parameter, 0 instead of 0.1.
        const int nFullSteps = m_bQuickAttach ? 2 : 5;
        const int nTuneSteps = m_bQuickAttach ? 0 : 5;
        for (int i = 0; i < nFullSteps; ++i) {
            m_pAttach->SetStepParameters(0, m_fEdgeLength, 0.4f, 0.1f);
            m_pAttach->Compute(0.8f);
        }
        DebugPrintf("    [FullStep] final error is %f\n", m_pAttach->GetMaxStep());
        for (int i = 0; i < nTuneSteps; ++i) {
            m_pAttach->SetStepParameters(0, m_fEdgeLength, 0.4f, 0.0f);
            m_pAttach->Compute(0.8f);
        }
    }
    // Remeshing can replace seam vertices, so the loops found at the start may be out of date and
    // are read back from the helper.
    m_vSeamLoops.clear();
    m_pAttach->GetResultLoops(m_vSeamLoops);
    DebugPrintf("    [TuneStep] final error is %f\n", m_pAttach->GetMaxStep());
    // The attach steps leave the seam short of the plane by what the last
    // step did not move: the seam is put onto it, so that it mirrors onto
    // itself.
    SnapSeamToPlane();
    return true;
}

// The variant without remeshing: the band keeps its triangles and just the seam vertices move.
// Loops and spans go into one list, since later steps need their vertices and not whether they
// close.
bool MeshMirror::SnapToPlane()
{
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    FindSeam(vLoops, vSpans);
    DebugPrintf("Found %d spans and %d loops\n", static_cast<int>(vSpans.size()), static_cast<int>(vLoops.size()));
    m_vSeamLoops = vLoops;
    m_vSeamLoops.insert(m_vSeamLoops.end(), vSpans.begin(), vSpans.end());
    SnapSeamToPlane();
    return true;
}

void MeshMirror::SnapSeamToPlane()
{
    const Wm4::Vector3f n = m_PlaneFrame.GetZAxis();
    const Wm4::Vector3f o = m_PlaneFrame.GetOrigin();
    for (const auto& v : m_vSeamLoops) {
        for (unsigned b : v) {
            if (m_BandMesh.IsVertex(b)) {
                const Wm4::Vector3f p = m_BandMesh.GetVertexRef(b);
                // Subtracts the signed distance along the unit normal. For the plane x = 0 the
                // point (0.3, 2, 1) becomes (0, 2, 1).
                m_BandMesh.SetVertex(b, p - n * n.Dot(p - o));
            }
        }
    }
}

// A triangle with all corners on the seam lies in the plane, and its mirror image would cover the
// same three welded vertices a second time.
void MeshMirror::DropSeamTriangles()
{
    const std::vector<unsigned> vSeam = GetSeamVertices();
    const std::set<unsigned> seam(vSeam.begin(), vSeam.end());
    // Collected first and removed afterwards, so that the mesh does not change while it is being
    // iterated.
    std::vector<unsigned> vFlat;
    for (auto it = m_BandMesh.TrianglesBegin(); it != m_BandMesh.TrianglesEnd(); ++it) {
        const unsigned* t = m_BandMesh.GetTriangle(*it);
        if (seam.count(t[0]) > 0 && seam.count(t[1]) > 0 && seam.count(t[2]) > 0) {
            vFlat.push_back(*it);
        }
    }
    for (unsigned tID : vFlat) {
        m_BandMesh.RemoveTriangle(tID);
        for (UVLayerMesh* pLayer : m_vBandLayers) {
            // UV triangles carry the ids of their mesh triangles, so both have to go together.
            if (pLayer->IsTriangle(tID)) {
                pLayer->RemoveTriangle(tID);
            }
        }
    }
    if (!vFlat.empty()) {
        DebugPrintf("    [MeshMirror::DropSeamTriangles] %d triangles in the plane left out\n",
                    static_cast<int>(vFlat.size()));
    }
}

// Returns band ids. The exact cut has its own complete list, which also holds plane vertices that
// end up on no loop or span; the other modes join the loops, where an id can occur more than once.
std::vector<unsigned> MeshMirror::GetSeamVertices() const
{
    if (m_bExactCut) {
        return m_vSeamVertices;
    }
    std::vector<unsigned> v;
    for (const auto& vLoop : m_vSeamLoops) {
        v.insert(v.end(), vLoop.begin(), vLoop.end());
    }
    return v;
}

// A piece of a crossing triangle in the band: its corners in the source
// triangle, corner j or the cut of the edge from corner j to corner k (k = -1
// for a corner).
struct MeshMirror::ExactCutPiece
{
    // Corner {0, -1} is the source triangle's corner 0, and {0, 1} is the point where the plane
    // cuts the edge from corner 0 to corner 1.
    struct Corner
    {
        int j, k;
    };
    // The source is a triangle id of the surface, the other an id of the band mesh; the UV step
    // needs both.
    unsigned tSource, tBand;
    Corner corners[3];
};

// Fills the same members as InitializeMirror, without moving any existing vertex. The order
// matters: the sides decide the removal, the removal decides the plane vertices, and the kept set
// must be complete before the cut, which reads it to find the weld vertices.
void MeshMirror::InitializeExactCut()
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    ClearExactCut(mesh);

    std::vector<double> vDistance;
    std::vector<signed char> vSide;
    ClassifyVertices(mesh, m_PlaneFrame, kOnPlaneShare * BoxDiagonal(mesh), vDistance, vSide);

    // A bit for every vertex that a staying triangle uses.
    BitSet kept(mesh.GetMaxVertexID());
    const std::vector<unsigned> vCrossing = MarkExactCutRemoval(mesh, vSide, kept);
    FindKeptPlaneVertices(mesh, vSide, kept);
    const std::vector<ExactCutPiece> vPieces = CutCrossingTriangles(mesh, vCrossing, vDistance, vSide, kept);
    CutBandUVLayers(mesh, vPieces, vDistance);
    FindExactCutSeam();
    DebugPrintf("    [MeshMirror::InitializeExactCut] %d triangles cut into %d, %d vertices on the plane\n",
                static_cast<int>(vCrossing.size()), static_cast<int>(m_BandMesh.GetTriangleCount()),
                static_cast<int>(m_vSeamVertices.size() + m_vPlaneVertices.size()));
}

// Empties whatever an earlier run in either mode left, so that the steps after it can simply
// append.
void MeshMirror::ClearExactCut(const VFTriangleMesh& mesh)
{
    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    m_vInnerBand.clear();
    m_vCutVertices.clear();
    m_vOuterBand.clear();
    m_vOuterVertices.clear();
    m_vSeamLoops.clear();
    m_vSeamVertices.clear();
    m_vPlaneVertices.clear();
    m_BandMesh.Clear(false);
    ClearBandLayers();
    m_VertexMap.SetMode(IDMap::Sparse);
    m_TriangleMap.SetMode(IDMap::Sparse);
    // The maps start over for the id range of this surface, because BandVertex treats an existing
    // entry as a vertex already copied.
    m_VertexMap.Initialize(mesh.GetMaxVertexID(), mesh.GetMaxVertexID());
    m_TriangleMap.Initialize(mesh.GetMaxTriangleID(), mesh.GetMaxTriangleID());
    // Nothing is remeshed in an exact cut, so there is no target length.
    m_fEdgeLength = 0.0f;
}

// Fills the removal set, its box and the kept vertices, and returns the removed triangles that
// reach above the plane.
std::vector<unsigned> MeshMirror::MarkExactCutRemoval(const VFTriangleMesh& mesh, const std::vector<signed char>& vSide,
                                                      BitSet& kept)
{
    // Kept: no corner below and one above. Removed: a corner below, or all
    // three on the plane (the halves meet there; its image would be its twin).
    m_Removal = BitSet(mesh.GetMaxTriangleID());
    std::vector<unsigned> vCrossing;
    bool bHasBounds = false;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        int nAbove = 0, nBelow = 0;
        for (int j = 0; j < 3; ++j) {
            nAbove += vSide[t[j]] > 0 ? 1 : 0;
            nBelow += vSide[t[j]] < 0 ? 1 : 0;
        }
        // Examples by corner side: (1, 1, 0) and (1, 0, 0) stay; (1, 0, -1) is removed and
        // crosses; (-1, 0, 0) and (0, 0, 0) are removed without crossing.
        if (nBelow == 0 && nAbove > 0) {
            for (int j = 0; j < 3; ++j) {
                kept.Set(t[j]);
            }
            continue;
        }
        m_Removal.Set(*it);
        for (int j = 0; j < 3; ++j) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(t[j]);
            if (!bHasBounds) {
                // The first removed corner starts the box, so that a box left from an earlier run
                // does not widen it.
                m_RegionBox = Wm4::AxisAlignedBox3f(p.X(), p.X(), p.Y(), p.Y(), p.Z(), p.Z());
                bHasBounds = true;
            }
            for (int k = 0; k < 3; ++k) {
                m_RegionBox.Min[k] = std::min(m_RegionBox.Min[k], p[k]);
                m_RegionBox.Max[k] = std::max(m_RegionBox.Max[k], p[k]);
            }
        }
        // The part of this triangle above the plane must survive, so it is rebuilt as clipped
        // pieces in the band.
        if (nAbove > 0) {
            vCrossing.push_back(*it);
        }
    }
    if (!bHasBounds) {
        m_RegionBox = Wm4::AxisAlignedBox3f();
    }
    return vCrossing;
}

// The ids collected here are surface ids, unlike those in m_vSeamVertices, which belong to the
// band. It reads the removal set, so that must be complete.
void MeshMirror::FindKeptPlaneVertices(const VFTriangleMesh& mesh, const std::vector<signed char>& vSide,
                                       const BitSet& kept)
{
    // A kept vertex on the plane is its own image where the halves meet: on
    // the border the removal opens. One whose triangles all stay (a corner
    // or an edge of the part that only touches the plane) keeps its image
    // apart, else the two halves would hang on it by a point or an edge.
    std::vector<unsigned> vAround;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (vSide[*it] != 0 || !kept.Get(*it)) {
            continue;
        }
        vAround.clear();
        mesh.GetVertexTriangles(*it, vAround, false);
        if (std::any_of(vAround.begin(), vAround.end(), [this](unsigned tID) { return m_Removal.Get(tID); })) {
            m_vPlaneVertices.push_back(*it);
        }
    }
}

// Fills the band mesh, the vertex and triangle maps, the seam list in band ids and the outer list
// in surface ids. The returned pieces let the UV layers repeat the same cuts.
std::vector<MeshMirror::ExactCutPiece> MeshMirror::CutCrossingTriangles(const VFTriangleMesh& mesh,
                                                                        const std::vector<unsigned>& vCrossing,
                                                                        const std::vector<double>& vDistance,
                                                                        const std::vector<signed char>& vSide,
                                                                        const BitSet& kept)
{
    // The band: each crossing triangle clipped to the plane's upper side, a
    // triangle or a quad split along its better diagonal. A corner keeps its
    // vertex (shared by the pieces around it); an edge the plane crosses gets
    // one new vertex on the plane, shared by the triangles of that edge.
    auto BandVertex = [&](unsigned v) {
        // The map doubles as the record of copied vertices: a second triangle around the same
        // corner gets the existing band vertex, and the lists below receive the corner once.
        unsigned b = m_VertexMap.GetNew(v);
        if (b != IDMap::InvalidID) {
            return b;
        }
        b = m_BandMesh.AppendVertex(v, mesh);
        m_VertexMap.SetMapping(v, b);
        // A vertex can land in both lists: one on the plane that a staying triangle also uses is
        // part of the seam and of the border to the rest.
        if (vSide[v] == 0) {
            m_vSeamVertices.push_back(b);
        }
        if (kept.Get(v)) {
            m_vOuterVertices.push_back(v);
        }
        return b;
    };
    std::map<std::pair<unsigned, unsigned>, unsigned> cuts;
    // The cut of edge (a, b) is made from the smaller id, so that both
    // triangles of the edge compute the same.
    auto CutVertex = [&](unsigned a, unsigned b) {
        // When one triangle asks for edge (7, 12) and its neighbour for (12, 7), both look up (7,
        // 12) and get the same vertex. Two separate vertices would leave a crack along the edge.
        if (b < a) {
            std::swap(a, b);
        }
        const auto found = cuts.find(std::make_pair(a, b));
        if (found != cuts.end()) {
            return found->second;
        }
        const double s = CutParameter(vDistance, a, b);
        Wm4::Vector3f pa, pb, na, nb;
        mesh.GetVertex(a, pa, &na);
        mesh.GetVertex(b, pb, &nb);
        const Wm4::Vector3d p = ToDouble(pa) + s * (ToDouble(pb) - ToDouble(pa));
        Wm4::Vector3f m = na + static_cast<float>(s) * (nb - na);
        // Opposite normals can cancel out in the blend, which leaves no direction to normalise;
        // the normal of the smaller id is used then.
        if (m.Normalize() < 1e-12f) {
            m = na;
        }
        const unsigned c = m_BandMesh.AppendVertex(
            Wm4::Vector3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())), &m);
        Wm4::Vector4f ca, cb;
        mesh.GetVertexColor(a, ca);
        mesh.GetVertexColor(b, cb);
        // Colour and the auxiliary pair are blended with the same share as the position, so they
        // match the point on the edge.
        m_BandMesh.SetVertexColor(c, ca + (cb - ca) * static_cast<float>(s));
        const Wm4::Vector2f xa = mesh.GetVertexAux(a), xb = mesh.GetVertexAux(b);
        m_BandMesh.SetVertexAux(c, xa + (xb - xa) * static_cast<float>(s));
        m_vSeamVertices.push_back(c);
        cuts.emplace(std::make_pair(a, b), c);
        return c;
    };
    using Corner = ExactCutPiece::Corner;
    std::vector<ExactCutPiece> vPieces;
    for (unsigned tID : vCrossing) {
        const unsigned* t = mesh.GetTriangle(tID);
        Corner polygon[4];
        unsigned ids[4];
        int nCount = 0;
        // Walks the corners in order and emits the cut after its corner, which keeps the source's
        // winding. Sides (1, -1, -1) give corner 0 and two cuts, a triangle; sides (1, 1, -1) give
        // corners 0 and 1 and two cuts, a quad. Four points are the most that can occur.
        for (int j = 0; j < 3; ++j) {
            const int k = (j + 1) % 3;
            if (vSide[t[j]] >= 0) {
                polygon[nCount] = Corner{j, -1};
                ids[nCount++] = BandVertex(t[j]);
            }
            // An edge with an end on the plane has product 0 and gets no cut: that end is already
            // the seam vertex.
            if (vSide[t[j]] * vSide[t[k]] < 0) {
                polygon[nCount] = Corner{j, k};
                ids[nCount++] = CutVertex(t[j], t[k]);
            }
        }
        int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        if (nCount == 4) {
            auto q = [&](int a, int b, int c) {
                return TriangleQuality(m_BandMesh.GetVertexRef(ids[a]), m_BandMesh.GetVertexRef(ids[b]),
                                       m_BandMesh.GetVertexRef(ids[c]));
            };
            // Each diagonal is judged by the worse of its two triangles. If the diagonal from 0 to
            // 2 scores 0.3 and the one from 1 to 3 scores 0.5, the second is taken; a tie keeps
            // the first.
            if (std::min(q(1, 2, 3), q(1, 3, 0)) > std::min(q(0, 1, 2), q(0, 2, 3))) {
                const int other[2][3] = {{1, 2, 3}, {1, 3, 0}};
                std::copy(&other[0][0], &other[0][0] + 6, &tris[0][0]);
            }
        }
        // Three points give one triangle, four give two.
        for (int i = 0; i + 2 < nCount; ++i) {
            const int* c = tris[i];
            const unsigned tBand = m_BandMesh.AppendTriangleInGroup(ids[c[0]], ids[c[1]], ids[c[2]],
                                                                    mesh.GetTriangleGroup(tID),
                                                                    mesh.GetTriangleSecondaryGroup(tID));
            // The mesh can refuse a triangle; it then gets neither a map entry nor a UV piece.
            if (tBand == IMesh::InvalidID) {
                continue;
            }
            // The map holds one band triangle per source, so it names just the first half of a
            // quad; the full relation is in vPieces.
            if (i == 0) {
                m_TriangleMap.SetMapping(tID, tBand);
            }
            vPieces.push_back(ExactCutPiece{tID, tBand, {polygon[c[0]], polygon[c[1]], polygon[c[2]]}});
        }
    }
    return vPieces;
}

// Gives each band layer the UVs of the clipped pieces. It has to use the same cut shares as
// CutVertex, or the texture would shift along the plane.
void MeshMirror::CutBandUVLayers(const VFTriangleMesh& mesh, const std::vector<ExactCutPiece>& vPieces,
                                 const std::vector<double>& vDistance)
{
    // A piece's corner gets the source triangle's UV there, a cut the UV
    // interpolated along the source edge; pieces share a UV vertex where
    // their source triangles share the layer's vertices.
    for (unsigned k = 0; k < m_pSurface->GetUVLayerCount(); ++k) {
        auto pLayer = std::make_unique<UVLayerMesh>();
        pLayer->SetBaseMesh(&m_BandMesh);
        const UVLayerMesh* pSource = m_pSurface->GetUVLayer(k, false);
        std::map<std::pair<unsigned, unsigned>, unsigned> uvVertices;
        for (const ExactCutPiece& piece : vPieces) {
            Wm4::Vector2f uv[3];
            // Without a source layer, or for a triangle that has no UVs in it, the pieces stay
            // without UVs as well.
            if (pSource == nullptr || !pSource->GetTriangleUVs(piece.tSource, uv)) {
                continue;
            }
            const unsigned* t = mesh.GetTriangle(piece.tSource);
            unsigned u[3];
            for (int c = 0; c < 3; ++c) {
                int j = piece.corners[c].j, l = piece.corners[c].k;
                // Same order as in CutVertex, the smaller mesh id first. Otherwise the two
                // triangles of an edge would build different keys for one cut and split its UV
                // vertex.
                if (l >= 0 && t[l] < t[j]) {
                    std::swap(j, l);
                }
                const unsigned uj = pSource->GetUVVertex(piece.tSource, j);
                const unsigned ul = l >= 0 ? pSource->GetUVVertex(piece.tSource, l) : IDMap::InvalidID;
                // The key uses UV vertices, not mesh vertices: where a UV seam runs along an edge,
                // the two sides have different keys and stay apart. The invalid id as second half
                // marks an uncut corner.
                const auto key = std::make_pair(uj, ul);
                const auto found = uvVertices.find(key);
                if (found != uvVertices.end()) {
                    u[c] = found->second;
                    continue;
                }
                Wm4::Vector2f w = uv[j];
                if (l >= 0) {
                    w = uv[j] + static_cast<float>(CutParameter(vDistance, t[j], t[l])) * (uv[l] - uv[j]);
                }
                u[c] = pLayer->AppendVertex(Wm4::Vector3f(w.X(), w.Y(), 0.0f));
                uvVertices.emplace(key, u[c]);
            }
            // Inserted under the id of the band triangle, so that mesh and layer can be addressed
            // with one id.
            if (pLayer->InsertTriangle(piece.tBand, u[0], u[1], u[2])) {
                pLayer->SetTriangleGroup(piece.tBand, pSource->GetTriangleGroup(piece.tSource));
            }
        }
        m_vBandLayers.push_back(pLayer.release());
    }
}

void MeshMirror::FindExactCutSeam()
{
    // The cut collected these in the order of its triangles; ascending order matches what
    // InitializeMirror leaves.
    std::sort(m_vOuterVertices.begin(), m_vOuterVertices.end());
    // A copy is sorted, so the member keeps the order in which its vertices were made.
    std::vector<unsigned> vSeam = m_vSeamVertices;
    std::sort(vSeam.begin(), vSeam.end());
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    MeshUtils::GetBoundaryLoopSpans(m_BandMesh, vSeam, vSpans, vLoops);
    m_vSeamLoops = vLoops;
    m_vSeamLoops.insert(m_vSeamLoops.end(), vSpans.begin(), vSpans.end());
}

// Mirrors positions and normals in place; ids do not change, so maps into the mesh stay usable.
void MeshMirror::ReflectMesh(VFTriangleMesh& mesh) const
{
    const Wm4::Vector3f n = m_PlaneFrame.GetZAxis();
    const Wm4::Vector3f o = m_PlaneFrame.GetOrigin();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p, m;
        mesh.GetVertex(*it, p, &m);
        // Moves the point by twice its distance from the plane: with the plane at x = 1, a point
        // at x = 3 has distance 2 and goes to 3 - 4 = -1.
        const Wm4::Vector3f q = p - 2.0f * n.Dot(p - o) * n;
        // A normal is a direction, so the plane's origin plays no part: across x = 0, (0.6, 0.8,
        // 0) becomes (-0.6, 0.8, 0).
        const Wm4::Vector3f r = m - 2.0f * n.Dot(m) * n;
        mesh.SetVertex(*it, q, &r);
    }
    // A reflection turns the corner order around; without this the triangles would face against
    // their reflected normals.
    mesh.ReverseOrientation(false);
}

// ---- the change ----------------------------------------------------------------------------

bool MeshMirror::GetChange(const std::shared_ptr<MeshChangeSet>& pChangeSet)
{
    // On success the surface itself has been edited, not just described: the removal is applied
    // and the addition inserted below, while both are recorded in the set.
    if (pChangeSet == nullptr || m_pSurface == nullptr || !Validate()) {
        return false;
    }
    const Clock::time_point start = Clock::now();
    GSurface& S = *m_pSurface;
    VFTriangleMesh& M = *S.GetMesh();
    const unsigned nLayers = S.GetUVLayerCount();
    const bool bOctree = !S.GetOctree().IsEmpty();

    // Removal of the part below the plane and both bands.
    auto pRemoval = std::make_shared<MeshChange>();
    // The triangles and their UVs have to be recorded while they still exist, before Apply takes
    // them out.
    pRemoval->SetRemovedTriangles(M, m_Removal, nullptr);
    for (unsigned k = 0; k < nLayers; ++k) {
        if (const UVLayerMesh* pLayer = S.GetUVLayer(k, false)) {
            pRemoval->SetRemovedUVTriangles(k, *pLayer, m_Removal);
        }
    }
    pChangeSet->AddChange(pRemoval);
    pRemoval->Apply(S, true, bOctree, false);

    // The first free group id serves as the shift, which keeps mirrored groups apart from the kept
    // ones: with g = 8, group 3 becomes 11 on the mirrored side.
    const unsigned g = M.GetNextGroupID();
    m_nGroupOffset = g;
    IDMap sameGroups = SameGroups();

    // F: the rest of the surface, reflected, its groups shifted by g. (Parts
    // that never reach the band are mirrored too; they join nothing.)
    VFTriangleMesh F;
    // A leads from surface vertices to F and At from surface triangles to F. A is needed again for
    // both welds further down.
    IDMap A(IDMap::Sparse), At(IDMap::Sparse);
    const std::vector<unsigned> vRest = LiveTriangles(M);
    MeshUtils::GetSubMesh(M, F, vRest, &A, &At, false);
    ReflectMesh(F);
    MeshUtils::OffsetTriangleGroups(F, static_cast<int>(g));
    std::vector<std::unique_ptr<UVLayerMesh>> vFLayers;
    for (unsigned k = 0; k < nLayers; ++k) {
        auto pLayer = std::make_unique<UVLayerMesh>();
        pLayer->SetBaseMesh(&F);
        if (const UVLayerMesh* pSource = S.GetUVLayer(k, false)) {
            UVLayerMeshUtils::GetSubMeshUV(*pSource, *pLayer, vRest, At, nullptr);
        }
        // The mesh was reversed when it was reflected, so the UV triangles must be reversed too,
        // or their corners would no longer match.
        pLayer->ReverseOrientation(false);
        vFLayers.push_back(std::move(pLayer));
    }

    // B': the band reflected, groups shifted by g; its outside welds onto F's.
    VFTriangleMesh Bp;
    IDMap P(IDMap::Shift);
    Bp.CopyWithMaps(m_BandMesh, P, nullptr, false);
    ReflectMesh(Bp);
    MeshUtils::OffsetTriangleGroups(Bp, static_cast<int>(g));
    IDMap C(IDMap::Sparse);
    // Follows a surface vertex v along two paths, to f in the reflected rest and through the band
    // to bp in the reflected band. Both are images of the same vertex, so bp is mapped onto f.
    for (unsigned v : m_vOuterVertices) {
        const unsigned f = A.GetNew(v);
        const unsigned b = m_VertexMap.GetNew(v);
        const unsigned bp = b != IDMap::InvalidID ? P.GetNew(b) : IDMap::InvalidID;
        // If a link in the chain is missing, no mapping is made.
        if (f != IDMap::InvalidID && bp != IDMap::InvalidID && F.IsVertex(f) && Bp.IsVertex(bp)) {
            C.SetMapping(bp, f);
        }
    }
    IDMap Q(IDMap::Sparse), T(IDMap::Sparse);
    F.InsertMeshAtIDs(Bp, Q, &T, &C, &sameGroups, nullptr, false);
    for (unsigned k = 0; k < nLayers && k < m_vBandLayers.size(); ++k) {
        // Reversed on a copy, since the band's own layer is appended unreversed further down.
        UVLayerMesh copy(*m_vBandLayers[k]);
        copy.ReverseOrientation(false);
        IDMap uvMap(IDMap::Sparse);
        vFLayers[k]->AppendWithIDMaps(copy, T, uvMap, nullptr, &sameGroups);
    }

    // The band itself, its seam welded onto the mirrored seam (a seam vertex
    // lies in the plane: its mirror image is itself).
    std::vector<unsigned> vSeam, vSeamMirrored;
    // The seam's mirrored vertices are reached in two hops: P into the reflected band, then Q into
    // F.
    for (unsigned b : GetSeamVertices()) {
        const unsigned bp = P.GetNew(b);
        const unsigned q = bp != IDMap::InvalidID ? Q.GetNew(bp) : IDMap::InvalidID;
        if (m_BandMesh.IsVertex(b) && q != IDMap::InvalidID && F.IsVertex(q)) {
            // The two lists grow together, so equal positions form a pair for the mapping.
            vSeam.push_back(b);
            vSeamMirrored.push_back(q);
        }
    }
    IDMap L(IDMap::Sparse);
    L.SetMappings(vSeam, vSeamMirrored);
    IDMap O(IDMap::Sparse), U(IDMap::Sparse);
    // The band goes in with its groups unshifted, because it belongs to the kept side.
    F.InsertMeshAtIDs(m_BandMesh, O, &U, &L, &sameGroups, nullptr, false);
    for (unsigned k = 0; k < nLayers && k < m_vBandLayers.size(); ++k) {
        IDMap uvMap(IDMap::Sparse);
        vFLayers[k]->AppendWithIDMaps(*m_vBandLayers[k], U, uvMap, nullptr, &sameGroups);
    }
    // Seam vertices now carry triangles of both halves, so their normals are estimated after both
    // bands are in.
    std::set<unsigned> seamInF(vSeamMirrored.begin(), vSeamMirrored.end());
    MeshUtils::EstimateNormals(F, seamInF, 1, false);

    // F into the surface, its outside welded onto the surface's own.
    IDMap D(IDMap::Sparse);
    for (unsigned v : m_vOuterVertices) {
        const unsigned b = m_VertexMap.GetNew(v);
        // O is used and not Q: the unreflected band borders the surface, while the reflected band
        // is already joined to the reflected rest.
        const unsigned f = b != IDMap::InvalidID ? O.GetNew(b) : IDMap::InvalidID;
        if (f != IDMap::InvalidID && F.IsVertex(f) && M.IsVertex(v)) {
            D.SetMapping(f, v);
        }
    }
    // The kept part's own vertices on the plane (exact cut): each image is
    // the vertex itself.
    for (unsigned v : m_vPlaneVertices) {
        // These vertices belong to the kept part and not to the band list, so their images are
        // found through A.
        const unsigned f = A.GetNew(v);
        if (f != IDMap::InvalidID && F.IsVertex(f) && M.IsVertex(v)) {
            D.SetMapping(f, v);
        }
    }
    IDMap V(IDMap::Sparse), W(IDMap::Sparse);
    M.InsertMeshAtIDs(F, V, &W, &D, &sameGroups, nullptr, false);
    auto pAddition = std::make_shared<MeshChange>();
    // V and W tell where F's vertices and triangles went in the surface, so the addition can be
    // recorded only after the insertion.
    pAddition->SetAddedPart(F, M, V, W);
    for (unsigned k = 0; k < nLayers; ++k) {
        if (UVLayerMesh* pLayer = S.GetUVLayer(k, false)) {
            IDMap uvMap(IDMap::Sparse);
            pLayer->AppendWithIDMaps(*vFLayers[k], W, uvMap, nullptr, &sameGroups);
            pAddition->SetAddedUVTriangles(k, *pLayer);
        }
    }
    if (bOctree) {
        // An octree that was empty at the start is left empty; a filled one receives the new
        // triangles through W.
        S.GetOctree().InsertMappedTriangles(&F, W);
    }
    pChangeSet->AddChange(pAddition);
    DebugPrintf("[MeshMirror::GetChange] time was %f\n", Seconds(start));
    // The stored bands and maps no longer describe the surface.
    m_bValid = false;
    return true;
}

}  // namespace xgm
