// A decal in the real 3D view: made on a mesh object by the scene, drawn by
// the renderer the window registers for it, where it sits (every pixel it
// changes lies inside its projected circle), and no longer drawn once its
// last user has released it.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/DecalSO.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/DecalSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using fc::test::KeepBackBuffer;
using Wm4::Vector2f;
using Wm4::Vector3f;

class DecalWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        fc::MainWindow* pWindow = Window();
        ShowAndActivate();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pScene = m_pContext->GetScene();
        m_pObject = fc::test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 8);
        m_pScene->AddSceneObject(m_pObject, false);
    }

    // The 3D drawing alone (the widgets laid over the view hidden), read back.
    std::vector<unsigned char> Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        KeepBackBuffer(pWidget);
        Window()->GetGraphicsView()->viewport()->repaint();
        pWidget->makeCurrent();
        m_nWidth = pWidget->width();
        m_nHeight = pWidget->height();
        std::vector<unsigned char> vBytes(static_cast<size_t>(m_nWidth) * m_nHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, vBytes.data());
        return vBytes;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
    int m_nWidth = 0, m_nHeight = 0;
};

TEST_F(DecalWindowTest, TheDecalIsDrawnWhereItSits)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_NE(nullptr, std::dynamic_pointer_cast<fc::DecalSORenderer>(
                           m_pContext->GetSceneRenderer()->FindSORendererPrototype("DecalSO")));
    const std::vector<unsigned char> vPlain = Frame();

    const std::shared_ptr<fc::DecalSO> pDecal = m_pScene->AddDecalSO(m_pObject, false);
    ASSERT_NE(nullptr, pDecal);
    pDecal->AddUser();
    // The face the camera looks at: the one whose normal points at the eye.
    const std::shared_ptr<xgm::Camera> pCamera = m_pContext->GetToolManager()->GetCamera();
    ASSERT_NE(nullptr, pCamera);
    Vector3f vFace(0, 0, 1);
    float fBest = -1e30f;
    for (const Vector3f& n : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0),
                              Vector3f(0, 0, 1), Vector3f(0, 0, -1)}) {
        const float d = (pCamera->GetEye() - n).Dot(n);
        if (d > fBest) {
            fBest = d;
            vFace = n;
        }
    }
    pDecal->SetFrame(xgm::Frame3f(vFace * 1.2f));  // projected onto the face's centre
    ASSERT_LT((pDecal->GetFrame().GetOrigin() - vFace).Length(), 1e-4f);
    pDecal->SetRadius(0.4f);
    const std::vector<unsigned char> vDecal = Frame();

    // The projected circle: the origin and the farthest projected end of a
    // radius in any direction, plus the point's half width and a pixel.
    const Vector3f vOrigin = pDecal->GetFrame().GetOrigin();
    Vector2f vCentre;
    pCamera->WorldToScreen(vOrigin, vCentre);
    float fScreenRadius = 0.0f;
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831853f * i / 64.0f, b = 3.14159265f * (i % 8) / 8.0f;
        const Vector3f vDir(std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b));
        Vector2f vEnd;
        pCamera->WorldToScreen(vOrigin + 0.4f * vDir, vEnd);
        fScreenRadius = std::max(fScreenRadius, (vEnd - vCentre).Length());
    }
    ASSERT_GT(fScreenRadius, 10.0f);
    const float fLimit = fScreenRadius + 7.0f;
    size_t nInside = 0, nOutside = 0;
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            const size_t k = (static_cast<size_t>(y) * m_nWidth + x) * 4;
            bool bChanged = false;
            for (int c = 0; c < 3; ++c) {
                bChanged = bChanged || std::abs(int(vDecal[k + c]) - int(vPlain[k + c])) > 3;
            }
            if (!bChanged) {
                continue;
            }
            const float d = (Vector2f(x + 0.5f, y + 0.5f) - vCentre).Length();
            (d <= fLimit ? nInside : nOutside) += 1;
        }
    }
    EXPECT_GT(nInside, 40u) << "the decal is drawn";
    EXPECT_EQ(0u, nOutside) << "nothing outside its circle";

    // Released by its last user, it leaves the scene and the view.
    pDecal->ReleaseUser();
    EXPECT_FALSE(m_pScene->IsDecal(pDecal));
    const std::vector<unsigned char> vGone = Frame();
    EXPECT_EQ(vPlain, vGone);
}

}  // namespace
