#pragma once
// Separating overlapping print objects into pieces that do not overlap and
// together fill exactly the union of the objects. Each point of the union
// goes to the object it lies deepest in (ties to the earlier object), judged
// on level sets of the given spacing; the pieces are then cut from the exact
// union with mesh booleans, so the outer surface stays the union's own.
#include "quill/Ref.h"

#include <vector>

namespace quill {

class Print3dObject;
class TriMesh;

/// Fewer than two objects come back unchanged. Otherwise one new object per
/// kept piece (the mesh form on the union of the objects' meshes, offset 0),
/// each carrying its source mesh's material, print settings and metadata,
/// the piece of the last object first.
std::vector<Ref<Print3dObject>> resolve_intersections(std::vector<Ref<Print3dObject>> objects, double spacing,
                                                      double tolerance, double min_volume_fraction);

/// The pieces of `outer` (the union of `meshes`), the piece of the last mesh
/// first. Pieces and separate islands of volume at or below
/// min_volume_fraction times the union's are dropped. With fewer than two
/// meshes, one copy of `outer`. A spacing that is not positive fails
/// "spacing > 0"; pieces whose volumes do not add up to the union's within
/// 1e-4 fail "fabs(volume/outer_volume - 1) < 1e-4". Progress lines go to
/// standard output.
std::vector<Ref<TriMesh>> resolve_intersections(const Ref<TriMesh>& outer, const std::vector<Ref<const TriMesh>>& meshes,
                                                double offset, double spacing, double tolerance,
                                                double min_volume_fraction);

}  // namespace quill
