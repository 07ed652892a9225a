/*
 * Remeshes regions of a surface towards a wanted edge length: splits, collapses, flips and
 * smoothing alternate with projection back onto the surface. InitializeEditROI measures a region
 * and, with a positive transition width, its vertices' distances from the border; ApplyEdit then
 * refines the edit mesh, and GetOutputTriangles hands over its triangles. These steps share
 * m_vRegionInfo, one entry per region, which ResizeROIData must size first. The setters store a
 * parameter and invalidate the edit, except that a wide transition band invalidates the regions
 * instead. While ApplyEdit runs, the band weights occupy the vertex alpha, so RestoreAlpha has to
 * follow the last refinement.
 */
#include "Operators/SurfaceRemesher.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshRefinementWatcher.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/ParallelUtils.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

SurfaceRemesher::~SurfaceRemesher() = default;

// The value is stored unchecked. EdgeLengthRange treats whatever is not one of its three density
// goals as a request for an absolute edge length.
void SurfaceRemesher::SetGoalType(int nGoal)
{
    m_nGoalType = nGoal;
    InvalidateEdit();
}

void SurfaceRemesher::SetDensity(float fDensity)
{
    // NaN needs its own test because std::max and std::min, with the arguments in this order,
    // would pass it through. The range [0, 1] keeps the factor in EdgeLengthRange between 4 and
    // 0.5, so it stays positive.
    m_fDensity = std::isnan(fDensity) ? 0.5f : std::min(std::max(fDensity, 0.0f), 1.0f);
    InvalidateEdit();
}

void SurfaceRemesher::SetEdgeLength(float fLength)
{
    // The floor of 1e-4 keeps zero and negative lengths out of EdgeLengthRange, where they would
    // give an empty or inverted range. NaN stores the floor.
    m_fEdgeLength = std::isnan(fLength) ? 1e-4f : std::min(std::max(fLength, 1e-4f), 1000.0f);
    InvalidateEdit();
}

// Besides setting the smoothing strength, this value is passed with the goal to
// IsLinearSubdivision, so changing it can switch ApplyEdit between pure subdivision and full
// remeshing.
void SurfaceRemesher::SetSmooth(float fSmooth)
{
    m_fSmooth = fSmooth;
    InvalidateEdit();
}

void SurfaceRemesher::SetIterations(int nIterations)
{
    // Not clamped here: ApplyEdit counts a negative value as 0 rounds. The fairing rounds still
    // run then.
    m_nIterations = nIterations;
    InvalidateEdit();
}

void SurfaceRemesher::SetNormalThreshold(float fThreshold)
{
    // Read only for the adaptive density goal, where ApplyEdit turns it into a collapse angle.
    m_fNormalThreshold = fThreshold;
    InvalidateEdit();
}

void SurfaceRemesher::SetTransitionWidth(float fWidth)
{
    m_fTransitionBandWidth = fWidth;
    // The distances of a region reach as far as the computed band. A width close to that limit
    // needs the regions set up again with a larger one; a smaller width can reuse them. With a
    // computed band of 2, widths up to 1.8 redo only the edit.
    if (fWidth > 0.9f * m_fComputedTransitionBand) {
        InvalidateROI();
    } else {
        InvalidateEdit();
    }
}

void SurfaceRemesher::SetBoundaryMode(int nMode)
{
    m_nBoundaryMode = nMode;
    InvalidateEdit();
}

void SurfaceRemesher::SetPreserveGroups(bool bPreserve)
{
    m_bPreserveGroups = bPreserve;
    InvalidateEdit();
}

void SurfaceRemesher::SetSmoothAcrossGroups(bool bSmooth)
{
    m_bSmoothAcrossGroups = bSmooth;
    InvalidateEdit();
}

void SurfaceRemesher::SetFindSharpEdges(bool bFind)
{
    m_bFindSharpEdges = bFind;
    InvalidateEdit();
}

void SurfaceRemesher::SetSharpThreshold(float fDegrees)
{
    // In degrees; it has an effect only while sharp edge finding is on.
    m_fSharpThreshold = fDegrees;
    InvalidateEdit();
}

// The mean is taken from the averages in m_vRegionInfo, so the regions must be initialized before
// this call for the target length to fit them. The fields are written directly, which gives one
// invalidation at the end; the computed band keeps its value although the width returns to 0.
void SurfaceRemesher::ResetParameters()
{
    // Without regions there is no mean: the target length keeps its floor.
    m_fMeanEdgeLength = MeanEdgeLength(m_vRegionInfo);
    m_nGoalType = GoalRelativeDensity;
    m_fDensity = 0.5f;
    m_fSmooth = 0.25f;
    m_fNormalThreshold = 0.5f;
    m_nIterations = 10;
    m_fTransitionBandWidth = 0.0f;
    m_nBoundaryMode = 1;
    m_bPreserveGroups = false;
    m_bSmoothAcrossGroups = true;
    m_bFindSharpEdges = false;
    m_fSharpThreshold = 45.0f;
    m_fEdgeLength = std::min(std::max(m_fMeanEdgeLength, 1e-4f), 1000.0f);
    InvalidateEdit();
}

void SurfaceRemesher::EdgeLengthRange(int nGoal, float fDensity, float fEdgeLength, float fAvgEdgeLength,
                                      float& fMin, float& fMax)
{
    if (nGoal == GoalRelativeDensity || nGoal == GoalAdaptiveDensity || nGoal == GoalLinearSubdivision) {
        const float d = fDensity;
        // The factor falls steadily over [0, 1]: density 0 gives 4, 0.5 gives 1.5 and 1 gives 0.5
        // times the average. With density 0.5 and an average of 2 the range is [1.5, 3].
        fMax = (3.0f * d * d - 6.5f * d + 4.0f) * fAvgEdgeLength;
        fMin = 0.5f * fMax;
    } else {
        // The bounds lie around the target at 4/5 and 4/3. Halving an edge just above the upper
        // bound gives about 0.67 of the target, and a length of 1 gives the range [0.8, 1.33].
        fMin = 0.8f * fEdgeLength;
        fMax = 1.3333334f * fEdgeLength;
    }
}

// Weight of a vertex at distance s from the border in a band of width w: 0 on the border, rising
// smoothly to 1 at w and beyond. Half way in, t is 0.5, u is 0.75 and the weight is 0.4375.
float SurfaceRemesher::BandWeight(float s, float w)
{
    // Written as negated comparisons so that NaN in either argument also gives 1, and so that a
    // width of 0 never reaches the division.
    if (!(s < w) || !(w > 0.0f)) {
        return 1.0f;
    }
    const float t = s / w;
    const float u = 1.0f - t * t;
    return 1.0f - u * u;
}

void SurfaceRemesher::ResizeROIData(unsigned nCount)
{
    // Clearing first discards the old entries; resize alone would keep the triangles and distances
    // of earlier regions under the same indices.
    m_vRegionInfo.clear();
    m_vRegionInfo.resize(nCount);
}

// Measures distances along the region mesh from its boundary vertices, each seeded with 0, up to
// fLimit. The result is indexed by region mesh vertex id, and fBandLimit records how far it can be
// relied on.
void SurfaceRemesher::ComputeBandDistances(unsigned nROI, float fLimit)
{
    RemeshRegion& region = m_vRegionInfo[nROI];
    const VFTriangleMesh& roiMesh = m_vROIs[nROI].ROIMesh;
    MeshOneRingSource neighbours(&roiMesh, false);
    MeshPositionSource positions(&roiMesh);
    GraphDistanceSolver solver;
    solver.m_pNeighbours = &neighbours;
    solver.m_pPositions = &positions;
    for (auto it = roiMesh.VerticesBegin(); it != roiMesh.VerticesEnd(); ++it) {
        if (roiMesh.IsBoundaryVertex(*it)) {
            solver.AddSeed(*it, 0.0f);
        }
    }
    solver.SetMaxDistance(fLimit);
    solver.Compute();
    region.vBandDistances = solver.m_vNodes;
    region.fBandLimit = fLimit;
}

bool SurfaceRemesher::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    RemeshRegion& region = m_vRegionInfo[nROI];
    region.vTriangles = ROITrianglesOf(m_vComponents[nROI], m_vROIs[nROI]);
    region.fAvgEdgeLength = RegionAverageEdgeLength(nROI);

    // New regions come without distances: a positive width always computes
    // them, not only when it outgrows the band computed before.
    if (m_fTransitionBandWidth > 0.0f) {
        // The band grows to twice the width, which leaves room to widen it later without new
        // regions. With a band of 0.8, a width of 0.5 exceeds 0.4 and the band becomes 1;
        // SetTransitionWidth then accepts widths up to 0.9 without invalidating the regions.
        if (m_fTransitionBandWidth > 0.5f * m_fComputedTransitionBand) {
            m_fComputedTransitionBand = 2.0f * m_fTransitionBandWidth;
        }
        ComputeBandDistances(nROI, m_fComputedTransitionBand);
    }
    return true;
}

// Replaces the band weights left in the alpha by real alpha values; the colour channels stay as
// they are. bPainted tells whether some vertex had an alpha other than 1 before the weights were
// written. If none had, setting 1 everywhere is enough and the octree searches are saved.
void SurfaceRemesher::RestoreAlpha(VFTriangleMesh& editMesh, bool bPainted)
{
    Wm4::Vector4f c;
    if (!bPainted) {
        for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
            editMesh.GetVertexColor(*it, c);
            c[3] = 1.0f;
            editMesh.SetVertexColor(*it, c);
        }
        return;
    }
    // Painted alpha: every vertex takes the surface's alpha where it lies.
    const VFTriangleMesh& surfaceMesh = Mesh();
    IMeshOctree& octree = m_pSurface->GetOctree();
    for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
        editMesh.GetVertexColor(*it, c);
        Wm4::Vector3f q;
        unsigned tID = IMesh::InvalidID;
        // The id is checked before its triangle is read; a vertex for which no valid surface
        // triangle is found becomes opaque.
        if (octree.FindNearestPoint(editMesh.GetVertexRef(*it), q, tID) && surfaceMesh.IsTriangle(tID)) {
            // The surface's interpolated colour comes opaque: the alpha is
            // interpolated here.
            const unsigned* t = surfaceMesh.GetTriangle(tID);
            Wm4::Vector3f p[3];
            surfaceMesh.GetTriVertices(tID, p);
            float b[3] = {1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
            BarycentricCoords(p[0], p[1], p[2], q, b[0], b[1], b[2]);
            float fAlpha = 0.0f;
            for (int j = 0; j < 3; ++j) {
                Wm4::Vector4f cj;
                surfaceMesh.GetVertexColor(t[j], cj);
                fAlpha += b[j] * cj[3];
            }
            c[3] = fAlpha;
        } else {
            c[3] = 1.0f;
        }
        editMesh.SetVertexColor(*it, c);
    }
}

// Remeshes the region's edit mesh in place. The refinement is set up first, with constraints,
// signals and length range, then come the main rounds, the fairing rounds and the closing fixes. A
// cancel is reported through SetCancelled, not through the return value, which is true in that
// case too.
bool SurfaceRemesher::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    RemeshRegion& region = m_vRegionInfo[nROI];
    VFTriangleMesh& editMesh = eroi.EditMesh;

    MeshRefinement refine;
    refine.SetJobManager(m_pJobManager);
    refine.Initialize(&editMesh, nullptr);
    std::vector<unsigned> vAll;
    MeshIndexUtil::GetAllTriangles(editMesh, vAll);
    refine.SetROI(vAll, false);

    // The surface's non-manifold edges inside the region stay.
    auto pConstraint = std::make_shared<RefinementConstraint>(std::vector<RefinementConstraint::EdgePair>(), false);
    IDMap borderMap(IDMap::Sparse);
    std::vector<std::pair<unsigned, unsigned>> vBorderPairs;
    ConstrainNonManifoldEdges(nROI, editMesh, *pConstraint, borderMap, vBorderPairs);
    refine.AddConstraint(pConstraint);

    MeshRefinementWatcher* pWatch = WatchRegionEdits(nROI, editMesh, vBorderPairs, borderMap);
    refine.SetEmitEditSignals(true);
    // The connections are declared after refine and so are destroyed before it. The watcher must
    // hear of each change of vertices, since it records how the region was edited.
    ScopedSignalConnection collapses(refine.EdgeCollapseSignal.Connect(
        [pWatch](unsigned vKept, unsigned vRemoved) { pWatch->OnEdgeCollapse(vKept, vRemoved); }));
    ScopedSignalConnection splits(refine.EdgeSplitSignal.Connect(
        [pWatch](unsigned a, unsigned b, unsigned vNew) { pWatch->OnEdgeSplit(a, b, vNew); }));
    ScopedSignalConnection tips(refine.TipCollapseSignal.Connect(
        [pWatch](unsigned vRemoved, unsigned tID) { pWatch->OnTipCollapse(vRemoved, tID); }));

    // Kept in a variable because SplitEdgesTheSurfaceHasBeside must update the same layer after
    // the remesh.
    UVLayerMesh* pUVLayer = BindRegionUVLayer(nROI, editMesh);
    if (pUVLayer != nullptr) {
        refine.AddUVLayer(pUVLayer);
    }

    if (m_bPreserveGroups) {
        refine.ConstrainBoundaryEdges(true);
    }
    refine.SetPreserveGroupBoundaries(m_bPreserveGroups);
    refine.SetPreventNormalFlips(true);
    refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);

    float fMin = 0.0f, fMax = 0.0f;
    EdgeLengthRange(m_nGoalType, m_fDensity, m_fEdgeLength, region.fAvgEdgeLength, fMin, fMax);
    refine.SetEdgeLengthRange(fMin, fMax);
    // Subdivision only splits: a lower bound of 0 leaves no edge too short, and tip collapses,
    // flips and smoothing are off. This has to follow the general SetEdgeLengthRange call, whose
    // lower bound it replaces.
    if (IsLinearSubdivision(m_nGoalType, m_fSmooth)) {
        refine.SetSmoothingAlpha(0.0f);
        refine.SetSplitInterpolation(0);
        refine.SetEdgeLengthRange(0.0f, fMax);
        refine.SetEnableTipCollapse(false);
        refine.SetEnableFlips(false);
    } else {
        refine.SetSmoothingAlpha(m_fSmooth);
        // Vertices slide along the surface, collapses leave no edge the next
        // round would split again, and flips and smoothing work towards
        // large angles.
        refine.SetTangentialSmoothing(true);
        refine.SetCollapseWithinMaxLength(true);
        refine.SetAngleImprovement(true);
    }
    refine.SetBoundaryMode(m_nBoundaryMode);

    // The band weights ride in the vertex alpha during the edit.
    const bool bBand = m_fTransitionBandWidth > 0.0f;
    bool bPaintedAlpha = false;
    if (bBand) {
        // Distances may be absent, for instance when the region was set up while the width was 0,
        // or may end short of the present width. Either way they are computed again here.
        if (region.vBandDistances.size() < editMesh.GetMaxVertexID() ||
            region.fBandLimit < m_fTransitionBandWidth) {
            ComputeBandDistances(nROI, 2.0f * m_fTransitionBandWidth);
        }
        Wm4::Vector4f c;
        // This must precede the first refinement step: the distances are looked up by vertex id,
        // and splits and collapses change which vertices exist. The alpha is inspected before it
        // is overwritten, as RestoreAlpha depends on the answer.
        for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
            editMesh.GetVertexColor(*it, c);
            bPaintedAlpha = bPaintedAlpha || c[3] != 1.0f;
            const float s = *it < region.vBandDistances.size() ? region.vBandDistances[*it].fDistance : FLT_MAX;
            c[3] = BandWeight(s, m_fTransitionBandWidth);
            editMesh.SetVertexColor(*it, c);
        }
        refine.SetSmoothingDampingFromVertexAlpha(true);
    }
    // Replaces the plain length test chosen above by one that looks at normals. The threshold
    // counts in steps of ten degrees: 0.5 gives an upper angle of 5 degrees, passed in radians.
    if (m_nGoalType == GoalAdaptiveDensity) {
        refine.SetCollapseTest(MeshRefinement::CollapseTestKeepNormals);
        refine.SetCollapseAngles(-static_cast<float>(M_PI), 10.0f * m_fNormalThreshold * static_cast<float>(M_PI) / 180.0f);
    }
    if (m_bFindSharpEdges) {
        // The constraint takes the cosine of the angle: 45 degrees gives about 0.707. Creases are
        // collected from the edit mesh before refinement starts to alter it.
        const float fCos = std::cos(m_fSharpThreshold * static_cast<float>(M_PI) / 180.0f);
        refine.AddConstraint(MeshRefinement::BuildCreaseConstraint(editMesh, fCos));
    }

    IMeshOctree& octree = m_pSurface->GetOctree();
    // A stale octree is rebuilt here, before any job reads it.
    octree.GetBounds();

    bool bCancelled = false;
    // Latches the cancel request, so SetCancelled is called once and both loops and the closing
    // steps see the same answer.
    auto Check = [&]() {
        if (!bCancelled && IsCancelRequested()) {
            bCancelled = true;
            SetCancelled();
        }
        return bCancelled;
    };
    // Per vertex the surface triangle it was last moved onto: each
    // projection's search starts from it.
    std::vector<unsigned> vLastTriangles;
    const auto start = std::chrono::steady_clock::now();
    const int nRounds = std::max(m_nIterations, 0);
    char sText[64];
    // Each round refines, pulls the vertices back onto the surface and then renews the normals,
    // with a cancel check after each step. Progress counts these steps: with 10 rounds, the third
    // one reports 6, 7 and 8 of 30.
    for (int r = 0; r < nRounds && !bCancelled; ++r) {
        std::snprintf(sText, sizeof(sText), "remeshing %d/%d", r + 1, nRounds);
        refine.RefineStep(m_pProgress);
        if (Check()) {
            break;
        }
        SetRegionProgress(nROI, 3 * r, 3 * nRounds, sText);
        ParallelUtils::ProjectVertices(&editMesh, &octree, m_pJobManager, vLastTriangles);
        if (Check()) {
            break;
        }
        SetRegionProgress(nROI, 3 * r + 1, 3 * nRounds, sText);
        ParallelUtils::EstimateNormals(&editMesh, m_pJobManager);
        if (Check()) {
            break;
        }
        SetRegionProgress(nROI, 3 * r + 2, 3 * nRounds, sText);
    }
    DebugPrintf("[SurfaceRemesher::ApplyEdit] remesh (%3d rounds) took %f\n", nRounds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

    // With this range no edge is too short or too long, so the fairing rounds smooth and flip
    // without changing the density. Normals wait until after the last round.
    refine.SetEdgeLengthRange(0.0f, FLT_MAX);
    for (int j = 0; j < FairingRounds && !bCancelled; ++j) {
        std::snprintf(sText, sizeof(sText), "Fairing %d/%d", j + 1, FairingRounds);
        SetRegionProgress(nROI, j, FairingRounds, sText);
        refine.RefineStep(m_pProgress);
        if (Check()) {
            break;
        }
        ParallelUtils::ProjectVertices(&editMesh, &octree, m_pJobManager, vLastTriangles);
        Check();
    }
    // A cancelled edit is thrown away: its normals are not worth a pass.
    if (!bCancelled) {
        // Comes after the last remeshing step, which could otherwise bring such edges back, and
        // before the normals and RestoreAlpha, so that the vertices it adds receive both.
        SplitEdgesTheSurfaceHasBeside(nROI, editMesh, pUVLayer, *pWatch);
        ParallelUtils::EstimateNormals(&editMesh, m_pJobManager);
    }

    if (bBand) {
        RestoreAlpha(editMesh, bPaintedAlpha);
    }
    return true;
}

// Looks for inner edges of the patch that join two border vertices which the surface also joins by
// an edge with a triangle outside the region. Once welded, the two would be one edge with at least
// three triangles: two from the patch and one from outside. A new vertex on the patch's edge keeps
// them apart.
void SurfaceRemesher::SplitEdgesTheSurfaceHasBeside(unsigned nROI, VFTriangleMesh& editMesh, UVLayerMesh* pUVLayer,
                                                    MeshRefinementWatcher& watch)
{
    const ROI& roi = m_vROIs[nROI];
    const VFTriangleMesh& surface = Mesh();
    // The region's border vertices, which the commit welds onto the surface.
    std::map<unsigned, unsigned> mapBorder;
    for (const ROILoop& loop : roi.vLoops) {
        for (unsigned v : loop.vLoop) {
            // The map leads from edit mesh id to surface id. Border vertices that have no region
            // id or are gone from the edit mesh are left out.
            const unsigned e = roi.ROIVertexMap.GetNew(v);
            if (e != IMesh::InvalidID && editMesh.IsVertex(e)) {
                mapBorder[e] = v;
            }
        }
    }
    std::vector<unsigned> vTris;
    // Conflicts are collected before anything is split, because splitting changes the edges being
    // iterated. The search ends with the first pass that finds none, or after four passes.
    for (int nRound = 0; nRound < 4; ++nRound) {
        std::vector<unsigned> vConflicts;
        for (auto it = editMesh.EdgesBegin(); it != editMesh.EdgesEnd(); ++it) {
            unsigned nEnds[2];
            editMesh.GetEdgeV(*it, nEnds);
            const auto itA = mapBorder.find(nEnds[0]), itB = mapBorder.find(nEnds[1]);
            // Boundary edges of the patch are skipped, as they are the ones meant to meet the
            // surface's edges.
            if (itA == mapBorder.end() || itB == mapBorder.end() || editMesh.IsBoundaryEdge(*it)) {
                continue;
            }
            const unsigned eSurface = surface.FindEdge(itA->second, itB->second);
            if (eSurface == IMesh::InvalidID) {
                continue;
            }
            vTris.clear();
            surface.GetEdgeTriangles(eSurface, vTris);
            // An edge whose triangles all belong to the region disappears with it when the patch
            // is put in, so only a triangle outside makes a conflict.
            if (std::any_of(vTris.begin(), vTris.end(), [&roi](unsigned tID) {
                    return tID != IMesh::InvalidID && roi.sTriangles.count(tID) == 0;
                })) {
                vConflicts.push_back(*it);
            }
        }
        if (vConflicts.empty()) {
            return;
        }
        // Each such edge is split by a refinement over its two triangles that
        // keeps their outer sides, so the UV layer and the region's watcher
        // follow as they follow the remesh's own splits.
        for (unsigned eID : vConflicts) {
            // An earlier split in this pass may have removed the edge.
            if (!editMesh.IsEdge(eID)) {
                continue;
            }
            vTris.clear();
            editMesh.GetEdgeTriangles(eID, vTris);
            vTris.erase(std::remove(vTris.begin(), vTris.end(), IMesh::InvalidID), vTris.end());
            unsigned nEnds[2];
            editMesh.GetEdgeV(eID, nEnds);
            const float fLength = (editMesh.GetVertexRef(nEnds[0]) - editMesh.GetVertexRef(nEnds[1])).Length();
            MeshRefinement split;
            split.Initialize(&editMesh, nullptr);
            split.SetROI(vTris, false);
            if (pUVLayer != nullptr) {
                split.AddUVLayer(pUVLayer);
            }
            split.SetEmitEditSignals(true);
            ScopedSignalConnection splits(split.EdgeSplitSignal.Connect(
                [&watch](unsigned a, unsigned b, unsigned vNew) { watch.OnEdgeSplit(a, b, vNew); }));
            split.SetPreserveROIBoundary(true);
            split.SetEnableFlips(false);
            split.SetEnableTipCollapse(false);
            split.SetSmoothingAlpha(0.0f);
            // The bound is below the edge's own length, so the edge is split, yet above half of
            // it, so the halves are left alone. For a length of 2 the bound is 1.5 and a half
            // measures 1. The lower bound of 0 rules out collapses.
            split.SetEdgeLengthRange(0.0f, 0.75f * fLength);
            split.RefineStep(nullptr);
        }
    }
}

// Appends all triangles of the edit mesh and keeps what the list already holds. Remeshing replaces
// triangles, so the ids stored when the region was set up no longer describe the patch.
void SurfaceRemesher::GetOutputTriangles(EditROI& eroi, unsigned /*nROI*/, std::vector<unsigned>& vTriangles)
{
    std::vector<unsigned> vAll;
    MeshIndexUtil::GetAllTriangles(eroi.EditMesh, vAll);
    vTriangles.insert(vTriangles.end(), vAll.begin(), vAll.end());
}

bool SurfaceRemesher::UpdateUVMaterial(unsigned /*nROI*/, SurfaceChange* /*pChange*/)
{
    // Remeshed regions carry their UVs: nothing is baked or re-targeted.
    return true;
}

}  // namespace xgm
