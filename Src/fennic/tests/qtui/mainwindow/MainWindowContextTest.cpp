// What the current context tells the window (the active tool's texts, the
// selection), and the print context working on copies of the models: a switch
// into print preparation copies every mesh object once, and coming back the
// modelling scene follows what was removed there, without losing or doubling
// objects.

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "BrushTools/BrushSettingsManager.h"
#include "FakeSceneObject.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolStatusText.h"
#include "qtui/UIManager.h"

namespace {

using fc::MainWindow;

// Fills the modelling scene or the print scene with boxes, moves the window between the "Fennic"
// and "PRX" contexts, and checks what the switch, a selection, a tool or a key leaves behind.
// Copies are made at the switch into "PRX", so the modelling scene has to be filled before it.
// Comparisons by name check the contents and order of a scene, while comparisons of shared
// pointers check that an object is still the same one. The later tests replace the window's
// listener, register tools by id or hand key events to the UI manager, and put back the shared
// state they changed.
class ContextTest : public fc::test::WindowTest
{
protected:
    // The box is one unit wide from x = fX, so the positions 0, 3 and 6 used here give boxes that
    // do not touch. Tests that need two objects with equal names call SetObjectName again with
    // false as its last argument.
    std::shared_ptr<fc::MeshSO> AddBox(fc::Scene& scene, const std::wstring& sName, float fX)
    {
        auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(fX, 0, 0), Wm4::Vector3f(fX + 1, 1, 1));
        scene.AddSceneObject(pBox, false);
        scene.SetObjectName(pBox, sName, true);
        return pBox;
    }
};

// Keeps scene order and repeated names, so one comparison catches a lost, doubled or reordered
// object. It tells nothing about identity: a copy named like its source looks the same here.
std::vector<std::wstring> Names(const fc::Scene& scene)
{
    std::vector<std::wstring> vNames;
    for (const std::shared_ptr<fc::SceneObject>& pObject : scene.GetObjects()) {
        vNames.push_back(pObject->GetName());
    }
    return vNames;
}

// True only when every byte was taken: a failed write returns -1, which cannot equal the size. The
// QFile closes when it goes out of scope, so the contents are on disk before the caller has them
// read.
bool WriteFile(const QString& sPath, const QByteArray& contents)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

TEST_F(ContextTest, PrintPreparationWorksOnCopiesAndTheModelFollowsItBack)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    fc::Scene& model = *pWindow->GetMainToolsContext()->GetScene();
    fc::Scene& print = *pWindow->GetPrintToolsContext()->GetScene();
    auto pA = AddBox(model, L"A", 0);
    auto pB = AddBox(model, L"B", 3);
    // B is hidden, has a file name and carries a semantic element, so a copy that dropped any of
    // these fails the checks at index 1.
    pB->SetVisible(false);
    pB->SetFilename("/models/b.stl");
    model.GetSemanticDB()->AddElement(pB, std::make_shared<fc::test::IntListElement>(std::vector<int32_t>{4, 2}),
                                      "SUPPORT_GRAPH_SEMANTICDB_TAG");

    // The switch itself makes the copies. The check after it has to be an ASSERT, because the loop
    // indexes both object lists up to 1.
    pWindow->SwitchContext(QStringLiteral("PRX"));
    ASSERT_EQ(Names(print), (std::vector<std::wstring>{L"A", L"B"}));
    for (size_t i = 0; i < 2; ++i) {
        auto pSource = std::dynamic_pointer_cast<fc::MeshSO>(model.GetObjects()[i]);
        auto pCopy = std::dynamic_pointer_cast<fc::MeshSO>(print.GetObjects()[i]);
        ASSERT_NE(pCopy, nullptr);
        SCOPED_TRACE(i);
        // A copy of its own: editing the print copy leaves the model alone.
        EXPECT_NE(pCopy, pSource);
        // Different surfaces with equal triangle counts show that the geometry was duplicated, not
        // shared by two scene objects.
        EXPECT_NE(pCopy->GetSurface(), pSource->GetSurface());
        EXPECT_EQ(pCopy->GetSurface()->GetMesh()->GetTriangleCount(), pSource->GetSurface()->GetMesh()->GetTriangleCount());
        EXPECT_EQ(pCopy->IsVisible(), pSource->IsVisible());
        EXPECT_EQ(pCopy->GetFilename(), pSource->GetFilename());
        // Print copies draw from buffers that do not follow edits.
        auto pRenderer = std::dynamic_pointer_cast<fc::MeshSORenderer>(
            pWindow->GetSceneUIContext()->GetSceneRenderer()->FindSORenderer(pCopy));
        // The window's scene UI context follows the switch, so this lookup goes to the print
        // context's scene renderer.
        ASSERT_NE(pRenderer, nullptr);
        EXPECT_FALSE(pRenderer->GetBufferUpdatesEnabled());
    }
    // The support graph stored for the source goes along as a copy.
    auto pCopiedGraph = std::dynamic_pointer_cast<fc::test::IntListElement>(
        print.GetSemanticDB()->FindElement(print.GetObjects()[1], "SUPPORT_GRAPH_SEMANTICDB_TAG"));
    ASSERT_NE(pCopiedGraph, nullptr);
    EXPECT_EQ(pCopiedGraph->vValues, (std::vector<int32_t>{4, 2}));
    // Only B had an element, so finding one under A's copy would mean it was attached to the wrong
    // object.
    EXPECT_EQ(print.GetSemanticDB()->FindElement(print.GetObjects()[0], "SUPPORT_GRAPH_SEMANTICDB_TAG"), nullptr);
    // The copy is not an undoable step of print preparation.
    pWindow->GetPrintToolsContext()->GetActionHistory()->Undo(false);
    EXPECT_EQ(Names(print), (std::vector<std::wstring>{L"A", L"B"}));

    // B goes in print preparation: back in modelling it is gone there too,
    // and A is still the very object it was.
    const std::shared_ptr<fc::SceneObject> pPrintB = print.GetObjects()[1];
    // pPrintB holds its own reference, taken before the list changes, so the object stays alive
    // through its removal.
    print.RemoveSceneObject(pPrintB);
    pWindow->SwitchContext(QStringLiteral("Fennic"));
    ASSERT_EQ(Names(model), std::vector<std::wstring>{L"A"});
    // The name check above would also pass if the print copy of A had been brought back in place
    // of the original; the pointer comparison rules that out.
    EXPECT_EQ(model.GetObjects()[0], pA);

    // A model added meanwhile and a second trip: every model once, nothing
    // left over from the first trip.
    AddBox(model, L"C", 6);
    // If A's copy from the first trip stayed beside a new one, the print scene would list three
    // names here, not two.
    pWindow->SwitchContext(QStringLiteral("PRX"));
    EXPECT_EQ(Names(print), (std::vector<std::wstring>{L"A", L"C"}));
    pWindow->SwitchContext(QStringLiteral("Fennic"));
    EXPECT_EQ(Names(model), (std::vector<std::wstring>{L"A", L"C"}));
    EXPECT_EQ(model.GetObjects()[0], pA);
}

// Copies are matched with their sources by object, not by name: objects named
// alike and renames on either side neither double nor lose a model, however
// often the user goes to print preparation and back.
TEST_F(ContextTest, RoundTripsKeepEveryModelOnceWhateverTheNames)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    fc::Scene& model = *pWindow->GetMainToolsContext()->GetScene();
    fc::Scene& print = *pWindow->GetPrintToolsContext()->GetScene();
    using Step = void (*)(fc::Scene& model, fc::Scene& print, int nTrip);
    const struct
    {
        const char* pName;
        bool bModelNamesAlike;
        // Lambdas without captures convert to this plain function pointer, so a step gets both
        // scenes and the trip number as arguments.
        Step inPrint; // while print preparation is active
    } vCases[] = {
        {"models named alike", true, [](fc::Scene&, fc::Scene&, int) {}},
        {"renamed in print preparation", false,
         [](fc::Scene&, fc::Scene& print, int nTrip) {
             // The trip number makes the name new each time, "print 0" up to "print 9", so no trip
             // can succeed by meeting a name left from the one before.
             print.SetObjectName(print.GetObjects()[0], L"print " + std::to_wstring(nTrip), true);
         }},
        {"renamed in modelling meanwhile", false,
         [](fc::Scene& model, fc::Scene&, int nTrip) {
             model.SetObjectName(model.GetObjects()[1], L"model " + std::to_wstring(nTrip), true);
         }},
        {"copies given one name", false,
         [](fc::Scene&, fc::Scene& print, int) {
             print.SetObjectName(print.GetObjects()[1], print.GetObjects()[0]->GetName(), false);
         }},
        {"a print copy named like another model", false,
         [](fc::Scene& model, fc::Scene& print, int) {
             // The copy of A now bears B's name. Matching by name would find two copies for B and
             // none for A, and so lose one model and double the other.
             print.SetObjectName(print.GetObjects()[0], model.GetObjects()[1]->GetName(), false);
         }},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        // All cases share one window. Only the modelling scene is cleared here; the switch below
        // must still leave exactly two objects in the print scene, whatever the previous case left
        // there.
        model.Clear();
        // Braced initialisers are evaluated from left to right, so A is added first and this
        // vector has the same order as the scene.
        std::vector<std::shared_ptr<fc::SceneObject>> vModels{AddBox(model, L"A", 0), AddBox(model, L"B", 3)};
        if (c.bModelNamesAlike) {
            ASSERT_TRUE(model.SetObjectName(vModels[1], L"A", false));
        }
        // Repeated trips let a small error add up; checking inside the loop names the first trip
        // on which the scene differs.
        for (int nTrip = 0; nTrip < 10; ++nTrip) {
            SCOPED_TRACE(nTrip);
            pWindow->SwitchContext(QStringLiteral("PRX"));
            ASSERT_EQ(print.GetObjects().size(), 2u);
            c.inPrint(model, print, nTrip);
            pWindow->SwitchContext(QStringLiteral("Fennic"));
            // The very objects the user made, each once, in their order.
            ASSERT_EQ(model.GetObjects(), vModels);
        }
    }
}

TEST_F(ContextTest, ASelectionInEitherContextRedrawsTheViewFromScratch)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    fc::GraphicsViewScene3D* pView = pWindow->GetGraphicsViewScene();
    pWindow->show();
    // Repainting a widget that is not shown draws nothing, so the pending reset would not be used
    // up below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    // One box serves both passes: the switch into "PRX" puts its copy into the print scene.
    AddBox(*pWindow->GetMainToolsContext()->GetScene(), L"A", 0);
    for (const char* pContext : {"Fennic", "PRX"}) {
        SCOPED_TRACE(pContext);
        pWindow->SwitchContext(QString::fromLatin1(pContext));
        fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
        ASSERT_FALSE(scene.GetObjects().empty());
        // repaint draws at once, where update would only queue the drawing. The flag is therefore
        // down before the selection, and seeing it up afterwards is the selection's doing.
        pWindow->GetGraphicsView()->viewport()->repaint();
        ASSERT_FALSE(pView->IsCacheResetPending());
        scene.SelectObject(scene.GetObjects().front(), false, true);
        EXPECT_TRUE(pView->IsCacheResetPending());
    }
}

TEST_F(ContextTest, OnlyTheActiveContextReachesTheWindow)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    const std::shared_ptr<fc::SceneUIContextCollection> pContexts = pWindow->GetSceneUIContextCollection();

    // Writes each call down as a word, so a case can compare both which events came and how many.
    // The flag is part of the word: a selection in the modelling context is expected to ask for
    // the action bar, one in the print context is not.
    struct Recorder : fc::ISceneUIContextListener
    {
        void OnActiveToolChanged() override { vEvents.push_back("tool"); }
        void RefreshToolPanel() override { vEvents.push_back("panel"); }
        void OnSelectionChanged(bool bUpdateActionBar) override
        {
            vEvents.push_back(bUpdateActionBar ? "selection+bar" : "selection");
        }
        std::vector<std::string> vEvents;
    } recorder;
    // The collection is given a pointer to a local object, so it must be detached again before the
    // test returns.
    pContexts->SetListener(&recorder);
    fc::Scene& model = *pWindow->GetMainToolsContext()->GetScene();
    fc::Scene& print = *pWindow->GetPrintToolsContext()->GetScene();
    auto pModelBox = AddBox(model, L"A", 0);

    const struct
    {
        const char* pContext;
        bool bSelectInModel;
        std::vector<std::string> vExpected;
    } vCases[] = {
        {"Fennic", true, {"selection+bar"}},
        {"Fennic", false, {}},
        {"PRX", true, {}},
        {"PRX", false, {"selection"}},
        // An unknown name leaves no context attached.
        {"Other", true, {}},
        {"Other", false, {}},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(std::string(c.pContext) + (c.bSelectInModel ? " / model scene" : " / print scene"));
        EXPECT_EQ(pContexts->SetActiveContext(c.pContext), pContexts->GetContext(c.pContext));
        // The collection is switched directly here, not through the window's SwitchContext, so the
        // test does not count on copies being present. The call to front below needs at least one
        // object.
        if (print.GetObjects().empty()) {
            AddBox(print, L"P", 0);
        }
        fc::Scene& scene = c.bSelectInModel ? model : print;
        // Starting with nothing selected makes the next selection a real change. The record is
        // emptied after this, so events from switching, adding and clearing do not count.
        scene.ClearSelection();
        recorder.vEvents.clear();
        scene.SelectObject(scene.GetObjects().front(), false, true);
        EXPECT_EQ(recorder.vEvents, c.vExpected);
    }
    pContexts->SetListener(nullptr);
    model.ClearSelection();
    recorder.vEvents.clear();
    model.SelectObject(pModelBox, false, true);
    EXPECT_TRUE(recorder.vEvents.empty());
    // The context is restored while no listener is set, so the window is not told of this switch;
    // it becomes the listener again afterwards.
    pContexts->SetActiveContext("Fennic");
    pContexts->SetListener(pWindow);
}

TEST_F(ContextTest, TheToolTextShowsTheActiveToolAndClearsWhenItEnds)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sXML = dir.filePath(QStringLiteral("offset.xml"));
    const QString sHTML = dir.filePath(QStringLiteral("offset.html"));
    ASSERT_TRUE(WriteFile(sXML, "<Tool><Title>Offset</Title><ShortDescription>Moves the surface</ShortDescription></Tool>"));
    ASSERT_TRUE(WriteFile(sHTML, "<p>Drag.</p>"));
    // The help is stored under the same id the tool is registered with below; that id links the
    // running tool to its title and description.
    ASSERT_TRUE(pWindow->GetSceneUIContext()->GetHelpDatabase()->AddToolHelp(fc::test::kOffsetTool, sXML, sHTML));

    fc::Scene& model = *pWindow->GetMainToolsContext()->GetScene();
    AddBox(model, L"A", 0);
    const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
    fc::test::ToolSpec spec;
    spec.nType = fc::test::kOffsetTool;
    pTools->GetToolRegistry()->ReserveID(fc::test::kOffsetTool);
    pTools->GetToolRegistry()->RegisterBuilder(fc::test::kOffsetTool, std::make_shared<fc::test::FakeBuilder>(spec, nullptr));

    fc::QToolStatusText* pText = pWindow->GetToolStatusText();
    ASSERT_NE(pTools->ActivateTool(fc::test::kOffsetTool, model.GetObjects(), nullptr, nullptr, false), nullptr);
    EXPECT_EQ(pText->GetTitle(), QStringLiteral("Offset"));
    EXPECT_EQ(pText->GetShortDescription(), QStringLiteral("Moves the surface"));
    EXPECT_EQ(pText->GetTool(), pTools->GetActiveTool());
    // Cancelling must both end the tool and empty the text, including its reference to the tool
    // that has ended.
    pWindow->OnCancel();
    EXPECT_EQ(pTools->GetActiveTool(), nullptr);
    EXPECT_TRUE(pText->GetTitle().isEmpty());
    EXPECT_EQ(pText->GetTool(), nullptr);
}

// The keys the 3D view hands on when no tool took them.
TEST_F(ContextTest, UnclaimedKeysAcceptToolsAndUndoWhileTyping)
{
    REQUIRE_DISPLAY();
    // Only its address matters: a focused entry that is not null means the user is typing.
    struct Entry : fc::IFocusedTextEntryWidget
    {
        bool TakeKeyboardFocus() override { return true; }
    } entry;
    const struct
    {
        const char* pName;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool bTyping;
        // With this and bEditingPlane both false the loop starts no tool, and bToolEnded is not
        // compared.
        bool bUsesAcceptCancel;
        // Return during plane editing ends just that: the event stays unaccepted, the tool keeps
        // running and the editing flag goes down.
        bool bEditingPlane;
        bool bAccepted;     // the event
        bool bToolEnded;    // the tool was accepted
        // Ctrl+Z while typing takes back the box just added, so one object becomes none. Ctrl+Y
        // while typing is accepted too, but the count stays.
        bool bUndone;       // the added object went
        bool bPlaneEditing; // still editing the symmetry plane after
    } vCases[] = {
        {"A accepts", Qt::Key_A, Qt::NoModifier, false, true, false, true, true, false, false},
        {"A with Ctrl", Qt::Key_A, Qt::ControlModifier, false, true, false, false, false, false, false},
        {"A while typing", Qt::Key_A, Qt::NoModifier, true, true, false, false, false, false, false},
        {"A, tool without accept", Qt::Key_A, Qt::NoModifier, false, false, false, false, false, false, false},
        {"Return accepts", Qt::Key_Return, Qt::NoModifier, false, true, false, true, true, false, false},
        {"Enter accepts", Qt::Key_Enter, Qt::KeypadModifier, false, true, false, true, true, false, false},
        {"Return ends plane editing", Qt::Key_Return, Qt::NoModifier, false, true, true, false, false, false, false},
        {"Ctrl+Z while typing", Qt::Key_Z, Qt::ControlModifier, true, false, false, true, false, true, false},
        {"Ctrl+Z not typing", Qt::Key_Z, Qt::ControlModifier, false, false, false, false, false, false, false},
        {"Ctrl+Y while typing", Qt::Key_Y, Qt::ControlModifier, true, false, false, true, false, false, false},
        {"B", Qt::Key_B, Qt::NoModifier, false, true, false, false, false, false, false},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        MainWindow* pWindow = MainWindow::GetInstance();
        fc::Scene& model = *pWindow->GetMainToolsContext()->GetScene();
        const std::shared_ptr<fc::ToolManager> pTools = pWindow->GetMainToolsContext()->GetToolManager();
        AddBox(model, L"A", 0);
        if (c.bUsesAcceptCancel || c.bEditingPlane) {
            fc::test::ToolSpec spec;
            auto pBuilder = std::make_shared<fc::test::FakeBuilder>(spec, nullptr);
            pBuilder->m_bUsesAcceptCancel = c.bUsesAcceptCancel;
            pTools->GetToolRegistry()->ReserveID(fc::test::kOffsetTool);
            pTools->GetToolRegistry()->RegisterBuilder(fc::test::kOffsetTool, pBuilder);
            ASSERT_NE(pTools->ActivateTool(fc::test::kOffsetTool, model.GetObjects(), nullptr, nullptr, false), nullptr);
        }
        // Set for every row, after the tool has started, so the state at the key event is the one
        // in the table.
        pTools->GetBrushSettingsManager()->SetEditingSymmetryPlane(c.bEditingPlane);
        fc::IFocusedTextEntryWidget::SetFocused(c.bTyping ? &entry : nullptr);
        const size_t nObjects = model.GetObjects().size();

        QKeyEvent event(QEvent::KeyRelease, c.key, c.modifiers);
        // Qt creates events as accepted. Without this reset, a key that nobody handled would still
        // read as accepted.
        event.setAccepted(false);
        fc::UIManager::GetInstance()->HandleKeyPress(&event);
        // The focused entry is static state, not part of the window, so it would outlast the
        // window deleted below.
        fc::IFocusedTextEntryWidget::SetFocused(nullptr);

        EXPECT_EQ(event.isAccepted(), c.bAccepted);
        // Without a tool the active tool is null anyway, which would read as ended although those
        // rows expect false.
        if (c.bUsesAcceptCancel || c.bEditingPlane) {
            EXPECT_EQ(pTools->GetActiveTool() == nullptr, c.bToolEnded);
        }
        EXPECT_EQ(model.GetObjects().size() < nObjects, c.bUndone);
        EXPECT_EQ(pTools->GetBrushSettingsManager()->IsEditingSymmetryPlane(), c.bPlaneEditing);
        // Each row needs a fresh window: the next GetInstance then starts with no box, tool or
        // undo step from this row, and the same tool id can be reserved again.
        delete pWindow;
    }
}

}  // namespace
