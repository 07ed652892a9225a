/*
 * Runs the library's immediate-mode drawing functions against a recorder standing in for OpenGL
 * and checks the calls they make, so no context or window is needed. A fixture binds the recorder
 * as the current GL interface; each shape is drawn, then its batches, vertices, normals and matrix
 * calls are read back. The recorder accumulates until it is cleared, so a test that draws more
 * than once clears it in between. Error reporting, the secondary colour lookup and the
 * debug-geometry lists go through the same binding. The last tests drive a recorder directly,
 * since the others rely on its counts and its balance check.
 */
#include <cmath>
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestUtil.h"
#include "base/DebugGeometry.h"
#include "geometry/GLDraw.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"

using rendertest::Dist;
using rendertest::V;
using Wm4::Vector3f;
using xgm::GLRecorder;

namespace {

class GLDrawTest : public ::testing::Test
{
protected:
    GLRecorder m_Rec;
    // Declared after m_Rec because members are built in order and destroyed in reverse: the
    // recorder exists before it is bound and outlives the binding.
    xgm::ScopedGLApi m_Use{m_Rec};
};

// One row of the count table. The three counts cover the batches of eMode alone, so a shape that
// draws in two modes has a row for each, such as the bands and caps of a sphere.
struct PrimitiveCase
{
    const char* pName;
    std::function<void()> draw;
    GLenum eMode;
    size_t nBatches;
    size_t nVertices;
    size_t nPrimitives;
};

// A path with a bend: the first segment runs along (0, 0, 1) with length 2, the second along (1,
// 0, 1) with length about 1.41. The unequal lengths and the bend both matter to the tube test.
const Vector3f kTube[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(1, 0, 3)};

TEST_F(GLDrawTest, ShapesEmitTheirBatchAndVertexCounts)
{
    // The counts follow from the subdivision. A cylinder of 16 sides has 16 * 2 = 32 triangles and
    // 96 vertices. An 8x8 sphere has 6 bands between its caps, 6 * 8 * 2 = 96 triangles, and two
    // fans of a pole plus 9 rim vertices. For 6x4, 2 bands of 6 sides give 24. A tube strip has 2
    // * 9 = 18 vertices per segment. A cylinder of no sides and an empty polyline still emit one
    // empty batch, while a tube of one point emits none.
    const PrimitiveCase cases[] = {
        {"box", [] { xgm::DrawBox(Vector3f(0, 0, 0), Vector3f(1, 2, 3)); }, GL_QUADS, 1, 24, 6},
        {"cylinder n=16", [] { xgm::DrawCylinder(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 0.5f, 16); },
         GL_TRIANGLES, 1, 96, 32},
        {"centred cylinder n=8",
         [] { xgm::DrawCenteredCylinder(Vector3f(1, 1, 1), Vector3f(1, 0, 0), 0.5f, 2.0f, 8); }, GL_TRIANGLES, 1,
         48, 16},
        {"cylinder n=0", [] { xgm::DrawCylinder(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, 1.0f, 0); },
         GL_TRIANGLES, 1, 0, 0},
        {"sphere 8x8 bands", [] { xgm::DrawSphere(1.0f, 8, 8); }, GL_TRIANGLES, 1, 288, 96},
        {"sphere 8x8 caps", [] { xgm::DrawSphere(1.0f, 8, 8); }, GL_TRIANGLE_FAN, 2, 20, 16},
        {"sphere 6x4 bands", [] { xgm::DrawSphere(2.0f, 6, 4); }, GL_TRIANGLES, 1, 72, 24},
        {"empty polyline", [] { xgm::DrawPolyline(nullptr, 0, false); }, GL_LINE_STRIP, 1, 0, 0},
        {"closed polyline", [] { xgm::DrawPolyline(kTube, 3, true); }, GL_LINE_LOOP, 1, 3, 3},
        {"open polyline", [] { xgm::DrawPolyline(kTube, 3, false); }, GL_LINE_STRIP, 1, 3, 2},
        {"tube caps", [] { xgm::DrawTube(kTube, 3, 0.5f, 0.25f, 8); }, GL_TRIANGLE_FAN, 2, 20, 16},
        {"tube strips", [] { xgm::DrawTube(kTube, 3, 0.5f, 0.25f, 8); }, GL_TRIANGLE_STRIP, 2, 36, 32},
        {"tube of one point", [] { xgm::DrawTube(kTube, 1, 0.5f, 0.25f, 8); }, GLRecorder::AnyMode, 0, 0, 0},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(c.pName);
        m_Rec.Clear();
        c.draw();
        EXPECT_EQ(m_Rec.CountBatches(c.eMode), c.nBatches);
        EXPECT_EQ(m_Rec.CountVertices(c.eMode), c.nVertices);
        EXPECT_EQ(m_Rec.CountPrimitives(c.eMode), c.nPrimitives);
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

TEST_F(GLDrawTest, BoxFacesCarryAxisNormals)
{
    const Vector3f a(-1, -2, -3), b(1, 2, 3);
    xgm::DrawBox(a, b);
    const std::vector<GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_QUADS);
    ASSERT_EQ(v.size(), 24u);
    const Vector3f normals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                 Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    for (int f = 0; f < 6; ++f) {
        // Faces come in pairs per axis, lower side first. Face 3 gives axis 1 and an odd
        // remainder, so it lies at y = b[1] = 2 with normal (0, 1, 0).
        const int nAxis = f / 2;
        const float fPlane = (f % 2 == 0) ? a[nAxis] : b[nAxis];
        for (int k = 0; k < 4; ++k) {
            const GLRecorder::Vertex& x = v[4 * f + k];
            EXPECT_EQ(V(x.normal), normals[f]) << "face " << f;
            EXPECT_EQ(x.pos[nAxis], fPlane) << "face " << f;
        }
    }
}

TEST_F(GLDrawTest, CylinderRingsLieOnTheirRadiiWithRadialNormals)
{
    const Vector3f p0(1, 2, 3), p1(1, 2, 7);
    xgm::DrawCylinder(p0, p1, 2.0f, 0.0f, 16);
    const std::vector<GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_TRIANGLES);
    ASSERT_EQ(v.size(), 96u);
    for (const GLRecorder::Vertex& x : v) {
        const Vector3f p = V(x.pos);
        // The axis runs along Z from 3 to 7, so the height alone tells which ring a vertex belongs
        // to.
        const bool bTop = std::fabs(p.Z() - 7.0f) < 1e-5f;
        if (bTop) {
            // A zero top radius is a cone: its tip normals are zero vectors.
            EXPECT_LT(Dist(p, p1), 1e-5f);
            EXPECT_EQ(V(x.normal), Vector3f(0, 0, 0));
        } else {
            EXPECT_NEAR(p.Z(), 3.0f, 1e-5f);
            EXPECT_NEAR(Dist(p, p0), 2.0f, 1e-5f);
            EXPECT_NEAR(V(x.normal).Length(), 1.0f, 1e-5f);
            // The side slopes from radius 2 to 0 over a height of 4, yet the normals are expected
            // square to the axis: they are purely radial and do not tilt with the slope.
            EXPECT_NEAR(V(x.normal).Dot(p1 - p0), 0.0f, 1e-5f);
        }
    }
}

TEST_F(GLDrawTest, SphereVerticesLieOnTheSphereWithOutwardNormals)
{
    xgm::DrawSphere(2.5f, 8, 8);
    // Goes through the batches of both modes, so the caps are held to the same radius and normals
    // as the bands.
    for (const GLRecorder::Batch& b : m_Rec.Batches()) {
        for (const GLRecorder::Vertex& x : b.vVertices) {
            const Vector3f p = V(x.pos);
            EXPECT_NEAR(p.Length(), 2.5f, 1e-5f);
            EXPECT_LT(Dist(V(x.normal), p / 2.5f), 1e-5f);
        }
    }
    // The fans start at the poles.
    const std::vector<GLRecorder::Vertex> fans = m_Rec.VerticesOf(GL_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 20u);
    EXPECT_EQ(V(fans[0].pos), Vector3f(0, 0, 2.5f));
    // Each fan has 10 vertices, so index 10 is the centre of the second one.
    EXPECT_EQ(V(fans[10].pos), Vector3f(0, 0, -2.5f));
}

TEST_F(GLDrawTest, TubeRingsArePerpendicularAndSharedBetweenSegments)
{
    xgm::DrawTube(kTube, 3, 0.5f, 0.25f, 8);
    // These point at the recorder's own batches, so nothing may be drawn or cleared until the loop
    // below is done with them.
    std::vector<const GLRecorder::Batch*> strips;
    for (const GLRecorder::Batch& b : m_Rec.Batches()) {
        if (b.eMode == GL_TRIANGLE_STRIP) {
            strips.push_back(&b);
        }
    }
    ASSERT_EQ(strips.size(), 2u);
    // The radius goes by point index, not by length along the path: (0.5 + 0.25) / 2 = 0.375,
    // where the length would give about 0.354.
    const float fMid = 0.375f;  // radius halfway along the three points
    // Nine vertex pairs bound the eight quads around the tube, hence the inclusive end.
    for (int j = 0; j <= 8; ++j) {
        // Strip 0: (ring at P1, ring at P0) pairs; the first ring is perpendicular to the first segment.
        const Vector3f p1 = V(strips[0]->vVertices[2 * j].pos);
        const Vector3f p0 = V(strips[0]->vVertices[2 * j + 1].pos);
        EXPECT_NEAR(Dist(p0, kTube[0]), 0.5f, 1e-5f);
        EXPECT_NEAR((p0 - kTube[0]).Dot(kTube[1] - kTube[0]), 0.0f, 1e-5f);
        // The middle ring is checked for its radius only. Both segments use it and they run in
        // different directions, so it cannot be perpendicular to both.
        EXPECT_NEAR(Dist(p1, kTube[1]), fMid, 1e-5f);
        // Strip 1 starts from the ring strip 0 ended with.
        EXPECT_LT(Dist(V(strips[1]->vVertices[2 * j + 1].pos), p1), 1e-6f);
        // The last ring is perpendicular to the last segment.
        const Vector3f p2 = V(strips[1]->vVertices[2 * j].pos);
        EXPECT_NEAR(Dist(p2, kTube[2]), 0.25f, 1e-5f);
        Vector3f d = kTube[2] - kTube[1];
        // With a unit direction the dot product is the distance from the ring's plane, so the
        // tolerance is a length.
        d.Normalize();
        EXPECT_NEAR((p2 - kTube[2]).Dot(d), 0.0f, 1e-5f);
    }
}

TEST_F(GLDrawTest, OrientedBoxAndSphereAtWrapTheirTransform)
{
    xgm::DrawOrientedBox(Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), 1, 2, 3);
    const std::vector<GLRecorder::Call> mult = m_Rec.CallsNamed("MultMatrixf");
    ASSERT_EQ(mult.size(), 1u);
    // Column-major: the first column is the X axis.
    const double expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mult[0].vArgs[i], expected[i]) << i;
    }
    const std::vector<GLRecorder::Call> tr = m_Rec.CallsNamed("Translatef");
    ASSERT_EQ(tr.size(), 1u);
    EXPECT_EQ(tr[0].vArgs, (std::vector<double>{1, 2, 3}));
    // The recorded positions are the ones passed to GL, before any matrix. The first corner is
    // therefore minus the half sizes, (-1, -2, -3), with neither the centre nor the turn applied.
    const std::vector<GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_QUADS);
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(V(v[0].pos), Vector3f(-1, -2, -3));
    EXPECT_EQ(m_Rec.CountCalls("PushMatrix"), 1u);
    EXPECT_TRUE(m_Rec.IsBalanced());

    // Without this the box's PushMatrix would be counted too, and the first Translatef would still
    // be the box's.
    m_Rec.Clear();
    xgm::DrawSphereAt(Vector3f(4, 5, 6), 1.0f, 8, 8);
    EXPECT_EQ(m_Rec.CountCalls("PushMatrix"), 1u);
    EXPECT_EQ(m_Rec.CallsNamed("Translatef")[0].vArgs, (std::vector<double>{4, 5, 6}));
    EXPECT_TRUE(m_Rec.IsBalanced());
}

// ---- error check -------------------------------------------------------------------

std::string* s_pPrinted = nullptr;

// A plain function pointer carries no state, so the text goes to the string s_pPrinted points at,
// which must be set before the call. Output beyond 1023 characters is cut off.
void CollectPrint(const char* pFormat, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    *s_pPrinted += buffer;
}

// Counts occurrences of the text anywhere, not whole lines. The error prefix serves as the needle,
// so the result is the number of reported errors.
size_t CountLines(const std::string& s, const std::string& sLine)
{
    size_t n = 0;
    for (size_t pos = s.find(sLine); pos != std::string::npos; pos = s.find(sLine, pos + 1)) {
        ++n;
    }
    return n;
}

TEST_F(GLDrawTest, CheckGLErrorReportsAtMostTwentyErrors)
{
    struct Case
    {
        int nErrors;
        bool bExpected;
        size_t nLines;
    };
    // The last two rows bracket the limit: 20 queued errors give 20 lines, and 35 give 20 as well.
    const Case cases[] = {{0, false, 0}, {1, true, 1}, {3, true, 3}, {20, true, 20}, {35, true, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nErrors);
        // A recorder for each row, so errors a capped check leaves queued cannot reach another
        // row.
        GLRecorder rec;
        xgm::ScopedGLApi use(rec);
        for (int i = 0; i < c.nErrors; ++i) {
            // The first error differs from the rest so that the text check below can tell whether
            // errors are reported in the order they were raised.
            rec.QueueError(i == 0 ? GL_INVALID_ENUM : GL_INVALID_VALUE);
        }
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(xgm::CheckGLError(false), c.bExpected);
        EXPECT_EQ(xgm::HadGLError(), c.bExpected);
        EXPECT_EQ(CountLines(capture.Text(), "[OPENGL ERROR] "), c.nLines);
        if (c.nErrors > 0) {
            // A reverse search from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(capture.Text().rfind("[OPENGL ERROR] invalid enumerant\n", 0), 0u) << capture.Text();
        } else {
            EXPECT_EQ(capture.Text(), "");
        }
    }
}

TEST_F(GLDrawTest, CheckGLErrorWithUsesTheCallersPrintFunction)
{
    std::string printed;
    s_pPrinted = &printed;
    m_Rec.QueueError(GL_OUT_OF_MEMORY);
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(xgm::CheckGLErrorWith(&CollectPrint, false));
    EXPECT_EQ(printed, "[OPENGL ERROR] out of memory\n");
    EXPECT_EQ(capture.Text(), "");
    // The first check took the only queued error, so this one finds none. HadGLError follows the
    // latest check and is false again, rather than remembering the earlier failure.
    EXPECT_FALSE(xgm::CheckGLErrorWith(&CollectPrint, false));
    EXPECT_FALSE(xgm::HadGLError());
    // The string is local to this test, so the pointer must not outlive it.
    s_pPrinted = nullptr;
}

TEST_F(GLDrawTest, SecondaryColorEntryPointIsLookedUpOnRequest)
{
    // The entry point is kept outside the fixture and would carry over to later tests, so it is
    // put back at the end.
    const xgm::GLSecondaryColor3fProc pSaved = xgm::GetGLSecondaryColorProc();
    // Available comes first so that the second pass starts with a pointer set: a failed lookup has
    // to clear it, not leave the old one. Both passes must ask, which gives the two GetProcAddress
    // calls below.
    for (bool bAvailable : {true, false}) {
        m_Rec.SetSecondaryColorAvailable(bAvailable);
        xgm::LoadGLSecondaryColor();
        EXPECT_EQ(xgm::GetGLSecondaryColorProc() != nullptr, bAvailable);
    }
    const std::vector<GLRecorder::Call> asked = m_Rec.CallsNamed("GetProcAddress");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].sText, "glSecondaryColor3f");
    xgm::SetGLSecondaryColorProc(pSaved);
}

// ---- debug-geometry lists -------------------------------------------------------------

class DebugDrawTest : public GLDrawTest
{
protected:
    // The debug lists live outside the fixture, so records left here would be drawn in the next
    // test. GoogleTest calls this even when a fatal assertion ends the test early.
    void TearDown() override
    {
        lgDebugClearPoints();
        lgDebugClearLines();
        lgDebugClearSpheres();
        lgDebugClearCylinders();
        lgDebugClearBoxes();
    }
};

TEST_F(DebugDrawTest, ListsDrawOneShapePerRecordInItsColour)
{
    lgDebugAddPoint(1, 2, 3, 1, 0, 0);
    lgDebugAddPoint(4, 5, 6, 0, 1, 0);
    lgDebugAddLine(0, 0, 0, 1, 1, 1, 0, 0, 1);
    lgDebugAddSphere(1, 1, 1, 0.5f, 1, 1, 0);
    lgDebugAddCylinder(Vector3f(0, 0, 0), 1.0f, Vector3f(0, 0, 2), 0.5f, 0, 1, 1);
    // The larger corner is given first, yet the check at the end expects the first vertex at (0,
    // 0, 0), so the corners have to be put in order on the way.
    lgDebugAddBox(Vector3f(1, 1, 1), Vector3f(0, 0, 0), 1, 0, 1);

    struct Case
    {
        const char* pName;
        std::function<void()> draw;
        GLenum eMode;
        size_t nVertices;
        bool bUnlit;
    };
    const Case cases[] = {
        {"points", [] { lgDebugDrawPoints(); }, GL_POINTS, 2, true},
        {"lines", [] { lgDebugDrawLines(); }, GL_LINES, 2, true},
        {"spheres", [] { lgDebugDrawSpheres(8, 8); }, GL_TRIANGLES, 288, false},
        {"cylinders", [] { lgDebugDrawCylinders(); }, GL_TRIANGLES, 96, false},
        {"boxes", [] { lgDebugDrawBoxes(); }, GL_QUADS, 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_Rec.Clear();
        c.draw();
        EXPECT_EQ(m_Rec.CountVertices(c.eMode), c.nVertices);
        // One push for the whole list, not one per record: the two points share it. It is fatal
        // because the next line reads the first entry.
        ASSERT_EQ(m_Rec.CountCalls("PushAttrib"), 1u);
        // Saving the enable bits lets the matching pop undo the switched-off lighting.
        EXPECT_EQ(m_Rec.CallsNamed("PushAttrib")[0].vArgs[0], static_cast<double>(GL_ENABLE_BIT));
        bool bLightingOff = false;
        for (const GLRecorder::Call& call : m_Rec.CallsNamed("Disable")) {
            bLightingOff = bLightingOff || call.vArgs[0] == GL_LIGHTING;
        }
        EXPECT_EQ(bLightingOff, c.bUnlit);
        EXPECT_TRUE(m_Rec.IsBalanced());
    }

    // Drawing leaves the records in their lists, so the points and the box can be drawn again.
    m_Rec.Clear();
    lgDebugDrawPoints();
    const std::vector<GLRecorder::Vertex> pts = m_Rec.VerticesOf(GL_POINTS);
    EXPECT_EQ(V(pts[1].pos), Vector3f(4, 5, 6));
    EXPECT_EQ(pts[1].color[1], 1.0f);
    m_Rec.Clear();
    lgDebugDrawBoxes();
    EXPECT_EQ(V(m_Rec.VerticesOf(GL_QUADS)[0].pos), Vector3f(0, 0, 0));
    // The pushed enable bits do not include the current colour, so the box's (1, 0, 1) is still
    // current after the draw, and its blue is read here.
    EXPECT_EQ(m_Rec.CurrentColor()[2], 1.0f);
}

// ---- the recorder itself ------------------------------------------------------------------

TEST(GLRecorderTest, FlagsStateCallsInsideBatchesAndUnbalancedStacks)
{
    GLRecorder rec;
    xgm::IGLApi& gl = rec;
    gl.Begin(GL_TRIANGLES);
    gl.Vertex3f(0, 0, 0);
    gl.LineWidth(2.0f);  // not allowed between Begin and End
    gl.End();
    EXPECT_EQ(rec.MisuseCount(), 1u);
    rec.Clear();
    gl.PopAttrib();
    EXPECT_FALSE(rec.IsBalanced());
    // Clearing must also drop the unmatched pop, or the balanced result after the push and pop
    // below could not hold.
    rec.Clear();
    gl.PushMatrix();
    EXPECT_FALSE(rec.IsBalanced());
    gl.PopMatrix();
    EXPECT_TRUE(rec.IsBalanced());
}

TEST(GLRecorderTest, DisplayListsReplayTheirBatches)
{
    GLRecorder rec;
    xgm::IGLApi& gl = rec;
    const GLuint nList = gl.GenLists(1);
    gl.NewList(nList, GL_COMPILE);
    gl.Begin(GL_POINTS);
    gl.Vertex3f(1, 2, 3);
    gl.End();
    gl.EndList();
    // GL_COMPILE stores the commands without running them, so nothing counts as drawn until the
    // list is called.
    EXPECT_EQ(rec.CountBatches(), 0u);
    gl.CallList(nList);
    gl.CallList(nList);
    EXPECT_EQ(rec.CountVertices(GL_POINTS), 2u);
    EXPECT_TRUE(rec.IsBalanced());
}

TEST(GLRecorderTest, KeepsOneMatrixStackPerMode)
{
    GLRecorder rec;
    xgm::IGLApi& gl = rec;
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.PushMatrix();
    EXPECT_EQ(rec.MatrixDepth(GL_PROJECTION), 1);
    EXPECT_EQ(rec.MatrixDepth(GL_MODELVIEW), 2);
    GLint nDepth = 0;
    gl.GetIntegerv(GL_MODELVIEW_STACK_DEPTH, &nDepth);
    // GL's own depth includes the matrix at the bottom of the stack, so two pushes give 3, while
    // MatrixDepth counts the pushes alone and gives 2.
    EXPECT_EQ(nDepth, 3);
    gl.PopMatrix();
    gl.PopMatrix();
    gl.PopMatrix();  // the projection push is not the model-view's to pop
    EXPECT_EQ(rec.MisuseCount(), 1u);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    EXPECT_EQ(rec.MatrixDepth(), 0);
}

}  // namespace
