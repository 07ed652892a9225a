// The geometry buffer: initial values, what new elements take, clearing,
// copies, and how the renderer reads cylinders, segment lists and the
// facet counts.

#include <gtest/gtest.h>

#include "geometry/GeometryBuffer.h"

namespace {

using xgm::GeometryBuffer;
using V3 = Wm4::Vector3f;
using V4 = Wm4::Vector4f;

// Adds up the sizes of all six lists, so a single number shows whether an append landed and
// whether a clear reached every kind of element.
size_t ElementCount(const GeometryBuffer& buffer)
{
    return buffer.m_LineLoops.size() + buffer.m_LineStrips.size() + buffer.m_LineSegments.size() +
           buffer.m_Cylinders.size() + buffer.m_Spheres.size() + buffer.m_TriangleSets.size();
}

TEST(GeometryBufferTest, NewElementsTakeTheCurrentLineOrSolidSettings)
{
    GeometryBuffer buffer;
    EXPECT_EQ(0u, ElementCount(buffer));
    EXPECT_EQ(V4(0.0f, 0.0f, 0.0f, 1.0f), buffer.m_CurrentColor);
    EXPECT_EQ(1.0f, buffer.m_fLineWidth);
    EXPECT_EQ(V4(1.0f, 0.0f, 0.0f, 1.0f), buffer.m_SolidColor);

    // This reference is held across the second append and read again afterwards. The list
    // therefore has to keep its elements in place as it grows; storage that reallocates would
    // leave the reference dangling.
    GeometryBuffer::Polyline& first = buffer.AppendLineStrip();
    first.vPoints.push_back(V3(1.0f, 2.0f, 3.0f));
    // Settings are copied at the moment of the append, so changing them here affects the second
    // strip and the later line elements but not the first strip.
    buffer.m_CurrentColor = V4(0.0f, 1.0f, 0.0f, 1.0f);
    buffer.m_fLineWidth = 3.0f;
    GeometryBuffer::Polyline& strip = buffer.AppendLineStrip();
    EXPECT_EQ(V4(0.0f, 1.0f, 0.0f, 1.0f), strip.Color);
    EXPECT_EQ(3.0f, strip.fWidth);
    EXPECT_TRUE(strip.vPoints.empty());
    // The earlier strip keeps its settings and its place.
    EXPECT_EQ(&first, &buffer.m_LineStrips.front());
    EXPECT_EQ(V4(0.0f, 0.0f, 0.0f, 1.0f), first.Color);
    EXPECT_EQ(1.0f, first.fWidth);

    const GeometryBuffer::Polyline& loop = buffer.AppendLineLoop();
    EXPECT_EQ(V4(0.0f, 1.0f, 0.0f, 1.0f), loop.Color);
    const GeometryBuffer::SegmentList& segments = buffer.AppendLineSegments();
    EXPECT_EQ(3.0f, segments.fWidth);
    EXPECT_TRUE(segments.vColors.empty());

    buffer.m_SolidColor = V4(0.0f, 0.0f, 1.0f, 0.5f);
    const GeometryBuffer::Cylinder& cylinder = buffer.AppendCylinder();
    EXPECT_EQ(V4(0.0f, 0.0f, 1.0f, 0.5f), cylinder.Color);
    EXPECT_EQ(1.0f, cylinder.fRadius0);
    // A negative second radius means "same as the first", so a fresh cylinder has equal ends:
    // GetEndRadius turns -1 into fRadius0.
    EXPECT_EQ(-1.0f, cylinder.fRadius1);
    EXPECT_EQ(V3(0.0f, 0.0f, 0.0f), cylinder.vEnd0);
    EXPECT_EQ(V3(1.0f, 0.0f, 0.0f), cylinder.vEnd1);
    const GeometryBuffer::Sphere& sphere = buffer.AppendSphere();
    EXPECT_EQ(V4(0.0f, 0.0f, 1.0f, 0.5f), sphere.Color);
    EXPECT_EQ(1.0f, sphere.fRadius);
    EXPECT_EQ(V3(0.0f, 0.0f, 0.0f), sphere.vCenter);
    const GeometryBuffer::TriangleSet& triangles = buffer.AppendTriangles();
    EXPECT_EQ(V4(0.0f, 0.0f, 1.0f, 0.5f), triangles.Color);
    // Two strips plus one loop, segment list, cylinder, sphere and triangle set make 7.
    EXPECT_EQ(7u, ElementCount(buffer));

    // A default element is blank.
    const GeometryBuffer::Sphere blank;
    // The colour and the radius of 1 seen above come from AppendSphere, not from the element's
    // constructor, which leaves zeros.
    EXPECT_EQ(V4(0.0f, 0.0f, 0.0f, 0.0f), blank.Color);
    EXPECT_EQ(0.0f, blank.fRadius);
}

TEST(GeometryBufferTest, ClearEmptiesTheListsAndKeepsTheSettings)
{
    GeometryBuffer buffer;
    // Both values differ from the buffer's initial ones, so a Clear that also reset the settings
    // would show up in the loop appended after it.
    buffer.m_CurrentColor = V4(0.2f, 0.3f, 0.4f, 1.0f);
    buffer.m_fLineWidth = 2.5f;
    buffer.AppendLineLoop();
    buffer.AppendLineStrip();
    buffer.AppendLineSegments();
    buffer.AppendCylinder();
    buffer.AppendSphere();
    buffer.AppendTriangles();
    buffer.Clear();
    EXPECT_EQ(0u, ElementCount(buffer));
    const GeometryBuffer::Polyline& loop = buffer.AppendLineLoop();
    EXPECT_EQ(V4(0.2f, 0.3f, 0.4f, 1.0f), loop.Color);
    EXPECT_EQ(2.5f, loop.fWidth);
}

TEST(GeometryBufferTest, CopiesAreIndependent)
{
    GeometryBuffer source;
    source.AppendSphere().fRadius = 2.0f;
    source.AppendLineStrip().vPoints.push_back(V3(1.0f, 1.0f, 1.0f));
    // From here only the copy is changed and then the source is read, including the points nested
    // inside a strip, so shared storage at either level would fail.
    GeometryBuffer copy(source);
    copy.AppendSphere();
    copy.m_LineStrips.front().vPoints.push_back(V3(2.0f, 2.0f, 2.0f));
    copy.m_fLineWidth = 4.0f;
    EXPECT_EQ(1u, source.m_Spheres.size());
    EXPECT_EQ(1u, source.m_LineStrips.front().vPoints.size());
    EXPECT_EQ(1.0f, source.m_fLineWidth);
    EXPECT_EQ(2u, copy.m_Spheres.size());
    EXPECT_EQ(2.0f, copy.m_Spheres.front().fRadius);

    GeometryBuffer assigned;
    // The target starts with a cylinder that the source lacks: assignment has to replace the old
    // content, not add to it.
    assigned.AppendCylinder();
    assigned = source;
    EXPECT_TRUE(assigned.m_Cylinders.empty());
    EXPECT_EQ(1u, assigned.m_Spheres.size());
    const GeometryBuffer& self = assigned;
    // An assignment that emptied its own lists before reading the source would lose the sphere and
    // the strip here.
    assigned = self;
    EXPECT_EQ(1u, assigned.m_Spheres.size());
    EXPECT_EQ(1u, assigned.m_LineStrips.front().vPoints.size());
}

TEST(GeometryBufferTest, CylindersSegmentListsAndFacetCountsReadAsTheRendererDrawsThem)
{
    GeometryBuffer::Cylinder cylinder;
    cylinder.fRadius0 = 0.5f;
    cylinder.fRadius1 = -1.0f;
    EXPECT_EQ(0.5f, cylinder.GetEndRadius());
    // Zero is a real radius, a cone's tip. Only negative values fall back to fRadius0, so the test
    // for the fallback must not include zero.
    cylinder.fRadius1 = 0.0f;
    EXPECT_EQ(0.0f, cylinder.GetEndRadius());

    struct SegmentCase
    {
        size_t nPoints, nColors, nSegments;
        bool bPointColors;
    };
    // Two points make a segment and an odd last point is ignored: 5 points give 2 segments.
    // Colours count as per point exactly when there are as many colours as points, which also
    // holds for the empty list (0 and 0).
    const SegmentCase kSegments[] = {{4, 4, 2, true}, {4, 1, 2, false}, {5, 0, 2, false}, {0, 0, 0, true}, {1, 1, 0, true}};
    for (const SegmentCase& c : kSegments) {
        GeometryBuffer::SegmentList list;
        list.vPoints.resize(c.nPoints);
        list.vColors.resize(c.nColors);
        EXPECT_EQ(c.nSegments, list.GetSegmentCount()) << c.nPoints << " points";
        EXPECT_EQ(c.bPointColors, list.UsesPointColors()) << c.nPoints << " points, " << c.nColors << " colours";
    }

    struct FacetCase
    {
        size_t nCount;
        int nFacets;
    };
    // Each limit belongs to the finer step: 1000 elements still get 16 facets and 1001 get 12. The
    // rows sit on both sides of every limit, and beyond 10000 the count stays at 6.
    const FacetCase kFacets[] = {{0, 16}, {1000, 16}, {1001, 12}, {5000, 12}, {5001, 8}, {10000, 8}, {10001, 6}, {1000000, 6}};
    for (const FacetCase& c : kFacets) {
        EXPECT_EQ(c.nFacets, GeometryBuffer::GetFacetCount(c.nCount)) << c.nCount;
    }
}

}  // namespace
