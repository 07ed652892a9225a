// What the scene renderer puts on screen, read back from a real Mesa context:
// the red cube of an object without a registered renderer, and the origin disc
// on the view border while the scene origin is off screen.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QGLFramebufferObject>

#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SceneRenderTargetTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/Scene.h"
#include "libgui/renderers/SceneRenderer.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// The render target, the read-back buffer and the pixel loops all take their size from these two,
// so a change here reaches them together.
constexpr int Width = 160;
constexpr int Height = 120;

// Carries a class name that no test registers a renderer for, which sends the scene renderer to
// its fallback. The object's own position only shows in its bounds.
class PlacedSO : public SceneObject
{
public:
    explicit PlacedSO(const Vector3f& vCenter) : m_vCenter(vCenter) {}
    std::string GetTypeName() const override { return "NeverRegisteredSO"; }
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<PlacedSO>(m_vCenter); }
    // A box of side two about the centre: (40, 3, -2) gives x 39 to 41, y 2 to 4 and z -3 to -1.
    Wm4::AxisAlignedBox3f GetBounds(bool) override
    {
        return Wm4::AxisAlignedBox3f(m_vCenter.X() - 1, m_vCenter.X() + 1, m_vCenter.Y() - 1, m_vCenter.Y() + 1,
                                     m_vCenter.Z() - 1, m_vCenter.Z() + 1);
    }
    bool FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) override { return false; }

private:
    Vector3f m_vCenter;
};

struct Pixels
{
    std::vector<unsigned char> vBytes = std::vector<unsigned char>(Width * Height * 4);
    // Window coordinates, row 0 at the bottom.
    std::array<int, 3> At(int x, int y) const
    {
        // Four bytes per pixel, rows from the bottom: At(2, 1) starts at byte (160 + 2) * 4 = 648.
        // Neither coordinate is range-checked, so callers stay within the target; alpha is
        // dropped.
        const unsigned char* p = &vBytes[(y * Width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// Compares channel by channel, limit included: with the default tolerance {252, 3, 0} still counts
// as {255, 0, 0}, while {251, 0, 0} does not.
bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int nTolerance = 3)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > nTolerance) {
            return false;
        }
    }
    return true;
}

class SceneRendererPixelTest : public test::SceneRenderTargetTest
{
protected:
    void SetUp() override
    {
        // The GL calls below need the target, so the set-up leaves before the first of them when
        // there is none.
        if (!SetUpTarget(Width, Height, false)) {
            return;
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        // Black is what the tests later take as "nothing drawn here".
        glClearColor(0, 0, 0, 1);
        Config::GetInstance()->SetDrawGrid(true);
        // The checks read flat colours: the renderer draws without its
        // programs, as it does where GL has none (the test root may hold them).
        m_Renderer.SetShadersEnabled(false);
    }

    static Pixels Read()
    {
        Pixels pixels;
        // Waits for the drawing issued so far to finish, so no glFinish is needed before it.
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.vBytes.data());
        return pixels;
    }
};

TEST_F(SceneRendererPixelTest, AnUnregisteredObjectShowsARedCubeAboutTheOriginWhereverItSits)
{
    struct Case
    {
        const char* pName;
        Vector3f vEye;
        Vector3f vObject;
    };
    // An eye with x = 0 marks the straight-on views; the pixel checks below choose their
    // strictness by that, so a new case has to keep to it.
    const Case cases[] = {
        {"front, object at the origin", {0, 0, 8}, {0, 0, 0}},
        {"front, object far aside", {0, 0, 8}, {40, 3, -2}},
        {"oblique", {5, 4, 6}, {-7, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_pContext->GetScene()->RemoveAll();
        m_pContext->GetScene()->AddSceneObject(std::make_shared<PlacedSO>(c.vObject), false);
        LookFrom(c.vEye, Vector3f(0, 0, 0));
        glClear(GL_COLOR_BUFFER_BIT);
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        const Pixels pixels = Read();

        // The screen box of the cube's corners.
        float fMinX = FLT_MAX, fMaxX = -FLT_MAX, fMinY = FLT_MAX, fMaxY = -FLT_MAX;
        // The three bits of i pick the signs of x, y and z: i = 5 gives (1, -1, 1). The corners
        // lie about the origin, not about the object, which is what the test's claim rests on.
        for (int i = 0; i < 8; ++i) {
            const Vector3f vCorner(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
            Vector2f vScreen;
            m_pCamera->WorldToScreen(vCorner, vScreen);
            fMinX = std::min(fMinX, vScreen.X());
            fMaxX = std::max(fMaxX, vScreen.X());
            fMinY = std::min(fMinY, vScreen.Y());
            fMaxY = std::max(fMaxY, vScreen.Y());
        }
        // With a box this small or collapsed, the pixel checks below would pass without showing
        // much.
        ASSERT_GT(fMaxX - fMinX, 10.0f);
        size_t nRed = 0, nWrong = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                // Leaves a band of 1.5 pixels on either side of the box edge where both colours
                // are accepted. With the left edge at 60, column 57 (centre 57.5) must be black,
                // and column 62 is the first that must be red.
                const bool bOutside = cx < fMinX - 1.5f || cx > fMaxX + 1.5f || cy < fMinY - 1.5f || cy > fMaxY + 1.5f;
                const bool bRed = Near(pixels.At(x, y), {255, 0, 0});
                nRed += bRed ? 1 : 0;
                // Stray colour outside the box counts in every view. A hole inside counts only
                // straight on, since in the oblique view the corners of the box are rightly black.
                if ((bOutside && !Near(pixels.At(x, y), {0, 0, 0})) || (!bOutside && !bRed && c.vEye.X() == 0.0f &&
                                                                         cx > fMinX + 1.5f && cx < fMaxX - 1.5f &&
                                                                         cy > fMinY + 1.5f && cy < fMaxY - 1.5f)) {
                    ++nWrong;
                }
            }
        }
        EXPECT_EQ(nWrong, 0u);
        // Seen straight on, the cube fills its box; at an angle its outline is a
        // hexagon inside the box.
        const float fBoxArea = (fMaxX - fMinX) * (fMaxY - fMinY);
        // For a box of 30 x 30 = 900 pixels this asks for more than 810 red ones straight on and
        // more than 540 at an angle.
        EXPECT_GT(float(nRed), (c.vEye.X() == 0.0f ? 0.9f : 0.6f) * fBoxArea);
    }
}

TEST_F(SceneRendererPixelTest, TheOriginDiscSitsOnTheBorderNearestAnOffScreenOrigin)
{
    struct Case
    {
        const char* pName;
        Vector3f vEye, vTarget;
        bool bLeft;  // else right
    };
    // Eye and target share their x, so the camera looks along -z and the origin lies 100 units to
    // one side.
    const Case cases[] = {
        {"origin far left, low", {100, 4, 10}, {100, 2.5f, 0}, true},
        {"origin far right, low", {-100, 4, 10}, {-100, 2.5f, 0}, false},
    };
    // A red of 0.9 is 229.5 as a byte; the tolerance in Near takes rounding either way.
    const std::array<int, 3> discColor = {230, 77, 77};
    m_pContext->GetScene()->AddSceneObject(std::make_shared<PlacedSO>(Vector3f(0, 0, 0)), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        LookFrom(c.vEye, c.vTarget);
        // This pass has to come first, as it works out whether the origin is off screen. The clear
        // after it wipes what it drew, so the pixels read back belong to the on-top pass alone.
        m_pSceneRenderer->RenderToolsOverlay(&m_Renderer);
        ASSERT_TRUE(m_pSceneRenderer->IsOriginOffScreen());
        glClear(GL_COLOR_BUFFER_BIT);
        m_pSceneRenderer->RenderToolsOnTop(&m_Renderer);
        const Pixels pixels = Read();

        Vector2f vOrigin;
        m_pCamera->WorldToScreen(Vector3f(0, 0, 0), vOrigin);
        // Half a disc of radius 8 covers about 100 pixels; the limit of 80 leaves room for rim
        // pixels of another shade.
        size_t nDisc = 0, nStray = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (!Near(pixels.At(x, y), discColor)) {
                    continue;
                }
                ++nDisc;
                const int nFromBorder = c.bLeft ? x : Width - 1 - x;
                // Radius 8 plus a pixel of slack, measured from the border and from the height at
                // which the origin projects.
                if (nFromBorder > 9 || std::abs(y + 0.5f - vOrigin.Y()) > 9.0f) {
                    ++nStray;
                }
            }
        }
        // Half a disc of radius 8 shows.
        EXPECT_GT(nDisc, 80u);
        EXPECT_EQ(nStray, 0u);
    }

    // Back in view: no disc.
    LookFrom(Vector3f(0, 4, 10), Vector3f(0, 0, 0));
    // The camera has moved, so the off-screen state must be worked out again before the on-top
    // pass uses it.
    m_pSceneRenderer->RenderToolsOverlay(&m_Renderer);
    EXPECT_FALSE(m_pSceneRenderer->IsOriginOffScreen());
    glClear(GL_COLOR_BUFFER_BIT);
    m_pSceneRenderer->RenderToolsOnTop(&m_Renderer);
    const Pixels pixels = Read();
    size_t nDisc = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            nDisc += Near(pixels.At(x, y), discColor) ? 1 : 0;
        }
    }
    EXPECT_EQ(nDisc, 0u);
}

}  // namespace
}  // namespace fc
