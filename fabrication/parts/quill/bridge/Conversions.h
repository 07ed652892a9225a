#pragma once
// Moving geometry between the core library's containers (counted arrays,
// nested lists, the triangle mesh) and the plain standard containers of the
// fabrication geometry library. Every result is a new value; no point is
// added, dropped or changed, and rings stay as open or closed as they came.

#include "quill/Array.h"
#include "quill/Nested.h"
#include "quill/Vector.h"

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/Mesh/Handles.hh>

#include <vector>

namespace quillfab {
template <int d>
struct triangle_t;
}  // namespace quillfab

namespace quill {

class TriMesh;

template <int d>
using FabPoints = std::vector<Vector<double, d>>;
template <int d>
using FabRings = std::vector<FabPoints<d>>;

template <int d>
FabPoints<d> to_fab(const FabPoints<d>& points);
template <int d>
FabPoints<d> from_fab(const FabPoints<d>& points);
template <int d>
FabRings<d> to_fab(const FabRings<d>& rings);
template <int d>
FabRings<d> from_fab(const FabRings<d>& rings);
template <int d>
std::vector<FabRings<d>> from_fab(const std::vector<FabRings<d>>& lists);
/// One point list per array.
template <int d>
FabRings<d> to_fab(const std::vector<Array<Vector<double, d>>>& arrays);
/// One ring per list of the nested list.
FabRings<2> to_fab(Nested<Vector<double, 2>> nested);

Array<Vector<double, 3>> array_from_fab(const FabPoints<3>& points);
std::vector<Array<Vector<double, 2>>> array_from_fab(const FabRings<2>& rings);

/// One triangle per face index, corners along the face's halfedge cycle from
/// the target of its halfedge (triangle i is face i).
std::vector<quillfab::triangle_t<3>> quillfab_triangles(const TriMesh& mesh);
/// The same for the listed faces, in list order.
std::vector<quillfab::triangle_t<3>> quillfab_triangles(const TriMesh& mesh,
                                                        const std::vector<OpenMesh::FaceHandle>& faces);

}  // namespace quill
