#pragma once
// The vertex side of a mesh: positions (and normals) addressed by vertex id.
//
// Vertex ids are slot numbers below GetMaxVertexID(); they need not be dense,
// so callers test IsVertex() before reading an id they did not get from the
// point set itself.

#include "wm4/Wm4Vector3.h"

namespace xgm {

class IPointSet
{
public:
    virtual ~IPointSet() {}

    // Position, and the normal when pNormal is given, widened to double. The id
    // is not checked.
    virtual void GetVertex(unsigned vID, Wm4::Vector3d& vPosition, Wm4::Vector3d* pNormal = nullptr) const = 0;
    virtual void GetVertex(unsigned vID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const = 0;

    // Number of vertices in use.
    virtual unsigned GetVertexCount() const = 0;
    // Number of vertex slots (used or free): every vertex id lies below it.
    virtual unsigned GetMaxVertexID() const = 0;
    virtual bool IsVertex(unsigned vID) const = 0;
};

}  // namespace xgm
