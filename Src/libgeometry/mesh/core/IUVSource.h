#pragma once
// Where UV consumers (UV bounding-volume tree, textured drawing, UV projections)
// get the texture coordinates of a vertex or a triangle, without knowing whether
// they are stored per vertex, in a UV set of the mesh or in a UV layer mesh.

#include "wm4/Wm4Vector2.h"

namespace xgm {

class IUVSource
{
public:
    virtual ~IUVSource() {}

    // The vertex has a UV of its own.
    virtual bool HasVertexUV(unsigned vID) const = 0;
    // False, leaving uv alone, when the vertex has no UV.
    virtual bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const = 0;
    // All three corners of the triangle have UVs.
    virtual bool HasTriangleUVs(unsigned tID) const = 0;
    // The UVs of the triangle's corners in corner order; false when it has none.
    virtual bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const = 0;
};

}  // namespace xgm
