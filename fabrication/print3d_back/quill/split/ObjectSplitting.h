#pragma once
// The splitting front doors of the print pipeline: one print object cut
// along a plane into the objects of its two sides (sockets merged into their
// halves, connectors as objects of their own), an assembly cut into
// assemblies that fit its printer's bed, and the preview data of a cut.

#include "quill/Frame.h"
#include "quill/Ref.h"
#include "quill/Tuple.h"
#include "quill/split/SplitSection.h"

#include <vector>

namespace quill {

class Assembly;
class Print3dObject;
class Print3dProps;
class TriMesh;

using ObjectList = std::vector<Ref<Print3dObject>>;

/// The object cut along the frame's z = 0 plane: the objects of the side
/// that keeps the object's place (its half with the sockets cut, then its
/// male connectors), and those of the other side; each carries the object's
/// material, settings and metadata. A plane that leaves nothing on the other
/// side gives ([a new object over the object's mesh], []). The object is not
/// changed.
Tuple<ObjectList, ObjectList> split_object(const Print3dObject& object, const Frame<Vector<double, 3>>& frame,
                                           const TriMesh& joint_a, const TriMesh& joint_b, double min_wall,
                                           int trials, double edge_offset, int n_joins);
/// The same with the joinery settings of the property table.
Tuple<ObjectList, ObjectList> split_object(const Print3dObject& object, const Frame<Vector<double, 3>>& frame,
                                           const TriMesh& joint_a, const TriMesh& joint_b, const Print3dProps& props);

/// The assembly cut into assemblies that fit its printer's bed
/// (split::split_assembly); the assembly is not changed.
std::vector<Ref<Assembly>> auto_split_assembly(const Assembly& assembly, const TriMesh& joint_a,
                                               const TriMesh& joint_b, double min_wall, int trials,
                                               double edge_offset, int n_joins, double spacing);
/// The same with the joinery settings of the property table.
std::vector<Ref<Assembly>> auto_split_assembly(const Assembly& assembly, const TriMesh& joint_a,
                                               const TriMesh& joint_b, const Print3dProps& props);

/// What a cut of the object's mesh along the frame would cut (split::split_data).
Tuple<std::vector<std::vector<Vector<double, 3>>>, split::VertexSet,
      std::vector<boost::shared_ptr<quillfab::part_t>>>
visual_split_data(const Print3dObject& object, const Frame<Vector<double, 3>>& frame);

}  // namespace quill
