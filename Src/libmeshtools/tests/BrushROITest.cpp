/*
 * Checks how a BrushROI carries one brush step over a small grid mesh. Initialize records
 * positions, weights and skip bits for the listed vertices, a smoothing or attraction step then
 * writes proposals into vNewPositions, and an apply or merge call moves them into the mesh or into
 * a MeshDisplacement layer. Skip bits decide which entries take part, so many tests pair a vertex
 * that may move with one that may not. The expected numbers are worked out by hand from the grid,
 * which has unit spacing, lies at z = 0 and has its centre vertex at the origin.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BrushTestUtil.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushROI.h"
#include "geometry/FalloffStamps.h"
#include "geometry/TransformedStamp3D.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/surface/ISpatialTargetQuery.h"

using brushtest::GridID;
using brushtest::Pos;
using Wm4::Vector3f;
using xgm::BrushROI;
using xgm::VFTriangleMesh;

namespace {

// Used where the expected value comes out of float arithmetic; values that should merely be
// carried over are compared with a tolerance of 0.
constexpr float kTol = 1e-6f;

// With fTol = 0 each component must be equal, which is how the tests show that a vertex was not
// touched at all.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float fTol, const std::string& sWhat = "")
{
    EXPECT_NEAR(expected.X(), actual.X(), fTol) << sWhat;
    EXPECT_NEAR(expected.Y(), actual.Y(), fTol) << sWhat;
    EXPECT_NEAR(expected.Z(), actual.Z(), fTol) << sWhat;
}

// ---- initialisation ----------------------------------------------------------------------

TEST(BrushROITest, InitializeFillsOneEntryPerVertexAndSkipsZeroWeights)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    roi.vVertices = {GridID(0, 0), GridID(1, 0), GridID(2, 2)};
    // Leftovers from an earlier step; Initialize has to clear them, or the old ids would be
    // reported as modified again.
    roi.vModified = {7, 8};
    // The weight falls off with distance from the origin: 1 at (0, 0), 1 - 1 = 0 at (1, 0), and at
    // the corner (2, 2) the negative 1 - 2.83 is raised to 0.
    auto pStamp = std::make_shared<brushtest::FunctionStamp>(1.0f, [](const Vector3f& p) {
        return std::max(0.0f, 1.0f - p.Length());
    });
    // Boundary vertices are not held here, so the corner is skipped for its zero weight alone,
    // while vBoundary still flags it.
    roi.Initialize(mesh, pStamp, false);
    ASSERT_EQ(3u, roi.vWeights.size());
    ASSERT_EQ(3u, roi.vSkip.size());
    ASSERT_EQ(3u, roi.vBoundary.size());
    EXPECT_TRUE(roi.vModified.empty());
    EXPECT_EQ(1.0f, roi.vWeights[0]);
    EXPECT_EQ(0.0f, roi.vWeights[1]);
    EXPECT_FALSE(roi.vSkip[0]);
    EXPECT_TRUE(roi.vSkip[1]);
    EXPECT_TRUE(roi.vSkip[2]);
    EXPECT_FALSE(roi.vBoundary[0]);
    EXPECT_TRUE(roi.vBoundary[2]);
    for (size_t i = 0; i < 3; ++i) {
        // Old and new positions both start as the mesh position, so an entry that no step touches
        // proposes to stay where it is.
        ExpectNear(Pos(mesh, roi.vVertices[i]), roi.vOrigPositions[i], 0.0f);
        ExpectNear(roi.vOrigPositions[i], roi.vNewPositions[i], 0.0f);
    }
}

TEST(BrushROITest, HoldBoundarySkipsFlaggedVertices)
{
    struct Row
    {
        bool bHold;
        bool bSkipBoundary;
    };
    for (const Row row : {Row{true, true}, Row{false, false}}) {
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        BrushROI roi;
        // The first vertex lies on the edge of the grid and the second one row inside. The flat
        // stamp gives both a non-zero weight, so only the hold flag can cause a skip.
        roi.vVertices = {GridID(0, -2), GridID(0, -1)};
        roi.Initialize(mesh, brushtest::FlatStamp(3.0f, 1.0f), row.bHold);
        EXPECT_EQ(row.bSkipBoundary, static_cast<bool>(roi.vSkip[0]));
        EXPECT_FALSE(roi.vSkip[1]);
    }
}

// UV weights come from vUVs; a vertex the caller gave no UV is skipped, so
// nothing writes an unset proposal over it.
TEST(BrushROITest, InitializeUVWithColorsWeightsByUVAndSkipsMissingUVs)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    mesh.SetVertexColor(GridID(0, 0), Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    BrushROI roi;
    roi.vVertices = {GridID(0, 0), GridID(1, 0), GridID(2, 0)};
    // Two UVs for three vertices. The constant stamp would weigh the third one too, so its skip
    // bit can only come from the missing UV.
    roi.vUVs = {Wm4::Vector2f(0.0f, 0.0f), Wm4::Vector2f(0.5f, 0.0f)};
    roi.InitializeUVWithColors(mesh, xgm::ConstantStampUV(1.0f, 1.0f), false);
    EXPECT_EQ(1.0f, roi.vWeights[0]);
    EXPECT_EQ(1.0f, roi.vWeights[1]);
    EXPECT_TRUE(roi.vSkip[2]);
    // Proposed colours start from the colours in the mesh, as the positions do.
    EXPECT_TRUE(roi.vNewColors[0] == Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1.0f));
    roi.ApplyPositions(mesh);
    ExpectNear(Vector3f(2, 0, 0), Pos(mesh, GridID(2, 0)), 0.0f);
}

// Without holding, a boundary vertex smooths along its boundary neighbours
// only: the raised interior neighbour does not pull it.
TEST(BrushROITest, SmoothStepMovesBoundaryVerticesAlongTheBoundary)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    brushtest::Lift(mesh, GridID(0, -2), 0.4f);
    brushtest::Lift(mesh, GridID(0, -1), 1.0f);
    BrushROI roi;
    roi.vVertices = {GridID(0, -2)};
    roi.Initialize(mesh, brushtest::FlatStamp(3.0f, 1.0f), false);
    std::vector<Vector3f> vScratch;
    // Weight 1 and step 0.5 take z from 0.4 to 0.4 + 0.5 * (-0.4) = 0.2. With the interior
    // neighbour at height 1 in the average, the result would be higher.
    roi.SmoothStep(mesh, 0.5f, vScratch);
    // Boundary neighbours (-1, -2, 0) and (1, -2, 0): L = (0, 0, -0.4).
    ExpectNear(Vector3f(0.0f, -2.0f, 0.2f), roi.vNewPositions[0], kTol);
}

// The step starts from the positions in the mesh, not from the record.
TEST(BrushROITest, SmoothStepReadsCurrentPositions)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    roi.vVertices = {GridID(0, 0)};
    roi.Initialize(mesh, brushtest::FlatStamp(3.0f, 0.5f), false);
    // Lifted after Initialize, so the record still holds z = 0 while the mesh has 0.8. The ring is
    // flat, so the step gives 0.8 + 1 * 0.5 * (0 - 0.8) = 0.4; starting from the record would give
    // 0.
    brushtest::Lift(mesh, GridID(0, 0), 0.8f);
    std::vector<Vector3f> vScratch;
    roi.SmoothStep(mesh, 1.0f, vScratch);
    ExpectNear(Vector3f(0.0f, 0.0f, 0.4f), roi.vNewPositions[0], kTol);
}

TEST(BrushROITest, LaplaciansLeaveSkippedEntriesAlone)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    brushtest::Lift(mesh, GridID(1, 0), 0.6f);
    BrushROI roi;
    roi.vVertices = {GridID(0, 0), GridID(1, 0)};
    // The spot covers only the centre vertex; (1, 0) gets weight 0 and is skipped.
    roi.Initialize(mesh, brushtest::SpotStamp(1.0f, Vector3f(0, 0, 0)), false);
    // The value 7 marks entries that were not written: the output must have one slot per vertex,
    // and slots of skipped vertices keep what they held.
    std::vector<Vector3f> vOut(2, Vector3f(7.0f, 7.0f, 7.0f));
    roi.ComputeLaplacians(mesh, vOut);
    ExpectNear(Vector3f(0.0f, 0.0f, 0.1f), vOut[0], kTol);  // one of six neighbours at 0.6
    ExpectNear(Vector3f(7.0f, 7.0f, 7.0f), vOut[1], 0.0f);
    // The cotangent ring of the grid's point-symmetric ring: opposite
    // neighbours weigh the same, so only the raised one shows, by its weight.
    std::vector<Vector3f> vCot(2, Vector3f(7.0f, 7.0f, 7.0f));
    // Puts the neighbour back to z = 0, so that only the centre is raised. Any weights that sum to
    // 1 then give 0 - 0.4 in z, and the symmetric ring cancels x and y.
    brushtest::Lift(mesh, GridID(1, 0), 0.0f);
    brushtest::Lift(mesh, GridID(0, 0), 0.4f);
    roi.ComputeCotangentLaplacians(mesh, vCot);
    ExpectNear(Vector3f(0.0f, 0.0f, -0.4f), vCot[0], kTol);
    ExpectNear(Vector3f(7.0f, 7.0f, 7.0f), vCot[1], 0.0f);
}

// Vertices that enter the moved stamp start moving; those that leave keep a
// zero weight but stay unskipped; held boundary vertices stay skipped.
TEST(BrushROITest, UpdateWeightsClearsSkipBitsAndNeverSetsThem)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    roi.vVertices = {GridID(0, 0), GridID(1, 0), GridID(2, 0)};
    auto pSpot = brushtest::SpotStamp(1.0f, Vector3f(0, 0, 0));
    roi.Initialize(mesh, pSpot, true);
    EXPECT_FALSE(roi.vSkip[0]);
    EXPECT_TRUE(roi.vSkip[1]);
    // The wrapper moves the spot without changing pSpot: with its origin at (1, 0, 0), the second
    // vertex is the one at full weight.
    xgm::TransformedStamp3D moved(pSpot);
    moved.SetOrigin(Vector3f(1.0f, 0.0f, 0.0f));
    roi.UpdateWeights(mesh, moved, true);
    EXPECT_EQ(0.0f, roi.vWeights[0]);
    EXPECT_FALSE(roi.vSkip[0]);
    EXPECT_EQ(1.0f, roi.vWeights[1]);
    EXPECT_FALSE(roi.vSkip[1]);
    moved.SetOrigin(Vector3f(2.0f, 0.0f, 0.0f));
    roi.UpdateWeights(mesh, moved, true);
    // A held vertex still gets its weight; the skip bit alone keeps it from moving.
    EXPECT_EQ(1.0f, roi.vWeights[2]);
    EXPECT_TRUE(roi.vSkip[2]);  // held boundary vertex
}

TEST(BrushROITest, ApplyAndRestoreTouchOnlyNonSkippedVertices)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    roi.vVertices = {GridID(0, 0), GridID(1, 0)};
    roi.Initialize(mesh, brushtest::SpotStamp(1.0f, Vector3f(0, 0, 0)), false);
    roi.vNewPositions[0] = Vector3f(0, 0, 1);
    // A proposal for a skipped vertex. ApplyPositions must ignore it, so the vertex stays at z =
    // 0.
    roi.vNewPositions[1] = Vector3f(1, 0, 1);
    roi.ApplyPositions(mesh);
    ExpectNear(Vector3f(0, 0, 1), Pos(mesh, GridID(0, 0)), 0.0f);
    ExpectNear(Vector3f(1, 0, 0), Pos(mesh, GridID(1, 0)), 0.0f);
    // Goes back to the positions recorded by Initialize, not to those from before the last apply.
    roi.RestorePositions(mesh);
    ExpectNear(Vector3f(0, 0, 0), Pos(mesh, GridID(0, 0)), 0.0f);
}

// ---- attraction ----------------------------------------------------------------------------

class PlaneTarget : public xgm::ISpatialTargetQuery
{
public:
    PlaneTarget(float fHeight, bool bAnswers) : m_fHeight(fHeight), m_bAnswers(bAnswers) {}
    // Answers the foot of the perpendicular on the plane z = m_fHeight. The point is written even
    // when the answer is false, so a caller that ignores the return value would move the vertex
    // and fail the "no answer" row.
    bool FindNearestPoint(const Vector3f& vPoint, Vector3f& vNearest, Vector3f*, float) override
    {
        vNearest = Vector3f(vPoint.X(), vPoint.Y(), m_fHeight);
        return m_bAnswers;
    }

private:
    float m_fHeight;
    bool m_bAnswers;
};

TEST(BrushROITest, AttractToTargetMovesByWeightStrengthAndCappedDistance)
{
    struct Row
    {
        const char* pName;
        float fTargetZ;
        bool bAnswers;
        float fWeight, fStrength, fRadius;
        float fExpectedZ;
    };
    // For "far, capped" the distance 3 is cut to 0.5 * 2 = 1, giving 0.5 * 0.25 * 1 = 0.125. At
    // strength 2 the factor (0.5 * 2)^2 is 1, so a full-weight vertex lands on the target, here
    // downwards. In the row at the target, a NaN from dividing by a tiny distance would fail the
    // comparison.
    const Row rows[] = {
        // w (0.5 A)^2 min(t, 0.5 R)
        {"near", 0.4f, true, 1.0f, 1.0f, 2.0f, 0.25f * 0.4f},
        {"far, capped", 3.0f, true, 0.5f, 1.0f, 2.0f, 0.5f * 0.25f * 1.0f},
        {"strength 2", -0.2f, true, 1.0f, 2.0f, 2.0f, -0.2f},
        {"at the target", 0.0000005f, true, 1.0f, 1.0f, 2.0f, 0.0f},
        {"no answer", 1.0f, false, 1.0f, 1.0f, 2.0f, 0.0f},
    };
    for (const Row& row : rows) {
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        BrushROI roi;
        roi.vVertices = {GridID(0, 0)};
        auto pStamp = brushtest::FlatStamp(row.fRadius, row.fWeight);
        roi.Initialize(mesh, pStamp, false);
        xgm::BrushContext context;
        context.pMesh = &mesh;
        context.pProjectionTarget = std::make_shared<PlaneTarget>(row.fTargetZ, row.bAnswers);
        context.fAttractStrength = row.fStrength;
        // True means that the attraction pass ran, not that anything moved: the row without an
        // answer returns true as well.
        EXPECT_TRUE(roi.Attract(context, *pStamp)) << row.pName;
        EXPECT_NEAR(row.fExpectedZ, roi.vNewPositions[0].Z(), kTol) << row.pName;
    }
}

TEST(BrushROITest, AttractRunsOnlyWithATargetAndAStrength)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    roi.vVertices = {GridID(0, 0)};
    auto pStamp = brushtest::FlatStamp(1.0f, 1.0f);
    roi.Initialize(mesh, pStamp, false);
    xgm::BrushContext context;
    context.fAttractStrength = 1.0f;
    // A strength without a target is not enough, and neither is a target with strength 0 below.
    // False tells the caller that no proposal was changed.
    EXPECT_FALSE(roi.Attract(context, *pStamp));
    context.pProjectionTarget = std::make_shared<PlaneTarget>(1.0f, true);
    context.fAttractStrength = 0.0f;
    EXPECT_FALSE(roi.Attract(context, *pStamp));
    EXPECT_EQ(0.0f, roi.vNewPositions[0].Z());
}

// ---- lists -----------------------------------------------------------------------------------

TEST(BrushROITest, SelectByBitAndModifiedUnion)
{
    std::vector<unsigned> vOut = {99};
    // The last argument reverses the test, so the entries with a false bit, 5 and 7, are chosen.
    // They are appended, and the 99 already in the list stays.
    xgm::SelectByBit({4, 5, 6, 7}, vOut, {true, false, true, false}, true);
    EXPECT_EQ((std::vector<unsigned>{99, 5, 7}), vOut);

    std::vector<BrushROI> vROIs(2);
    vROIs[0].vModified = {9, 3, 5};
    vROIs[1].vModified = {5, 1, 9};
    vROIs[0].vVertices = {2, 1};
    vROIs[1].vVertices = {1, 0};
    // Unlike SelectByBit, this replaces the contents of vOut. The ids come out sorted and without
    // duplicates, although 5 and 9 appear in both records.
    xgm::GetModifiedVertices(vROIs, vOut);
    EXPECT_EQ((std::vector<unsigned>{1, 3, 5, 9}), vOut);
    xgm::GetROIVertices(vROIs, vOut);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), vOut);
}

TEST(BrushROITest, EdgeLengthStatsMeasureEachEdgeOnce)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    // The first two triangles, (0, 1, 6) and (0, 6, 5), walked a-b, b-c, c-a:
    // 0-1 and 1-6 (length 1) and 0-6 (sqrt 2) are measured; 6-0, 6-5 and 5-0
    // start at the larger id and are not.
    float fMin, fMax, fAverage;
    xgm::GetTriangleEdgeLengthStats(mesh, {0, 1}, fMin, fMax, fAverage);
    EXPECT_NEAR(1.0f, fMin, kTol);
    EXPECT_NEAR(std::sqrt(2.0f), fMax, kTol);
    EXPECT_NEAR((2.0f + std::sqrt(2.0f)) / 3.0f, fAverage, kTol);
    // Without triangles the minimum and maximum keep their starting values, which are the wrong
    // way round, and the average is 0 instead of a division by zero. Callers must expect a minimum
    // larger than the maximum.
    xgm::GetTriangleEdgeLengthStats(mesh, {}, fMin, fMax, fAverage);
    EXPECT_EQ(FLT_MAX, fMin);
    EXPECT_EQ(-FLT_MAX, fMax);
    EXPECT_EQ(0.0f, fAverage);
}

// ---- merges ----------------------------------------------------------------------------------

TEST(BrushROITest, MergePositionsWeightsEachProposalByWeightPlusATenth)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    const unsigned shared = GridID(0, 0), only2 = GridID(1, 0), skipped = GridID(-1, 0);
    // The records are filled by hand, without Initialize: the merge needs only vertices,
    // proposals, weights and skip bits. The shared vertex sits at a different index in each
    // record, so proposals have to be matched by vertex id.
    std::vector<BrushROI> vROIs(2);
    vROIs[0].vVertices = {shared, skipped};
    vROIs[0].vNewPositions = {Vector3f(1, 2, 3), Vector3f(5, 5, 5)};
    vROIs[0].vWeights = {1.0f, 0.0f};
    vROIs[0].vSkip = {false, true};
    vROIs[1].vVertices = {only2, shared};
    vROIs[1].vNewPositions = {Vector3f(4, 0, 1), Vector3f(-1, 0, 2)};
    vROIs[1].vWeights = {0.25f, 0.5f};
    vROIs[1].vSkip = {false, false};
    // Shared z: (1.1 * 3 + 0.6 * 2) / 1.7 = 2.65. For a vertex in one record the factor cancels,
    // 0.35 p / 0.35 = p, so even a small weight takes the whole proposal.
    xgm::MergeROIPositions(vROIs, mesh);

    const Vector3f vExpected = (1.1f * Vector3f(1, 2, 3) + 0.6f * Vector3f(-1, 0, 2)) / 1.7f;
    ExpectNear(vExpected, Pos(mesh, shared), kTol, "shared");
    ExpectNear(Vector3f(4, 0, 1), Pos(mesh, only2), kTol, "second record only");
    ExpectNear(Vector3f(-1, 0, 0), Pos(mesh, skipped), 0.0f, "skipped");
    Vector3f p, n;
    // The normal is not fitted to the moved position, so normals have to be computed again after a
    // merge.
    mesh.GetVertex(shared, p, &n);
    ExpectNear(Vector3f(0, 0, 1), n, 0.0f, "placeholder normal");
}

class DisplacementMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brushtest::MakeGrid(m_Mesh);
        m_Mesh.AddVertexAttribute(&m_Disp);
        m_Disp.BeginNewStamp();
    }
    // Detaches the layer while both objects exist; m_Disp is destroyed before m_Mesh, which would
    // otherwise be left with a pointer to a dead attribute.
    void TearDown() override { m_Mesh.RemoveVertexAttribute(&m_Disp); }

    // Must be declared before m_Disp, whose initialiser takes its address and which has to be
    // destroyed first.
    VFTriangleMesh m_Mesh;
    xgm::MeshDisplacement m_Disp{&m_Mesh};
};

TEST_F(DisplacementMergeTest, ModesLayerOrKeepTheLonger)
{
    const Vector3f up(0, 0, 1), side(1, 0, 0);
    struct Row
    {
        const char* pName;
        // In these rows 1 layers the proposal on the old displacement, while 0 and 2 keep the
        // longer of the two.
        int nMode;
        float fMax;
        Vector3f vOld;  // current displacement (zero: none)
        Vector3f vNew;  // proposal relative to the base
        Vector3f vExpected;
    };
    // Length of the blended direction (0.25, 0, 0.75), about 0.79. Dividing by it makes the
    // direction a unit vector, so the layered row ends at 0.75 / 0.79 times that, about (0.237, 0,
    // 0.712).
    const float d = std::sqrt(0.75f * 0.75f + 0.25f * 0.25f);
    // The maximum limits only the layered mode: "max: old longer" keeps length 2 although fMax is
    // 1.
    const Row rows[] = {
        {"no old displacement", 1, 1.0f, Vector3f(0, 0, 0), side, side},
        {"no new displacement", 0, 1.0f, 0.5f * up, Vector3f(0, 0, 0), 0.5f * up},
        // Already displaced by M or more: k = 0, length clamped to M, old direction.
        {"layered beyond the maximum", 1, 1.0f, 1.5f * up, side, up},
        // k = (0.5 / 1)^2; length 0.5 + 0.25; direction (0.75 up + 0.25 side).
        {"layered", 1, 1.0f, 0.5f * up, side, (0.75f / d) * (0.75f * up + 0.25f * side)},
        {"max: new longer", 0, 1.0f, 0.5f * up, side, side},
        {"max: old longer", 2, 1.0f, 2.0f * up, side, 2.0f * up},
        {"max: tie takes the new", 0, 1.0f, up, side, side},
    };
    const unsigned v = GridID(0, 0);
    const Vector3f base = Pos(m_Mesh, v);
    const Vector3f savedNormal(0, 0, 1);
    for (const Row& row : rows) {
        m_Disp.BeginNewStamp();
        // A zero vOld means that the vertex is not given to the layer at all, which is a different
        // case from a displacement of length 0.
        if (row.vOld.Length() > 0.0f) {
            m_Disp.InitVertex(v, base + row.vOld, up);
        }
        std::vector<BrushROI> vROIs(1);
        vROIs[0].vVertices = {v};
        vROIs[0].vNewPositions = {base + row.vNew};
        // With a single proposal the weight cancels, 0.8 p / 0.8 = p, so the value does not show
        // in the results.
        vROIs[0].vWeights = {0.7f};
        vROIs[0].vSkip = {false};
        xgm::MergeROIDisplacements(vROIs, m_Disp, row.nMode, row.fMax);
        Vector3f p, n;
        m_Disp.GetVertex(v, p);
        ExpectNear(base + row.vExpected, p, kTol, row.pName);
        // Reads the mesh, not the layer, and reuses p, which now holds the base position.
        m_Mesh.GetVertex(v, p, &n);
        ExpectNear(savedNormal, n, 0.0f, std::string(row.pName) + ": normal put back");
        ExpectNear(base, p, 0.0f, std::string(row.pName) + ": mesh position untouched");
    }
}

// The displaced forms read and write the layer's current positions and
// leave the mesh alone.
TEST_F(DisplacementMergeTest, DisplacedFormsWorkOnTheLayer)
{
    const unsigned v = GridID(0, 0);
    // Only this vertex is displaced; its ring stays at the flat mesh positions.
    m_Disp.InitVertex(v, Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    BrushROI roi;
    roi.vVertices = {v, GridID(1, 0)};
    roi.vUVs = {Wm4::Vector2f(0.0f, 0.0f), Wm4::Vector2f(0.0f, 0.0f)};
    roi.InitializeUVDisplaced(m_Disp, xgm::ConstantStampUV(1.0f, 0.5f), false);
    ExpectNear(Vector3f(0, 0, 1), roi.vOrigPositions[0], 0.0f);
    std::vector<Vector3f> vScratch;
    roi.SmoothStepDisplaced(m_Disp, 1.0f, vScratch);
    // Half way from (0, 0, 1) to the flat ring's centroid.
    ExpectNear(Vector3f(0, 0, 0.5f), roi.vNewPositions[0], kTol);
    roi.ApplyPositionsDisplaced(m_Disp);
    Vector3f p;
    m_Disp.GetVertex(v, p);
    ExpectNear(Vector3f(0, 0, 0.5f), p, kTol);
    // The mesh still has z = 0 after the apply: the displaced position exists only in the layer.
    ExpectNear(Vector3f(0, 0, 0), Pos(m_Mesh, v), 0.0f);
    roi.RestorePositionsDisplaced(m_Disp);
    m_Disp.GetVertex(v, p);
    ExpectNear(Vector3f(0, 0, 1), p, 0.0f);
}

TEST_F(DisplacementMergeTest, SharedVerticesAverageTheirProposals)
{
    const unsigned v = GridID(0, 0);
    std::vector<BrushROI> vROIs(2);
    for (size_t r = 0; r < 2; ++r) {
        vROIs[r].vVertices = {v};
        vROIs[r].vSkip = {false};
    }
    vROIs[0].vNewPositions = {Vector3f(0, 0, 1)};
    vROIs[0].vWeights = {1.0f};
    vROIs[1].vNewPositions = {Vector3f(0, 0, 2)};
    vROIs[1].vWeights = {0.5f};
    // The vertex has no old displacement, so the averaged proposal is taken as it is: (1.1 + 1.2)
    // / 1.7 = 1.35, well below the maximum of 10.
    xgm::MergeROIDisplacements(vROIs, m_Disp, 0, 10.0f);
    Vector3f p;
    m_Disp.GetVertex(v, p);
    ExpectNear(Vector3f(0, 0, (1.1f * 1.0f + 0.6f * 2.0f) / 1.7f), p, kTol);
}

}  // namespace
