// The orientation and print-bed layout tool UIs over stand-in tools: the
// direction widget the orientation UI binds and drops, the analysis and the
// packing each starts once after the activation and not when undo or redo
// brings the tool back, and the report for a tool of another kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ToolBuilder.h"
#include "Core/ToolRegistry.h"
#include "ManagerTestUtil.h"
#include "PrintPreparationFakes.h"
#include "SceneTestUtil.h"
#include "libgui/toolui/analysis/OrientationToolUI.h"
#include "libgui/toolui/analysis/PrintBedLayoutToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/DirectionSetWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace {

using Wm4::Vector3f;

/// Builds the one tool it was given.
class GivenToolBuilder : public ToolBuilder
{
public:
    // The pointer is kept for the builder's whole life, so each Build hands out this same
    // instance. Counters read from it after an undo or redo therefore cover all its activations.
    explicit GivenToolBuilder(std::shared_ptr<Tool> pTool) : m_pTool(std::move(pTool)) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        // The manager is set before the tool is handed out, so the caller receives a tool that
        // already knows its manager.
        m_pTool->SetToolManager(pManager);
        pTool = m_pTool;
    }

private:
    std::shared_ptr<Tool> m_pTool;
};

std::shared_ptr<MeshSO> Box() { return test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 2, 3)); }

// A manager rig with an input handler attached. Unlike the plain ManagerRig, it lets the tests see
// what happens to a UI when a tool is activated through the manager, not only when it is bound by
// hand.
struct UIRig : test::ManagerRig
{
    // The handler is declared further down but already exists here, because member initializers
    // run before the constructor's body.
    UIRig() { pHandler->Initialize(pContext); }

    /// Registers the builder of the tool and the handler's prototype for its type.
    void Register(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolUI>& pPrototype)
    {
        // One number serves as the registry ID, the builder's key and the handler's key. The
        // tool's type thus leads both to its builder and to its UI.
        const auto nType = static_cast<unsigned int>(pTool->GetType());
        pManager->GetToolRegistry()->ReserveID(nType);
        pManager->GetToolRegistry()->RegisterBuilder(nType, std::make_shared<GivenToolBuilder>(pTool));
        pHandler->RegisterToolUI(nType, pPrototype);
    }

    std::shared_ptr<ToolManagerInputHandler> pHandler = std::make_shared<ToolManagerInputHandler>();
};

TEST(OrientationToolUITest, BindingPutsOneDirectionWidgetWithTheCameraAndTheToolShutdownDropsIt)
{
    test::ManagerRig rig;
    auto pTool = std::make_shared<test::FakeOrientationTool>(Box());
    // No builder runs in this test, so the manager is set by hand before the UI is bound.
    pTool->SetToolManager(rig.pManager);
    auto pUI = std::make_shared<OrientationToolUI>();
    pUI->BindToTool(pTool, rig.pManager);

    ASSERT_NE(pUI->GetDirectionWidget(), nullptr);
    EXPECT_EQ(pUI->GetOrientationTool(), pTool);
    // A pointer of its own to the set lets the test look into it after Shutdown.
    const std::shared_ptr<WidgetSet> pSet = pUI->GetWidgetSet();
    EXPECT_EQ(pSet->GetWidgetCount(), 1u);
    EXPECT_TRUE(pSet->HasWidget(pUI->GetDirectionWidget()));
    EXPECT_EQ(pUI->GetDirectionWidget()->GetCamera(), rig.pManager->GetCamera());
    EXPECT_EQ(pUI->GetDirectionWidget()->GetTool(), pTool);
    ASSERT_EQ(pTool->GetAttachments().size(), 1u);
    EXPECT_EQ(pTool->m_nComputeCalls, 0) << "binding starts nothing";

    // A weak pointer does not keep the widget alive. It expires only when the widget set, the
    // tool's attachments and the UI have all let go, so one forgotten reference would fail the
    // last check.
    std::weak_ptr<DirectionSetWidget> pWidget = pUI->GetDirectionWidget();
    pUI->Shutdown();
    EXPECT_TRUE(pSet->GetWidgetCount() == 0);
    EXPECT_TRUE(pTool->GetAttachments().empty());
    EXPECT_EQ(pUI->GetDirectionWidget(), nullptr);
    EXPECT_TRUE(pWidget.expired());
}

TEST(OrientationToolUITest, CloneIsANewUnboundOrientationUI)
{
    OrientationToolUI ui;
    const std::shared_ptr<ToolUI> pClone = ui.Clone();
    ASSERT_NE(std::dynamic_pointer_cast<OrientationToolUI>(pClone), nullptr);
    EXPECT_EQ(pClone->GetTool(), nullptr);
    EXPECT_TRUE(pClone->GetWidgetSet()->GetWidgetCount() == 0);
    PrintBedLayoutToolUI layout;
    EXPECT_NE(std::dynamic_pointer_cast<PrintBedLayoutToolUI>(layout.Clone()), nullptr);
}

TEST(OrientationToolUITest, AToolOfAnotherKindIsReportedAndGetsNoWidget)
{
    // Pairs a UI with the source text its report must contain.
    struct Case
    {
        std::shared_ptr<ToolUI> pUI;
        const char* pSource;
    };
    const Case cases[] = {{std::make_shared<OrientationToolUI>(), "Src/fennic/libgui/OrientationToolUI"},
                          {std::make_shared<PrintBedLayoutToolUI>(), "Src/fennic/libgui/PrintBedLayoutToolUI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pSource);
        test::ManagerRig rig;
        // A layout tool is the wrong kind for the orientation UI. For the layout UI the two are
        // swapped below, so that each UI gets the other's tool.
        auto pOther = std::make_shared<test::FakeLayoutTool>(std::vector<std::shared_ptr<MeshSO>>{});
        std::shared_ptr<Tool> pWrong = pOther;
        if (std::dynamic_pointer_cast<PrintBedLayoutToolUI>(c.pUI) != nullptr) {
            pWrong = std::make_shared<test::FakeOrientationTool>(Box());
        }
        // The capture has to be in place before the bind, since the report is written during it.
        xgm::DebugOutputCapture capture;
        c.pUI->BindToTool(pWrong, rig.pManager);
        EXPECT_NE(capture.Text().find(c.pSource), std::string::npos) << capture.Text();
        EXPECT_NE(capture.Text().find("m_pTool"), std::string::npos);
        EXPECT_TRUE(c.pUI->GetWidgetSet()->GetWidgetCount() == 0);
        c.pUI->RestoreSettings();  // nothing to start
        c.pUI->Shutdown();
    }
}

TEST(OrientationToolUITest, TheAnalysisStartsOnceAfterActivationAndNotInUndoOrRedo)
{
    UIRig rig;
    auto pTool = std::make_shared<test::FakeOrientationTool>(Box());
    // With a single planned candidate the search can only select index 0, which is checked below.
    pTool->m_pFakeOptimizer->m_vPlanned = {test::Candidate(Vector3f(0, 0, 1), 1.0f)};
    rig.Register(pTool, std::make_shared<OrientationToolUI>());

    // Activate returns the registered instance itself, so pTool can be questioned directly from
    // here on.
    ASSERT_EQ(rig.Activate(OrientationTool::TypeID), pTool);
    EXPECT_EQ(pTool->m_nComputeCalls, 1);
    EXPECT_TRUE(pTool->m_bActiveAtCompute) << "after the activation";
    EXPECT_EQ(pTool->GetSelectedOrientation(), 0) << "the search selected the best candidate";
    ASSERT_EQ(rig.pHandler->GetActiveToolUIs().size(), 1u);
    auto pUI = std::dynamic_pointer_cast<OrientationToolUI>(rig.pHandler->GetActiveToolUIs()[0]);
    ASSERT_NE(pUI, nullptr);
    EXPECT_EQ(pUI->GetDirectionWidget()->GetTool(), pTool);

    // The guards keep the activation and the cancel apart as two steps. The first undo takes back
    // the cancel, the second the activation, and the redo activates the tool again. It has then
    // come back twice through the history, and the count must still be 1.
    rig.pHistory->PushInteractionGuard();
    rig.pManager->CancelActiveTool();
    rig.pHistory->PushInteractionGuard();
    rig.pHistory->Undo(false);
    EXPECT_TRUE(pTool->IsActive()) << "undo brought the tool back";
    rig.pHistory->Undo(false);
    rig.pHistory->Redo(false);
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_EQ(pTool->m_nComputeCalls, 1);
}

TEST(PrintBedLayoutToolUITest, ThePackingStartsOnceAfterActivationAndTheUIHasNoWidgets)
{
    UIRig rig;
    auto pTool = std::make_shared<test::FakeLayoutTool>(std::vector<std::shared_ptr<MeshSO>>{Box()});
    rig.Register(pTool, std::make_shared<PrintBedLayoutToolUI>());

    ASSERT_EQ(rig.Activate(PrintBedLayoutTool::TypeID), pTool);
    // The packing is done on a worker, so the test waits for it before it reads the count and the
    // flag.
    pTool->WaitForWorker();
    EXPECT_EQ(pTool->m_nComputeCalls, 1);
    EXPECT_TRUE(pTool->m_bActiveAtCompute);
    ASSERT_EQ(rig.pHandler->GetActiveToolUIs().size(), 1u);
    auto pUI = std::dynamic_pointer_cast<PrintBedLayoutToolUI>(rig.pHandler->GetActiveToolUIs()[0]);
    ASSERT_NE(pUI, nullptr);
    EXPECT_EQ(pUI->GetLayoutTool(), pTool);
    EXPECT_TRUE(pUI->GetWidgetSet()->GetWidgetCount() == 0);

    // Same walk as for the orientation tool: undo the cancel, undo the activation, redo the
    // activation. A packing started by any of these would raise the count to 2 or more.
    rig.pHistory->PushInteractionGuard();
    rig.pManager->CancelActiveTool();
    rig.pHistory->PushInteractionGuard();
    rig.pHistory->Undo(false);
    rig.pHistory->Undo(false);
    rig.pHistory->Redo(false);
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_EQ(pTool->m_nComputeCalls, 1);
    // Jobs queued for the UI thread are run here, while the tool and the rig still exist.
    test::RunUIThreadJobs();
}

}  // namespace
}  // namespace fc
