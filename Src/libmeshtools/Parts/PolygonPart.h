#pragma once
// A flat polygon part: the mesh of a stamp shape in the plane z = 0, as the
// make-polygon tool hands it to the polygon library. A mesh with nothing added.

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

class PolygonPart : public VFTriangleMesh
{
public:
    PolygonPart() = default;
    explicit PolygonPart(const VFTriangleMesh& mesh) { VFTriangleMesh::Copy(mesh, false); }
    PolygonPart(const PolygonPart& other) : VFTriangleMesh() { VFTriangleMesh::Copy(other, false); }
    PolygonPart& operator=(const PolygonPart& other)
    {
        if (this != &other) {
            VFTriangleMesh::Copy(other, false);
        }
        return *this;
    }
};

}  // namespace xgm
