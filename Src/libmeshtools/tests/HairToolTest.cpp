// Grow Hair in a real tools context on a coarse 12-triangle box: the values
// an activation copies from the hair patch, the setters' limits (counts taken
// as unsigned), the tube unit by density, reset, setters of an inactive tool,
// and accept: one new selected hair object, one face group per hair, the box
// unchanged and one undo step that takes the hair away again.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "EditTools/HairTool.h"
#include "CancellingProgressDisplay.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "Operators/HairPatch.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// Drives the hair tool through its public calls and parameter set and compares tool, patch, scene
// and undo history with fixed numbers. The rig registers the builder, hands the context a counting
// mutex and adds one selected, named box before a test begins. Start() then turns a selection of
// all the box's triangles into a running hair tool. From there a test changes values or asks the
// patch to plant its guides, and some go on to accept or cancel through the manager. Scene text
// taken before Start() is the reference for what a cancel or an undo has to restore.
struct HairRig : ShellRig
{
    /// A box of 12 n^2 triangles: the CAD export's 12 by default.
    explicit HairRig(int nDivisions = 1)
    {
        RegisterBuilder(HairTool::TypeID, std::make_shared<HairToolBuilder>());
        // The application's lock, which the hair patch takes around its work.
        pContext->SetMutex(pMutex);
        pBox = AddSelected(MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), nDivisions));
        pScene->SetObjectName(pBox, L"Box", true);
    }

    // Goes through the face selection tool because the hair tool takes its region from that tool's
    // selection. Returns null when the selection tool does not start or the started tool is not a
    // HairTool, so callers assert on the result before using it.
    std::shared_ptr<HairTool> Start()
    {
        std::set<unsigned> all;
        const xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            all.insert(*it);
        }
        const std::shared_ptr<FaceSelectionTool> pSelection = SelectFaces(all);
        if (pSelection == nullptr) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<HairTool>(StartOnFaces(HairTool::TypeID, pSelection));
    }

    std::shared_ptr<MeshSO> pBox;
    std::shared_ptr<CountingMutex> pMutex = std::make_shared<CountingMutex>();
};

float Float(Tool& tool, const char* pName)
{
    // The odd start value makes a failed read show up twice: in the EXPECT_TRUE here and in the
    // caller's comparison, which no test expects to be -12345.
    float f = -12345.0f;
    EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(pName, f)) << pName;
    return f;
}

int Int(Tool& tool, const char* pName)
{
    int n = -12345;
    EXPECT_TRUE(tool.GetParameterSet()->GetIntValue(pName, n)) << pName;
    return n;
}

TEST(HairToolTest, ActivationCopiesThePatchDefaults)
{
    HairRig rig;
    const std::shared_ptr<HairTool> pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Hair);
    EXPECT_EQ(pTool->GetTypeName(), "Hair");
    ASSERT_NE(pTool->GetHairPatch(), nullptr);
    EXPECT_EQ(pTool->GetHairPatch()->GetROI().size(), 12u);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kDensity), 0.5f);
    EXPECT_EQ(Int(*pTool, HairTool::kCurvePoints), 25);
    // The default length is a tenth of the box diagonal: 0.1 * sqrt(10² + 10² + 10²) = 0.1 * 17.32
    // = 1.732.
    EXPECT_NEAR(Float(*pTool, HairTool::kLength), 0.1f * std::sqrt(300.0f), 1e-4f);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kCurlPitch), 1.0f);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kCurlRadius), 0.0f);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kHairStiffness), 0.1f);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kTipStiffness), 0.1f);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kGravityStrength), 0.001f);
    EXPECT_EQ(pTool->GetGravityDir(), V3(0, -1, 0));
    EXPECT_EQ(Int(*pTool, HairTool::kFillHairDensity), 0);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kBaseRadius), 1.0f);
    EXPECT_FLOAT_EQ(Float(*pTool, HairTool::kTipRadius), 0.5f);
    EXPECT_TRUE(pTool->GetObjectCollision());
    EXPECT_FALSE(pTool->GetShowTubes());
    // Hairs are planted at the first drawing.
    EXPECT_EQ(Int(*pTool, HairTool::kHairCount), 0);
    // EnsureGuides plants the hairs without a drawing and returns their number. The count
    // parameter must go from 0 to that same number, which shows that it is read from the patch and
    // not stored at activation.
    const int nGuides = pTool->GetHairPatch()->EnsureGuides();
    EXPECT_GT(nGuides, 0);
    EXPECT_EQ(Int(*pTool, HairTool::kHairCount), nGuides);
    // The patch took the tool manager's lock, always in pairs.
    EXPECT_GT(rig.pMutex->nLocks, 0);
    // An early return between lock and unlock would leave these two counters apart; in the
    // application that would be a mutex held forever.
    EXPECT_EQ(rig.pMutex->nLocks, rig.pMutex->nUnlocks);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(HairToolTest, SettersClampAndTakeCountsAsUnsigned)
{
    struct Case
    {
        const char* pName;
        float fValue;
        float fExpected;
    };
    // The rows run in order on one tool, so the last row for a parameter is the value the patch
    // checks below expect: 40 curve points, fill density 10, density 1, length 0. Adding or moving
    // a row can change those checks. A count of -1 ends at the upper limit, not the lower: read as
    // unsigned it is 4294967295, which clamps to 100 curve points or 10 fill hairs.
    const Case cases[] = {
        {HairTool::kCurvePoints, 1, 2},       {HairTool::kCurvePoints, 500, 100},   {HairTool::kCurvePoints, -1, 100},
        {HairTool::kCurvePoints, 40, 40},     {HairTool::kFillHairDensity, -1, 10}, {HairTool::kFillHairDensity, 3, 3},
        {HairTool::kFillHairDensity, 11, 10}, {HairTool::kDensity, -0.5f, 0},       {HairTool::kDensity, 2, 1},
        {HairTool::kLength, 10000, 9999},     {HairTool::kLength, -1, 0},           {HairTool::kCurlPitch, 1e6f, 9999},
        {HairTool::kCurlRadius, -3, 0},       {HairTool::kHairStiffness, 1.5f, 1},  {HairTool::kTipStiffness, -1, 0},
        {HairTool::kBaseRadius, 0.01f, 0.1f}, {HairTool::kBaseRadius, 5, 3},        {HairTool::kTipRadius, 0.05f, 0.1f},
        {HairTool::kTipRadius, 2, 2},
    };
    HairRig rig;
    const std::shared_ptr<HairTool> pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pName) + " " + std::to_string(c.fValue));
        const std::string sName = c.pName;
        // One side is a std::string, so the names are compared by text and not by pointer. The two
        // count parameters are integers and need the integer calls; the table keeps their values
        // as floats, which hold such small whole numbers exactly.
        if (sName == HairTool::kCurvePoints || sName == HairTool::kFillHairDensity) {
            EXPECT_TRUE(set.SetIntValue(c.pName, static_cast<int>(c.fValue)));
            EXPECT_EQ(Int(*pTool, c.pName), static_cast<int>(c.fExpected));
        } else {
            EXPECT_TRUE(set.SetFloatValue(c.pName, c.fValue));
            EXPECT_FLOAT_EQ(Float(*pTool, c.pName), c.fExpected);
        }
    }
    // The patch got the relayed values.
    const xgm::HairPatch& patch = *pTool->GetHairPatch();
    // Reading the patch itself catches a setter that clamps and stores a value in the tool but
    // does not pass it on.
    EXPECT_EQ(patch.GetCurvePoints(), 40);
    EXPECT_EQ(patch.GetFillHairDensity(), 10);
    EXPECT_EQ(patch.GetDensity(), 1.0f);
    EXPECT_EQ(patch.GetLength(), 0.0f);
    EXPECT_EQ(patch.GetHairStiffness(), 1.0f);
    // The read-only count ignores writes.
    set.SetIntValue(HairTool::kHairCount, 77);
    EXPECT_NE(Int(*pTool, HairTool::kHairCount), 77);
}

TEST(HairToolTest, TubeUnitShrinksWithDensityAndGravityIsDirectionTimesStrength)
{
    HairRig rig;
    const std::shared_ptr<HairTool> pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // With the box's area of 600 this is sqrt(0.6 / pi) = 0.437. The two tube units below are
    // multiples of it: 0.0437 at density 1 and 0.830 at density 0, so dense hair gets thin tubes.
    const float s = pTool->GetHairPatch()->GetBaseSpacing();
    // A disc of a thousandth of the box's 600 square units.
    EXPECT_NEAR(s, std::sqrt(600.0f / 1000.0f / static_cast<float>(M_PI)), 1e-5f);
    pTool->SetDensity(1.0f);
    EXPECT_NEAR(pTool->GetTubeUnit(), 0.1f * s, 1e-6f);
    pTool->SetDensity(0.0f);
    EXPECT_NEAR(pTool->GetTubeUnit(), 1.9f * s, 1e-6f);

    // The direction is kept as given, not normalised. With length 2 and strength 0.5 the patch
    // gets (0, 0, -1); a normalised direction would give (0, 0, -0.5).
    pTool->SetGravityDir(V3(0, 0, -2));
    EXPECT_EQ(pTool->GetGravityDir(), V3(0, 0, -2));
    pTool->SetGravityStrength(0.5f);
    EXPECT_EQ(pTool->GetHairPatch()->GetGravity(), V3(0, 0, -1));
}

TEST(HairToolTest, ResetSetsTheTipRadiusToAFifthAndShowTubesAlwaysNotifies)
{
    HairRig rig;
    const std::shared_ptr<HairTool> pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // Counting starts after activation, so signals sent while the tool started are not included.
    int nChanged = 0;
    const auto connection = pTool->GetChangedSignal().Connect([&nChanged] { ++nChanged; });
    (void)connection;
    // Tubes are already off, so this call changes no value and still has to send one notification.
    pTool->SetShowTubes(false);
    EXPECT_EQ(nChanged, 1);
    pTool->SetShowTubes(true);
    pTool->SetCurvePoints(60);
    pTool->SetBaseRadius(2.0f);
    pTool->SetObjectCollision(false);
    // Before the reset the values differ from the defaults, so a reset that skipped one would be
    // seen. Two results differ from a fresh activation: the tip radius becomes 0.2, a fifth of the
    // restored base radius 1.0, where activation gave 0.5, and the tubes stay shown.
    pTool->ResetToDefaults();
    EXPECT_EQ(pTool->GetCurvePoints(), 25);
    EXPECT_EQ(pTool->GetHairPatch()->GetCurvePoints(), 25);
    EXPECT_FLOAT_EQ(pTool->GetBaseRadius(), 1.0f);
    EXPECT_FLOAT_EQ(pTool->GetTipRadius(), 0.2f);
    EXPECT_TRUE(pTool->GetObjectCollision());
    EXPECT_TRUE(pTool->GetShowTubes());
}

TEST(HairToolTest, AcceptAddsOneSelectedHairObjectBesideTheUnchangedBox)
{
    HairRig rig;
    const std::string sBefore = SceneState(*rig.pScene);
    const std::shared_ptr<HairTool> pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetDensity(0.0f);  // the sparsest hair: a few hundred tubes
    // Planting before the accept gives the number of hairs to expect. The accept must build its
    // tubes from these same guides, or the group and triangle counts below would not match g.
    const int g = pTool->GetHairPatch()->EnsureGuides();
    ASSERT_GT(g, 0);
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(pTool->IsAccepted());
    ASSERT_EQ(rig.pScene->GetObjects().size(), 2u);
    ASSERT_EQ(rig.pScene->GetSelection().size(), 1u);
    const auto pHair = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetSelection().front());
    ASSERT_NE(pHair, nullptr);
    EXPECT_NE(pHair, rig.pBox);
    EXPECT_EQ(pHair->GetName(), L"Box (hair)");
    // One closed 12-sided tube per hair, each in its own face group.
    const xgm::VFTriangleMesh& hair = *pHair->GetSurface()->GetMesh();
    std::set<unsigned> groups;
    for (auto it = hair.TrianglesBegin(); it != hair.TrianglesEnd(); ++it) {
        groups.insert(hair.GetTriangleGroup(*it));
    }
    EXPECT_EQ(groups.size(), static_cast<size_t>(g));
    // At the default 25 curve points a tube has 2 * 25 * 12 = 600 side triangles and 24 more that
    // close its ends, 624 in all.
    EXPECT_EQ(hair.GetTriangleCount(), static_cast<unsigned>(g) * (2u * 25u * 12u + 24u));
    EXPECT_EQ(hair.CountOpenEdges(), 0u) << "every tube is closed, ready to print";
    // The box is as it was.
    EXPECT_EQ(SceneState(*rig.pScene).substr(0, sBefore.size()), sBefore);

    // A single undo has to be enough; a second history entry for the same accept would leave the
    // scene changed here.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    EXPECT_EQ(rig.AssertionReports(), "");
}

// On a box of 3072 triangles: the tubes are built as a progress job that
// reports the hair count, then one step per hair. Cancel in the job, before the first tube or after some,
// adds nothing to the scene or the history and keeps the tool open; the next
// accept runs to the end and is one undo step.
TEST(HairToolTest, AcceptBuildsTheTubesAsAProgressJobWhoseCancelAddsNothing)
{
    struct Case
    {
        const char* szName;
        int nCancelAt;
    };
    // The number is the progress report at which the display cancels. Report 1 is the step count,
    // so no hair has been counted yet; report 4 is the step of the third hair.
    const Case aCases[] = {{"before the first tube", 1}, {"after a few tubes", 4}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        HairRig rig(16);
        ASSERT_EQ(rig.pBox->GetSurface()->GetMesh()->GetTriangleCount(), 3072u);
        const std::string sBefore = SceneState(*rig.pScene);
        const std::shared_ptr<HairTool> pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        pTool->SetDensity(0.0f);
        pTool->SetCurvePoints(2);  // small tubes keep the case quick
        const int g = pTool->GetHairPatch()->EnsureGuides();
        // A full run makes 1 + g reports, so this guarantees that the cancel falls inside the job
        // and not after its end.
        ASSERT_GT(g, c.nCancelAt);
        // Taken after the tool has started, so the entries of the activation are not mistaken for
        // entries of the cancelled accept.
        const uint32_t nHistory = rig.pHistory->GetPosition();

        CancellingDisplay cancelling(c.nCancelAt);
        rig.pManager->SetProgressTrackingExecutor(&cancelling);
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(cancelling.nJobs, 1);
        EXPECT_TRUE(cancelling.bCancellable);
        // The job must stop at the report that cancelled it; one report more would mean it went on
        // building.
        EXPECT_EQ(cancelling.nReports, c.nCancelAt);
        EXPECT_EQ(rig.pManager->GetActiveTool(), pTool);
        EXPECT_FALSE(pTool->IsAccepted());
        EXPECT_EQ(pTool->GetResultSurface(), nullptr);
        EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_EQ(rig.pHistory->GetPosition(), nHistory);

        // The same tool is accepted again, so anything the cancelled run left behind would show in
        // the report count or in the mesh. The new display replaces the cancelling one before the
        // accept.
        CancellingDisplay finishing(0);
        rig.pManager->SetProgressTrackingExecutor(&finishing);
        rig.pManager->AcceptActiveTool();
        EXPECT_EQ(finishing.nJobs, 1);
        EXPECT_EQ(finishing.nReports, 1 + g) << "the step count, then one step per hair";
        EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
        ASSERT_EQ(rig.pScene->GetObjects().size(), 2u);
        const auto pHair = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetSelection().front());
        ASSERT_NE(pHair, nullptr);
        // With 2 curve points the formula gives 2 * 2 * 12 + 24 = 72 triangles per tube, against
        // 624 at the default.
        EXPECT_EQ(pHair->GetSurface()->GetMesh()->GetTriangleCount(), static_cast<unsigned>(g) * (2u * 2u * 12u + 24u));
        rig.pHistory->Undo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_EQ(rig.AssertionReports(), "");
    }
}

TEST(HairToolTest, CancelAddsNothingAndAnInactiveToolIgnoresValues)
{
    HairRig rig;
    const std::string sBefore = SceneState(*rig.pScene);
    const std::shared_ptr<HairTool> pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    EXPECT_FALSE(pTool->IsActive());
    // The shared pointer keeps the tool object alive after the cancel, so its setters can still be
    // called. They must leave the activation values 25, 0.5 and false in place.
    pTool->SetCurvePoints(60);
    pTool->SetTipRadius(2.0f);
    pTool->SetShowTubes(true);
    EXPECT_EQ(pTool->GetCurvePoints(), 25);
    EXPECT_FLOAT_EQ(pTool->GetTipRadius(), 0.5f);
    EXPECT_FALSE(pTool->GetShowTubes());
    EXPECT_EQ(pTool->GetHairCount(), 0);
}

}  // namespace
}  // namespace test
}  // namespace fc
