#pragma once
// Collecting interfaces: after the partition, every cut leaves flat caps on
// the regions on both sides of it. For one cut, each cap of a region of the
// second cell is paired with the cap of a region of the first cell that
// covers the same area of the plane, and each pair becomes an Interface.

#include "quill/split/Split.h"
#include "quill/split/SplitPartition.h"

#include "quill/Ref.h"

#include <functional>
#include <vector>

namespace quill {

class TriMesh;

namespace split {

/// Whether every corner of the face lies within `tolerance` of the plane.
bool face_on_plane(int face, const TriMesh& mesh, const CutPlane& plane, double tolerance);

/// The crossing test of the plane: a halfedge may be crossed when the faces
/// on both of its sides lie on the plane.
std::function<bool(int halfedge)> plane_crossing_test(const TriMesh& mesh, const CutPlane& plane, double tolerance);

/// The connected faces reached from `seed` across the halfedges that
/// `may_cross` allows (a halfedge whose opposite has no face is never
/// crossed): the faces in increasing index order and the halfedges not
/// crossed, the patch's boundary.
InterfaceSide flood_patch(const TriMesh& mesh, int seed, const std::function<bool(int halfedge)>& may_cross);

/// The patches of faces of the mesh lying in the plane, each with its
/// boundary loops in the plane's kept coordinates ((y, z) for a normal along
/// x, (x, z) along y, (x, y) along z). Patches whose boundary has two
/// segments or fewer are left out.
std::vector<InterfacePatch> plane_patches(const TriMesh& mesh, const CutPlane& plane, double tolerance);

/// Appends an interface for every cap of a region of `regions_b` matched by a
/// cap of a region of `regions_a` on the plane (the area of their overlap
/// within `area_tolerance` of the cap's area, relatively), and enters it in
/// both regions' interface sets. A cap without partner writes "we have a
/// lonely region with no friends" on the standard output. Interfaces found
/// before are not looked at: the same cut twice gives its interfaces twice.
void collect_interfaces(const CutPlane& plane, const std::vector<int>& regions_a, const std::vector<int>& regions_b,
                        const std::vector<Ref<TriMesh>>& region_meshes, double plane_tolerance, double area_tolerance,
                        std::vector<Region>& regions, std::vector<Interface>& interfaces);

/// The interfaces of the whole partition: collect_interfaces for every cut
/// whose two cells both hold regions, in the partition's order, with the
/// plane tolerance 1e-5 and the area tolerance 1e-4 of the bed size's
/// length.
std::vector<Interface> collect_partition_interfaces(const Partition& partition, const Vector3& bed_size,
                                                    std::vector<Region>& regions);

}  // namespace split
}  // namespace quill
