#pragma once
// A mesh's stored record, byte for byte: what an exact undo must give back.

#include <vector>

#include "SceneGraph/MeshSO.h"
#include "base/BinarySerializer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {

inline std::vector<unsigned char> MeshRecord(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    mesh.Store(s);
    return s.GetBuffer();
}

inline std::vector<unsigned char> MeshRecord(const MeshSO& object)
{
    return MeshRecord(*object.GetSurface()->GetMesh());
}

}  // namespace test
}  // namespace fc
