// The libraries in the real window: start-up makes them from the libraries
// folder, opening a model restores the configured shader from the shader
// library, and a light image of the library's folder, once chosen, draws the
// model through the light-image program while the background stays as it was.
// A program of its own: the library manager keeps the libraries of the first
// window of a process current, so this start must be the process's first.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QImage>
#include <QTest>
#include <QThread>

#include <memory>

#include "FileCommandTestUtil.h"
#include "FennicTestUtil.h"
#include "ViewTestFixture.h"
#include "WindowTestSupport.h"
#include "libraries/LibraryManager.h"
#include "qtui/files/FileCommandHost.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/MainThreadQueue.h"

namespace {

using namespace fc;

class MainWindowShaderLibraryTest : public test::WindowTest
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

    // The 3D drawing alone, with the widgets laid over the view hidden.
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

TEST_F(MainWindowShaderLibraryTest, TheConfiguredShaderIsRestoredAndAChosenLightImageDrawsTheModel)
{
    REQUIRE_DISPLAY();
    // The release tree: the shader programs come from the compiled-in resources.
    test::ScopedEnvironment normalMode("_HLVD_ROOT", nullptr);
    test::ScriptedBoxes boxes;
    ASSERT_EQ(LibraryManager::GetInstance()->GetCurrentShaderLibrary(), nullptr) << "not the first start";

    // A libraries folder whose shader folder holds one light image: pure red.
    const QString sShaders = xgm::AbstractUI::GetDefaultShadersPath();
    QDir(sShaders).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sShaders));
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 255));
    ASSERT_TRUE(red.save(sShaders + QStringLiteral("sunset.png")));
    const QString sFolder = test::NewTestFolder();
    const QString sCube = sFolder + QStringLiteral("/cube.stl");
    const float vMin[3] = {5, 5, 5}, vMax[3] = {15, 15, 15};
    test::WriteBoxSTL(sCube, vMin, vMax);

    Config* pConfig = Config::GetInstance();
    pConfig->SetDrawGrid(false);
    EXPECT_EQ(pConfig->GetActiveShaderName(), QStringLiteral("//PHONG"));

    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    test::KeepBackBuffer(pWindow->GetGraphicsView()->GetGLWidget());
    const test::Pixels empty = Draw();

    const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary();
    ASSERT_NE(pShaders, nullptr);
    EXPECT_EQ(pShaders->GetFolder(), sShaders);
    // The loader delivers the folder's image through the UI-thread queue.
    QElapsedTimer timer;
    timer.start();
    while (!pShaders->IsValidShader(pShaders->FindShader("sunset")) && timer.elapsed() < 20000) {
        MainThreadQueue::GetInstance()->ExecutePending(0);
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_TRUE(pShaders->IsValidShader(pShaders->FindShader("sunset")));

    // Another program is active when the model opens; the configured one comes back.
    GraphicsViewScene3D* pScene = pWindow->GetGraphicsViewScene();
    pScene->SetActiveShader(pShaders->GetShader(pShaders->FindShader("//XRAY")));
    Renderer::BuiltInShaders& programs = Renderer::GetBuiltInShaders();
    ASSERT_EQ(programs.pActive, programs.pXRay);
    pConfig->SetSelectedShaderName(QStringLiteral("//PHONG"));
    ASSERT_EQ(pWindow->OpenFileAtStartup(sCube, false), 1);
    ASSERT_NE(programs.pPhong, nullptr);
    EXPECT_TRUE(programs.pPhong->IsCompiled());
    EXPECT_EQ(programs.pActive, programs.pPhong);
    const test::Pixels phong = Draw();

    // The user picks the light image.
    pScene->SetActiveShader(pShaders->GetShader(pShaders->FindShader("sunset")));
    EXPECT_EQ(programs.pActive, programs.pImageLight);
    EXPECT_EQ(pConfig->GetActiveShaderName(), QStringLiteral("sunset"));
    const test::Pixels lit = Draw();

    int nModel = 0, nChanged = 0, nRed = 0, nBackgroundChanged = 0;
    for (int y = 0; y < phong.nHeight; ++y) {
        for (int x = 0; x < phong.nWidth; ++x) {
            if (test::Near(phong.At(x, y), empty.At(x, y))) {
                nBackgroundChanged += test::Near(lit.At(x, y), empty.At(x, y)) ? 0 : 1;
                continue;
            }
            ++nModel;
            const std::array<int, 3> c = lit.At(x, y);
            nChanged += test::Near(c, phong.At(x, y), 8) ? 0 : 1;
            nRed += c[0] > c[1] + 40 && c[0] > c[2] + 40 ? 1 : 0;
        }
    }
    ASSERT_GT(nModel, 500);
    EXPECT_EQ(nBackgroundChanged, 0);
    EXPECT_GT(nChanged, nModel * 9 / 10);
    EXPECT_GT(nRed, nModel * 9 / 10);

    // A textured import switches the view to the library's unlit textured program.
    auto* pHost = dynamic_cast<FileCommandHost*>(&pWindow->GetDocument());
    ASSERT_NE(pHost, nullptr);
    pHost->EnableTextureShader();
    EXPECT_EQ(programs.pActive, programs.pTexturedUnlit);
    EXPECT_EQ(pConfig->GetActiveShaderName(), QStringLiteral("//TEXTURED_UNLIT"));
}

}  // namespace
