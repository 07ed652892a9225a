/*
 * Each Append method adds a default element to the back of its list, stamps it with the buffer's
 * current style and returns a reference for the caller to fill. The style is copied at that
 * moment, so a later change of colour or width affects only elements appended afterwards. The
 * reference stays valid until its element is removed, as Clear does.
 */
#include "geometry/GeometryBuffer.h"

namespace xgm {

GeometryBuffer::GeometryBuffer()
    : m_CurrentColor(0.0f, 0.0f, 0.0f, 1.0f), m_fLineWidth(1.0f), m_SolidColor(1.0f, 0.0f, 0.0f, 1.0f)
{
}

GeometryBuffer::~GeometryBuffer() = default;

GeometryBuffer::Polyline& GeometryBuffer::AppendLineLoop()
{
    m_LineLoops.emplace_back();
    m_LineLoops.back().Color = m_CurrentColor;
    m_LineLoops.back().fWidth = m_fLineWidth;
    return m_LineLoops.back();
}

GeometryBuffer::Polyline& GeometryBuffer::AppendLineStrip()
{
    m_LineStrips.emplace_back();
    m_LineStrips.back().Color = m_CurrentColor;
    m_LineStrips.back().fWidth = m_fLineWidth;
    return m_LineStrips.back();
}

GeometryBuffer::SegmentList& GeometryBuffer::AppendLineSegments()
{
    // Both vectors start empty. If the caller fills only vPoints, UsesPointColors is false and
    // Color applies to the whole element.
    m_LineSegments.emplace_back();
    m_LineSegments.back().Color = m_CurrentColor;
    m_LineSegments.back().fWidth = m_fLineWidth;
    return m_LineSegments.back();
}

GeometryBuffer::Cylinder& GeometryBuffer::AppendCylinder()
{
    m_Cylinders.emplace_back();
    Cylinder& cylinder = m_Cylinders.back();
    cylinder.Color = m_SolidColor;
    cylinder.fRadius0 = 1.0f;
    // Negative on purpose: GetEndRadius then returns fRadius0, so setting only fRadius0 to 2 gives
    // radius 2 at both ends.
    cylinder.fRadius1 = -1.0f;
    cylinder.vEnd0 = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    cylinder.vEnd1 = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    return cylinder;
}

GeometryBuffer::Sphere& GeometryBuffer::AppendSphere()
{
    m_Spheres.emplace_back();
    Sphere& sphere = m_Spheres.back();
    sphere.Color = m_SolidColor;
    sphere.fRadius = 1.0f;
    sphere.vCenter = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    return sphere;
}

GeometryBuffer::TriangleSet& GeometryBuffer::AppendTriangles()
{
    m_TriangleSets.emplace_back();
    m_TriangleSets.back().Color = m_SolidColor;
    return m_TriangleSets.back();
}

void GeometryBuffer::Clear()
{
    m_LineLoops.clear();
    m_LineStrips.clear();
    m_LineSegments.clear();
    m_Cylinders.clear();
    m_Spheres.clear();
    m_TriangleSets.clear();
}

int GeometryBuffer::GetFacetCount(size_t nCount)
{
    // The largest limit is tested first, since 20000 would also pass the later tests. Limits are
    // exclusive: 1000 gives 16, 1001 gives 12.
    if (nCount > 10000) {
        return 6;
    }
    if (nCount > 5000) {
        return 8;
    }
    if (nCount > 1000) {
        return 12;
    }
    return 16;
}

}  // namespace xgm
