#pragma once
// A retained list of simple preview primitives (closed and open polylines,
// coloured segments, cylinders or cones, spheres, triangle soups) that an
// analysis or a tool fills once and the 3D view draws every frame until the
// owner clears or refills it. The buffer is a plain value and draws nothing
// itself; the helpers below state how the renderer reads each element.
//
// Elements live in linked lists, so an element keeps its address while others
// are appended: callers fill the reference an Append operation returns.

#include <cstddef>
#include <list>
#include <vector>

#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class GeometryBuffer
{
public:
    // Colours are (red, green, blue, alpha). A default element has colour
    // (0, 0, 0, 0), zero scalars and empty vectors.

    // A polyline; a loop joins its last point back to the first.
    struct Polyline
    {
        Wm4::Vector4f Color;
        float fWidth = 0.0f;
        std::vector<Wm4::Vector3f> vPoints;
    };

    // Independent segments: points 2k and 2k + 1 form segment k.
    struct SegmentList
    {
        Wm4::Vector4f Color;
        float fWidth = 0.0f;
        std::vector<Wm4::Vector3f> vPoints;
        // One colour per point, or empty.
        std::vector<Wm4::Vector4f> vColors;

        // Complete pairs; a trailing unpaired point is not drawn.
        size_t GetSegmentCount() const { return vPoints.size() / 2; }
        // Every point takes its own colour only when there is exactly one per point.
        bool UsesPointColors() const { return vColors.size() == vPoints.size(); }
    };

    // A cylinder, or a cone when the radii differ, from vEnd0 to vEnd1.
    struct Cylinder
    {
        Wm4::Vector4f Color;
        float fRadius0 = 0.0f;
        // A negative value means the radius of the first end.
        float fRadius1 = 0.0f;
        Wm4::Vector3f vEnd0, vEnd1;

        float GetEndRadius() const { return fRadius1 < 0.0f ? fRadius0 : fRadius1; }
    };

    struct Sphere
    {
        Wm4::Vector4f Color;
        float fRadius = 0.0f;
        Wm4::Vector3f vCenter;
    };

    // Three positions per triangle, one normal per position.
    struct TriangleSet
    {
        Wm4::Vector4f Color;
        std::vector<Wm4::Vector3f> vPositions;
        std::vector<Wm4::Vector3f> vNormals;
    };

    // Black lines of width 1, red solids, no elements.
    GeometryBuffer();
    virtual ~GeometryBuffer();
    GeometryBuffer(const GeometryBuffer&) = default;
    GeometryBuffer& operator=(const GeometryBuffer&) = default;

    // New line elements take m_CurrentColor and m_fLineWidth.
    Polyline& AppendLineLoop();
    Polyline& AppendLineStrip();
    SegmentList& AppendLineSegments();
    // New solids take m_SolidColor. A cylinder starts with radius 1 at both
    // ends from (0, 0, 0) to (1, 0, 0); a sphere with radius 1 at the origin.
    Cylinder& AppendCylinder();
    Sphere& AppendSphere();
    TriangleSet& AppendTriangles();

    // Empties all six lists; the colours and the width stay.
    void Clear();

    // Facets around a cylinder's axis, and slices and stacks of a sphere, for a
    // buffer holding nCount of them: fewer when there are many, so that frames
    // stay interactive when an analysis marks tens of thousands of spots.
    static int GetFacetCount(size_t nCount);

    Wm4::Vector4f m_CurrentColor;
    float m_fLineWidth;
    Wm4::Vector4f m_SolidColor;
    std::list<Polyline> m_LineLoops;
    std::list<Polyline> m_LineStrips;
    std::list<SegmentList> m_LineSegments;
    std::list<Cylinder> m_Cylinders;
    std::list<Sphere> m_Spheres;
    std::list<TriangleSet> m_TriangleSets;
};

}  // namespace xgm
