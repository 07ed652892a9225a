// The tool-start slots on the window's tool manager with fake builders under
// the real tool ids: the gate, the selection count and its message, the
// objects handed over, what happens to a running tool; deleting objects down
// to the empty scene; the plane-cut and transform dispatch; and the hot keys
// that start tools or step the running tool's settings.

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolParameter.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::MainWindow;
using fc::test::FakeBuilder;
using fc::test::FakeTool;

// Records every box and presses its only button.
class RecordingBoxes : public fc::IModalBoxPresenter
{
public:
    // Installing the recorder returns the presenter that was active before, and the destructor
    // puts that one back. Recorders must therefore end in the reverse order of their creation, as
    // local variables do.
    RecordingBoxes() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~RecordingBoxes() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        vTexts.push_back(request.sText.toStdString());
        // Joining with a bar keeps the number of buttons visible: a box with one button gives
        // "Ok", one with two would give "Ok|Cancel".
        vButtons.push_back(request.vCaptions.join(QLatin1Char('|')).toStdString());
        return 0;
    }
    std::vector<std::string> vTexts;
    std::vector<std::string> vButtons;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

enum Count { Any, One, AtLeastOne, AtLeastTwo, AtMostOne, Pair };
// What the tool receives: the whole selection, its first object, or nothing. First with an empty
// selection also hands over nothing.
enum Objects { All, First, None };
// What happens to a tool that is running already. AcceptEndAll and EndAll leave the same tool
// stack; they differ in whether the running tool's result is applied first.
enum Running { Leave, AcceptEndAll, EndAll };

const char* const kCombineText = "You must select at least two objects to combine";
const char* const kShellsText = "Cannot operate on multiple selections.";
const char* const kBooleanText = "Sorry, currently you can only apply a Boolean to a pair of objects.";

struct StartCase {
    const char* pSlot;
    void (MainWindow::*pStart)();
    int nTool;
    bool bGate;
    Count eCount;
    const char* pMessage;  // shown when the count is not met; null: silent
    Objects eObjects;
    Running eRunning;
};

// Expands to the first two initialisers of a row: SLOT_OF(OnBeginBrush) becomes "OnBeginBrush",
// &MainWindow::OnBeginBrush. The name in a failure trace thus cannot drift from the slot that is
// called.
#define SLOT_OF(NAME) #NAME, &MainWindow::NAME

// The gated slots leave a running tool in place, with OnBeginCreatePivot as the exception; the
// ungated ones end it. The three Boolean slots start the same tool, 39. No row uses kRunningTool's
// id, which the stack check relies on to tell the two tools apart.
const StartCase kStarts[] = {
    {SLOT_OF(OnBeginAlignSO), 45, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginBooleanUnion), 39, true, Pair, kBooleanText, All, Leave},
    {SLOT_OF(OnBeginBooleanDifference), 39, true, Pair, kBooleanText, All, Leave},
    {SLOT_OF(OnBeginBooleanIntersection), 39, true, Pair, kBooleanText, All, Leave},
    {SLOT_OF(OnBeginBrush), 32, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginClearanceAnalysis), 67, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginCombine), 40, true, AtLeastTwo, kCombineText, All, Leave},
    {SLOT_OF(OnBeginConvexDecomposition), 503, false, AtLeastOne, nullptr, All, EndAll},
    {SLOT_OF(OnBeginCreateInteriorSurface), 71, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginCreatePivot), 506, true, Any, nullptr, All, AcceptEndAll},
    {SLOT_OF(OnBeginCurveHandle), 52, true, One, nullptr, First, Leave},
    {SLOT_OF(OnBeginDeviationAnalysis), 66, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginDuplicate), 42, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginExtractExteriorSurface), 72, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginGenerateFaceGroups), 51, true, One, nullptr, First, Leave},
    {SLOT_OF(OnBeginHollow), 49, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginInspector), 36, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginMakePattern), 48, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginMakeSolid), 47, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginMeasuring), 60, true, AtLeastOne, nullptr, All, Leave},
    {SLOT_OF(OnBeginMeshQuery), 68, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginMirror), 38, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginOrientationOptimization), 64, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginPrintBedLayout), 65, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginSelection), 2, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginSeparateShells), 46, false, AtMostOne, kShellsText, All, AcceptEndAll},
    {SLOT_OF(OnBeginSliceAnalysis), 62, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginSmoothBrush), 33, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginSOPlaneCut), 44, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginSOTransform), 43, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginSplitNonManifoldSurface), 73, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginStabilityAnalysis), 58, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginStamp), 35, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginStrengthAnalysis), 61, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginStrokeSelection), 3, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginThicknessAnalysis), 63, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginUnifyPatches), 502, false, AtLeastOne, nullptr, All, EndAll},
    {SLOT_OF(OnBeginUnwrap), 55, true, One, nullptr, First, Leave},
    {SLOT_OF(OnBeginUVLayout), 57, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginVolBrush), 34, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginWeldCracks), 37, true, One, nullptr, First, Leave},
    {SLOT_OF(OnConfigureSceneUnits), 501, false, Any, nullptr, None, AcceptEndAll},
};

bool CountMet(Count eCount, size_t n)
{
    switch (eCount) {
    case Any: return true;
    case One: return n == 1;
    case AtLeastOne: return n >= 1;
    case AtLeastTwo: return n >= 2;
    case AtMostOne: return n <= 1;
    case Pair: return n == 2;
    }
    return false;
}

const int kRunningTool = 20;  // an interactive tool that applies on accept

// Puts fake builders into the window's own tool manager, so the window's slots do the work while
// m_vLog and the builders record the outcome. Prepare must run before Reset, since it sets the
// manager, scene and builder pointers that Reset uses.
class ToolStartTest : public fc::test::WindowTest
{
protected:
    // Fake builders under the case's tool id and the running tool's; three
    // objects in the scene.
    void Prepare(int nTool)
    {
        MainWindow* pWindow = Window();
        ASSERT_NE(pWindow->GetGraphicsViewScene(), nullptr);
        m_pContext = pWindow->GetSceneUIContext();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        // If nTool is kRunningTool itself, the body runs twice for one id and m_Builders keeps the
        // later builder, the one registered last.
        for (int nType : {nTool, kRunningTool}) {
            fc::test::ToolSpec spec;
            spec.nType = nType;
            auto pBuilder = std::make_shared<FakeBuilder>(spec, &m_vLog);
            // The result is ignored because the id may be reserved already: kRunningTool comes
            // round again with each Prepare.
            m_pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(nType));
            ASSERT_TRUE(m_pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(nType), pBuilder));
            m_Builders[nType] = pBuilder;
        }
        // Fills up to three instead of adding three, so that Prepare can be called again, for
        // several tools or after a test row has deleted objects.
        while (m_pScene->GetObjects().size() < 3) {
            auto pObject = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
            m_pScene->AddSceneObject(pObject, false);
        }
    }

    // Ends every tool and selects n objects, the last object first.
    std::vector<std::shared_ptr<fc::SceneObject>> Reset(size_t n)
    {
        m_pManager->CancelAllTools(false);
        m_pScene->ClearSelection();
        const auto vObjects = m_pScene->GetObjects();
        // With n = 1 the third object is selected, so a slot that took the scene's first object
        // instead of the selected one would be caught. n may be at most 3, and any n above 0 needs
        // three objects in the scene; Reset(0) indexes nothing and works after deletions too.
        const size_t order[] = {2, 0, 1};
        for (size_t k = 0; k < n; ++k) {
            m_pScene->SelectObject(vObjects[order[k]], false, false);
        }
        m_vLog.clear();
        for (auto& entry : m_Builders) {
            entry.second->m_nBuilt = 0;
            // With no function set the gate counts as open. A test that closes the gate must do so
            // after Reset.
            entry.second->m_CanBuild = nullptr;
        }
        return m_pScene->GetSelection();
    }

    // The manager lists the newest tool first; reading backwards puts the oldest first. Tool 45
    // started above a running 20 gives "20 45", and no tool gives an empty string.
    std::string Stack() const
    {
        fc::ToolManager::ToolList vTools;
        m_pManager->GetToolStack(vTools, false);
        std::string s;
        for (auto it = vTools.rbegin(); it != vTools.rend(); ++it) {
            s += (s.empty() ? "" : " ") + std::to_string((*it)->GetType());
        }
        return s;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::map<int, std::shared_ptr<FakeBuilder>> m_Builders;
    std::vector<std::string> m_vLog;
};

TEST_F(ToolStartTest, EachSlotFollowsItsGateCountObjectsAndRunningToolRule)
{
    REQUIRE_DISPLAY();
    for (const StartCase& c : kStarts) {
        SCOPED_TRACE(c.pSlot);
        Prepare(c.nTool);
        MainWindow* pWindow = Window();
        FakeBuilder& builder = *m_Builders[c.nTool];

        // The selection count, its message and the objects handed over.
        for (size_t n = 0; n <= 3; ++n) {
            // Counts from zero to three reach both sides of each rule's limit: Pair fails at 1,
            // holds at 2 and fails at 3.
            SCOPED_TRACE("selected " + std::to_string(n));
            const auto vSelection = Reset(n);
            RecordingBoxes boxes;
            (pWindow->*c.pStart)();
            const bool bStarts = CountMet(c.eCount, n);
            EXPECT_EQ(builder.m_nBuilt, bStarts ? 1 : 0);
            // Three outcomes: the tool starts and no box appears, the count fails silently, or the
            // count fails with one box. OnBeginCombine with one object selected takes the last way
            // and shows kCombineText.
            if (bStarts || c.pMessage == nullptr) {
                EXPECT_TRUE(boxes.vTexts.empty());
            } else {
                ASSERT_EQ(boxes.vTexts.size(), 1u);
                EXPECT_EQ(boxes.vTexts[0], c.pMessage);
                EXPECT_EQ(boxes.vButtons[0], "Ok");
            }
            if (bStarts) {
                std::vector<std::shared_ptr<fc::SceneObject>> vExpected;
                if (c.eObjects == All) {
                    vExpected = vSelection;
                } else if (c.eObjects == First && !vSelection.empty()) {
                    vExpected.push_back(vSelection.front());
                }
                EXPECT_EQ(builder.m_vLastTargets, vExpected);
                EXPECT_EQ(m_pManager->GetActiveToolType(), c.nTool);
            }
        }

        // A closed gate stops gated slots silently, before their count check.
        for (size_t n = 1; n <= 2; ++n) {
            Reset(n);
            builder.m_CanBuild = [](const fc::ToolSelectionSummary&) { return false; };
            RecordingBoxes boxes;
            (pWindow->*c.pStart)();
            // Holds for the ungated slots as well: OnBeginBrush with one object meets its count,
            // yet the closed gate still keeps the tool from being built.
            EXPECT_EQ(builder.m_nBuilt, 0);
            // Just OnBeginSeparateShells can show a box here, and with two objects: it has no
            // gate, has a message, and allows at most one object. OnBeginCombine with one object
            // stays silent, because its gate comes before the count.
            const bool bMessage = !c.bGate && c.pMessage != nullptr && !CountMet(c.eCount, n);
            EXPECT_EQ(boxes.vTexts.size(), bMessage ? 1u : 0u) << n;
        }

        // A running tool: left below the new one, accepted and ended, or ended.
        size_t nSelected = 0;
        // Finds the smallest count that starts the tool: 0 for Any and AtMostOne, 1 for One, 2 for
        // Pair. The loop ends because each rule is met by some count up to 2.
        while (!CountMet(c.eCount, nSelected)) {
            ++nSelected;
        }
        // Has to come before the running tool is started, since Reset cancels all tools.
        Reset(nSelected);
        ASSERT_NE(m_pManager->ActivateTool(kRunningTool, {}, nullptr, nullptr, false), nullptr);
        (pWindow->*c.pStart)();
        const std::string sTool = std::to_string(c.nTool);
        // "P20" is the log entry that tells whether the running tool 20 was applied; the checks
        // for the two ending modes differ in this alone.
        const bool bApplied = std::find(m_vLog.begin(), m_vLog.end(), "P20") != m_vLog.end();
        switch (c.eRunning) {
        case Leave:
            EXPECT_EQ(Stack(), "20 " + sTool);
            EXPECT_FALSE(bApplied);
            break;
        case AcceptEndAll:
            EXPECT_EQ(Stack(), sTool);
            EXPECT_TRUE(bApplied);
            break;
        case EndAll:
            EXPECT_EQ(Stack(), sTool);
            EXPECT_FALSE(bApplied);
            break;
        }
        Reset(0);
    }
}

TEST_F(ToolStartTest, DeleteRemovesTheSelectedObjectsDownToTheEmptyScene)
{
    REQUIRE_DISPLAY();
    Prepare(kRunningTool);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    pWindow->GetShowPrinterBedItem()->setChecked(true);
    // The bed setting and the action bar are switched on at the start, so that finding them off at
    // the end shows the effect of emptying the scene.
    Config::GetInstance()->SetDrawPrintBed_FCView(true);
    fc::UIManager::GetInstance()->EnableActionBar();
    QAction* pDelete = pWindow->GetAction(MainWindow::ActDelete);

    // A running tool other than face selection keeps every object.
    auto vSelection = Reset(2);
    ASSERT_NE(m_pManager->ActivateTool(kRunningTool, {}, nullptr, nullptr, false), nullptr);
    pDelete->trigger();
    EXPECT_EQ(m_pScene->GetObjects().size(), 3u);

    // Without a tool, the selected objects go.
    vSelection = Reset(2);
    pDelete->trigger();
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    // Three objects less two leaves one. Reset(2) selected the third and the first, so the second
    // has to be the survivor.
    EXPECT_NE(m_pScene->GetObjects()[0], vSelection[0]);
    EXPECT_NE(m_pScene->GetObjects()[0], vSelection[1]);
    EXPECT_TRUE(fc::UIManager::GetInstance()->IsActionBarEnabled());

    // The last object of a scene is never deleted this way.
    m_pScene->SelectObject(m_pScene->GetObjects()[0], false, false);
    pDelete->trigger();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);

    // Deleting the last two objects returns to the empty-scene state.
    m_pScene->AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    // With two objects in the scene the same command empties it: the rule looks at how many
    // objects the scene holds, not at whether any would remain.
    m_pScene->SelectAll();
    pDelete->trigger();
    EXPECT_TRUE(m_pScene->GetObjects().empty());
    EXPECT_FALSE(fc::UIManager::GetInstance()->IsActionBarEnabled());
    EXPECT_FALSE(Config::GetInstance()->GetDrawPrintBed_FCView());

    // The deletion ends with an interaction guard in the history.
    const auto pHistory = m_pContext->GetActionHistory();
    ASSERT_GT(pHistory->GetSize(), 1u);
    EXPECT_EQ(pHistory->GetEntry(pHistory->GetSize() - 1)->GetNode()->Describe(), "[InteractionGuard]");
}

TEST_F(ToolStartTest, PlaneCutAndTransformDispatchOnTheirGates)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pName;
        void (MainWindow::*pStart)();
        int nFirst;   // asked first
        int nSecond;  // started when the first gate is closed
        bool bFirstOpen;
        bool bSecondStarted;
    };
    // In the second row the gate of tool 8 is closed, so tool 44 has to start; in the other two
    // the first gate is open and the second tool must not be built.
    const Case cases[] = {
        {"plane cut, face gate open", &MainWindow::OnBeginPlaneCut, 8, 44, true, false},
        {"plane cut, face gate closed", &MainWindow::OnBeginPlaneCut, 8, 44, false, true},
        {"transform, object gate open", &MainWindow::OnBeginTransform, 43, 24, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Prepare(c.nFirst);
        Prepare(c.nSecond);
        Reset(1);
        const bool bOpen = c.bFirstOpen;
        // The first tool's gate is set after Reset, which clears gates; the second tool's gate
        // stays open.
        m_Builders[c.nFirst]->m_CanBuild = [bOpen](const fc::ToolSelectionSummary&) { return bOpen; };
        (Window()->*c.pStart)();
        EXPECT_EQ(m_Builders[c.nSecond]->m_nBuilt, c.bSecondStarted ? 1 : 0);
        // The object transform starts itself when its gate is open.
        if (c.nFirst == 43) {
            EXPECT_EQ(m_Builders[43]->m_nBuilt, 1);
        }
    }
}

// Q steps the running tool's setting; the parameters are the fake tool's.
struct QCase {
    const char* pName;
    int nTool;
    const char* pParameter;
    char cKind;  // 'i' int, 'f' float, 'b' boolean
    // Holds all three kinds as numbers, booleans as 0 and 1. The values {0, 1, 4, 0} mean a start
    // at 0 and three presses.
    std::vector<double> vValues;  // the start value, then the value after each Q
    bool bCommit;  // each Q is one undo step
};

TEST_F(ToolStartTest, HotKeyQStepsTheRunningToolsSetting)
{
    REQUIRE_DISPLAY();
    // The smoothness rows trace a toggle with a memory: from 0.4 a press saves the value and sets
    // 0, and the next press restores 0.4. The cut type goes 0, 1, 4 and round again, and a type
    // outside this cycle, such as 3, goes to 0. The last row gives tool 45 a "cutType" parameter
    // that must stay at 0, which shows that the tool's type decides and not the parameter's name
    // alone.
    const QCase cases[] = {
        // The saved smoothness starts at 9999 in a fresh process: this row runs first.
        {"smooth boundary, first Q on 0", 5, "smoothness", 'f', {0.0, 9999.0}, true},
        {"smooth boundary", 5, "smoothness", 'f', {0.4, 0.0, 0.4, 0.0, 0.4}, true},
        {"object plane cut", 44, "cutType", 'i', {0, 1, 4, 0, 1}, true},
        {"face plane cut", 8, "cutType", 'i', {0, 1, 4, 0}, true},
        {"plane cut, other type", 44, "cutType", 'i', {3, 0}, true},
        {"face selection brush", 2, "brushType", 'i', {2, 0, 2, 0}, false},
        {"face selection brush, other", 2, "brushType", 'i', {1, 2}, false},
        {"smooth", 22, "scale", 'f', {1.0, 100000.0}, true},
        {"reduce", 13, "percentage", 'f', {0.5, 0.9}, true},
        {"extrude", 15, "directionType", 'i', {0, 1, 0}, false},
        {"extract", 16, "directionType", 'i', {2, 0}, false},
        {"offset", 20, "connected", 'b', {0, 1, 0}, false},
        {"fit primitive", 54, "createNewObjects", 'b', {1, 0}, false},
        {"stamp", 35, "snapDimension", 'b', {0, 1}, false},
        {"boolean", 39, "preserveGroupBoundaryEdges", 'b', {1, 0, 1}, true},
        {"other tool", 45, "cutType", 'i', {0, 0}, false},
    };
    for (const QCase& c : cases) {
        SCOPED_TRACE(c.pName);
        Prepare(c.nTool);
        Reset(1);
        // Shared with the closures below, so that the value lives as long as any parameter that
        // reads or writes it.
        auto pValue = std::make_shared<double>(c.vValues[0]);
        const std::string sName = c.pParameter;
        const char cKind = c.cKind;
        // Must be set before the tool is activated, because the parameters are added when the
        // builder has made the tool.
        m_Builders[c.nTool]->m_OnBuilt = [pValue, sName, cKind](FakeTool& tool) {
            fc::ToolParameterSet& set = *tool.GetParameterSet();
            if (cKind == 'i') {
                set.AddIntParameter(fc::ToolIntParameter(
                    sName, [pValue] { return static_cast<int>(*pValue); }, [pValue](int n) { *pValue = n; }));
            } else if (cKind == 'f') {
                set.AddFloatParameter(fc::ToolFloatParameter(
                    sName, [pValue] { return static_cast<float>(*pValue); }, [pValue](float f) { *pValue = f; }));
            } else {
                set.AddBooleanParameter(fc::ToolBooleanParameter(
                    sName, [pValue] { return *pValue != 0.0; }, [pValue](bool b) { *pValue = b ? 1.0 : 0.0; }));
            }
        };
        ASSERT_NE(m_pManager->ActivateTool(static_cast<unsigned int>(c.nTool), m_pScene->GetSelection(), nullptr,
                                           nullptr, false),
                  nullptr);
        const auto pHistory = m_pContext->GetActionHistory();
        for (size_t k = 1; k < c.vValues.size(); ++k) {
            const uint32_t nBefore = pHistory->GetSize();
            Window()->OnHotKey_Q();
            // The tolerance allows for the passage through float: 0.9 comes back as about
            // 0.89999998.
            EXPECT_NEAR(*pValue, c.vValues[k], 1e-6) << "Q " << k;
            if (c.bCommit) {
                ASSERT_GT(pHistory->GetSize(), nBefore);
                EXPECT_EQ(pHistory->GetEntry(pHistory->GetSize() - 1)->GetNode()->Describe(), "[InteractionGuard]");
            } else {
                EXPECT_EQ(pHistory->GetSize(), nBefore);
            }
        }
        if (c.bCommit && c.vValues.size() > 2) {
            // One undo step gives back the value before the last Q.
            Window()->Undo();
            // For {0, 1, 4, 0, 1} the last press went from 0 to 1, so one undo has to bring back
            // 0, the entry before the last.
            EXPECT_NEAR(*pValue, c.vValues[c.vValues.size() - 2], 1e-6);
        }
        Reset(0);
    }
}

// Records what the window asks of its document.
class OpeningDocument : public fc::IMainWindowDocument
{
public:
    bool HasObjects() const override { return false; }
    bool StoreScene(const std::shared_ptr<fc::SceneArchive>&) override { return false; }
    bool RestoreScene(const std::shared_ptr<fc::SceneArchive>&) override { return false; }
    bool OpenFile(const QString& sPath) override
    {
        // No row expects an "open" entry, so a key that went through OpenFile would fail the
        // comparison.
        vCalls.push_back("open " + sPath.toStdString());
        return true;
    }
    bool SaveScene() override { return false; }
    void ExportFile() override {}
    bool OpenSceneFile(const QString& sPath) override
    {
        vCalls.push_back("scene " + sPath.toStdString());
        return true;
    }
    bool ImportMeshFile(const QString& sPath, bool bWithTextures) override
    {
        vCalls.push_back("import " + sPath.toStdString() + (bWithTextures ? " textures" : ""));
        return true;
    }
    // Refers to the test's own vector, so the test can read the calls after the window has taken
    // ownership of the document; the vector must outlive the document.
    std::vector<std::string>& vCalls;
    explicit OpeningDocument(std::vector<std::string>& vLog) : vCalls(vLog) {}
};

TEST_F(ToolStartTest, HotKeyQWithoutAToolReopensTheLastFileInAnEmptyScene)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pName;
        const char* pLastFile;
        bool bTextures;
        bool bObjects;
        const char* pExpected;  // null: nothing opened
    };
    // The file's extension picks the call, without regard to case, as ".FNX" shows. The texture
    // setting matters for mesh files: with it on, "part.fnx" still gives a plain "scene" call.
    const Case cases[] = {
        {"scene file in capitals", "/models/part.FNX", false, false, "scene /models/part.FNX"},
        {"scene file", "/models/part.fnx", true, false, "scene /models/part.fnx"},
        {"mesh file", "/models/part.stl", false, false, "import /models/part.stl"},
        {"mesh file with textures", "/models/part.obj", true, false, "import /models/part.obj textures"},
        {"no last file", "", false, false, nullptr},
        {"objects in the scene", "/models/part.stl", false, true, nullptr},
    };
    MainWindow* pWindow = Window();
    std::vector<std::string> vCalls;
    pWindow->SetDocument(std::make_unique<OpeningDocument>(vCalls));
    // Prepare is not called in this test: it would put three boxes into the scene, and the key
    // reopens a file just when the scene is empty.
    fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        vCalls.clear();
        Config::GetInstance()->SetLastLoadedFile(QString::fromUtf8(c.pLastFile));
        Config::GetInstance()->SetAlwaysImportTextures(c.bTextures);
        std::shared_ptr<fc::MeshSO> pObject;
        if (c.bObjects) {
            pObject = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
            scene.AddSceneObject(pObject, false);
        }
        pWindow->OnHotKey_Q();
        if (c.pExpected == nullptr) {
            EXPECT_TRUE(vCalls.empty());
        } else {
            EXPECT_EQ(vCalls, std::vector<std::string>{c.pExpected});
        }
        if (pObject != nullptr) {
            scene.RemoveSceneObject(pObject);
        }
    }
    // Takes the document away from the window before vCalls, which it refers to, goes out of
    // scope.
    pWindow->SetDocument(nullptr);
}

TEST_F(ToolStartTest, HotKeysIXYStartWhatTheRunningToolCallsFor)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pName;
        void (MainWindow::*pKey)();
        int nRunning;   // 0: no tool running
        size_t nSelected;
        int nStarted;   // the tool the key starts; 0: none
        size_t nObjectsAfter;
    };
    const Case cases[] = {
        {"I starts the inspector", &MainWindow::OnHotKey_I, 0, 1, 36, 3},
        {"I with another tool", &MainWindow::OnHotKey_I, 20, 1, 36, 3},
        {"I in face selection", &MainWindow::OnHotKey_I, 2, 1, 0, 3},
        {"Y starts combine", &MainWindow::OnHotKey_Y, 0, 2, 40, 3},
        {"Y in face selection", &MainWindow::OnHotKey_Y, 2, 2, 0, 3},
        {"X deletes the selected objects", &MainWindow::OnHotKey_X, 0, 2, 0, 1},
        {"X with a tool running", &MainWindow::OnHotKey_X, 20, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Repeated for each row, which also brings the scene back to three objects after the row
        // that deletes two.
        Prepare(36);
        Prepare(40);
        Prepare(2);
        Reset(c.nSelected);
        if (c.nRunning != 0) {
            ASSERT_NE(m_pManager->ActivateTool(static_cast<unsigned int>(c.nRunning), {}, nullptr, nullptr, false),
                      nullptr);
        }
        (Window()->*c.pKey)();
        // Both builders are checked in each row, so a key that starts the wrong one of the two
        // fails as well; nStarted 0 asks for no start of either.
        EXPECT_EQ(m_Builders[36]->m_nBuilt, c.nStarted == 36 ? 1 : 0);
        EXPECT_EQ(m_Builders[40]->m_nBuilt, c.nStarted == 40 ? 1 : 0);
        EXPECT_EQ(m_pScene->GetObjects().size(), c.nObjectsAfter);
        Reset(0);
    }
    // X with one object in the scene deletes nothing.
    m_pScene->SelectAll();
    while (m_pScene->GetObjects().size() > 1) {
        m_pScene->RemoveSceneObject(m_pScene->GetObjects().back());
    }
    m_pScene->SelectAll();
    Window()->OnHotKey_X();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
}

}  // namespace
