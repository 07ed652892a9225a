// The library lists in the real window, over a test libraries folder: the
// library panel lists parts, stamps and stencils, the shaders pop-up lists
// the shaders; a shader row dragged onto the 3D view becomes the active
// shader and the model is drawn with it; a click on a stencil row sets the
// brush texture and "Discard Stencil" removes the row and its file; a click
// on a shader row applies it, and the pop-up closes by its button, a click
// outside or Escape.
// A program of its own: the library manager keeps the libraries of the
// first window of a process current, so this start must be the process's first.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsItem>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <QWindow>

#include <functional>
#include <memory>

#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "FileCommandTestUtil.h"
#include "FennicTestUtil.h"
#include "LibraryTestUtil.h"
#include "ViewTestFixture.h"
#include "WindowTestSupport.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/UIManager.h"
#include "qtui/librarylists/QBrushTextureLibraryListView.h"
#include "qtui/librarylists/QPartLibraryListView.h"
#include "qtui/librarylists/QPolygonPartLibraryListView.h"
#include "qtui/librarylists/QShaderLibraryListView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/Renderer.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"

namespace {

using namespace fc;

QStringList Identifiers(const QListView* pView)
{
    QStringList vNames;
    for (int i = 0; pView != nullptr && i < pView->model()->rowCount(); ++i) {
        vNames.append(pView->model()->index(i, 0).data(Qt::UserRole).toString());
    }
    return vNames;
}

int RowOf(const QListView* pView, const QString& sName)
{
    return Identifiers(pView).indexOf(sName);
}

// A mouse action through the window system at a point of the list's viewport.
QPoint InWindow(QWidget* pWidget, const QPoint& point)
{
    return pWidget->mapTo(pWidget->window(), point);
}

class MainWindowLibraryListsTest : public test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }

    test::Pixels Draw()
    {
        for (QGraphicsItem* pItem : m_pWindow->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        m_pWindow->GetGraphicsView()->viewport()->repaint();
        QGLWidget* pWidget = m_pWindow->GetGraphicsView()->GetGLWidget();
        pWidget->makeCurrent();
        test::Pixels pixels;
        pixels.nWidth = pWidget->width();
        pixels.nHeight = pWidget->height();
        pixels.vBytes.resize(static_cast<size_t>(pixels.nWidth) * pixels.nHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixels.nWidth, pixels.nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.vBytes.data());
        return pixels;
    }
};

TEST_F(MainWindowLibraryListsTest, PanelsAndPopUpListTheLibrariesAndTheirRowsActOnTheScene)
{
    REQUIRE_DISPLAY();
    test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    test::ScriptedBoxes boxes;
    ASSERT_EQ(LibraryManager::GetInstance()->GetCurrentShaderLibrary(), nullptr) << "not the first start";

    // The libraries folder: a part in the default part folder, a stencil and
    // a light image.
    const QString sLibraries = xgm::AbstractUI::GetLibrariesPath(true);
    QDir(sLibraries).removeRecursively();
    const QString sParts = xgm::AbstractUI::GetPartsPath();
    ASSERT_TRUE(QDir().mkpath(sParts + "default"));
    QString sPartPath;
    {
        PartLibrary writer;
        ASSERT_TRUE(writer.Initialize(0, sParts));
        const PartLibrary::PartHandle hPart = writer.AddPart(test::MakeQuadPart(), "quad");
        ASSERT_TRUE(writer.IsValidPart(hPart));
        sPartPath = (*hPart)->m_sPath;
    }
    const QString sBrushes = xgm::AbstractUI::GetDefaultBrushTexturesPath();
    const QString sShaders = xgm::AbstractUI::GetDefaultShadersPath();
    ASSERT_TRUE(QDir().mkpath(sBrushes));
    ASSERT_TRUE(QDir().mkpath(sShaders));
    ASSERT_TRUE(QDir().mkpath(xgm::AbstractUI::GetDefaultPolygonsPath()));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(qRgba(40, 160, 40, 255));
    ASSERT_TRUE(picture.save(sBrushes + "stencil.png"));
    picture.fill(qRgba(255, 0, 0, 255));
    ASSERT_TRUE(picture.save(sShaders + "sunset.png"));
    const QString sCube = test::NewTestFolder() + "/cube.stl";
    const float vMin[3] = {5, 5, 5}, vMax[3] = {15, 15, 15};
    test::WriteBoxSTL(sCube, vMin, vMax);

    Config* pConfig = Config::GetInstance();
    pConfig->SetDrawGrid(false);
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    test::KeepBackBuffer(pWindow->GetGraphicsView()->GetGLWidget());
    ASSERT_EQ(pWindow->OpenFileAtStartup(sCube, false), 1);

    // The panel, taken out of the view's scene (where the enabled interface
    // keeps it) and placed in the window itself, so that plain widget clicks
    // reach its rows.
    pWindow->BuildLibraryPanel();
    QWidget* pPanel = pWindow->GetLibraryEnclosure();
    ASSERT_NE(pPanel, nullptr);
    if (QGraphicsProxyWidget* pItem = pPanel->graphicsProxyWidget()) {
        pItem->setWidget(nullptr);
    }
    pPanel->setParent(pWindow);
    pPanel->setGeometry(0, 60, pPanel->width(), 500);
    pPanel->show();

    auto* pParts = qobject_cast<QPartLibraryListView*>(pWindow->GetLibraryListView());
    ASSERT_NE(pParts, nullptr);
    EXPECT_TRUE(test::PumpUntil([&] { return Identifiers(pWindow->GetLibraryListView()).contains(sPartPath); }))
        << Identifiers(pParts).join(", ").toStdString();

    pWindow->ShowLibraryList(2);
    auto* pStamps = qobject_cast<QPolygonPartLibraryListView*>(pWindow->GetLibraryListView());
    ASSERT_NE(pStamps, nullptr);
    EXPECT_TRUE(test::PumpUntil([&] { return pStamps->model()->rowCount() >= 1; }));

    pWindow->ShowLibraryList(1);
    auto* pStencils = qobject_cast<QBrushTextureLibraryListView*>(pWindow->GetLibraryListView());
    ASSERT_NE(pStencils, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return RowOf(pStencils, "stencil") > 0; }))
        << Identifiers(pStencils).join(", ").toStdString();
    const std::shared_ptr<BrushTextureLibrary> pTextures =
        LibraryManager::GetInstance()->GetCurrentBrushTextureLibrary();
    const std::shared_ptr<BrushTexture> pStencil = pTextures->GetTexture(pTextures->FindTexture("stencil"));
    ASSERT_NE(pStencil, nullptr);
    const QString sStencilFile = pStencil->GetPath();
    EXPECT_TRUE(QFileInfo::exists(sStencilFile));

    // A click on the stencil's row sets the brush texture.
    QApplication::processEvents();
    pStencils->doItemsLayout();
    pStencils->scrollTo(pStencils->model()->index(RowOf(pStencils, "stencil"), 0));
    QApplication::processEvents();
    const QRect stencilCell = pStencils->visualRect(pStencils->model()->index(RowOf(pStencils, "stencil"), 0));
    ASSERT_TRUE(pStencils->viewport()->rect().contains(stencilCell.center()))
        << pStencils->viewport()->height() << " " << stencilCell.center().y();
    PersistentBrushSettingsManager::GetInstance()->SetPrimaryBrushTexture(nullptr);
    QTest::mouseClick(pWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      InWindow(pStencils->viewport(), stencilCell.center()));
    QApplication::processEvents();
    EXPECT_EQ(PersistentBrushSettingsManager::GetInstance()->GetPrimaryBrushTexture(), pStencil->GetImage());

    // "Discard Stencil" from its context menu removes the row and the file.
    test::ClearPendingQuit();
    bool bMenu = false;
    QTimer menuTimer;
    QObject::connect(&menuTimer, &QTimer::timeout, [&] {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            auto* pMenu = qobject_cast<QMenu*>(pWidget);
            if (pMenu == nullptr || !pMenu->isVisible()) {
                continue;
            }
            menuTimer.stop();
            for (QAction* pAction : pMenu->actions()) {
                if (pAction->text() == "Discard Stencil") {
                    bMenu = true;
                    pAction->trigger();
                }
            }
            pMenu->close();
        }
    });
    menuTimer.start(10);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, stencilCell.center(),
                                pStencils->viewport()->mapToGlobal(stencilCell.center()));
    QApplication::sendEvent(pStencils->viewport(), &menuEvent);
    EXPECT_TRUE(bMenu) << (pStencils->GetContextMenu() != nullptr) << " "
                       << (pStencils->GetContextMenu() != nullptr && pStencils->GetContextMenu()->isVisible());
    EXPECT_EQ(RowOf(pStencils, "stencil"), -1);
    EXPECT_FALSE(QFileInfo::exists(sStencilFile));
    EXPECT_FALSE(pTextures->IsValidTexture(pTextures->FindTexture("stencil")));

    // The shaders pop-up lists the library's shaders.
    pPanel->hide();
    UIManager::GetInstance()->CreateShadersToolPanel();
    QShaderLibraryListView* pShaderList = UIManager::GetInstance()->GetShaderListView();
    ASSERT_NE(pShaderList, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pShaderList->window()));
    ASSERT_TRUE(test::PumpUntil([&] { return RowOf(pShaderList, "sunset") > 0; }))
        << Identifiers(pShaderList).join(", ").toStdString();
    EXPECT_TRUE(Identifiers(pShaderList).contains("//PHONG"));
    // The stencil menu above deactivated the window, which hides a flyout;
    // on a loaded machine that event can arrive this late: let it arrive
    // before asking for the panel again.
    QApplication::processEvents();
    UIManager::GetInstance()->CreateShadersToolPanel();
    ASSERT_TRUE(pShaderList->isVisible());
    pShaderList->doItemsLayout();
    pShaderList->scrollTo(pShaderList->model()->index(RowOf(pShaderList, "sunset"), 0));
    QApplication::processEvents();

    Renderer::BuiltInShaders& programs = Renderer::GetBuiltInShaders();
    ASSERT_EQ(programs.pActive, programs.pPhong);
    const test::Pixels before = Draw();
    for (QGraphicsItem* pItem : pWindow->GetGraphicsViewScene()->items()) {
        pItem->show();
    }

    // The row's drag, as the list makes it, entered and dropped on the 3D
    // view (the window system's drag loop is not driven from the test).
    const QModelIndex sunset = pShaderList->model()->index(RowOf(pShaderList, "sunset"), 0);
    QTest::mouseClick(pShaderList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pShaderList->visualRect(sunset).center());
    ASSERT_EQ(pShaderList->selectionModel()->selectedIndexes(), QModelIndexList({sunset}));
    // The click applies the shader at once; Phong again, so that the drop
    // below is seen to apply it too.
    EXPECT_EQ(programs.pActive, programs.pImageLight);
    EXPECT_EQ(pConfig->GetActiveShaderName(), QStringLiteral("sunset"));
    {
        const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary();
        pWindow->GetGraphicsViewScene()->SetActiveShader(pShaders->GetShader(pShaders->FindShader("//PHONG")));
        ASSERT_EQ(programs.pActive, programs.pPhong);
    }
    std::unique_ptr<QMimeData> pData(pShaderList->model()->mimeData(pShaderList->selectionModel()->selectedIndexes()));
    QWidget* pTarget = pWindow->GetGraphicsView()->viewport();
    const QPoint target(pTarget->width() * 3 / 4, pTarget->height() / 2);
    QDragEnterEvent enter(target, Qt::CopyAction | Qt::MoveAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(target), Qt::CopyAction | Qt::MoveAction, pData.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(programs.pActive, programs.pImageLight);
    EXPECT_EQ(pConfig->GetActiveShaderName(), QStringLiteral("sunset"));
    UIManager::GetInstance()->HideShadersPanel();
    const test::Pixels after = Draw();

    int nModel = 0, nChanged = 0;
    for (int y = 0; y < before.nHeight; ++y) {
        for (int x = 0; x < before.nWidth; ++x) {
            const bool bBackground = test::Near(before.At(x, y), before.At(0, 0));
            nModel += bBackground ? 0 : 1;
            nChanged += !bBackground && !test::Near(after.At(x, y), before.At(x, y), 8) ? 1 : 0;
        }
    }
    ASSERT_GT(nModel, 500);
    EXPECT_GT(nChanged, nModel / 2) << "the model is drawn with the dropped shader";

    // The pop-up closes by its button, by a click outside it and by Escape
    // (which leaves the running tool alone), and a click on a row applies
    // that row's shader.
    QWidget* pShadersButton = UIManager::GetInstance()->GetShadersButton();
    ASSERT_NE(pShadersButton, nullptr);
    QWidget* pPopup = UIManager::GetInstance()->GetShadersPanel();
    const auto clickButton = [&] {
        QTest::mouseClick(pShadersButton, Qt::LeftButton, Qt::NoModifier, pShadersButton->rect().center());
    };
    clickButton();
    ASSERT_TRUE(test::PumpUntil([&] { return pPopup->isVisible(); }));
    const QModelIndex phong = pShaderList->model()->index(RowOf(pShaderList, "//PHONG"), 0);
    pShaderList->scrollTo(phong);
    QTest::mouseClick(pShaderList->viewport(), Qt::LeftButton, Qt::NoModifier, pShaderList->visualRect(phong).center());
    EXPECT_EQ(programs.pActive, programs.pPhong);
    EXPECT_TRUE(pPopup->isVisible()) << "a row's click keeps the pop-up open";
    clickButton();
    EXPECT_TRUE(test::PumpUntil([&] { return !pPopup->isVisible(); })) << "closed by its button";

    clickButton();
    ASSERT_TRUE(test::PumpUntil([&] { return pPopup->isVisible(); }));
    QWidget* pView = pWindow->GetGraphicsView()->viewport();
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() - 5, pView->height() - 5));
    EXPECT_TRUE(test::PumpUntil([&] { return !pPopup->isVisible(); })) << "closed by a click outside";

    const std::shared_ptr<Scene> pModels = pWindow->GetSceneUIContext()->GetScene();
    ASSERT_FALSE(pModels->GetObjects().empty());
    pModels->SelectObject(pModels->GetObjects().front(), false, true);
    pWindow->OnBeginSelection();
    const std::shared_ptr<ToolManager> pTools = pWindow->GetSceneUIContext()->GetToolManager();
    ASSERT_TRUE(pTools->HasActiveTool());
    clickButton();
    ASSERT_TRUE(test::PumpUntil([&] { return pPopup->isVisible(); }));
    QTest::keyClick(pWindow, Qt::Key_Escape);
    EXPECT_TRUE(test::PumpUntil([&] { return !pPopup->isVisible(); })) << "closed by Escape";
    EXPECT_TRUE(pTools->HasActiveTool()) << "the Escape was the pop-up's";
    QTest::keyClick(pWindow, Qt::Key_Escape);
    EXPECT_FALSE(pTools->HasActiveTool()) << "the next Escape cancels the tool";
}

}  // namespace
