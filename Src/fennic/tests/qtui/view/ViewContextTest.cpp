// What the 3D view and the main window follow of the scene UI contexts: only
// the active context's scene and tools repaint the view, reach it as their
// scene's listener and reach the window, and a switch moves all of that to the
// new context. While the print tool is
// active, its selection changes fit the view to the printer's build volume and
// the print scene's selection reaches the tool.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;

const int kPlainTool = 902;  // a fake tool's type, not a real tool's id
const int kPrintTool = ToolTypeId::PrintPreview;

// A minimal tool whose public methods raise the tool's change notice and selection signal on
// demand, so a test can trigger each one alone.
class PlainTool : public Tool
{
public:
    int GetType() const override { return kPlainTool; }
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }
    void ChangeWhatItShows() { NotifyListeners(); }
    // shared_from_this needs a tool already owned by a shared_ptr, which Builder's make_shared
    // provides.
    void ChangeSelection() { m_SelectionChangedSignal.Emit(shared_from_this()); }
};

// Keeps the real print tool's behaviour and adds only something to print and a way to raise its
// selection signal.
class PrintTool : public prx::PRXTool
{
public:
    // The print tool starts only with something to print: an object of its
    // own, outside the print scene, which stays empty.
    PrintTool() { SetPrintObjects({test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1))}); }
    void ChangeSelection() { m_SelectionChangedSignal.Emit(shared_from_this()); }
};

// Builds a T for any selection, even an empty one, so tests can start tools without objects. T
// needs a default constructor and must derive from Tool.
template <class T>
class Builder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        pTool = std::make_shared<T>();
        pTool->SetToolManager(pManager);
    }
};

// Writes down the window's callbacks in order as short names. Tests clear the log just before the
// step they look at, since starting a tool adds entries too.
struct ListenerLog : ISceneUIContextListener
{
    void OnActiveToolChanged() override { vEvents.push_back("tool"); }
    void RefreshToolPanel() override { vEvents.push_back("panel"); }
    void OnSelectionChanged(bool bUpdateActionBar) override
    {
        // The action bar flag becomes part of the name, so a comparison of events also checks the
        // flag.
        vEvents.push_back(bUpdateActionBar ? "selection+bar" : "selection");
    }
    std::vector<std::string> vEvents;
};

// Fixture with two contexts, "Fennic" and "PRX", each with its own scene and tool manager. Tests
// change one context while either may be active, then check what reached the view (repaints, cache
// resets, camera) and the listener that stands in for the window.
class ViewContextTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Each context has its own registry, so both fake tools are registered in both; otherwise
        // a tool could be started in one context only.
        for (const char* pName : {"Fennic", "PRX"}) {
            const std::shared_ptr<ToolManager> pManager = m_pContexts->GetContext(pName)->GetToolManager();
            pManager->GetToolRegistry()->ReserveID(kPlainTool);
            pManager->GetToolRegistry()->RegisterBuilder(kPlainTool, std::make_shared<Builder<PlainTool>>());
            pManager->GetToolRegistry()->ReserveID(kPrintTool);
            pManager->GetToolRegistry()->RegisterBuilder(kPrintTool, std::make_shared<Builder<PrintTool>>());
        }
    }

    void TearDown() override
    {
        if (m_pView != nullptr) {
            // The listeners are locals of the tests and are gone by now. They must be detached
            // before the tools are ended, because that would report to them.
            m_pContexts->SetListener(nullptr);
            for (const char* pName : {"Fennic", "PRX"}) {
                m_pContexts->GetContext(pName)->GetToolManager()->DeactivateAllTools();
            }
        }
        test::ViewTest::TearDown();
    }

    std::shared_ptr<SceneUIContext> Context(const std::string& sName) const { return m_pContexts->GetContext(sName); }

    template <class T>
    std::shared_ptr<T> Start(const std::string& sContext, int nType)
    {
        // Gives null if the tool did not start or is not a T, so callers assert on the result.
        return std::dynamic_pointer_cast<T>(
            Context(sContext)->GetToolManager()->ActivateTool(static_cast<unsigned>(nType), {}, nullptr, nullptr, false));
    }

    // Runs the function with every earlier request handled; tells whether the
    // view asked for a repaint meanwhile.
    bool AsksForRepaint(const std::function<void()>& function)
    {
        // Drawing a frame and handling the waiting events first keeps earlier changes from being
        // counted as the function's own, and uses up any cache reset still pending.
        Frame();
        QCoreApplication::processEvents();
        QSignalSpy spy(m_pViewScene.get(), &QGraphicsScene::changed);
        function();
        // Qt emits QGraphicsScene::changed from the event loop rather than during the change, so
        // the spy sees nothing until events are processed.
        QCoreApplication::processEvents();
        return spy.count() > 0;
    }
};

TEST_F(ViewContextTest, OnlyTheActiveContextsSceneAndToolsRepaintTheView)
{
    for (const char* pName : {"Fennic", "PRX"}) {
        Scene& scene = *Context(pName)->GetScene();
        // Two objects per scene: the table below selects the first and makes the second the
        // projection target.
        scene.AddSceneObject(test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), false);
        scene.AddSceneObject(test::MakeBoxObject(Vector3f(2, 0, 0), Vector3f(3, 1, 1)), false);
    }
    // Each row is a change that can be run on either context, with what it must cause if that
    // context is active: a reset of the view's caches and a call to the window. A repaint is
    // expected of every row, so it has no column.
    const struct
    {
        const char* pName;
        std::function<void(SceneUIContext&)> change;
        bool bResetsCaches;
        bool bReachesWindow;
    } changes[] = {
        {"a selection", [](SceneUIContext& c) { c.GetScene()->SelectObject(c.GetScene()->GetObjects()[0], true, false); },
         true, true},
        {"a scene setting", [](SceneUIContext& c) { c.GetScene()->SetGridIncrement(c.GetScene()->GetGridIncrement() + 1); },
         true, false},
        {"the projection target",
         [](SceneUIContext& c) {
             Scene& scene = *c.GetScene();
             // Sets the target in one round and clears it in the next, so that the call is a real
             // change each time.
             if (scene.GetTargetSO() == nullptr) {
                 scene.SetProjectionTarget(scene.GetObjects()[1]);
             } else {
                 scene.ClearProjectionTarget();
             }
         },
         true, false},
        {"a tool started or ended",
         [](SceneUIContext& c) {
             ToolManager& tools = *c.GetToolManager();
             // Starts a tool or ends the running one. The next row leaves its tool running, so a
             // later round can find one to end.
             if (tools.HasActiveTool()) {
                 tools.DeactivateAllTools();
             } else {
                 tools.ActivateTool(kPlainTool, {}, nullptr, nullptr, false);
             }
         },
         false, true},
        {"a tool changed what it shows",
         [](SceneUIContext& c) {
             ToolManager& tools = *c.GetToolManager();
             if (!tools.HasActiveTool()) {
                 tools.ActivateTool(kPlainTool, {}, nullptr, nullptr, false);
             }
             std::dynamic_pointer_cast<PlainTool>(tools.GetActiveTool())->ChangeWhatItShows();
         },
         false, false},
    };
    ListenerLog window;
    m_pContexts->SetListener(&window);
    // An unknown name leaves no context attached; back to the modelling
    // context last: the wiring survives a round trip.
    for (const char* pActive : {"Fennic", "PRX", "Other", "Fennic"}) {
        // Four active names, two changed contexts and five changes make 40 cases. For "Other"
        // neither context counts as active, so no change may repaint the view or reach the window.
        m_pViewScene->SwitchContext(pActive);
        ASSERT_EQ(m_pContexts->GetActiveContextName(), pActive);
        for (const char* pChanged : {"Fennic", "PRX"}) {
            // One side is made a std::string so that the texts are compared and not the pointers.
            const bool bActive = std::string(pChanged) == pActive;
            for (const auto& c : changes) {
                SCOPED_TRACE(std::string(c.pName) + " in " + pChanged + ", " + pActive + " active");
                // This row must measure the notice alone. A fresh tool is started out here, since
                // a start inside the measured function would itself repaint the view and reach the
                // window.
                if (c.pName == std::string("a tool changed what it shows")) {
                    Context(pChanged)->GetToolManager()->DeactivateAllTools();
                    Context(pChanged)->GetToolManager()->ActivateTool(kPlainTool, {}, nullptr, nullptr, false);
                }
                window.vEvents.clear();
                const bool bRepaint = AsksForRepaint([&] {
                    c.change(*Context(pChanged));
                    // Read inside the function, before AsksForRepaint handles events, because the
                    // repaint may already carry out the pending reset.
                    EXPECT_EQ(m_pViewScene->IsCacheResetPending(), bActive && c.bResetsCaches);
                });
                EXPECT_EQ(bRepaint, bActive);
                // Only whether the window heard anything is compared, not which calls it got.
                EXPECT_EQ(window.vEvents.empty(), !(bActive && c.bReachesWindow));
            }
        }
    }
}

TEST_F(ViewContextTest, TheInactiveScenesChangesLeaveTheActiveToolsAndTheCameraAlone)
{
    // The setting lives in the shared Config, so it is set here rather than taken as found;
    // without it the first object need not move the camera.
    Config::GetInstance()->SetResetCameraOnNewScene(true);
    const std::shared_ptr<PlainTool> pTool = Start<PlainTool>("Fennic", kPlainTool);
    ASSERT_NE(pTool, nullptr);
    m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // Compared exactly further down: an untouched camera keeps the very same eye.
    const Vector3f vEye = m_pViewScene->GetCamera()->GetEye();

    // The first object of an empty scene places the camera around it, and an
    // emptied scene ends the tools: in the active context only.
    Scene& print = *Context("PRX")->GetScene();
    // The same box goes into the modelling scene below, so the active context is the only
    // difference between the two halves.
    print.AddSceneObject(test::MakeBoxObject(Vector3f(10, 10, 10), Vector3f(20, 20, 20)), false);
    EXPECT_EQ(m_pViewScene->GetCamera()->GetEye(), vEye);
    print.Clear();
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_EQ(Context("Fennic")->GetToolManager()->GetActiveTool(), pTool);

    Scene& model = *MainScene();
    model.AddSceneObject(test::MakeBoxObject(Vector3f(10, 10, 10), Vector3f(20, 20, 20)), false);
    EXPECT_NE(m_pViewScene->GetCamera()->GetEye(), vEye);
    model.Clear();
    // The test's own pointer keeps the tool alive, so it can still be asked after its manager has
    // dropped it.
    EXPECT_FALSE(pTool->IsActive());
    EXPECT_EQ(Context("Fennic")->GetToolManager()->GetActiveTool(), nullptr);
}

TEST_F(ViewContextTest, ThePrintToolsSelectionFitsTheViewToTheBuildVolumeAndFollowsTheScene)
{
    prx::InitializePrinterBed();
    // The reference for both the reported bounds and the camera target further down.
    const Wm4::AxisAlignedBox3f bed = prx::GetPrinterBed()->GetBuildVolumeBox(true);
    ListenerLog listener;
    m_pContexts->SetListener(&listener);
    m_pViewScene->SwitchContext("PRX");
    Scene& print = *Context("PRX")->GetScene();
    const Wm4::AxisAlignedBox3f before(-1, 1, -1, 1, -1, 1);

    // Another tool's selection only refreshes the tool panel.
    print.SetDefaultBounds(before);
    const std::shared_ptr<PlainTool> pPlain = Start<PlainTool>("PRX", kPlainTool);
    ASSERT_NE(pPlain, nullptr);
    m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // Starting the tool has already logged events; from here only the selection signal counts.
    listener.vEvents.clear();
    pPlain->ChangeSelection();
    EXPECT_EQ(listener.vEvents, std::vector<std::string>{"panel"});
    // The bounds still end at 1 and the camera still looks at the origin, so nothing was fitted.
    EXPECT_EQ(print.GetBounds(true).Max[1], before.Max[1]);
    EXPECT_EQ(m_pViewScene->GetCamera()->GetTarget(), Vector3f(0, 0, 0));

    // The print tool's: the empty print scene reports the build volume, and
    // the view looks at its centre.
    Context("PRX")->GetToolManager()->DeactivateAllTools();
    const std::shared_ptr<PrintTool> pPrint = Start<PrintTool>("PRX", kPrintTool);
    ASSERT_NE(pPrint, nullptr);
    listener.vEvents.clear();
    pPrint->ChangeSelection();
    EXPECT_EQ(listener.vEvents, std::vector<std::string>{"panel"});
    const Wm4::AxisAlignedBox3f reported = print.GetBounds(true);
    // With no objects in the print scene, its bounds are the default ones, which must now equal
    // the build volume exactly.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reported.Min[i], bed.Min[i]);
        EXPECT_EQ(reported.Max[i], bed.Max[i]);
    }
    const Vector3f vTarget = m_pViewScene->GetCamera()->GetTarget();
    // The target is the middle of the volume on each axis: a side from 0 to 200 would give 100.
    // The tolerance allows for rounding in the camera.
    EXPECT_NEAR(vTarget.X(), 0.5f * (bed.Min[0] + bed.Max[0]), 1e-3f);
    EXPECT_NEAR(vTarget.Y(), 0.5f * (bed.Min[1] + bed.Max[1]), 1e-3f);
    EXPECT_NEAR(vTarget.Z(), 0.5f * (bed.Min[2] + bed.Max[2]), 1e-3f);

    // The print scene's selection becomes the tool's, mesh objects only.
    const std::shared_ptr<MeshSO> pA = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const std::shared_ptr<MeshSO> pB = test::MakeBoxObject(Vector3f(2, 0, 0), Vector3f(3, 1, 1));
    print.AddSceneObject(pA, false);
    print.AddSceneObject(pB, false);
    listener.vEvents.clear();
    print.SelectObject(pB, false, true);
    // Selecting pB replaces the selection and pA is then added to it, so the tool lists them in
    // the order of selection, pB first, not in scene order.
    EXPECT_EQ(pPrint->GetSelectedObjects(), std::vector<std::shared_ptr<MeshSO>>{pB});
    print.SelectObject(pA, false, false);
    EXPECT_EQ(pPrint->GetSelectedObjects(), (std::vector<std::shared_ptr<MeshSO>>{pB, pA}));
    // One event for each SelectObject call, and neither asks for an action bar update.
    EXPECT_EQ(listener.vEvents, (std::vector<std::string>{"selection", "selection"}));

    // Not while the print context is inactive.
    m_pViewScene->SwitchContext("Fennic");
    print.ClearSelection();
    // The print scene's selection is now empty, but the tool keeps pB and pA because its context
    // is no longer followed.
    EXPECT_EQ(pPrint->GetSelectedObjects().size(), 2u);
}

}  // namespace
}  // namespace fc
