/*
 * Implements the shared records of splitting: the box-fit test, the placing of connectors, the
 * merging of aggregates and the setup of regions and joinery settings. make_regions starts each
 * region in an aggregate of its own; adjacent and fits then tell a caller whether two aggregates
 * may merge, and absorb carries the merge out. Regions and interfaces are passed in as lists and
 * looked up by position, so those lists must keep their order. The one state that outlives a call
 * is the last grown socket, guarded by a mutex.
 */
#include "quill/split/Split.h"

#include "fab/mesh/decimate.h"
#include "quill/TriMesh.h"
#include "quill/ImplicitOffset.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace quill {
namespace split {

namespace {

Box3 box_union(const Box3& a, const Box3& b)
{
    Box3 u;
    for (int k = 0; k < 3; ++k) {
        u.min[k] = std::min(a.min[k], b.min[k]);
        u.max[k] = std::max(a.max[k], b.max[k]);
    }
    return u;
}

/// The box of the mesh's live vertices mapped by the frame.
Box3 box_in_frame(const TriMesh& mesh, const Frame3& frame)
{
    Box3 box;
    for (const TriMesh::VertexHandle v : mesh.vertices()) {
        // Vertices marked deleted or hidden still turn up in this walk, and their leftover points
        // could make the box too large.
        if (mesh.status(v).deleted() || mesh.status(v).hidden())
            continue;
        const TriMesh::Point& p = mesh.point(v);
        const Vector3 q = frame * Vector3(p[0], p[1], p[2]);
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::min(box.min[k], q[k]);
            box.max[k] = std::max(box.max[k], q[k]);
        }
    }
    return box;
}

}  // namespace

// Each vertex is mapped before boxing, which gives a tighter box than rotating a finished box and
// boxing it again.
bool split_box_fits(const TriMesh& a, const TriMesh& b, const Vector3& size, const Frame3& frame)
{
    return split_box_fits(box_in_frame(a, frame), box_in_frame(b, frame), size);
}

bool split_box_fits(const Box3& a, const Box3& b, const Vector3& size)
{
    const Box3 u = box_union(a, b);
    for (int k = 0; k < 3; ++k) {
        // The negated comparison also refuses a NaN extent. For example, spans 0 to 60 and 60 to
        // 100 give an extent of 100, which fails against a size of 100 and passes against 100.5.
        if (!(u.max[k] - u.min[k] < size[k]))
            return false;
    }
    return true;
}

Ref<TriMesh> JoinPoint::place_join_mesh(const TriMesh& male_mesh, const TriMesh& female_mesh) const
{
    // The connector meshes are shared by all joins, so only a copy may be inverted and moved.
    const Ref<TriMesh> m = (male ? male_mesh : female_mesh).copy();
    if (!male)
        m->invert();
    for (const TriMesh::VertexHandle v : m->vertices()) {
        const TriMesh::Point& p = m->point(v);
        const Vector3 q = frame * Vector3(p[0], p[1], p[2]);
        m->set_point(v, TriMesh::Point(q[0], q[1], q[2]));
    }
    // Stored normals are stale once the mesh is inverted or its points have moved. Face normals
    // are refreshed first because vertex normals are built from them.
    if (m->has_face_normals())
        m->update_face_normals();
    if (m->has_vertex_normals())
        m->update_vertex_normals();
    return m;
}

Box3 Aggregate::bounding_box(const std::vector<Region>& all_regions) const
{
    Box3 box;
    for (const int r : regions)
        box = box_union(box, all_regions[r].bounds);
    return box;
}

bool Aggregate::fits(const Aggregate& other, const Vector3& limit, const std::vector<Region>& all_regions) const
{
    return split_box_fits(bounding_box(all_regions), other.bounding_box(all_regions), limit);
}

// The walk follows the interfaces of this aggregate only, so `other` need not be searched. With
// regions {0, 2} here and {1, 3} there, and contacts 0-3 and 1-2, region 0 is reached first and
// the result is (0, 3).
std::pair<int, int> Aggregate::adjacent(const Aggregate& other, const std::vector<Region>& all_regions,
                                        const std::vector<Interface>& interfaces) const
{
    for (const int r : regions) {
        for (const int i : all_regions[r].interfaces) {
            const Interface& face = interfaces[i];
            if (face.internal)
                continue;
            const int o = face.opposite_region(r);
            if (other.regions.count(o))
                return {r, o};
        }
    }
    return {-1, -1};
}

// Called on the aggregate that disappears, with the survivor as argument. This object keeps its
// own region set, so the caller must stop using it afterwards. Regions hold the survivor only
// weakly, so the caller must also keep that alive.
void Aggregate::absorb(const std::shared_ptr<Aggregate>& absorbing, std::vector<Region>& all_regions,
                       std::vector<Interface>& interfaces) const
{
    for (const int r : regions) {
        absorbing->regions.insert(r);
        all_regions[r].aggregate = absorbing;
    }
    // This needs the completed region set: a contact between the two old aggregates counts as
    // internal only once both of its regions are in `absorbing`.
    for (const int r : absorbing->regions) {
        for (const int i : all_regions[r].interfaces) {
            Interface& face = interfaces[i];
            if (absorbing->regions.count(face.region_a) && absorbing->regions.count(face.region_b)) {
                face.internal = true;
            }
        }
    }
}

AggregateList make_regions(const std::vector<Ref<TriMesh>>& region_meshes, std::vector<Region>& regions)
{
    // Old records are discarded, and the new regions start without interfaces, joins or a
    // composite.
    regions.assign(region_meshes.size(), Region());
    AggregateList aggregates;
    aggregates.reserve(region_meshes.size());
    for (int r = 0; r < static_cast<int>(region_meshes.size()); ++r) {
        Region& region = regions[r];
        region.index = r;
        region.volume = region_meshes[r]->volume();
        region.bounds = region_meshes[r]->bounding_box();
        const std::shared_ptr<Aggregate> aggregate = std::make_shared<Aggregate>();
        aggregate->index = r;
        aggregate->regions.insert(r);
        // This is a weak reference, so the returned list is the only owner; if the caller drops
        // it, the link from every region expires.
        region.aggregate = aggregate;
        aggregates.push_back(aggregate);
    }
    return aggregates;
}

JoineryContext make_joinery_context(const Vector3& bed_size, const Ref<const TriMesh>& male_mesh,
                                    const Ref<const TriMesh>& female_mesh, const Ref<const TriMesh>& female_offset_mesh,
                                    int trials, double edge_offset, int n_joins)
{
    const Box3 male_box = male_mesh->bounding_box();
    const double dx = male_box.max.x() - male_box.min.x();
    const double dy = male_box.max.y() - male_box.min.y();
    // The values follow the field order of JoineryContext, so a reordered field must be moved here
    // too. Each context gets a fresh generator with a fixed seed, so its random draws do not
    // depend on objects split earlier. A 6 by 8 male connector gives a radius of 0.5 * 10 = 5.
    return JoineryContext{std::make_shared<Random>(1446),
                          male_mesh,
                          female_mesh,
                          female_offset_mesh,
                          trials,
                          0.5 * std::sqrt(dx * dx + dy * dy),
                          3e-5 * bed_size.length(),
                          edge_offset,
                          n_joins,
                          female_offset_mesh->bounding_box()};
}

namespace {

/// The female mesh and wall a grown socket was made for, and the socket.
struct GrownSocket
{
    // The positions and faces are copies, so a later edit of the caller's mesh cannot make an
    // outdated socket look current.
    std::vector<Vector3> positions;
    std::vector<Vector<int, 3>> faces;
    double min_wall = 0;
    Ptr<const TriMesh> grown;
};

bool same_mesh(const GrownSocket& made, const TriMesh& mesh)
{
    const RawArray<const Vector3> x = mesh.X();
    const Array<Vector<int, 3>> f = mesh.elements();
    // The comparison is exact and covers lengths and order, so the same shape with renumbered
    // vertices counts as a different mesh and is grown again.
    return std::equal(made.positions.begin(), made.positions.end(), x.begin(), x.end()) &&
           std::equal(made.faces.begin(), made.faces.end(), f.begin(), f.end());
}

}  // namespace

Ref<const TriMesh> grown_socket(const TriMesh& female_mesh, double min_wall)
{
    // Every split of a session grows the same connector by the same wall, and
    // the level-set offset and the decimation of its tens of thousands of
    // vertices take far longer than the cut itself: the last socket made is
    // kept and handed out again for the same mesh and wall.
    static std::mutex guard;
    // Only one socket is remembered, so calls that alternate between two walls grow it anew each
    // time. Callers share the result and must not change it.
    static GrownSocket last;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (last.grown && last.min_wall == min_wall && same_mesh(last, female_mesh))
            return ref(*last.grown);
    }
    // The slow work runs outside the lock. Two threads that both miss may each grow a socket, and
    // the later one to finish replaces the stored entry; references already handed out stay valid.
    const Ref<TriMesh> grown = offset_implicit(female_mesh, min_wall, 100);
    decimate(*grown, static_cast<int>(grown->n_vertices()), 1.0, 0.01, 0.01);
    GrownSocket made;
    const RawArray<const Vector3> x = female_mesh.X();
    const Array<Vector<int, 3>> f = female_mesh.elements();
    made.positions.assign(x.begin(), x.end());
    made.faces.assign(f.begin(), f.end());
    made.min_wall = min_wall;
    made.grown = Ref<const TriMesh>(grown);
    const std::lock_guard<std::mutex> lock(guard);
    last = std::move(made);
    return grown;
}

}  // namespace split
}  // namespace quill
