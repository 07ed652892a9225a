// A mesh object's stored support graph through a scene file in the real
// window: saved with File > Save As, read back with File > Open, the graph's
// record byte for byte, still bound to its object.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <vector>

#include "AnalysisTools/SupportPostGraphElement.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "SupportGraphTestUtil.h"
#include "WindowTestSupport.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/MeshTransform.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/AutoSaveManager.h"

namespace {

using namespace fc;

// The element is stored under this key and looked up by it after the file is read back, so both
// uses must share one value.
const char* const kGraphKey = "SUPPORT_GRAPH_SEMANTICDB_TAG";

class MainWindowSupportGraphTest : public fc::test::WindowTest
{
protected:
    // The base tear-down goes first, so that auto-saves queued up to its end are dropped as well
    // and none is left over for a later test.
    void TearDown() override
    {
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }

    // Chooses the item of the File menu as a user does.
    void ChooseFileMenuItem(const QString& sText)
    {
        QMenu* pFile = nullptr;
        for (QAction* pMenu : m_pWindow->menuBar()->actions()) {
            if (pMenu->text() == QLatin1String("File")) {
                pFile = pMenu->menu();
            }
        }
        // An ASSERT in a helper leaves only the helper, and the calling test runs on. Callers
        // therefore check the effect of the command themselves, such as the saved file or the
        // dialog's title.
        ASSERT_NE(pFile, nullptr);
        QAction* pItem = nullptr;
        for (QAction* pAction : pFile->actions()) {
            if (pAction->text() == sText) {
                pItem = pAction;
            }
        }
        ASSERT_NE(pItem, nullptr) << sText.toStdString();
        ASSERT_TRUE(pItem->isEnabled()) << sText.toStdString();
        pItem->trigger();
    }

    // Asks the window each time instead of keeping a pointer, so checks made after Open look at
    // the scene that is current then.
    std::shared_ptr<Scene> CurrentScene() { return m_pWindow->GetMainToolsContext()->GetScene(); }
};

TEST_F(MainWindowSupportGraphTest, AStoredGraphSurvivesSavingAndOpeningTheScene)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    const QString sFolder = fc::test::NewTestFolder();
    const QString sCube = sFolder + QStringLiteral("/cube.stl");
    const float vMin[3] = {0, 0, 0}, vMax[3] = {10, 10, 10};
    fc::test::WriteBoxSTL(sCube, vMin, vMax);

    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    ASSERT_EQ(pWindow->OpenFileAtStartup(sCube, false), 1);
    ASSERT_EQ(CurrentScene()->GetObjects().size(), 1u);
    const auto pObject = std::dynamic_pointer_cast<MeshSO>(CurrentScene()->GetObjects().front());
    ASSERT_TRUE(pObject);

    // What the overhang tool leaves behind when it shuts down.
    auto pGraph = std::make_shared<xgm::SupportPostGraph>();
    supporttest::BuildSampleGraph(*pGraph);
    // The bytes are taken before saving and kept as a separate copy, the reference for the graph
    // read back at the end.
    const std::vector<unsigned char> vRecord = supporttest::StoredBytes(*pGraph);
    auto pElement = std::make_shared<SupportPostGraphElement>(pGraph);
    pElement->SetTargetObject(pObject);
    ASSERT_TRUE(CurrentScene()->GetSemanticDB()->AddElement(pObject, pElement, kGraphKey));

    const QString sScene = sFolder + QStringLiteral("/supports.fnx");
    // The path must be queued before the menu item is chosen, because trigger() runs the command,
    // dialog included, before it returns.
    dialogs.qPaths = {sScene};
    ChooseFileMenuItem(QStringLiteral("Save As"));
    ASSERT_TRUE(QFileInfo(sScene).isFile());
    pElement.reset();

    // Whatever the window asks before it opens (discarding the scene) is answered "Yes".
    boxes.qAnswers = {0, 0};
    dialogs.qPaths = {sScene};
    ChooseFileMenuItem(QStringLiteral("Open"));
    EXPECT_EQ(dialogs.vTitles.back(), QStringLiteral("Open Scene"));

    ASSERT_EQ(CurrentScene()->GetObjects().size(), 1u);
    const auto pRead = std::dynamic_pointer_cast<MeshSO>(CurrentScene()->GetObjects().front());
    ASSERT_TRUE(pRead);
    // The test still holds the old object, so its address cannot have been reused, and a different
    // pointer proves that the object was newly read.
    EXPECT_NE(pRead, pObject);
    const auto pReadElement =
        std::dynamic_pointer_cast<SupportPostGraphElement>(CurrentScene()->GetSemanticDB()->FindElement(pRead, kGraphKey));
    ASSERT_TRUE(pReadElement);
    ASSERT_TRUE(pReadElement->GetGraph());
    EXPECT_EQ(supporttest::StoredBytes(*pReadElement->GetGraph()), vRecord);
    // The binding must lead to the object that was read, not to the one from before saving.
    EXPECT_EQ(pReadElement->GetTargetObject(), pRead);

    // The graph read back moves with its object.
    const Wm4::Vector3f vTip = pReadElement->GetGraph()->Nodes.front().vPosition;
    xgm::XForm3d xform;
    xform.SetTranslation(Wm4::Vector3d(0, 3, 0));
    auto pShift = std::make_shared<xgm::MeshTransform>();
    pShift->Set(xform);
    pRead->ApplyTransform(pShift);
    EXPECT_EQ(pReadElement->GetGraph()->Nodes.front().vPosition, vTip + Wm4::Vector3f(0, 3, 0));
}

}  // namespace
