#pragma once
// Appending one surface to another, recorded for undo: used when a mesh
// object takes the content of another surface, when objects are combined or
// exported into one file, and by the curve-handle tool.

#include <memory>

namespace xgm {
class GSurface;
class MaterialSet;
class SurfaceChange;
}  // namespace xgm

namespace fc {

/// Appends a copy of the source's live geometry to the target mesh: positions,
/// normals, colours, auxiliary values and face groups (the source's groups
/// land above the target's). A source with free ids or unused vertices is
/// appended through a compact copy, so exactly its live triangles and the
/// vertices they use arrive.
///
/// With a change record the appended part goes into it as a mesh change, so
/// that undo removes it. With bAppendMaterialsAndUVs the source's materials
/// are appended to the target's set (made when missing; new ids where ids
/// clash; recorded) and, when both surfaces have the same number of UV
/// layers, each source layer is appended to the target layer of the same
/// index over the new triangle ids, its triangles taking the new material ids
/// (recorded as one more mesh change). Different layer counts are reported
/// ("append.GetNumUVLayers() == surf.GetNumUVLayers()") and no layer is
/// appended. With bInsertIntoOctree the new triangles are filed into the
/// target's octree.
void AppendSurface(xgm::GSurface& target, const xgm::GSurface& source,
                   const std::shared_ptr<xgm::SurfaceChange>& pChange, bool bAppendMaterialsAndUVs,
                   bool bInsertIntoOctree);

/// The surface's material set, made when it has none; a set made here goes
/// into the change record (when one is given) so that undo takes the surface
/// back to having no set, as it was stored before.
std::shared_ptr<xgm::MaterialSet> GetMaterialSetRecorded(xgm::GSurface& surface,
                                                         const std::shared_ptr<xgm::SurfaceChange>& pChange);

}  // namespace fc
