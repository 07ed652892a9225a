// The geometry set drawn in a real Mesa context: the state it leaves behind
// and the pixels a filled triangle covers.

#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <QGLFramebufferObject>

#include <memory>
#include <vector>

#include "GLTestSupport.h"
#include "tools/GeometrySet.h"

namespace fc {
namespace {

using xgm::Frame3f;
using xgm::GeometrySet;
using Wm4::Vector3f;
using Color = GeometrySet::Color;

// Side of the target in pixels and also the extent of the orthographic projection, so one world
// unit is one pixel and pixel (x, y) has its centre at (x + 0.5, y + 0.5).
constexpr int Size = 64;

// Gives each test its own offscreen target with a depth buffer and a fixed-function state in which
// nothing but the set decides the pixels. m_pTarget doubles as the sign that SetUp got past the
// base class: TearDown touches GL only when it is set.
class GeometrySetGLTest : public test::GLContextTest
{
protected:
    void SetUp() override
    {
        test::GLContextTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here; going on would issue GL calls without a usable context.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_pTarget = std::make_unique<QGLFramebufferObject>(Size, Size, QGLFramebufferObject::Depth);
        ASSERT_TRUE(m_pTarget->isValid());
        ASSERT_TRUE(m_pTarget->bind());
        // Program 0 selects the fixed-function pipeline. Texturing, lighting, blending and culling
        // could each alter a colour or drop the triangle, so they are turned off explicitly.
        glUseProgram(0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // With identity as the modelview matrix, x and y from 0 to 64 fill the viewport and z from
        // -10 to 10 is visible.
        glOrtho(0, Size, 0, Size, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        if (m_pTarget != nullptr) {
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
            // GL keeps an error until it is read, so this check also catches errors raised by the
            // test body, not just by the two pops.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            m_pTarget->release();
            // The framebuffer goes before the base TearDown runs, because deleting it needs its GL
            // context.
            m_pTarget.reset();
        }
        test::GLContextTest::TearDown();
    }

    // Returns RGBA bytes row by row from the bottom, the direction in which y grows in the
    // projection; the red byte of pixel (x, y) is at (y * Size + x) * 4.
    std::vector<unsigned char> ReadPixels()
    {
        std::vector<unsigned char> pixels(Size * Size * 4);
        // Without row padding the rows lie exactly 64 * 4 = 256 bytes apart, as the buffer size
        // and the indexing assume.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::unique_ptr<QGLFramebufferObject> m_pTarget;
};

// Snapshot of the GL state that drawing is likely to change, taken before and after Render and
// compared field by field.
struct GLState
{
    GLfloat fLineWidth = 0;
    GLint nDepthFunc = 0;
    GLboolean bLighting = 0, bBlend = 0, bCull = 0;
    // Catches an attribute push without its pop, which would go unnoticed if the other values
    // happened to match.
    GLint nAttribDepth = 0;

    static GLState Read()
    {
        GLState s;
        glGetFloatv(GL_LINE_WIDTH, &s.fLineWidth);
        glGetIntegerv(GL_DEPTH_FUNC, &s.nDepthFunc);
        s.bLighting = glIsEnabled(GL_LIGHTING);
        s.bBlend = glIsEnabled(GL_BLEND);
        s.bCull = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.nAttribDepth);
        return s;
    }
};

TEST_F(GeometrySetGLTest, RenderLeavesTheStateItFound)
{
    GeometrySet set;
    set.m_fLineWidth = 3;
    set.AppendCircle(Color(0, 1, 0, 1), Frame3f(Vector3f(32, 32, 0)), 10, 16);
    set.AppendLine(Vector3f(0, 0, 0), Vector3f(10, 10, 0), Color(0, 0, 1, 1));
    set.AppendText("12.5", Frame3f(Vector3f(5, 5, 0)), Color(0, 0, 0, 1), 2, 8, Color(1, 1, 1, 1));
    // The strip is appended with culling on, so the case that starts with GL_CULL_FACE disabled
    // notices if drawing it leaves culling enabled.
    set.BeginTriangleStrip(Color(1, 0, 1, 1), true);
    set.AppendStripPair(Vector3f(0, 0, 1), Vector3f(0, 5, 1));
    set.AppendStripPair(Vector3f(5, 0, 1), Vector3f(5, 5, 1));

    struct StateCase
    {
        float fLineWidth;
        bool bLighting, bBlend, bCull;
    };
    // The two cases have opposite flags and different widths. A Render that set fixed values at
    // the end instead of restoring the old ones would fail at least one of them.
    for (const StateCase& c : {StateCase{1, false, false, false}, StateCase{2.5f, true, true, true}}) {
        SCOPED_TRACE(c.fLineWidth);
        glLineWidth(c.fLineWidth);
        glDepthFunc(GL_LESS);
        c.bLighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        c.bBlend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        c.bCull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        const GLState before = GLState::Read();
        set.Render(true, true);
        const GLState after = GLState::Read();
        EXPECT_EQ(after.fLineWidth, before.fLineWidth);
        EXPECT_EQ(after.nDepthFunc, GL_LESS);
        EXPECT_EQ(after.bLighting, before.bLighting);
        EXPECT_EQ(after.bBlend, before.bBlend);
        EXPECT_EQ(after.bCull, before.bCull);
        EXPECT_EQ(after.nAttribDepth, before.nAttribDepth);
    }
    // The second case ends with all three flags on and a width of 2.5. SetUp clears the flags but
    // never sets the width.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glLineWidth(1);
}

// A red triangle over the lower-left half of a square from (8, 8) to (56, 56):
// pixel centres clearly inside are red, clearly outside black.
TEST_F(GeometrySetGLTest, FilledTriangleCoversItsProjectedArea)
{
    GeometrySet set;
    // The frame in force at the append is applied to the points: (0, 0), (48, 0) and (0, 48) land
    // on (8, 8), (56, 8) and (8, 56).
    set.m_vFrame.SetOrigin(Vector3f(8, 8, 0));
    set.AppendTriangle(Vector3f(0, 0, 0), Vector3f(48, 0, 0), Vector3f(0, 48, 0), Color(1, 0, 0, 1));
    set.m_vFrame.SetOrigin(Vector3f(100, 100, 0));  // moves nothing already appended
    // Coverage alone is tested, so the depth function and the depth buffer must have no say.
    glDisable(GL_DEPTH_TEST);
    set.Render(true, true);
    const std::vector<unsigned char> pixels = ReadPixels();
    int nInside = 0, nWrong = 0;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // The pixel centre relative to the triangle's right-angled corner: x = 8 gives cx =
            // 0.5.
            const float cx = x + 0.5f - 8, cy = y + 0.5f - 8;
            // Pixels near an edge are not judged, since rasterisation may settle them either way.
            // Pixel (8, 20) has cx = 0.5 and is neither inside nor outside; the slanted edge is cx
            // + cy = 48, with 47 and 49 as its limits.
            const bool bInside = cx > 1 && cy > 1 && cx + cy < 47;
            const bool bOutside = cx < -1 || cy < -1 || cx + cy > 49;
            const unsigned char* p = &pixels[static_cast<size_t>((y * Size + x) * 4)];
            const bool bRed = p[0] > 200 && p[1] < 50 && p[2] < 50;
            const bool bBlack = p[0] < 50 && p[1] < 50 && p[2] < 50;
            if (bInside) {
                ++nInside;
                nWrong += bRed ? 0 : 1;
            } else if (bOutside) {
                nWrong += bBlack ? 0 : 1;
            }
        }
    }
    // The inside condition holds for 990 pixels (44 * 45 / 2), so this bound shows that the loop
    // really judged the area and nWrong = 0 is not empty.
    EXPECT_GT(nInside, 900);
    EXPECT_EQ(nWrong, 0);
}

}  // namespace
}  // namespace fc
