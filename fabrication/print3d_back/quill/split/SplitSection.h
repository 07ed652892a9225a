#pragma once
// What a plane cut through a closed part actually cuts. The plane is the
// z = 0 plane of a frame whose origin marks the region meant: of the pieces
// of the section, the one passing nearest the origin is cut, with every other
// piece that cannot be separated without it; a piece whose two sides stay
// connected anyway (the far arm of a U, a separate body) is left whole.

#include "quill/split/Split.h"

#include "quill/Hasher.h"
#include "quill/TriMesh.h"
#include "quill/Tuple.h"

#include <boost/shared_ptr.hpp>
#include <boost/unordered_set.hpp>

#include <vector>

namespace quillfab {
class part_t;
}

namespace quill {
namespace split {

using VertexSet = boost::unordered_set<TriMesh::VertexHandle, Hasher>;

/// The section polygons of the cut pieces (mapped back to 3-D, piece by
/// piece), the vertices on the positive side of the cut (n . (p - t) >= 0
/// for n the frame's z axis, with whatever they stay connected to), and the
/// cut pieces as flat parts in the frame's plane coordinates. A plane that
/// meets nothing, or whose nearest piece crosses no edge, gives three empty
/// entries. The mesh is not changed.
Tuple<std::vector<std::vector<Vector3>>, VertexSet, std::vector<boost::shared_ptr<quillfab::part_t>>> split_data(
    const TriMesh& mesh, const Frame3& frame);

}  // namespace split
}  // namespace quill
