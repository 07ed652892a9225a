#pragma once
// A shown 3D view of its own for each test: the scene UI contexts, the view's
// scene and the view widget at a fixed size, under the program's one
// QApplication. Frames are painted synchronously and read back from the GL
// widget's back buffer (buffer swaps are off), rows from the bottom.
//
// GL contexts of the program share their objects (Qt::AA_ShareOpenGLContexts),
// so the process-wide shader programs built in the first view stay usable in
// the views of later tests. Needs a display; tests skip without one.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QApplication>
#include <QGLWidget>
#include <QTest>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BackBufferTestUtil.h"
#include "FennicTestUtil.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace fc {
namespace test {

inline QApplication* ViewApplication()
{
    static int s_nArgs = 1;
    static char s_Name[] = "fennic_view_tests";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = [] {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(s_nArgs, s_Args);
    }();
    return s_pApplication;
}

struct Pixels
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<unsigned char> vBytes;

    // Window coordinates: row 0 at the bottom.
    std::array<int, 3> At(int x, int y) const
    {
        const unsigned char* p = &vBytes[(static_cast<size_t>(y) * nWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    bool operator==(const Pixels& other) const { return vBytes == other.vBytes; }
};

inline bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int nTolerance = 3)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > nTolerance) {
            return false;
        }
    }
    return true;
}

class ViewTest : public ::testing::Test
{
protected:
    static constexpr int Width = 160;
    static constexpr int Height = 120;

    void SetUp() override
    {
        const char* pDisplay = std::getenv("DISPLAY");
        if (pDisplay == nullptr || *pDisplay == '\0') {
            GTEST_SKIP() << "no X display";
        }
        ViewApplication();
        m_pContexts = std::make_shared<SceneUIContextCollection>();
        m_pViewScene = std::make_unique<GraphicsViewScene3D>(m_pContexts);
        m_pView = std::make_unique<SinglePaneGraphicsView>(m_pViewScene.get(), nullptr);
        KeepBackBuffer(m_pView->GetGLWidget());
        m_pView->resize(Width, Height);
        m_pView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
        ASSERT_TRUE(m_pView->GetGLWidget()->isValid());
        // The first frame builds the process-wide shader programs, from the
        // source tree's shader folder (the root is a temporary folder otherwise).
        ScopedEnvironment root("_HLVD_ROOT", FENNIC_SOURCE_ROOT);
        m_pView->viewport()->repaint();
    }

    void TearDown() override
    {
        if (m_pView != nullptr) {
            // The frame cache goes with the scene, while its context still exists.
            m_pView->GetGLWidget()->makeCurrent();
            m_pView->setScene(nullptr);
            m_pViewScene.reset();
            m_pView.reset();
        }
        m_pContexts.reset();
    }

    std::shared_ptr<SceneUIContext> MainContext() const
    {
        return m_pContexts->GetContext(SceneUIContextCollection::MainContextName);
    }
    std::shared_ptr<Scene> MainScene() const { return MainContext()->GetScene(); }

    // Paints one frame now and reads it back.
    Pixels Frame()
    {
        m_pView->viewport()->repaint();
        return ReadBack();
    }

    Pixels ReadBack()
    {
        QGLWidget* pWidget = m_pView->GetGLWidget();
        pWidget->makeCurrent();
        Pixels pixels;
        pixels.nWidth = pWidget->width();
        pixels.nHeight = pWidget->height();
        pixels.vBytes.resize(static_cast<size_t>(pixels.nWidth) * pixels.nHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixels.nWidth, pixels.nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.vBytes.data());
        return pixels;
    }

    std::shared_ptr<SceneUIContextCollection> m_pContexts;
    std::unique_ptr<GraphicsViewScene3D> m_pViewScene;
    std::unique_ptr<SinglePaneGraphicsView> m_pView;
};

}  // namespace test
}  // namespace fc
