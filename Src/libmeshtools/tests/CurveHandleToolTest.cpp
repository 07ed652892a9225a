// Add Tube in a real tools context: the values an activation starts from and
// the setters' limits (in a millimetre scene at two scene scales), setters of
// an inactive tool, the two points placed on the surface nearest the box
// corners without undo entries, the shape of each curve type, lines along a
// constraint, the operation type that records nothing, and accept: a new
// "<name> (tube)" object, an append, unions and channels that change the
// volume as they should, and a boolean that fails and keeps the tool instead
// of appending.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditTools/CurveHandleTool.h"
#include "ObjectFrameCheck.h"
#include "Operators/CurveHandle.h"
#include "Operators/MeshBoolean.h"
#include "ShellTestKit.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

/// A boolean that never validates.
class FailingBoolean : public xgm::MeshBoolean
{
public:
    // Returning false here is enough for an accept to report BooleanError and leave the tool
    // active, which the last test of this file relies on.
    bool Validate(xgm::ProgressMonitor*) override { return false; }
};

// Differs from the real tool only in the boolean it makes, so activation, points, curve building
// and the other two operations run the production code.
class FailingBooleanCurveHandleTool : public CurveHandleTool
{
protected:
    std::unique_ptr<xgm::MeshBoolean> MakeBoolean() override { return std::make_unique<FailingBoolean>(); }
};

// The tool manager creates tools through a registered builder, so replacing the tool class takes a
// builder that overrides MakeTool.
class FailingBooleanBuilder : public CurveHandleToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override { return std::make_shared<FailingBooleanCurveHandleTool>(); }
};

// The scene, manager and history come from ShellRig. This adds the tube tool's builder and unit
// setting. A test first adds a selected object, then calls Start, because activation works on the
// current selection.
struct TubeRig : ShellRig
{
    explicit TubeRig(bool bFailingBoolean = false)
    {
        // Both builders are registered under the same TypeID, so Start is the same for either. The
        // conditional has one common type because a shared_ptr to the derived builder converts to
        // a shared_ptr to its base, but not the reverse.
        RegisterBuilder(CurveHandleTool::TypeID, bFailingBoolean ? std::make_shared<FailingBooleanBuilder>()
                                                                 : std::make_shared<CurveHandleToolBuilder>());
        pScene->SetUnits(3, false);
    }

    // Gives null when no tool was activated or when the active one is of another class, so tests
    // assert the result before using it.
    std::shared_ptr<CurveHandleTool> Start()
    {
        return std::dynamic_pointer_cast<CurveHandleTool>(
            pManager->ActivateTool(CurveHandleTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    /// A 20 mm box with 8 x 8 quads per face, named "Box", selected.
    std::shared_ptr<MeshSO> AddBox()
    {
        // The box spans 0 to 20 on each axis. PlaceOnLid and the boolean test place points by
        // these coordinates, so changing the size here means changing theirs too.
        auto pBox = AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(20, 20, 20), 8));
        // The accept test looks up "Box (tube)", a name built from this one.
        pScene->SetObjectName(pBox, L"Box", true);
        return pBox;
    }
};

// Builds a ball centred on the origin. The object is not in a scene yet: callers pass it to
// AddSelected.
std::shared_ptr<MeshSO> MakeSphereObject(float fRadius)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    // The ball is a polyhedron, so surface points lie slightly inside the true radius. With 32
    // slices and radius 10, the middle of an equator edge is 10 * (1 - cos(pi / 32)), about 0.05,
    // too far in. Tolerances in the sphere tests have to cover this.
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    auto pMesh = new xgm::VFTriangleMesh();
    sphere.Generate(*pMesh);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

/// Moves point nID of the tool onto the surface point nearest vNear, as a
/// drag of the UI does.
void MovePoint(CurveHandleTool& tool, uint32_t nID, const V3& vNear)
{
    SurfacePointToolAddOn::SurfacePoint point;
    point.frame = xgm::Frame3f(vNear);
    // Validation comes before the update, and afterwards the point lies on the surface: a point
    // given as (2, 3, -1) under a box's floor at z = 0 ends up at (2, 3, 0). ASSERT_TRUE needs a
    // void function and returns from this helper only, so after a failure the calling test still
    // runs on.
    ASSERT_TRUE(tool.ValidatePoint(point));
    // nID is the point's id, not its index in GetPointList. The ids 1 and 2 belong to the two
    // points that activation creates.
    ASSERT_TRUE(tool.UpdatePoint(nID, point));
}

/// Two points 8 mm apart on the box's lid: a short tube, quick to build.
void PlaceOnLid(CurveHandleTool& tool)
{
    // Both points start 1 mm above the lid at z = 20, so the nearest surface points are (6, 10,
    // 20) and (14, 10, 20). This needs the box from AddBox.
    MovePoint(tool, 1, V3(6, 10, 21));
    MovePoint(tool, 2, V3(14, 10, 21));
}

// Moving a point only marks the curve as out of date, so the update has to run before the vertices
// are read. The result is a reference, not a copy: read it before changing the tool again.
const std::vector<V3>& CurveOf(CurveHandleTool& tool)
{
    tool.UpdateCurve();
    return tool.GetCurveHandle().GetCurve()->GetCurrentCurve().GetVertices();
}

// The start value lies outside the ranges the tests expect, so a lookup that fails cannot pass for
// a real value. EXPECT is used because gtest's ASSERT macros cannot return from a function with a
// result.
float FloatValue(Tool& tool, const char* pName)
{
    float f = -12345.0f;
    EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(pName, f)) << pName;
    return f;
}

// Integer counterpart of FloatValue, with the same out-of-range start value.
int IntValue(Tool& tool, const char* pName)
{
    int n = -12345;
    EXPECT_TRUE(tool.GetParameterSet()->GetIntValue(pName, n)) << pName;
    return n;
}

// ---- values --------------------------------------------------------------------------------------

TEST(CurveHandleToolTest, ActivationStartsFromMillimetreDefaultsInSceneUnits)
{
    // fScale scene units to one world millimetre.
    for (const double dScale : {1.0, 2.0}) {
        SCOPED_TRACE(dScale);
        TubeRig rig;
        xgm::XForm3d transform;
        transform.SetScale(Wm4::Vector3d(dScale, dScale, dScale));
        // The scale has to be set before Start, because activation converts its millimetre
        // defaults to scene units at that moment.
        rig.pScene->SetSceneTransform(transform);
        rig.AddBox();
        const auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        const float s = static_cast<float>(dScale);
        EXPECT_EQ(3, IntValue(*pTool, CurveHandleTool::kCurveType));
        EXPECT_EQ(0, IntValue(*pTool, CurveHandleTool::kOperationType));
        EXPECT_EQ(0, IntValue(*pTool, CurveHandleTool::kDirectionConstraint));
        // At scale 2 a start radius of 1.5 mm is stored as 3.0 scene units, while the world
        // parameter still reads 1.5.
        EXPECT_FLOAT_EQ(1.5f * s, FloatValue(*pTool, CurveHandleTool::kStartRadius));
        EXPECT_FLOAT_EQ(1.5f, FloatValue(*pTool, CurveHandleTool::kStartRadiusWorld));
        EXPECT_FLOAT_EQ(0.0f, FloatValue(*pTool, CurveHandleTool::kEndRadius));
        EXPECT_FLOAT_EQ(0.0f, FloatValue(*pTool, CurveHandleTool::kEndRadiusWorld));
        // The tangent factor and the length scale are ratios, so they are expected to be the same
        // at both scene scales.
        EXPECT_FLOAT_EQ(0.25f, FloatValue(*pTool, CurveHandleTool::kStartTanLenFactor));
        EXPECT_FLOAT_EQ(0.6f, FloatValue(*pTool, CurveHandleTool::kLengthScale));
        EXPECT_FLOAT_EQ(2.0f * s, FloatValue(*pTool, CurveHandleTool::kCollisionRadius));
        EXPECT_FLOAT_EQ(2.0f, FloatValue(*pTool, CurveHandleTool::kCollisionRadiusWorld));
        EXPECT_EQ(100, IntValue(*pTool, CurveHandleTool::kSolveIterations));
        // The values must also reach the curve handle that builds the tube, not just the parameter
        // set, and they arrive there in scene units.
        EXPECT_FLOAT_EQ(1.5f * s, pTool->GetCurveHandle().GetStartRadius());
        EXPECT_FLOAT_EQ(2.0f * s, pTool->GetCurveHandle().GetCollisionRadius());

        // A world setter goes through the scene-unit one.
        pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kStartRadiusWorld, 0.5f);
        // At scale 2 a world radius of 0.5 becomes 1.0 scene unit.
        EXPECT_FLOAT_EQ(0.5f * s, pTool->GetStartRadius());
        pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kCollisionRadiusWorld, 3.0f);
        EXPECT_FLOAT_EQ(3.0f * s, pTool->GetCollisionRadius());
        pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kEndRadiusWorld, 0.25f);
        EXPECT_FLOAT_EQ(0.25f * s, pTool->GetEndRadius());
    }
}

TEST(CurveHandleToolTest, SettersClampToTheirRanges)
{
    // Rows cover values below the range, above it and, for some parameters, inside it. The start
    // radius stops at a small positive minimum, so -3 becomes 0.00001, while the end radius and
    // the collision radius may be exactly 0.
    const struct
    {
        const char* pName;
        float fValue;
        float fStored;
    } floats[] = {
        {CurveHandleTool::kStartRadius, 0.0f, 0.00001f},   {CurveHandleTool::kStartRadius, -3.0f, 0.00001f},
        {CurveHandleTool::kStartRadius, 2000.0f, 1000.0f}, {CurveHandleTool::kStartRadius, 7.0f, 7.0f},
        {CurveHandleTool::kEndRadius, -1.0f, 0.0f},        {CurveHandleTool::kEndRadius, 1500.0f, 1000.0f},
        {CurveHandleTool::kEndRadius, 0.5f, 0.5f},         {CurveHandleTool::kStartTanLenFactor, 0.0f, 0.0001f},
        {CurveHandleTool::kStartTanLenFactor, 3.0f, 2.0f}, {CurveHandleTool::kStartTanLenFactor, 0.5f, 0.5f},
        {CurveHandleTool::kLengthScale, 0.01f, 0.1f},      {CurveHandleTool::kLengthScale, 20.0f, 10.0f},
        {CurveHandleTool::kCollisionRadius, -1.0f, 0.0f},  {CurveHandleTool::kCollisionRadius, 4000.0f, 1000.0f}};
    for (const auto& c : floats) {
        SCOPED_TRACE(std::string(c.pName) + " " + std::to_string(c.fValue));
        // A new rig for each row keeps a value stored by one row from making the next one pass.
        // For example, both 0 and -3 end at the same minimum start radius.
        TubeRig rig;
        rig.AddBox();
        const auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        pTool->GetParameterSet()->SetFloatValue(c.pName, c.fValue);
        EXPECT_FLOAT_EQ(c.fStored, FloatValue(*pTool, c.pName));
    }
    // Iterations are kept within 1 to 5000: -5 becomes 1, 9999 becomes 5000 and 250 stays as it
    // is.
    const struct
    {
        int nValue;
        int nStored;
    } iterations[] = {{0, 1}, {-5, 1}, {9999, 5000}, {250, 250}};
    for (const auto& c : iterations) {
        SCOPED_TRACE(c.nValue);
        TubeRig rig;
        rig.AddBox();
        const auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kSolveIterations, c.nValue);
        EXPECT_EQ(c.nStored, pTool->GetSolveIterations());
        // The clamped number must be the one passed on to the solver's owner, so the tool and its
        // curve handle are compared separately.
        EXPECT_EQ(c.nStored, pTool->GetCurveHandle().GetSolveIterations());
    }
}

TEST(CurveHandleToolTest, SettersOfAnInactiveToolDoNothing)
{
    TubeRig rig;
    rig.AddBox();
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // The local shared_ptr keeps the tool object alive after the cancel, so its parameter set can
    // still be called.
    rig.pManager->CancelActiveTool();
    ASSERT_FALSE(pTool->IsActive());
    ToolParameterSet& set = *pTool->GetParameterSet();
    for (const char* pName : {CurveHandleTool::kCurveType, CurveHandleTool::kOperationType,
                              CurveHandleTool::kDirectionConstraint, CurveHandleTool::kSolveIterations}) {
        const int nBefore = IntValue(*pTool, pName);
        // One more than the current value is a real change and, for the iterations, still in range
        // (100 to 101). An unchanged reading therefore means the setter was ignored, not that it
        // clamped.
        set.SetIntValue(pName, nBefore + 1);
        EXPECT_EQ(nBefore, IntValue(*pTool, pName)) << pName;
    }
    for (const char* pName :
         {CurveHandleTool::kStartRadius, CurveHandleTool::kStartRadiusWorld, CurveHandleTool::kEndRadius,
          CurveHandleTool::kEndRadiusWorld, CurveHandleTool::kStartTanLenFactor, CurveHandleTool::kLengthScale,
          CurveHandleTool::kCollisionRadius, CurveHandleTool::kCollisionRadiusWorld}) {
        const float fBefore = FloatValue(*pTool, pName);
        // Adding 0.5 to the defaults stays inside the ranges, for example 0.25 to 0.75 for the
        // tangent factor, whose maximum is 2. The comparison is exact because the stored value
        // must not be touched at all.
        set.SetFloatValue(pName, fBefore + 0.5f);
        EXPECT_EQ(fBefore, FloatValue(*pTool, pName)) << pName;
    }
}

TEST(CurveHandleToolTest, TheOperationTypeTakesNoSnapshotAndSendsNoNotification)
{
    TubeRig rig;
    rig.AddBox();
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    int nSignals = 0;
    // Connected after Start, so notifications sent during activation are not counted.
    pTool->m_CurveHandleChangedSignal.Connect([&nSignals] { ++nSignals; });
    const uint32_t nEntries = rig.pHistory->GetSize();
    ToolParameterSet& set = *pTool->GetParameterSet();
    // Activation must not have left a values change open. Otherwise the check after the operation
    // type is set would say nothing about that setter.
    ASSERT_FALSE(set.IsValuesChangeOpen());

    set.SetIntValue(CurveHandleTool::kOperationType, 2);
    EXPECT_EQ(2, pTool->GetOperationType());
    EXPECT_EQ(0, nSignals);
    EXPECT_FALSE(set.IsValuesChangeOpen()) << "no snapshot";
    // A checkpoint closes an open values change into the history. With none open it must add no
    // entry.
    set.NotifyPotentialStateCheckpoint(CurveHandleTool::ParameterGroup);
    EXPECT_EQ(nEntries, rig.pHistory->GetSize()) << "no undo step";
    EXPECT_EQ(3, pTool->GetCurveType()) << "the other values are unaffected";
    EXPECT_FLOAT_EQ(1.5f, pTool->GetStartRadius());

    // The curve type does snapshot, notify and make one undo step.
    set.SetIntValue(CurveHandleTool::kCurveType, 1);
    EXPECT_EQ(1, nSignals);
    set.NotifyPotentialStateCheckpoint(CurveHandleTool::ParameterGroup);
    EXPECT_EQ(nEntries + 2, rig.pHistory->GetSize()) << "values node and guard";
    // A single undo brings back curve type 3 although two entries were added, since the guard only
    // marks where the step ends.
    rig.pHistory->Undo(false);
    EXPECT_EQ(3, pTool->GetCurveType());
}

// ---- points and curves ----------------------------------------------------------------------------

TEST(CurveHandleToolTest, ANewToolJoinsTheSurfacePointsNearestTheBoxCornersAndOneUndoLeavesIt)
{
    TubeRig rig;
    rig.AddSelected(MakeSphereObject(10.0f));
    // Counted before Start, so the loop below looks at exactly the entries that activation added.
    const uint32_t nEntries = rig.pHistory->GetSize();
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(2u, pTool->GetPointList().size());
    EXPECT_EQ(2u, pTool->GetPointCount());
    // The ball's bounding box has corners at (-10, -10, -10) and (10, 10, 10). The nearest points
    // of the ball lie along this diagonal, at 10 / sqrt(3), about 5.77, on each axis.
    const V3 vDiagonal = V3(1, 1, 1) / std::sqrt(3.0f);
    const V3 a = pTool->GetPointList()[0].second.frame.GetOrigin();
    const V3 b = pTool->GetPointList()[1].second.frame.GetOrigin();
    EXPECT_LT((a + 10.0f * vDiagonal).Length(), 0.3f) << "nearest the minimum corner";
    EXPECT_LT((b - 10.0f * vDiagonal).Length(), 0.3f) << "nearest the maximum corner";
    // A dot product above 0.95 keeps the frame's Z within about 18 degrees of the outward
    // direction, which leaves room for the flat facets.
    EXPECT_GT(pTool->GetPointList()[1].second.frame.GetZAxis().Dot(vDiagonal), 0.95f) << "Z is the normal";

    const std::vector<V3>& vCurve = CurveOf(*pTool);
    ASSERT_GE(vCurve.size(), 11u);
    EXPECT_LT((vCurve.front() - a).Length(), 1e-3f);
    EXPECT_LT((vCurve.back() - b).Length(), 1e-3f);

    // Placing the two initial points must not leave undo entries of their own. Otherwise one undo
    // could stop halfway through the start.
    for (uint32_t k = nEntries; k < rig.pHistory->GetSize(); ++k) {
        const std::string s = rig.pHistory->GetEntry(k)->GetNode()->Describe();
        EXPECT_EQ(std::string::npos, s.find("SurfacePoint")) << s;
    }
    rig.pHistory->Undo(false);
    EXPECT_EQ(nullptr, rig.pManager->GetActiveTool()) << "the whole start is one step";
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(CurveHandleToolTest, LinesFollowTheDirectionConstraintFromTheFirstPoint)
{
    // From (2, 3, 0) on the floor of a 10 x 10 x 5 box to (7, 8, 5) on its lid.
    const struct
    {
        // The displacement from the first point to the second is (5, 5, 5). Constraints 1, 2 and 3
        // keep only its x, y or z part, so 1 ends at (2 + 5, 3, 0). Constraint 4 gives the same
        // end as 3 for these points.
        int nConstraint;
        V3 vEnd;
    } cases[] = {{0, V3(7, 8, 5)}, {1, V3(7, 3, 0)}, {2, V3(2, 8, 0)}, {3, V3(2, 3, 5)}, {4, V3(2, 3, 5)}};
    for (const auto& c : cases) {
        // Types 0 and 1 draw the same straight line. They differ when the tube is combined with
        // the target: the boolean test expects 0 to add volume and 1 to remove it.
        for (const int nType : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.nConstraint) + " type " + std::to_string(nType));
            TubeRig rig;
            rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 5), 10));
            const auto pTool = rig.Start();
            ASSERT_NE(pTool, nullptr);
            // The two points are given 1 unit outside the box, below the floor and above the lid,
            // and move straight onto those faces without a sideways shift.
            MovePoint(*pTool, 1, V3(2, 3, -1));
            MovePoint(*pTool, 2, V3(7, 8, 6));
            ToolParameterSet& set = *pTool->GetParameterSet();
            set.SetIntValue(CurveHandleTool::kCurveType, nType);
            set.SetIntValue(CurveHandleTool::kDirectionConstraint, c.nConstraint);
            const std::vector<V3>& vCurve = CurveOf(*pTool);
            ASSERT_GE(vCurve.size(), 11u);
            EXPECT_LT((vCurve.front() - V3(2, 3, 0)).Length(), 1e-4f);
            EXPECT_LT((vCurve.back() - c.vEnd).Length(), 1e-4f);
            const V3 vAxis = (c.vEnd - V3(2, 3, 0)) / (c.vEnd - V3(2, 3, 0)).Length();
            for (const V3& p : vCurve) {
                const V3 d = p - V3(2, 3, 0);
                // Subtracting the part of d along the axis leaves the distance from the line. With
                // constraint 1 the axis is (1, 0, 0), so a vertex at (4, 3, 0) gives d = (2, 0, 0)
                // and a remainder of 0.
                EXPECT_LT((d - d.Dot(vAxis) * vAxis).Length(), 1e-4f) << "straight";
            }
        }
    }
}

TEST(CurveHandleToolTest, EachCurveTypeBuildsItsShapeBetweenTheFirstTwoPoints)
{
    // Two points 90 degrees apart on a ball of radius 10: the chord's middle
    // lies 7.07 from the centre, a spline's 1.875 farther out or in.
    const struct
    {
        // The 1.875 agrees with a cubic Bezier curve whose handles follow the surface normals for
        // 0.25 of the chord, the default tangent factor: 0.25 * 14.14 = 3.54, of which 2.5 points
        // along y, and the middle moves 3/4 of that. So type 2 reaches 7.07 + 1.875 and type 3
        // reaches 7.07 - 1.875.
        int nType;
        int nMode;
        float fMiddle;  // distance of the curve's middle from the centre; 0: inside the ball
    } cases[] = {{0, xgm::CurveHandle::Fixed, 7.07f},  {1, xgm::CurveHandle::Fixed, 7.07f},
                 {2, xgm::CurveHandle::Fixed, 8.95f},  {3, xgm::CurveHandle::Fixed, 5.20f},
                 {4, xgm::CurveHandle::SmoothingRelaxation, 0.0f}, {5, xgm::CurveHandle::RodRelaxation, 0.0f},
                 {7, xgm::CurveHandle::Fixed, 7.07f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nType);
        TubeRig rig;
        rig.AddSelected(MakeSphereObject(10.0f));
        const auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        // With s = 7.07 the points (-s, s, 0) and (s, s, 0) both lie at distance 10 from the
        // centre, and their chord is 14.14 long.
        const float s = 10.0f / std::sqrt(2.0f);
        MovePoint(*pTool, 1, V3(-s, s, 0));
        MovePoint(*pTool, 2, V3(s, s, 0));
        pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kCurveType, c.nType);
        // The curve type has no clamping: 7 is stored as given and still yields a fixed curve
        // through the middle of the chord.
        EXPECT_EQ(c.nType, pTool->GetCurveType()) << "any value is kept";
        const std::vector<V3>& vCurve = CurveOf(*pTool);
        EXPECT_EQ(c.nMode, pTool->GetCurveHandle().GetCurveMode());
        ASSERT_GE(vCurve.size(), 3u);
        // Taken from the rest curve, not from the current curve that CurveOf returns. CurveOf has
        // to run first, so that the curve is built for the new type and points.
        const V3 vMiddle = pTool->GetCurveHandle().GetCurve()->GetRestCurve().GetVertices()
                               [pTool->GetCurveHandle().GetCurve()->GetRestCurve().GetVertices().size() / 2];
        if (c.fMiddle > 0.0f) {
            EXPECT_NEAR(c.fMiddle, vMiddle.Length(), 0.2f);
        } else {
            // The limit is well below the facets' smallest distance from the centre, so a curve
            // that merely follows the surface does not pass.
            EXPECT_LT(vMiddle.Length(), 9.5f) << "through the inside";
        }
    }
}

TEST(CurveHandleToolTest, MovingAPointRebuildsTheCurveAndRadiiOnlyRelaxIt)
{
    TubeRig rig;
    rig.AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 5), 10));
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kCurveType, 0);
    // Called only to build the curve. The result is dropped.
    CurveOf(*pTool);
    EXPECT_TRUE(pTool->IsCurveValid());
    pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kStartRadius, 0.5f);
    EXPECT_TRUE(pTool->IsCurveValid()) << "a radius keeps the curve";
    EXPECT_FLOAT_EQ(0.5f, pTool->GetCurveHandle().GetStartRadius());
    MovePoint(*pTool, 2, V3(7, 8, 6));
    // Checked before CurveOf on the next line, because that call rebuilds the curve and makes it
    // valid again.
    EXPECT_FALSE(pTool->IsCurveValid());
    EXPECT_LT((CurveOf(*pTool).back() - V3(7, 8, 5)).Length(), 1e-4f);
    // The tangent factor invalidates the curve even for type 0, whose straight line does not
    // depend on it.
    pTool->GetParameterSet()->SetFloatValue(CurveHandleTool::kStartTanLenFactor, 0.5f);
    EXPECT_FALSE(pTool->IsCurveValid());
}

// ---- accept ----------------------------------------------------------------------------------------

TEST(CurveHandleToolTest, NewObjectAddsAnUnselectedTubeAndLeavesTheTargetAlone)
{
    TubeRig rig;
    const auto pBox = rig.AddBox();
    // Only the box's own state is kept here, since the scene's full state changes when the tube is
    // added.
    const std::string before = ObjectContentStates(*rig.pScene).at(pBox->GetID());
    const size_t nObjects = rig.pScene->GetObjects().size();
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    PlaceOnLid(*pTool);
    pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kOperationType, 2);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(nullptr, rig.pManager->GetActiveTool());
    ASSERT_EQ(nObjects + 1, rig.pScene->GetObjects().size());
    const auto pTube = std::dynamic_pointer_cast<MeshSO>(rig.pScene->FindObjectByName(L"Box (tube)"));
    ASSERT_NE(pTube, nullptr);
    // The selection must still be the box, because the second Start below passes the current
    // selection to the tool.
    EXPECT_FALSE(rig.pScene->IsSelected(pTube));
    EXPECT_GT(pTube->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(0u, pTube->GetSurface()->GetMesh()->CountOpenEdges());
    // No open edges and a positive signed volume together mean a closed tube whose triangles face
    // outwards.
    EXPECT_GT(SignedVolume(*pTube->GetSurface()->GetMesh()), 0.0);
    EXPECT_TRUE(fc::test::FrameAtBoundsCentre(*pTube));
    EXPECT_EQ(before, ObjectContentStates(*rig.pScene).at(pBox->GetID()));
    EXPECT_TRUE(rig.pErrors->vReports.empty());

    // A second tube gets a name of its own.
    const auto pSecond = rig.Start();
    ASSERT_NE(pSecond, nullptr);
    PlaceOnLid(*pSecond);
    pSecond->GetParameterSet()->SetIntValue(CurveHandleTool::kOperationType, 2);
    rig.pManager->AcceptActiveTool();
    EXPECT_NE(nullptr, rig.pScene->FindObjectByName(L"Box (tube) (1)"));

    // The accepted tool is one undo step: undo takes the second tube away
    // and does not re-enter the finished tool; redo brings the tube back.
    rig.pHistory->Undo(false);
    EXPECT_EQ(nullptr, rig.pScene->FindObjectByName(L"Box (tube) (1)"));
    EXPECT_EQ(nObjects + 1, rig.pScene->GetObjects().size());
    // Casting before the comparison checks only that no tube tool is active. Another kind of tool
    // could be active without failing this.
    EXPECT_EQ(std::dynamic_pointer_cast<CurveHandleTool>(rig.pManager->GetActiveTool()), nullptr);
    rig.pHistory->Redo(false);
    EXPECT_NE(nullptr, rig.pScene->FindObjectByName(L"Box (tube) (1)"));
    EXPECT_EQ(std::dynamic_pointer_cast<CurveHandleTool>(rig.pManager->GetActiveTool()), nullptr);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(CurveHandleToolTest, AppendAddsTheTubesTrianglesAsOneUndoStep)
{
    TubeRig rig;
    const auto pBox = rig.AddBox();
    const std::map<int32_t, std::string> before = ObjectContentStates(*rig.pScene);
    const unsigned nTriangles = pBox->GetSurface()->GetMesh()->GetTriangleCount();
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    PlaceOnLid(*pTool);
    pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kOperationType, 1);
    // Built once before the accept just to count its triangles. The accept must then add a tube
    // with the same number.
    const unsigned nTube = pTool->MakeTubeSurface()->GetMesh()->GetTriangleCount();
    rig.pManager->AcceptActiveTool();
    // An exact sum: appending neither removes nor merges triangles where the tube meets the box.
    EXPECT_EQ(nTriangles + nTube, pBox->GetSurface()->GetMesh()->GetTriangleCount());
    rig.pHistory->Undo(false);
    // Comparing the states of the whole scene also shows that a single undo leaves no extra object
    // behind.
    EXPECT_EQ(before, ObjectContentStates(*rig.pScene));
}

TEST(CurveHandleToolTest, BooleanUnitesOutsideTubesAndCutsInsideOnes)
{
    // From the middle of the lid to the middle of a side: the tube runs
    // through the box, its ends a radius beyond the surface.
    const struct
    {
        // The operation type is left at its default of 0, the boolean. Whether it unites or cuts
        // follows from the curve type alone.
        int nCurveType;
        int nDirection;  // the sign of the volume change
    } cases[] = {{0, +1}, {1, -1}, {3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCurveType);
        TubeRig rig;
        const auto pBox = rig.AddBox();
        const std::map<int32_t, std::string> before = ObjectContentStates(*rig.pScene);
        const double dBefore = SignedVolume(*pBox->GetSurface()->GetMesh());
        const auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        // The points land at (10, 10, 20) and (20, 10, 10), on two adjacent faces, so a straight
        // tube crosses the box's inside near their shared edge.
        MovePoint(*pTool, 1, V3(10, 10, 21));
        MovePoint(*pTool, 2, V3(21, 10, 10));
        pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kCurveType, c.nCurveType);
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(nullptr, rig.pManager->GetActiveTool());
        EXPECT_TRUE(rig.pErrors->vReports.empty()) << ::testing::PrintToString(rig.pErrors->vReports);
        xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
        EXPECT_EQ(0u, mesh.CountOpenEdges());
        const double dChange = SignedVolume(mesh) - dBefore;
        // Multiplying by the expected sign lets one check serve both directions: a cut that
        // changes the volume by -20 gives -1 * -20 = 20. The margin of 5 keeps rounding or a
        // nearly empty result from passing.
        EXPECT_GT(c.nDirection * dChange, 5.0) << dChange;
        rig.pHistory->Undo(false);
        EXPECT_EQ(before, ObjectContentStates(*rig.pScene));
    }
}

TEST(CurveHandleToolTest, ABooleanThatFailsIsReportedKeepsTheToolAndAppendsNothing)
{
    TubeRig rig(true);
    const auto pBox = rig.AddBox();
    const std::map<int32_t, std::string> before = ObjectContentStates(*rig.pScene);
    const auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    PlaceOnLid(*pTool);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(pTool, rig.pManager->GetActiveTool()) << "the tool stays";
    EXPECT_TRUE(pTool->IsActive());
    // Compares the complete list, so the failure must be reported exactly once and with nothing
    // else.
    EXPECT_EQ((std::vector<std::string>{"fatal " + std::to_string(CurveHandleTool::BooleanError)}),
              rig.pErrors->vReports);
    EXPECT_EQ(nullptr, pTool->GetBooleanResult());
    EXPECT_EQ(before, ObjectContentStates(*rig.pScene)) << "no tube appended instead";

    // Another operation is still possible.
    pTool->GetParameterSet()->SetIntValue(CurveHandleTool::kOperationType, 1);
    // Appending does not go through the boolean, so this accept succeeds with the same tool and
    // ends it.
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(nullptr, rig.pManager->GetActiveTool());
    EXPECT_NE(before, ObjectContentStates(*rig.pScene));
}

}  // namespace
}  // namespace test
}  // namespace fc
