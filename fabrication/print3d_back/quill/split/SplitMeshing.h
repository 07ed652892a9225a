#pragma once
// The end of automatic splitting: every aggregate becomes one printable mesh
// (its regions fused across their internal interfaces, a socket cut for each
// female connector) with its male connectors beside it; and the driver that
// runs the stages for every object of an assembly too large for the bed.

#include "quill/split/Split.h"

#include "quill/Ref.h"

#include <vector>

namespace quill {

class Assembly;
class TriMesh;

namespace split {

/// One printed piece: the fused mesh with its sockets, and the male
/// connectors printed beside it, in the order of their joins.
struct AggregateMesh
{
    Ref<TriMesh> mesh;
    std::vector<Ref<TriMesh>> separate_parts;
};

/// One piece per aggregate, in list order. An aggregate of one region
/// without joins of its own takes that region's joins; any other unites its
/// regions after pushing the faces of each internal interface 1e-4 of the
/// aggregate's box diagonal past the cut plane (region_a's along the normal,
/// region_b's against it), repairs the union and then takes the aggregate's
/// joins. Female joins become sockets (the female connector turned inside
/// out, united with the piece), male ones separate parts. The region meshes'
/// vertices move; nothing else is changed.
std::vector<AggregateMesh> final_meshing(const std::vector<Ref<TriMesh>>& region_meshes,
                                         const JoineryContext& context, AggregateList aggregates,
                                         const std::vector<Interface>& interfaces,
                                         const std::vector<Region>& regions);

/// Automatic splitting: an assembly that fits the bed strictly comes back as
/// one shallow copy; otherwise every object is cut on one grid laid over the
/// assembly's box, and each piece becomes an assembly named "<name>-split"
/// on the same printer, holding the piece (sockets cut) and then its male
/// connectors, all carrying the object's material and settings. Pieces of
/// the first object come first. The stages write their names on the
/// standard output. `spacing` is not read.
std::vector<Ref<Assembly>> split_assembly(const Assembly& assembly, const Vector3& bed_size, const TriMesh& male_mesh,
                                          const TriMesh& female_mesh, double min_wall, int trials, double edge_offset,
                                          int n_joins, double spacing);

}  // namespace split
}  // namespace quill
