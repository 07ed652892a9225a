/*
 * Joins two open borders of a mesh by welding them together: either one border from each of two
 * selected regions, or the two rims of a single region that is an open tube. ValidateComponents
 * decides which case applies and keeps the answer in m_bOneTube, which later steps read to choose
 * their base class behaviour, so it has to run first. InitializeEditROI then gathers the border
 * vertices, and ApplyEdit welds, relaxes, rejects a result that passes through itself and renews
 * the normals. With two regions the weld happens in the second region's pass, on an edit mesh that
 * holds both.
 */
#include "Operators/BoundaryJoiner.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Operators/MeshBoundaryJoin.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

BoundaryJoiner::BoundaryJoiner() = default;

BoundaryJoiner::~BoundaryJoiner() = default;

// A cylinder open at both ends passes, with two loops and no interior edge on either. A strip
// along one rim fails, because its inner loop runs between triangles.
bool BoundaryJoiner::IsOpenTube(const std::vector<ROILoop>& vLoops)
{
    return vLoops.size() == 2 && !vLoops[0].bHasInteriorEdge && !vLoops[1].bHasInteriorEdge;
}

bool BoundaryJoiner::ValidateComponents(std::string& sError)
{
    // Assigned on each call, so a tube found by an earlier validation does not linger. A tube
    // skips the pair validation altogether.
    m_bOneTube = m_vComponents.size() == 1 && IsOpenTube(m_vComponents[0].vLoops);
    return m_bOneTube || BoundaryPairMeshEdit::ValidateComponents(sError);
}

void BoundaryJoiner::ExpandROI(ComponentInfo& component, ROI& roi)
{
    // Both loops of a tube lie on the open boundary, so there are no neighbouring triangles for
    // the region to grow into.
    if (!m_bOneTube) {
        BoundaryPairMeshEdit::ExpandROI(component, roi);
    }
}

bool BoundaryJoiner::ComputeReplacementChange(SurfaceChange& change)
{
    // A whole tube replaces itself with its joined copy: the base's commit of
    // one region (it has no border to weld onto).
    return m_bOneTube ? MultiComponentMeshEdit::ComputeReplacementChange(change)
                      : BoundaryPairMeshEdit::ComputeReplacementChange(change);
}

bool BoundaryJoiner::ApplyReplacement(GSurface& surface)
{
    // Has to take the same branch as ComputeReplacementChange, as both read the same flag.
    return m_bOneTube ? MultiComponentMeshEdit::ApplyReplacement(surface)
                      : BoundaryPairMeshEdit::ApplyReplacement(surface);
}

void BoundaryJoiner::AppendPreviewMeshes(IPreviewMeshSink& sink)
{
    if (m_bOneTube) {
        MultiComponentMeshEdit::AppendPreviewMeshes(sink);
    } else {
        BoundaryPairMeshEdit::AppendPreviewMeshes(sink);
    }
}

void BoundaryJoiner::ResizeROIData(unsigned nCount)
{
    // Cleared before resizing because resize alone would keep old entries, and InitializeEditROI
    // appends to the vertex lists it finds.
    m_vBoundaryLoops.clear();
    m_vBoundaryLoops.resize(nCount);
    m_vTubeRims.clear();
}

bool BoundaryJoiner::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    const ROI& roi = m_vROIs[nROI];
    BoundaryLoopInfo& info = m_vBoundaryLoops[nROI];
    for (const ROILoop& loop : roi.vLoops) {
        // Only the loops that run wholly on the open boundary are joined.
        if (loop.bHasInteriorEdge) {
            continue;
        }
        if (m_bOneTube) {
            // Each rim of a tube gets a list of its own, since the region's single vLoopVertices
            // list receives both rims one after the other.
            m_vTubeRims.emplace_back();
            ForEachOpenLoopEdge(roi, loop, [this](unsigned c, unsigned) { m_vTubeRims.back().push_back(c); });
        }
        ForEachOpenLoopEdge(roi, loop, [&info](unsigned c, unsigned) { info.vLoopVertices.push_back(c); });
        if (info.vLoopVertices.size() < 3) {
            DebugOutput("[BoundaryJoiner::InitializeEditROI] loop is invalid...\n");
        }
    }
    return true;
}

void BoundaryJoiner::Relax(VFTriangleMesh& E)
{
    LaplacianSmoother smoother;
    smoother.m_nWeightMode = LaplacianSmoother::CotangentWeights;
    smoother.SetMesh(&E);
    smoother.Smooth(RelaxPasses, RelaxStep);
}

bool BoundaryJoiner::JoinLoops(VFTriangleMesh& E)
{
    // Copied because the first region's vertex ids are rewritten below to the numbering of E; the
    // second region's ids are used as they are.
    std::vector<unsigned> vA = m_vBoundaryLoops[0].vLoopVertices;
    const std::vector<unsigned> vB = m_vBoundaryLoops[1].vLoopVertices;
    if (vA.empty() || vB.empty()) {
        return false;
    }
    for (unsigned& v : vA) {
        v = m_FirstToSecondMap.GetNew(v);
    }
    // One unmapped vertex is enough to give up, because the loop would have a gap.
    if (std::find(vA.begin(), vA.end(), IMesh::InvalidID) != vA.end()) {
        return false;
    }
    // Both loops now live in E, so the same surface serves as side A and side B.
    auto pSurface = std::make_shared<GSurface>(&E, nullptr, false);
    MeshBoundaryJoin join;
    join.SetSurfaceA(pSurface);
    join.SetSurfaceB(pSurface);
    if (m_pJobManager != nullptr) {
        join.SetJobManager(m_pJobManager);
    }
    join.AddLoopPair(vA, vB);
    for (int k = 0; k < 2; ++k) {
        std::vector<unsigned> vTriangles;
        MeshIndexUtil::VerticesToTriangles(E, k == 0 ? vA : vB, vTriangles);
        // A triangle with an edge on the loop touches two loop vertices, so duplicates are removed
        // to list it once.
        std::sort(vTriangles.begin(), vTriangles.end());
        vTriangles.erase(std::unique(vTriangles.begin(), vTriangles.end()), vTriangles.end());
        if (k == 0) {
            join.SetRegionA(vTriangles);
        } else {
            join.SetRegionB(vTriangles);
        }
    }
    join.SetMergeMode1(true);
    join.Weld();
    return true;
}

bool BoundaryJoiner::JoinTubeRims(VFTriangleMesh& E)
{
    if (m_vTubeRims.size() != 2 || m_vTubeRims[0].size() < 3 || m_vTubeRims[1].size() < 3) {
        return false;
    }
    // An exported tube's triangles reach from rim to rim: they are first
    // remeshed (rims kept) to about the rims' edge length, so that the join
    // has rows to move.
    double fLength = 0.0;
    size_t nEdges = 0;
    for (const std::vector<unsigned>& vRim : m_vTubeRims) {
        for (size_t k = 0; k < vRim.size(); ++k) {
            // The modulo closes the rim: with 4 vertices the edges are 0-1, 1-2, 2-3 and 3-0.
            fLength += (E.GetVertexRef(vRim[k]) - E.GetVertexRef(vRim[(k + 1) % vRim.size()])).Length();
            ++nEdges;
        }
    }
    // The size check above guarantees at least six edges, so the division is defined. Rims of 10
    // edges of length 1 and 30 of length 2 give 70 / 40 = 1.75, and a remeshing range of about
    // 1.31 to 2.33.
    const float e = static_cast<float>(fLength / static_cast<double>(nEdges));
    MeshRefinement refine;
    refine.Initialize(&E, nullptr);
    std::vector<unsigned> vAll;
    MeshIndexUtil::GetAllTriangles(E, vAll);
    refine.SetROI(vAll, false);
    // The rim vertex ids in m_vTubeRims are used again for the join, so remeshing must leave the
    // rims alone.
    refine.SetFixedBoundary(true);
    refine.SetEdgeLengthRange(0.75f * e, 1.33f * e);
    refine.SetSmoothingAlpha(0.5f);
    for (int k = 0; k < 10; ++k) {
        refine.RefineStep(nullptr);
    }

    auto pSurface = std::make_shared<GSurface>(&E, nullptr, false);
    MeshBoundaryJoin join;
    join.SetSurfaceA(pSurface);
    join.SetSurfaceB(pSurface);
    if (m_pJobManager != nullptr) {
        join.SetJobManager(m_pJobManager);
    }
    join.AddLoopPair(m_vTubeRims[0], m_vTubeRims[1]);
    join.SetMergeMode1(true);
    if (!join.Weld()) {
        return false;
    }
    // A join that leaves part of a seam open is no join.
    for (auto it = E.EdgesBegin(); it != E.EdgesEnd(); ++it) {
        if (E.IsBoundaryEdge(*it)) {
            DebugOutput("[BoundaryJoiner::JoinTubeRims] the rims were not joined all round\n");
            return false;
        }
    }
    return true;
}

namespace {

const char* const kCrossingError =
    "The joined surface would pass through itself: these borders face each other across the model (such as the "
    "two rims of one tube), so no surface can join them straight across. Nothing was changed.";

// Compares positions rather than vertex ids, because the triangles may come from two meshes with
// separate numbering. The match is exact, with no tolerance.
bool ShareACorner(const Wm4::Vector3f* a, const Wm4::Vector3f* b)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (a[i] == b[j]) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Returns true when the joined piece must be refused. It looks for folds between neighbours, then
// for crossings within E, and last for crossings with the surface around the regions.
bool BoundaryJoiner::JoinCrosses(const VFTriangleMesh& E) const
{
    std::vector<unsigned> vJoined;
    MeshIndexUtil::GetAllTriangles(E, vJoined);
    if (vJoined.empty()) {
        return false;
    }
    // Folded back onto itself along an edge: the two sides lie on top of
    // each other.
    for (unsigned tID : vJoined) {
        unsigned nNbrs[3];
        E.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tOther : nNbrs) {
            // Taking only the higher id tests each neighbouring pair once. The limit of -0.8
            // corresponds to normals more than about 143 degrees apart; a complete fold gives -1.
            if (tOther != IMesh::InvalidID && tOther > tID &&
                E.GetTriNormal(tID).Dot(E.GetTriNormal(tOther)) < -0.8f) {
                return true;
            }
        }
    }
    // The first id of a pair is looked up in E and the second in other. Triangles that share a
    // corner are neighbours that touch there, so they do not count as crossing.
    auto crossing = [&E](const VFTriangleMesh& other, const std::vector<std::pair<unsigned, unsigned>>& vPairs,
                         bool bSelf) {
        for (const auto& pair : vPairs) {
            // Equal ids mean the same triangle only when both come from E; against the surface
            // they name two different triangles.
            if (bSelf && pair.first == pair.second) {
                continue;
            }
            Wm4::Vector3f a[3], b[3];
            E.GetTriVertices(pair.first, a);
            other.GetTriVertices(pair.second, b);
            if (!ShareACorner(a, b)) {
                return true;
            }
        }
        return false;
    };
    {
        IMeshOctree octree(&E);
        octree.SetMaxDepthFromTriangleCount(vJoined.size());
        octree.Rebuild(&vJoined);
        std::vector<std::pair<unsigned, unsigned>> vPairs;
        octree.FindIntersectingTrianglePairs(&E, vPairs);
        if (crossing(E, vPairs, true)) {
            return true;
        }
    }
    // The rest of the surface near the joined piece.
    const VFTriangleMesh& mesh = Mesh();
    // The joined piece takes the place of the regions' own triangles, so these are left out of the
    // test.
    std::set<unsigned> sBands;
    for (const ROI& roi : m_vROIs) {
        sBands.insert(roi.sTriangles.begin(), roi.sTriangles.end());
    }
    const Wm4::AxisAlignedBox3f box = E.GetBounds();
    std::vector<unsigned> vRest;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (sBands.count(*it) != 0) {
            continue;
        }
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        bool bOutside = false;
        for (int i = 0; i < 3 && !bOutside; ++i) {
            // A triangle is dropped when all its corners lie beyond the box on one axis: with a
            // box from 0 to 10 in x, corners at 11, 12 and 15 are outside. One that just touches
            // the box is kept.
            bOutside = std::max({p[0][i], p[1][i], p[2][i]}) < box.Min[i] ||
                       std::min({p[0][i], p[1][i], p[2][i]}) > box.Max[i];
        }
        if (!bOutside) {
            vRest.push_back(*it);
        }
    }
    if (vRest.empty()) {
        return false;
    }
    IMeshOctree octree(&mesh);
    octree.SetMaxDepthFromTriangleCount(vRest.size());
    octree.Rebuild(&vRest);
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    octree.FindIntersectingTrianglePairs(&E, vPairs);
    return crossing(mesh, vPairs, false);
}

bool BoundaryJoiner::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    VFTriangleMesh& E = eroi.EditMesh;
    if (m_bOneTube) {
        // A tube is a single region, so only index 0 is valid.
        if (nROI != 0 || !JoinTubeRims(E)) {
            return false;
        }
        // Smoothing moves vertices, so it precedes the crossing test, which then judges the final
        // shape.
        Relax(E);
        if (JoinCrosses(E)) {
            m_sError = kCrossingError;
            return false;
        }
        ParallelUtils::EstimateNormals(&E, m_pJobManager);
        return true;
    }
    if (nROI == 1) {
        // Starts an empty map in the same mode, so that ids from an earlier run cannot be mistaken
        // for current ones.
        m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
        if (!FirstRegionReady()) {
            return false;
        }
        // Must come before JoinLoops, which looks up the first region's border in E through the
        // map.
        AppendFirstRegion();
        if (!JoinLoops(E)) {
            return false;
        }
        // The first region's triangles are now part of E; keeping them here as well would leave
        // them in both edit meshes.
        m_vEditedROIs[0].EditMesh.Clear(true);
    }
    // Region 0's own pass does no joining, only this relaxation and the normals.
    Relax(E);
    if (nROI == 1 && JoinCrosses(E)) {
        m_sError = kCrossingError;
        return false;
    }
    ParallelUtils::EstimateNormals(&E, m_pJobManager);
    return true;
}

}  // namespace xgm
