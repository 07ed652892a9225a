// The make-pattern tool in a real tools context: its clamps, the gradient
// field placed across the target and removed by the group's reset, the
// pattern frame's smallest move, Update and accept behind the memory
// question, and "<source> (pattern)" beside the hidden source as one undo
// step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTools/MakePatternTool.h"
#include "Fields/ITwoPointRampField.h"
#include "Fields/SphereField.h"
#include "Operators/MakePattern.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

// Runs the make-pattern tool against a live scene, undo history and tool manager, and compares
// three views of one state: the tool's getters, the generator behind GetPattern(), and the objects
// in the scene. A test adds one box, starts the tool on it, changes parameters or calls the tool
// directly, and ends by cancelling or accepting. AddBox has to run before Start, because Start
// passes on whatever the scene has selected at that moment. Memory questions and error reports are
// recorded by the rig, so tests count them instead of facing a dialog.
struct MakePatternRig : ShellRig
{
    MakePatternRig() { RegisterBuilder(MakePatternTool::TypeID, std::make_shared<MakePatternToolBuilder>()); }

    /// A 12-triangle box named sName, alone selected, one undo step.
    std::shared_ptr<MeshSO> AddBox(const Wm4::Vector3f& lo, const Wm4::Vector3f& hi, const wchar_t* sName)
    {
        auto pObject = AddSelected(MakeBoxObject(lo, hi));
        pScene->SetObjectName(pObject, sName, true);
        // Ends the step here, so the single Undo in the accept test goes back to a scene that
        // still holds the box.
        pHistory->PushInteractionGuard();
        return pObject;
    }

    std::shared_ptr<MakePatternTool> Start()
    {
        // The cast yields null both when activation fails and when another kind of tool comes
        // back, so callers assert on the pointer before using it.
        return std::dynamic_pointer_cast<MakePatternTool>(
            pManager->ActivateTool(MakePatternTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    // Snapshot of the scene as text, for instance "Box/shown;" for one visible box. Object order
    // and visibility are part of it, so a source left hidden makes two snapshots differ just as an
    // extra object does.
    std::string Objects() const
    {
        std::string s;
        for (const auto& pObject : pScene->GetObjects()) {
            // Held in a local so that begin() and end() below belong to the same string.
            const std::wstring sName = pObject->GetName();
            // Narrows character by character, which keeps only plain ASCII names intact; the names
            // used in these tests are.
            s += std::string(sName.begin(), sName.end()) + (pObject->IsVisible() ? "/shown;" : "/hidden;");
        }
        return s;
    }
};

float FloatValue(MakePatternTool& tool, const char* pName)
{
    float f = 0.0f;
    // Not fatal: a failed lookup is reported with the parameter's name and the test carries on.
    EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(pName, f)) << pName;
    return f;
}

TEST(MakePatternToolTest, SettersClampAndTheSpacingFollowsTheDimension)
{
    MakePatternRig rig;
    rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20), L"Box");
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // The lengths expected below are literal numbers, so the scale they are checked under is
    // pinned first.
    ASSERT_EQ(rig.pManager->GetWorldToSceneScale(), 1.0);

    set.SetFloatValue(fc::MakePatternTool::kDimension1, 0.0f);
    EXPECT_FLOAT_EQ(pTool->GetDimension(), 0.0001f);
    // The dimension goes up before the spacing goes down: at 5 a spacing of -1.6 is accepted,
    // while at 2 it would already stop at -1.5.
    set.SetFloatValue(fc::MakePatternTool::kDimension1, 5.0f);
    set.SetFloatValue(fc::MakePatternTool::kSpacing1, -1.6f);
    EXPECT_FLOAT_EQ(pTool->GetSpacing(), -1.6f);
    // Only the dimension is set here, yet the stored spacing has to move from -1.6 to -1.5, the
    // lowest value allowed at 2.
    set.SetFloatValue(fc::MakePatternTool::kDimension1, 2.0f);
    EXPECT_FLOAT_EQ(pTool->GetSpacing(), -1.5f);
    // The same limit reached from the other side, by setting the spacing itself.
    set.SetFloatValue(fc::MakePatternTool::kSpacing1, -9.0f);
    EXPECT_FLOAT_EQ(pTool->GetSpacing(), -1.5f);
    set.SetFloatValue(fc::MakePatternTool::kDimension1, 500.0f);
    EXPECT_FLOAT_EQ(pTool->GetDimension(), 100.0f);

    set.SetIntValue(fc::MakePatternTool::kSmoothingIters, 80);
    EXPECT_EQ(pTool->GetSmoothingIterations(), 50);
    set.SetIntValue(fc::MakePatternTool::kSmoothingIters, -3);
    EXPECT_EQ(pTool->GetSmoothingIterations(), 0);
    set.SetFloatValue(fc::MakePatternTool::kGridResolutionScale, 20.0f);
    EXPECT_FLOAT_EQ(pTool->GetGridResolutionScale(), 10.0f);
    set.SetFloatValue(fc::MakePatternTool::kMeshResolutionScale, 0.0f);
    EXPECT_FLOAT_EQ(pTool->GetMeshResolutionScale(), 0.1f);
    set.SetFloatValue(fc::MakePatternTool::kEdgeCollapseThresh, 0.9f);
    EXPECT_FLOAT_EQ(pTool->GetReduceFraction(), 0.5f);
    // Every change reaches the generator at once.
    const xgm::MakePattern& pattern = *pTool->GetPattern();
    // These are the clamped values, not the requested ones: 500 became 100, -3 became 0 and 20
    // became 10.
    EXPECT_FLOAT_EQ(pattern.GetDimension(), 100.0f);
    EXPECT_EQ(pattern.GetSmoothingIterations(), 0);
    EXPECT_FLOAT_EQ(pattern.GetGridResolutionScale(), 10.0f);

    // A new pattern type brings its own defaults.
    set.SetIntValue(fc::MakePatternTool::kPattern, xgm::MakePattern::Lattice);
    EXPECT_EQ(pattern.GetPatternType(), xgm::MakePattern::Lattice);
    // The dimension stood at 100 and the spacing at -1.5, so 2 and 4 cannot be left over from the
    // earlier settings.
    EXPECT_FLOAT_EQ(pTool->GetDimension(), 2.0f);
    EXPECT_FLOAT_EQ(pTool->GetSpacing(), 4.0f);
    EXPECT_EQ(pTool->GetTilingMode(), xgm::MakePattern::RegularGrid);
    rig.pManager->CancelActiveTool();
    // Read after the cancel, so assertions raised while the tool shuts down count too.
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(MakePatternToolTest, TheGradientSpansTheTargetAndItsResetRemovesIt)
{
    MakePatternRig rig;
    rig.AddBox(Wm4::Vector3f(-10, -10, -10), Wm4::Vector3f(10, 10, 10), L"Box");
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    EXPECT_EQ(pTool->GetGradientField(), nullptr);

    set.SetIntValue(fc::MakePatternTool::kDimensionGradient, MakePatternTool::LineGradient);
    auto pLine = pTool->GetGradientField();
    ASSERT_NE(pLine, nullptr);
    // The box reaches from -10 to 10 in X and the ends sit at -8 and 8, each inset by a tenth of
    // the width of 20, on the centre line in Y and Z.
    EXPECT_EQ(pLine->GetFrame(0).GetOrigin(), Wm4::Vector3f(-8, 0, 0));
    EXPECT_EQ(pLine->GetFrame(1).GetOrigin(), Wm4::Vector3f(8, 0, 0));
    EXPECT_EQ(pTool->GetGradientPosition(0), Wm4::Vector3f(-8, 0, 0));
    EXPECT_EQ(pTool->GetGradientPosition(1), Wm4::Vector3f(8, 0, 0));
    const xgm::MakePattern& pattern = *pTool->GetPattern();
    ASSERT_FALSE(pattern.UsesDefaultDimensionField());
    // 0.5 and 2 times the dimension at the two ends.
    EXPECT_FLOAT_EQ(pattern.GetMinDimension(), 0.5f * pattern.GetDimension());
    EXPECT_FLOAT_EQ(pattern.GetMaxDimension(), 2.0f * pattern.GetDimension());

    set.SetIntValue(fc::MakePatternTool::kDimensionGradient, MakePatternTool::SphereGradient);
    auto pSphere = pTool->GetGradientField();
    ASSERT_NE(pSphere, nullptr);
    // Both gradient kinds share the placement checked below, so the type is what shows that the
    // line field was replaced.
    EXPECT_NE(std::dynamic_pointer_cast<SphereField>(pSphere), nullptr);
    EXPECT_EQ(pSphere->GetFrame(0).GetOrigin(), Wm4::Vector3f(-8, 0, 0));
    EXPECT_EQ(pSphere->GetFrame(1).GetOrigin(), Wm4::Vector3f(8, 0, 0));

    // A control point moved on the field (as the view's drag does) reaches the generator.
    pSphere->SetEndValue(1, Wm4::Vector3f(3, 3, 3));
    // End values are factors on the dimension: 3 takes over from 2 as the largest. The change was
    // made on the field, not through the parameter set.
    EXPECT_FLOAT_EQ(pattern.GetMaxDimension(), 3.0f * pattern.GetDimension());

    set.ResetToDefaults(MakePatternTool::GradientGroup);
    EXPECT_EQ(pTool->GetGradientField(), nullptr);
    EXPECT_EQ(pTool->GetDimensionGradient(), MakePatternTool::NoGradient);
    EXPECT_TRUE(pattern.UsesDefaultDimensionField());
    EXPECT_FLOAT_EQ(FloatValue(*pTool, fc::MakePatternTool::kGradientValue0), 0.5f);
    // End 1 of the field stood at 3 just before the reset, so 2 is the restored default.
    EXPECT_FLOAT_EQ(FloatValue(*pTool, fc::MakePatternTool::kGradientValue1), 2.0f);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(MakePatternToolTest, AMoveBelowTheSmallestStepLeavesThePatternWhereItIs)
{
    MakePatternRig rig;
    rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20), L"Box");
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    const Wm4::Vector3f vStart = pTool->ITransformable_GetOrigin();
    // The origin is the centre of the box from 0 to 20, whereas the generator's translation counts
    // from that start and is still zero.
    EXPECT_EQ(vStart, Wm4::Vector3f(10, 10, 10));
    int nChanges = 0;
    pTool->m_TransformChangedSignal.Connect([&nChanges] { ++nChanges; });

    // The smallest accepted move lies between 0.0003 and 0.0004. A smaller one is dropped whole:
    // no signal, no translation.
    pTool->ITransformable_SetOrigin(vStart + Wm4::Vector3f(0.0003f, 0.0f, 0.0f));
    EXPECT_EQ(nChanges, 0);
    EXPECT_EQ(pTool->GetPattern()->GetTranslation(), Wm4::Vector3f(0, 0, 0));
    pTool->ITransformable_SetOrigin(vStart + Wm4::Vector3f(0.0f, 0.0004f, 0.0f));
    EXPECT_EQ(nChanges, 1);
    // Floats near 10 are about 0.00000095 apart, so subtracting the start cannot give back exactly
    // 0.0004; hence the tolerance.
    EXPECT_NEAR(pTool->GetPattern()->GetTranslation().Y(), 0.0004f, 1e-6f);
    EXPECT_TRUE(pTool->ITransformable_GetFrame().GetOrigin() == pTool->ITransformable_GetOrigin());
    rig.pManager->CancelActiveTool();
}

TEST(MakePatternToolTest, UpdateAndAcceptAskAboutMemoryAndANoComputesAndAddsNothing)
{
    MakePatternRig rig;
    rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20), L"Box");
    // Taken before the tool starts, so visibility changes made by the tool itself would show up as
    // well.
    const std::string sBefore = rig.Objects();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    rig.pManager->SetMemoryWarningEnabled(true);
    // A threshold this low makes the pattern's estimate exceed it, so the question is asked
    // without needing a huge model.
    rig.pManager->SetMemoryWarningThreshold(1);
    rig.pErrors->m_bAnswer = false;

    EXPECT_FALSE(pTool->UpdatePattern());
    EXPECT_EQ(rig.pErrors->vQuestions.size(), 1u);
    EXPECT_EQ(pTool->GetPattern()->GetResultCount(), 0);
    rig.pManager->AcceptActiveTool();
    // The declined Update left no result, so accept has to compute and asks again, bringing the
    // count to two.
    EXPECT_EQ(rig.pErrors->vQuestions.size(), 2u);
    EXPECT_EQ(rig.pManager->GetActiveTool(), pTool) << "declined: the tool stays";
    EXPECT_EQ(pTool->GetPattern()->GetResultCount(), 0);
    EXPECT_EQ(rig.Objects(), sBefore);
    // Declining is a choice, not an error, so nothing is reported.
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.Objects(), sBefore);
}

TEST(MakePatternToolTest, AcceptAddsTheNamedPatternBesideTheHiddenSourceAsOneUndoStep)
{
    MakePatternRig rig;
    const auto pSource = rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20), L"Lattice");
    const std::string sBefore = rig.Objects();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    rig.pManager->SetMemoryWarningEnabled(true);
    rig.pManager->SetMemoryWarningThreshold(1);
    rig.pErrors->m_bAnswer = true;
    EXPECT_TRUE(pTool->UpdatePattern());
    ASSERT_NE(pTool->GetResult(), nullptr);
    EXPECT_EQ(pTool->GetPattern()->GetResultCount(), 1);
    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    // Accept reused what Update computed.
    EXPECT_EQ(rig.pErrors->vQuestions.size(), 1u);
    const auto pPattern = std::dynamic_pointer_cast<MeshSO>(rig.pScene->FindObjectByName(L"Lattice (pattern)"));
    ASSERT_NE(pPattern, nullptr);
    EXPECT_GT(pPattern->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    // No open edges means that the pattern is a closed surface.
    EXPECT_EQ(pPattern->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    EXPECT_FALSE(pSource->IsVisible());
    EXPECT_EQ(rig.pScene->GetSelection(), std::vector<std::shared_ptr<SceneObject>>{pPattern});

    rig.pHistory->Undo(false);
    // One Undo must both remove the pattern and show the source again, since the snapshot records
    // visibility.
    EXPECT_EQ(rig.Objects(), sBefore);
    rig.pHistory->Redo(false);
    EXPECT_NE(rig.pScene->FindObjectByName(L"Lattice (pattern)"), nullptr);
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(MakePatternToolTest, AcceptWithoutAPatternReportsAFailureAndAddsNothing)
{
    // The executor refuses the computation, as when it fails (also for lack
    // of memory): a failure, never a made object.
    MakePatternRig rig;
    rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20), L"Box");
    const std::string sBefore = rig.Objects();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    struct Refusing : ToolManager::IProgressTrackingExecutor
    {
        // Returns false without running the function, so no pattern is ever computed.
        bool ExecuteBoolFunction(std::function<bool()>, bool) override { return false; }
        void ExecuteFunction(std::function<void()>, bool) override {}
    } refusing;
    // The manager is given the address of a local, so the rig's own executor is put back before
    // this one goes out of scope; the rig is destroyed later.
    rig.pManager->SetProgressTrackingExecutor(&refusing);
    // No Update came before, so accept has to compute and meets the refusal.
    rig.pManager->AcceptActiveTool();
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 148"});
    // Unlike a declined memory question, which keeps the tool active, a failure ends it.
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(rig.Objects(), sBefore);
}

}  // namespace
}  // namespace test
}  // namespace fc
