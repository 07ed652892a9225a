/*
 * Checks the UV-stamped surface brush operations against values worked out by hand. A case builds
 * a small grid or strip, wraps its vertices in a region whose UVs are the planar coordinates, and
 * runs Apply with a stamp of known weights. With only pMesh in the context the result is read from
 * the mesh; with pDisplacement also set it is read from the layer, and the mesh stays as the base.
 * The tables hold factories, so a row gets a fresh operation. Later tests cover queries, defaults,
 * copies, edge lengths for refinement and registration with the brush manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrushTestUtil.h"
#include "BrushTools/BrushOpNameTable.h"
#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/StandardBrushOpsRegistration.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Brushes/ColorBrushOps.h"
#include "Brushes/StandardBrushOpsUV.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh_processing/MeshRefinement.h"
#include "platform/DebugOutput.h"
#include "spatial/ViewFrustum.h"

using brushtest::GridID;
using brushtest::Pos;
using Wm4::Vector2f;
using Wm4::Vector3f;
using xgm::BrushOperationUV;
using xgm::BrushROI;
using xgm::BrushSettings;
using xgm::ScalarStampUV;
using xgm::VFTriangleMesh;

namespace {

constexpr float kTol = 1e-6f;
constexpr float kSqrt2 = 1.41421356237f;

using OpFactory = std::function<std::shared_ptr<BrushOperationUV>()>;

// The lambda captures the arguments by value, so a factory can sit in a table and be called
// repeatedly, each call building a new operation. Make<xgm::Draw2OpUV>(-1.0f) passes a negative
// depth factor, which selects the built-in 0.05, as CopiesKeepTheDepthFactor pins down.
template <class Op, class... Args>
OpFactory Make(Args... args)
{
    return [=]() { return std::make_shared<Op>(args...); };
}

// Compares per component so that a failure shows the axis. A NaN on either side fails at any
// tolerance.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float fTol, const std::string& sWhat)
{
    EXPECT_NEAR(expected.X(), actual.X(), fTol) << sWhat;
    EXPECT_NEAR(expected.Y(), actual.Y(), fTol) << sWhat;
    EXPECT_NEAR(expected.Z(), actual.Z(), fTol) << sWhat;
}

// Fields not set here keep what BrushSettings gives them on construction, so a test that depends
// on another one, such as bHoldBoundary, has to set it itself.
BrushSettings SettingsOf(float fStrength, int nIterations, bool bInvert = false)
{
    BrushSettings settings;
    settings.fStrength = fStrength;
    settings.nIterations = nIterations;
    settings.bInvert = bInvert;
    return settings;
}

// Snapshots the mesh in AllVertices order. Callers index the result by vertex ID, which works only
// while the IDs run from 0 without gaps in that order.
std::vector<Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    for (unsigned i : brushtest::AllVertices(mesh)) {
        v.push_back(Pos(mesh, i));
    }
    return v;
}

// The whole grid as the region, UVs its own x and y.
void FillRegion(const VFTriangleMesh& mesh, BrushROI& roi)
{
    // vUVs runs parallel to vVertices, entry i belonging to vVertices[i], so the vertex list has
    // to be filled first. Lifting a vertex beforehand does not disturb its UV, since height does
    // not enter.
    roi.vVertices = brushtest::AllVertices(mesh);
    roi.vUVs = brushtest::PlanarUVs(mesh, roi.vVertices);
}

// ---- the mesh path, hand-worked --------------------------------------------------------------

struct OpCase
{
    const char* pName;
    OpFactory make;
    float fLift;  // height of the centre vertex before the stamp
    std::shared_ptr<ScalarStampUV> pStamp;
    BrushSettings settings;
    float fExpectedZ;  // of the centre vertex afterwards
};

TEST(StandardBrushOpsUVTest, MeshPathHandWorked)
{
    using brushtest::SpotStampUV;
    const Vector2f o(0.0f, 0.0f);
    // The spot stamps give weight to the centre alone, so its neighbours stay at height 0 and a
    // smoothing step simply scales the centre's height. ShrinkSmooth at strength 0.5 keeps 0.75
    // per pass: 0.4 becomes 0.3, then 0.225.
    const auto centre1 = SpotStampUV(1.0f, o);
    const auto centre2 = SpotStampUV(2.0f, o);
    // Five BubbleSmooth passes come to four factors of 1.0625 and one of 0.75: 0.4 * 1.274429 *
    // 0.75 = 0.382329. A single pass shows only the 0.75, so the k5 row is the one that exercises
    // the growing factor.
    const float bubble5 = 0.4f * 1.0625f * 1.0625f * 1.0625f * 1.0625f * 0.75f;
    // In the formulas w is the stamp weight, r the radius, s the strength and d the depth factor:
    // 0.05 for Draw2, 0.15 for Draw3 and 1 for DrawMax. With w = r = 1 and s = 0.5 the moves are
    // 0.0125, 0.0375 and 0.25. Passes add up on this path, so DrawMax k2 reaches 0.5. The
    // inflation term of Draw changes sign with the radius: 0.6099 at r = 1, but 2.4569 - 3.694 =
    // -1.2371 at r = 2, hence the deflating row.
    const OpCase rows[] = {
        // w^2 r s^2 d = 0.0125 along N, then smoothed with alpha s^2 0.4 = 0.1.
        {"Draw2", Make<xgm::Draw2OpUV>(-1.0f), 0.0f, centre1, SettingsOf(0.5f, 1), 0.01125f},
        {"Draw2 inverted", Make<xgm::Draw2OpUV>(-1.0f), 0.0f, centre1, SettingsOf(0.5f, 1, true), -0.01125f},
        // Draw3 and DrawMax never smooth: the move stands as it is.
        {"Draw3", Make<xgm::Draw2DisplacedLayeredOpUV>(), 0.0f, centre1, SettingsOf(0.5f, 1), 0.0375f},
        {"DrawMax", Make<xgm::Draw2DisplacedMaxOpUV>(), 0.0f, centre1, SettingsOf(0.5f, 1), 0.25f},
        {"DrawMax k2", Make<xgm::Draw2DisplacedMaxOpUV>(), 0.0f, centre1, SettingsOf(0.5f, 2), 0.5f},
        // Zero strength: no move and no smoothing of the raised vertex.
        {"Draw2 zero strength", Make<xgm::Draw2OpUV>(-1.0f), 0.4f, centre1, SettingsOf(0.0f, 3), 0.4f},
        {"Inflate r2", Make<xgm::InflateOpUV>(), 0.0f, centre2, SettingsOf(0.5f, 1), 0.0025f},
        {"ShrinkSmooth k1", Make<xgm::SmoothOpUV>(), 0.4f, centre2, SettingsOf(0.5f, 1), 0.3f},
        {"ShrinkSmooth k2", Make<xgm::SmoothOpUV>(), 0.4f, centre2, SettingsOf(0.5f, 2), 0.225f},
        {"BubbleSmooth k1", Make<xgm::SmoothInflateOpUV>(), 0.4f, centre2, SettingsOf(0.5f, 1), 0.3f},
        {"BubbleSmooth k5", Make<xgm::SmoothInflateOpUV>(), 0.4f, centre2, SettingsOf(0.5f, 5), bubble5},
        // BubbleSmooth at 0.75 s inflating by 2.4569 - 1.847 r.
        {"Draw r1 k2", Make<xgm::DrawOpUV>(), 0.4f, centre1, SettingsOf(0.5f, 2), 0.3248926f},
        {"Draw r2 k2 deflates", Make<xgm::DrawOpUV>(), 0.4f, centre2, SettingsOf(0.5f, 2), 0.2356089f},
    };
    for (const OpCase& row : rows) {
        // Apply changes positions in place, so each row needs its own mesh; a shared one would
        // start from the previous row's result.
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        brushtest::Lift(mesh, GridID(0, 0), row.fLift);
        const std::vector<Vector3f> vBefore = Positions(mesh);
        BrushROI roi;
        FillRegion(mesh, roi);
        xgm::BrushContext context;
        context.pMesh = &mesh;
        xgm::ScreenBoundsAccumulator bounds;
        row.make()->Apply(context, roi, row.settings, row.pStamp, &bounds);
        EXPECT_NEAR(row.fExpectedZ, Pos(mesh, GridID(0, 0)).Z(), kTol) << row.pName;
        // The centre is listed even in the zero-strength row, where it does not move: having
        // weight under the stamp is what counts, not a changed position.
        EXPECT_EQ(std::vector<unsigned>{GridID(0, 0)}, roi.vModified) << row.pName;
        for (unsigned v : brushtest::AllVertices(mesh)) {
            if (v != GridID(0, 0)) {
                ExpectNear(vBefore[v], Pos(mesh, v), 0.0f, std::string(row.pName) + " moved a vertex outside");
            }
        }
        // The bounds cover the old and the new height.
        EXPECT_NEAR(std::min(row.fLift, row.fExpectedZ), bounds.Get3DBounds().Min[2], kTol) << row.pName;
        // Only the start and end heights may enter the bounds. For BubbleSmooth k5 these are 0.4
        // and 0.382329, so a height from between the passes, such as 0.4 * 1.0625 = 0.425, would
        // widen the box and fail the row.
        EXPECT_NEAR(std::max(row.fLift, row.fExpectedZ), bounds.Get3DBounds().Max[2], kTol) << row.pName;
    }
}

// The weights follow the UVs the tool gave, not the positions.
TEST(StandardBrushOpsUVTest, WeightsComeFromTheUVsNotThePositions)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    BrushROI roi;
    FillRegion(mesh, roi);
    // Swap the UVs of the centre and its right neighbour: the stamp at the
    // centre's UV now lands on the neighbour.
    std::swap(roi.vUVs[GridID(0, 0)], roi.vUVs[GridID(1, 0)]);
    xgm::BrushContext context;
    context.pMesh = &mesh;
    // DrawMax does not smooth, so the neighbour shows its full move of 0.25 and the centre, now
    // without weight, must stay at exactly 0.
    xgm::Draw2DisplacedMaxOpUV op;
    op.Apply(context, roi, SettingsOf(0.5f, 1), brushtest::SpotStampUV(1.0f, Vector2f(0, 0)), nullptr);
    EXPECT_EQ(0.0f, Pos(mesh, GridID(0, 0)).Z());
    EXPECT_NEAR(0.25f, Pos(mesh, GridID(1, 0)).Z(), kTol);
}

// Zero weight everywhere, or every vertex held on the boundary: no mesh-path
// operation moves anything or lists a vertex.
TEST(StandardBrushOpsUVTest, SkippedVerticesNeverMove)
{
    // The nudge is not in this list because it works only with a displacement layer, and the
    // context below has none.
    const OpFactory ops[] = {Make<xgm::DrawOpUV>(),           Make<xgm::Draw2OpUV>(-1.0f),
                             Make<xgm::Draw2DisplacedLayeredOpUV>(), Make<xgm::Draw2DisplacedMaxOpUV>(),
                             Make<xgm::InflateOpUV>(),        Make<xgm::SmoothInflateOpUV>(),
                             Make<xgm::SmoothOpUV>()};
    struct Row
    {
        const char* pWhat;
        bool bStrip;  // every strip vertex is a boundary vertex
        float fWeight;
        bool bHold;
    };
    // Each row leaves a single reason to stay put: in the first the weight is 0 and the boundary
    // is free, in the second the weight is 1 and only bHoldBoundary stops the vertices.
    const Row rows[] = {{"zero weight", false, 0.0f, false}, {"held boundary", true, 1.0f, true}};
    for (const Row& row : rows) {
        for (const OpFactory& make : ops) {
            VFTriangleMesh mesh;
            if (row.bStrip) {
                brushtest::MakeStrip(mesh);
            } else {
                brushtest::MakeGrid(mesh);
            }
            // One raised vertex gives the smoothing operations something to pull on. On a flat
            // mesh smoothing would change nothing even if it ran, and the test would pass for the
            // wrong reason.
            brushtest::Lift(mesh, 1, 0.3f);
            const std::vector<Vector3f> vBefore = Positions(mesh);
            BrushROI roi;
            FillRegion(mesh, roi);
            xgm::BrushContext context;
            context.pMesh = &mesh;
            BrushSettings settings = SettingsOf(0.7f, 3);
            settings.bHoldBoundary = row.bHold;
            const auto pOp = make();
            pOp->Apply(context, roi, settings, brushtest::FlatStampUV(2.0f, row.fWeight), nullptr);
            EXPECT_EQ(vBefore, Positions(mesh)) << pOp->GetClassName() << " " << row.pWhat;
            EXPECT_TRUE(roi.vModified.empty()) << pOp->GetClassName() << " " << row.pWhat;
        }
    }
}

// ---- the displacement path ------------------------------------------------------------------------

class DisplacedUVTest : public ::testing::Test
{
protected:
    // The layer is attached once the grid exists, and a stamp is begun before any test writes to
    // it. Tests that call Apply more than once begin a new stamp before each call.
    void SetUp() override
    {
        brushtest::MakeGrid(m_Mesh);
        m_Mesh.AddVertexAttribute(&m_Disp);
        m_Disp.BeginNewStamp();
        FillRegion(m_Mesh, m_ROI);
        m_Context.pMesh = &m_Mesh;
        m_Context.pDisplacement = &m_Disp;
    }
    // Detaches the layer while both objects are alive. m_Disp is declared after m_Mesh and is
    // therefore destroyed first, so a layer still attached would be gone before its mesh.
    void TearDown() override { m_Mesh.RemoveVertexAttribute(&m_Disp); }

    // Reads the layer, while Pos reads the base position in the mesh. Comparing the two shows that
    // a stamp changed one and not the other.
    Vector3f Displaced(unsigned vID) const
    {
        Vector3f p;
        m_Disp.GetVertex(vID, p);
        return p;
    }

    VFTriangleMesh m_Mesh;
    // Takes the address of m_Mesh, so m_Mesh has to stay declared above it.
    xgm::MeshDisplacement m_Disp{&m_Mesh};
    BrushROI m_ROI;
    xgm::BrushContext m_Context;
};

// The strength enters once and is divided by sqrt(2): the displacement is
// 1 / (sqrt(2) s) times the mesh path's move. Draw3 and DrawMax do not
// smooth, so the whole move shows.
TEST_F(DisplacedUVTest, DisplacementIsTheMeshMoveOverSqrt2S)
{
    struct Row
    {
        const char* pName;
        OpFactory make;
        float fStrength;
        float fRadius;
        bool bFlat;  // every vertex moves alike, so the centre's smoothing step is zero
    };
    // In the first row the mesh moves by 0.25 and the layer must show 0.25 / (1.41421 * 0.5) =
    // 0.353553. A row cannot use strength 0, because the expected value divides by it.
    const Row rows[] = {{"DrawMax s0.5", Make<xgm::Draw2DisplacedMaxOpUV>(), 0.5f, 1.0f, false},
                        {"DrawMax s0.8 r2", Make<xgm::Draw2DisplacedMaxOpUV>(), 0.8f, 2.0f, false},
                        {"Draw3 s0.3", Make<xgm::Draw2DisplacedLayeredOpUV>(), 0.3f, 1.5f, false},
                        {"Draw2 flat s0.5", Make<xgm::Draw2OpUV>(-1.0f), 0.5f, 1.0f, true},
                        {"Draw2 flat s0.7 r3", Make<xgm::Draw2OpUV>(-1.0f), 0.7f, 3.0f, true}};
    for (const Row& row : rows) {
        const std::shared_ptr<ScalarStampUV> pStamp =
            row.bFlat ? std::shared_ptr<ScalarStampUV>(brushtest::FlatStampUV(row.fRadius, 1.0f))
                      : std::shared_ptr<ScalarStampUV>(brushtest::SpotStampUV(row.fRadius, Vector2f(0, 0)));
        // The reference move is taken on a separate mesh without a layer. Running the mesh path on
        // m_Mesh would shift the base that the displaced run starts from.
        VFTriangleMesh plain;
        brushtest::MakeGrid(plain);
        BrushROI roi;
        FillRegion(plain, roi);
        xgm::BrushContext plainContext;
        plainContext.pMesh = &plain;
        row.make()->Apply(plainContext, roi, SettingsOf(row.fStrength, 1), pStamp, nullptr);
        const float fMeshMove = Pos(plain, GridID(0, 0)).Z();
        // With a reference move of 0 both sides could agree at 0 and the comparison would prove
        // nothing.
        ASSERT_GT(fMeshMove, 0.0f) << row.pName;

        m_Disp.BeginNewStamp();
        row.make()->Apply(m_Context, m_ROI, SettingsOf(row.fStrength, 1), pStamp, nullptr);
        EXPECT_NEAR(fMeshMove / (kSqrt2 * row.fStrength), Displaced(GridID(0, 0)).Z(), kTol) << row.pName;
        EXPECT_EQ(0.0f, Pos(m_Mesh, GridID(0, 0)).Z()) << row.pName << ": the mesh stays";
    }
}

// Draw2 on the layer: w^2 r s d / sqrt(2) from the base, then a displaced
// smoothing step with alpha 0.4 s^2 f = 0.04 toward the flat ring.
TEST_F(DisplacedUVTest, Draw2SmoothsTheLayerWithItsOwnFactor)
{
    xgm::Draw2OpUV op(-1.0f);
    op.Apply(m_Context, m_ROI, SettingsOf(0.5f, 1), brushtest::SpotStampUV(1.0f, Vector2f(0, 0)), nullptr);
    // The move is 0.0176777 and smoothing keeps 0.96 of it, 0.0169706. The mesh path smooths with
    // alpha 0.1 at this strength; using that here would keep only 0.9 and fail.
    const float d = 0.5f * 0.05f / kSqrt2;
    EXPECT_NEAR(d * 0.96f, Displaced(GridID(0, 0)).Z(), kTol);
    EXPECT_EQ(std::vector<unsigned>{GridID(0, 0)}, m_ROI.vModified);
}

// Each pass starts from the base position, so more passes leave the layer
// where one pass leaves it (the stamp is flat, the smoothing-free forms).
TEST_F(DisplacedUVTest, PassesDoNotAddUp)
{
    // This is where the layer differs from the mesh path, on which a second DrawMax pass doubles
    // the move.
    const OpFactory ops[] = {Make<xgm::Draw2DisplacedMaxOpUV>(), Make<xgm::Draw2DisplacedLayeredOpUV>()};
    for (const OpFactory& make : ops) {
        std::vector<Vector3f> vOnce;
        // The single pass has to run first: it fills vOnce, and the check below takes an empty
        // vOnce as the sign of the first round.
        for (int k : {1, 3}) {
            m_Disp.BeginNewStamp();
            make()->Apply(m_Context, m_ROI, SettingsOf(0.6f, k), brushtest::FlatStampUV(1.0f, 0.7f), nullptr);
            std::vector<Vector3f> vNow;
            for (unsigned v : brushtest::AllVertices(m_Mesh)) {
                vNow.push_back(Displaced(v));
            }
            if (vOnce.empty()) {
                vOnce = vNow;
                // Rules out the case where neither run moves anything and the two results match
                // trivially.
                EXPECT_GT(vOnce[GridID(0, 0)].Z(), 0.0f);
            } else {
                for (size_t i = 0; i < vNow.size(); ++i) {
                    ExpectNear(vOnce[i], vNow[i], 0.0f, make()->GetClassName() + " k3 vs k1");
                }
            }
        }
    }
}

TEST_F(DisplacedUVTest, Draw2ZeroStrengthNeitherMovesNorSmooths)
{
    // Raises the centre in the layer only. An operation that merely returned early at zero
    // strength would leave it at 0.3 and be caught. On the mesh path a raised vertex keeps its
    // height instead, because there the height is part of the base.
    m_Disp.InitVertex(GridID(0, 0), Vector3f(0, 0, 0.3f), Vector3f(0, 0, 1));
    xgm::Draw2OpUV op(-1.0f);
    op.Apply(m_Context, m_ROI, SettingsOf(0.0f, 2), brushtest::FlatStampUV(1.0f, 1.0f), nullptr);
    // The proposal is the base itself: the vertex goes back to it, and no
    // smoothing follows.
    for (unsigned v : brushtest::AllVertices(m_Mesh)) {
        ExpectNear(Pos(m_Mesh, v), Displaced(v), 0.0f, "vertex " + std::to_string(v));
    }
}

TEST_F(DisplacedUVTest, BoundsCoverBaseAndDisplacedPositions)
{
    xgm::ScreenBoundsAccumulator bounds;
    xgm::Draw2DisplacedMaxOpUV op;
    op.Apply(m_Context, m_ROI, SettingsOf(0.5f, 1), brushtest::SpotStampUV(1.0f, Vector2f(0, 0)), &bounds);
    EXPECT_NEAR(0.0f, bounds.Get3DBounds().Min[2], kTol);
    // The depth factor of DrawMax is 1, so the top is 0.5 / 1.41421 = 0.353553, while the minimum
    // of 0 comes from the base plane.
    EXPECT_NEAR(0.5f / kSqrt2, bounds.Get3DBounds().Max[2], kTol);
}

TEST_F(DisplacedUVTest, NudgeMovesFromTheBaseAlongTheStoredPoints)
{
    xgm::NudgeOnSurfaceOpUV op(-1.0f);
    // The two arguments act as the start and end of the nudge, so this pair points along +x. The
    // negative constructor argument gives depth 0.05, and the expected move is 0.5 * 0.05 /
    // 1.41421 = 0.0176777.
    op.SetPositionNormal(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    // Inverting does not apply to a nudge.
    op.Apply(m_Context, m_ROI, SettingsOf(0.5f, 1, true), brushtest::SpotStampUV(1.0f, Vector2f(0, 0)), nullptr);
    ExpectNear(Vector3f(0.5f * 0.05f / kSqrt2, 0, 0), Displaced(GridID(0, 0)), kTol, "nudged");
    ExpectNear(Vector3f(0, 0, 0), Pos(m_Mesh, GridID(0, 0)), 0.0f, "mesh");
}

TEST_F(DisplacedUVTest, NudgeWithEqualPointsRestoresTheBase)
{
    for (unsigned v : brushtest::AllVertices(m_Mesh)) {
        // Starting the whole layer 0.2 above the base separates the vertices the nudge reaches,
        // which drop back to the base, from those it skips, which keep the 0.2.
        m_Disp.InitVertex(v, Pos(m_Mesh, v) + Vector3f(0, 0, 0.2f), Vector3f(0, 0, 1));
    }
    xgm::NudgeOnSurfaceOpUV op(-1.0f);
    // Equal points leave no direction to move in, so the proposed position is the base itself.
    op.SetPositionNormal(Vector3f(0.3f, 0.1f, 0), Vector3f(0.3f, 0.1f, 0));
    // Weight only on the left half of the grid.
    const auto pStamp = std::make_shared<brushtest::FunctionStampUV>(
        2.0f, [](const Vector2f& uv) { return uv.X() < 0.0f ? 0.6f : 0.0f; });
    op.Apply(m_Context, m_ROI, SettingsOf(0.5f, 1), pStamp, nullptr);
    std::vector<unsigned> vExpected;
    for (unsigned v : brushtest::AllVertices(m_Mesh)) {
        // The region's UVs are the x and y of the positions, so this test picks the same vertices
        // as the stamp's test on uv.X(). A vertex at x = 0 has weight 0 and counts as skipped.
        const bool bUnder = Pos(m_Mesh, v).X() < 0.0f;
        const Vector3f vWant = Pos(m_Mesh, v) + (bUnder ? Vector3f(0, 0, 0) : Vector3f(0, 0, 0.2f));
        ExpectNear(vWant, Displaced(v), 0.0f, "vertex " + std::to_string(v));
        if (bUnder) {
            vExpected.push_back(v);
        }
    }
    // The comparison is ordered: vModified has to list the vertices in region order. Vertices
    // under the stamp belong in it even though the nudge has no direction.
    EXPECT_EQ(vExpected, m_ROI.vModified);
}

// Without a layer the nudge reports and touches neither record nor mesh.
TEST(StandardBrushOpsUVTest, NudgeWithoutDisplacementReportsAndDoesNothing)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    const std::vector<Vector3f> vBefore = Positions(mesh);
    BrushROI roi;
    FillRegion(mesh, roi);
    // A marker entry. If Apply cleared or refilled the list before noticing the missing layer, the
    // 42 would be gone.
    roi.vModified = {42};
    xgm::BrushContext context;
    context.pMesh = &mesh;
    xgm::NudgeOnSurfaceOpUV op(-1.0f);
    op.SetPositionNormal(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    // Has to exist before Apply runs, since the report is read back from it afterwards.
    xgm::DebugOutputCapture capture;
    op.Apply(context, roi, SettingsOf(0.5f, 1), brushtest::FlatStampUV(1.0f, 1.0f), nullptr);
    // The two searches leave out whatever stands between the file name and the failed condition,
    // so the test does not depend on that part of the message.
    EXPECT_NE(std::string::npos, capture.Text().find("lgASSERT FAILED - [Src/libmeshtools/Brushes/StandardBrushOpsUV:"));
    EXPECT_NE(std::string::npos, capture.Text().find("] - false\n"));
    EXPECT_EQ(std::vector<unsigned>{42}, roi.vModified);
    EXPECT_TRUE(roi.vWeights.empty());
    EXPECT_EQ(vBefore, Positions(mesh));
}

// ---- blend queries, names, defaults, copies -------------------------------------------------------

TEST(StandardBrushOpsUVTest, DisplacementQueries)
{
    struct Row
    {
        OpFactory make;
        bool bUses;
        int nMode;
        float fScale;
    };
    // -7 / 3.5: the values a query leaves alone.
    const Row rows[] = {
        {Make<xgm::Draw2DisplacedLayeredOpUV>(), true, 1, 1.0f}, {Make<xgm::Draw2DisplacedMaxOpUV>(), true, 0, 1.0f},
        {Make<xgm::NudgeOnSurfaceOpUV>(-1.0f), true, 1, 1.0f},   {Make<xgm::DrawOpUV>(), false, -7, 3.5f},
        {Make<xgm::Draw2OpUV>(-1.0f), false, -7, 3.5f},           {Make<xgm::InflateOpUV>(), false, -7, 3.5f},
        {Make<xgm::SmoothOpUV>(), false, -7, 3.5f},               {Make<xgm::SmoothInflateOpUV>(), false, -7, 3.5f},
        {Make<xgm::PaintVertexOpUV>(), false, -7, 3.5f},          {Make<xgm::SmoothColorOpUV>(), false, -7, 3.5f},
    };
    for (const Row& row : rows) {
        const auto pOp = row.make();
        // Operations that report false from UsesDisplacement do not write these arguments, so a
        // caller has to initialise both before GetDisplacementBlend or check UsesDisplacement
        // first.
        int nMode = -7;
        float fScale = 3.5f;
        pOp->GetDisplacementBlend(nMode, fScale);
        EXPECT_EQ(row.bUses, pOp->UsesDisplacement()) << pOp->GetClassName();
        EXPECT_EQ(row.nMode, nMode) << pOp->GetClassName();
        EXPECT_EQ(row.fScale, fScale) << pOp->GetClassName();
    }
}

struct DefaultsRow
{
    // Expected state after GetDefaultSettings has run over the marked start values. A column that
    // equals its start value, such as depth 0.9, cannot show a write. For bRefine only
    // SmoothColor, which ends at false, proves one.
    OpFactory make;
    const char* pClass;
    const char* pDisplay;
    float fStrength, fDepth;
    int nIterations;
    bool bRefine;
    float fRefinement, fReduce, fRefineSmoothing;
    bool bShaping;
};

TEST(StandardBrushOpsUVTest, DefaultSettingsNamesAndQueries)
{
    // Marked start values (depth 0.9, refine on, refinement 0.33, reduce 0.44,
    // smoothing 0.55, hold on) show the fields an operation leaves alone.
    const DefaultsRow rows[] = {
        {Make<xgm::DrawOpUV>(), "DrawOpUV", "Draw", 0.5f, 0.9f, 5, true, 0.5f, 0.25f, 0.75f, false},
        {Make<xgm::Draw2OpUV>(-1.0f), "Draw2OpUV", "Draw2", 0.5f, 0.9f, 1, true, 0.5f, 0.25f, 0.75f, true},
        {Make<xgm::Draw2DisplacedLayeredOpUV>(), "Draw2DisplacedLayeredOpUV", "Draw3", 0.5f, 0.9f, 1, true, 0.5f, 1.0f,
         0.5f, true},
        {Make<xgm::Draw2DisplacedMaxOpUV>(), "Draw2DisplacedMaxOpUV", "DrawMax", 0.5f, 0.9f, 1, true, 0.5f, 1.0f, 0.5f,
         true},
        {Make<xgm::InflateOpUV>(), "InflateOpUV", "Inflate", 0.5f, 0.9f, 5, true, 0.5f, 0.2f, 0.75f, true},
        {Make<xgm::NudgeOnSurfaceOpUV>(-1.0f), "NudgeOnSurfaceOpUV", "Nudge", 0.5f, 0.9f, 1, true, 0.5f, 0.25f, 0.75f,
         true},
        {Make<xgm::SmoothInflateOpUV>(), "SmoothInflateOpUV", "BubbleSmooth", 0.5f, 0.9f, 5, true, 0.0f, 0.05f, 0.55f,
         false},
        {Make<xgm::SmoothOpUV>(), "SmoothOpUV", "ShrinkSmooth", 0.5f, 0.9f, 5, true, 0.0f, 0.05f, 0.55f, false},
        {Make<xgm::PaintVertexOpUV>(), "PaintVertexOpUV", "PaintVertex", 1.0f, 0.0f, 1, true, 0.5f, 0.15f, 0.5f, true},
        {Make<xgm::SmoothColorOpUV>(), "SmoothColorOpUV", "SmoothColor", 0.5f, 0.9f, 5, false, 0.0f, 0.0f, 0.0f, false},
    };
    for (const DefaultsRow& row : rows) {
        const auto pOp = row.make();
        BrushSettings s;
        // Neither 0.9 for strength nor 99 for iterations appears as an expected value, so every
        // operation in the table has to set both.
        s.fStrength = 0.9f;
        s.fDepth = 0.9f;
        s.nIterations = 99;
        s.bRefine = true;
        s.fRefinement = 0.33f;
        s.fReduce = 0.44f;
        s.fRefineSmoothing = 0.55f;
        s.bHoldBoundary = true;
        pOp->GetDefaultSettings(s);
        EXPECT_EQ(row.pClass, pOp->GetClassName());
        EXPECT_EQ(row.pDisplay, pOp->GetDisplayName()) << row.pClass;
        EXPECT_EQ(row.fStrength, s.fStrength) << row.pClass;
        EXPECT_EQ(row.fDepth, s.fDepth) << row.pClass;
        EXPECT_EQ(row.nIterations, s.nIterations) << row.pClass;
        EXPECT_EQ(row.bRefine, s.bRefine) << row.pClass;
        EXPECT_EQ(row.fRefinement, s.fRefinement) << row.pClass;
        EXPECT_EQ(row.fReduce, s.fReduce) << row.pClass;
        EXPECT_EQ(row.fRefineSmoothing, s.fRefineSmoothing) << row.pClass;
        // Not a column, because the answer is the same for each row: the flag starts at true and
        // the operation must clear it.
        EXPECT_FALSE(s.bHoldBoundary) << row.pClass;
        EXPECT_EQ(row.bShaping, pOp->IsShapingOperation()) << row.pClass;
        // Catches a derived operation that inherits Copy or Clone. Draw3 derives from Draw2, so
        // without its own version it would come back as a Draw2OpUV.
        EXPECT_EQ(row.pClass, pOp->Copy()->GetClassName());
        EXPECT_EQ(row.pClass, pOp->Clone()->GetClassName());
    }
}

TEST(StandardBrushOpsUVTest, CopiesKeepTheDepthFactor)
{
    // 0.2 differs from the built-in 0.05, so a copy rebuilt from defaults instead of from this
    // object would fail.
    xgm::Draw2OpUV draw2(0.2f);
    const auto pDraw2 = std::dynamic_pointer_cast<xgm::Draw2OpUV>(draw2.Copy());
    ASSERT_NE(nullptr, pDraw2);
    EXPECT_EQ(0.2f, pDraw2->GetDepthFactor());
    EXPECT_EQ(0.4f, pDraw2->GetSmoothingFactor());
    EXPECT_EQ(0.05f, xgm::Draw2OpUV(-1.0f).GetDepthFactor());

    // The cast succeeds because the layered form is itself a Draw2OpUV. Its depth 0.15 and
    // smoothing 0 have to survive the copy, or the copied Draw3 would begin to smooth.
    const auto pDraw3 = std::dynamic_pointer_cast<xgm::Draw2OpUV>(xgm::Draw2DisplacedLayeredOpUV().Copy());
    ASSERT_NE(nullptr, pDraw3);
    EXPECT_EQ(0.15f, pDraw3->GetDepthFactor());
    EXPECT_EQ(0.0f, pDraw3->GetSmoothingFactor());
    EXPECT_EQ(1.0f, xgm::Draw2DisplacedMaxOpUV().GetDepthFactor());
    EXPECT_EQ(0.0f, xgm::Draw2DisplacedMaxOpUV().GetSmoothingFactor());

    const auto pNudge = std::dynamic_pointer_cast<xgm::NudgeOnSurfaceOpUV>(xgm::NudgeOnSurfaceOpUV(0.3f).Copy());
    ASSERT_NE(nullptr, pNudge);
    EXPECT_EQ(0.3f, pNudge->GetDepthFactor());
    // Any negative argument selects the default, not just -1.
    EXPECT_EQ(0.05f, xgm::NudgeOnSurfaceOpUV(-2.0f).GetDepthFactor());
}

TEST(StandardBrushOpsUVTest, SetupRefinementReadBackFromTheRemesher)
{
    struct Row
    {
        const char* pName;
        OpFactory make;
        float fRefinement, fReduce, fRadius;
        float fMax;
    };
    // The maximum edge length is a refinement term times the radius r times a factor q that
    // depends on the operation: 0.3 for the draw and nudge rows, 0.2 for Inflate and 0.5 for the
    // smoothing and colour rows. Refinement 0.8 tells the two forms apart, 0.5 against 0.7; at 0
    // both would give 1.5.
    const Row rows[] = {
        // The 1.25 form: (1.5 - 1.25 * 0.8) * 1 * 0.3 = 0.15.
        {"Draw2", Make<xgm::Draw2OpUV>(-1.0f), 0.8f, 0.5f, 1.0f, 0.15f},
        {"Draw3", Make<xgm::Draw2DisplacedLayeredOpUV>(), 0.8f, 0.5f, 1.0f, 0.15f},
        {"DrawMax", Make<xgm::Draw2DisplacedMaxOpUV>(), 0.8f, 0.5f, 1.0f, 0.15f},
        {"Nudge", Make<xgm::NudgeOnSurfaceOpUV>(-1.0f), 0.8f, 0.5f, 2.0f, 0.3f},
        // The general form (1.5 - fRefinement) r q.
        {"Draw", Make<xgm::DrawOpUV>(), 0.8f, 0.5f, 1.0f, 0.7f * 0.3f},
        {"Inflate", Make<xgm::InflateOpUV>(), 0.5f, 0.5f, 2.0f, 0.4f},
        {"ShrinkSmooth", Make<xgm::SmoothOpUV>(), 0.0f, 0.2f, 2.0f, 1.5f},
        {"BubbleSmooth", Make<xgm::SmoothInflateOpUV>(), 0.0f, 0.2f, 2.0f, 1.5f},
        {"PaintVertex", Make<xgm::PaintVertexOpUV>(), 0.5f, 0.2f, 1.0f, 0.5f},
        {"SmoothColor", Make<xgm::SmoothColorOpUV>(), 0.5f, 0.2f, 1.0f, 0.5f},
    };
    for (const Row& row : rows) {
        xgm::MeshRefinement refinement;
        BrushSettings settings;
        settings.fRefinement = row.fRefinement;
        settings.fReduce = row.fReduce;
        row.make()->SetupRefinement(refinement, settings, brushtest::FlatStampUV(row.fRadius, 1.0f));
        EXPECT_NEAR(row.fMax, refinement.GetMaxEdgeLength(), kTol) << row.pName;
        // The minimum is half the maximum times fReduce. Draw2 gives 0.15 * 0.5 * 0.5 = 0.0375 and
        // ShrinkSmooth 1.5 * 0.5 * 0.2 = 0.15.
        EXPECT_NEAR(row.fMax * 0.5f * row.fReduce, refinement.GetMinEdgeLength(), kTol) << row.pName;
    }
}

// ---- registration ---------------------------------------------------------------------------------

TEST(StandardBrushOpsUVTest, SurfaceRegistrationAndDefaultBrushes)
{
    fc::BrushSettingsManager manager;
    fc::RegisterStandardBrushOpsUV(manager);
    fc::RegisterStandardBrushOpsUV(manager);  // replaces, does not add
    fc::BrushOpNameTable& names = fc::BrushOpNameTable::GetInstance();
    // The name table is a single shared instance, so a test initialises it before reading and does
    // not rely on another test having run.
    names.Initialize();
    const char* pScriptNames[] = {"draw",        "draw2", "draw3",        "drawmax",     "inflate",
                                  "paintVertex", "blur",  "bubbleSmooth", "shrinkSmooth"};
    for (const char* pName : pScriptNames) {
        const std::string sClass = names.LookupUV(pName);
        const auto pPrototype = manager.FindBrushOperation(sClass);
        ASSERT_NE(nullptr, pPrototype) << pName << " -> " << sClass;
        // The manager hands out prototypes through a more general type, so the cast confirms that
        // a surface script name leads to a surface operation.
        EXPECT_NE(nullptr, std::dynamic_pointer_cast<BrushOperationUV>(pPrototype)) << pName;
    }
    const auto pDraw2 = std::dynamic_pointer_cast<xgm::Draw2OpUV>(manager.FindBrushOperation("Draw2OpUV"));
    ASSERT_NE(nullptr, pDraw2);
    EXPECT_EQ(0.05f, pDraw2->GetDepthFactor());
    // The nudge is not part of this registration, and looking up an unregistered class yields
    // null.
    EXPECT_EQ(nullptr, manager.FindBrushOperation("NudgeOnSurfaceOpUV"));
    ASSERT_NE(nullptr, manager.GetPrimarySurfBrush());
    ASSERT_NE(nullptr, manager.GetSecondarySurfBrush());
    EXPECT_EQ("Draw2OpUV", manager.GetPrimarySurfBrush()->GetClassName());
    EXPECT_EQ("SmoothOpUV", manager.GetSecondarySurfBrush()->GetClassName());
    // The volume choices are the volume registration's business.
    EXPECT_EQ(nullptr, manager.GetPrimaryVolBrush());
}

TEST(StandardBrushOpsUVTest, SurfaceRegistrationKeepsAnEarlierChoice)
{
    fc::BrushSettingsManager manager;
    // Chosen before registration, which may fill only empty slots. Primary and secondary are
    // handled separately: Inflate stays primary, while the unset secondary still becomes
    // SmoothOpUV.
    manager.SetPrimarySurfBrush(std::make_shared<xgm::InflateOpUV>());
    fc::RegisterStandardBrushOpsUV(manager);
    EXPECT_EQ("InflateOpUV", manager.GetPrimarySurfBrush()->GetClassName());
    EXPECT_EQ("SmoothOpUV", manager.GetSecondarySurfBrush()->GetClassName());
}

// With both families registered every volume script name resolves too,
// "blur" included (it names the surface colour smoothing).
TEST(StandardBrushOpsUVTest, EveryScriptNameResolvesOnceBothFamiliesAreRegistered)
{
    fc::BrushSettingsManager manager;
    // Both families go into one manager, because the volume names include one that leads to a
    // surface class.
    fc::RegisterStandardBrushOps3D(manager);
    fc::RegisterStandardBrushOpsUV(manager);
    fc::BrushOpNameTable& names = fc::BrushOpNameTable::GetInstance();
    names.Initialize();
    // Each entry pairs a script name with a class name; the lookup uses the class name, and the
    // script name only labels a failure.
    for (const auto& entry : names.GetVolumeNames()) {
        EXPECT_NE(nullptr, manager.FindBrushOperation(entry.second)) << entry.first << " -> " << entry.second;
    }
    for (const auto& entry : names.GetSurfaceNames()) {
        EXPECT_NE(nullptr, manager.FindBrushOperation(entry.second)) << entry.first << " -> " << entry.second;
    }
    // Neither registration supplies this class, so the lookup has to come back empty even with
    // both families present.
    EXPECT_EQ(nullptr, manager.FindBrushOperation("GroupBoundarySmoothOp3D"));
}

}  // namespace
