// Drawing of the geometry set into the GL recorder: batching, state left
// behind, alpha and label backgrounds.

#include <gtest/gtest.h>

#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "tools/GeometrySet.h"

namespace {

using xgm::Frame3f;
using xgm::GeometrySet;
using Wm4::Vector3f;
using Color = GeometrySet::Color;

// Routes the set's drawing into a recorder instead of a GL context, so the tests can inspect
// calls, batches and vertices after Render. Fill supplies the same primitives to every test, so
// the expected batch counts all follow from it.
class GeometrySetRenderTest : public ::testing::Test
{
protected:
    // One of each primitive, segments of widths 1, 1 and 3.
    void Fill(GeometrySet& set, float fBackgroundAlpha)
    {
        set.AppendCircle(Color(0, 1, 0, 1), Frame3f(), 1, 8);
        set.AppendLine(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Color(0, 0, 1, 1));
        set.AppendLine(Vector3f(0, 1, 0), Vector3f(1, 1, 0), Color(0, 0, 1, 1));
        // The width is taken over when a segment is appended, so this affects the third segment
        // and not the two before it.
        set.m_fLineWidth = 3;
        set.AppendLine(Vector3f(0, 2, 0), Vector3f(1, 2, 0), Color(0, 0, 1, 1));
        set.AppendTriangle(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Color(1, 0, 0, 1));
        set.AppendTriangle(Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(0, 1, 1), Color(1, 0, 0, 1));
        set.AppendQuad(Vector3f(0, 0, 2), Vector3f(1, 0, 2), Vector3f(1, 1, 2), Vector3f(0, 1, 2), Color(1, 0, 0, 1));
        set.AppendDisc(Color(1, 1, 0, 1), Frame3f(), 1, 8);
        set.AppendCylinder(Color(1, 0, 1, 1), 1, 1, 8);
        set.AppendText("1.", Frame3f(), Color(0, 0, 0, 1), 1.5f, 1, Color(1, 1, 1, fBackgroundAlpha));
    }

    xgm::GLRecorder m_Rec;
    // Declared after the recorder so that it is destroyed first and the recorder outlives its use
    // as the current API.
    xgm::ScopedGLApi m_Use{m_Rec};
};

TEST_F(GeometrySetRenderTest, BatchesAndLeavesTheStateAsFound)
{
    GeometrySet set;
    Fill(set, 1);
    // A width used by none of the primitives, whose own are 1, 3 and 1.5, so any width left behind
    // by Render would show.
    m_Rec.LineWidth(2.5f);
    const int nDepth = m_Rec.AttribDepth();
    set.Render(true, true);

    EXPECT_TRUE(m_Rec.IsBalanced());
    EXPECT_EQ(m_Rec.MisuseCount(), 0u);
    EXPECT_EQ(m_Rec.AttribDepth(), nDepth);
    EXPECT_EQ(m_Rec.CurrentLineWidth(), 2.5f);
    const auto depth = m_Rec.CallsNamed("DepthFunc");
    ASSERT_FALSE(depth.empty());
    EXPECT_EQ(depth.back().vArgs[0], GL_LESS);
    const auto offsets = m_Rec.CallsNamed("PolygonOffset");
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].vArgs, (std::vector<double>{1, 1}));

    // Segments batch until the width changes; triangles and quads one batch each.
    EXPECT_EQ(m_Rec.CountBatches(GL_LINES), 2u);
    EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLES), 2u);
    // Two triangles as appended and two more from splitting the quad.
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 4u);
    EXPECT_EQ(m_Rec.CountBatches(GL_LINE_LOOP), 1u);
    EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLE_STRIP), 1u);
    // One fan for the disc and two for the ends of the cylinder, whose side is the single strip
    // above.
    EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLE_FAN), 3u);
    // The only GL_QUADS batch is the label's background; quads of the set are drawn as triangles.
    EXPECT_EQ(m_Rec.CountBatches(GL_QUADS), 1u);
    // "1" is one line strip, "." a point of twice the label's line width.
    EXPECT_EQ(m_Rec.CountBatches(GL_LINE_STRIP), 1u);
    ASSERT_EQ(m_Rec.CountBatches(GL_POINTS), 1u);
    const auto points = m_Rec.CallsNamed("PointSize");
    ASSERT_EQ(points.size(), 1u);
    // The label's line width is 1.5, doubled to 3.
    EXPECT_EQ(points[0].vArgs[0], 3.0);
}

TEST_F(GeometrySetRenderTest, AlphaScalesEveryColourAndZeroDropsLabelBackgrounds)
{
    GeometrySet set;
    Fill(set, 1);
    set.m_fAlpha = 0.5f;
    set.Render(true, true);
    for (const auto& batch : m_Rec.Batches()) {
        for (const auto& v : batch.vVertices) {
            // Every colour in Fill has alpha 1, so each vertex must carry exactly 1 * 0.5, label
            // text and background included.
            EXPECT_EQ(v.color[3], 0.5f);
        }
    }
    EXPECT_EQ(m_Rec.CountBatches(GL_QUADS), 1u);

    // The recorder is emptied so that the counts below belong to the second Render alone; the set
    // keeps its primitives.
    m_Rec.Clear();
    set.m_fAlpha = 0;
    set.Render(true, true);
    EXPECT_EQ(m_Rec.CountBatches(GL_QUADS), 0u);
    // Zero alpha drops label backgrounds only: the fills are still sent, with alpha 0.
    EXPECT_EQ(m_Rec.CountBatches(GL_TRIANGLES), 2u);
    EXPECT_EQ(m_Rec.VerticesOf(GL_TRIANGLES).front().color[3], 0.0f);
}

// Only the background depends on its alpha; the line strip of the \"1\" must still be there.
TEST_F(GeometrySetRenderTest, TransparentLabelBackgroundIsNotDrawn)
{
    GeometrySet set;
    Fill(set, 0);
    set.Render(true, true);
    EXPECT_EQ(m_Rec.CountBatches(GL_QUADS), 0u);
    EXPECT_EQ(m_Rec.CountBatches(GL_LINE_STRIP), 1u);
}

TEST_F(GeometrySetRenderTest, WithoutPrimitiveColoursOnlyTheSetColoursAreUsed)
{
    GeometrySet set;
    Fill(set, 0);
    // Values that occur in no primitive of Fill, whose red is 0 or 1, so a primitive's own colour
    // cannot pass for the set's. Both are exact in float, which allows comparing for equality.
    set.m_vFillColor = Color(0.25f, 0.25f, 0.25f, 1);
    set.m_vLineColor = Color(0.75f, 0.75f, 0.75f, 1);
    set.Render(false, false);
    for (const auto& v : m_Rec.VerticesOf(GL_TRIANGLES)) {
        EXPECT_EQ(v.color[0], 0.25f);
    }
    for (const auto& v : m_Rec.VerticesOf(GL_LINES)) {
        EXPECT_EQ(v.color[0], 0.75f);
    }
}

}  // namespace
