// The strength tool in a tools context: its builder, activation without a
// second computation, the badness colours on a 1 mm rod standing on a block
// (red on the rod, light green far from every weak section), the
// "showSections" parameter, and the accept and cancel actions.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

#include "AnalysisTools/StrengthTool.h"
#include "Core/ToolTypeIds.h"
#include "OverhangTestUtil.h"
#include "ShellTestKit.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using fc::StrengthTool;

// A block of 6 x 3 x 6 cells with a 1 x 20 x 1 rod standing on it (1 mm cells, Y up).
std::set<overhangtest::Cell> RodOnBlockCells()
{
    std::set<overhangtest::Cell> cells;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 6; ++z) cells.insert({x, y, z});
    // The rod starts at Y = 3, on top of the block's layers 0 to 2, and its last cell ends at Y =
    // 23. That gives the mesh a size of 6 x 23 x 6, which the colour test relies on.
    for (int y = 3; y < 23; ++y) cells.insert({2, y, 2});
    return cells;
}

size_t Count(const std::string& sText, const std::string& sWord)
{
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches would count
    // separately.
    for (size_t p = sText.find(sWord); p != std::string::npos; p = sText.find(sWord, p + 1)) ++n;
    return n;
}

class StrengthToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The builder has to be registered before Start asks the manager for this type, and the
        // object has to be selected because Start passes the scene's selection on.
        rig.RegisterBuilder(StrengthTool::TypeID, std::make_shared<fc::StrengthToolBuilder>());
        pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(overhangtest::MakeSurface(RodOnBlockCells(), 1.0f));
        rig.AddSelected(pObject);
    }
    std::shared_ptr<StrengthTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<StrengthTool>(
            rig.pManager->ActivateTool(StrengthTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        // Brings the tool up to date where activation has not already done so. A failed activation
        // or cast gives null, which the tests assert against before using the tool.
        if (pTool != nullptr && !pTool->IsUpdated()) pTool->Update();
        return pTool;
    }

    fc::test::ShellRig rig;
    std::shared_ptr<fc::MeshSO> pObject;
};

TEST(StrengthToolBuilder, BuildsForOneObjectUnlessANonTransientToolOrASelectionIsActive)
{
    using S = fc::ToolSelectionSummary;
    struct Case { int selected; int flags; bool can; };
    // One selected object is required. An active tool blocks building unless it is transient, and
    // even a transient one blocks it while the selection flag is set.
    const Case cases[] = {
        {1, 0, true}, {0, 0, false}, {2, 0, false}, {1, S::ToolActive, false},
        {1, S::ToolActive | S::ToolTransient, true}, {1, S::ToolActive | S::ToolTransient | S::HasSelection, false},
    };
    fc::StrengthToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const Case& c : cases) {
        S s;
        s.selectedCount = c.selected;
        s.stateFlags = c.flags;
        EXPECT_EQ(builder.CanBuild(s), c.can) << c.selected << " " << c.flags;
    }
}

TEST_F(StrengthToolTest, ComputesOnceAndColoursTheRodRedAndFarVerticesLightGreen)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::Strength);
    EXPECT_EQ(pTool->GetTypeName(), "Strength");
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetTarget(), pObject);
    EXPECT_FALSE(pTool->IsComputed());

    pTool->ComputeAndColour();
    EXPECT_TRUE(pTool->IsComputed());
    // Computations are counted by the line each finished one leaves in the captured log, so this
    // text has to match the analysis's message exactly.
    EXPECT_EQ(Count(rig.capture.Text(), "[MeshStrengthAnalysis::ComputeStrength] done!"), 1u);
    // Activating again and asking again runs nothing new.
    pTool->Deactivate();
    pTool->Activate();
    EXPECT_FALSE(pTool->EnsureComputed(true));
    pTool->GetAnalysis();
    EXPECT_EQ(Count(rig.capture.Text(), "[MeshStrengthAnalysis::ComputeStrength] done!"), 1u);

    const auto pAnalysis = pTool->PeekAnalysis();
    ASSERT_FALSE(pAnalysis->GetSections().empty());
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // Five percent of the bounding box diagonal: sqrt(36 + 529 + 36) is about 24.5, so the radius
    // is about 1.23 mm.
    const float fRadius = 0.05f * Wm4::Vector3f(6.0f, 23.0f, 6.0f).Length();
    int nFar = 0, nRedOnRod = 0;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        // Vertex ids may have gaps, so the loop runs to the maximum id and skips the unused ones.
        if (!mesh.IsVertex(v)) continue;
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        Wm4::Vector4f c;
        mesh.GetVertexColor(v, c);
        float fNearest = FLT_MAX;
        for (const auto& s : pAnalysis->GetSections())
            for (const auto& q : s.contour) fNearest = std::min(fNearest, (q - p).Length());
        // The one percent margin leaves out vertices right at the edge of the radius, where
        // rounding could decide the colour.
        if (fNearest > fRadius * 1.01f) {
            ++nFar;
            EXPECT_EQ(c, Wm4::Vector4f(0.8f, 1.0f, 0.8f, 1.0f)) << p.X() << " " << p.Y() << " " << p.Z();
        }
        // The block ends at Y = 3, so above 4 only rod vertices remain. Light green has a red part
        // of 0.8 and cannot pass as red here.
        if (p.Y() > 4.0f && c[0] > 0.95f && c[1] < 0.5f && c[2] < 0.5f) ++nRedOnRod;
        EXPECT_EQ(c[3], 1.0f);
    }
    // Without these two counts the test would also pass if no vertex had been far away or red.
    EXPECT_GT(nFar, 0);
    EXPECT_GT(nRedOnRod, 0);
}

TEST_F(StrengthToolTest, ShowSectionsIsOffAfterActivationAndTogglesWithoutRecomputing)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->EnsureComputed(false);
    // Starts as true so that a getter that left the value untouched would fail the next check.
    bool b = true;
    ASSERT_TRUE(pTool->GetParameterSet()->GetBooleanValue(StrengthTool::kShowSections, b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(pTool->GetParameterSet()->SetBooleanValue(StrengthTool::kShowSections, true));
    EXPECT_TRUE(pTool->GetShowSections());
    pTool->GetAnalysis();
    EXPECT_EQ(Count(rig.capture.Text(), "[MeshStrengthAnalysis::ComputeStrength] done!"), 1u);
    pTool->Deactivate();
    pTool->Activate();
    // Activation resets the parameter, so the true set above does not survive the restart, while
    // the computed analysis does.
    EXPECT_FALSE(pTool->GetShowSections());
}

TEST_F(StrengthToolTest, AcceptGivesEightAndCancelFour)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->BeginAsyncParameterChange(1);
    EXPECT_EQ(pTool->GetAcceptAction(), fc::ToolActionApply);
    EXPECT_FALSE(pTool->IsAsyncChangePending(1));
    // Asking for the accept action already ended the first pending change, so another is begun to
    // show that the cancel action ends one as well.
    pTool->BeginAsyncParameterChange(1);
    EXPECT_EQ(pTool->GetCancelAction(), fc::ToolActionClose);
    EXPECT_FALSE(pTool->IsAsyncChangePending(1));
    EXPECT_EQ(fc::ToolActionApply, 8);
    EXPECT_EQ(fc::ToolActionClose, 4);
}

TEST(StrengthTool, WithoutATargetNothingIsAnalysed)
{
    StrengthTool tool;
    EXPECT_FALSE(tool.EnsureComputed(false));
    // With no target the call has to return without computing, and PeekAnalysis still has to give
    // an object that can be asked, only with no analysis in it.
    tool.ComputeAndColour();
    EXPECT_FALSE(tool.IsComputed());
    EXPECT_FALSE(tool.PeekAnalysis()->HasAnalysis());
}

}  // namespace
