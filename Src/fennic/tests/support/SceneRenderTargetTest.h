#pragma once
// A tools context whose scene renderer draws into an off-screen target of a
// real Mesa context, seen through the tool manager's camera.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGLFramebufferObject>

#include <memory>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "GLTestSupport.h"
#include "SceneGraph/Camera.h"
#include "libgui/renderers/SceneRenderer.h"
#include "sg/Renderer.h"

namespace fc {
namespace test {

class SceneRenderTargetTest : public GLContextTest
{
protected:
    // Binds a target of the given size (with a depth buffer when asked), wires
    // the scene renderer to a fresh context and sets the camera's viewport and
    // perspective. Returns false when the test is skipped or has failed.
    bool SetUpTarget(int nWidth, int nHeight, bool bDepth)
    {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return false;
        }
        m_pTarget = bDepth ? std::make_unique<QGLFramebufferObject>(nWidth, nHeight, QGLFramebufferObject::Depth)
                           : std::make_unique<QGLFramebufferObject>(nWidth, nHeight);
        EXPECT_TRUE(m_pTarget->isValid());
        EXPECT_TRUE(m_pTarget->isValid() && m_pTarget->bind());
        if (HasFailure()) {
            return false;
        }
        m_pContext->Initialize();
        m_pContext->GetToolManager()->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        m_pCamera->SetViewport(0, 0, nWidth, nHeight);
        m_pCamera->SetPerspective(50, float(nWidth) / nHeight, 0.5f, 500);
        return true;
    }

    void TearDown() override
    {
        if (m_pTarget != nullptr) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            m_pTarget->release();
            m_pTarget.reset();
        }
        GLContextTest::TearDown();
    }

    // Looks from the eye at the target with world Y as near to up as it can be.
    void LookFrom(const Wm4::Vector3f& vEye, const Wm4::Vector3f& vTarget)
    {
        Wm4::Vector3f vForward = vTarget - vEye;
        vForward.Normalize();
        Wm4::Vector3f vUp = Wm4::Vector3f(0, 1, 0) - vForward.Dot(Wm4::Vector3f(0, 1, 0)) * vForward;
        vUp.Normalize();
        m_pCamera->SetFrame(vEye, vUp.Cross(vForward), vUp, vTarget);
        m_pCamera->ApplyGL();
    }

    std::unique_ptr<QGLFramebufferObject> m_pTarget;
    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    Renderer m_Renderer{m_pCamera};
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
};

}  // namespace test
}  // namespace fc
