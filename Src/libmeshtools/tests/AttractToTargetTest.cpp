// The attract-to-target operator against a sphere: its parameters, the pure
// vertex change without remeshing, the offset, the remesher's edge length,
// the border rules, UV islands, a missing target, and several regions edited
// one after another, each as if alone.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <memory>
#include <vector>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/AttractToTarget.h"
#include "mesh/changes/MeshChange.h"
#include "mesh_processing/MeshAttractor.h"
#include "platform/DebugOutput.h"

namespace {

using namespace mrtest;
using V3 = Wm4::Vector3f;

// The cap is a grid of 24 by 24 cells of 0.1, so 2.4 wide, laid on a sphere of radius 10. The bump
// positions, the cell blocks and CapSphere depend on these three values together; changing one
// alone moves the bumps out of their selections or the grid off its target.
constexpr unsigned kN = 24;
constexpr float kCell = 0.1f;
constexpr float kRadius = 10.0f;

// The bumps of the cap grid and the cells around each (selections).
const std::vector<CapBump> kBumps = {{-0.6f, 0.0f}, {0.6f, 0.0f}, {0.0f, 0.8f}};
// Block bounds are inclusive cell indices. With the grid centred on the origin, columns 3 to 8
// span x from -0.9 to -0.3, which centres the first block on the bump at -0.6. At least two rows
// or columns of unselected cells lie between the blocks, so they share no vertex and each becomes
// a region of its own.
const std::vector<std::set<unsigned>> kBumpCells = {Block(kN, 3, 8, 9, 14), Block(kN, 15, 20, 9, 14),
                                                    Block(kN, 9, 14, 17, 22)};

// The centre lies kRadius below the origin whatever fRadius is, so another radius gives a
// concentric sphere rather than one that still touches the origin.
std::shared_ptr<SphereTarget> CapSphere(float fRadius = kRadius)
{
    return std::make_shared<SphereTarget>(V3(0.0f, 0.0f, -kRadius), fRadius);
}

// Takes the first nBumps entries of kBumps; nBumps must not exceed 3, or the iterator runs past
// the end. The order matches kBumpCells, so BumpSelection with the same count selects just the
// bumps that were built.
void BumpyCap(xgm::GSurface& surface, size_t nBumps = 3)
{
    AddCapGrid(*surface.GetMesh(), kN, kCell, kRadius,
               std::vector<CapBump>(kBumps.begin(), kBumps.begin() + static_cast<long>(nBumps)));
}

// nCount is also at most 3, as it indexes kBumpCells directly.
std::set<unsigned> BumpSelection(size_t nCount)
{
    std::set<unsigned> sel;
    for (size_t i = 0; i < nCount; ++i) {
        sel = Union(sel, kBumpCells[i]);
    }
    return sel;
}

// The operator over the surface and selection with the tool's defaults, the
// target and the refinement mode.
std::unique_ptr<xgm::AttractToTarget> MakeAttract(xgm::GSurface& surface, const std::set<unsigned>& sel,
                                                  std::shared_ptr<xgm::ISpatialTargetQuery> pTarget, int nMode)
{
    // The order of the calls matters: InitializeParameters resets the refinement mode to 1, so
    // nMode has to be set after it, and a test's own setters come after this function returns. The
    // operator is given the surface by address, so the caller keeps the surface alive for as long
    // as it uses the operator.
    auto pOp = std::make_unique<xgm::AttractToTarget>();
    pOp->Initialize(&surface);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a pointer.
    EXPECT_TRUE(pOp->SetEditTriangles(sel));
    pOp->InitializeParameters();
    pOp->SetTarget(std::move(pTarget));
    pOp->SetRefinementMode(nMode);
    return pOp;
}

// Each row is the triangle's id followed by its corners in stored order, so comparing two lists
// also notices renumbered triangles and rotated or flipped corners.
std::vector<std::vector<unsigned>> TriangleList(const xgm::VFTriangleMesh& mesh)
{
    std::vector<std::vector<unsigned>> out;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        out.push_back({*it, t[0], t[1], t[2]});
    }
    return out;
}

// Keyed by vertex id, so two results compare equal only if the same ids exist at exactly the same
// positions; there is no tolerance.
std::map<unsigned, V3> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::map<unsigned, V3> out;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        out[*it] = mesh.GetVertexRef(*it);
    }
    return out;
}

// Mean length of the edges of the listed triangles (interior edges twice).
float MeanEdgeLength(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sTriangles)
{
    double fSum = 0.0;
    size_t n = 0;
    for (unsigned tID : sTriangles) {
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            fSum += (mesh.GetVertexRef(t[j]) - mesh.GetVertexRef(t[(j + 1) % 3])).Length();
            ++n;
        }
    }
    return n > 0 ? static_cast<float>(fSum / static_cast<double>(n)) : 0.0f;
}

TEST(AttractToTargetTest, ConstructionAndInitializeParametersGiveTheDefaults)
{
    xgm::AttractToTarget op;
    // These are the constructor's values, read before any surface or selection is set.
    EXPECT_FALSE(op.GetTarget());
    EXPECT_EQ(op.GetDensity(), 0.5f);
    EXPECT_EQ(op.GetSmooth(), 0.2f);
    EXPECT_EQ(op.GetNormalThreshold(), 0.5f);
    EXPECT_EQ(op.GetRefinementMode(), 1);
    EXPECT_TRUE(op.GetPreserveBoundary());
    EXPECT_FALSE(op.GetPreserveGroups());
    EXPECT_FALSE(op.GetFindSharpEdges());
    EXPECT_EQ(op.GetChangeType(), xgm::MultiComponentMeshEdit::ReplaceRegions);

    xgm::GSurface surface;
    BumpyCap(surface);
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(BumpSelection(2)));
    const auto pTarget = CapSphere();
    op.SetTarget(pTarget);
    // Every parameter is moved off its default here, so that the checks after InitializeParameters
    // would notice one that is not reset.
    op.SetDensity(0.9f);
    op.SetSmooth(0.7f);
    op.SetOffset(0.3f);
    op.SetNormalThreshold(0.1f);
    op.SetRefinementMode(0);
    op.SetPreserveBoundary(false);
    op.SetPreserveGroups(true);
    op.SetFindSharpEdges(true);
    // The change type follows the refinement mode: mode 0 only moves vertices, while mode 1 above
    // reports replaced regions.
    EXPECT_EQ(op.GetChangeType(), xgm::MultiComponentMeshEdit::MoveVertices);
    op.InitializeParameters();
    // The target is no parameter in this sense: it survives the reset, which is why it may be set
    // before or after InitializeParameters.
    EXPECT_EQ(op.GetTarget(), pTarget);
    EXPECT_EQ(op.GetDensity(), 0.5f);
    EXPECT_EQ(op.GetSmooth(), 0.2f);
    EXPECT_EQ(op.GetOffset(), 0.0f);
    EXPECT_EQ(op.GetNormalThreshold(), 0.5f);
    EXPECT_EQ(op.GetRefinementMode(), 1);
    EXPECT_TRUE(op.GetPreserveBoundary());
    EXPECT_FALSE(op.GetPreserveGroups());
    EXPECT_FALSE(op.GetFindSharpEdges());
    // The regions' own means, averaged.
    const auto& regions = op.GetAttractROIs();
    ASSERT_EQ(regions.size(), 2u);
    // fMin and fMax are only there to receive output; the second call overwrites the first one's
    // values and neither is checked.
    float fMin, fMax, fMean0, fMean1;
    op.GetROIs()[0].ROIMesh.GetEdgeLengthStats(fMin, fMax, fMean0);
    op.GetROIs()[1].ROIMesh.GetEdgeLengthStats(fMin, fMax, fMean1);
    EXPECT_EQ(regions[0].fMeanEdgeLength, fMean0);
    // The overall value is the plain average of the region means, not weighted by the number of
    // edges in each region.
    EXPECT_FLOAT_EQ(op.GetMeanEdgeLength(), 0.5f * (fMean0 + fMean1));
    // Both selected blocks have 6 by 6 cells, so this count holds whichever of them became region
    // 0.
    EXPECT_EQ(regions[0].vTriangles.size(), kBumpCells[0].size());
    EXPECT_TRUE(regions[0].pAttractor);
    // Each region needs its own attractor, since the regions are edited independently of each
    // other.
    EXPECT_NE(regions[0].pAttractor, regions[1].pAttractor);
}

TEST(AttractToTargetTest, DensityIsClampedAndSetsTheTargetEdgeLength)
{
    xgm::AttractToTarget op;
    // Pairs of the value set and the value expected back: 1.7 is cut to 1 and -0.3 is raised to 0,
    // while values inside the range come back unchanged.
    const std::pair<float, float> kRows[] = {{0.5f, 0.5f}, {1.7f, 1.0f}, {-0.3f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& row : kRows) {
        op.SetDensity(row.first);
        EXPECT_EQ(op.GetDensity(), row.second) << row.first;
    }
    // The three results fit mean * (1.5 - density): half density keeps the region's own mean of
    // 0.2, full density halves it to 0.1, and zero density stretches it to 0.3.
    EXPECT_EQ(xgm::AttractToTarget::TargetEdgeLength(0.5f, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ(xgm::AttractToTarget::TargetEdgeLength(1.0f, 0.2f), 0.1f);
    EXPECT_FLOAT_EQ(xgm::AttractToTarget::TargetEdgeLength(0.0f, 0.2f), 0.3f);
}

TEST(AttractToTargetTest, WithoutRefinementOnlyVerticesMoveAndTheyEndOnTheSphere)
{
    // The second offset is 20 times the distance tolerance used below, so vertices that ignored it
    // and settled on the plain sphere would fail.
    for (float fOffset : {0.0f, 0.02f}) {
        SCOPED_TRACE(fOffset);
        xgm::GSurface surface;
        BumpyCap(surface, 2);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        // The snapshots must be taken before ComputeSurfaceChange, which edits the surface in
        // place as well as filling the change.
        const auto before = Positions(mesh);
        const auto triangles = TriangleList(mesh);
        const std::vector<unsigned char> bytes = StoredBytes(surface);
        auto pOp = MakeAttract(surface, BumpSelection(2), CapSphere(), 0);
        pOp->SetOffset(fOffset);
        xgm::SurfaceChange change;
        ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
        // One entry per region, and each must hold a vertex change, the form that leaves the
        // triangles alone.
        ASSERT_EQ(change.GetChanges().size(), 2u);
        for (const auto& entry : change.GetChanges()) {
            EXPECT_TRUE(entry.m_pVertexChange);
        }
        EXPECT_EQ(TriangleList(mesh), triangles);

        // The offset pushes the result outwards along the normal, so vertices settle on a
        // concentric sphere, of radius 10.02 for an offset of 0.02.
        const SphereTarget settled(V3(0.0f, 0.0f, -kRadius), kRadius + fOffset);
        // A block of 6 by 6 cells has 49 vertices, 24 of them on its kept border. The two blocks
        // therefore offer 50 inner vertices, and the floor of 40 below leaves room for some that
        // already lie in place.
        int nMoved = 0;
        for (const auto& entry : Positions(mesh)) {
            // Vertices outside the selection and on the kept borders stay where they were. With an
            // offset they are not on the settled sphere, so they have to be left out of the
            // distance check.
            if (entry.second == before.at(entry.first)) {
                continue;
            }
            ++nMoved;
            EXPECT_LT(settled.Distance(entry.second), 1e-3f) << entry.first;
        }
        // The vertices on the two bumps (the rest lie on the sphere already).
        EXPECT_GE(nMoved, 40);
        // Applied this way the change is undone, and the stored bytes must match exactly, not just
        // the positions.
        change.Apply(surface, false, true);
        EXPECT_EQ(StoredBytes(surface), bytes);
    }
}

TEST(AttractToTargetTest, TheRemesherAimsAtTheRegionsOwnEdgeLengthAtHalfDensity)
{
    // The float keys are looked up with the same literals that filled the map, so exact matching
    // works here.
    std::map<float, size_t> counts;
    for (float fDensity : {0.5f, 1.0f}) {
        SCOPED_TRACE(fDensity);
        xgm::GSurface surface;
        BumpyCap(surface, 1);
        auto pOp = MakeAttract(surface, BumpSelection(1), CapSphere(), 1);
        pOp->SetDensity(fDensity);
        // Read after MakeAttract has called InitializeParameters and before the edit, so the mean
        // is that of the original region and not of the remeshed one.
        const float L = xgm::AttractToTarget::TargetEdgeLength(fDensity, pOp->GetAttractROIs()[0].fMeanEdgeLength);
        xgm::SurfaceChange change;
        ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
        const std::set<unsigned>& sOut = pOp->GetOutputTriangles();
        counts[fDensity] = sOut.size();
        const float fMean = MeanEdgeLength(*surface.GetMesh(), sOut);
        // The remesher only approaches its aim, hence the wide band: for L = 0.1 the mean may lie
        // between 0.06 and 0.14.
        EXPECT_GT(fMean, 0.6f * L);
        EXPECT_LT(fMean, 1.4f * L);
        EXPECT_TRUE(MeshIsSound(*surface.GetMesh()));
    }
    // Full density halves the edge length, which over the same area calls for about four times the
    // triangles; asking for more than twice leaves slack for the remesher.
    EXPECT_GT(counts[1.0f], 2 * counts[0.5f]);
}

TEST(AttractToTargetTest, AClosedSurfaceKeepsTheBorderEvenWhenItIsNotPreserved)
{
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const auto before = Positions(mesh);
    auto pOp = MakeAttract(surface, SelectWhere(mesh, [](const V3& c) { return c.Z() > 1.2f; }),
                           std::make_shared<SphereTarget>(V3(0, 0, 0), 2.1f), 0);
    pOp->SetPreserveBoundary(false);
    // The region's border is shared with the unselected part of the sphere, so moving it freely
    // would disturb or tear the rest. The operator therefore keeps it whatever the setting says.
    EXPECT_TRUE(pOp->KeepsBorder(0));
    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    int nMoved = 0;
    // The loops are listed in ids of the original mesh. They can still be looked up after the edit
    // because mode 0 keeps all ids.
    for (const auto& loop : pOp->GetROIs()[0].vLoops) {
        for (unsigned vID : loop.vLoop) {
            EXPECT_EQ(mesh.GetVertexRef(vID), before.at(vID)) << vID;
        }
    }
    for (const auto& entry : Positions(mesh)) {
        nMoved += entry.second == before.at(entry.first) ? 0 : 1;
    }
    // Without this check an edit that did nothing would pass the border test.
    EXPECT_GT(nMoved, 0);
}

TEST(AttractToTargetTest, AWholeOpenSheetHasAFreeBorderOnlyWhenItIsNotPreserved)
{
    for (bool bPreserve : {true, false}) {
        SCOPED_TRACE(bPreserve);
        xgm::GSurface surface;
        // The sheet floats 0.05 above the sphere.
        AddCapGrid(*surface.GetMesh(), 12, 0.1f, kRadius, {}, 0.05f);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const auto before = Positions(mesh);
        auto pOp = MakeAttract(surface, Block(12, 0, 11, 0, 11), CapSphere(), 0);
        pOp->SetPreserveBoundary(bPreserve);
        // Here the whole sheet is selected, so its border is the open boundary with no neighbours
        // to stay joined to, and the setting alone decides.
        EXPECT_EQ(pOp->KeepsBorder(0), bPreserve);
        xgm::SurfaceChange change;
        ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
        const SphereTarget sphere(V3(0.0f, 0.0f, -kRadius), kRadius);
        // The sheet starts 0.05 off the sphere, 25 times the tolerance, so a free border that
        // stayed behind cannot pass for one that was attracted.
        for (unsigned vID : pOp->GetROIs()[0].vLoops[0].vLoop) {
            if (bPreserve) {
                EXPECT_EQ(mesh.GetVertexRef(vID), before.at(vID)) << vID;
            } else {
                EXPECT_LT(sphere.Distance(mesh.GetVertexRef(vID)), 2e-3f) << vID;
            }
        }
    }
}

TEST(AttractToTargetTest, ARingReachingTheOpenBoundaryKeepsItsInnerBorderWelded)
{
    xgm::GSurface surface;
    AddCapGrid(*surface.GetMesh(), 12, 0.1f, kRadius, {}, 0.05f);
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const auto before = Positions(mesh);
    const MeshCounts counts = CountEdges(mesh);
    // Everything but the middle: one loop on the open boundary, one inside.
    std::set<unsigned> sel = Block(12, 0, 11, 0, 11);
    // Cutting out cells 4 to 7 in both directions leaves a ring around a hole of 4 by 4 cells that
    // remains in the mesh but outside the selection.
    for (unsigned t : Block(12, 4, 7, 4, 7)) {
        sel.erase(t);
    }
    auto pOp = MakeAttract(surface, sel, CapSphere(), 1);
    pOp->SetPreserveBoundary(false);
    ASSERT_EQ(pOp->GetROIs()[0].vLoops.size(), 2u);
    // One loop that meets unselected triangles is enough to keep the border, even though the other
    // loop lies on the open boundary.
    EXPECT_TRUE(pOp->KeepsBorder(0));
    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(mesh));
    // A seam that was not welded would show up as additional boundary edges along the hole, so the
    // count must stay what it was.
    EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, counts.nBoundaryEdges);
    // The inner loop's vertices are welded back in place (the open loop's
    // come back as new vertices).
    int nInner = 0;
    for (const auto& loop : pOp->GetROIs()[0].vLoops) {
        // Loops on the open boundary have no interior edge and are skipped, since their old vertex
        // ids need not exist after remeshing.
        if (!loop.bHasInteriorEdge) {
            continue;
        }
        for (unsigned vID : loop.vLoop) {
            // Remeshing replaces triangles and vertices, so the id is checked before its position
            // is read.
            ASSERT_TRUE(mesh.IsVertex(vID));
            EXPECT_EQ(mesh.GetVertexRef(vID), before.at(vID)) << vID;
            ++nInner;
        }
    }
    // The outline of a 4 by 4 block has 4 * 4 = 16 vertices. The exact count also proves that the
    // inner loop was found and not skipped.
    EXPECT_EQ(nInner, 16);
}

TEST(AttractToTargetTest, EachRemeshedRegionGetsASmallUVIslandOfItsOwn)
{
    xgm::GSurface surface;
    BumpyCap(surface, 2);
    AddTexture(surface);
    auto pOp = MakeAttract(surface, BumpSelection(2), CapSphere(), 1);
    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, false);
    // UV vertices of each region's triangles (left and right bump) and of the rest.
    std::set<unsigned> sUV[3];
    for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
        const unsigned* t = layer.GetTriangle(*it);
        // UV triangles share their ids with the mesh triangles, so one id looks up both. Triangles
        // not produced by the edit go to set 2; the others are split by the side of x = 0 on which
        // they lie, as the two bumps sit at -0.6 and 0.6.
        const int k = pOp->GetOutputTriangles().count(*it) == 0 ? 2 : mesh.GetTriCentroid(*it).X() < 0.0f ? 0 : 1;
        sUV[k].insert(t, t + 3);
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_FALSE(sUV[k].empty());
        for (unsigned u : sUV[k]) {
            // A UV vertex found in two sets would join the islands, and moving one in UV space
            // would drag the other along.
            EXPECT_EQ(sUV[1 - k].count(u), 0u) << u;
            EXPECT_EQ(sUV[2].count(u), 0u) << u;
        }
        // The box starts inverted so that the first vertex sets both ends; the set is known to be
        // non-empty at this point. Only x and y are used, as z carries no UV coordinate.
        Wm4::Vector3f vMin(FLT_MAX, FLT_MAX, 0), vMax(-FLT_MAX, -FLT_MAX, 0);
        for (unsigned u : sUV[k]) {
            const V3& p = layer.GetVertexRef(u);
            for (int c = 0; c < 2; ++c) {
                vMin[c] = std::min(vMin[c], p[c]);
                vMax[c] = std::max(vMax[c], p[c]);
            }
        }
        EXPECT_LE(vMax[0] - vMin[0], 0.03125f + 1e-6f);
        EXPECT_LE(vMax[1] - vMin[1], 0.03125f + 1e-6f);
        // The longer side has to nearly fill the limit, so an island shrunk to a point or a sliver
        // would not pass.
        EXPECT_GT(std::max(vMax[0] - vMin[0], vMax[1] - vMin[1]), 0.03f);
    }
}

TEST(AttractToTargetTest, WithoutATargetNothingIsEditedOrCommitted)
{
    xgm::GSurface surface;
    BumpyCap(surface, 2);
    const std::vector<unsigned char> before = StoredBytes(surface);
    // Both modes run on the same surface, which is possible only because a refused edit leaves it
    // unchanged.
    for (int nMode : {0, 1}) {
        SCOPED_TRACE(nMode);
        auto pOp = MakeAttract(surface, BumpSelection(2), nullptr, nMode);
        EXPECT_FALSE(pOp->Validate(false));
        xgm::SurfaceChange change;
        EXPECT_FALSE(pOp->ComputeSurfaceChange(change));
        EXPECT_TRUE(change.GetChanges().empty());
        EXPECT_EQ(StoredBytes(surface), before);
    }
}

TEST(AttractToTargetTest, EveryEditWritesItsTimeToTheDebugOutput)
{
    xgm::GSurface surface;
    BumpyCap(surface, 2);
    auto pOp = MakeAttract(surface, BumpSelection(2), CapSphere(), 0);
    // The capture starts after the operator is set up, so the text holds only what Validate
    // writes. Validate alone runs the edits, without committing them to the surface.
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(pOp->Validate(false));
    const std::string sText = capture.Text();
    size_t nCount = 0;
    // Searching on from at + 1 finds the next occurrence; the marker cannot overlap itself, so
    // each line is counted once, one per region.
    for (size_t at = sText.find("[AttractToTarget::ApplyEdit] time was "); at != std::string::npos;
         at = sText.find("[AttractToTarget::ApplyEdit] time was ", at + 1)) {
        ++nCount;
    }
    EXPECT_EQ(nCount, 2u);
    EXPECT_NE(sText.find("[AttractToTarget::SolveAttract_V2] StepV"), std::string::npos);
}

TEST(AttractToTargetTest, FourWorkersGiveTheSameResultAsTheCallingThread)
{
    std::vector<std::map<unsigned, V3>> vPositions;
    std::vector<std::vector<std::vector<unsigned>>> vTriangles;
    for (unsigned nWorkers : {0u, 4u}) {
        xgm::GSurface surface;
        BumpyCap(surface, 2);
        // The manager is declared before the operator, which gets only a raw pointer, so it is
        // destroyed after it. With 0 workers the pointer is null and the work stays on the calling
        // thread.
        const auto pJobs = nWorkers > 0 ? fc::MakeToolJobManager(nWorkers) : nullptr;
        xgm::AttractToTarget op;
        op.SetParallelJobManager(pJobs.get());
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(BumpSelection(2)));
        op.InitializeParameters();
        op.SetTarget(CapSphere());
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        vPositions.push_back(Positions(*surface.GetMesh()));
        vTriangles.push_back(TriangleList(*surface.GetMesh()));
    }
    // The comparison is exact, ids included: neither rounding nor the numbering of new triangles
    // may depend on how the work was divided among threads.
    EXPECT_EQ(vPositions[0], vPositions[1]);
    EXPECT_EQ(vTriangles[0], vTriangles[1]);
}

TEST(AttractToTargetTest, ARemeshedRegionThatCannotBeFlattenedIsLeftAsItWas)
{
    // A whole closed sphere has no border to flatten it from.
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    // The texture matters here: it gives the surface UVs, so the remeshed region would need an
    // island of its own and has to be flattened.
    AddTexture(surface);
    const std::vector<unsigned char> before = StoredBytes(surface);
    std::set<unsigned> sAll;
    for (auto it = surface.GetMesh()->TrianglesBegin(); it != surface.GetMesh()->TrianglesEnd(); ++it) {
        sAll.insert(*it);
    }
    auto pOp = MakeAttract(surface, sAll, std::make_shared<SphereTarget>(V3(0, 0, 0), 2.1f), 1);
    xgm::SurfaceChange change;
    EXPECT_FALSE(pOp->ComputeSurfaceChange(change));
    EXPECT_TRUE(change.GetChanges().empty());
    EXPECT_EQ(StoredBytes(surface), before);
    // Without remeshing the vertices move and keep their UVs.
    pOp->SetRefinementMode(0);
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    EXPECT_NE(StoredBytes(surface), before);
}

// A whole 720-triangle latitude-longitude sphere of radius 10 (as exporters
// write one) pulled onto targets about it: one concentric and a little
// larger, one the same size beside it. It stays a closed surface of
// comparable size and triangle count lying on the target, with or without
// remeshing, and undo gives it back.
TEST(AttractToTargetTest, AWholeCoarseSphereStaysAClosedSurfaceOnATargetAboutIt)
{
    struct Row
    {
        const char* pName;
        V3 vCentre;
        float fRadius;
    };
    // The second target's centre is 5 away from the sphere's own, less than either radius, so it
    // still lies inside the sphere and the surface is pulled out around it on all sides.
    for (const Row& row : {Row{"concentric", V3(0, 0, 0), 11.0f}, Row{"beside", V3(5, 0, 0), 10.0f}}) {
        for (int nMode : {1, 0}) {
            SCOPED_TRACE(std::string(row.pName) + (nMode != 0 ? " remeshed" : " moved"));
            xgm::GSurface surface;
            // 16 bands of 24 segments give 24 triangles at each pole and 48 in each of the 14
            // bands between: 48 + 672 = 720. No texture is added, so the closed region can be
            // remeshed without being flattened.
            usermodels::AddLatLongSphere(*surface.GetMesh(), 16, 24, 10.0f);
            ASSERT_EQ(surface.GetMesh()->GetTriangleCount(), 720u);
            const std::vector<unsigned char> before = StoredBytes(surface);
            const auto pTarget = std::make_shared<SphereTarget>(row.vCentre, row.fRadius);
            auto pOp = MakeAttract(surface, SelectWhere(*surface.GetMesh(), [](const V3&) { return true; }), pTarget,
                                   nMode);
            xgm::SurfaceChange change;
            ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
            const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
            EXPECT_TRUE(MeshIsSound(mesh));
            EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, 0);
            EXPECT_EQ(CountEdges(mesh).nNonManifoldEdges, 0);
            EXPECT_GT(mesh.GetTriangleCount(), 500u);
            // Half the volume of a ball of radius 10, about 2094 of 4189. A surface that folded
            // flat would enclose almost nothing, and one turned inside out would have a negative
            // volume.
            EXPECT_GT(usermodels::SignedVolume(mesh), 0.5 * 4.0 / 3.0 * 3.14159 * 1000.0);
            double fSum = 0.0;
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                fSum += pTarget->Distance(mesh.GetVertexRef(*it));
            }
            // Within 1 % of the radius: the coarse triangles are laid onto the
            // target's tangent planes, so their corners sit a little off it.
            EXPECT_LT(fSum / mesh.GetVertexCount(), 0.1);
            change.Apply(surface, false, true);
            EXPECT_EQ(StoredBytes(surface), before);
        }
    }
}

// The same sphere with a target that it only touches or that lies beside
// it: every vertex goes to the one patch of the target nearest to it, from
// both sides, and the remesher used to collapse what was left to two
// triangles. Such a fold is refused: no region is edited, nothing is
// committed, the error names it.
TEST(AttractToTargetTest, AWholeSphereThatFoldsOntoThePatchOfATargetBesideItIsRefused)
{
    // With radii 3 and 10, a centre distance of 13 makes the spheres just touch, and 30 leaves a
    // gap of 17.
    for (float fCentre : {13.0f, 30.0f}) {
        for (int nMode : {1, 0}) {
            SCOPED_TRACE(fCentre);
            SCOPED_TRACE(nMode);
            xgm::GSurface surface;
            usermodels::AddLatLongSphere(*surface.GetMesh(), 16, 24, 3.0f);
            const std::vector<unsigned char> before = StoredBytes(surface);
            auto pOp = MakeAttract(surface, SelectWhere(*surface.GetMesh(), [](const V3&) { return true; }),
                                   std::make_shared<SphereTarget>(V3(fCentre, 0, 0), 10.0f), nMode);
            // Validate may fail outright or succeed with the region marked as not edited; both
            // count as refusal. The && keeps the region list from being indexed when Validate has
            // failed.
            EXPECT_FALSE(pOp->Validate(false) && pOp->GetEditedROIs()[0].bEdited);
            EXPECT_EQ(pOp->GetError(), "The selected surface folds onto itself when pulled onto the target");
            xgm::SurfaceChange change;
            EXPECT_FALSE(pOp->ComputeSurfaceChange(change));
            EXPECT_TRUE(change.GetChanges().empty());
            EXPECT_EQ(StoredBytes(surface), before);
        }
    }
}

TEST(AttractToTargetTest, OnlyAClosedRegionCanFoldOntoItself)
{
    xgm::VFTriangleMesh sphere, tiny, sheet;
    usermodels::AddLatLongSphere(sphere, 16, 24, 3.0f);
    usermodels::AddCoarseBox(tiny, V3(0, 0, 0), V3(1e-3f, 1e-3f, 1e-3f));
    usermodels::AddPatch(sheet, 0, 0, 0, 1, 2, false);
    // The first mesh is the region before the edit and the second the result. A sphere of radius 3
    // encloses about 113, the tiny box next to nothing, so this counts as a collapse, while an
    // unchanged sphere does not.
    EXPECT_TRUE(xgm::AttractToTarget::CollapsedOntoItself(sphere, tiny));
    EXPECT_FALSE(xgm::AttractToTarget::CollapsedOntoItself(sphere, sphere));
    // An open sheet encloses nothing to begin with.
    EXPECT_FALSE(xgm::AttractToTarget::CollapsedOntoItself(sheet, tiny));
}

// Records the order in which the regions are edited.
class RecordingAttract : public xgm::AttractToTarget
{
public:
    // Records the index before the base class does the work, so a region whose edit fails is
    // listed too. The vector has no lock, so the calls must come one at a time.
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override
    {
        m_vOrder.push_back(nROI);
        return AttractToTarget::ApplyEdit(eroi, nROI);
    }
    std::vector<unsigned> m_vOrder;
};

TEST(AttractToTargetTest, SeveralRegionsAreAttractedInIndexOrderEachAsIfAlone)
{
    for (size_t nCount : {2u, 3u}) {
        SCOPED_TRACE(nCount);
        xgm::GSurface surface;
        // All three bumps are built even when two are selected, so the surface is the same one
        // that each lone region is cut from below.
        BumpyCap(surface);
        RecordingAttract op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(BumpSelection(nCount)));
        ASSERT_EQ(op.GetROIs().size(), nCount);
        op.InitializeParameters();
        op.SetTarget(CapSphere());
        ASSERT_TRUE(op.Validate(false));
        std::vector<unsigned> vExpected;
        for (unsigned i = 0; i < nCount; ++i) {
            vExpected.push_back(i);
        }
        EXPECT_EQ(op.m_vOrder, vExpected);
        for (size_t i = 0; i < nCount; ++i) {
            // The order of the components need not be that of kBumpCells. The blocks are disjoint,
            // so any one triangle of a component, here the one with the lowest id, tells which
            // block it is.
            const unsigned tFirst = *op.GetComponents()[i].sTriangles.begin();
            std::set<unsigned> sAlone;
            for (const auto& s : kBumpCells) {
                if (s.count(tFirst) != 0) {
                    sAlone = s;
                }
            }
            xgm::GSurface alone;
            BumpyCap(alone);
            // Mode 1 is what InitializeParameters gave the operator above, so both runs remesh
            // with the same settings.
            auto pSingle = MakeAttract(alone, sAlone, CapSphere(), 1);
            ASSERT_TRUE(pSingle->Validate(false));
            const xgm::VFTriangleMesh& single = pSingle->GetEditedROIs()[0].EditMesh;
            const xgm::VFTriangleMesh& multi = op.GetEditedROIs()[i].EditMesh;
            // The edited region meshes are compared, not the surfaces, because there the numbering
            // of a region does not depend on what was committed before it. Both references point
            // into their operators, which must stay alive until here.
            EXPECT_EQ(Positions(single), Positions(multi));
            EXPECT_EQ(TriangleList(single), TriangleList(multi));
        }
    }
}

}  // namespace
