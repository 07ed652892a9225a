// Draws through the real GL layer into an offscreen Mesa context and reads the
// pixels back. Needs an X display (CI runs ctest under xvfb-run); skipped
// without one.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "geometry/GLDraw.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "render/VFMeshRenderer.h"

namespace {

// Width and height of the offscreen surface and of the viewport, in pixels.
const int kSize = 64;

// Owns one X connection, pbuffer and GL context per test. GoogleTest calls TearDown even when
// SetUp skips or fails, so the handles start out null and are checked one by one before release.
class RealGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty DISPLAY is treated like an unset one, so the test is skipped before any
        // connection is tried.
        const char* pDisplay = std::getenv("DISPLAY");
        if (pDisplay == nullptr || *pDisplay == '\0') {
            GTEST_SKIP() << "no X display";
        }
        m_pDisplay = XOpenDisplay(nullptr);
        if (m_pDisplay == nullptr) {
            GTEST_SKIP() << "cannot open the X display";
        }
        // Attribute and value pairs, ended by None: a pbuffer-capable RGBA configuration with at
        // least 8 bits per colour channel and 16 bits of depth.
        const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE,    8,               GLX_BLUE_SIZE,   8,            GLX_DEPTH_SIZE, 16,
                               None};
        int nConfigs = 0;
        GLXFBConfig* pConfigs = glXChooseFBConfig(m_pDisplay, DefaultScreen(m_pDisplay), attribs, &nConfigs);
        ASSERT_TRUE(pConfigs != nullptr && nConfigs > 0) << "no pbuffer configuration";
        const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, None};
        m_Pbuffer = glXCreatePbuffer(m_pDisplay, pConfigs[0], pbufferAttribs);
        m_Context = glXCreateNewContext(m_pDisplay, pConfigs[0], GLX_RGBA_TYPE, nullptr, True);
        // The array returned by glXChooseFBConfig belongs to the caller. It is freed only once the
        // pbuffer and the context have been created from its first entry.
        XFree(pConfigs);
        ASSERT_TRUE(m_Context != nullptr);
        ASSERT_TRUE(glXMakeContextCurrent(m_pDisplay, m_Pbuffer, m_Pbuffer, m_Context));
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With this projection and an identity modelview, world x and y from -1 to 1 span the
        // surface, and a coordinate c lands at pixel (c + 1) / 2 * 64: -0.5 gives 16 and 0.5 gives
        // 48.
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Without lighting the current colour reaches the pixels unchanged, and without culling
        // the winding of a triangle does not matter.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override
    {
        if (m_pDisplay != nullptr) {
            // The context is released from the thread first, since GLX defers destroying a context
            // that is still current. The display is closed last because the other calls need it.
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
        // Reads four bytes for one pixel and drops alpha, so expected values are plain RGB
        // triples.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

    Display* m_pDisplay = nullptr;
    GLXPbuffer m_Pbuffer = 0;
    GLXContext m_Context = nullptr;
};

TEST_F(RealGLContextTest, AMeshDrawnThroughTheLayerShowsInThePixels)
{
    // If a recorder were still installed, the renderer's calls would never reach Mesa and the
    // pixel checks would fail for the wrong reason.
    ASSERT_EQ(&xgm::GL(), &xgm::RealGLApi());
    xgm::VFTriangleMesh mesh;
    rendertest::AddQuad(mesh, Wm4::Vector3f(-0.5f, -0.5f, 0.0f), 1.0f);  // covers the middle half
    xgm::VFMeshRenderer renderer(&mesh);
    renderer.SetUseDisplayList(true);
    // The renderer sets no colour for a plain mesh, so it takes this one. Pixel (32, 32) lies
    // inside the quad's range of 16 to 48, and pixel (2, 2) outside it.
    glColor3f(1.0f, 0.0f, 0.0f);
    renderer.Render();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), (std::vector<unsigned char>{255, 0, 0}));
    EXPECT_EQ(Pixel(2, 2), (std::vector<unsigned char>{0, 0, 0}));

    // Replaying the display list draws the same.
    glClear(GL_COLOR_BUFFER_BIT);
    // Changing the colour between passes shows that the list holds no colour of its own: the
    // replay comes out green, not the red that was current when it was recorded.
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
    // 0.85 * 64 is 54.4, so pixel 54 is read. The box from 0.5 to 0.9 covers about 48 to 60.8 in
    // both directions, which puts that pixel well inside.
    EXPECT_EQ(Pixel(static_cast<int>(0.85 * kSize), static_cast<int>(0.85 * kSize)),
              (std::vector<unsigned char>{0, 0, 255}));
    EXPECT_FALSE(xgm::CheckGLError(false));
    glEnable(0xFFFF);  // an invalid enumerant
    // The first check reports the error and consumes it, so the last check finds none. HadGLError
    // still answers true after the error has been consumed.
    EXPECT_TRUE(xgm::CheckGLError(false));
    EXPECT_TRUE(xgm::HadGLError());
    EXPECT_FALSE(xgm::CheckGLError(false));
}

// The recorder's matrix model against Mesa: the same calls through both, the
// same matrices read back.
TEST_F(RealGLContextTest, TheRecordersMatricesMatchMesa)
{
    struct Case
    {
        std::string sName;
        GLenum eMode;
        // Takes the interface instead of calling gl functions, so one sequence can run on both the
        // real layer and the recorder.
        std::function<void(xgm::IGLApi&)> calls;
    };
    // Both matrices are asymmetric, with the translation in entries 12 to 14, so swapping rows and
    // columns or multiplying in the wrong order changes the result.
    const double skew[16] = {1, 0.5, 0, 0, 0, 1, 0.25, 0, 0.5, 0, 2, 0, 3, -4, 5, 1};
    const float skewf[16] = {2, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, -1, 2, 0, 1};
    const std::vector<Case> cases = {
        {"translate scale rotate", GL_MODELVIEW,
         [](xgm::IGLApi& gl) {
             gl.Translatef(1, 2, 3);
             gl.Scalef(2, 3, 4);
             gl.Rotatef(30, 1, 2, 3);
         }},
        {"look at", GL_MODELVIEW, [](xgm::IGLApi& gl) { gl.LookAt(3, 4, 10, 0, 1, 0, 0, 1, 0.2); }},
        {"multiply by column-major matrices", GL_MODELVIEW,
         [&](xgm::IGLApi& gl) {
             gl.MultMatrixd(skew);
             gl.MultMatrixf(skewf);
         }},
        {"push, change, pop", GL_MODELVIEW,
         [](xgm::IGLApi& gl) {
             gl.Translatef(1, 0, 0);
             gl.PushMatrix();
             gl.Rotatef(90, 0, 0, 1);
             // Drops the rotation but keeps the translation made before the push; the scale that
             // follows must then act on the translation alone.
             gl.PopMatrix();
             gl.Scalef(1, 2, 1);
         }},
        {"frustum", GL_PROJECTION, [](xgm::IGLApi& gl) { gl.Frustum(-1, 2, -0.5, 1.5, 1, 100); }},
        {"two-dimensional overlay", GL_PROJECTION, [](xgm::IGLApi& gl) { gl.Ortho(0, 640, 480, 0, -1, 1); }},
    };
    for (const Case& c : cases) {
        xgm::GLRecorder rec;
        // The cast gives both list elements the same pointer type, which the loop needs to deduce
        // its element type.
        for (xgm::IGLApi* pGL : {&xgm::RealGLApi(), static_cast<xgm::IGLApi*>(&rec)}) {
            pGL->MatrixMode(c.eMode);
            // The recorder is new for each case but the Mesa context is not, so the previous
            // case's matrix has to be cleared.
            pGL->LoadIdentity();
            c.calls(*pGL);
        }
        const GLenum eQuery = c.eMode == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX;
        double expected[16];
        double recorded[16];
        glGetDoublev(eQuery, expected);
        rec.GetDoublev(eQuery, recorded);
        for (int i = 0; i < 16; ++i) {
            // The tolerance is absolute near zero and relative for larger entries: 1e-5 for an
            // expected 0, 6e-5 for an expected 5.
            EXPECT_NEAR(recorded[i], expected[i], 1e-5 * (1.0 + std::fabs(expected[i]))) << c.sName << ", entry " << i;
        }
        EXPECT_TRUE(rec.IsBalanced()) << c.sName;
    }
    // The last cases leave the projection matrix selected, so the mode SetUp chose is put back.
    glMatrixMode(GL_MODELVIEW);
    EXPECT_FALSE(xgm::CheckGLError(false));
}

}  // namespace
