// The interior-surface operator on painted closed meshes: boundary finding,
// surface-type propagation, the fill cache, fill and offset constructions and
// the merged non-manifold result.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Operators/CreateInteriorSurface.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::CreateInteriorSurface;
using BoundaryID = CreateInteriorSurface::BoundaryID;
// Stands for "none" in the checks below, whether for a group, an edge, a triangle or a mapped
// vertex.
constexpr unsigned kInvalid = xgm::IMesh::InvalidID;
constexpr float kPi = 3.14159265358979f;

// A sphere of 12 latitude bands stretched to twice its height along Z, each
// triangle painted with the group its band maps to.
std::unique_ptr<xgm::GSurface> MakeBandedCapsule(const std::vector<unsigned>& vBandGroups)
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(mesh);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // The band comes from the centroid's angle from +Z, at 15 degrees per band. An angle of 50
        // degrees gives 50 / 15 = 3.33 and so band 3, the last one of the top group in the
        // three-group capsule.
        const Wm4::Vector3f c = mesh.GetTriCentroid(*it);
        // Rounding can push the ratio just past 1 or -1, where acos gives NaN, so it is clamped
        // first.
        const float fPolar = std::acos(std::max(-1.0f, std::min(1.0f, c.Z() / c.Length())));
        // An angle of a full 180 degrees would give index 12; min keeps it at 11. The caller must
        // pass twelve groups, one for each band.
        const int nBand = std::min(11, static_cast<int>(fPolar / (kPi / 12.0f)));
        mesh.SetTriangleGroup(*it, vBandGroups[static_cast<size_t>(nBand)]);
    }
    // Stretched only after the painting: the bands are angles on the round sphere, and scaling Z
    // first would move centroids into other bands.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.GetVertexRef(*it).Z() *= 2.0f;
    }
    // Comes last, because the loop above moves the vertices directly through references.
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// Bands 0-3 group 3 (top), 4-7 group 2, 8-11 group 1 (bottom): two rings.
std::unique_ptr<xgm::GSurface> MakeThreeGroupCapsule()
{
    return MakeBandedCapsule({3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1});
}

// A closed cube of n x n quads per face, face f in group f + 1, wound outwards.
std::unique_ptr<xgm::GSurface> MakeSixGroupCube(int n)
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Maps lattice points to vertex ids so that faces share the vertices along their common edges.
    // With n = 3 this makes 56 vertices, where six separate faces would have 6 * 16 = 96 and the
    // cube would be open along its edges.
    std::map<std::tuple<int, int, int>, unsigned> lattice;
    auto Vertex = [&](int x, int y, int z) {
        auto key = std::make_tuple(x, y, z);
        auto it = lattice.find(key);
        if (it != lattice.end()) {
            return it->second;
        }
        const unsigned v = mesh.AppendVertex(Wm4::Vector3f(float(x), float(y), float(z)));
        lattice[key] = v;
        return v;
    };
    unsigned nGroup = 1;
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        // The group number advances with the side, so axis 0 gets groups 1 and 2, axis 1 gets 3
        // and 4, and axis 2 gets 5 and 6, the low side first.
        for (int nSide = 0; nSide <= 1; ++nSide, ++nGroup) {
            // The face is spanned by the other two axes in cyclic order; for axis 1 these are u =
            // 2 and w = 0.
            const int u = (nAxis + 1) % 3, w = (nAxis + 2) % 3;
            Wm4::Vector3f vOut(0.0f, 0.0f, 0.0f);
            vOut[nAxis] = nSide ? 1.0f : -1.0f;
            for (int a = 0; a < n; ++a) {
                for (int b = 0; b < n; ++b) {
                    unsigned q[4];
                    const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, 1, 1};
                    for (int c = 0; c < 4; ++c) {
                        int p[3];
                        p[nAxis] = nSide * n;
                        p[u] = a + da[c];
                        p[w] = b + db[c];
                        q[c] = Vertex(p[0], p[1], p[2]);
                    }
                    // Splits the quad along the diagonal from corner 0 to corner 2: t = 0 takes
                    // corners 0, 1, 2 and t = 1 takes 0, 2, 3.
                    for (int t = 0; t < 2; ++t) {
                        unsigned v0 = q[0], v1 = q[1 + t], v2 = q[2 + t];
                        const Wm4::Vector3f e1 = mesh.GetVertexRef(v1) - mesh.GetVertexRef(v0);
                        const Wm4::Vector3f e2 = mesh.GetVertexRef(v2) - mesh.GetVertexRef(v0);
                        // The corners run the same way round on both sides of an axis, so on the
                        // low side the normal points inwards. Swapping two corners turns it
                        // outwards, which keeps the winding consistent over the whole cube.
                        if (e1.Cross(e2).Dot(vOut) < 0.0f) {
                            std::swap(v1, v2);
                        }
                        const unsigned tID = mesh.AppendTriangle(v0, v1, v2);
                        mesh.SetTriangleGroup(tID, nGroup);
                    }
                }
            }
        }
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// Counts the fills it runs, then fills as the real filler does.
class CountingHoleFiller : public xgm::SimpleHoleFiller
{
public:
    // The counter lives outside the filler, so it outlasts it and adds up over several fillers.
    explicit CountingHoleFiller(int* pCount) : m_pCount(pCount) {}
    bool FillHole(const std::vector<unsigned>& vLoop, const FillOptions& options) override
    {
        ++*m_pCount;
        return xgm::SimpleHoleFiller::FillHole(vLoop, options);
    }

private:
    int* m_pCount;
};

// Puts the counting filler in through the MakeHoleFiller hook, so a test can tell a fill that was
// made from one taken from the cache. The filler passes the work on to its base class, so the
// surfaces are those of the ordinary one.
class CountingInteriorSurface : public CreateInteriorSurface
{
public:
    // Mutable because MakeHoleFiller is const and yet hands out a pointer through which the filler
    // counts.
    mutable int m_nFills = 0;

protected:
    std::unique_ptr<xgm::SimpleHoleFiller> MakeHoleFiller() const override
    {
        return std::unique_ptr<xgm::SimpleHoleFiller>(new CountingHoleFiller(&m_nFills));
    }
};

// Cancelled from construction on, so Compute meets the cancel the first time it asks. The empty
// overrides accept progress reports and drop them.
class CancelledMonitor : public xgm::ProgressMonitor
{
public:
    CancelledMonitor() { Cancel(); }
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
};

// Number of triangles on every edge between two vertices of the loop.
std::vector<size_t> LoopEdgeTriangleCounts(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    std::vector<size_t> vCounts;
    for (size_t i = 0; i < vLoop.size(); ++i) {
        // The modulo pairs the last vertex with the first and so closes the loop: 16 vertices give
        // 16 counts.
        const unsigned eID = mesh.FindEdge(vLoop[i], vLoop[(i + 1) % vLoop.size()]);
        std::vector<unsigned> vTris;
        // A missing edge leaves the list empty and is recorded as 0, which fails the callers'
        // comparison with 3.
        if (eID != kInvalid) {
            mesh.GetEdgeTriangles(eID, vTris);
        }
        size_t nCount = 0;
        for (unsigned t : vTris) {
            // Entries that hold InvalidID are empty places and not triangles, so they are left out
            // of the count.
            nCount += (t != kInvalid) ? 1 : 0;
        }
        vCounts.push_back(nCount);
    }
    return vCounts;
}

// The constructor sorts the pair, so (7, 3) and (3, 7) are one id. Ids are ordered by their first
// group and then by the second: (1, 9) comes before (2, 3), although 9 is larger than 3.
TEST(CreateInteriorSurfaceTest, BoundaryIdsOrderTheirGroups)
{
    const BoundaryID a(7, 3), b(3, 7);
    EXPECT_EQ(a, b);
    EXPECT_EQ(3u, a.first);
    EXPECT_EQ(7u, a.second);
    const BoundaryID none;
    EXPECT_EQ(kInvalid, none.first);
    EXPECT_EQ(kInvalid, none.second);
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(BoundaryID(1, 9) < BoundaryID(2, 3));
    EXPECT_TRUE(BoundaryID(2, 3) < BoundaryID(2, 4));
}

// Groups 1 and 3 never touch, so only (1, 2) and (2, 3) are boundaries. An index outside the list,
// on either side, gives the unset id, and a pair without a boundary gives index -1.
TEST(CreateInteriorSurfaceTest, CapsuleSplitByTwoRingsHasTwoSingleLoopBoundaries)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.5f);
    ASSERT_EQ(2u, op.GetBoundaries().size());
    EXPECT_EQ(BoundaryID(1, 2), op.GetBoundaryID(0));
    EXPECT_EQ(BoundaryID(2, 3), op.GetBoundaryID(1));
    for (const auto& boundary : op.GetBoundaries()) {
        ASSERT_EQ(1u, boundary.m_vLoops.size());
        // The border follows a ring of the sphere, with one vertex for each of its 16 slices.
        EXPECT_EQ(16u, boundary.m_vLoops[0].size());
    }
    EXPECT_EQ(BoundaryID(), op.GetBoundaryID(2));
    EXPECT_EQ(BoundaryID(), op.GetBoundaryID(-1));
    // The id is built as (2, 3) here, so the order in which the groups are named does not matter.
    EXPECT_EQ(1, op.GetBoundaryIndex(BoundaryID(3, 2)));
    EXPECT_EQ(-1, op.GetBoundaryIndex(BoundaryID(1, 3)));
    const std::vector<BoundaryID> vOfTwo = op.GetGroupBoundaryIDs(2);
    ASSERT_EQ(2u, vOfTwo.size());
    EXPECT_EQ(BoundaryID(1, 2), vOfTwo[0]);
    EXPECT_TRUE(op.GetGroupBoundaryIDs(99).empty());
    // Initialize's options.
    EXPECT_TRUE(op.GetRemesh(BoundaryID(1, 2)));
    EXPECT_FLOAT_EQ(0.5f, op.GetOffsetDistance(BoundaryID(2, 3)));
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_None, op.GetSurfaceType(BoundaryID(1, 2)));
}

// Two neighbouring faces meet along one cube edge, an open chain that ends at corners where a
// third group joins in. Only closed loops make a boundary, so six painted faces give none.
TEST(CreateInteriorSurfaceTest, CubeWithSixGroupsHasNoBoundary)
{
    auto pSurface = MakeSixGroupCube(3);
    // Shows that the faces are really joined; on separate faces an empty list would prove nothing.
    ASSERT_EQ(0u, pSurface->GetMesh()->CountOpenEdges());
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    EXPECT_TRUE(op.GetBoundaries().empty());
}

// Group 1 covers both caps and group 2 the middle, so the same pair meets along two rings. Loops
// are gathered by pair, which makes one boundary with two loops.
TEST(CreateInteriorSurfaceTest, TwoSeparateLoopsMakeOneBoundary)
{
    auto pSurface = MakeBandedCapsule({1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1});
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    ASSERT_EQ(1u, op.GetBoundaries().size());
    EXPECT_EQ(BoundaryID(1, 2), op.GetBoundaryID(0));
    EXPECT_EQ(2u, op.GetBoundaries()[0].m_vLoops.size());
}

// With one group there is nothing to fill, yet Compute succeeds and the generation still rises to
// 1. The result then has just the input's vertices and triangles.
TEST(CreateInteriorSurfaceTest, SingleGroupGivesCopyOfInput)
{
    auto pSurface = MakeBandedCapsule(std::vector<unsigned>(12, 4));
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    EXPECT_TRUE(op.GetBoundaries().empty());
    ASSERT_TRUE(op.Compute(nullptr));
    EXPECT_EQ(1, op.GetGeneration());
    std::shared_ptr<xgm::GSurface> pResult = op.MakeResultSurface();
    ASSERT_NE(nullptr, pResult);
    EXPECT_EQ(pSurface->GetMesh()->GetVertexCount(), pResult->GetMesh()->GetVertexCount());
    EXPECT_EQ(pSurface->GetMesh()->GetTriangleCount(), pResult->GetMesh()->GetTriangleCount());
}

// An id without options gets fixed defaults, whether it is unset or a pair with no border. They
// differ from what Initialize gives real boundaries: remeshing is off here and on there, and the
// offset is 0.1 here but the 0.5 passed in there.
TEST(CreateInteriorSurfaceTest, OptionGettersAnswerDefaultsForUnknownIds)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.5f);
    const BoundaryID unset = op.GetSelectedBoundary();
    EXPECT_FALSE(unset.IsValid());
    for (const BoundaryID& id : {unset, BoundaryID(1, 3)}) {
        EXPECT_NO_THROW(op.GetSurfaceType(id));
        EXPECT_EQ(CreateInteriorSurface::SurfaceType_None, op.GetSurfaceType(id));
        EXPECT_FALSE(op.GetRemesh(id));
        EXPECT_EQ(10, op.GetRefineIterations(id));
        EXPECT_FLOAT_EQ(0.0f, op.GetPostSmoothAlpha(id));
        EXPECT_FALSE(op.GetProjectToFlat(id));
        EXPECT_FLOAT_EQ(0.1f, op.GetOffsetDistance(id));
    }
    // A setter creates the entry.
    op.SetRefineIterations(BoundaryID(1, 3), 4);
    // The entry exists now, although groups 1 and 3 share no border.
    EXPECT_EQ(4, op.GetRefineIterations(BoundaryID(1, 3)));
}

// A group's shell touches all of its borders, so a change on one border has to be carried to the
// others. First and Second name the owner by its place in the ordered pair: group 2 is second in
// (1, 2) and first in (2, 3).
TEST(CreateInteriorSurfaceTest, OffsetTypePropagatesOverTheGroupsBoundaries)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.5f);
    const BoundaryID b12(1, 2), b23(2, 3);

    // Group 3 a shell, then group 2 (first of (2, 3)): group 3's shell goes.
    op.SetSurfaceType(b23, CreateInteriorSurface::SurfaceType_OffsetSecond);
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_OffsetSecond, op.GetSurfaceType(b23));
    op.SetOffsetDistance(b23, 0.25f);
    // Giving the shell to group 2 carries the type and the distance 0.25 over to (1, 2), where the
    // same group is the second one.
    op.SetSurfaceType(b23, CreateInteriorSurface::SurfaceType_OffsetFirst);
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_OffsetFirst, op.GetSurfaceType(b23));
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_OffsetSecond, op.GetSurfaceType(b12));
    EXPECT_FLOAT_EQ(0.25f, op.GetOffsetDistance(b12));
    float fDistance = 0.0f;
    // Also hands out the distance that the group's borders share; null is accepted when only the
    // answer is wanted.
    EXPECT_TRUE(op.NeedsOffsetSurface(2, &fDistance));
    EXPECT_FLOAT_EQ(0.25f, fDistance);
    EXPECT_FALSE(op.NeedsOffsetSurface(3, nullptr));
    EXPECT_FALSE(op.NeedsOffsetSurface(1, nullptr));

    // Group 1 a shell removes group 2's shell on every boundary of 2.
    op.SetSurfaceType(b12, CreateInteriorSurface::SurfaceType_OffsetFirst);
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_None, op.GetSurfaceType(b23));
    EXPECT_TRUE(op.NeedsOffsetSurface(1, nullptr));
    EXPECT_FALSE(op.NeedsOffsetSurface(2, nullptr));

    // Back to fill: no shells of either group remain.
    op.SetSurfaceType(b23, CreateInteriorSurface::SurfaceType_OffsetFirst);
    // Filling (1, 2) ends group 2's shell, so the type is cleared on (2, 3) too, a border this
    // call does not name.
    op.SetSurfaceType(b12, CreateInteriorSurface::SurfaceType_Fill);
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_Fill, op.GetSurfaceType(b12));
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_None, op.GetSurfaceType(b23));
    EXPECT_FALSE(op.NeedsOffsetSurface(1, nullptr));
    EXPECT_FALSE(op.NeedsOffsetSurface(2, nullptr));

    // Works by group and not by border: each border of group 2 gets First or Second according to
    // the group's place in its pair.
    op.SetGroupOffset(2, true);
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_OffsetSecond, op.GetSurfaceType(b12));
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_OffsetFirst, op.GetSurfaceType(b23));
    op.SetGroupOffsetDistance(2, 0.75f);
    EXPECT_FLOAT_EQ(0.75f, op.GetOffsetDistance(b12));
    op.SetGroupOffset(2, false);
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_None, op.GetSurfaceType(b12));
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_None, op.GetSurfaceType(b23));
}

// There are two levels of reuse: a valid result makes Compute return at once, while after
// Invalidate the result is put together again from cached fills. The fill count shows it: 2 after
// the first run, still 2 after a repeat and after a plain Invalidate, and 3 once one boundary's
// options have changed.
TEST(CreateInteriorSurfaceTest, RecomputeReusesCachedFills)
{
    auto pSurface = MakeThreeGroupCapsule();
    CountingInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.AutoGenerate();
    EXPECT_EQ(CreateInteriorSurface::SurfaceType_Fill, op.GetSurfaceType(BoundaryID(1, 2)));
    ASSERT_TRUE(op.Compute(nullptr));
    EXPECT_EQ(2, op.m_nFills);
    ASSERT_NE(nullptr, op.GetSurfaces(nullptr));
    EXPECT_EQ(2u, op.GetSurfaces(nullptr)->size());
    EXPECT_EQ(1, op.GetGeneration());

    // Valid: nothing runs.
    ASSERT_TRUE(op.Compute(nullptr));
    EXPECT_EQ(2, op.m_nFills);

    op.Invalidate();
    ASSERT_TRUE(op.Compute(nullptr));
    EXPECT_EQ(2, op.m_nFills);
    EXPECT_EQ(2u, op.GetSurfaces(nullptr)->size());
    // The generation counts computations and not fills, so it rises to 2 here although both fills
    // came from the cache.
    EXPECT_EQ(2, op.GetGeneration());

    // One boundary's options changed: only its fill is made again.
    op.SetRefineIterations(BoundaryID(2, 3), 3);
    op.Invalidate();
    ASSERT_TRUE(op.Compute(nullptr));
    EXPECT_EQ(3, op.m_nFills);
}

// An abort is lasting: later calls fail even without a monitor, and the result getters give null
// until ClearAborted is called. The fill count of 0 shows that the cancel was noticed before any
// filling began.
TEST(CreateInteriorSurfaceTest, CancelledComputeStaysAbortedUntilCleared)
{
    auto pSurface = MakeThreeGroupCapsule();
    CountingInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.AutoGenerate();
    CancelledMonitor monitor;
    EXPECT_FALSE(op.Compute(&monitor));
    EXPECT_TRUE(op.IsAborted());
    EXPECT_FALSE(op.Compute(nullptr));
    EXPECT_EQ(nullptr, op.GetSurfaces(nullptr));
    EXPECT_EQ(nullptr, op.MakeResultSurface());
    EXPECT_EQ(0, op.m_nFills);
    op.ClearAborted();
    EXPECT_TRUE(op.Compute(nullptr));
}

// An edge of the closed input has two triangles, and the fill adds one along every loop edge,
// which makes three. This works only if the fill is joined to the input's own loop vertices and
// not to copies of them.
TEST(CreateInteriorSurfaceTest, ResultGivesEveryLoopEdgeThreeTriangles)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.AutoGenerate();
    std::shared_ptr<xgm::GSurface> pResult = op.MakeResultSurface();
    ASSERT_NE(nullptr, pResult);
    const xgm::VFTriangleMesh& result = *pResult->GetMesh();
    const xgm::VFTriangleMesh& input = *pSurface->GetMesh();
    EXPECT_GT(result.GetTriangleCount(), input.GetTriangleCount());

    // The loops hold input vertex ids; they can be looked up in the result because the input keeps
    // its ids there.
    for (const auto& boundary : op.GetBoundaries()) {
        for (const auto& vLoop : boundary.m_vLoops) {
            for (size_t nCount : LoopEdgeTriangleCounts(result, vLoop)) {
                EXPECT_EQ(3u, nCount);
            }
        }
    }
    size_t nInterior = 0;
    for (auto it = result.TrianglesBegin(); it != result.TrianglesEnd(); ++it) {
        const unsigned nBack = result.GetTriangleSecondaryGroup(*it);
        // Ids below the input's limit are the input's own triangles, which have no second group.
        // The ones from there on were added as interior surface.
        if (*it < input.GetMaxTriangleID()) {
            EXPECT_EQ(kInvalid, nBack);
            continue;
        }
        ++nInterior;
        ASSERT_NE(kInvalid, nBack);
        // The constructor sorts the two groups, so the check holds whichever way the triangle
        // faces.
        const BoundaryID id(result.GetTriangleGroup(*it), nBack);
        EXPECT_TRUE(id == BoundaryID(1, 2) || id == BoundaryID(2, 3));
        EXPECT_NE(result.GetTriangleGroup(*it), nBack);
    }
    EXPECT_GT(nInterior, 0u);
    // Joining a fill to the loops must not leave its replaced vertices behind unused.
    for (auto it = result.VerticesBegin(); it != result.VerticesEnd(); ++it) {
        EXPECT_FALSE(result.IsIsolatedVertex(*it)) << *it;
    }
}

// The result has the input's UV layer count and a material set of its own: the pointers differ, so
// the two surfaces do not share one set object.
TEST(CreateInteriorSurfaceTest, ResultCarriesLayersAndMaterials)
{
    auto pSurface = MakeThreeGroupCapsule();
    pSurface->GetUVLayer(0, true);
    std::shared_ptr<xgm::MaterialSet> pMaterials = pSurface->GetMaterialSet(true);
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.SetSurfaceType(BoundaryID(2, 3), CreateInteriorSurface::SurfaceType_Fill);
    std::shared_ptr<xgm::GSurface> pResult = op.MakeResultSurface();
    ASSERT_NE(nullptr, pResult);
    EXPECT_EQ(1u, pResult->GetUVLayerCount());
    ASSERT_NE(nullptr, pResult->GetMaterialSet());
    EXPECT_NE(pMaterials, pResult->GetMaterialSet());
    // Input ids are kept: every input vertex sits where it was.
    const xgm::VFTriangleMesh& input = *pSurface->GetMesh();
    for (auto it = input.VerticesBegin(); it != input.VerticesEnd(); ++it) {
        ASSERT_TRUE(pResult->GetMesh()->IsVertex(*it));
        EXPECT_EQ(input.GetVertexRef(*it), pResult->GetMesh()->GetVertexRef(*it));
    }
}

// The group in front depends on which way a triangle faces, so each one is checked against its own
// normal. A normal with Z = 0.9 points up, away from group 1, so 1 is its group and 2 its second
// group.
TEST(CreateInteriorSurfaceTest, FillGroupsFollowTheFillsWinding)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.SetSurfaceType(BoundaryID(1, 2), CreateInteriorSurface::SurfaceType_Fill);
    const auto* pSurfaces = op.GetSurfaces(nullptr);
    ASSERT_NE(nullptr, pSurfaces);
    ASSERT_EQ(1u, pSurfaces->count(BoundaryID(1, 2)));
    const xgm::VFTriangleMesh& fill = *pSurfaces->at(BoundaryID(1, 2)).m_surface.GetMesh();
    ASSERT_GT(fill.GetTriangleCount(), 0u);
    // The fill spans the lower ring: group 1 lies below it, group 2 above.
    // The front group is the cell the triangle's normal points away from.
    for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
        const float fUp = fill.GetTriNormal(*it).Z();
        // Steep triangles do not tell clearly which cell lies above them, so only normals with a Z
        // of at least 0.5 in size are checked.
        if (std::fabs(fUp) < 0.5f) {
            continue;
        }
        const unsigned nFront = fill.GetTriangleGroup(*it);
        EXPECT_EQ(fUp > 0.0f ? 1u : 2u, nFront);
        EXPECT_EQ(fUp > 0.0f ? 2u : 1u, fill.GetTriangleSecondaryGroup(*it));
    }
}

// Both rings belong to the boundary (1, 2), so a single boundary's fill has to be joined to two
// loops. The edge counts show that both were joined, and the vertex check that no unused copies
// were left.
TEST(CreateInteriorSurfaceTest, FillOfTwoLoopsLeavesNoStrayVertices)
{
    auto pSurface = MakeBandedCapsule({1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1});
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.AutoGenerate();
    std::shared_ptr<xgm::GSurface> pResult = op.MakeResultSurface();
    ASSERT_NE(nullptr, pResult);
    const xgm::VFTriangleMesh& result = *pResult->GetMesh();
    for (auto it = result.VerticesBegin(); it != result.VerticesEnd(); ++it) {
        EXPECT_FALSE(result.IsIsolatedVertex(*it)) << *it;
    }
    for (const auto& vLoop : op.GetBoundaries()[0].m_vLoops) {
        for (size_t nCount : LoopEdgeTriangleCounts(result, vLoop)) {
            EXPECT_EQ(3u, nCount);
        }
    }
}

// The rows grow with the first argument relative to the second: 2.5 gives 4 and 0.5 gives 2, while
// 1000 stops at the limit of 100. A second argument of zero gives that limit as well.
TEST(CreateInteriorSurfaceTest, OffsetBandRows)
{
    EXPECT_EQ(4, CreateInteriorSurface::ComputeOffsetBandRows(2.5f, 1.0f));
    EXPECT_EQ(100, CreateInteriorSurface::ComputeOffsetBandRows(1000.0f, 1.0f));
    EXPECT_EQ(2, CreateInteriorSurface::ComputeOffsetBandRows(0.5f, 1.0f));
    EXPECT_EQ(100, CreateInteriorSurface::ComputeOffsetBandRows(1.0f, 0.0f));
}

// A shell touches several borders but is stored once, under the pair of its group's first loop:
// (1, 2) here, with no entry for (2, 3). Code that looks for a shell under another of the group's
// borders will not find it.
TEST(CreateInteriorSurfaceTest, OffsetShellIsStoredUnderItsFirstLoopsPair)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    // Group 2 borders 1 on its first loop and 3 on its second.
    op.SetGroupOffset(2, true);
    op.SetGroupOffsetDistance(2, 0.1f);
    const auto* pSurfaces = op.GetSurfaces(nullptr);
    ASSERT_NE(nullptr, pSurfaces);
    ASSERT_EQ(1u, pSurfaces->size());
    ASSERT_EQ(1u, pSurfaces->count(BoundaryID(1, 2)));
    const auto& info = pSurfaces->at(BoundaryID(1, 2));
    const xgm::VFTriangleMesh& shell = *info.m_surface.GetMesh();
    ASSERT_GT(shell.GetTriangleCount(), 0u);
    for (auto it = shell.TrianglesBegin(); it != shell.TrianglesEnd(); ++it) {
        EXPECT_EQ(2u, shell.GetTriangleGroup(*it));
        EXPECT_EQ(1u, shell.GetTriangleSecondaryGroup(*it));
    }
    // Both border loops are welded onto the input.
    std::set<unsigned> welded;
    for (auto it = shell.VerticesBegin(); it != shell.VerticesEnd(); ++it) {
        // The map leads from shell vertices to input vertices, and InvalidID means that the vertex
        // is not joined to the input. The set counts an input vertex once even if several shell
        // vertices lead to it.
        if (info.m_vertexMap.GetNew(*it) != kInvalid) {
            welded.insert(info.m_vertexMap.GetNew(*it));
        }
    }
    // Two loops of 16 vertices each.
    EXPECT_EQ(32u, welded.size());

    std::shared_ptr<xgm::GSurface> pResult = op.MakeResultSurface();
    ASSERT_NE(nullptr, pResult);
    for (const auto& boundary : op.GetBoundaries()) {
        // Each boundary has a single loop here, so index 0 covers it. The edges of (2, 3) get
        // their third triangle too, from the shell stored under (1, 2).
        for (size_t nCount : LoopEdgeTriangleCounts(*pResult->GetMesh(), boundary.m_vLoops[0])) {
            EXPECT_EQ(3u, nCount);
        }
    }
}

// The stretched capsule reaches from Z = -2 to 2, with its rings at about -1 and 1. A ray from
// below therefore meets the fill of (1, 2) first, and one from above the fill of (2, 3).
TEST(CreateInteriorSurfaceTest, FindSurfaceByRayHitsTheNearestInteriorSurface)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    op.AutoGenerate();
    const Wm4::Vector3f vBelow(0.01f, 0.02f, -5.0f), vUp(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(BoundaryID(), op.FindSurfaceByRay(vBelow, vUp, true));  // not computed yet
    ASSERT_TRUE(op.Compute(nullptr));
    EXPECT_EQ(BoundaryID(1, 2), op.FindSurfaceByRay(vBelow, vUp, true));
    EXPECT_EQ(BoundaryID(2, 3), op.FindSurfaceByRay(Wm4::Vector3f(0.01f, 0.02f, 5.0f), -vUp, true));
    EXPECT_EQ(BoundaryID(), op.FindSurfaceByRay(vBelow, vUp, false));
    // This ray passes beside the capsule, whose radius is 1, so there is nothing to hit.
    EXPECT_EQ(BoundaryID(), op.FindSurfaceByRay(Wm4::Vector3f(5.0f, 5.0f, -5.0f), vUp, true));
}

// Two triangles that are wound alike run along their shared edge in opposite directions. 1, 2, 3
// goes from 1 to 2 and 2, 1, 4 goes from 2 to 1, which gives true. 3, 5, 2 closes with the step
// from 2 to 3, the same as in the first triangle, which gives false.
TEST(CreateInteriorSurfaceTest, OppositeSharedEdge)
{
    struct Case
    {
        unsigned a[3], b[3];
        bool bExpected;
        // Triangles without a common edge also answer false, so only the debug report tells them
        // from a pair running the same way.
        bool bReported;
    };
    const Case cases[] = {
        {{1, 2, 3}, {2, 1, 4}, true, false},
        {{1, 2, 3}, {1, 2, 5}, false, false},
        {{1, 2, 3}, {3, 2, 5}, true, false},
        {{1, 2, 3}, {3, 5, 2}, false, false},
        {{1, 2, 3}, {4, 5, 6}, false, true},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the text of one cannot count for the next.
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(c.bExpected, CreateInteriorSurface::IsOppositeSharedEdge(c.a, c.b));
        EXPECT_EQ(c.bReported, capture.Text().find("lgASSERT FAILED") != std::string::npos) << capture.Text();
    }
}

// The groups are gathered from the triangles around the loop's vertices, and on the lower ring
// these belong to groups 1 and 2 only. An id that is no vertex makes the call fail.
TEST(CreateInteriorSurfaceTest, CollectVertexGroupsRefusesNonVertices)
{
    auto pSurface = MakeThreeGroupCapsule();
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    std::set<unsigned> groups;
    EXPECT_TRUE(CreateInteriorSurface::CollectVertexGroups(mesh, op.GetBoundaries()[0].m_vLoops[0], groups));
    EXPECT_EQ((std::set<unsigned>{1, 2}), groups);
    EXPECT_FALSE(CreateInteriorSurface::CollectVertexGroups(mesh, {mesh.GetMaxVertexID() + 5}, groups));
}

// A boundary built by hand can have an id and still no loops. The fill then writes an error and
// returns false.
TEST(CreateInteriorSurfaceTest, FillWithoutLoopsFails)
{
    auto pSurface = MakeThreeGroupCapsule();
    CreateInteriorSurface op;
    op.Initialize(pSurface.get(), 0.1f);
    CreateInteriorSurface::Boundary empty;
    // The id is that of a real border, so the missing loops are what makes the call fail.
    empty.m_boundaryID = BoundaryID(1, 2);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(op.GenerateFillSurface(empty, nullptr));
    EXPECT_NE(std::string::npos, capture.Text().find("ERROR: No boundary loops specified\n"));
}

}  // namespace
