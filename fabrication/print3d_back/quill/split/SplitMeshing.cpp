/*
 * Drives the splitting stages for each object in turn and turns the resulting aggregates into
 * printable assemblies. split_assembly cuts an object on the grid, gathers interfaces, aggregates
 * and joins, and final_meshing then fuses the regions of each aggregate and adds its connectors.
 * The stages refer to region meshes, regions and interfaces by index, so those lists must keep
 * their order from one stage to the next. final_meshing moves vertices of the region meshes, so it
 * has to run after the searches that read them.
 */
#include "quill/split/SplitMeshing.h"

#include "quill/model/Assembly.h"
#include "quill/model/CopyMaterial.h"
#include "quill/model/Print3dObject.h"
#include "quill/split/SplitAggregates.h"
#include "quill/split/SplitInterfaces.h"
#include "quill/split/SplitPartition.h"

#include "quill/TriMesh.h"
#include "quill/bridge/MeshProcessing.h"

#include <cmath>
#include <iostream>

namespace quill {
namespace split {

namespace {

double diagonal(const Box3& box)
{
    return (box.max - box.min).length();
}

/// Every corner of the side's faces moved onto the plane and then `push`
/// along `normal`; moving a corner twice leaves it where it was.
void push_side(TriMesh& mesh, const InterfaceSide& side, const Vector3& normal, const Vector3& origin, double push)
{
    // The old offset from the plane is removed before push is added, so the starting distance does
    // not matter: with the plane at z = 10, normal +z and push 0.02, corners at 9.9999 and at
    // 10.02 both end at 10.02. This holds for a unit normal only. Corners shared by several faces
    // rely on it.
    for (const int f : side.faces) {
        for (const TriMesh::VertexHandle v : mesh.fv_range(TriMesh::FaceHandle(f))) {
            const TriMesh::Point& q = mesh.point(v);
            const Vector3 p(q[0], q[1], q[2]);
            const Vector3 moved = p - normal * normal.dot(p - origin) + normal * push;
            mesh.set_point(v, TriMesh::Point(moved[0], moved[1], moved[2]));
        }
    }
    // Stored normals do not follow set_point, so they are recomputed here, and only where the mesh
    // carries them.
    if (mesh.has_face_normals())
        mesh.update_face_normals();
    if (mesh.has_vertex_normals())
        mesh.update_vertex_normals();
}

/// The connectors of the joins: sockets gathered into `sockets`, male copies
/// appended to `males`.
void place_joins(const std::vector<JoinPoint>& joins, const JoineryContext& context, TriMesh& sockets,
                 std::vector<Ref<TriMesh>>& males)
{
    for (const JoinPoint& j : joins) {
        const Ref<TriMesh> m = j.place_join_mesh(*context.male_mesh, *context.female_mesh);
        // Sockets are merged into one mesh so that a piece needs a single union for all of them,
        // while each male copy stays a separate mesh to be printed on its own.
        if (j.male)
            males.push_back(m);
        else
            sockets.add_mesh(*m);
    }
}

}  // namespace

std::vector<AggregateMesh> final_meshing(const std::vector<Ref<TriMesh>>& region_meshes,
                                         const JoineryContext& context, AggregateList aggregates,
                                         const std::vector<Interface>& interfaces,
                                         const std::vector<Region>& regions)
{
    std::vector<AggregateMesh> pieces;
    pieces.reserve(aggregates.size());
    for (const std::shared_ptr<Aggregate>& a : aggregates) {
        std::vector<Ref<TriMesh>> males;
        TriMesh sockets;
        // Joins on the aggregate take precedence: a single region whose aggregate has joins goes
        // to the other branch, and the joins stored on the region are then not used.
        if (a->joins.empty() && a->regions.size() <= 1) {
            const int r = *a->regions.begin();
            place_joins(regions[r].joins, context, sockets, males);
            pieces.push_back({csg_union(*region_meshes[r], sockets), std::move(males)});
        } else {
            // The push scales with the piece: a box diagonal of 200 gives 0.02.
            const double push = 1e-4 * diagonal(a->bounding_box(regions));
            MeshList united;
            for (const int q : a->regions) {
                for (const int i : regions[q].interfaces) {
                    const Interface& face = interfaces[i];
                    // An interface that is not internal is a real cut between pieces, so its faces
                    // have to stay on the plane.
                    if (!face.internal)
                        continue;
                    // The two sides are pushed in opposite directions so that solids which merely
                    // touched now overlap, by 0.04 for a push of 0.02, and the union can fuse
                    // them. When both regions belong to this aggregate the interface is met twice,
                    // and the second push changes nothing.
                    push_side(*region_meshes[face.region_a], face.sides.at(face.region_a), face.plane.normal,
                              face.plane.origin, push);
                    push_side(*region_meshes[face.region_b], face.sides.at(face.region_b), -face.plane.normal,
                              face.plane.origin, push);
                }
                // The list holds a handle to the mesh, not a copy, so pushes made later for a
                // neighbouring region still reach the union below.
                united.push_back(region_meshes[q]);
            }
            place_joins(a->joins, context, sockets, males);
            // Regions are fused and repaired before the sockets are added, so the repair never
            // touches the socket geometry.
            pieces.push_back({csg_union(*repair(*csg_union(united), 1e-5), sockets), std::move(males)});
        }
    }
    return pieces;
}

std::vector<Ref<Assembly>> split_assembly(const Assembly& assembly, const Vector3& bed_size, const TriMesh& male_mesh,
                                          const TriMesh& female_mesh, double min_wall, int trials, double edge_offset,
                                          int n_joins, double /*spacing*/)
{
    const double d = bed_size.length();
    const Box3 box = assembly.bounding_box();
    const Vector3 extent = box.max - box.min;
    // The comparison is axis by axis, without trying other orientations, and an extent equal to
    // the bed counts as too large.
    if (bed_size.x() > extent.x() && bed_size.y() > extent.y() && bed_size.z() > extent.z())
        return {assembly.shallow_copy()};

    // The connector meshes are shared by every object's context.
    const Ref<const TriMesh> male = male_mesh.copy();
    const Ref<const TriMesh> female = female_mesh.copy();
    // The grown socket serves only the search for joins, which n_joins 0
    // skips.
    const Ref<const TriMesh> female_offset = n_joins > 0 ? grown_socket(female_mesh, min_wall) : female;
    const Box3 male_box = male->bounding_box();
    // Grid cells shrink by twice the connector's height: a male mesh from z = 0 to z = 5 takes 10
    // off the bed on each axis. Without joins the full bed is used.
    const double join_adjustment = n_joins == 0 ? 0 : 2 * (male_box.max.z() - male_box.min.z());
    const double margin = diagonal(male_box);

    struct Piece
    {
        AggregateMesh mesh;
        Ref<Print3dObject> source;
    };
    std::vector<Piece> pieces;
    for (const Ref<Print3dObject>& object : assembly.objects()) {
        const JoineryContext context =
            make_joinery_context(bed_size, male, female, female_offset, trials, edge_offset, n_joins);
        std::cout << "partitioning object" << std::endl;
        // The box is that of the whole assembly, so the cuts of different objects fall on the same
        // planes. Regions, interfaces and aggregates are rebuilt per object, and region indices
        // restart at 0.
        const Partition part = partition(bed_size, *object, box, join_adjustment);
        std::vector<Region> regions;
        const AggregateList initial = make_regions(part.region_meshes, regions);
        std::cout << "collecting interfaces" << std::endl;
        std::vector<Interface> interfaces;
        for (const GridCut& cut : part.grid_cuts) {
            // partition makes an entry for each cell of its grid, even one without pieces, so at()
            // finds both cells. The neighbour may still be empty, and then there is nothing to
            // connect.
            const std::vector<int>& a = part.cell_regions.at(cut.cell_a);
            const std::vector<int>& b = part.cell_regions.at(cut.cell_b);
            if (!a.empty() && !b.empty()) {
                collect_interfaces(cut.plane, a, b, part.region_meshes, 1e-5 * d, 1e-4 * d, regions, interfaces);
            }
        }
        std::cout << "creating aggregates" << std::endl;
        const AggregateList aggregates = create_aggregates(bed_size, margin, initial, regions, interfaces);
        std::cout << "finding composites" << std::endl;
        find_composites(part.region_meshes, context, aggregates, regions, interfaces);
        std::cout << "finding aggregate joins" << std::endl;
        find_aggregate_joins(part.region_meshes, context, aggregates, interfaces, regions);
        std::cout << "final meshing" << std::endl;
        for (AggregateMesh& m : final_meshing(part.region_meshes, context, aggregates, interfaces, regions))
            pieces.push_back({std::move(m), object});
    }

    std::vector<Ref<Assembly>> result;
    for (const Piece& piece : pieces) {
        const Ref<Assembly> named = make_ref<Assembly>(assembly.name + "-split", *assembly.printer(),
                                                       std::vector<Ref<Print3dObject>>());
        // The mesh is a computed value, so it is brought up to date before get() reads it.
        piece.source->mesh->pull();
        const TriMesh& source_mesh = *piece.source->mesh->get();
        std::vector<Ref<Print3dObject>> objects;
        objects.push_back(make_ref<Print3dObject>(Ref<const TriMesh>(copy_metadata(source_mesh, *piece.mesh.mesh)),
                                                  false));
        for (const Ref<TriMesh>& part : piece.mesh.separate_parts) {
            objects.push_back(make_ref<Print3dObject>(Ref<const TriMesh>(copy_metadata(source_mesh, *part)), false));
        }
        named->objects->set(objects);
        result.push_back(named);
    }
    return result;
}

}  // namespace split
}  // namespace quill
