/*
 * Runs each brush operation on a small 5x5 grid and compares the moved vertices with numbers
 * worked out by hand, then checks properties that hold on random patches too, such as independence
 * from vertex order. Operations come from factories, so every run has a new one. Nearly all runs
 * go through Apply, which fills the region, sets the mesh in the context and calls the operation;
 * the results are then read from the mesh and from the region's modified list. The last tests
 * cover default settings, edge lengths for remeshing, and registration with the settings manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BrushTestUtil.h"
#include "BrushTools/BrushOpNameTable.h"
#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/StandardBrushOpsRegistration.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Brushes/StandardBrushOps3D.h"
#include "geometry/FalloffStamps.h"
#include "geometry/TransformedStamp3D.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "spatial/ViewFrustum.h"

using brushtest::GridID;
using brushtest::Pos;
using Wm4::Vector3f;
using xgm::BrushOperation3D;
using xgm::BrushROI;
using xgm::BrushSettings;
using xgm::ScalarStamp3D;
using xgm::VFTriangleMesh;

namespace {

// Wide enough for float rounding in the hand-worked values; where a vertex must not move at all,
// the tests pass 0 instead.
constexpr float kTol = 1e-6f;

using OpFactory = std::function<std::shared_ptr<BrushOperation3D>()>;

template <class Op, class... Args>
OpFactory Make(Args... args)
{
    // Captures the arguments by value, because the factory is called long after Make has returned.
    // Each call builds a new operation, so step counts or coefficients left by one run can't reach
    // the next.
    return [=]() { return std::make_shared<Op>(args...); };
}

using Shape = std::function<void(VFTriangleMesh&)>;

// Leaves the grid flat at z 0.
void NoShape(VFTriangleMesh&) {}

Shape LiftCentre(float z)
{
    // z is captured by value, as the shape is stored in the table and outlives this call.
    return [z](VFTriangleMesh& mesh) { brushtest::Lift(mesh, GridID(0, 0), z); };
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float fTol, const std::string& sWhat)
{
    // A tolerance of 0 turns these into exact comparisons.
    EXPECT_NEAR(expected.X(), actual.X(), fTol) << sWhat;
    EXPECT_NEAR(expected.Y(), actual.Y(), fTol) << sWhat;
    EXPECT_NEAR(expected.Z(), actual.Z(), fTol) << sWhat;
}

BrushSettings SettingsOf(float fStrength, int nIterations, bool bInvert)
{
    // Only these three fields are set; refinement, boundary and the rest stay at the defaults of
    // the record.
    BrushSettings settings;
    settings.fStrength = fStrength;
    settings.nIterations = nIterations;
    settings.bInvert = bInvert;
    return settings;
}

// Applies op once with every grid vertex in the region, in the given order.
void Apply(BrushOperation3D& op, VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
           const std::shared_ptr<ScalarStamp3D>& pStamp, const std::vector<unsigned>& vOrder,
           const xgm::BrushContext* pContext = nullptr)
{
    // The region is replaced on each call, so a test can pass the same roi again for another mesh,
    // as the coefficient test does.
    roi.vVertices = vOrder;
    xgm::BrushContext context;
    if (pContext != nullptr) {
        // Works on a copy, so the caller's context keeps its own mesh pointer while its projection
        // target and attraction strength are taken over.
        context = *pContext;
    }
    context.pMesh = &mesh;
    // The null is the bounds accumulator; the test that needs bounds calls op.Apply itself.
    op.Apply(context, roi, settings, pStamp, nullptr);
}

// ---- the hand-worked table ------------------------------------------------------------------

// One application on the 5x5 grid (normals +Z, spacing 1); the spot stamps
// give weight 1 to the single vertex within 0.5 of their centre.
struct OpCase
{
    const char* pName;
    OpFactory make;
    Shape shape;
    std::shared_ptr<ScalarStamp3D> pStamp;
    BrushSettings settings;
    Vector3f vPosition;  // the two points of SetPositionNormal
    // Move and Drag read this as the end of the motion that starts at vPosition. The other rows
    // pass the origin for it.
    Vector3f vNormal;
    // A single vertex ID; its final position is compared with vExpected.
    unsigned vChecked;
    Vector3f vExpected;
    // The vertices the operation has to list, in any order. An empty list stands for the whole
    // grid.
    std::vector<unsigned> vModified;
};

std::vector<OpCase> HandWorkedCases()
{
    using brushtest::FlatStamp;
    using brushtest::SpotStamp;
    const Vector3f o(0.0f, 0.0f, 0.0f);
    const unsigned c = GridID(0, 0);
    // centre1 and centre2 cover the same single vertex and differ only in radius. The radius still
    // matters, since most of the formulas below multiply by r.
    const auto centre1 = SpotStamp(1.0f, o);
    const auto centre2 = SpotStamp(2.0f, o);
    // Centred on vertex (1, 0) while the brush point stays at the origin, which gives Pinch and
    // Push a direction to move along.
    const auto right2 = SpotStamp(2.0f, Vector3f(1.0f, 0.0f, 0.0f));
    // One smoothing takes a height h to 0.75 h, and the inflation after it adds 0.25 * 1.25 h =
    // 0.3125 h, together 1.0625 h. Four such rounds and a last smoothing take 0.4 to about 0.3823.
    const float bubble5 = 0.4f * 1.0625f * 1.0625f * 1.0625f * 1.0625f * 0.75f;  // four inflations
    // Draw r1 k2 worked through: s is 0.375 and s^2 0.140625. Smoothing takes 0.4 to 0.34375,
    // inflation adds 0.4 * 0.140625 * 0.6099 = 0.0343, and the second smoothing gives 0.37806 *
    // 0.859375 = 0.32489. At r 2 the factor is negative, so the middle step lowers the vertex. For
    // Draw2 the factor -1 gives the same result as 0.05 would: 0.25 * 0.05 * 0.9 = 0.01125; 0.1
    // doubles it.
    return {
        // Along N by w^2 r s^2 0.05 = 0.0125, then smoothed with alpha 0.1
        // toward the ring at z 0: 0.0125 * 0.9.
        {"Draw2 k1 s0.5 r1", Make<xgm::Draw2Op3D>(-1.0f), NoShape, centre1, SettingsOf(0.5f, 1, false), o, o, c,
         Vector3f(0, 0, 0.01125f), {c}},
        {"Draw2 inverted", Make<xgm::Draw2Op3D>(-1.0f), NoShape, centre1, SettingsOf(0.5f, 1, true), o, o, c,
         Vector3f(0, 0, -0.01125f), {c}},
        {"Draw2 depth factor 0.1", Make<xgm::Draw2Op3D>(0.1f), NoShape, centre1, SettingsOf(0.5f, 1, false), o, o, c,
         Vector3f(0, 0, 0.0225f), {c}},
        // w^2 r s^2 per pass.
        {"Spikes k1 r2", Make<xgm::SpikesOp3D>(), NoShape, centre2, SettingsOf(0.5f, 1, false), o, o, c,
         Vector3f(0, 0, 0.5f), {c}},
        {"Spikes k3 half weight", Make<xgm::SpikesOp3D>(), NoShape, SpotStamp(2.0f, o, 0.5f),
         SettingsOf(0.5f, 3, false), o, o, c, Vector3f(0, 0, 0.375f), {c}},
        // w r s^2 0.005 along the vertex normal.
        {"Inflate k1 r2", Make<xgm::InflateOp3D>(), NoShape, centre2, SettingsOf(0.5f, 1, false), o, o, c,
         Vector3f(0, 0, 0.0025f), {c}},
        // s^2 r 0.01 w toward (Pinch) or away from (Push) the brush point.
        {"Pinch", Make<xgm::PinchOp3D>(0), NoShape, right2, SettingsOf(0.5f, 1, false), o, o, GridID(1, 0),
         Vector3f(0.995f, 0, 0), {GridID(1, 0)}},
        {"Push", Make<xgm::PinchOp3D>(1), NoShape, right2, SettingsOf(0.5f, 1, false), o, o, GridID(1, 0),
         Vector3f(1.005f, 0, 0), {GridID(1, 0)}},
        {"Pinch inverted pushes", Make<xgm::PinchOp3D>(0), NoShape, right2, SettingsOf(0.5f, 1, true), o, o,
         GridID(1, 0), Vector3f(1.005f, 0, 0), {GridID(1, 0)}},
        {"Pinch at the brush point", Make<xgm::PinchOp3D>(0), NoShape, centre2, SettingsOf(0.5f, 5, false), o, o, c,
         o, {c}},
        // Plane through z = 0.4 / 25 = 0.016; f = s^2 sqrt(4) 0.2 = 0.1.
        {"Flatten raised centre", Make<xgm::FlattenOp3D>(), LiftCentre(0.4f), FlatStamp(4.0f, 1.0f),
         SettingsOf(0.5f, 1, false), o, o, c, Vector3f(0, 0, 0.4f - 0.384f * 0.1f), {}},
        {"Flatten on the plane", Make<xgm::FlattenOp3D>(), NoShape, centre2, SettingsOf(0.5f, 5, false), o, o, c, o,
         {c}},
        // (1 - s^2 w) p + s^2 w T, T at z 0.
        {"ShrinkSmooth k1", Make<xgm::SmoothOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(0.5f, 1, false), o, o, c,
         Vector3f(0, 0, 0.3f), {c}},
        {"ShrinkSmooth k2", Make<xgm::SmoothOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(0.5f, 2, false), o, o, c,
         Vector3f(0, 0, 0.225f), {c}},
        // All ring areas are equal on the grid interior, so the coefficient
        // is 1 and the mean-value centroid of the symmetric ring is (0, 0, 0).
        {"RobustSmooth k1", Make<xgm::RobustSmoothOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(0.5f, 1, false), o,
         o, c, Vector3f(0, 0, 0.3f), {c}},
        // k = 1 only smooths; k = 5 smooths five times (x 0.75) and inflates
        // four times by the mean smoothing length times s^2 1.25 (x 1.0625
        // together).
        {"BubbleSmooth k1", Make<xgm::SmoothInflateOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(0.5f, 1, false), o,
         o, c, Vector3f(0, 0, 0.3f), {c}},
        {"BubbleSmooth k5", Make<xgm::SmoothInflateOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(0.5f, 5, false),
         o, o, c, Vector3f(0, 0, bubble5), {c}},
        // Rule B at 0.75 s with the factor 2.4569 - 1.847 r (0.6099 at r 1,
        // -1.2371 at r 2).
        {"Draw r1 k2", Make<xgm::DrawOp3D>(), LiftCentre(0.4f), centre1, SettingsOf(0.5f, 2, false), o, o, c,
         Vector3f(0, 0, 0.3248926f), {c}},
        {"Draw r2 k2 deflates", Make<xgm::DrawOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(0.5f, 2, false), o, o, c,
         Vector3f(0, 0, 0.2356089f), {c}},
        // Move by Q - P; the weights then follow the moved stamp, so the
        // vertex the stamp now covers joins the modified list.
        {"Move", Make<xgm::MoveOp3D>(), NoShape, centre2, SettingsOf(0.5f, 5, false), o, Vector3f(0.8f, 0, 0), c,
         Vector3f(0.8f, 0, 0), {GridID(1, 0), c}},
        {"Move ignores strength and iterations", Make<xgm::MoveOp3D>(), NoShape, centre2, SettingsOf(0.1f, 9, true), o,
         Vector3f(0.3f, 0.1f, 0), c, Vector3f(0.3f, 0.1f, 0), {c}},
        {"Drag", Make<xgm::TranslateOp3D>(), NoShape, centre1, SettingsOf(0.5f, 5, false), o, Vector3f(0.35f, 0, 0),
         c, Vector3f(0.35f, 0, 0), {c}},
        {"Drag ignores strength and iterations", Make<xgm::TranslateOp3D>(), NoShape, centre1,
         SettingsOf(0.0f, 0, true), o, Vector3f(0.35f, 0, 0), c, Vector3f(0.35f, 0, 0), {c}},
        {"Drag of length zero", Make<xgm::TranslateOp3D>(), NoShape, centre1, SettingsOf(0.5f, 5, false), o, o, c, o,
         {c}},
        // Remesh-only: nothing moves, the non-skipped vertices are listed.
        {"Refine", Make<xgm::RefineOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(1.0f, 5, false), o, o, c,
         Vector3f(0, 0, 0.4f), {c}},
        {"Reduce", Make<xgm::ReduceOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(1.0f, 5, false), o, o, c,
         Vector3f(0, 0, 0.4f), {c}},
        {"AdaptiveReduce", Make<xgm::NonUniformReduceOp3D>(), LiftCentre(0.4f), centre2, SettingsOf(1.0f, 5, false), o,
         o, c, Vector3f(0, 0, 0.4f), {c}},
    };
}

TEST(StandardBrushOps3DTest, HandWorkedApplications)
{
    // Taken by non-const reference because an empty vModified is filled in and the list sorted
    // below.
    for (OpCase& row : HandWorkedCases()) {
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        row.shape(mesh);
        const std::vector<unsigned> vAll = brushtest::AllVertices(mesh);
        if (row.vModified.empty()) {
            row.vModified = vAll;  // the flat stamp reaches every vertex
        }
        // Only listed vertices may move (besides the checked one).
        std::vector<Vector3f> vBefore;
        // Stored in the order of AllVertices and read back as vBefore[v], which relies on the
        // grid's IDs running from 0 without gaps.
        for (unsigned v : vAll) {
            vBefore.push_back(Pos(mesh, v));
        }
        const std::shared_ptr<BrushOperation3D> pOp = row.make();
        // Has to come before Apply, which takes the brush point and the motion from the operation.
        pOp->SetPositionNormal(row.vPosition, row.vNormal);
        BrushROI roi;
        Apply(*pOp, mesh, roi, row.settings, row.pStamp, vAll);

        ExpectNear(row.vExpected, Pos(mesh, row.vChecked), kTol, row.pName);
        std::vector<unsigned> vModified = roi.vModified;
        // The order in which an operation lists its vertices isn't part of what is checked, so
        // both lists are sorted before the comparison.
        std::sort(vModified.begin(), vModified.end());
        std::sort(row.vModified.begin(), row.vModified.end());
        EXPECT_EQ(row.vModified, vModified) << row.pName;
        for (unsigned v : vAll) {
            if (std::find(vModified.begin(), vModified.end(), v) == vModified.end()) {
                // Exact: a vertex that moves without being listed would be missed by whoever
                // relies on the list for updates.
                ExpectNear(vBefore[v], Pos(mesh, v), 0.0f, std::string(row.pName) + " moved an unlisted vertex");
            }
        }
    }
}

// Every interior grid vertex has the same ring area, so every coefficient is
// 1; a region reaching the boundary mixes areas and scales by the mean and
// largest ratio.
TEST(StandardBrushOps3DTest, RobustSmoothCoefficients)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    xgm::RobustSmoothOp3D op;
    BrushROI roi;
    std::vector<unsigned> vInterior;
    for (int y = -1; y <= 1; ++y) {
        // The grid runs from -2 to 2 in both directions, so these nine vertices are the ones with
        // a full ring.
        for (int x = -1; x <= 1; ++x) {
            vInterior.push_back(GridID(x, y));
        }
    }
    Apply(op, mesh, roi, SettingsOf(0.5f, 1, false), brushtest::FlatStamp(2.0f, 1.0f), vInterior);
    for (double dCoefficient : op.GetCoefficients()) {
        // With equal ratios the mean and the maximum are the same, so g equals each ratio and the
        // quotient is exactly 1.
        EXPECT_EQ(1.0, dCoefficient);
    }
    // Two vertices with different ring areas a: ratios A / a, g the mean of
    // their mean and their maximum; the smaller ratio becomes ratio / g, the
    // larger one is clamped to 1.
    VFTriangleMesh mesh2;
    brushtest::MakeGrid(mesh2);
    Apply(op, mesh2, roi, SettingsOf(0.5f, 1, false), brushtest::FlatStamp(1.0f, 1.0f), {GridID(0, 0), GridID(-2, -2)});
    // The area of a disc with the stamp's radius 1. It cancels out of dCentre / g, so only the
    // proportion of the two ring areas counts.
    const double A = static_cast<double>(3.14159265358979f);
    // Both areas are read from the first grid: smoothing its flat, symmetric interior leaves the
    // points where they were, while in mesh2 the corner may have moved.
    const double dCentre = A / MeshUtils::GetMixedVoronoiArea(mesh, GridID(0, 0));
    const double dCorner = A / MeshUtils::GetMixedVoronoiArea(mesh, GridID(-2, -2));
    // Makes sure the corner really has the larger ratio, as the formula for g below takes dCorner
    // as the maximum.
    ASSERT_LT(dCentre, dCorner);
    // On the unit grid the areas are 1 and 0.25, so the ratios are A and 4A. Their mean is 2.5A
    // and g = 3.25A. The centre gets 1 / 3.25, about 0.308, and the corner's 4 / 3.25 is over 1
    // and gets clamped.
    const double g = ((dCentre + dCorner) / 2.0 + dCorner) / 2.0;
    ASSERT_EQ(2u, op.GetCoefficients().size());
    // The coefficients follow the order of the region, so index 0 is the centre and index 1 the
    // corner.
    EXPECT_NEAR(dCentre / g, op.GetCoefficients()[0], 1e-12);
    EXPECT_EQ(1.0, op.GetCoefficients()[1]);
}

TEST(StandardBrushOps3DTest, FlattenMovesEveryVertexTowardTheWeightedPlane)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    brushtest::Lift(mesh, GridID(0, 0), 0.4f);
    xgm::FlattenOp3D op;
    BrushROI roi;
    // All 25 vertices have weight 1, so the lifted centre pulls the plane up to 0.4 / 25 = 0.016.
    Apply(op, mesh, roi, SettingsOf(0.5f, 1, false), brushtest::FlatStamp(4.0f, 1.0f), brushtest::AllVertices(mesh));
    // h = 0.016 for the vertices at z 0, f = 0.1.
    EXPECT_NEAR(0.0016f, Pos(mesh, GridID(2, 2)).Z(), kTol);
    // These vertices start below the plane and rise by a tenth of the way, while the table row
    // checks the centre coming down: Flatten works from both sides.
    EXPECT_NEAR(0.0016f, Pos(mesh, GridID(-1, 0)).Z(), kTol);
}

TEST(StandardBrushOps3DTest, DragCutsTheMotionIntoTenthsOfTheRadius)
{
    struct Row
    {
        float fLength;
        float fRadius;
        int nSteps;
    };
    // A sub-step is at most a tenth of the radius: 0.35 over radius 1 takes four of 0.0875, and
    // 1.1 over radius 2 takes six of about 0.183. A motion of length zero still counts as one
    // step, but a radius of zero gives none.
    const Row rows[] = {{0.35f, 1.0f, 4}, {0.0f, 1.0f, 1}, {0.05f, 1.0f, 1}, {1.1f, 2.0f, 6}, {0.5f, 0.0f, 0}};
    for (const Row& row : rows) {
        VFTriangleMesh mesh;
        brushtest::MakeGrid(mesh);
        xgm::TranslateOp3D op;
        op.SetPositionNormal(Vector3f(0, 0, 0), Vector3f(row.fLength, 0, 0));
        BrushROI roi;
        Apply(op, mesh, roi, SettingsOf(0.5f, 5, false), brushtest::SpotStamp(row.fRadius, Vector3f(0, 0, 0)),
              brushtest::AllVertices(mesh));
        EXPECT_EQ(row.nSteps, op.GetLastStepCount()) << row.fLength << " over radius " << row.fRadius;
        // Without a step the vertex stays put. In all other rows the sub-steps have to add up to
        // the full length, however it was divided.
        const float fMoved = row.nSteps > 0 ? row.fLength : 0.0f;
        EXPECT_NEAR(fMoved, Pos(mesh, GridID(0, 0)).X(), kTol) << row.fLength;
    }
}

// Drag re-evaluates the weights after every sub-step: a vertex that the
// stamp reaches only part-way still moves for the remaining sub-steps, which
// one Move of the whole length would not do.
TEST(StandardBrushOps3DTest, DragPicksUpVerticesAlongTheWay)
{
    auto stamp = brushtest::SpotStamp(1.0f, Vector3f(0, 0, 0));
    VFTriangleMesh dragged, moved;
    brushtest::MakeGrid(dragged);
    brushtest::MakeGrid(moved);
    xgm::TranslateOp3D drag;
    xgm::MoveOp3D move;
    // Both operations get the same motion, so any difference at vertex (1, 0) comes from the
    // sub-steps.
    drag.SetPositionNormal(Vector3f(0, 0, 0), Vector3f(0.75f, 0, 0));
    move.SetPositionNormal(Vector3f(0, 0, 0), Vector3f(0.75f, 0, 0));
    BrushROI r1, r2;
    Apply(drag, dragged, r1, SettingsOf(0.5f, 5, false), stamp, brushtest::AllVertices(dragged));
    Apply(move, moved, r2, SettingsOf(0.5f, 5, false), stamp, brushtest::AllVertices(moved));
    // Eight sub-steps of 0.09375; the stamp reaches x = 1 (within 0.5) once
    // its centre passes 0.5, after the sixth sub-step, so two more follow.
    EXPECT_EQ(8, drag.GetLastStepCount());
    EXPECT_NEAR(0.75f, Pos(dragged, GridID(0, 0)).X(), kTol);
    // Two sub-steps of 0.09375 on top of the starting x of 1. After the fifth sub-step the stamp's
    // centre is at 0.46875, just too far away, and after the sixth it is at 0.5625.
    EXPECT_NEAR(1.1875f, Pos(dragged, GridID(1, 0)).X(), kTol);
    // Move weighs the vertices once, at the start, when this vertex is 1 away from the centre and
    // has no weight. It has to stay exactly where it was.
    EXPECT_NEAR(1.0f, Pos(moved, GridID(1, 0)).X(), 0.0f);
}

// ---- properties over random patches -----------------------------------------------------

struct NamedOp
{
    const char* pName;
    OpFactory make;
};

std::vector<NamedOp> StrengthScaledOps()
{
    // Operations whose displacement is scaled by the strength, so that zero strength has to leave
    // the mesh alone. Move and Drag ignore the strength and must not be added here.
    return {{"Draw", Make<xgm::DrawOp3D>()},
            {"Draw2", Make<xgm::Draw2Op3D>(-1.0f)},
            {"Flatten", Make<xgm::FlattenOp3D>()},
            {"Inflate", Make<xgm::InflateOp3D>()},
            {"Pinch", Make<xgm::PinchOp3D>(0)},
            {"Push", Make<xgm::PinchOp3D>(1)},
            {"ShrinkSmooth", Make<xgm::SmoothOp3D>()},
            {"RobustSmooth", Make<xgm::RobustSmoothOp3D>()},
            {"BubbleSmooth", Make<xgm::SmoothInflateOp3D>()},
            {"Spikes", Make<xgm::SpikesOp3D>()}};
}

std::vector<NamedOp> AllOps()
{
    // Adds the operations for which strength doesn't govern the motion: two that carry vertices
    // along and three that move nothing.
    std::vector<NamedOp> ops = StrengthScaledOps();
    ops.push_back({"Move", Make<xgm::MoveOp3D>()});
    ops.push_back({"Drag", Make<xgm::TranslateOp3D>()});
    ops.push_back({"Refine", Make<xgm::RefineOp3D>()});
    ops.push_back({"Reduce", Make<xgm::ReduceOp3D>()});
    ops.push_back({"AdaptiveReduce", Make<xgm::NonUniformReduceOp3D>()});
    return ops;
}

// The grid with seeded random heights and normals from them.
void MakeRandomPatch(VFTriangleMesh& mesh, unsigned nSeed)
{
    brushtest::MakeGrid(mesh);
    // Seeded by the caller, so two patches with the same seed are identical and a failure can be
    // repeated.
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<float> height(-0.3f, 0.3f);
    for (unsigned v : brushtest::AllVertices(mesh)) {
        Vector3f p = Pos(mesh, v);
        p.Z() = height(rng);
        // Tilts the normal by an amount taken from the vertex's own height, up to 0.06 in x and
        // 0.03 in y. These aren't the true surface normals, only varied and repeatable ones.
        const Vector3f n = Vector3f(-0.2f * p.Z(), 0.1f * p.Z(), 1.0f);
        Vector3f nUnit = n;
        // The tilted vector is slightly longer than 1, and a length left in it would scale every
        // displacement along the normal.
        nUnit.Normalize();
        mesh.SetVertex(v, p, &nUnit);
    }
}

std::shared_ptr<ScalarStamp3D> PatchStamp()
{
    auto pStamp = std::make_shared<xgm::TransformedStamp3D>(std::make_shared<xgm::CosineStamp3D>(2.2f));
    // Moved off the grid's centre, so that mirrored vertices get different weights and an error
    // can't cancel out by symmetry.
    pStamp->SetOrigin(Vector3f(0.2f, -0.1f, 0.0f));
    // Each call gives a new stamp, so whatever an operation does to its stamp can't reach the next
    // run.
    return pStamp;
}

std::vector<Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    for (unsigned i : brushtest::AllVertices(mesh)) {
        // Relies on the same order on every call; the tests compare two such lists index by index.
        v.push_back(Pos(mesh, i));
    }
    return v;
}

void RunOp(const NamedOp& op, VFTriangleMesh& mesh, const BrushSettings& settings,
         const std::shared_ptr<ScalarStamp3D>& pStamp, const std::vector<unsigned>& vOrder, BrushROI& roi)
{
    const std::shared_ptr<BrushOperation3D> pOp = op.make();
    // Gives Move and Drag a motion of (0.4, -0.1, 0.1), and Pinch and Push a brush point that
    // isn't on a vertex.
    pOp->SetPositionNormal(Vector3f(0.1f, 0.2f, 0.0f), Vector3f(0.5f, 0.1f, 0.1f));
    Apply(*pOp, mesh, roi, settings, pStamp, vOrder);
}

TEST(StandardBrushOps3DTest, ResultsDoNotDependOnVertexOrder)
{
    for (unsigned nSeed = 1; nSeed <= 3; ++nSeed) {
        for (const NamedOp& op : AllOps()) {
            VFTriangleMesh a, b;
            MakeRandomPatch(a, nSeed);
            // The same seed as for a, so the runs differ in nothing but the vertex order.
            MakeRandomPatch(b, nSeed);
            std::vector<unsigned> vOrder = brushtest::AllVertices(a);
            std::vector<unsigned> vShuffled = vOrder;
            // Seeded as well, so the shuffled order is repeatable and differs from patch to patch.
            std::shuffle(vShuffled.begin(), vShuffled.end(), std::mt19937(nSeed * 7));
            BrushROI r1, r2;
            // With three passes, an operation that reads neighbours it has already moved in the
            // same pass would give different results in the two orders.
            RunOp(op, a, SettingsOf(0.6f, 3, false), PatchStamp(), vOrder, r1);
            RunOp(op, b, SettingsOf(0.6f, 3, false), PatchStamp(), vShuffled, r2);
            const std::vector<Vector3f> pa = Positions(a), pb = Positions(b);
            for (size_t i = 0; i < pa.size(); ++i) {
                // Sums over the region may round differently in another order.
                ExpectNear(pa[i], pb[i], 1e-5f, std::string(op.pName) + " vertex " + std::to_string(i));
            }
            std::sort(r1.vModified.begin(), r1.vModified.end());
            std::sort(r2.vModified.begin(), r2.vModified.end());
            // The lists have to hold the same vertices; their order is allowed to follow the
            // region.
            EXPECT_EQ(r1.vModified, r2.vModified) << op.pName;
        }
    }
}

TEST(StandardBrushOps3DTest, ZeroStrengthOrZeroWeightChangesNothing)
{
    struct Row
    {
        const char* pWhat;
        float fStrength;
        std::shared_ptr<ScalarStamp3D> pStamp;
        bool bAllOps;  // zero weight stops every operation, zero strength the scaled ones
    };
    const Row rows[] = {{"zero strength", 0.0f, PatchStamp(), false},
                        {"zero weight", 0.7f, brushtest::FlatStamp(2.0f, 0.0f), true}};
    for (const Row& row : rows) {
        // Zero strength is tried on the scaled operations only, since Move and Drag would rightly
        // still move. Zero weight has to stop every one of them.
        for (const NamedOp& op : row.bAllOps ? AllOps() : StrengthScaledOps()) {
            VFTriangleMesh mesh;
            MakeRandomPatch(mesh, 5);
            const std::vector<Vector3f> vBefore = Positions(mesh);
            BrushROI roi;
            RunOp(op, mesh, SettingsOf(row.fStrength, 3, false), row.pStamp, brushtest::AllVertices(mesh), roi);
            const std::vector<Vector3f> vAfter = Positions(mesh);
            for (size_t i = 0; i < vBefore.size(); ++i) {
                // Exact, so even a vertex that is rewritten has to come out with the same
                // coordinates.
                ExpectNear(vBefore[i], vAfter[i], 0.0f, std::string(op.pName) + " " + row.pWhat);
            }
            // An empty list is expected for zero weight only. A vertex with weight may be listed
            // without moving, as the row "Flatten on the plane" shows.
            if (row.bAllOps) {
                EXPECT_TRUE(roi.vModified.empty()) << op.pName;
            }
        }
    }
}

TEST(StandardBrushOps3DTest, InvertExactlyReversesTheLinearOperations)
{
    const NamedOp ops[] = {{"Spikes k3", Make<xgm::SpikesOp3D>()},
                           {"Inflate k1", Make<xgm::InflateOp3D>()},
                           {"Pinch k1", Make<xgm::PinchOp3D>(0)},
                           {"Push k1", Make<xgm::PinchOp3D>(1)},
                           {"Flatten k1", Make<xgm::FlattenOp3D>()}};
    for (const NamedOp& op : ops) {
        // The number of passes is read from the name: a row containing "k3" runs three, any other
        // row one. A new row with another count needs this line changed too.
        const int k = std::string(op.pName).find("k3") != std::string::npos ? 3 : 1;
        VFTriangleMesh forward, backward;
        MakeRandomPatch(forward, 9);
        MakeRandomPatch(backward, 9);
        const std::vector<Vector3f> vStart = Positions(forward);
        BrushROI r1, r2;
        RunOp(op, forward, SettingsOf(0.7f, k, false), PatchStamp(), brushtest::AllVertices(forward), r1);
        RunOp(op, backward, SettingsOf(0.7f, k, true), PatchStamp(), brushtest::AllVertices(backward), r2);
        const std::vector<Vector3f> pf = Positions(forward), pb = Positions(backward);
        bool bMoved = false;
        for (size_t i = 0; i < vStart.size(); ++i) {
            // The step forward has to equal the step back with its sign changed, for each vertex
            // on its own.
            ExpectNear(pf[i] - vStart[i], vStart[i] - pb[i], kTol, std::string(op.pName) + " " + std::to_string(i));
            // Two runs that do nothing would also pass the comparison above, so at least one
            // vertex has to move noticeably.
            bMoved = bMoved || (pf[i] - vStart[i]).Length() > 1e-4f;
        }
        EXPECT_TRUE(bMoved) << op.pName;
    }
}

// ---- frame details ----------------------------------------------------------------------------

// A target that answers the point of the plane z = fHeight below or above.
class PlaneTarget : public xgm::ISpatialTargetQuery
{
public:
    explicit PlaneTarget(float fHeight) : m_fHeight(fHeight) {}
    bool FindNearestPoint(const Vector3f& vPoint, Vector3f& vNearest, Vector3f*, float) override
    {
        // The point straight above or below is the nearest one on a plane of constant z. The
        // distance limit is ignored and the optional vector isn't filled in.
        vNearest = Vector3f(vPoint.X(), vPoint.Y(), m_fHeight);
        return true;
    }

private:
    float m_fHeight;
};

TEST(StandardBrushOps3DTest, AttractionRunsAfterTheOperationAndIsWritten)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    xgm::SpikesOp3D op;
    xgm::BrushContext context;
    // The plane lies at z 1, above the lifted vertex, so attraction adds to the height that Spikes
    // gives.
    context.pProjectionTarget = std::make_shared<PlaneTarget>(1.0f);
    context.fAttractStrength = 1.0f;
    BrushROI roi;
    Apply(op, mesh, roi, SettingsOf(0.5f, 1, false), brushtest::SpotStamp(2.0f, Vector3f(0, 0, 0)),
          brushtest::AllVertices(mesh), &context);
    // Spikes lifts to 0.5; t = 0.5 <= 0.5 r = 1, step 0.25 * 0.5.
    EXPECT_NEAR(0.625f, Pos(mesh, GridID(0, 0)).Z(), kTol);
}

TEST(StandardBrushOps3DTest, BoundsCoverOldAndNewPositions)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    xgm::SpikesOp3D op;
    xgm::ScreenBoundsAccumulator bounds;
    BrushROI roi;
    roi.vVertices = brushtest::AllVertices(mesh);
    xgm::BrushContext context;
    context.pMesh = &mesh;
    // Called directly because the Apply helper passes no accumulator.
    op.Apply(context, roi, SettingsOf(0.5f, 1, false), brushtest::SpotStamp(2.0f, Vector3f(0, 0, 0)), &bounds);
    EXPECT_NEAR(0.0f, bounds.Get3DBounds().Min[2], kTol);
    // The centre goes from z 0 to 0.5. Recording only its new position would give a minimum of
    // 0.5, only its old one a maximum of 0.
    EXPECT_NEAR(0.5f, bounds.Get3DBounds().Max[2], kTol);
}

TEST(StandardBrushOps3DTest, HeldBoundaryVerticesNeverMove)
{
    VFTriangleMesh mesh;
    // Every vertex of the strip lies on its boundary, so holding the boundary leaves nothing for
    // the operation to move.
    brushtest::MakeStrip(mesh);
    xgm::SpikesOp3D op;
    BrushSettings settings = SettingsOf(0.5f, 1, false);
    settings.bHoldBoundary = true;
    BrushROI roi;
    Apply(op, mesh, roi, settings, brushtest::FlatStamp(2.0f, 1.0f), brushtest::AllVertices(mesh));
    for (unsigned v : brushtest::AllVertices(mesh)) {
        EXPECT_EQ(0.0f, Pos(mesh, v).Z()) << v;
    }
    // A held vertex isn't listed as modified either, although the stamp gives it full weight.
    EXPECT_TRUE(roi.vModified.empty());
}

// ---- names, defaults and copies ---------------------------------------------------------------

TEST(StandardBrushOps3DTest, PinchModeNamesAndCopies)
{
    xgm::PinchOp3D push(1);
    EXPECT_EQ("Push", push.GetDisplayName());
    EXPECT_EQ("PinchOp3D", push.GetClassName());
    const auto pCopy = std::dynamic_pointer_cast<xgm::PinchOp3D>(push.Copy());
    ASSERT_NE(nullptr, pCopy);
    // Copy gives an operation of the same class but in mode 0: the Push mode isn't carried over. A
    // caller that needs Push has to ask for it again.
    EXPECT_EQ("Pinch", pCopy->GetDisplayName());
    xgm::Draw2Op3D draw2(0.2f);
    const auto pDraw2 = std::dynamic_pointer_cast<xgm::Draw2Op3D>(draw2.Clone());
    ASSERT_NE(nullptr, pDraw2);
    // Clone, unlike the Copy of Pinch above, keeps the value the operation was made with.
    EXPECT_EQ(0.2f, pDraw2->GetDepthFactor());
}

struct DefaultsRow
{
    OpFactory make;
    const char* pClass;
    const char* pDisplay;
    // 0.9 is the mark for depth, so a row with 0.9 says that the operation leaves the depth alone;
    // Move and Drag write 0.5.
    float fStrength, fDepth;
    int nIterations;
    bool bRefine;
    // For the smoothing value 0.55 is the mark, so those rows leave it untouched, as the three
    // smoothers and Spikes do.
    float fRefinement, fReduce, fRefineSmoothing;
    bool bVolumetric;
    bool bShaping, bFollows, bRemeshOnly;
};

// Starting from a record whose every field differs from what any operation
// writes, so that an untouched field shows: depth 0.9, refine on,
// refinement 0.33, reduce 0.44, smoothing 0.55, volumetric off, hold on.
BrushSettings MarkedSettings()
{
    BrushSettings s;
    s.fStrength = 0.9f;
    s.fDepth = 0.9f;
    // No operation asks for 99 passes, so a count that wasn't written shows at once.
    s.nIterations = 99;
    s.bRefine = true;
    s.fRefinement = 0.33f;
    s.fReduce = 0.44f;
    s.fRefineSmoothing = 0.55f;
    s.bVolumetric = false;
    s.bHoldBoundary = true;
    return s;
}

TEST(StandardBrushOps3DTest, DefaultSettingsNamesAndQueries)
{
    const DefaultsRow rows[] = {
        {Make<xgm::DrawOp3D>(), "DrawOp3D", "Draw", 0.5f, 0.9f, 5, true, 0.5f, 0.25f, 0.75f, false, false, true, false},
        {Make<xgm::Draw2Op3D>(-1.0f), "Draw2Op3D", "Draw2", 0.5f, 0.9f, 1, true, 0.5f, 0.25f, 0.75f, false, true, true,
         false},
        {Make<xgm::FlattenOp3D>(), "FlattenOp3D", "Flatten", 0.5f, 0.9f, 5, true, 0.5f, 0.2f, 0.75f, false, true, true,
         false},
        {Make<xgm::InflateOp3D>(), "InflateOp3D", "Inflate", 0.5f, 0.9f, 5, true, 0.5f, 0.2f, 0.75f, false, true, true,
         false},
        {Make<xgm::MoveOp3D>(), "MoveOp3D", "Move", 0.5f, 0.5f, 5, false, 0.0f, 0.0f, 0.0f, true, true, false, false},
        {Make<xgm::PinchOp3D>(0), "PinchOp3D", "Pinch", 0.5f, 0.9f, 5, true, 0.5f, 0.1f, 0.75f, false, true, true,
         false},
        {Make<xgm::SmoothOp3D>(), "SmoothOp3D", "ShrinkSmooth", 0.5f, 0.9f, 5, true, 0.0f, 0.05f, 0.55f, false, false,
         true, false},
        {Make<xgm::RobustSmoothOp3D>(), "RobustSmoothOp3D", "RobustSmooth", 0.5f, 0.9f, 5, true, 0.0f, 0.05f, 0.55f,
         false, false, true, false},
        {Make<xgm::SmoothInflateOp3D>(), "SmoothInflateOp3D", "BubbleSmooth", 0.5f, 0.9f, 5, true, 0.0f, 0.05f, 0.55f,
         false, false, true, false},
        {Make<xgm::SpikesOp3D>(), "SpikesOp3D", "Spikes", 0.5f, 0.9f, 1, true, 0.5f, 0.5f, 0.55f, false, true, true,
         false},
        {Make<xgm::TranslateOp3D>(), "TranslateOp3D", "Drag", 0.5f, 0.5f, 5, true, 0.5f, 0.75f, 0.75f, true, true, false,
         false},
        {Make<xgm::RefineOp3D>(), "RefineOp3D", "Refine", 0.5f, 0.9f, 5, true, 1.0f, 0.5f, 0.2f, false, true, true, true},
        {Make<xgm::ReduceOp3D>(), "ReduceOp3D", "Reduce", 0.5f, 0.9f, 1, true, 0.0f, 1.0f, 0.01f, false, true, true,
         true},
        {Make<xgm::NonUniformReduceOp3D>(), "NonUniformReduceOp3D", "AdaptiveReduce", 0.5f, 0.9f, 1, true, 0.0f, 1.0f,
         0.01f, false, true, true, true},
    };
    for (const DefaultsRow& row : rows) {
        const std::shared_ptr<BrushOperation3D> pOp = row.make();
        // A new marked record for each row, so a value written by one operation can't hide that
        // the next one leaves it out.
        BrushSettings s = MarkedSettings();
        pOp->GetDefaultSettings(s);
        EXPECT_EQ(row.pClass, pOp->GetClassName());
        EXPECT_EQ(row.pDisplay, pOp->GetDisplayName()) << row.pClass;
        EXPECT_EQ(row.fStrength, s.fStrength) << row.pClass;
        EXPECT_EQ(row.fDepth, s.fDepth) << row.pClass;
        EXPECT_EQ(row.nIterations, s.nIterations) << row.pClass;
        EXPECT_EQ(row.bRefine, s.bRefine) << row.pClass;  // only Move switches it off
        EXPECT_EQ(row.fRefinement, s.fRefinement) << row.pClass;
        EXPECT_EQ(row.fReduce, s.fReduce) << row.pClass;
        EXPECT_EQ(row.fRefineSmoothing, s.fRefineSmoothing) << row.pClass;
        EXPECT_EQ(row.bVolumetric, s.bVolumetric) << row.pClass;
        // Every operation has to clear this flag, which the marked record sets.
        EXPECT_FALSE(s.bHoldBoundary) << row.pClass;
        EXPECT_EQ(row.bShaping, pOp->IsShapingOperation()) << row.pClass;
        EXPECT_EQ(row.bFollows, pOp->FollowsSurface()) << row.pClass;
        EXPECT_EQ(row.bRemeshOnly, pOp->IsRemeshOnly()) << row.pClass;
        EXPECT_EQ(row.pClass, pOp->Copy()->GetClassName());
        const Wm4::Vector4f vWhite(1.0f, 1.0f, 1.0f, 1.0f);
        pOp->SetColor(Wm4::Vector4f(0.2f, 0.3f, 0.4f, 0.5f));
        // Setting a colour has no effect on these operations: the query still answers white
        // afterwards.
        EXPECT_TRUE(vWhite == pOp->GetColor()) << row.pClass;
    }
}

// ---- remesher set-up ----------------------------------------------------------------------------

TEST(StandardBrushOps3DTest, SetupRefinementReadBackFromTheRemesher)
{
    constexpr float kPi = 3.14159265358979f;
    struct Row
    {
        const char* pName;
        OpFactory make;
        float fStrength, fRefinement, fReduce, fRadius;
        // Where the maximum is finite, the minimum is half of it times the reduce amount: for Draw
        // 0.6 * 0.5 * 0.2 = 0.06, for Refine 0.3 * 0.5 * 0.5 = 0.075. FLT_MAX means that no edge
        // is ever too long.
        float fMin, fMax;
        bool bAdaptive;
        float fAngle;
    };
    const Row rows[] = {
        {"Draw", Make<xgm::DrawOp3D>(), 0.5f, 0.5f, 0.2f, 2.0f, 0.3f * 0.2f, 0.6f, false, 0.0f},
        {"Draw2", Make<xgm::Draw2Op3D>(-1.0f), 0.5f, 0.5f, 0.2f, 2.0f, 0.3f * 0.2f, 0.6f, false, 0.0f},
        {"BubbleSmooth", Make<xgm::SmoothInflateOp3D>(), 0.5f, 0.0f, 0.2f, 2.0f, 0.75f * 0.2f, 1.5f, false, 0.0f},
        {"ShrinkSmooth", Make<xgm::SmoothOp3D>(), 0.5f, 0.0f, 0.2f, 2.0f, 0.75f * 0.2f, 1.5f, false, 0.0f},
        {"RobustSmooth", Make<xgm::RobustSmoothOp3D>(), 0.5f, 0.0f, 0.2f, 2.0f, 0.75f * 0.2f, 1.5f, false, 0.0f},
        {"Spikes", Make<xgm::SpikesOp3D>(), 0.5f, 0.5f, 0.5f, 2.0f, 0.1f, 0.4f, false, 0.0f},
        {"Flatten", Make<xgm::FlattenOp3D>(), 0.5f, 0.5f, 0.5f, 2.0f, 0.1f, 0.4f, false, 0.0f},
        {"Inflate", Make<xgm::InflateOp3D>(), 0.5f, 0.5f, 0.5f, 2.0f, 0.1f, 0.4f, false, 0.0f},
        {"Move", Make<xgm::MoveOp3D>(), 0.5f, 0.5f, 0.5f, 2.0f, 0.1f, 0.4f, false, 0.0f},
        {"Pinch", Make<xgm::PinchOp3D>(0), 0.5f, 0.5f, 0.5f, 2.0f, 0.1f, 0.4f, false, 0.0f},
        {"Drag", Make<xgm::TranslateOp3D>(), 0.5f, 0.5f, 0.5f, 2.0f, 0.1f, 0.4f, false, 0.0f},
        // (1.5 - 1 * 0.5) * 2 * 0.15 = 0.3.
        {"Refine", Make<xgm::RefineOp3D>(), 0.5f, 1.0f, 0.5f, 2.0f, 0.075f, 0.3f, false, 0.0f},
        {"Reduce", Make<xgm::ReduceOp3D>(), 0.5f, 0.0f, 1.0f, 2.0f, 0.4f, FLT_MAX, false, 0.0f},
        {"AdaptiveReduce", Make<xgm::NonUniformReduceOp3D>(), 0.5f, 0.0f, 1.0f, 2.0f, 0.4f, FLT_MAX, true,
         5.0f * kPi / 180.0f},
    };
    for (const Row& row : rows) {
        xgm::MeshRefinement refinement;
        // The remesher's own setting, read before the operation touches it, so the test doesn't
        // depend on which value that is.
        const int nTestBefore = refinement.GetCollapseTest();
        BrushSettings settings;
        settings.fStrength = row.fStrength;
        settings.fRefinement = row.fRefinement;
        settings.fReduce = row.fReduce;
        // The stamp is there for its radius, which scales the edge lengths.
        row.make()->SetupRefinement(refinement, settings, brushtest::FlatStamp(row.fRadius, 1.0f));
        EXPECT_NEAR(row.fMin, refinement.GetMinEdgeLength(), kTol) << row.pName;
        // FLT_MAX is compared exactly; a tolerance of 1e-6 would mean nothing at that size.
        EXPECT_NEAR(row.fMax, refinement.GetMaxEdgeLength(), row.fMax == FLT_MAX ? 0.0f : kTol) << row.pName;
        if (row.bAdaptive) {
            // AdaptiveReduce alone switches the collapse test, to the one that keeps normals, with
            // a limit of 5 degrees given in radians, about 0.0873.
            EXPECT_EQ(xgm::MeshRefinement::CollapseTestKeepNormals, refinement.GetCollapseTest());
            EXPECT_NEAR(row.fAngle, refinement.GetCollapseNormalAngle(), kTol);
        } else {
            EXPECT_EQ(nTestBefore, refinement.GetCollapseTest()) << row.pName;
        }
    }
}

// ---- registration -----------------------------------------------------------------------------------

TEST(StandardBrushOps3DTest, RegistrationHoldsOnePrototypePerClass)
{
    fc::BrushSettingsManager manager;
    fc::RegisterStandardBrushOps3D(manager);
    fc::RegisterStandardBrushOps3D(manager);  // a second call replaces, it does not add
    const char* pClasses[] = {"SmoothOp3D",  "RobustSmoothOp3D", "SmoothInflateOp3D", "DrawOp3D",
                              "Draw2Op3D",   "SpikesOp3D",       "TranslateOp3D",     "MoveOp3D",
                              "PinchOp3D",   "InflateOp3D",      "FlattenOp3D",       "RefineOp3D",
                              "ReduceOp3D",  "NonUniformReduceOp3D"};
    for (const char* pClass : pClasses) {
        const auto pPrototype = manager.FindBrushOperation(pClass);
        ASSERT_NE(nullptr, pPrototype) << pClass;
        // The key used for the lookup has to be the name that the prototype itself reports.
        EXPECT_EQ(pClass, pPrototype->GetClassName());
    }
    const auto pPinch = std::dynamic_pointer_cast<xgm::PinchOp3D>(manager.FindBrushOperation("PinchOp3D"));
    ASSERT_NE(nullptr, pPinch);
    // Pinch and Push share one class and so one prototype, which is registered in the Pinch mode.
    EXPECT_EQ(0, pPinch->GetMode());
    const auto pDraw2 = std::dynamic_pointer_cast<xgm::Draw2Op3D>(manager.FindBrushOperation("Draw2Op3D"));
    ASSERT_NE(nullptr, pDraw2);
    // The registered factor is given outright; it leads to the same displacement as the -1 used in
    // the hand-worked rows.
    EXPECT_EQ(0.05f, pDraw2->GetDepthFactor());

    ASSERT_NE(nullptr, manager.GetPrimaryVolBrush());
    ASSERT_NE(nullptr, manager.GetSecondaryVolBrush());
    EXPECT_EQ("TranslateOp3D", manager.GetPrimaryVolBrush()->GetClassName());
    EXPECT_EQ("RobustSmoothOp3D", manager.GetSecondaryVolBrush()->GetClassName());
    // The settings record of a class starts from the operation's defaults.
    EXPECT_EQ(1, manager.GetSettings(manager.FindBrushOperation("Draw2Op3D")).nIterations);
}

TEST(StandardBrushOps3DTest, RegistrationKeepsAnEarlierBrushChoice)
{
    fc::BrushSettingsManager manager;
    // Set before registration, which fills the primary brush only if none has been chosen yet.
    manager.SetPrimaryVolBrush(std::make_shared<xgm::FlattenOp3D>());
    fc::RegisterStandardBrushOps3D(manager);
    EXPECT_EQ("FlattenOp3D", manager.GetPrimaryVolBrush()->GetClassName());
    // The two choices are handled separately: the secondary brush was empty and still gets its
    // default.
    EXPECT_EQ("RobustSmoothOp3D", manager.GetSecondaryVolBrush()->GetClassName());
}

TEST(StandardBrushOps3DTest, VolumeScriptNamesResolveToRegisteredClasses)
{
    fc::BrushSettingsManager manager;
    fc::RegisterStandardBrushOps3D(manager);
    fc::BrushOpNameTable& names = fc::BrushOpNameTable::GetInstance();
    // The table is a single instance shared by the whole process and has to be filled before the
    // first lookup.
    names.Initialize();
    // Names as scripts write them. There is no "push" among them, as that is a mode of the pinch
    // operation and not a class of its own.
    const char* pScriptNames[] = {"draw",    "draw2",        "drag",         "move",        "spikes",
                                  "flatten", "inflate",      "pinch",        "bubbleSmooth", "shrinkSmooth",
                                  "robustSmooth", "refine",  "reduce",       "adaptiveReduce"};
    for (const char* pName : pScriptNames) {
        const std::string sClass = names.Lookup(pName);
        // Two steps have to agree: the table turns the script name into a class name, and the
        // manager has to hold a prototype under exactly that name. The message shows both, so a
        // failure tells which step went wrong.
        EXPECT_NE(nullptr, manager.FindBrushOperation(sClass)) << pName << " -> " << sClass;
    }
}

}  // namespace
