#pragma once
// The bed-grid partition, the first stage of splitting: a grid of boxes, each
// the printer bed less a join adjustment, centred on the box of the assembly
// being split, is intersected with one object's mesh. The connected pieces
// that come out are the regions; the partition also says which pieces lie in
// which cell and, for every kept piece, the planes its cell shares with its
// neighbours on the +x, +y and +z sides.

#include "quill/split/Split.h"

#include "quill/Hashtable.h"
#include "quill/Ref.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

class Print3dObject;
class TriMesh;

namespace split {

struct Partition
{
    /// The kept pieces in the order they were made; a piece's position is
    /// its region index.
    std::vector<Ref<TriMesh>> region_meshes;
    /// Every cell of the grid to the region indices inside it, in the order
    /// the pieces were made (empty for a cell without a piece).
    Hashtable<Vector<int, 3>, std::vector<int>> cell_regions;
    /// The cuts towards the neighbours of each kept piece's cell, once per
    /// kept piece: a cell keeping two pieces lists its cuts twice.
    std::vector<GridCut> grid_cuts;
};

/// The partition of the object's mesh on the grid of cells of size
/// bed_size - join_adjustment laid over `box` (the whole assembly's box).
/// Cells are visited with x outermost and z innermost; components of less
/// than (1e-6 times the smallest extent of the box) cubed are dropped. No
/// room left in the bed (some cell size <= 0) throws std::runtime_error
/// "partition: no room in bed: bed size [x,y,z], join adjustment a". The
/// object is not changed.
Partition partition(const Vector3& bed_size, const Print3dObject& object, const Box3& box, double join_adjustment);

/// The same for a mesh (closed; the intersections throw otherwise).
Partition partition(const Vector3& bed_size, const TriMesh& mesh, const Box3& box, double join_adjustment);

/// A new outward-facing mesh of the unit cube [0,1]^3: 8 vertices, 12
/// triangles.
Ref<TriMesh> unit_cube();

}  // namespace split
}  // namespace quill
