/*
 * Builds small meshes with a known triangle order and checks how a FaceGroupGenerator splits them
 * into face groups. A fixture returns a surface, Configure binds it and sets the parameters, and
 * Compute produces groups that the tests read through GetGroups or pass through AppendToChange
 * into a FaceGroupChange. Group ids are drawn from a counter held by the mesh, so a test that
 * expects particular ids starts from a freshly built mesh. Expected triangle ids and group orders
 * rest on the order in which the fixtures append triangles.
 */
#include "Operators/FaceGroupGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "mesh/changes/FaceGroupChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace xgm {
namespace {

// ---- fixtures ----------------------------------------------------------------------------

// The unit cube, two triangles per face, wound outwards, all in group 0.
std::shared_ptr<GSurface> MakeCube()
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i are the x, y and z coordinates, so vertex 6 (binary 110) sits at
        // (0, 1, 1).
        mesh.AppendVertex(Wm4::Vector3f(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    }
    // Sides in the order z=0, z=1, y=0, y=1, x=0, x=1. On the new mesh side k becomes triangles 2k
    // and 2k+1, and the tests count on that numbering when they name single triangles.
    const unsigned quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.AppendTriangle(q[0], q[1], q[2]);
        mesh.AppendTriangle(q[0], q[2], q[3]);
    }
    return pSurface;
}

// A flat n x n grid of quads (2 n^2 triangles) in the XY plane.
std::shared_ptr<GSurface> MakeGrid(unsigned n)
{
    auto pSurface = std::make_shared<GSurface>();
    PlaneGenerator plane;
    plane.m_nColumns = n;
    plane.m_nRows = n;
    plane.Generate(*pSurface->GetMesh());
    return pSurface;
}

// An open cylinder wall of radius 1 about Z: nSlices columns, nRows rows.
std::shared_ptr<GSurface> MakeCylinderWall(unsigned nSlices, int nRows)
{
    auto pSurface = std::make_shared<GSurface>();
    GeneralizedCylinderGenerator cylinder;
    cylinder.m_nSlices = nSlices;
    cylinder.m_bCapStart = false;
    cylinder.m_bCapEnd = false;
    // Rows lie between sections, so nRows rows need nRows + 1 sections; three rows give sections
    // at z = 0, 0.2, 0.4 and 0.6.
    for (int k = 0; k <= nRows; ++k) {
        GeneralizedCylinderGenerator::Section section;
        section.vOrigin = Wm4::Vector3f(0.0f, 0.0f, float(k) * 0.2f);
        cylinder.m_vSections.push_back(section);
    }
    cylinder.Generate(*pSurface->GetMesh());
    return pSurface;
}

// A strip one unit deep (along Y) through a profile of points in the XZ
// plane: one quad (two triangles) per profile segment, in profile order.
std::shared_ptr<GSurface> MakeFoldedStrip(const std::vector<Wm4::Vector2f>& vProfile)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Neighbouring quads use the same front and back vertices, which makes them share an edge.
    // Separate vertices per quad would leave the panels unconnected, with no neighbours to group
    // or merge with.
    std::vector<unsigned> vFront, vBack;
    for (const Wm4::Vector2f& p : vProfile) {
        vFront.push_back(mesh.AppendVertex(Wm4::Vector3f(p[0], 0.0f, p[1])));
        vBack.push_back(mesh.AppendVertex(Wm4::Vector3f(p[0], 1.0f, p[1])));
    }
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty profile; a
    // profile of zero or one point yields no triangles.
    for (size_t i = 0; i + 1 < vProfile.size(); ++i) {
        mesh.AppendTriangle(vFront[i], vFront[i + 1], vBack[i + 1]);
        mesh.AppendTriangle(vFront[i], vBack[i + 1], vBack[i]);
    }
    return pSurface;
}

// Extends a profile by nSegments segments, each fDx along X and rising at
// the angle (degrees) from +X towards +Z. Level segments of 0.5 keep every
// coordinate exact, so that equal panels have exactly equal areas.
void Extend(std::vector<Wm4::Vector2f>& vProfile, int nSegments, float fDx, double dDegrees)
{
    const float fDz = fDx * float(std::tan(dDegrees * 3.14159265358979323846 / 180.0));
    for (int i = 0; i < nSegments; ++i) {
        const Wm4::Vector2f p = vProfile.back();
        vProfile.push_back(Wm4::Vector2f(p[0] + fDx, p[1] + fDz));
    }
}

std::vector<size_t> GroupSizes(const FaceGroupGenerator& generator)
{
    std::vector<size_t> vSizes;
    for (const auto& pGroup : generator.GetGroups()) {
        vSizes.push_back(pGroup->vTriangles.size());
    }
    return vSizes;
}

std::vector<int> GroupIDs(const FaceGroupGenerator& generator)
{
    std::vector<int> vIDs;
    for (const auto& pGroup : generator.GetGroups()) {
        vIDs.push_back(pGroup->nGroupID);
    }
    return vIDs;
}

// Every live triangle lies in exactly one group.
::testing::AssertionResult IsPartition(const FaceGroupGenerator& generator, const VFTriangleMesh& mesh)
{
    // Multisets keep repeats, so a triangle placed in two groups shows up as a mismatch; plain
    // sets would hide it. Both sides sort their ids, so the order inside the groups does not
    // matter.
    std::multiset<int> placed;
    for (const auto& pGroup : generator.GetGroups()) {
        placed.insert(pGroup->vTriangles.begin(), pGroup->vTriangles.end());
    }
    std::multiset<int> live;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        live.insert(int(*it));
    }
    if (placed != live) {
        return ::testing::AssertionFailure() << placed.size() << " placed, " << live.size() << " live";
    }
    return ::testing::AssertionSuccess();
}

FaceGroupGenerator& Configure(FaceGroupGenerator& generator, GSurface& surface, int nMode, float fAngle, int nSmall)
{
    generator.SetSurface(&surface);
    generator.SetMode(nMode);
    generator.SetAngleThreshold(fAngle);
    generator.SetSmallGroupThreshold(nSmall);
    return generator;
}

// ---- grouping ------------------------------------------------------------------------------

TEST(FaceGroupGeneratorTest, ACubeGivesOneGroupOfTwoTrianglesPerFaceWithEitherTest)
{
    for (int nMode : {0, 1}) {
        SCOPED_TRACE(nMode);
        const auto pCube = MakeCube();
        FaceGroupGenerator generator;
        ASSERT_TRUE(Configure(generator, *pCube, nMode, 10.0f, 0).Compute());
        // The parentheses matter: this is six entries of value 2, whereas braces would make a list
        // of the two values 6 and 2.
        EXPECT_EQ(GroupSizes(generator), std::vector<size_t>(6, 2));
        EXPECT_TRUE(IsPartition(generator, *pCube->GetMesh()));
        // Seeds in ascending id order: face k is group k + 1 (the counter started at 1).
        EXPECT_EQ(GroupIDs(generator), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(generator.GetGroups()[2]->vTriangles, (std::vector<int>{4, 5}));
        EXPECT_EQ(pCube->GetMesh()->GetNextGroupID(), 7u);
    }
}

TEST(FaceGroupGeneratorTest, AFlatGridIsOneGroupAboveZeroAndOneGroupPerTriangleAtZero)
{
    // The 4 x 4 grid has 32 triangles. Coplanar neighbours differ by 0 degrees, and the first case
    // expects that a difference equal to the threshold does not join them, so a limit of 0 leaves
    // 32 single groups while 0.1 already joins the whole grid.
    const struct
    {
        float fAngle;
        size_t nGroups;
    } cases[] = {{0.0f, 32}, {0.1f, 1}, {1.0f, 1}, {10.0f, 1}, {45.0f, 1}, {90.0f, 1}};
    for (int nMode : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << nMode << " angle " << c.fAngle);
            const auto pGrid = MakeGrid(4);
            FaceGroupGenerator generator;
            ASSERT_TRUE(Configure(generator, *pGrid, nMode, c.fAngle, 0).Compute());
            EXPECT_EQ(generator.GetGroups().size(), c.nGroups);
            EXPECT_TRUE(IsPartition(generator, *pGrid->GetMesh()));
        }
    }
}

// Mode 0 compares neighbours with each other, so steps of 5.625 degrees stay under 10 all the way
// round and the wall is one group. Mode 1 compares with the normal of the group's seed, so a strip
// ends once the accumulated turn reaches the limit.
TEST(FaceGroupGeneratorTest, ACylinderWallIsOneGroupByOpeningAngleAndStripsByNormalDeviation)
{
    // 64 columns: neighbouring columns differ by 5.625 degrees.
    const auto pWall = MakeCylinderWall(64, 3);
    const VFTriangleMesh& mesh = *pWall->GetMesh();
    FaceGroupGenerator generator;
    ASSERT_TRUE(Configure(generator, *pWall, 0, 10.0f, 0).Compute());
    EXPECT_EQ(generator.GetGroups().size(), 1u);

    size_t nPrevious = 0;
    // Goes from wide to narrow for the comparison with the previous count. At 20 degrees a seed
    // reaches at most 3 columns to either side (16.875), so 7 columns and at least 10 groups; at
    // 10 degrees it reaches 1 column, so 3 columns and at least 22 groups.
    for (float fAngle : {20.0f, 10.0f}) {
        SCOPED_TRACE(fAngle);
        ASSERT_TRUE(Configure(generator, *pWall, 1, fAngle, 0).Compute());
        EXPECT_TRUE(IsPartition(generator, mesh));
        EXPECT_GT(generator.GetGroups().size(), nPrevious);  // narrower strips for a smaller angle
        nPrevious = generator.GetGroups().size();
        const float fCos = std::cos(fAngle * 3.14159265f / 180.0f);
        for (const auto& pGroup : generator.GetGroups()) {
            // The first triangle of a group stands for its seed. For unit normals the dot product
            // is the cosine of the angle between them, and a larger cosine means a smaller angle,
            // hence the greater-than test.
            const Wm4::Vector3f vSeed = mesh.GetTriNormal(unsigned(pGroup->vTriangles.front()));
            for (int tID : pGroup->vTriangles) {
                EXPECT_GT(mesh.GetTriNormal(unsigned(tID)).Dot(vSeed), fCos) << "triangle " << tID;
            }
        }
    }
    EXPECT_GT(nPrevious, 6u);
}

// At angle 0 the 3 x 3 grid starts as 18 groups of one triangle. A group counts as small when it
// has fewer triangles than the threshold, so 1 marks none of them, and -4 is clamped to 0.
TEST(FaceGroupGeneratorTest, ThresholdsZeroAndOneMergeNothing)
{
    const auto pGrid = MakeGrid(3);
    for (int nSmall : {0, 1, -4}) {
        SCOPED_TRACE(nSmall);
        FaceGroupGenerator generator;
        ASSERT_TRUE(Configure(generator, *pGrid, 0, 0.0f, nSmall).Compute());
        EXPECT_EQ(GroupSizes(generator), std::vector<size_t>(18, 1));
    }
}

TEST(FaceGroupGeneratorTest, SmallGroupsSurroundedOnlyBySmallGroupsStayAsTheyAre)
{
    // Every face of the cube is a small group: none has a large neighbour.
    const auto pCube = MakeCube();
    FaceGroupGenerator generator;
    ASSERT_TRUE(Configure(generator, *pCube, 0, 10.0f, 3).Compute());
    EXPECT_EQ(GroupSizes(generator), std::vector<size_t>(6, 2));
    EXPECT_EQ(GroupIDs(generator), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(FaceGroupGeneratorTest, ASmallGroupMergesIntoItsNeighbourUnlessCreasesOfTwiceTheAngleKeepItApart)
{
    // Level, one tilted quad, level again higher up: the middle quad is a
    // small group between two large ones.
    const struct
    {
        // Both tilts exceed the threshold of 10, so the first pass cuts the quad off. Merging
        // allows creases below twice the threshold, 20: a tilt of 15 lets the two triangles join
        // the first group, 4 + 2 = 6, while 25 keeps three groups.
        double dTilt;          // of the middle quad, degrees
        size_t nGroups;        // after merging with threshold 3
        size_t nFirstGroup;    // triangles of the first group
    } cases[] = {{15.0, 2, 6}, {25.0, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dTilt);
        std::vector<Wm4::Vector2f> vProfile{Wm4::Vector2f(0.0f, 0.0f)};
        Extend(vProfile, 2, 0.5f, 0.0);
        Extend(vProfile, 1, 0.5f, c.dTilt);
        Extend(vProfile, 2, 0.5f, 0.0);
        const auto pStrip = MakeFoldedStrip(vProfile);
        FaceGroupGenerator generator;
        ASSERT_TRUE(Configure(generator, *pStrip, 0, 10.0f, 0).Compute());
        ASSERT_EQ(GroupSizes(generator), (std::vector<size_t>{4, 2, 4}));

        ASSERT_TRUE(Configure(generator, *pStrip, 0, 10.0f, 3).Compute());
        EXPECT_EQ(generator.GetGroups().size(), c.nGroups);
        EXPECT_EQ(generator.GetGroups().front()->vTriangles.size(), c.nFirstGroup);
        EXPECT_TRUE(IsPartition(generator, *pStrip->GetMesh()));
    }
}

// Two level quads on each side are a tie, so the middle pair joins the lower id: 4 + 2 = 6, then
// 4. With three quads after it, the later group of 6 is larger and becomes 8. Level quads are all
// the same size, so area and triangle count rank the neighbours alike.
TEST(FaceGroupGeneratorTest, BetweenTwoNeighboursTheLargerWinsAndATieGoesToTheLowerID)
{
    const struct
    {
        int nSegmentsAfter;
        std::vector<size_t> vSizes;
    } cases[] = {{2, {6, 4}}, {3, {4, 8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSegmentsAfter);
        std::vector<Wm4::Vector2f> vProfile{Wm4::Vector2f(0.0f, 0.0f)};
        Extend(vProfile, 2, 0.5f, 0.0);
        Extend(vProfile, 1, 0.5f, 15.0);
        Extend(vProfile, c.nSegmentsAfter, 0.5f, 0.0);
        const auto pStrip = MakeFoldedStrip(vProfile);
        FaceGroupGenerator generator;
        ASSERT_TRUE(Configure(generator, *pStrip, 0, 10.0f, 3).Compute());
        EXPECT_EQ(GroupSizes(generator), c.vSizes);
        EXPECT_EQ(GroupIDs(generator), (std::vector<int>{1, 3}));  // the middle group's id 2 stays taken
        EXPECT_EQ(pStrip->GetMesh()->GetNextGroupID(), 4u);
    }
}

// ---- ids, settings, results -----------------------------------------------------------------

TEST(FaceGroupGeneratorTest, RecomputingReusesTheIDsAndTakesNewOnesOnlyForExtraGroups)
{
    const auto pCube = MakeCube();
    VFTriangleMesh& mesh = *pCube->GetMesh();
    mesh.RestoreNextGroupID(7);
    FaceGroupGenerator generator;
    ASSERT_TRUE(Configure(generator, *pCube, 0, 10.0f, 0).Compute());
    const std::vector<int> vFirst = GroupIDs(generator);
    EXPECT_EQ(vFirst, (std::vector<int>{7, 8, 9, 10, 11, 12}));

    EXPECT_TRUE(generator.Compute());  // still current
    EXPECT_EQ(GroupIDs(generator), vFirst);
    generator.SetAngleThreshold(10.0f);  // cleared: the same ids again
    ASSERT_TRUE(generator.Compute());
    EXPECT_EQ(GroupIDs(generator), vFirst);
    EXPECT_EQ(mesh.GetNextGroupID(), 13u);

    // At 0 the cube's twelve triangles are twelve groups: the first six take 7 to 12 again and the
    // rest draw 13 to 18 from the counter.
    generator.SetAngleThreshold(0.0f);  // twelve groups: six more ids
    ASSERT_TRUE(generator.Compute());
    std::vector<int> vTwelve = vFirst;
    for (int n = 13; n <= 18; ++n) {
        vTwelve.push_back(n);
    }
    EXPECT_EQ(GroupIDs(generator), vTwelve);
    EXPECT_EQ(mesh.GetNextGroupID(), 19u);

    generator.SetMode(1);
    generator.SetAngleThreshold(10.0f);
    ASSERT_TRUE(generator.Compute());
    EXPECT_EQ(GroupIDs(generator), vFirst);
    EXPECT_EQ(mesh.GetNextGroupID(), 19u);

    // Binding the surface again keeps the reuse index: the next computation
    // goes on after the ids already handed out.
    generator.SetSurface(pCube.get());
    ASSERT_TRUE(generator.Compute());
    // Twelve ids are on the list and the last computation used six of them, so the next six groups
    // continue with the seventh entry, 13.
    EXPECT_EQ(GroupIDs(generator), (std::vector<int>{13, 14, 15, 16, 17, 18}));
}

TEST(FaceGroupGeneratorTest, TheFlagBitIsClearAndFreeAfterwardsAndAForeignBitIsLeftAlone)
{
    const auto pCube = MakeCube();
    VFTriangleMesh& mesh = *pCube->GetMesh();
    FaceGroupGenerator generator;
    ASSERT_TRUE(Configure(generator, *pCube, 0, 10.0f, 0).Compute());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        EXPECT_FALSE(mesh.IsTriangleFlagSet(*it, 21)) << *it;
    }
    ASSERT_TRUE(mesh.AcquireFlagBit(21));  // given back

    // Someone else holds the bit: their marks stay, the grouping is the same.
    mesh.SetTriangleFlag(3, 21);
    generator.SetMode(0);
    ASSERT_TRUE(generator.Compute());
    // Triangle 3 belongs to the second side. If its foreign mark were taken for the generator's
    // own, that side could lose a triangle and the sizes would no longer be six twos.
    EXPECT_EQ(GroupSizes(generator), std::vector<size_t>(6, 2));
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        EXPECT_EQ(mesh.IsTriangleFlagSet(*it, 21), *it == 3) << *it;
    }
    mesh.ReleaseFlagBit(21);
}

TEST(FaceGroupGeneratorTest, SettersClampAndResetKeepsTheResult)
{
    FaceGroupGenerator generator;
    EXPECT_EQ(generator.GetMode(), 0);
    EXPECT_EQ(generator.GetAngleThreshold(), 10.0f);
    EXPECT_EQ(generator.GetSmallGroupThreshold(), 0);
    generator.SetAngleThreshold(120.0f);
    EXPECT_EQ(generator.GetAngleThreshold(), 90.0f);
    generator.SetAngleThreshold(-5.0f);
    EXPECT_EQ(generator.GetAngleThreshold(), 0.0f);
    generator.SetSmallGroupThreshold(-3);
    EXPECT_EQ(generator.GetSmallGroupThreshold(), 0);
    generator.SetSmallGroupThreshold(4);
    EXPECT_EQ(generator.GetSmallGroupThreshold(), 4);

    const auto pCube = MakeCube();
    generator.SetSurface(pCube.get());
    generator.SetMode(1);
    ASSERT_TRUE(generator.Compute());
    generator.ResetParameters();
    EXPECT_EQ(generator.GetMode(), 0);
    EXPECT_EQ(generator.GetAngleThreshold(), 10.0f);
    EXPECT_EQ(generator.GetSmallGroupThreshold(), 0);
    // Still valid although the groups were computed in mode 1 and the mode is back at 0: validity
    // here does not mean that the result matches the current settings.
    EXPECT_TRUE(generator.IsValid());
}

TEST(FaceGroupGeneratorTest, WithoutTrianglesOrWithAnUnknownModeNothingIsRecorded)
{
    const struct
    {
        bool bEmptyMesh;
        int nMode;
    } cases[] = {{true, 0}, {false, 2}, {false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        const auto pSurface = c.bEmptyMesh ? std::make_shared<GSurface>() : MakeCube();
        FaceGroupGenerator generator;
        Configure(generator, *pSurface, c.nMode, 10.0f, 0);
        FaceGroupChange change;
        // No Compute beforehand: AppendToChange computes on demand, and a failed computation shows
        // as false with no entries and no valid result.
        EXPECT_FALSE(generator.AppendToChange(change));
        EXPECT_TRUE(change.GetEntries().empty());
        EXPECT_FALSE(generator.IsValid());
    }
    FaceGroupGenerator unbound;
    EXPECT_FALSE(unbound.Compute());
}

TEST(FaceGroupGeneratorTest, TheChangeWritesTheGroupsAndUndoesExactly)
{
    const auto pCube = MakeCube();
    VFTriangleMesh& mesh = *pCube->GetMesh();
    // Giving a triangle group 40 moves the mesh's counter to 41, which is where the new ids start.
    // It also gives the undo a value other than 0 to restore.
    mesh.SetTriangleGroup(5, 40);
    FaceGroupGenerator generator;
    Configure(generator, *pCube, 0, 10.0f, 0);
    FaceGroupChange change;
    ASSERT_TRUE(generator.AppendToChange(change));
    ASSERT_EQ(change.GetEntries().size(), 12u);
    EXPECT_EQ(change.GetEntries()[5].nOldGroupID, 40);
    change.Apply(mesh, true);
    std::map<unsigned, unsigned> groups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        groups[*it] = mesh.GetTriangleGroup(*it);
    }
    for (unsigned t = 0; t < 12; ++t) {
        // Integer division pairs the triangles of a side: triangles 4 and 5 both get 41 + 2 = 43,
        // and 11 gets 46.
        EXPECT_EQ(groups[t], 41 + t / 2) << t;
    }
    change.Apply(mesh, false);
    for (unsigned t = 0; t < 12; ++t) {
        EXPECT_EQ(mesh.GetTriangleGroup(t), t == 5 ? 40u : 0u) << t;
    }
}

}  // namespace
}  // namespace xgm
