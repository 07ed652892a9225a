#pragma once
// Whether triangles meet a triangle mesh, decided by CGAL (an AABB tree of the
// mesh and exact triangle-triangle predicates), as an oracle independent of
// the octree the generator asks. CGAL stays in the .cpp.

#include <memory>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace supportforesttest {

class MeshIntersectionReference
{
public:
    explicit MeshIntersectionReference(const xgm::VFTriangleMesh& mesh);
    ~MeshIntersectionReference();

    // Whether any triangle of the mesh meets the object.
    bool Intersects(const xgm::VFTriangleMesh& mesh) const;

private:
    struct Data;
    std::unique_ptr<Data> m_pData;
};

}  // namespace supportforesttest
