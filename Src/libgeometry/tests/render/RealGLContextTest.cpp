// Draws through the real GL layer into an offscreen Mesa context and reads the
// pixels back. Needs an X display (CI runs ctest under xvfb-run); skipped
// without one.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

#include "RenderTestUtil.h"
#include "geometry/GLDraw.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "render/VFMeshRenderer.h"

namespace {

const int kSize = 64;

class RealGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* pDisplay = std::getenv("DISPLAY");
        if (pDisplay == nullptr || *pDisplay == '\0') {
            GTEST_SKIP() << "no X display";
        }
        m_pDisplay = XOpenDisplay(nullptr);
        if (m_pDisplay == nullptr) {
            GTEST_SKIP() << "cannot open the X display";
        }
        const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE,    8,               GLX_BLUE_SIZE,   8,            GLX_DEPTH_SIZE, 16,
                               None};
        int nConfigs = 0;
        GLXFBConfig* pConfigs = glXChooseFBConfig(m_pDisplay, DefaultScreen(m_pDisplay), attribs, &nConfigs);
        ASSERT_TRUE(pConfigs != nullptr && nConfigs > 0) << "no pbuffer configuration";
        const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, None};
        m_Pbuffer = glXCreatePbuffer(m_pDisplay, pConfigs[0], pbufferAttribs);
        m_Context = glXCreateNewContext(m_pDisplay, pConfigs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(pConfigs);
        ASSERT_TRUE(m_Context != nullptr);
        ASSERT_TRUE(glXMakeContextCurrent(m_pDisplay, m_Pbuffer, m_Pbuffer, m_Context));
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override
    {
        if (m_pDisplay != nullptr) {
            glXMakeContextCurrent(m_pDisplay, None, None, nullptr);
            if (m_Context != nullptr) {
                glXDestroyContext(m_pDisplay, m_Context);
            }
            if (m_Pbuffer != 0) {
                glXDestroyPbuffer(m_pDisplay, m_Pbuffer);
            }
            XCloseDisplay(m_pDisplay);
        }
    }

    // RGB of pixel (x, y), counted from the lower left.
    std::vector<unsigned char> Pixel(int x, int y)
    {
        glFinish();
        std::vector<unsigned char> rgba(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

    Display* m_pDisplay = nullptr;
    GLXPbuffer m_Pbuffer = 0;
    GLXContext m_Context = nullptr;
};

TEST_F(RealGLContextTest, AMeshDrawnThroughTheLayerShowsInThePixels)
{
    ASSERT_EQ(&xgm::GL(), &xgm::RealGLApi());
    xgm::VFTriangleMesh mesh;
    rendertest::AddQuad(mesh, Wm4::Vector3f(-0.5f, -0.5f, 0.0f), 1.0f);  // covers the middle half
    xgm::VFMeshRenderer renderer(&mesh);
    renderer.SetUseDisplayList(true);
    glColor3f(1.0f, 0.0f, 0.0f);
    renderer.Render();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<unsigned char>{255, 0, 0}));
    EXPECT_EQ(Pixel(2, 2), (std::vector<unsigned char>{0, 0, 0}));

    // Replaying the display list draws the same.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.0f, 1.0f, 0.0f);
    renderer.Render();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<unsigned char>{0, 255, 0}));
    EXPECT_FALSE(xgm::CheckGLError(false));
}

TEST_F(RealGLContextTest, PrimitivesAndTheErrorCheckWorkOnMesa)
{
    xgm::LoadGLSecondaryColor();
    EXPECT_NE(xgm::GetGLSecondaryColorProc(), nullptr);
    glColor3f(0.0f, 0.0f, 1.0f);
    xgm::DrawBox(Wm4::Vector3f(0.5f, 0.5f, -0.5f), Wm4::Vector3f(0.9f, 0.9f, 0.5f));
    EXPECT_EQ(Pixel(static_cast<int>(0.85 * kSize), static_cast<int>(0.85 * kSize)),
              (std::vector<unsigned char>{0, 0, 255}));
    EXPECT_FALSE(xgm::CheckGLError(false));
    glEnable(0xFFFF);  // an invalid enumerant
    EXPECT_TRUE(xgm::CheckGLError(false));
    EXPECT_TRUE(xgm::HadGLError());
    EXPECT_FALSE(xgm::CheckGLError(false));
}

}  // namespace
