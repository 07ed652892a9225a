// The camera against a real Mesa context: the matrices ApplyGL loads, read
// back with glGetFloatv, and the pixels that points on its pixel rays light.
// Needs an X display (CI runs ctest under xvfb-run); skipped without one.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "SceneGraph/Camera.h"
#include "platform/GLApi.h"

namespace {

using V3f = Wm4::Vector3f;
using Matrix4 = std::array<double, 16>;  // row-major

// The pbuffer and the viewports use this same size, so pixel (63, 47) in the ray test is the top
// right corner of both.
const int kWidth = 64;
const int kHeight = 48;

// The display connection is shared by the suite, while each test gets its own pbuffer and context,
// so no GL state carries over from one test to the next.
class CameraGLTest : public ::testing::Test
{
protected:
    // One connection for the whole program. Xvfb resets when its last client
    // leaves (other test programs come and go), and a connection attempt
    // during the reset fails: try again for up to a second.
    static void SetUpTestSuite()
    {
        // Without a display name s_pDisplay stays null, and SetUp then turns each test into a skip
        // instead of a failure.
        const char* pDisplay = std::getenv("DISPLAY");
        if (pDisplay == nullptr || *pDisplay == '\0') {
            return;
        }
        for (int nAttempt = 0; nAttempt < 50 && s_pDisplay == nullptr; ++nAttempt) {
            s_pDisplay = XOpenDisplay(nullptr);
            if (s_pDisplay == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    static void TearDownTestSuite()
    {
        if (s_pDisplay != nullptr) {
            XCloseDisplay(s_pDisplay);
            s_pDisplay = nullptr;
        }
    }

    void SetUp() override
    {
        // The skip leaves SetUp at once, but GoogleTest still runs TearDown, which is why that one
        // tests the display pointer again.
        if (s_pDisplay == nullptr) {
            GTEST_SKIP() << "no X display, or it cannot be opened";
        }
        // Name and value pairs ended by None. The sizes are minimums: at least 8 bits per colour
        // channel and 16 of depth, in a configuration that can back a pbuffer.
        const int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE,    8,               GLX_BLUE_SIZE,   8,            GLX_DEPTH_SIZE, 16,
                               None};
        int nConfigs = 0;
        GLXFBConfig* pConfigs = glXChooseFBConfig(s_pDisplay, DefaultScreen(s_pDisplay), attribs, &nConfigs);
        ASSERT_TRUE(pConfigs != nullptr && nConfigs > 0) << "no pbuffer configuration";
        const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, kWidth, GLX_PBUFFER_HEIGHT, kHeight, None};
        m_Pbuffer = glXCreatePbuffer(s_pDisplay, pConfigs[0], pbufferAttribs);
        m_Context = glXCreateNewContext(s_pDisplay, pConfigs[0], GLX_RGBA_TYPE, nullptr, True);
        // Only the array that glXChooseFBConfig returned is freed, after its last use; the pbuffer
        // and context made from its first entry stay valid.
        XFree(pConfigs);
        ASSERT_TRUE(m_Context != nullptr);
        ASSERT_TRUE(glXMakeContextCurrent(s_pDisplay, m_Pbuffer, m_Pbuffer, m_Context));
        // Compares addresses: if a recorder were still installed in place of the real GL table,
        // ApplyGL would not reach this context and the matrices read back would mean nothing.
        ASSERT_EQ(&xgm::GL(), &xgm::RealGLApi());
    }

    void TearDown() override
    {
        if (s_pDisplay != nullptr) {
            // The context is released from the thread first, because GLX puts off destroying one
            // that is still current. The tests below cover a SetUp that stopped before making
            // either object.
            glXMakeContextCurrent(s_pDisplay, None, None, nullptr);
            if (m_Context != nullptr) {
                glXDestroyContext(s_pDisplay, m_Context);
            }
            if (m_Pbuffer != 0) {
                glXDestroyPbuffer(s_pDisplay, m_Pbuffer);
            }
        }
    }

    static Matrix4 ReadMatrix(GLenum eName)
    {
        GLfloat m[16];
        glGetFloatv(eName, m);
        Matrix4 r;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                // For example, row 0, column 2 of a frustum matrix comes from m[8] and lands in
                // r[2].
                r[4 * row + col] = m[4 * col + row];  // GL keeps columns
            }
        }
        return r;
    }

    static void ExpectMatrix(const Matrix4& actual, const Matrix4& expected, const char* pWhat)
    {
        for (int i = 0; i < 16; ++i) {
            // The tolerance grows with the entry: 1e-5 where 0 is expected, about 3e-5 for the
            // -200/99 of a 1 to 100 frustum, since GL hands back floats.
            EXPECT_NEAR(actual[i], expected[i], 1e-5 * (1.0 + std::abs(expected[i])))
                << pWhat << " entry (" << i / 4 << ", " << i % 4 << ")";
        }
    }

    // The pixels lit after drawing, counted from the lower left.
    static std::vector<std::array<int, 2>> LitPixels()
    {
        glFinish();
        std::vector<unsigned char> rgba(4 * kWidth * kHeight);
        // Rows arrive bottom first, which gives the lower left origin. A row is 64 * 4 = 256
        // bytes, a multiple of the default pack alignment of 4, so no padding upsets the index
        // below.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::array<int, 2>> lit;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Red alone decides, which is enough for white points (255) on a black clear (0).
                if (rgba[4 * (y * kWidth + x)] > 128) {
                    lit.push_back({x, y});
                }
            }
        }
        return lit;
    }

    static Display* s_pDisplay;
    GLXPbuffer m_Pbuffer = 0;
    GLXContext m_Context = nullptr;
};

Display* CameraGLTest::s_pDisplay = nullptr;

// glFrustum's and glOrtho's matrices, written out.
Matrix4 FrustumMatrix(double l, double r, double b, double t, double n, double f)
{
    // With (-2, 2, -1, 1, 1, 100) the diagonal starts 2/4 = 0.5 and 2/2 = 1, and the depth row
    // holds -101/99 and -200/99. The -1 in the last row makes w the distance in front of the eye.
    return {2 * n / (r - l), 0, (r + l) / (r - l), 0, 0, 2 * n / (t - b), (t + b) / (t - b), 0, 0, 0,
            -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0};
}

Matrix4 OrthoMatrix(double l, double r, double b, double t, double n, double f)
{
    // For the box -24..24 by -11..11 the first two scales are 2/48 and 2/22. The last row stays
    // (0, 0, 0, 1), so nothing shrinks with depth.
    return {2 / (r - l), 0, 0, -(r + l) / (r - l), 0, 2 / (t - b), 0, -(t + b) / (t - b), 0, 0, -2 / (f - n),
            -(f + n) / (f - n), 0, 0, 0, 1};
}

// The view from the eye: camera x runs to the right of the view (-X), y up (Y),
// and the camera looks down its -z (along Z).
Matrix4 ViewMatrix(const V3f& vEye, const V3f& vX, const V3f& vY, const V3f& vZ)
{
    // X points left and Z forward, while GL wants right and backward. Negating two axes of a
    // right-handed frame leaves a rotation; negating one would mirror the picture.
    const V3f rows[3] = {-vX, vY, -vZ};
    Matrix4 m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[4 * r + c] = rows[r][c];
        }
        // The translation takes the eye to the origin: for the eye (1, 2, 3) and a first row of
        // (1, 0, 0) it is -1.
        m[4 * r + 3] = -rows[r].Dot(vEye);
    }
    m[15] = 1;
    return m;
}

TEST_F(CameraGLTest, ApplyGLLoadsTheFrustumViewportAndView)
{
    xgm::Camera camera;
    camera.SetViewport(0, 0, kWidth, kHeight);
    // A 90 degree field of view at near 1 gives a top of tan 45 = 1, and the aspect 2 widens that
    // to 2, hence the frustum expected below.
    camera.SetPerspective(90, 2, 1, 100);
    const V3f vEye(1, 2, 3), vTarget(1, 2, -7);
    camera.SetFrame(vEye, V3f(-1, 0, 0), V3f(0, 1, 0), vTarget);
    camera.ApplyGL();

    ExpectMatrix(ReadMatrix(GL_PROJECTION_MATRIX), FrustumMatrix(-2, 2, -1, 1, 1, 100), "projection");
    ExpectMatrix(ReadMatrix(GL_MODELVIEW_MATRIX), ViewMatrix(vEye, V3f(-1, 0, 0), V3f(0, 1, 0), V3f(0, 0, -1)),
                 "model view");
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, kWidth, kHeight}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CameraGLTest, ApplyGLLoadsTheOrthographicBoxAfterTheSwitch)
{
    xgm::Camera camera;
    camera.SetViewport(0, 0, kWidth, kHeight);
    camera.SetPerspective(90, 2, 1, 100);
    camera.SetFrame(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 10));
    camera.SetPerspectiveEnabled(false);
    camera.ApplyGL();

    ExpectMatrix(ReadMatrix(GL_PROJECTION_MATRIX), OrthoMatrix(-24, 24, -11, 11, 1, 100), "projection");
    ExpectMatrix(ReadMatrix(GL_MODELVIEW_MATRIX), ViewMatrix(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 1)),
                 "model view");
}

// A point put on the ray of a pixel, drawn through what ApplyGL loaded, lights
// that pixel and no other; WorldToScreen names the same pixel.
TEST_F(CameraGLTest, PointsOnPixelRaysLightTheirPixels)
{
    struct Setup
    {
        const char* pName;
        bool bPerspective;
        float fShiftX, fShiftY;
    };
    const Setup setups[] = {{"perspective", true, 0, 0},
                            {"shifted perspective", true, 0.05f, -0.03f},
                            {"orthographic", false, 0, 0}};
    const int pixels[][2] = {{0, 0}, {63, 47}, {5, 40}, {31, 24}, {50, 3}};
    for (const Setup& s : setups) {
        xgm::Camera camera;
        camera.SetViewport(0, 0, kWidth, kHeight);
        camera.SetFrustumShift(s.fShiftX, s.fShiftY);
        camera.SetPerspective(50, static_cast<float>(kWidth) / kHeight, 0.5f, 50);
        camera.SetFrame(V3f(2, 1, 6), V3f(-1, 0, 0), V3f(0, 1, 0), V3f(2, 1, -4));
        camera.Orbit(0.4f, 0.3f, false);
        camera.SetPerspectiveEnabled(s.bPerspective);
        camera.ApplyGL();
        // Lighting would replace the colour set by glColor3f. Only the colour buffer is cleared
        // between points, so a depth test could reject a point against the depth of an earlier
        // one.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glPointSize(1.0f);
        for (const auto& p : pixels) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            V3f o, d;
            ASSERT_TRUE(camera.GetPixelRay(static_cast<float>(p[0]), static_cast<float>(p[1]), o, d, true));
            // The distance 7 puts the point well between the near plane at 0.5 and the far plane
            // at 50, so it is not clipped.
            const V3f vPoint = o + d * 7.0f;
            glColor3f(1, 1, 1);
            glBegin(GL_POINTS);
            glVertex3f(vPoint[0], vPoint[1], vPoint[2]);
            glEnd();
            const auto lit = LitPixels();
            // Asserted rather than expected, because lit[0] is read next and an empty list has no
            // such element.
            ASSERT_EQ(lit.size(), 1u) << s.pName << " pixel (" << p[0] << ", " << p[1] << ")";
            EXPECT_EQ(lit[0], (std::array<int, 2>{p[0], p[1]})) << s.pName;
            Wm4::Vector2f vScreen;
            camera.WorldToScreen(vPoint, vScreen);
            // The ray runs through the middle of the pixel, so a screen position near 5.5
            // truncates to column 5, with half a pixel to spare for rounding.
            EXPECT_EQ(static_cast<int>(vScreen[0]), p[0]) << s.pName;
            EXPECT_EQ(static_cast<int>(vScreen[1]), p[1]) << s.pName;
        }
    }
}

}  // namespace
