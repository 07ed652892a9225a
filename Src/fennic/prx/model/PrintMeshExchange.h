#pragma once
// The one place where surfaces become the flat fabrication API's mesh records
// and back. The back end works in millimetres with z up; the application's
// meshes use scene units with y up. With s the millimetre scale, a position
// (X, Y, Z) is sent as (s*X, -(s*Z), s*Y) and a returned (x, y, z), with an
// offset o, becomes (x/s + oX, z/s + oY, oZ - y/s); a returned normal
// (nx, ny, nz) becomes (nx, nz, -ny). Outgoing records number the live
// vertices compactly in id order. Thread-neutral: no state.

#include <array>
#include <memory>
#include <vector>

#include "bwx/BrackwaterAPI.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {
class MeshSO;
}
namespace xgm {
class GSurface;
}

namespace prx {

/// Empties the record's four vectors and fills its vertex coordinates and
/// triangles from the surface's live elements; the material is not touched.
void ToAPIMesh(const std::shared_ptr<xgm::GSurface>& pSurface, Bwx::APIMesh& mesh, float fScale);
/// One record per surface, in order, each with an empty material name.
void ToAPIAssembly(const std::vector<std::shared_ptr<xgm::GSurface>>& vSurfaces, Bwx::APIAssembly& assembly,
                   float fScale);
void ToAPIAssembly(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, Bwx::APIAssembly& assembly,
                   float fScale);

/// Clears the target's mesh and rebuilds it from the record. A record whose
/// normals do not cover every vertex gets normals estimated from its
/// triangles; triangles naming a missing vertex, or one vertex twice, are
/// left out. Returns the number of triangles left out.
unsigned FromAPIMesh(const std::shared_ptr<xgm::GSurface>& pSurface, const Bwx::APIMesh& mesh, float fScale,
                     const std::array<float, 3>& offset);

/// The union of the objects' mesh bounds in mesh coordinates; for no objects
/// (or only empty meshes) a box whose Min lies above its Max.
Wm4::AxisAlignedBox3f GetObjectsBounds(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects);

}  // namespace prx
