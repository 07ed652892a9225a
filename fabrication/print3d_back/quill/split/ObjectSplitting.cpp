/*
 * Turns the results of the split functions into print objects and assemblies. A single cut reads
 * the object's current mesh, splits it along the frame, and makes one list per side, with the
 * socketed half first and the loose connectors after it. An assembly instead goes straight to
 * split_assembly with the bed size of its printer. The overloads that take a property table only
 * look up settings and call the explicit forms, so both share one path.
 */
#include "quill/split/ObjectSplitting.h"

#include "quill/model/Assembly.h"
#include "quill/model/CopyMaterial.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/split/SplitMesh.h"
#include "quill/split/SplitMeshing.h"

#include "quill/TriMesh.h"
#include "quill/bridge/MeshProcessing.h"

namespace quill {

namespace {

Ref<TriMesh> current_mesh_of(const Print3dObject& object)
{
    object.mesh->pull();
    return object.mesh->get();
}

/// The side's mesh with its sockets merged, then its separate pieces, each a
/// new object carrying the source's metadata.
ObjectList side_objects(const TriMesh& source, const split::SplitSide& side)
{
    // A side holds its half at 0, its loose pieces at 1 and its sockets at 2. The sockets are
    // gathered into one mesh first, so a single union brings them all into the half, however many
    // there are.
    TriMesh sockets;
    for (const Ref<TriMesh>& s : std::get<2>(side))
        sockets.add_mesh(*s);
    ObjectList objects;
    objects.push_back(make_ref<Print3dObject>(
        Ref<const TriMesh>(copy_metadata(source, *csg_union(*std::get<0>(side), sockets))), false));
    for (const Ref<TriMesh>& piece : std::get<1>(side)) {
        // The metadata step works on a copy, so the piece held by `side` stays as it was.
        const Ref<TriMesh> copy = piece->copy();
        objects.push_back(make_ref<Print3dObject>(Ref<const TriMesh>(copy_metadata(source, *copy)), false));
    }
    return objects;
}

}  // namespace

Tuple<ObjectList, ObjectList> split_object(const Print3dObject& object, const Frame<Vector<double, 3>>& frame,
                                           const TriMesh& joint_a, const TriMesh& joint_b, double min_wall,
                                           int trials, double edge_offset, int n_joins)
{
    const Ref<TriMesh> mesh = current_mesh_of(object);
    const auto [a, b] = split::split_mesh(*mesh, frame, joint_a, joint_b, min_wall, trials, edge_offset, n_joins);
    // With no vertices on the second side there is nothing to join, so side a is dropped and the
    // object's own mesh is used. Testing this before side_objects avoids a needless union.
    if (std::get<0>(b)->n_vertices() == 0)
        return Tuple<ObjectList, ObjectList>({make_ref<Print3dObject>(Ref<const TriMesh>(mesh), false)}, {});
    return Tuple<ObjectList, ObjectList>(side_objects(*mesh, a), side_objects(*mesh, b));
}

Tuple<ObjectList, ObjectList> split_object(const Print3dObject& object, const Frame<Vector<double, 3>>& frame,
                                           const TriMesh& joint_a, const TriMesh& joint_b, const Print3dProps& props)
{
    // Integers and doubles convert silently here, so a swapped pair of settings would still
    // compile; keep the order wall, trials, edge offset, joins.
    return split_object(object, frame, joint_a, joint_b, props.joinery_min_wall(), props.joinery_trials(),
                        props.joinery_edge_offset(), props.joinery_n_joins());
}

std::vector<Ref<Assembly>> auto_split_assembly(const Assembly& assembly, const TriMesh& joint_a,
                                               const TriMesh& joint_b, double min_wall, int trials,
                                               double edge_offset, int n_joins, double spacing)
{
    // The local reference keeps the printer alive until the split that uses its bed size has
    // returned.
    const Ref<const Printer> printer = assembly.printer();
    return split::split_assembly(assembly, printer->bed_size(), joint_a, joint_b, min_wall, trials, edge_offset,
                                 n_joins, spacing);
}

std::vector<Ref<Assembly>> auto_split_assembly(const Assembly& assembly, const TriMesh& joint_a,
                                               const TriMesh& joint_b, const Print3dProps& props)
{
    return auto_split_assembly(assembly, joint_a, joint_b, props.joinery_min_wall(), props.joinery_trials(),
                               props.joinery_edge_offset(), props.joinery_n_joins(),
                               props.internal_boundary_spacing());
}

Tuple<std::vector<std::vector<Vector<double, 3>>>, split::VertexSet,
      std::vector<boost::shared_ptr<quillfab::part_t>>>
visual_split_data(const Print3dObject& object, const Frame<Vector<double, 3>>& frame)
{
    return split::split_data(*current_mesh_of(object), frame);
}

}  // namespace quill
