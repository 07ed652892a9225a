// The Shaders pop-up in the shown main window on a model without texture
// coordinates, as a CAD export or a scan comes: a shader that draws UVs (the
// UV checker, the textured ones) is not shown as chosen when nothing could
// show it; one message says why, the shader in use stays and stays the row
// shown as chosen. A shader that needs nothing of the kind applies as before.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGLWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

#include "Core/ActionHistory.h"
#include "EventualAssert.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/ShaderLibrary.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QCustomMessageBox.h"
#include "qtui/librarylists/QShaderLibraryListView.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/Renderer.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/MainThreadQueue.h"

namespace {

using V3 = Wm4::Vector3f;

int RowOf(const QListView& view, const QString& sName)
{
    for (int i = 0; i < view.model()->rowCount(); ++i) {
        if (view.model()->index(i, 0).data(Qt::UserRole).toString() == sName) {
            return i;
        }
    }
    return -1;
}

class ShaderNeedsUVsWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The shaders' folder as the installation leaves it, before any
        // window: the process's first window makes the shader library from
        // it (with the built-in shaders), and later ones keep that library.
        ASSERT_TRUE(QDir().mkpath(xgm::AbstractUI::GetDefaultShadersPath()));
    }

    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }
};

TEST_F(ShaderNeedsUVsWindowTest, AShaderThatDrawsUVsSaysSoOnAModelWithoutThemAndIsNotChosen)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->RegisterStandardToolPanels();
    pUI->EnableUI();
    // A coarse CAD box, no texture coordinates.
    auto* pMesh = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pMesh, V3(-1.0f, -0.5f, -0.2f), V3(1.0f, 0.5f, 0.2f));
    auto pBox = std::make_shared<fc::MeshSO>();
    pBox->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    ASSERT_EQ(pBox->GetSurface()->GetUVLayerCount(), 0u);
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
    pContext->GetScene()->AddSceneObject(pBox, false);
    pContext->GetActionHistory()->PushInteractionGuard();
    pWindow->GetGraphicsViewScene()->SetCameraLookAt(V3(0, 0, 4), V3(0, 0, 0), V3(0, 1, 0));
    pWindow->GetGraphicsView()->viewport()->repaint();

    // The Shaders button opens the pop-up with the library's shaders.
    QWidget* pButton = pUI->GetShadersButton();
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, pButton->rect().center());
    fc::QShaderLibraryListView* pList = pUI->GetShaderListView();
    ASSERT_NE(pList, nullptr);
    // The library's rows come from its loader through the UI thread's queue.
    FC_ASSERT_EVENTUALLY((MainThreadQueue::GetInstance()->ExecutePending(0), pList->isVisible()) &&
                             RowOf(*pList, "//UVCHECKER") >= 0,
                         20000)
        << "shown " << pList->isVisible() << ", rows " << pList->model()->rowCount() << ", button shown "
        << pButton->isVisible();
    const fc::Renderer::BuiltInShaders& programs = fc::Renderer::GetBuiltInShaders();
    const auto click = [&](const QString& sName) {
        const QModelIndex index = pList->model()->index(RowOf(*pList, sName), 0);
        pList->scrollTo(index);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, pList->visualRect(index).center());
        QApplication::processEvents();
    };
    const auto chosenRow = [&] {
        const QModelIndexList selected = pList->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? selected.front().data(Qt::UserRole).toString() : QString();
    };

    // The x-ray shader needs nothing the box lacks: it applies, silently.
    fc::test::RecordingModalBoxes boxes;
    click("//XRAY");
    EXPECT_EQ(programs.pActive, programs.pXRay);
    EXPECT_EQ(Config::GetInstance()->GetActiveShaderName(), QStringLiteral("//XRAY"));
    EXPECT_TRUE(boxes.vShown.empty());

    // Each shader that draws UVs: one message, the x-ray shader kept and shown as chosen.
    for (const char* pName : {"//UVCHECKER", "//TEXTURED", "//TEXTURED_UNLIT"}) {
        SCOPED_TRACE(pName);
        if (RowOf(*pList, pName) < 0) {
            continue;
        }
        boxes.vShown.clear();
        click(pName);
        ASSERT_EQ(boxes.vShown.size(), 1u) << "one message for the click";
        EXPECT_NE(boxes.vShown.front().find("UVs"), std::string::npos) << boxes.vShown.front();
        EXPECT_EQ(programs.pActive, programs.pXRay) << "the shader in use is kept";
        EXPECT_EQ(Config::GetInstance()->GetActiveShaderName(), QStringLiteral("//XRAY"));
        EXPECT_EQ(chosenRow(), QStringLiteral("//XRAY")) << "the list shows the shader in use as chosen";
    }
    pUI->HideShadersPanel();
}

// The message itself, as the real box shows it: it names the shader the
// user clicked, and Return or Enter, pressed as a user presses it (to the
// widget with the keyboard focus), closes it. Before, the text read "The
// shader draws..." and the box stayed open on Return.
TEST_F(ShaderNeedsUVsWindowTest, TheMessageNamesTheShaderAndReturnOrEnterClosesIt)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->RegisterStandardToolPanels();
    pUI->EnableUI();
    auto* pMesh = new xgm::VFTriangleMesh();
    usermodels::AddCoarseBox(*pMesh, V3(-1.0f, -0.5f, -0.2f), V3(1.0f, 0.5f, 0.2f));
    auto pBox = std::make_shared<fc::MeshSO>();
    pBox->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    pWindow->GetSceneUIContext()->GetScene()->AddSceneObject(pBox, false);
    pWindow->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    pWindow->GetGraphicsView()->viewport()->repaint();

    QWidget* pButton = pUI->GetShadersButton();
    ASSERT_NE(pButton, nullptr);
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, pButton->rect().center());
    fc::QShaderLibraryListView* pList = pUI->GetShaderListView();
    ASSERT_NE(pList, nullptr);
    FC_ASSERT_EVENTUALLY((MainThreadQueue::GetInstance()->ExecutePending(0), pList->isVisible()) &&
                             RowOf(*pList, "//UVCHECKER") >= 0 && RowOf(*pList, "//TEXTURED") >= 0 &&
                             RowOf(*pList, "//TEXTURED_UNLIT") >= 0,
                         20000);

    struct Row {
        const char* pShader;
        const char* pNamed;  // how the message names it
        Qt::Key key;
    };
    const Row rows[] = {
        {"//UVCHECKER", "The UV checker shader draws", Qt::Key_Return},
        {"//TEXTURED", "The textured shader draws", Qt::Key_Enter},
        {"//TEXTURED_UNLIT", "The unlit textured shader draws", Qt::Key_Return},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pShader);
        QString sText;
        QString sHeading;
        bool bKeyed = false;
        bool bFocusInBox = false;
        int nOpenAfterKey = 0;
        int nTicksBeforeFocus = 0;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* pModal = qobject_cast<QCustomMessageBox*>(QApplication::activeModalWidget());
            if (pModal == nullptr || !pModal->isVisible()) {
                return;
            }
            if (bKeyed) {
                // Still open after the key: closed here, so that the test goes on.
                if (++nOpenAfterKey > 10) {
                    pModal->done(-1);
                }
                return;
            }
            // The box is shown before the window system has handed it the
            // keyboard focus; a user presses the key once it has. Two seconds
            // at most, then the key goes where the focus is.
            QWidget* pFocus = QApplication::focusWidget();
            bFocusInBox = pFocus != nullptr && pFocus->window() == pModal;
            if (!bFocusInBox && ++nTicksBeforeFocus < 100) {
                return;
            }
            bKeyed = true;
            if (QLabel* pText = pModal->findChild<QLabel*>(QStringLiteral("text"))) {
                sText = pText->text();
            }
            if (QLabel* pHeading = pModal->findChild<QLabel*>(QStringLiteral("heading"))) {
                sHeading = pHeading->text();
            }
            QTest::keyClick(pFocus != nullptr ? pFocus : pModal, row.key);
        });
        driver.start();
        const QModelIndex index = pList->model()->index(RowOf(*pList, row.pShader), 0);
        pList->scrollTo(index);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, pList->visualRect(index).center());
        driver.stop();
        EXPECT_TRUE(bKeyed) << "the box showed";
        EXPECT_EQ(sHeading, QStringLiteral("Shader Needs UVs"));
        EXPECT_TRUE(sText.startsWith(QString::fromLatin1(row.pNamed))) << sText.toStdString();
        EXPECT_TRUE(bFocusInBox) << "the keyboard focus is in the box";
        EXPECT_EQ(nOpenAfterKey, 0) << "the key closed the box";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    pUI->HideShadersPanel();
}

}  // namespace
