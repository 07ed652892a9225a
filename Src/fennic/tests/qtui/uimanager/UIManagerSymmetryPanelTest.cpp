// The custom symmetry plane panel: the brush settings edit the plane while
// it is up, Accept keeps the tool's plane and Cancel gives a transformable
// tool back the plane it had when the panel opened; a tool that is not
// transformable has nothing saved or restored.

#include <gtest/gtest.h>

#include <QPushButton>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ITransformable.h"
#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"
#include "geometry/Frame3.h"

namespace fc {
namespace test {
namespace {

// A tool with a frame that the panel may save and restore.
class PlaneTool : public Tool, public ITransformable
{
public:
    // Must be the id the builder is registered under in the test, or the manager would hold a tool
    // whose type disagrees with its slot.
    int GetType() const override { return ToolTypeId::SurfaceBrush; }
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }
    // Origin and translation both read vOrigin, so the two getters can't disagree about the
    // plane's position.
    Wm4::Vector3f ITransformable_GetOrigin() override { return vOrigin; }
    void ITransformable_SetOrigin(const Wm4::Vector3f& v) override { vOrigin = v; }
    Wm4::Vector3f ITransformable_GetTranslation() override { return vOrigin; }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(1, 1, 1); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& m) override { mRotation = m; }
    bool ITransformable_HasFrame() override { return true; }
    // Both frames are fixed defaults and don't follow vOrigin or mRotation; a restored plane has
    // to arrive through the origin and rotation setters for the checks to see it.
    xgm::Frame3f ITransformable_GetBaseFrame() override { return xgm::Frame3f(); }
    xgm::Frame3f ITransformable_GetFrame() override { return xgm::Frame3f(); }

    // Not zero, so that restoring this plane can be told from a reset to the origin.
    Wm4::Vector3f vOrigin = Wm4::Vector3f(1, 2, 3);
    Wm4::Matrix3f mRotation = Wm4::Matrix3f::IDENTITY;
};

// Each build makes a new PlaneTool and gives it the manager before handing it out.
class PlaneToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        auto pNew = std::make_shared<PlaneTool>();
        pNew->SetToolManager(pManager);
        pTool = pNew;
    }
};

using SymmetryPanelTest = UIManagerTest;

// Looks through the panels in order and gives the first descendant with that name, or null, which
// the test asserts against before clicking.
QPushButton* PanelButton(const char* pName)
{
    for (QWidget* pPanel : UIManager::GetInstance()->GetPanelWidgets()) {
        if (auto* pButton = pPanel->findChild<QPushButton*>(pName)) {
            return pButton;
        }
    }
    return nullptr;
}

TEST_F(SymmetryPanelTest, CancelRestoresTheSavedPlaneAndAcceptKeepsTheNewOne)
{
    REQUIRE_DISPLAY();
    Prepare();
    m_pManager->GetToolRegistry()->ReserveID(fc::ToolTypeId::SurfaceBrush);
    // Registered by hand, since AddTool would put a FakeBuilder here and the cast below needs a
    // PlaneTool.
    m_pManager->GetToolRegistry()->RegisterBuilder(fc::ToolTypeId::SurfaceBrush, std::make_shared<PlaneToolBuilder>());
    Objects(1, 1);
    auto pTool = std::dynamic_pointer_cast<PlaneTool>(Start(ToolTypeId::SurfaceBrush));
    ASSERT_NE(pTool, nullptr);
    const Wm4::Matrix3f mTurned(Wm4::Vector3f(0, 0, 1), 0.5f);

    for (const char* pButton : {"CancelButton", "AcceptButton"}) {
        SCOPED_TRACE(pButton);
        // One tool serves both passes, so its plane is put back before the panel opens and saves
        // it.
        pTool->vOrigin = Wm4::Vector3f(1, 2, 3);
        pTool->mRotation = Wm4::Matrix3f::IDENTITY;
        UI()->CreateSymmetryCustomPLaneToolPanel();
        EXPECT_EQ(UI()->GetPanelMode(), Number(PanelMode::SymmetryPlane));
        EXPECT_TRUE(m_pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane());
        ASSERT_NE(PanelButton("ResetSymmetryPlaneButton"), nullptr);
        // The plane is moved in the view.
        pTool->vOrigin = Wm4::Vector3f(5, 5, 5);
        pTool->mRotation = mTurned;
        ASSERT_NE(PanelButton(pButton), nullptr);
        PanelButton(pButton)->click();
        EXPECT_FALSE(m_pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane());
        EXPECT_NE(UI()->GetPanelMode(), Number(PanelMode::SymmetryPlane));
        const bool bCancelled = std::string(pButton) == "CancelButton";
        // Exact comparison works because the tool stores what it is given: Cancel must bring back
        // (1, 2, 3) and the identity, Accept must leave (5, 5, 5) and the 0.5 turn about Z.
        EXPECT_EQ(pTool->vOrigin, bCancelled ? Wm4::Vector3f(1, 2, 3) : Wm4::Vector3f(5, 5, 5));
        EXPECT_EQ(pTool->mRotation, bCancelled ? Wm4::Matrix3f::IDENTITY : mTurned);
        // Runs the pending deferred deletions, so that widgets of this pass released that way are
        // gone before the next pass looks up buttons by the same names.
        Flush();
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
